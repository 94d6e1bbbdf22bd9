// The viewer's toolbox of operations on public image records that the
// enhancement library does not offer. It owns one image-file context and
// forwards the file, allocation, copy and profile routines to it (their
// failures leave the message in the context's error text); it scales a
// record to fit a box, composes the curtain and difference display modes,
// draws overlays and the crop marking into a display copy, reads and writes
// single pixels, keeps the image files of the current folder for stepping,
// and places the detailed result table.
//
// A plain class used on its owner's GUI thread. The drawing operations
// report nothing: records without pixels, mismatched sizes and points
// outside the image are skipped.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/driver/image_file_context.h"
#include "zarada_64.h"

class CImageHelper {
  public:
    CImageHelper();
    ~CImageHelper();
    CImageHelper(const CImageHelper&) = delete;
    CImageHelper& operator=(const CImageHelper&) = delete;

    // ------------------------------------------------ forwards to the file code
    // 0 or the image-file code's negative result, its text in GetErrorText.

    // Attaches a copy of the bytes as the input (`input` true) or output
    // profile; a length of 0 or less empties the slot.
    int32_t SetIccProfile(AV_Image& image, bool input, const unsigned char* data, int32_t length);
    // Pixel buffer of the size and layout, with a zeroed alpha plane when
    // `alpha` is set.
    int32_t AllocateLike(AV_Image& image, int32_t width, int32_t height, int32_t interleave,
                         int32_t colorOrder, bool alpha);
    // Frees pixel, alpha and profile memory and resets the image information.
    void FreeImage(AV_Image& image);
    // Texts, image information, profiles and alpha data, without pixels.
    int32_t CopyMetaData(const AV_Image& source, AV_Image& destination);
    // Full copy including pixels.
    int32_t CreateCopy(const AV_Image& source, AV_Image& destination);
    // Loads the file in the working colour order and interleave; on success
    // `index` becomes the current position in the folder's file list.
    int32_t LoadImageFile(const char16_t* path, int32_t index, AV_Image& image);
    // Saves by the path's extension. `path` is a buffer of `capacity`
    // characters; on return it holds the path written (an extension may
    // have been added).
    int32_t SaveImageFile(char16_t* path, size_t capacity, AV_Image& image);
    template <size_t N>
    int32_t SaveImageFile(char16_t (&path)[N], AV_Image& image) {
        return SaveImageFile(path, N, image);
    }
    // As SaveImageFile, but the file takes its name only as
    // platform::SaveFileContents allows for `agreed`: a free name, or the
    // file the user agreed to replace while it is still that file. A name
    // taken otherwise leaves GetSaveError EEXIST.
    int32_t SaveImageFileAsAgreed(char16_t* path, size_t capacity, AV_Image& image,
                                  const platform::ExistingFile& agreed);
    // Reads a whole file into the context's buffer, which stays valid until
    // the next call or the helper's destruction.
    int32_t ReadFileToMemory(const char16_t* path, const unsigned char*& data, uint64_t& size);
    // True with the colour order the profile's colour space asks for (RGB:
    // the working colour order); false for another space or unreadable bytes.
    bool GetProfileColorOrder(const unsigned char* profile, int32_t length, int32_t& colorOrder);
    // The text of the last failure of a forwarded routine.
    const char16_t* GetErrorText() const;
    // The system's error code (errno) of the last SaveImageFile when its
    // file could not be written, else 0.
    int GetSaveError() const;
    // With GetSaveError, what became of the files when they changed while
    // the last save checked them; empty otherwise.
    const std::string& GetSaveWhy() const;
    // The same for a message in the user's language.
    const platform::FilesChanged& GetSaveChanged() const;
    // What the last save put back that a killed save to its name had taken
    // from under it, one "PATH: WHY" each; empty when nothing.
    const std::vector<std::string>& GetSaveSettled() const;
    // Why the last LoadImageFile failed and, for a file too large, the
    // size its header declares.
    viewer::LoadFailure GetLoadFailure(int64_t& width, int64_t& height) const;
    // Colour order (0 or 1) and interleave of loaded and scaled images.
    void SetColorLayout(int32_t colorOrder, int32_t interleave);
    // Save settings for the following saves.
    void SetSaveOptions(int32_t jpegQuality, double dpiDefault, int32_t dpiSaveMode);

