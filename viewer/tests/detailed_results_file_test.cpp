// The detailed result table, read back through iconv as a spreadsheet would
// decode it: byte-order mark, header, the 50 cells of a row with their
// formats, and which writes start the table anew.
#include "viewer/driver/detailed_results_file.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/image_record_holder.h"
#include "support/viewer_files.h"

namespace {

using viewer_testing::ImageRecordHolder;
using Line = std::vector<std::string>;

// Builds on ViewerFilesTest, whose WidePath, PathOf, WriteText, ReadFile and Listing helpers these
// tests use to name, seed and inspect files. SetUp adds the iconv check and the path of the table
// under test.
class ViewerDetailedResults : public viewer_testing::ViewerFilesTest {
  protected:
    void SetUp() override {
        ViewerFilesTest::SetUp();
        // ReadTable decodes the table by running iconv, so without it no test here could check
        // anything. GTEST_SKIP in SetUp skips the test body as well.
        if (QStandardPaths::findExecutable("iconv").isEmpty()) GTEST_SKIP() << "iconv is not installed";
        // The writer takes a UTF-16 path, so the fixture keeps one in m_path for the whole test.
        // ReadTable names the same file through PathOf.
        m_path = WidePath("DetailedResults.xls");
    }

    // The table decoded from UTF-16 (the mark telling the byte order) into
    // lines of cells; every cell must end in a tab, every line in a line
    // feed.
    std::vector<Line> ReadTable() {
        QProcess iconv;
        // Plain UTF-16 as the source encoding makes iconv take the byte order from the file's
        // mark, so every comparison also depends on the mark being present and right.
        iconv.start("iconv",
                    {"-f", "UTF-16", "-t", "UTF-8", QString::fromStdString(PathOf("DetailedResults.xls"))});
        // The 10-second bound keeps a hung iconv from stalling the suite. On a non-zero exit,
        // iconv's own error text is printed with the failure.
        EXPECT_TRUE(iconv.waitForFinished(10000));
        EXPECT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
        const std::string text = iconv.readAllStandardOutput().toStdString();
        // Lines must end in a bare line feed, so any carriage return in the decoded text fails
        // here.
        EXPECT_EQ(text.find('\r'), std::string::npos);
        std::vector<Line> lines;
        size_t start = 0;
        while (start < text.size()) {
            // Each pass takes one line up to its line feed. A trailing fragment without one fails
            // the test and ends the loop instead of being read as a line.
            const size_t end = text.find('\n', start);
            EXPECT_NE(end, std::string::npos) << "last line without its line feed";
            if (end == std::string::npos) break;
            Line cells;
            size_t cell = start;
            // Every tab closes one cell. When no tab is left, find returns npos, which is larger
            // than end, and that also ends the loop. For the line a TAB b TAB LF the cells are "a"
            // and "b", and cell stops on the line feed.
            for (size_t tab; (tab = text.find('\t', cell)) < end; cell = tab + 1)
                cells.push_back(text.substr(cell, tab - cell));
            // Text after the last tab, as in a TAB b LF, leaves cell short of end. Without this
            // check the "b" would be dropped silently.
            EXPECT_EQ(cell, end) << "line does not end in a tab";
            lines.push_back(cells);
            start = end + 1;
        }
        return lines;
    }

