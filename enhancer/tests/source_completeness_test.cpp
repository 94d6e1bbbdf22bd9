// The completeness check on crafted files: what is cut short or corrupt is
// named, what is complete (or no image at all) passes, and what the
// library's decoder refuses whole (a huge declared size) is left to it
// without being decoded here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/source_completeness_fuzz.h"
#include "hostile_files.h"
#include "imageio/decode_limits.h"
#include "source_completeness.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"

namespace {

namespace fs = std::filesystem;

std::string Reason(const std::string& file) {
    return IncompleteSourceReason(reinterpret_cast<const unsigned char*>(file.data()), file.size());
}

void Put16(std::string& b, bool little, uint32_t v) {
    const char lo = char(v & 0xFF), hi = char((v >> 8) & 0xFF);
    b += little ? lo : hi;
    b += little ? hi : lo;
}

void Put32(std::string& b, bool little, uint32_t v) {
    Put16(b, little, little ? v & 0xFFFF : v >> 16);
    Put16(b, little, little ? v >> 16 : v & 0xFFFF);
}

// An uncompressed 4 x 4 grey TIFF laid out as libtiff writes one: header,
// pixels, then the directory with its out-of-line value (the software name)
// at the end of the file.
std::string TiffWithDirectoryLast(bool little) {
    std::string b = little ? std::string("II*\0", 4) : std::string("MM\0*", 4);
    const uint32_t pixels = 8, directory = pixels + 16;
    const uint32_t entries = 10, software = directory + 2 + entries * 12 + 4;
    const std::string name = "crafted by the completeness test";
    Put32(b, little, directory);
    for (int i = 0; i < 16; ++i) b += char(i * 16);
    Put16(b, little, entries);
    const auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        Put16(b, little, tag);
        Put16(b, little, type);
        Put32(b, little, count);
        if (type == 3 && count == 1) {
            Put16(b, little, value);
            Put16(b, little, 0);
        } else {
            Put32(b, little, value);
        }
    };
    entry(256, 3, 1, 4);
    entry(257, 3, 1, 4);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1);
    entry(273, 4, 1, pixels);
    entry(277, 3, 1, 1);
    entry(278, 3, 1, 4);
    entry(279, 4, 1, 16);
    entry(305, 2, uint32_t(name.size() + 1), software);
    Put32(b, little, 0);
    b += name;
    b += '\0';
    return b;
}

std::string Riff(const std::string& form, uint32_t declaredPayload, size_t actualPayload) {
    std::string b = "RIFF";
    Put32(b, true, declaredPayload);
    b += form;
    b += std::string(actualPayload - 4, '\x2A');
    return b;
}

std::string Cut(std::string b, size_t missing) {
    b.resize(b.size() > missing ? b.size() - missing : 0);
    return b;
}

const std::string& GreyJpeg() {
    static const std::string file = testing_support::EncodeGreyJpeg(64, 48, {});
    return file;
}

const std::string& CameraDng() {
    static const std::string file = testing_support::CameraLayoutDng(64, 48);
    return file;
}

// The camera-layout DNG with the 32-bit value at `at` replaced.
std::string WithLong(std::string file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return file;
}

// Where the value of the first entry with `tag` of the directory at
// `directory` lies (a little-endian file).
size_t EntryValueAt(const std::string& file, uint32_t directory, uint16_t tag) {
    const auto u16 = [&](size_t at) {
        return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8;
    };
    const uint32_t count = u16(directory);
    for (uint32_t i = 0; i < count; ++i)
        if (u16(directory + 2 + i * 12) == tag) return directory + 2 + i * 12 + 8;
    return std::string::npos;
}

uint32_t LongAt(const std::string& file, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(file[at + size_t(i)])) << (8 * i);
    return v;
}

// The raw directory's offset (the first directory's sub-directory).
uint32_t RawDirectory(const std::string& dng) { return LongAt(dng, EntryValueAt(dng, 8, 330)); }

// A chain of `count` small grey TIFF directories sharing one strip, the
// last linked back to the first when `loop`.
std::string DirectoryChain(uint32_t count, bool loop) {
    testing_support::TiffBytes t;
    t.U32(8);
    constexpr uint32_t kEntries = 6, kBytes = 2 + kEntries * 12 + 4;
    const uint32_t strip = 8 + count * kBytes;
    for (uint32_t i = 0; i < count; ++i) {
        t.U16(kEntries);
        t.Entry(256, 3, 1, 2);
        t.Entry(257, 3, 1, 2);
        t.Entry(258, 3, 1, 8);
        t.Entry(262, 3, 1, 1);
        t.Entry(273, 4, 1, strip);
        t.Entry(279, 4, 1, 4);
        t.U32(i + 1 < count ? 8 + (i + 1) * kBytes : loop ? 8 : 0);
    }
    t.U32(0x11223344);
    return t.bytes;
}

