// The image helper: forwards to the viewer's image-file routines on its own
// context, and the pixel work of the display modes, overlays and the crop
// preview on display copies.
#include "viewer/driver/image_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "viewer/driver/detailed_results_file.h"
#include "viewer/driver/image_file_reading.h"
#include "viewer/driver/image_file_writing.h"
#include "viewer/driver/image_records.h"
#include "viewer/driver/pixel_addressing.h"

namespace {

// Blends one colour byte: the value itself above opacity 0.999, else
// value x o + old x (1 - o) rounded; then the wrapping additive byte.
unsigned char BlendByte(unsigned char old, uint8_t value, double opacity, uint8_t add) {
    int blended = value;
    // The negated test sends a NaN opacity into the blend, where a NaN result keeps the old byte.
    // Example: old 100, value 200, opacity 0.5 gives 200 x 0.5 + 0.5 + 100 x 0.5 = 150.5, so 150.
    // Opacity 0 gives old + 0.5, which truncates back to old.
    if (!(opacity > 0.999)) {
        const double mixed = double(value) * opacity + 0.5 + double(old) * (1.0 - opacity);
        blended = std::isnan(mixed) ? old : int(std::clamp(mixed, 0.0, 255.0));
    }
    // The additive byte wraps: 250 + 10 = 260, masked to 4.
    return static_cast<unsigned char>((blended + add) & 0xFF);
}

// The used bytes of every line of two equally sized display records under
// the helper's working interleave: height lines of width x pixel stride
// bytes pixel-interleaved, 3 x height lines of width bytes otherwise, each
// byte given to visit(byte offset, row, column). Records whose buffers do
// not hold that layout are left alone.
template <class Visit>
void ForEachLayoutByte(const AV_Image& display, const AV_Image& other, int32_t interleave, Visit visit) {
    // Both buffers are indexed with the same offset, so width, height and bytes per line must all
    // match.
    if (display.Width != other.Width || display.Height != other.Height ||
        display.BytesPerLine != other.BytesPerLine)
        return;
    if (!viewer::CanAddress(display, interleave) || !viewer::CanAddress(other, interleave)) return;
    const int32_t width = display.Width;
    const int32_t height = display.Height;
    const size_t bpl = size_t(display.BytesPerLine);
    if (interleave == AV_PixelInt) {
        const int32_t stride = viewer::PixelStride(display.ColorOrder);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t i = 0; i < width * stride; ++i) visit(size_t(y) * bpl + size_t(i), y, i / stride);
        return;
    }
    for (int32_t line = 0; line < 3 * height; ++line) {
        const int32_t row = interleave == AV_LineInt ? line / 3 : line % height;
        for (int32_t x = 0; x < width; ++x) visit(size_t(line) * bpl + size_t(x), row, x);
    }
}

// Draws one outline point when it is inside the image.
void DrawPoint(AV_Image& image, double x, double y, uint8_t red, uint8_t green, uint8_t blue, double opacity,
               uint8_t add) {
    // Far-off points are outside; the range check keeps the conversion defined.
    if (!(x > -1.0 && y > -1.0 && x < double(image.Width) + 1.0 && y < double(image.Height) + 1.0)) return;
    // SetPixel rejects the points just outside that the wider range here lets through, such as x
    // equal to Width.
    CImageHelper::SetPixel(image, int32_t(x), int32_t(y), red, green, blue, opacity, add);
}

}  // namespace

// Pushes the helper's starting layout into the context, so files read before any SetColorLayout
// call match m_colorOrder and m_interleave.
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
    // The index changes only on success, so StepImageInDirectory continues from the last image
    // that actually loaded.
    if (result == 0) m_currentIndex = index;
    return result;
}

int32_t CImageHelper::SaveImageFile(char16_t* path, size_t capacity, AV_Image& image) {
    return viewer::SaveImageFile(m_context, path, capacity, image);
}

int32_t CImageHelper::SaveImageFileAsAgreed(char16_t* path, size_t capacity, AV_Image& image,
                                            const platform::ExistingFile& agreed) {
    // The agreed placement applies to this one call only; both fields are restored afterwards so
    // later SaveImageFile calls replace the file the plain way.
    m_context.placeAsAgreed = true;
    m_context.agreedFile = agreed;
    const int32_t result = viewer::SaveImageFile(m_context, path, capacity, image);
    m_context.placeAsAgreed = false;
    m_context.agreedFile = platform::ExistingFile();
    return result;
}

int32_t CImageHelper::ReadFileToMemory(const char16_t* path, const unsigned char*& data, uint64_t& size) {
    return viewer::ReadFileToMemory(m_context, path, data, size);
}

bool CImageHelper::GetProfileColorOrder(const unsigned char* profile, int32_t length, int32_t& colorOrder) {
    return viewer::GetProfileColorOrder(m_context, profile, length, colorOrder);
}