    std::u16string m_path;
};

// The 50 column titles in the order the writer emits them. The header and every row checked below
// must have exactly this many cells.
const Line kHeader = {"Orig.filename",
                      "isMonochrome",
                      "isArtificial",
                      "AE applied",
                      "RER applied",
                      "NR applied",
                      "localSHP applied",
                      "globalSHP applied",
                      "FD applied",
                      "resize applied",
                      "brightn.corr. strength",
                      "color corr. strength",
                      "contr corr. strength",
                      "noise strength if nr applied",
                      "ICC input profile",
                      "ICC output profile",
                      "Error value",
                      "ICC info",
                      "number of detected faces",
                      "likelihood of orientation 0",
                      "likelihood of orientation 1",
                      "likelihood of orientation 2",
                      "likelihood of orientation 3",
                      "horiz.resize-factor",
                      "vertical resize-factor",
                      "ROI top",
                      "ROI left",
                      "ROI bottom",
                      "ROI right",
                      "input image size in MPixel",
                      "output image size in MPixel",
                      "processing time in sec.",
                      "processing speed input-MPixel per sec.",
                      "processing speed output-MPixel per sec.",
                      "flash",
                      "lightsource",
                      "sharpness",
                      "contrast",
                      "saturation",
                      "isospeedrating",
                      "shutterspeed",
                      "exposuretime",
                      "aperture",
                      "fnumber",
                      "brightness",
                      "orientation",
                      "ResolutionX",
                      "ResolutionY",
                      "ResolutionUnit",
                      "FileFormat"};

// An enhanced version with every column set.
void FillVersion(AV_Image& img) {
    // The name carries non-ASCII UTF-8 bytes, so column 1 also checks that they survive the UTF-16
    // table and decode back unchanged. The literal is split after the escapes because a hex escape
    // would otherwise swallow the following d and e, both hex digits.
    std::strcpy(img.FileName,
                "/photos/B\xC3\xA4"
                "der 1.jpg");
    img.IsMonochrome = 0;
    img.IsArtificial = 1;
    img.IeApplied = 1;
    img.RerApplied = 0;
    img.NrApplied = 1;
    img.LocalShpApplied = 1;
    img.GlobalShpApplied = 0;
    img.FdApplied = 1;
    img.ResizeApplied = 0;
    // Strengths print with two decimals: 0.456 gives 0.46, 0.5 gives 0.50 and 1.0 gives 1.00 in
    // kFullRow.
    img.BrightnessCorrStrength = 0.456;
    img.ColorCorrStrength = 0.5;
    img.ContrastCorrStrength = 0.125;  // a binary tie: rounds to even as printf does
    img.NoiseStrength = 1.0;
    // Column 15 joins this text, the applied flag and the colour-space name, so colour space 0
    // reads "sRGB IEC61966-2.1 (applied=1) input color space RGB".
    std::strcpy(img.IccInputText, "sRGB IEC61966-2.1");
    img.IccInputApplied = 1;
    img.InputColorSpace = 0;
    // An empty output text still yields the cell " (applied=0)", hence its leading blank.
    img.IccOutputText[0] = '\0';
    img.IccOutputApplied = 0;
    // CmsError 0 becomes the text "no cms error". Any other value prints as the number, as
    // CmsErrorValue shows with -33.
    img.CmsError = 0;
    std::strcpy(img.IccInfoText, "embedded ICC profile: sRGB");
    img.FaceCount = 2;
    const double likelihoods[4] = {0.7, 0.1, 0.15, 0.05};
    std::memcpy(img.OrientationLikelihood, likelihoods, sizeof likelihoods);
    // Resize factors print with three decimals, here 1.000.
    img.ResizeFactorX = img.ResizeFactorY = 1.0;
    img.RoiTop = 0;
    img.RoiLeft = 0;
    // ROI corners go out as plain integers, 1999 and 2999.
    img.RoiBottom = 1999;
    img.RoiRight = 2999;
    // 3000 × 2000 = 6,000,000 pixels is 6,000,000 / 1,048,576 = 5.72 output MPixel, and over 1.5
    // seconds that is 3.815 per second. The 6.0 passed to the writer gives the input size 6.00 and
    // the input speed 6.0 / 1.5 = 4.000.
    img.Width = 3000;
    img.Height = 2000;
    img.Seconds = 1.5;
    AV_ImageInfo& info = img.Info;
    info.Flash = 25;
    info.LightSource = 0;
    // A value of -32768 in Sharpness, Saturation and ApertureValue leaves those three cells empty
    // in kFullRow, while the real values around them print.
    info.Sharpness = -32768;
    info.Contrast = 1;
    info.Saturation = -32768;
    info.ISOSpeedRatings = 200;
    // Float EXIF values print with three decimals: 6.644f as 6.644, 0.01f as 0.010 and -1.5f as
    // -1.500.
    info.ShutterSpeedValue = 6.644f;
    info.ExposureTime = 0.01f;
    info.ApertureValue = -32768.0f;
    info.FNumber = 4.0f;
    info.BrightnessValue = -1.5f;
    info.Orientation = 1;
    // ResolutionUnit 1 gives the text "pix.per inch" in column 49. The row cases below cover units
    // 0, 2 and 7 and the other format texts.
    info.ResolutionUnit = 1;
    info.ResolutionX = info.ResolutionY = 300.0f;
    info.FileFormat = AV_FormatJPEG;
}

// The expected row for FillVersion written with 6.0 as the input size, in kHeader order.
// FillVersion traces how each numeric text is derived, and the name literal is split for the same
// hex-escape reason.
const Line kFullRow = {
    "/photos/B\xC3\xA4"
    "der 1.jpg",
    "0",
    "1",
    "1",
    "0",
    "1",
    "1",
    "0",
    "1",
    "0",
    "0.46",
    "0.50",
    "0.12",
    "1.00",
    "sRGB IEC61966-2.1 (applied=1) input color space RGB",
    " (applied=0)",
    "no cms error",
    "embedded ICC profile: sRGB",
    "2",
    "0.70",
    "0.10",
    "0.15",
    "0.05",
    "1.000",
    "1.000",
    "0",
    "0",
    "1999",
    "2999",
    "6.00",
    "5.72",
    "1.500",
    "4.000",
    "3.815",
    "25",
    "0",
    "",
    "1",
    "",
    "200",
    "6.644",
    "0.010",
    "",
    "4.000",
    "-1.500",
    "1",
    "300.000",
    "300.000",
    "pix.per inch",
    "JPEG image source format"};

// A header write replaces whatever the file held. The old text is gone, the file opens with the
// mark and the header's first letter as two-byte units, and it ends with the last title's tab and
// the line feed.
TEST_F(ViewerDetailedResults, HeaderStartsANewFileWithAByteOrderMark) {
    WriteText("DetailedResults.xls", "an older table");
    viewer::WriteDetailedResultsFile(m_path.c_str(), true, nullptr, 0.0);
    const std::vector<uint8_t> bytes = ReadFile("DetailedResults.xls");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              std::vector<uint8_t>({0xFF, 0xFE, 'O', 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>({'\t', 0, '\n', 0}));
    const std::vector<Line> table = ReadTable();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], kHeader);
    EXPECT_EQ(table[0].size(), 50u);
}

