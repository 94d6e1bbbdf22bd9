// Writer of the detailed result table. Lines are built as UTF-16 text and
// written as little-endian bytes; numbers are formatted without regard to
// the process locale, so every run writes the same decimal point.
#include "viewer/driver/detailed_results_file.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "inifile/ini_file.h"

namespace viewer {

namespace {

// These mark a metadata value that the record does not hold, and such a value leaves its cell
// empty. The float marker is compared with >, so any value at or below it also counts as absent.
constexpr int16_t kAbsentShort = -32768;
constexpr float kAbsentFloat = -32768.0f;

// Widens byte by byte, so each char becomes the UTF-16 unit of the same value. That is right only
// for 7-bit text, which every literal and number string here is.
void AppendAscii(std::u16string& line, const char* text) {
    for (; *text != '\0'; ++text) line.push_back(char16_t(static_cast<unsigned char>(*text)));
}

void AppendInt(std::u16string& line, long long value) { AppendAscii(line, std::to_string(value).c_str()); }

// printf's "%0.<precision>f", independent of the locale.
void AppendFixed(std::u16string& line, double value, int precision) {
    // 400 bytes hold any double in fixed notation at the precisions used here (at most 3), since
    // the largest double has 309 integer digits. The end passed to to_chars keeps one byte free
    // for the terminator.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, precision);
    *result.ptr = '\0';
    AppendAscii(line, buffer);
}

// A text field of the record (UTF-8, not necessarily terminated). Tabs and
// line breaks would split the cell or the row, so they become blanks.
void AppendText(std::u16string& line, const char* field, size_t size) {
    // strnlen stops at the first NUL or after size bytes, so a field that fills its whole array is
    // still read only within it.
    std::u16string text = Utf8ToWide(std::string(field, strnlen(field, size)));
    for (char16_t& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    line += text;
}

// The array's length comes from its type, so a record's fixed-size text field is never read past
// its end.
template <size_t N>
void AppendText(std::u16string& line, const char (&field)[N]) {
    AppendText(line, field, N);
}

// Holds one title per cell of RowLine, in the same order, so a column added to one must be added
// to the other.
std::u16string HeaderLine() {
    std::u16string line;
    AppendAscii(line, "Orig.filename\t");
    AppendAscii(line, "isMonochrome\tisArtificial\t");
    AppendAscii(line, "AE applied\tRER applied\tNR applied\tlocalSHP applied\t");
    AppendAscii(line, "globalSHP applied\tFD applied\tresize applied\t");
    AppendAscii(line, "brightn.corr. strength\tcolor corr. strength\tcontr corr. strength\t");
    AppendAscii(line, "noise strength if nr applied\t");
    AppendAscii(line, "ICC input profile\tICC output profile\t");
    AppendAscii(line, "Error value\t");
    AppendAscii(line, "ICC info\t");
    AppendAscii(line, "number of detected faces\t");
    for (int i = 0; i < 4; ++i) {
        AppendAscii(line, "likelihood of orientation ");
        AppendInt(line, i);
        AppendAscii(line, "\t");
    }
    AppendAscii(line, "horiz.resize-factor\tvertical resize-factor\t");
    AppendAscii(line, "ROI top\tROI left\tROI bottom\tROI right\t");
    AppendAscii(line, "input image size in MPixel\t");
    AppendAscii(line, "output image size in MPixel\t");
    AppendAscii(line, "processing time in sec.\t");
    AppendAscii(line, "processing speed input-MPixel per sec.\t");
    AppendAscii(line, "processing speed output-MPixel per sec.\t");
    AppendAscii(line, "flash\tlightsource\tsharpness\tcontrast\tsaturation\t");
    AppendAscii(line, "isospeedrating\tshutterspeed\texposuretime\taperture\t");
    AppendAscii(line, "fnumber\tbrightness\torientation\t");
    AppendAscii(line, "ResolutionX\tResolutionY\tResolutionUnit\t");
    AppendAscii(line, "FileFormat\t");
    AppendAscii(line, "\n");
    return line;
}

// A processing speed; no time measured gives an empty cell rather than an
// infinite or undefined quotient.
void AppendSpeed(std::u16string& line, double megapixels, double seconds) {
    // When seconds is 0 or negative the cell stays empty, but its tab is still written so the
    // columns keep their place. For example, 12 MPixel in 4 s gives 3.000.
    if (seconds > 0.0) AppendFixed(line, megapixels / seconds, 3);
    AppendAscii(line, "\t");
}

std::u16string RowLine(const AV_Image& img, double megapixels) {
    std::u16string line;
    AppendText(line, img.FileName);
    AppendAscii(line, "\t");
    // The nine flags are written as plain integers, in the header's order from isMonochrome to
    // resize applied.
    for (int16_t word : {img.IsMonochrome, img.IsArtificial, img.IeApplied, img.RerApplied, img.NrApplied,
                         img.LocalShpApplied, img.GlobalShpApplied, img.FdApplied, img.ResizeApplied}) {
        AppendInt(line, word);
        AppendAscii(line, "\t");
    }
    for (double strength :
         {img.BrightnessCorrStrength, img.ColorCorrStrength, img.ContrastCorrStrength, img.NoiseStrength}) {
        AppendFixed(line, strength, 2);
        AppendAscii(line, "\t");
    }

    // The input ICC cell packs three facts: the profile text, whether it was applied, and the
    // colour space. Any colour space other than CMYK, Gray or Lab is shown as RGB.
    AppendText(line, img.IccInputText);
    AppendAscii(line, " (applied=");
    AppendInt(line, img.IccInputApplied);
    AppendAscii(line, ") input color space ");
    switch (img.InputColorSpace) {
        case AV_CMYK:
            AppendAscii(line, "CMYK\t");
            break;
        case AV_Gray:
            AppendAscii(line, "Gray\t");
            break;
        case AV_Lab:
            AppendAscii(line, "Lab\t");
            break;
        default:
            AppendAscii(line, "RGB\t");
            break;
    }
    AppendText(line, img.IccOutputText);
    AppendAscii(line, " (applied=");
    AppendInt(line, img.IccOutputApplied);
    AppendAscii(line, ")\t");
    // A CMS error of 0 is written as text rather than as a number.
    if (img.CmsError != 0) {
        AppendInt(line, img.CmsError);
        AppendAscii(line, "\t");
    } else {
        AppendAscii(line, "no cms error\t");
    }
    AppendText(line, img.IccInfoText);
    AppendAscii(line, "\t");
    AppendInt(line, img.FaceCount);
    AppendAscii(line, "\t");
    for (double likelihood : img.OrientationLikelihood) {
        AppendFixed(line, likelihood, 2);
        AppendAscii(line, "\t");
    }
    for (double factor : {img.ResizeFactorX, img.ResizeFactorY}) {
        AppendFixed(line, factor, 3);
        AppendAscii(line, "\t");
    }
    for (int32_t side : {img.RoiTop, img.RoiLeft, img.RoiBottom, img.RoiRight}) {
        AppendInt(line, side);
        AppendAscii(line, "\t");
    }

    // The output size comes from the record's own width and height, in units of 1048576 (1024 x
    // 1024) pixels. For example, 2048 x 1536 gives 3.00. The input size is the caller's
    // megapixels.
    const double outputMegapixels = double(img.Width) * double(img.Height) / 1048576.0;
    AppendFixed(line, megapixels, 2);
    AppendAscii(line, "\t");
    AppendFixed(line, outputMegapixels, 2);
    AppendAscii(line, "\t");
    AppendFixed(line, img.Seconds, 3);
    AppendAscii(line, "\t");
    AppendSpeed(line, megapixels, img.Seconds);
    AppendSpeed(line, outputMegapixels, img.Seconds);

    const AV_ImageInfo& info = img.Info;
    for (int16_t fact : {info.Flash, info.LightSource, info.Sharpness, info.Contrast, info.Saturation,
                         info.ISOSpeedRatings}) {
        // An absent value leaves an empty cell, while 0 is a real value and is written.
        if (fact != kAbsentShort) AppendInt(line, fact);
        AppendAscii(line, "\t");
    }
    for (float fact : {info.ShutterSpeedValue, info.ExposureTime, info.ApertureValue, info.FNumber,
                       info.BrightnessValue}) {
        if (fact > kAbsentFloat) AppendFixed(line, fact, 3);
        AppendAscii(line, "\t");
    }
    if (info.Orientation != kAbsentShort) AppendInt(line, info.Orientation);
    AppendAscii(line, "\t");

    // Each case writes exactly three cells (X, Y and unit), including for an undefined or unknown
    // unit, so the FileFormat cell keeps its column.
    switch (info.ResolutionUnit) {
        case -32768:
            AppendAscii(line, "\t\tundefined res. unit\t");
            break;
        case 0:
            AppendAscii(line, "\t\tno res. unit\t");
            break;
        case 1:
        case 2:
            AppendFixed(line, info.ResolutionX, 3);
            AppendAscii(line, "\t");
            AppendFixed(line, info.ResolutionY, 3);
            AppendAscii(line, info.ResolutionUnit == 1 ? "\tpix.per inch\t" : "\tpix.per cm\t");
            break;
        default:
            AppendAscii(line, "\t\t\t");
            break;  // keeps the column count
    }
    static const char* const kFormats[] = {"undefined image source format\t", "JPEG image source format\t",
                                           "TIFF image source format\t", "PNG image source format\t",
                                           "BMP image source format\t"};
    // Format codes 0 to 4 index the table, and any other code gives an empty cell (the tab alone).
    AppendAscii(line, info.FileFormat >= 0 && info.FileFormat <= 4 ? kFormats[info.FileFormat] : "\t");
    AppendAscii(line, "\n");
    return line;
}

// Writes the text as UTF-16LE, led by a byte-order mark when the file is
// still empty.
void WriteLine(std::FILE* file, const std::u16string& line) {
    // Because the caller has seeked to the end, ftell is 0 only for an empty file. Only then is
    // U+FEFF put in front, so that the file's first bytes are FF FE.
    const std::string bytes = WideToUtf16LeBytes(std::ftell(file) == 0 ? u"\xFEFF" + line : line);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

}  // namespace

void WriteDetailedResultsFile(const char16_t* path, bool header, const AV_Image* image, double megapixels) {
    // A header needs no image, but a row without an image writes nothing.
    if (path == nullptr || path[0] == u'\0' || (!header && image == nullptr)) return;
    std::string name;
    WideToUtf8String(name, path);
    // A header opens with "wb", which truncates the file so each run starts a new table; a row
    // opens with "ab" and is added at the end.
    std::FILE* file = std::fopen(name.c_str(), header ? "wb" : "ab");
    if (file == nullptr) return;
    // Appending positions at the end only with the first write; seek there
    // so that an empty file is told by its position.
    std::fseek(file, 0, SEEK_END);
    // Each call opens and closes the file, so every line is flushed when the call returns and no
    // handle is kept between rows.
    WriteLine(file, header ? HeaderLine() : RowLine(*image, megapixels));
    std::fclose(file);
}

}  // namespace viewer