const char16_t* CImageHelper::GetErrorText() const { return m_context.errorText; }

int CImageHelper::GetSaveError() const { return m_context.saveError; }

const std::string& CImageHelper::GetSaveWhy() const { return m_context.saveWhy; }

const platform::FilesChanged& CImageHelper::GetSaveChanged() const { return m_context.saveChanged; }

const std::vector<std::string>& CImageHelper::GetSaveSettled() const { return m_context.saveSettled; }

// The size out-parameters are filled even when no load failure is recorded.
viewer::LoadFailure CImageHelper::GetLoadFailure(int64_t& width, int64_t& height) const {
    width = m_context.loadFailureWidth;
    height = m_context.loadFailureHeight;
    return m_context.loadFailure;
}

void CImageHelper::SetColorLayout(int32_t colorOrder, int32_t interleave) {
    m_colorOrder = colorOrder;
    m_interleave = interleave;
    // The helper's fields and the context are set together because ScaleImage and the overlays use
    // m_interleave while the readers use the context's copy.
    viewer::SetImageLayout(m_context, colorOrder, interleave);
}

void CImageHelper::SetSaveOptions(int32_t jpegQuality, double dpiDefault, int32_t dpiSaveMode) {
    m_context.JpegComprQuality = jpegQuality;
    m_context.DPIResolutionSaveDefault = dpiDefault;
    m_context.DPIResolutionSaveMode = dpiSaveMode;
}

void CImageHelper::ScaleImage(const AV_Image& source, AV_Image& destination, int32_t maxWidth,
                              int32_t maxHeight) {
    if (source.Data == nullptr || source.Width <= 0 || source.Height <= 0) return;
    const double w = source.Width;
    const double h = source.Height;
    double newWidth = 0;
    double newHeight = 0;
    // Chooses the tighter limit. Example: 4000 x 3000 into 800 x 800 gives 800/3000 = 0.267
    // against 800/4000 = 0.2, so the width becomes 800 and the height trunc(3000 x 0.2 + 0.5) =
    // 600.
    if (double(maxHeight) / h > double(maxWidth) / w) {
        newWidth = maxWidth;
        newHeight = std::trunc(h * (double(maxWidth) / w) + 0.5);
    } else {
        newHeight = maxHeight;
        newWidth = std::trunc(w * (double(maxHeight) / h) + 0.5);
    }
    // Clamping to at least 1 keeps a non-positive limit or a very small ratio from asking for an
    // empty image.
    const int32_t width = int32_t(std::clamp(newWidth, 1.0, double(INT32_MAX)));
    const int32_t height = int32_t(std::clamp(newHeight, 1.0, double(INT32_MAX)));
    const bool alpha = source.Info.AlphaPresent != 0;
    if (viewer::AllocateMemory(m_context, destination, width, height, m_interleave, source.ColorOrder,
                               alpha) != 0)
        return;
    destination.Info.FileFormat = source.Info.FileFormat;
    // Only a pixel-interleaved source in a pixel-interleaved working layout is resampled;
    // otherwise the destination is left allocated but its pixels are not written here.
    if (m_interleave != AV_PixelInt || source.Interleave != AV_PixelInt) return;
    if (!viewer::CanAddress(source, AV_PixelInt) || !viewer::CanAddress(destination, AV_PixelInt)) return;

    const int channels = viewer::PixelStride(source.ColorOrder);
    try {
        // Wraps the source bytes with their own line stride, so the image is not copied before
        // resizing.
        const cv::Mat from(source.Height, source.Width, CV_8UC(channels), source.Data,
                           size_t(source.BytesPerLine));
        cv::Mat to;
        cv::resize(from, to, cv::Size(width, height), 0.0, 0.0, cv::INTER_LINEAR);
        // Copies row by row because the destination's BytesPerLine may exceed width x channels.
        const size_t rowBytes = size_t(width) * size_t(channels);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(destination.Data + size_t(y) * size_t(destination.BytesPerLine), to.ptr(y), rowBytes);
    } catch (const cv::Exception&) {
        // The destination stays as allocated (zero-filled).
    }
}