TEST_F(ViewerDetailedResults, RowHasEveryColumnInItsFormat) {
    ImageRecordHolder img;
    FillVersion(*img);
    viewer::WriteDetailedResultsFile(m_path.c_str(), true, nullptr, 0.0);
    // The row is appended below the header written just before it.
    viewer::WriteDetailedResultsFile(m_path.c_str(), false, &*img, 6.0);
    const std::vector<Line> table = ReadTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1], kFullRow);
}

// One row case: change edits the record FillVersion built, and cells lists only the columns whose
// text that change decides.
struct RowCase {
    const char* name;
    std::function<void(AV_Image&)> change;
    std::vector<std::pair<int, std::string>> cells;  // column (from 1) and its text
};

class ViewerDetailedResultsRows : public ViewerDetailedResults,
                                  public ::testing::WithParamInterface<RowCase> {};

// Each case writes a single row without a header, so a one-line table is expected. That line must
// still hold all 50 cells, even where a value maps to an empty text.
TEST_P(ViewerDetailedResultsRows, WritesTheCells) {
    ImageRecordHolder img;
    FillVersion(*img);
    GetParam().change(*img);
    viewer::WriteDetailedResultsFile(m_path.c_str(), false, &*img, 6.0);
    const std::vector<Line> table = ReadTable();
    ASSERT_EQ(table.size(), 1u);
    ASSERT_EQ(table[0].size(), 50u);
    for (const auto& [column, text] : GetParam().cells)
        EXPECT_EQ(table[0][size_t(column - 1)], text) << column;
}