// ISO base media boxes as a CR3 begins: a "crx " file type, a movie box, a
// box with a 64-bit size and the media data last.
std::string Cr3Boxes() {
    std::string b;
    const auto box = [&](const char* type, const std::string& body) {
        const uint32_t size = uint32_t(8 + body.size());
        for (int i = 3; i >= 0; --i) b += char((size >> (8 * i)) & 0xFF);
        b += type;
        b += body;
    };
    box("ftyp", std::string("crx \0\0\0\x01crx isom", 16));
    box("moov", std::string(120, '\x07'));
    b += std::string("\0\0\0\x01uuid\0\0\0\0\0\0\0\x30", 16) + std::string(32, '\x05');
    box("mdat", std::string(600, '\x33'));
    return b;
}

// A RAF: its header names the JPEG preview, the CFA header and the raw data,
// which follow in that order.
std::string Raf() {
    std::string b = "FUJIFILMCCD-RAW 0201FF383501";
    b.resize(160, '\0');
    const auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((value >> (8 * (3 - i))) & 0xFF);
    };
    const uint32_t regions[][2] = {{160, 400}, {560, 64}, {624, 2000}};
    for (size_t i = 0; i < 3; ++i) {
        put(84 + 8 * i, regions[i][0]);
        put(88 + 8 * i, regions[i][1]);
    }
    b.resize(624 + 2000, '\x11');
    return b;
}

struct CheckRow {
    const char* name;
    std::string (*make)();
    // Empty: the file passes the check; else a part of the reason.
    const char* reason;
};

class SourceCompletenessTest : public ::testing::TestWithParam<CheckRow> {};

TEST_P(SourceCompletenessTest, NamesWhatIsMissing) {
    const CheckRow& row = GetParam();
    const std::string file = row.make();
    const std::string reason = Reason(file);
    if (*row.reason == '\0') {
        EXPECT_EQ(reason, "") << file.size() << " bytes";
    } else {
        EXPECT_NE(reason.find(row.reason), std::string::npos) << "\"" << reason << "\"";
    }
}