void CImageHelper::ComposeCurtain(AV_Image& display, const AV_Image& other, double fraction, int32_t kind) {
    // A NaN fraction counts as 0; any fraction is held to the range 0 to 1.
    fraction = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0);
    const int32_t width = display.Width;
    const int32_t height = display.Height;
    unsigned char* const to = display.Data;
    const unsigned char* const from = other.Data;
    if (kind == 2) {
        // Rows below the split come from `other`, and the split row is brightened by 64, wrapping
        // past 255. Example: height 600 at 0.5 gives split 300, so rows 301 and up come from
        // `other`.
        const int32_t split = int32_t(double(height) * fraction);
        ForEachLayoutByte(display, other, m_interleave, [&](size_t at, int32_t row, int32_t) {
            if (row > split)
                to[at] = from[at];
            else if (row == split)
                to[at] = static_cast<unsigned char>(to[at] + 64);
        });
    } else if (kind == 3) {
        // column - row runs from -(height - 1) to width - 1; at fraction 0 the diagonal is
        // -height, so every pixel comes from `other`, and at 1 it is width, so none does. Example:
        // 800 x 600 at 0.5 gives -300 + 400 = 100.
        const int32_t diagonal = int32_t((fraction - 1.0) * double(height) + fraction * double(width));
        ForEachLayoutByte(display, other, m_interleave, [&](size_t at, int32_t row, int32_t column) {
            if (column - row > diagonal)
                to[at] = from[at];
            else if (column - row == diagonal)
                to[at] = static_cast<unsigned char>(to[at] + 64);
        });
    } else {
        // Any kind other than 2 or 3 splits by column in the same way as kind 2 splits by row.
        const int32_t split = int32_t(double(width) * fraction);
        ForEachLayoutByte(display, other, m_interleave, [&](size_t at, int32_t, int32_t column) {
            if (column > split)
                to[at] = from[at];
            else if (column == split)
                to[at] = static_cast<unsigned char>(to[at] + 64);
        });
    }
}

void CImageHelper::MakeDifferenceImage(AV_Image& display, const AV_Image& other, int32_t offset,
                                       double scale) {
    unsigned char* const to = display.Data;
    const unsigned char* const from = other.Data;
    ForEachLayoutByte(display, other, m_interleave, [&](size_t at, int32_t, int32_t) {
        // Example: display 120, other 100, scale 2, offset 128 gives 40 + 0.5 + 128 = 168.5,
        // stored as 168. Results below 0 or above 255 are clamped, and NaN becomes 0.
        const double value = std::trunc((double(to[at]) - double(from[at])) * scale + 0.5 + double(offset));
        to[at] = static_cast<unsigned char>(std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 255.0));
    });
}

void CImageHelper::DrawEllipse(AV_Image& image, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t red,
                               uint8_t green, uint8_t blue, double opacity, uint8_t add) {
    // The number of points grows with the radii: rx = ry = 10 gives 100 points. A non-positive sum
    // draws nothing.
    const int64_t n = 5 * (int64_t(rx) + int64_t(ry));
    if (n <= 0) return;
    for (int64_t k = 0; k < n; ++k) {
        // The angle step uses 6.28318, so the last points stop just short of
        // a full turn.
        const double angle = double(k) * 6.28318 / double(n);
        DrawPoint(image, std::trunc(std::cos(angle) * rx + cx + 0.5),
                  std::trunc(std::sin(angle) * ry + cy + 0.5), red, green, blue, opacity, add);
    }
}

void CImageHelper::DrawLine(AV_Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t red,
                            uint8_t green, uint8_t blue, double opacity, uint8_t add) {
    const double dx = double(x2) - double(x1);
    const double dy = double(y2) - double(y1);
    // The number of points is the rounded length. k runs from 0 to n - 1, so the end point itself
    // is not drawn; in a closed figure each corner is drawn as the start of the next line.
    const int64_t n = int64_t(std::sqrt(dx * dx + dy * dy) + 0.5);
    if (n <= 0) return;
    for (int64_t k = 0; k < n; ++k)
        DrawPoint(image, std::trunc(x1 + double(k) * dx / double(n) + 0.5),
                  std::trunc(y1 + double(k) * dy / double(n) + 0.5), red, green, blue, opacity, add);
}

void CImageHelper::MarkCropArea(AV_Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                double opacity) {
    // Clamped to the image; the kept area is half-open, from xmin up to but not including xmax.
    const int32_t xmin = std::max(0, std::min(x1, x2));
    const int32_t xmax = std::min(image.Width, std::max(x1, x2));
    const int32_t ymin = std::max(0, std::min(y1, y2));
    const int32_t ymax = std::min(image.Height, std::max(y1, y2));
    for (int32_t y = 0; y < image.Height; ++y) {
        const bool outsideRows = y < ymin || y >= ymax;
        for (int32_t x = 0; x < image.Width; ++x)
            if (outsideRows || x < xmin || x >= xmax) SetPixel(image, x, y, 128, 128, 128, opacity, 0);
    }
    // Opacity 0 keeps each byte, so the frame is only brightened.
    DrawLine(image, x1, y1, x2, y1, 0, 0, 0, 0.0, 64);
    DrawLine(image, x2, y1, x2, y2, 0, 0, 0, 0.0, 64);
    DrawLine(image, x2, y2, x1, y2, 0, 0, 0, 0.0, 64);
    DrawLine(image, x1, y2, x1, y1, 0, 0, 0, 0.0, 64);
}