// The lambda names each instance after its case. gtest requires those names to be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Viewer, ViewerDetailedResultsRows,
    ::testing::Values(
        RowCase{"WithoutExif",
                [](AV_Image& img) {
                    // After dagobertdaisydaniel on the Info block, the EXIF columns 35 to 48 are
                    // expected empty and the unit column reads "undefined res. unit".
                    dagobertdaisydaniel(&img.Info);
                    img.Info.FileFormat = AV_FormatPNG;
                },
                {{35, ""},
                 {36, ""},
                 {37, ""},
                 {38, ""},
                 {39, ""},
                 {40, ""},
                 {41, ""},
                 {42, ""},
                 {43, ""},
                 {44, ""},
                 {45, ""},
                 {46, ""},
                 {47, ""},
                 {48, ""},
                 {49, "undefined res. unit"},
                 {50, "PNG image source format"}}},
        RowCase{"CmykWithoutProfile",
                [](AV_Image& img) {
                    img.IccInputText[0] = '\0';
                    img.IccInputApplied = 0;
                    // With no input text and CMYK, the cell still starts with the blank before
                    // "(applied=0)".
                    img.InputColorSpace = AV_CMYK;
                },
                {{15, " (applied=0) input color space CMYK"}}},
        RowCase{"Grey",
                [](AV_Image& img) { img.InputColorSpace = AV_Gray; },
                {{15, "sRGB IEC61966-2.1 (applied=1) input color space Gray"}}},
        RowCase{"Lab",
                [](AV_Image& img) { img.InputColorSpace = AV_Lab; },
                {{15, "sRGB IEC61966-2.1 (applied=1) input color space Lab"}}},
        RowCase{"CmsErrorValue", [](AV_Image& img) { img.CmsError = -33; }, {{17, "-33"}}},
        RowCase{"UnitNone",
                [](AV_Image& img) { img.Info.ResolutionUnit = 0; },
                {{47, ""}, {48, ""}, {49, "no res. unit"}}},
        RowCase{"UnitCentimetre",
                [](AV_Image& img) {
                    // Centimetre resolutions keep three decimals: 118.5 prints as 118.500 and
                    // 59.25 as 59.250.
                    img.Info.ResolutionUnit = 2;
                    img.Info.ResolutionX = 118.5f;
                    img.Info.ResolutionY = 59.25f;
                },
                {{47, "118.500"}, {48, "59.250"}, {49, "pix.per cm"}}},
        RowCase{"UnknownUnitKeepsTheColumns",
                [](AV_Image& img) { img.Info.ResolutionUnit = 7; },
                {{47, ""}, {48, ""}, {49, ""}, {50, "JPEG image source format"}}},
        RowCase{"Tiff",
                [](AV_Image& img) { img.Info.FileFormat = AV_FormatTIFF; },
                {{50, "TIFF image source format"}}},
        RowCase{"Bmp",
                [](AV_Image& img) { img.Info.FileFormat = AV_FormatBMP; },
                {{50, "BMP image source format"}}},
        RowCase{"UnknownFormatKeepsTheColumns", [](AV_Image& img) { img.Info.FileFormat = 9; }, {{50, ""}}},
        RowCase{
            "ResizedAndCropped",
            [](AV_Image& img) {
                img.ResizeApplied = 1;
                img.ResizeFactorX = 0.5;
                // 1024 × 512 = 524,288 pixels is 0.50 MPixel, and 0.50 / 1.5 seconds gives the
                // output speed 0.333. The factor 0.3333 prints as 0.333.
                img.ResizeFactorY = 0.3333;
                img.RoiTop = 10;
                img.RoiLeft = 20;
                img.Width = 1024;
                img.Height = 512;
            },
            {{10, "1"}, {24, "0.500"}, {25, "0.333"}, {26, "10"}, {27, "20"}, {31, "0.50"}, {34, "0.333"}}},
        RowCase{"NoTimeLeavesTheSpeedsEmpty",
                [](AV_Image& img) { img.Seconds = 0.0; },
                {{32, "0.000"}, {33, ""}, {34, ""}}},
        RowCase{"TabsAndLineBreaksInTextsBecomeBlanks",
                [](AV_Image& img) {
                    // Tab, line feed and carriage return each become one blank, so CR LF turns
                    // into two blanks. Left in, they would split cells or lines of the table.
                    std::strcpy(img.FileName, "a\tb\nc.jpg");
                    std::strcpy(img.IccInfoText, "x\r\ny");
                },
                {{1, "a b c.jpg"}, {18, "x  y"}}},
        RowCase{"UnterminatedTextStopsAtItsField",
                [](AV_Image& img) { std::memset(img.IccInfoText, 'z', sizeof img.IccInfoText); },
                {{18, std::string(1024, 'z')}, {19, "2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerDetailedResults, RowsAppendAndAHeaderStartsTheTableAnew) {
    ImageRecordHolder img;
    FillVersion(*img);
    // A row into a missing file starts it with the byte-order mark too.
    viewer::WriteDetailedResultsFile(m_path.c_str(), false, &*img, 6.0);
    // The second row is appended, and the mark count below shows that it added no second mark.
    viewer::WriteDetailedResultsFile(m_path.c_str(), false, &*img, 6.0);
    EXPECT_EQ(ReadTable().size(), 2u);
    const std::vector<uint8_t> bytes = ReadFile("DetailedResults.xls");
    size_t marks = 0;
    // Scans the two-byte units at even offsets for the mark, so a mark written again with an
    // appended row would be counted.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) marks += bytes[i] == 0xFF && bytes[i + 1] == 0xFE;
    EXPECT_EQ(marks, 1u);

    // A header write empties the table again. The two earlier rows are gone, and only the header
    // and the next row remain.
    viewer::WriteDetailedResultsFile(m_path.c_str(), true, nullptr, 0.0);
    viewer::WriteDetailedResultsFile(m_path.c_str(), false, &*img, 6.0);
    const std::vector<Line> table = ReadTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], kHeader);
    EXPECT_EQ(table[1], kFullRow);
}

TEST_F(ViewerDetailedResults, AFileThatCannotBeOpenedIsSkipped) {
    ImageRecordHolder img;
    FillVersion(*img);
    // A path inside a folder that does not exist cannot be opened. Header and row writes to it
    // must return without creating anything.
    const std::u16string missing = WidePath("no such folder/DetailedResults.xls");
    viewer::WriteDetailedResultsFile(missing.c_str(), true, nullptr, 0.0);
    viewer::WriteDetailedResultsFile(missing.c_str(), false, &*img, 6.0);
    // A row without an image writes nothing either.
    viewer::WriteDetailedResultsFile(m_path.c_str(), false, nullptr, 6.0);
    // Nothing may appear: neither the missing folder nor, after the row write with no image, the
    // file at m_path.
    EXPECT_TRUE(Listing().empty());
}

}  // namespace