    // ------------------------------------------------------- display images

    // Scales the source to fill the box (smaller images are enlarged) into
    // a newly allocated destination of the working interleave, the source's
    // colour order and a zeroed alpha plane when the source has one.
    // Bilinear; only pixel-interleaved destinations receive pixels.
    void ScaleImage(const AV_Image& source, AV_Image& destination, int32_t maxWidth, int32_t maxHeight);
    // Curtain kinds: 1 left | right, 2 top / bottom, 3 diagonal. The display
    // keeps its bytes before the split, takes `other`'s beyond it, and the
    // split itself is brightened by 64 (wrapping). `fraction` is clamped to
    // [0, 1]. Both records must have the same size and line length.
    void ComposeCurtain(AV_Image& display, const AV_Image& other, double fraction, int32_t kind);
    // Every byte becomes clamp((display - other) x scale + offset, 0, 255).
    void MakeDifferenceImage(AV_Image& display, const AV_Image& other, int32_t offset, double scale);
    // One-pixel outline of 5 x (rx + ry) points; colour blended with
    // `opacity`, then `add` added to each colour byte (wrapping).
    static void DrawEllipse(AV_Image& image, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t red,
                            uint8_t green, uint8_t blue, double opacity, uint8_t add);
    // The points from (x1, y1) up to, not including, (x2, y2).
    static void DrawLine(AV_Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t red,
                         uint8_t green, uint8_t blue, double opacity, uint8_t add);
    // Greys everything outside the rectangle with `opacity` and brightens
    // its frame by 64.
    static void MarkCropArea(AV_Image& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double opacity);
    // 0 with the pixel's colour, or -1 (all three 0) outside the image or for
    // a colour order without red, green and blue.
    static int32_t GetPixel(const AV_Image& image, int32_t x, int32_t y, uint8_t& red, uint8_t& green,
                            uint8_t& blue);
    // Blends the colour into the pixel with `opacity`, then adds `add`.
    static void SetPixel(AV_Image& image, int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue,
                         double opacity, uint8_t add);

    // ------------------------------------------------------ folder stepping

    // Lists the image files of the file's folder (by extension, ignoring
    // case, sorted by name ignoring case). `index` is the position of the
    // file in the list, 0 when it is not there. Always 0.
    int32_t ScanImageDirectory(const char16_t* path, QString& folder, QString& fileName, QStringList& files,
                               int32_t& index, int32_t& count);
    // A name of the last listing becomes its full path and the current
    // position; -1 (name unchanged) when it is not listed.
    int32_t FindImageInDirectory(QString& name);
    // The full path `step` entries from the current position, which moves
    // there; -1 past either end.
    int32_t StepImageInDirectory(QString& path, int32_t step);
    int32_t GetCurrentIndex() const { return m_currentIndex; }

    // --------------------------------------------------------- result table

    // Folder of the detailed result table; empty: the application's
    // writable data folder.
    void SetResultDirectory(const QString& folder) { m_resultFolder = folder; }
    // The table's full path.
    QString DetailedResultsPath() const;
    // Non-zero `header` starts the table anew with its header line;
    // otherwise appends the row of `image` with the input size in MPixel.
    // Failures are skipped silently.
    void WriteDetailedResults(int32_t header, const AV_Image* image, double megapixels);

  private:
    QString m_resultFolder;
    viewer::ImageFileContext m_context;
    int32_t m_colorOrder = AV_BGR;
    int32_t m_interleave = AV_PixelInt;
    QString m_imageFolder;
    QStringList m_fileList;
    int32_t m_currentIndex = 0;
};