int32_t CImageHelper::GetPixel(const AV_Image& image, int32_t x, int32_t y, uint8_t& red, uint8_t& green,
                               uint8_t& blue) {
    red = green = blue = 0;
    const int32_t order = image.ColorOrder;
    // Only RGB orders with or without alpha are read; grey, CMYK and Lab images return -1 with all
    // three values 0.
    const bool hasRgb = order == AV_BGR || order == AV_RGB || viewer::IsAlphaOrder(order);
    if (!hasRgb || x < 0 || y < 0 || x >= image.Width || y >= image.Height || !viewer::CanAddress(image))
        return -1;
    size_t at[3];
    // The three offsets are in storage order, so the first is red for RGB, RGBA and ARGB, and blue
    // for the other orders.
    viewer::ColourByteOffsets(image, x, y, at);
    const bool redFirst = order == AV_RGB || order == AV_RGBA || order == AV_ARGB;
    red = image.Data[at[redFirst ? 0 : 2]];
    green = image.Data[at[1]];
    blue = image.Data[at[redFirst ? 2 : 0]];
    return 0;
}

void CImageHelper::SetPixel(AV_Image& image, int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue,
                            double opacity, uint8_t add) {
    // A point outside the image, or an image whose buffer cannot be addressed, leaves the image
    // unchanged.
    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height || !viewer::CanAddress(image)) return;
    size_t at[3];
    viewer::ColourByteOffsets(image, x, y, at);
    const int32_t order = image.ColorOrder;
    const bool redFirst = order == AV_RGB || order == AV_RGBA || order == AV_ARGB;
    const uint8_t first = redFirst ? red : blue;
    const uint8_t third = redFirst ? blue : red;
    image.Data[at[0]] = BlendByte(image.Data[at[0]], first, opacity, add);
    image.Data[at[1]] = BlendByte(image.Data[at[1]], green, opacity, add);
    image.Data[at[2]] = BlendByte(image.Data[at[2]], third, opacity, add);
}

int32_t CImageHelper::ScanImageDirectory(const char16_t* path, QString& folder, QString& fileName,
                                         QStringList& files, int32_t& index, int32_t& count) {
    const QFileInfo file(path != nullptr ? QString::fromUtf16(path) : QString());
    folder = file.absolutePath();
    fileName = file.fileName();
    m_imageFolder = folder;
    // Files only: a folder named like an image is no image to step to.
    m_fileList = QDir(folder).entryList({"*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.png"}, QDir::Files,
                                        QDir::Name | QDir::IgnoreCase);
    files = m_fileList;
    count = int32_t(m_fileList.size());
    // A file missing from the list, for example one with another extension, gives index 0.
    index = std::max(0, int32_t(m_fileList.indexOf(fileName)));
    return 0;
}

int32_t CImageHelper::FindImageInDirectory(QString& name) {
    const int32_t found = int32_t(m_fileList.indexOf(name));
    if (found < 0) return -1;
    // On success the bare name is replaced by folder/name; on a miss both the name and the current
    // index are left as they were.
    name = QCoreApplication::translate("CImageHelper", "%1/%2").arg(m_imageFolder, m_fileList.at(found));
    m_currentIndex = found;
    return 0;
}

int32_t CImageHelper::StepImageInDirectory(QString& path, int32_t step) {
    // Summed in 64 bits so that a large step cannot overflow; an index outside the list leaves the
    // current index unchanged.
    const int64_t wanted = int64_t(m_currentIndex) + int64_t(step);
    if (m_fileList.isEmpty() || wanted < 0 || wanted >= int64_t(m_fileList.size())) return -1;
    m_currentIndex = int32_t(wanted);
    path = QCoreApplication::translate("CImageHelper", "%1/%2")
               .arg(m_imageFolder, m_fileList.at(m_currentIndex));
    return 0;
}

QString CImageHelper::DetailedResultsPath() const {
    // Without a result folder, the application's writable data folder is used.
    const QString folder = m_resultFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : m_resultFolder;
    return folder + QLatin1Char('/') + QString::fromUtf16(viewer::kDetailedResultsName);
}

void CImageHelper::WriteDetailedResults(int32_t header, const AV_Image* image, double megapixels) {
    // The writer takes a path of at most 1023 characters; a longer one is
    // refused rather than cut to another file's name.
    constexpr int kPathCapacity = 1024;
    const QString path = DetailedResultsPath();
    if (path.size() >= kPathCapacity) return;
    // The buffer starts as all zeros, and the path is shorter than the buffer, so the copy stays
    // terminated.
    char16_t buffer[kPathCapacity] = {};
    std::memcpy(buffer, path.utf16(), size_t(path.size()) * sizeof(char16_t));
    // Any non-zero `header` becomes true.
    viewer::WriteDetailedResultsFile(buffer, header != 0, image, megapixels);
}