const CheckRow kCheckRows[] = {
    {"EmptyFile", [] { return std::string(); }, "empty"},
    {"JpegSignatureCut", [] { return std::string("\xFF\xD8", 2); }, "signature"},
    {"PngSignatureCut", [] { return std::string("\x89PNG\r", 5); }, "signature"},
    {"TiffSignatureCut", [] { return std::string("II*", 3); }, "signature"},
    {"RiffSignatureCut", [] { return std::string("RIF"); }, "signature"},
    {"ShortText", [] { return std::string("hi"); }, ""},
    {"TextFile", [] { return std::string("a list of photos, not a photo\n"); }, ""},
    {"CompleteGreyJpeg", [] { return GreyJpeg(); }, ""},
    {"GreyJpegCutInHalf", [] { return GreyJpeg().substr(0, GreyJpeg().size() / 2); }, "JPEG data"},
    {"ProgressiveJpegAtTheScanLimit",
     [] { return testing_support::EncodeGreyJpeg(40, 24, testing_support::GreyScanScript(kMaxJpegScans)); },
     ""},
    {"ProgressiveJpegBeyondTheScanLimit",
     [] {
         return testing_support::EncodeGreyJpeg(40, 24, testing_support::GreyScanScript(kMaxJpegScans + 1));
     },
     "scans"},
    // Refused by the decoder before it decodes: not decoded here either.
    {"Progressive60000SquareRgbWithATinyBody",
     [] { return testing_support::ProgressiveJpegDeclaring(60000, 60000, true); }, ""},
    {"Progressive60000SquareGreyWithATinyBody",
     [] { return testing_support::ProgressiveJpegDeclaring(60000, 60000, false); }, ""},
    // Within the cap, the same tiny body is cut short.
    {"Progressive2000SquareGreyWithATinyBody",
     [] { return testing_support::ProgressiveJpegDeclaring(2000, 2000, false); }, "JPEG data"},
    {"CompleteLittleEndianTiff", [] { return TiffWithDirectoryLast(true); }, ""},
    {"CompleteBigEndianTiff", [] { return TiffWithDirectoryLast(false); }, ""},
    {"TiffMissingItsLastByte", [] { return Cut(TiffWithDirectoryLast(true), 1); }, "directory"},
    {"TiffMissingItsDirectoryValue", [] { return Cut(TiffWithDirectoryLast(true), 20); }, "directory"},
    {"TiffMissingPartOfItsEntries", [] { return Cut(TiffWithDirectoryLast(false), 60); }, "directory"},
    {"TiffMissingItsDirectory", [] { return Cut(TiffWithDirectoryLast(true), 140); }, "directory"},
    {"TiffHeaderOnly", [] { return TiffWithDirectoryLast(true).substr(0, 8); }, "directory"},
    // A writer fills in the first directory's offset when it closes the file.
    {"LittleEndianTiffNamingNoDirectoryYet", [] { return WithLong(TiffWithDirectoryLast(true), 4, 0); },
     "no image directory yet"},
    {"BigEndianTiffNamingNoDirectoryYet",
     [] {
         std::string b = TiffWithDirectoryLast(false);
         b.replace(4, 4, std::string(4, '\0'));
         return b;
     },
     "no image directory yet"},
    {"OrfSignatureDngNamingNoDirectoryYet", [] { return WithLong("IIRO" + CameraDng().substr(4), 4, 0); },
     "no image directory yet"},
    {"TiffNamingADirectoryBeyondItsEnd", [] { return WithLong(TiffWithDirectoryLast(true), 4, 0x10000); },
     "before its first directory at byte 65536"},
    // A BigTIFF's first directory is named by 64 bits at byte 8.
    {"CompleteBigTiff", [] { return hostile_files::GreyBigTiff(16, 8); }, ""},
    {"BigTiffSignatureCut", [] { return std::string("II+", 3); }, "signature"},
    {"BigTiffCutInsideItsHeader", [] { return hostile_files::GreyBigTiff(16, 8).substr(0, 12); }, "header"},
    {"BigTiffNamingNoDirectoryYet", [] { return hostile_files::BigTiffAwaitingItsDirectory(false, 4000); },
     "no image directory yet"},
    {"BigEndianBigTiffNamingNoDirectoryYet",
     [] { return hostile_files::BigTiffAwaitingItsDirectory(true, 4000); }, "no image directory yet"},
    {"BigTiffNamingADirectoryBeyondItsEnd",
     [] {
         std::string b = hostile_files::GreyBigTiff(16, 8);
         b.replace(8, 8, std::string("\0\0\x01\0\0\0\0\0", 8));
         return b;
     },
     "before the first directory at byte 65536"},
    {"BigTiffMissingItsDirectory", [] { return Cut(hostile_files::GreyBigTiff(16, 8), 100); },
     "inside the first directory"},
    {"BigTiffWhoseStripEndsBeyondIt",
     [] {
         // The strip's byte count (the last of nine entries) made 4000.
         std::string b = hostile_files::GreyBigTiff(16, 8);
         const size_t directory = size_t(uint8_t(b[8])) | size_t(uint8_t(b[9])) << 8;
         b[directory + 8 + 8 * 20 + 12] = char(0xA0);
         b[directory + 8 + 8 * 20 + 13] = char(0x0F);
         return b;
     },
     "before the end of strip 0 of the first directory"},
    {"CompleteWebp", [] { return Riff("WEBP", 40, 40); }, ""},
    {"WebpShorterThanItsRiffSize", [] { return Riff("WEBP", 4000, 40); }, "RIFF header"},
    {"WebpCutInsideItsHeader", [] { return std::string("RIFF\x10\0\0\0WE", 10); }, "header"},
    {"RiffOfAnotherForm", [] { return Riff("WAVE", 4000, 40); }, ""},
    {"CompleteCameraDng", [] { return CameraDng(); }, ""},
    {"CameraDngMissingItsLastByte", [] { return Cut(CameraDng(), 1); }, "data is missing"},
    {"CameraDngCutInsideItsRawDirectory",
     [] { return CameraDng().substr(0, RawDirectory(CameraDng()) + 40); },
     "inside the sub-directory linked from the directory at byte 8"},
    {"CameraDngEndingWhereItsRawDirectoryBegins",
     [] { return CameraDng().substr(0, RawDirectory(CameraDng())); },
     "before the sub-directory linked from the directory at byte 8"},
    {"CameraDngWithItsExifDirectoryBeyondItsEnd",
     [] { return WithLong(CameraDng(), EntryValueAt(CameraDng(), 8, 34665), 0x7FFFFFF0); },
     "before the EXIF directory linked from the directory at byte 8 at byte 2147483632"},
    {"CameraDngLinkingANextDirectoryBeyondItsEnd",
     [] {
         const std::string dng = CameraDng();
         const uint32_t entries = uint32_t(uint8_t(dng[8])) | uint32_t(uint8_t(dng[9])) << 8;
         return WithLong(dng, 8 + 2 + entries * 12, 0x7FFFFFF0);
     },
     "before the next directory linked from the directory at byte 8 at byte 2147483632"},
    {"CameraDngWithAValueBeyondItsEnd",
     [] { return WithLong(CameraDng(), EntryValueAt(CameraDng(), 8, 271) - 4, 0x100000); },
     "before the values of tag 271 of its first directory"},
    {"CameraDngWithItsRawDirectoryLinkingItself",
     [] {
         const std::string dng = CameraDng();
         const uint32_t raw = RawDirectory(dng);
         const uint32_t entries = uint32_t(uint8_t(dng[raw])) | uint32_t(uint8_t(dng[raw + 1])) << 8;
         return WithLong(dng, raw + 2 + entries * 12, raw);
     },
     ""},
    {"CameraDngWithItsSubDirectoryLinkingTheFirst",
     [] { return WithLong(CameraDng(), EntryValueAt(CameraDng(), 8, 330), 8); }, ""},
    {"OrfSignatureCameraDngMissingItsLastByte", [] { return Cut("IIRO" + CameraDng().substr(4), 1); },
     "data is missing"},
    {"CompleteOrfSignatureCameraDng", [] { return "IIRO" + CameraDng().substr(4); }, ""},
    // Every tile inside the file: the decoder refuses the size.
    {"SharedTileDng20000Square", [] { return testing_support::SharedTileDng(20000); }, ""},
    {"SharedTileDngMissingItsTile", [] { return Cut(testing_support::SharedTileDng(2000), 100); },
     "data is missing"},
    {"ChainOfTenThousandDirectories", [] { return DirectoryChain(10000, false); }, ""},
    {"LoopOfThreeDirectories", [] { return DirectoryChain(3, true); }, ""},
    {"ChainWhoseStripIsCut", [] { return Cut(DirectoryChain(3, false), 2); }, "strip"},
    {"CompleteTiffLayoutCr2", [] { return testing_support::TiffLayoutCr2(64, 48); }, ""},
    {"TiffLayoutCr2MissingItsLastByte", [] { return Cut(testing_support::TiffLayoutCr2(64, 48), 1); },
     "data is missing"},
    {"CompleteCr3Boxes", [] { return Cr3Boxes(); }, ""},
    {"Cr3MissingItsLastByte", [] { return Cut(Cr3Boxes(), 1); }, "CR3"},
    {"Cr3CutInsideItsMovieBox", [] { return Cr3Boxes().substr(0, 60); }, "CR3"},
    {"Cr3CutInsideA64BitBoxHeader", [] { return Cr3Boxes().substr(0, 24 + 128 + 12); }, "CR3"},
    {"CompleteRaf", [] { return Raf(); }, ""},
    {"RafMissingItsLastByte", [] { return Cut(Raf(), 1); }, "RAF"},
    {"RafCutInsideItsPreview", [] { return Raf().substr(0, 300); }, "RAF"},
    {"RafCutInsideItsHeader", [] { return Raf().substr(0, 90); }, "RAF"},
};

