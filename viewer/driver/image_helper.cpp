#include "viewer/driver/image_helper.h"

#include "viewer/driver/detailed_results_file.h"
#include "viewer/driver/image_file_reading.h"
#include "viewer/driver/image_file_writing.h"
#include "viewer/driver/image_records.h"

CImageHelper::CImageHelper() { viewer::SetImageLayout(m_context, m_colorOrder, m_interleave); }

CImageHelper::~CImageHelper() = default;

int32_t CImageHelper::SetIccProfile(AV_Image& image, bool input, const unsigned char* data, int32_t length) {
    return viewer::SetImageIccProfile(m_context, image, input, data, length);
}

int32_t CImageHelper::AllocateLike(AV_Image& image, int32_t width, int32_t height, int32_t interleave,
                                   int32_t colorOrder, bool alpha) {
    return viewer::AllocateMemory(m_context, image, width, height, interleave, colorOrder, alpha);
}

void CImageHelper::FreeImage(AV_Image& image) { viewer::FreeImageMemory(m_context, image); }

int32_t CImageHelper::CopyMetaData(const AV_Image& source, AV_Image& destination) {
    return viewer::CopyMetaData(m_context, source, destination);
}

int32_t CImageHelper::CreateCopy(const AV_Image& source, AV_Image& destination) {
    return viewer::CreateCopy(m_context, source, destination);
}

int32_t CImageHelper::LoadImageFile(const char16_t* path, int32_t index, AV_Image& image) {
    const int32_t result = viewer::LoadImageFile(m_context, path, image);
    if (result == 0) m_currentIndex = index;
    return result;
}

int32_t CImageHelper::SaveImageFile(char16_t* path, size_t capacity, AV_Image& image) {
    return viewer::SaveImageFile(m_context, path, capacity, image);
}

int32_t CImageHelper::ReadFileToMemory(const char16_t* path, const unsigned char*& data, uint64_t& size) {
    return viewer::ReadFileToMemory(m_context, path, data, size);
}

bool CImageHelper::GetProfileColorOrder(const unsigned char* profile, int32_t length, int32_t& colorOrder) {
    return viewer::GetProfileColorOrder(m_context, profile, length, colorOrder);
}

const char16_t* CImageHelper::GetErrorText() const { return m_context.errorText; }

void CImageHelper::SetColorLayout(int32_t colorOrder, int32_t interleave) {
    m_colorOrder = colorOrder;
    m_interleave = interleave;
    viewer::SetImageLayout(m_context, colorOrder, interleave);
}

void CImageHelper::SetSaveOptions(int32_t jpegQuality, double dpiDefault, int32_t dpiSaveMode) {
    m_context.JpegComprQuality = jpegQuality;
    m_context.DPIResolutionSaveDefault = dpiDefault;
    m_context.DPIResolutionSaveMode = dpiSaveMode;
}

void CImageHelper::ScaleImage(const AV_Image&, AV_Image&, int32_t, int32_t) {}
void CImageHelper::ComposeCurtain(AV_Image&, const AV_Image&, double, int32_t) {}
void CImageHelper::MakeDifferenceImage(AV_Image&, const AV_Image&, int32_t, double) {}
void CImageHelper::DrawEllipse(AV_Image&, int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t,
                               double, uint8_t) {}
void CImageHelper::DrawLine(AV_Image&, int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t, double,
                            uint8_t) {}
void CImageHelper::MarkCropArea(AV_Image&, int32_t, int32_t, int32_t, int32_t, double) {}
int32_t CImageHelper::GetPixel(const AV_Image&, int32_t, int32_t, uint8_t& red, uint8_t& green,
                               uint8_t& blue) {
    red = green = blue = 0;
    return -1;
}
void CImageHelper::SetPixel(AV_Image&, int32_t, int32_t, uint8_t, uint8_t, uint8_t, double, uint8_t) {}

int32_t CImageHelper::ScanImageDirectory(const char16_t*, QString&, QString&, QStringList&, int32_t& index,
                                         int32_t& count) {
    index = 0;
    count = 0;
    return 0;
}
int32_t CImageHelper::FindImageInDirectory(QString&) { return -1; }
int32_t CImageHelper::StepImageInDirectory(QString&, int32_t) { return -1; }

QString CImageHelper::DetailedResultsPath() const { return QString(); }
void CImageHelper::WriteDetailedResults(int32_t, const AV_Image*, double) {}