INSTANTIATE_TEST_SUITE_P(Rows, SourceCompletenessTest, ::testing::ValuesIn(kCheckRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The check runs under the deadline of the source's decode: once it has
// passed, the check stops and says so instead of naming the file complete
// or incomplete.
TEST(SourceCheck, StopsOnceTheDeadlinePassed) {
    const WorkDeadline now = ThreadCpuTime();
    for (const std::string& file : {TiffWithDirectoryLast(true), GreyJpeg(), CameraDng()}) {
        const auto data = reinterpret_cast<const unsigned char*>(file.data());
        const SourceCheck late = CheckSource(data, file.size(), now - std::chrono::milliseconds(1));
        EXPECT_TRUE(late.tooSlow) << file.size();
        EXPECT_EQ(late.incomplete, "");
        const SourceCheck inTime = CheckSource(data, file.size(), now + std::chrono::seconds(60));
        EXPECT_FALSE(inTime.tooSlow);
        EXPECT_EQ(inTime.incomplete, "");
    }
}

// The fuzz target's seeds (the decode export's corpus, whose first byte
// picks a file name there) and their prefixes: real images pass, every
// prefix is answered without a sanitizer report, and those of the camera
// raw seed, whose raw data comes last, are all named incomplete.
TEST(SourceCompletenessCorpus, SeedsPassAndTheirPrefixesAreAnswered) {
    const fs::path dir = ZIRIDA_DECODE_CORPUS_DIR;
    if (!fs::is_directory(dir)) GTEST_SKIP() << "corpus folder not found: " << dir;
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(data.size(), 2u) << entry.path();
        EXPECT_EQ(CompletenessFuzzInput(data.data(), data.size()), "") << entry.path().filename();
        for (size_t n = 1; n < data.size(); n += 5) CompletenessFuzzInput(data.data(), n);
        ++entries;
    }
    EXPECT_GE(entries, 8);
    std::ifstream in(dir / "camera_layout.dng", std::ios::binary);
    const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(raw.size(), 100u) << "the camera raw seed is missing";
    for (size_t n = 1; n < raw.size(); ++n) EXPECT_NE(CompletenessFuzzInput(raw.data(), n), "") << n;
}

}  // namespace
