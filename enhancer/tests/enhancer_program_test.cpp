// ZiridaCommandline run as the hot folder runs it: a list of photos, an
// unreadable file, a non-image and a broken line; the result file read back
// with the hot folder's rules; second runs, replaced outputs, the version
// query and the exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "enhancer_codes.h"
#include "file_io.h"
#include "gate_server.h"
#include "hostile_files.h"
#include "imageio/decode_limits.h"
#include "platform/files/file_digest.h"
#include "platform/tests/helpers/case_blind_folder.h"
#include "platform/tests/helpers/exfat_folder.h"
#include "program_run.h"
#include "result_reader.h"
#include "small_photo.h"
#include "testing/crafted_jpeg.h"
#include "testing/crafted_raw.h"
#include "testing/shared_data.h"
#include "testing/temp_file.h"
#include "zarada_64.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Decoded {
    bool ok = false;
    int32_t width = 0, height = 0;
    bool marked = false;  // carries the library's already-processed mark
    std::string profile;  // the embedded ICC profile
};

Decoded DecodeFile(const fs::path& path) {
    const std::string bytes = ReadAll(path);
    std::unique_ptr<AV_Image> img(new AV_Image);
    goofymickeytweety(img.get(), AV_RGB, AV_PixelInt);
    // The decoder takes a TIFF signature for a TIFF only under a TIFF name.
    std::strncpy(img->FileName, path.c_str(), AV_TEXT_SIZE - 1);
    Decoded d;
    d.ok = mickeyplutodagobert(img.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                               int32_t(bytes.size())) == 0;
    d.width = img->Width;
    d.height = img->Height;
    d.marked = img->Info.AlreadyProcessed != 0;
    if (img->Info.IccInputProfile != nullptr)
        d.profile.assign(reinterpret_cast<const char*>(img->Info.IccInputProfile),
                         size_t(img->Info.IccInputProfileSize));
    std::free(img->Data);
    std::free(img->Info.IccInputProfile);
    std::free(img->Info.AlphaData);
    return d;
}

// What the test does where the program stands at a gate point.
enum class AtGate {
    kGoOn,
    kKill,              // SIGKILL there
    kTerminateHeld,     // SIGTERM while the program stands there
    kTerminateAndGoOn,  // SIGTERM, then the program goes on from there
};

class EnhancerProgramTest : public testing_support::TempFileTest {
  protected:
    EnhancerProgramTest() : TempFileTest("enhancer_program_", "images_test.lst") {}

    // Runs the program with `args` (no shell), its output and errors into
    // `output_`; returns the exit code, or -1 when it did not exit.
    int Run(const std::vector<std::string>& args, const program_run::Limits& limits = {}) {
        std::vector<std::string> all = {ZIRIDA_ENHANCER_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        const std::string log = (dir_ / "program.log").string();
        const program_run::Ending ending = program_run::Run(all, log, limits);
        output_ = ReadAll(log);
        return ending.exitCode;
    }

    // Writes the list and runs the program on it the way the hot folder does.
    int RunList(const std::vector<std::string>& lines, const std::string& parFile = "",
                const program_run::Limits& limits = {}) {
        return Run(ListArguments(lines, parFile), limits);
    }

    // Writes the list; the arguments the hot folder passes with it.
    std::vector<std::string> ListArguments(const std::vector<std::string>& lines,
                                           const std::string& parFile = "") {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        Write(text);
        std::vector<std::string> args = {"-l", path_, "-s", "-i", "-b", (dir_ / "out").string(), ""};
        if (keepExisting_) args.push_back("-k");
        if (!parFile.empty()) args.insert(args.end(), {"-p", parFile});
        return args;
    }

    // Runs the list with the test gate open: `at` is asked at each gate
    // point (its text: "naming PATH", "name taken PATH", "placed PATH",
    // "named PATH").
    program_run::Ending RunGated(const std::vector<std::string>& lines,
                                 const std::function<AtGate(const std::string&)>& at) {
        std::vector<std::string> all = {ZIRIDA_ENHANCER_PROGRAM};
        const std::vector<std::string> args = ListArguments(lines);
        all.insert(all.end(), args.begin(), args.end());
        GateServer gate;
        EXPECT_FALSE(gate.Path().empty()) << "the test gate's socket could not be made";
        const std::string log = (dir_ / "program.log").string();
        ::setenv("ZIRIDA_ENHANCER_TEST_GATE", gate.Path().c_str(), 1);
        const pid_t pid = program_run::Start(all, log);
        ::unsetenv("ZIRIDA_ENHANCER_TEST_GATE");
        if (pid <= 0) {
            // No child to signal or wait for: kill(-1) would reach every
            // process the user may signal.
            ADD_FAILURE() << "the enhancer could not be started";
            return {};
        }
        for (std::string point = gate.Next(pid); !point.empty(); point = gate.Next(pid)) {
            const AtGate what = at(point);
            if (what == AtGate::kKill || what == AtGate::kTerminateHeld) {
                ::kill(pid, what == AtGate::kKill ? SIGKILL : SIGTERM);
                break;
            }
            if (what == AtGate::kTerminateAndGoOn) ::kill(pid, SIGTERM);
        }
        const program_run::Ending ending = program_run::Wait(pid);
        output_ = ReadAll(log);
        return ending;
    }

    result_reader::Results Results() const { return result_reader::Parse(ReadAll(dir_ / "images_test.res")); }

    std::string Out(const std::string& name) const { return (dir_ / "out" / name).string(); }

    std::string output_;
    bool keepExisting_ = false;  // run as the hot folder runs it ("-k")
};

TEST_F(EnhancerProgramTest, PhotosFailuresAndSummary) {
    std::vector<std::string> photos;
    const fs::path shared = fs::path(testing_support::SharedDir()) / "testdata" / "photos";
    if (fs::is_directory(shared)) {
        for (const char* name : {"path-forest.jpg", "astronaut.png", "portrait-redeye.png"})
            photos.push_back((shared / name).string());
    } else {
        std::printf("shared photos absent (%s): the generated sample stands in\n", shared.c_str());
        photos.push_back(ZIRIDA_SAMPLE_PHOTO);
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i < photos.size(); ++i)
        lines.push_back(photos[i] + "|" + Out("sub/photo" + std::to_string(i) + ".jpg"));
    const std::string text = (dir_ / "notes.txt").string();
    std::ofstream(text) << "not an image";
    lines.push_back((dir_ / "absent.jpg").string() + "|" + Out("absent.jpg"));
    lines.push_back(text + "|" + Out("notes.txt"));
    lines.push_back("no bar in this line");

    ASSERT_EQ(RunList(lines), 0) << output_;
    const result_reader::Results r = Results();
    ASSERT_TRUE(r.valid);
    ASSERT_EQ(r.lines.size(), photos.size() + 3);
    for (size_t i = 0; i < photos.size(); ++i) {
        SCOPED_TRACE(photos[i]);
        EXPECT_EQ(r.lines[i].code, 0);
        EXPECT_EQ(r.lines[i].source, photos[i]);
        EXPECT_EQ(r.lines[i].output, Out("sub/photo" + std::to_string(i) + ".jpg"));
        const Decoded in = DecodeFile(photos[i]);
        const Decoded out = DecodeFile(r.lines[i].output);
        EXPECT_TRUE(out.ok);
        EXPECT_TRUE(out.marked);
        EXPECT_EQ(out.width, in.width);
        EXPECT_EQ(out.height, in.height);
    }
    const size_t n = photos.size();
    EXPECT_LT(r.lines[n].code, -149);    // unreadable: the source stays
    EXPECT_EQ(r.lines[n + 1].code, -1);  // the decoder's refusal: moved unprocessed
    // The enhancer itself moves nothing; its line says what it did, in
    // words that hold on a command line as well as under a hot folder.
    EXPECT_NE(output_.find(": not enhanced (code -1) " + text), std::string::npos) << output_;
    EXPECT_EQ(output_.find("hot folder"), std::string::npos) << output_;
    EXPECT_EQ(r.lines[n + 2].code, kListLineInvalid);
    EXPECT_EQ(r.lines[n + 2].source, "no bar in this line");
    EXPECT_FALSE(fs::exists(Out("notes.txt")));

    EXPECT_EQ(r.processed, int(n));
    EXPECT_EQ(r.errors, 3);
    EXPECT_NEAR(r.perImage, r.total / double(n + 3), 0.001);
    EXPECT_GT(r.size, 0.0);
    EXPECT_NEAR(r.speed, r.size * double(n) / r.total, 0.01 * r.speed + 0.002);
    for (size_t i = 1; i <= n + 3; ++i)
        EXPECT_NE(output_.find("image " + std::to_string(i) + "/" + std::to_string(n + 3) + ": "),
                  std::string::npos)
            << output_;
}

TEST_F(EnhancerProgramTest, EnhancedOutputIsNotEnhancedTwice) {
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("once.jpg")}), 0) << output_;
    ASSERT_EQ(Results().lines.at(0).code, 0);
    ASSERT_EQ(RunList({Out("once.jpg") + "|" + Out("twice.jpg")}), 0) << output_;
    EXPECT_EQ(Results().lines.at(0).code, AV_ErrAlreadyProcessed);
    EXPECT_FALSE(fs::exists(Out("twice.jpg")));
}

TEST_F(EnhancerProgramTest, OutputsAreReplacedWholeAndNeverOverTheSource) {
    fs::create_directories(dir_ / "out");
    std::ofstream(Out("old.tif")) << "an older output";
    const std::string source = (dir_ / "source.png").string();
    fs::copy_file(ZIRIDA_SAMPLE_PHOTO, source);
    const std::string before = ReadAll(source);
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("old.tif"), source + "|" + source,
                       std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("raw.webp")}),
              0)
        << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0].code, 0);
    EXPECT_TRUE(DecodeFile(Out("old.tif")).ok);
    const std::string tiff = ReadAll(Out("old.tif")).substr(0, 4);
    EXPECT_TRUE(tiff == std::string("II*\0", 4) || tiff == std::string("MM\0*", 4)) << tiff;
    EXPECT_EQ(r.lines[1].code, kOutputIsSource);
    EXPECT_EQ(ReadAll(source), before);
    // No encoder for WebP: written as JPEG under the ".jpg" name, which the
    // result line reports.
    EXPECT_EQ(r.lines[2].code, 0);
    EXPECT_EQ(r.lines[2].output, Out("raw.jpg"));
    EXPECT_EQ(ReadAll(Out("raw.jpg")).substr(0, 2), "\xFF\xD8");
    for (const auto& e : fs::directory_iterator(dir_ / "out"))
        EXPECT_NE(e.path().filename().string().rfind(".", 0), 0u) << "temporary file left: " << e.path();
}

TEST_F(EnhancerProgramTest, ParameterFileReachesTheLibrary) {
    const std::string ini = (dir_ / "pars.ini").string();
    std::ofstream(ini) << "[Config]\nEnhancemode=0\n";
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("plain.jpg")}, ini), 0) << output_;
    EXPECT_EQ(Results().lines.at(0).code, 0);
    EXPECT_NE(output_.find("no automatic enhancement"), std::string::npos) << output_;
}

TEST_F(EnhancerProgramTest, ResizeKeysSetTheOutputSize) {
    // The generated sample is 1600 x 1066.
    const std::string ini = (dir_ / "pars.ini").string();
    std::ofstream(ini) << "[Resize]\nResizeOn=1\nResizeFactor=0.5\n";
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("half.jpg")}, ini), 0) << output_;
    ASSERT_EQ(Results().lines.at(0).code, 0) << output_;
    Decoded half = DecodeFile(Out("half.jpg"));
    EXPECT_TRUE(half.ok);
    EXPECT_EQ(half.width, 800);
    EXPECT_EQ(half.height, 533);

    // Width given in pixels, cubic resampling.
    std::ofstream(ini) << "[Resize]\nResizeOn=1\nResizeFacDetMode=2\nResizePixSize=640\nResizeMode=1\n";
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("w640.png")}, ini), 0) << output_;
    ASSERT_EQ(Results().lines.at(0).code, 0) << output_;
    Decoded w640 = DecodeFile(Out("w640.png"));
    EXPECT_TRUE(w640.ok);
    EXPECT_EQ(w640.width, 640);
    EXPECT_EQ(w640.height, 426);
}

TEST_F(EnhancerProgramTest, OutputProfileFromTheParameterFile) {
    const fs::path icc = fs::path(testing_support::SharedDir()) / "testdata" / "icc" / "AdobeRGB1998.icc";
    if (!fs::exists(icc)) GTEST_SKIP() << "shared ICC profiles absent: " << icc;
    const std::string ini = (dir_ / "pars.ini").string();
    std::ofstream(ini) << "[ICCProfiles]\nOutputProfileMode=2\nOutputProfilePath=" << icc.string() << "\n";
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("adobe.jpg")}, ini), 0) << output_;
    ASSERT_EQ(Results().lines.at(0).code, 0);
    EXPECT_EQ(DecodeFile(Out("adobe.jpg")).profile, ReadAll(icc));
    EXPECT_NE(output_.find("output profile"), std::string::npos) << output_;

    // A profile that cannot be read: said once, the images go out without one.
    std::ofstream(ini) << "[ICCProfiles]\nOutputProfileMode=2\nOutputProfilePath="
                       << (dir_ / "absent.icc").string() << "\n";
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("none.jpg")}, ini), 0) << output_;
    EXPECT_EQ(Results().lines.at(0).code, 0);
    EXPECT_EQ(DecodeFile(Out("none.jpg")).profile, "");
    EXPECT_NE(output_.find("warning: output profile not loaded"), std::string::npos) << output_;
}

TEST_F(EnhancerProgramTest, VersionAnswersTheHotFolderQuery) {
    ASSERT_EQ(Run({"-v"}), 0);
    // The hot folder's rule: after "ZIRIDA " a digit; the version text runs
    // up to three characters before "Build" and holds "%i.%i.%i".
    size_t at = output_.find("ZIRIDA ");
    ASSERT_NE(at, std::string::npos) << output_;
    at += 7;
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(output_[at]))) << output_;
    const size_t build = output_.find("Build", at);
    ASSERT_NE(build, std::string::npos) << output_;
    const std::string version = output_.substr(at, build - 3 - at);
    int major = -1, minor = -1, patch = -1;
    ASSERT_EQ(std::sscanf(version.c_str(), "%i.%i.%i", &major, &minor, &patch), 3) << version;
    EXPECT_EQ(major, ZIRIDA_VERSION_MAJOR);
    EXPECT_EQ(minor, ZIRIDA_VERSION_MINOR);
    EXPECT_EQ(patch, ZIRIDA_VERSION_PATCH);
    EXPECT_EQ(version.find("GPU"), std::string::npos);
}

struct NamingRow {
    const char* name;
    std::vector<std::string> sources;   // copies of the sample, in list order
    std::vector<std::string> existing;  // files in the destination before the run
    std::vector<std::string> outputs;   // reported output of each line, in list order
};

class OutputNamingTest : public EnhancerProgramTest, public ::testing::WithParamInterface<NamingRow> {};

// A source without an encoder for its extension never shares an output with
// another line or replaces a file the run did not write: each line gets its
// own output, reported in its result line.
TEST_P(OutputNamingTest, EverySourceHasItsOwnOutput) {
    const NamingRow& row = GetParam();
    fs::create_directories(dir_ / "out");
    for (const std::string& name : row.existing) std::ofstream(Out(name)) << "not this run's";
    std::vector<std::string> lines;
    for (const std::string& name : row.sources) {
        const std::string source = (dir_ / name).string();
        fs::copy_file(ZIRIDA_SAMPLE_PHOTO, source);
        lines.push_back(source + "|" + Out(name));
    }
    ASSERT_EQ(RunList(lines), 0) << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), row.sources.size());
    for (size_t i = 0; i < row.sources.size(); ++i) {
        SCOPED_TRACE(row.sources[i]);
        EXPECT_EQ(r.lines[i].code, 0) << output_;
        EXPECT_EQ(r.lines[i].output, Out(row.outputs[i]));
        EXPECT_TRUE(DecodeFile(Out(row.outputs[i])).ok);
    }
    for (const std::string& name : row.existing) EXPECT_EQ(ReadAll(Out(name)), "not this run's") << name;
}

const NamingRow kNamingRows[] = {
    {"RawBeforeJpeg", {"Holiday.cr2", "Holiday.jpg"}, {}, {"Holiday.cr2.jpg", "Holiday.jpg"}},
    {"JpegBeforeRaw", {"Holiday.jpg", "Holiday.cr2"}, {}, {"Holiday.jpg", "Holiday.cr2.jpg"}},
    {"TwoRawsOfOneName", {"Holiday.cr2", "Holiday.nef"}, {}, {"Holiday.jpg", "Holiday.nef.jpg"}},
    {"ExistingFileKept", {"Holiday.cr2"}, {"Holiday.jpg"}, {"Holiday.cr2.jpg"}},
    {"CounterAfterBothNames", {"Holiday.cr2"}, {"Holiday.jpg", "Holiday.cr2.jpg"}, {"Holiday.cr2-2.jpg"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, OutputNamingTest, ::testing::ValuesIn(kNamingRows),
                         [](const auto& info) { return std::string(info.param.name); });

// What the line's replace field says of the file it names.
enum class Field {
    kRecorded,                  // its size, time and content digest as they are
    kOtherSize,                 // a size it does not have
    kNoDigest,                  // the older field without a digest, size and time right
    kOtherContentSameSizeTime,  // other bytes written over it, size and time put back
};

// The replace field naming `name` in `folder` (the quick check and the
// digest of what it holds now).
std::string ReplaceFieldOf(const std::string& folder, const std::string& name,
                           Field field = Field::kRecorded) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    const std::string content = ReadAll(path);
    std::string digest = platform::Sha256Hex(content.data(), content.size()) + " ";
    if (field == Field::kNoDigest) digest.clear();
    if (field == Field::kOtherContentSameSizeTime) {
        std::string other = content;
        for (char& c : other) c = char(c ^ 0x20);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return "";
    }
    return "|replace " + std::to_string(st.st_size + (field == Field::kOtherSize ? 1 : 0)) + " " +
           std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec) + " " + digest + name;
}

struct KeepRow {
    const char* name;
    const char* source;    // a copy of the sample, listed with the output of its name
    const char* existing;  // a file in the destination before the run, or null
    const char* replace;   // the file the line names as replaceable, or null
    Field field;
    const char* output;  // the reported output
    bool existingKept;
};

class KeepExistingTest : public EnhancerProgramTest, public ::testing::WithParamInterface<KeepRow> {
  protected:
    KeepExistingTest() { keepExisting_ = true; }
};

// Run as the hot folder runs it: an existing file is replaced only when the
// line names it as replaceable and its content is still the recorded one;
// whatever else is there is kept, with a line saying so when it is the
// named file, and the photo gets a free name.
TEST_P(KeepExistingTest, ReplacesOnlyTheNamedFileAsRecorded) {
    const KeepRow& row = GetParam();
    fs::create_directories(dir_ / "out");
    if (row.existing != nullptr) std::ofstream(Out(row.existing)) << "earlier result";
    const std::string source = (dir_ / row.source).string();
    fs::copy_file(ZIRIDA_SAMPLE_PHOTO, source);
    std::string line = source + "|" + Out(row.source);
    if (row.replace != nullptr) {
        const std::string field = ReplaceFieldOf((dir_ / "out").string(), row.replace, row.field);
        ASSERT_FALSE(field.empty());
        line += field;
    }
    const std::string existingBefore = row.existing != nullptr ? ReadAll(Out(row.existing)) : "";
    ASSERT_EQ(RunList({line}), 0) << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].code, 0) << output_;
    EXPECT_EQ(r.lines[0].output, Out(row.output));
    EXPECT_TRUE(DecodeFile(Out(row.output)).ok);
    if (row.existing != nullptr) {
        EXPECT_EQ(fs::exists(Out(row.existing)) && ReadAll(Out(row.existing)) == existingBefore,
                  row.existingKept)
            << row.existing;
    }
    const bool namedFileKept = row.replace != nullptr && row.existingKept && row.field != Field::kRecorded;
    EXPECT_EQ(
        output_.find("kept " + Out(row.replace != nullptr ? row.replace : "") + ": ") != std::string::npos,
        namedFileKept)
        << output_;
}

const KeepRow kKeepRows[] = {
    {"UnknownFileKept", "Holiday.jpg", "Holiday.jpg", nullptr, Field::kRecorded, "Holiday.jpg.jpg", true},
    {"OwnResultReplaced", "Holiday.jpg", "Holiday.jpg", "Holiday.jpg", Field::kRecorded, "Holiday.jpg",
     false},
    {"ChangedResultKept", "Holiday.jpg", "Holiday.jpg", "Holiday.jpg", Field::kOtherSize, "Holiday.jpg.jpg",
     true},
    {"OlderFieldWithoutDigestKept", "Holiday.jpg", "Holiday.jpg", "Holiday.jpg", Field::kNoDigest,
     "Holiday.jpg.jpg", true},
    // A copy that keeps the time (cp -p) or an edit that restores it.
    {"OtherContentOfTheSameSizeAndTimeKept", "Holiday.jpg", "Holiday.jpg", "Holiday.jpg",
     Field::kOtherContentSameSizeTime, "Holiday.jpg.jpg", true},
    {"RawsOwnResultReplaced", "Holiday.cr2", "Holiday.jpg", "Holiday.jpg", Field::kRecorded, "Holiday.jpg",
     false},
    {"RawKeepsAnUnknownFile", "Holiday.cr2", "Holiday.jpg", nullptr, Field::kRecorded, "Holiday.cr2.jpg",
     true},
    {"RawsResultUnderItsFreeName", "Holiday.cr2", "Holiday.cr2.jpg", "Holiday.cr2.jpg", Field::kRecorded,
     "Holiday.jpg", true},
};

INSTANTIATE_TEST_SUITE_P(Rows, KeepExistingTest, ::testing::ValuesIn(kKeepRows),
                         [](const auto& info) { return std::string(info.param.name); });

class CaseBlindNamesTest : public EnhancerProgramTest, public ::testing::WithParamInterface<bool> {};

// A destination that ignores case (exFAT here, which folds accented letters
// too) takes "Été.jpg", "été.jpg" and "ÉTÉ.JPG" for one file: each line
// after the first writes under a free name instead of replacing another
// line's output, and says so; a WebP source's JPEG name that only differs
// in case from a later line's output is taken as listed. Every photo keeps
// its own result, with or without "-k".
TEST_P(CaseBlindNamesTest, EveryPhotoKeepsItsOwnResult) {
    CaseBlindFolder destination(dir_.string());
    if (!destination.Ready()) GTEST_SKIP() << "no case-ignoring folder here: " << destination.Reason();
    keepExisting_ = GetParam();
    struct Line {
        std::string name, output;
    };
    const std::vector<Line> names = {
        {"\xC3\x89t\xC3\xA9.jpg", "\xC3\x89t\xC3\xA9.jpg"},
        {"\xC3\xA9t\xC3\xA9.jpg", "\xC3\xA9t\xC3\xA9.jpg.jpg"},
        {"\xC3\x89T\xC3\x89.JPG", "\xC3\x89T\xC3\x89.JPG-2.jpg"},
        {"\xC3\x98rsted.jpg", "\xC3\x98rsted.jpg"},
        {"\xC3\xB8rsted.jpg", "\xC3\xB8rsted.jpg.jpg"},
        {"Holiday.webp", "Holiday.webp.jpg"},
        {"holiday.jpg", "holiday.jpg"},
    };
    std::vector<std::string> lines;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string source = (dir_ / ("source" + std::to_string(i)) / names[i].name).string();
        fs::create_directories(fs::path(source).parent_path());
        std::ofstream(source, std::ios::binary) << small_photo::Jpeg(int(96 - 8 * i), 48);
        lines.push_back(source + "|" + destination.Path() + "/" + names[i].name);
    }
    ASSERT_EQ(RunList(lines), 0) << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].name);
        EXPECT_EQ(r.lines[i].code, 0) << output_;
        EXPECT_EQ(r.lines[i].output, destination.Path() + "/" + names[i].output);
        const Decoded d = DecodeFile(r.lines[i].output);
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.width, int(96 - 8 * i));
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(destination.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, names.size());
}

INSTANTIATE_TEST_SUITE_P(Modes, CaseBlindNamesTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "KeepExisting" : "Standalone");
});

// Two runs into one folder: the first holds its written part (as a run
// does until the part has its name) while a second run, listing a photo
// whose JPEG name is the first run's output, cleans up the parts it finds;
// the first run's part is not taken, and its output is written. The part a
// killed run left under an alternative name goes.
TEST_F(EnhancerProgramTest, PartHeldByAnotherRunSurvivesTheCleanUp) {
    fs::create_directories(dir_ / "out");
    PartFile firstRun;
    std::string error;
    ASSERT_TRUE(firstRun.Write(Out("photo.jpg"), "first run's photo", 17, error)) << error;
    const std::string killedRunsPart = Out(".photo.png-2.jpg.part-Ab12Cd");
    std::ofstream(killedRunsPart) << "half";

    keepExisting_ = true;
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("photo.png")}), 0) << output_;
    EXPECT_EQ(Results().lines.at(0).code, 0) << output_;
    EXPECT_FALSE(fs::exists(killedRunsPart));

    ASSERT_EQ(firstRun.TakeNew(Out("photo.jpg"), error), 0) << error;
    EXPECT_EQ(ReadAll(Out("photo.jpg")), "first run's photo");
    EXPECT_TRUE(DecodeFile(Out("photo.png")).ok);
}

// A run killed while writing leaves the hidden part of an output; the next
// run over that output removes it, and nothing of other names.
TEST_F(EnhancerProgramTest, StalePartsOfTheListedOutputsAreRemoved) {
    fs::create_directories(dir_ / "out");
    const std::vector<std::string> stale = {Out(".photo.png.part-Ab12Cd"), Out(".photo.jpg.part-x9Y8z7")};
    const std::vector<std::string> kept = {Out(".other.png.part-Ab12Cd"), Out(".photo.png.part-toolong1"),
                                           Out("photo.png.part-Ab12Cd")};
    for (const std::string& p : stale) std::ofstream(p) << "half";
    for (const std::string& p : kept) std::ofstream(p) << "not ours";
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("photo.png")}), 0) << output_;
    EXPECT_EQ(Results().lines.at(0).code, 0);
    for (const std::string& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
    for (const std::string& p : kept) EXPECT_EQ(ReadAll(p), "not ours") << p;
}

// The regular files of a folder that are not hidden and not what a run
// ended while it gave an output its name left under that name: a
// placeholder of older runs (file_io.h), or a copy of a hidden part beside
// it that holds the part's first bytes and nothing more (the name taken by
// an exclusive create, the bytes not all copied). By path.
std::set<std::string> PhotosIn(const std::string& folder) {
    std::set<std::string> photos;
    std::vector<std::string> parts;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name[0] == '.' && name.find(".part-") != std::string::npos)
            parts.push_back(ReadAll(e.path()));
    }
    const std::string placeholder = PlaceholderText("");
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name[0] == '.') continue;
        const std::string bytes = ReadAll(e.path());
        if (bytes.rfind(placeholder.substr(0, placeholder.size() - 1), 0) == 0) continue;
        if (std::any_of(parts.begin(), parts.end(), [&bytes](const std::string& part) {
                return part.size() > bytes.size() && part.compare(0, bytes.size(), bytes) == 0;
            }))
            continue;
        photos.insert(e.path().string());
    }
    return photos;
}

std::vector<std::string> HiddenIn(const std::string& folder) {
    std::vector<std::string> hidden;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().filename().string());
    return hidden;
}

// A destination for one test: a plain folder, or the exFAT mount (no
// exchange, no no-replace rename there); empty, with the reason, when the
// mount cannot be made.
class Destination {
  public:
    Destination(const fs::path& scratch, bool caseBlind) {
        if (caseBlind) {
            mount_ = std::make_unique<CaseBlindFolder>(scratch.string());
            if (mount_->Ready()) path_ = mount_->Path();
        } else {
            path_ = (scratch / "out").string();
            fs::create_directories(path_);
        }
    }
    const std::string& Path() const { return path_; }
    std::string Reason() const { return mount_ ? mount_->Reason() : std::string(); }

  private:
    std::unique_ptr<CaseBlindFolder> mount_;
    std::string path_;
};

struct EndingRow {
    const char* name;
    bool caseBlind;
    const char* point;  // the gate point where the run is ended
    int photo;          // at the output of this photo (of four)
    AtGate action;
};

class EndedMidBatchTest : public EnhancerProgramTest, public ::testing::WithParamInterface<EndingRow> {};

// A run ended mid-batch, by SIGKILL or SIGTERM, at a step of giving an
// output its name: the result file, a journal without its end, holds
// whole lines for exactly the photos whose outputs have their names; and
// nothing the run left (a part, a copy of it cut off under the name) keeps
// the next run over the other photos from their listed names, or stays
// after it.
TEST_P(EndedMidBatchTest, LeavesAJournalOfTheNamedOutputsOnly) {
    const EndingRow& row = GetParam();
    Destination destination(dir_, row.caseBlind);
    if (destination.Path().empty()) GTEST_SKIP() << "no case-ignoring folder here: " << destination.Reason();
    keepExisting_ = true;
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) {
        const std::string source = (dir_ / ("p" + std::to_string(i) + ".jpg")).string();
        std::ofstream(source, std::ios::binary) << small_photo::Jpeg(96 - 8 * i, 48);
        lines.push_back(source + "|" + destination.Path() + "/p" + std::to_string(i) + ".jpg");
    }
    const std::string at =
        std::string(row.point) + " " + destination.Path() + "/p" + std::to_string(row.photo) + ".jpg";
    bool reached = false;
    const program_run::Ending ending = RunGated(lines, [&](const std::string& point) {
        if (point != at || reached) return AtGate::kGoOn;
        reached = true;
        return row.action;
    });
    ASSERT_TRUE(reached) << output_;
    if (row.action == AtGate::kKill) {
        EXPECT_EQ(ending.signal, SIGKILL) << output_;
    } else {
        EXPECT_EQ(ending.exitCode, 5) << output_;
        EXPECT_NE(output_.find("ended by SIGTERM"), std::string::npos) << output_;
        EXPECT_EQ(HiddenIn(destination.Path()), std::vector<std::string>{}) << "the part is removed";
    }

    const result_reader::Journal journal = result_reader::ReadJournal(ReadAll(dir_ / "images_test.res"));
    EXPECT_TRUE(journal.started);
    EXPECT_FALSE(journal.finished);
    EXPECT_TRUE(journal.complete);
    std::set<std::string> journaled;
    std::vector<std::string> rest;
    // Each line carries the digests of its source and of its output as
    // written.
    std::vector<std::string> named;
    for (const std::string& line : journal.lines) {
        const size_t digests = line.find("|sha256 ");
        named.push_back(line.substr(0, digests));
        if (digests == std::string::npos) continue;
        const std::string source = line.substr(2, line.find('|', 2) - 2);
        const std::string output = named.back().substr(named.back().find('|', 2) + 1);
        const std::string sourceBytes = ReadAll(source), outputBytes = ReadAll(output);
        EXPECT_EQ(line.substr(digests),
                  "|sha256 " + platform::Sha256Hex(sourceBytes.data(), sourceBytes.size()) + " " +
                      platform::Sha256Hex(outputBytes.data(), outputBytes.size()));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string source = lines[i].substr(0, lines[i].find('|'));
        const std::string expected = "0|" + lines[i];
        const bool noted = std::find(named.begin(), named.end(), expected) != named.end();
        if (noted)
            journaled.insert(lines[i].substr(lines[i].find('|') + 1));
        else
            rest.push_back(lines[i]);
    }
    EXPECT_EQ(journal.lines.size(), journaled.size());
    // Ended before its photo's name: the earlier photos alone. Told to end
    // while its name is given (inside the commit of its name and line):
    // that photo too, and perhaps more before the end comes.
    if (row.action == AtGate::kTerminateAndGoOn)
        EXPECT_GE(journaled.size(), size_t(row.photo + 1));
    else
        EXPECT_EQ(journaled.size(), size_t(row.photo));
    EXPECT_EQ(PhotosIn(destination.Path()), journaled);

    // The next run over the photos without a result, as a hot folder adopts
    // the journal's.
    ASSERT_EQ(RunList(rest), 0) << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        EXPECT_EQ(r.lines[i].code, 0) << output_;
        EXPECT_EQ(r.lines[i].output, rest[i].substr(rest[i].find('|') + 1)) << output_;
    }
    EXPECT_EQ(PhotosIn(destination.Path()).size(), lines.size());
    EXPECT_EQ(HiddenIn(destination.Path()), std::vector<std::string>{});
}

const EndingRow kEndingRows[] = {
    {"KilledBeforeNaming", false, "naming", 2, AtGate::kKill},
    {"TerminatedBeforeNaming", false, "naming", 2, AtGate::kTerminateHeld},
    {"TerminatedWhileNaming", false, "named", 1, AtGate::kTerminateAndGoOn},
    {"KilledBeforeNamingOnExfat", true, "naming", 1, AtGate::kKill},
    {"KilledWithItsNameTakenOnExfat", true, "name taken", 2, AtGate::kKill},
    {"TerminatedWithItsNameTakenOnExfat", true, "name taken", 2, AtGate::kTerminateAndGoOn},
};

INSTANTIATE_TEST_SUITE_P(Rows, EndedMidBatchTest, ::testing::ValuesIn(kEndingRows),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Edit { kNone, kSavedOver, kRewrittenKeepingSizeAndTime };

struct EditRow {
    const char* name;
    bool caseBlind;
    Edit edit;
};

class EditWhileWritingTest : public EnhancerProgramTest, public ::testing::WithParamInterface<EditRow> {};

// The line names the photo's earlier result as replaceable, as recorded
// when the list was written; the user saves over it while the run writes
// the new one (held where the part is written and the name not yet
// given). The check at the moment of replacing keeps the user's file and
// the photo takes a free name; untouched, the result is replaced. On exFAT,
// which has no exchange, the file is moved aside and checked there, and the
// photo's bytes then take the free name by a copy.
TEST_P(EditWhileWritingTest, KeepsTheUsersFile) {
    const EditRow& row = GetParam();
    Destination destination(dir_, row.caseBlind);
    if (destination.Path().empty()) GTEST_SKIP() << "no case-ignoring folder here: " << destination.Reason();
    keepExisting_ = true;
    const std::string source = (dir_ / "H.jpg").string();
    std::ofstream(source, std::ios::binary) << small_photo::Jpeg(80, 48);
    const std::string output = destination.Path() + "/H.jpg";
    ASSERT_EQ(RunList({source + "|" + output}), 0) << output_;
    const std::string field = ReplaceFieldOf(destination.Path(), "H.jpg");
    ASSERT_FALSE(field.empty());

    std::string edited;
    const program_run::Ending ending =
        RunGated({source + "|" + output + field}, [&](const std::string& point) {
            if (point != "naming " + output || !edited.empty() || row.edit == Edit::kNone)
                return AtGate::kGoOn;
            struct stat st {};
            ::stat(output.c_str(), &st);
            edited = ReadAll(output);
            for (char& c : edited) c = char(c ^ 0x55);
            if (row.edit == Edit::kSavedOver) {
                edited += "saved by the user";
                std::ofstream(output + ".saving", std::ios::binary) << edited;
                fs::rename(output + ".saving", output);
            } else {
                std::ofstream(output, std::ios::binary | std::ios::trunc) << edited;
                const timespec times[2] = {st.st_atim, st.st_mtim};
                ::utimensat(AT_FDCWD, output.c_str(), times, 0);
            }
            return AtGate::kGoOn;
        });
    ASSERT_EQ(ending.exitCode, 0) << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].code, 0) << output_;
    if (row.edit == Edit::kNone) {
        EXPECT_EQ(r.lines[0].output, output);
        EXPECT_EQ(output_.find("kept "), std::string::npos) << output_;
    } else {
        EXPECT_EQ(ReadAll(output), edited);
        EXPECT_EQ(r.lines[0].output, output + ".jpg");
        EXPECT_NE(output_.find("kept " + output + ": its content is not the recorded result"),
                  std::string::npos)
            << output_;
    }
    EXPECT_EQ(DecodeFile(r.lines[0].output).width, 80);
    EXPECT_EQ(HiddenIn(destination.Path()), std::vector<std::string>{});
}

const EditRow kEditRows[] = {
    {"Untouched", false, Edit::kNone},
    {"SavedOver", false, Edit::kSavedOver},
    {"RewrittenKeepingSizeAndTime", false, Edit::kRewrittenKeepingSizeAndTime},
    {"UntouchedOnExfat", true, Edit::kNone},
    {"SavedOverOnExfat", true, Edit::kSavedOver},
    {"RewrittenKeepingSizeAndTimeOnExfat", true, Edit::kRewrittenKeepingSizeAndTime},
};

INSTANTIATE_TEST_SUITE_P(Rows, EditWhileWritingTest, ::testing::ValuesIn(kEditRows),
                         [](const auto& info) { return std::string(info.param.name); });

class SavedOverWhileTheResultTakesItsNameTest : public EnhancerProgramTest,
                                                public ::testing::WithParamInterface<const char*> {};

// On exFAT (no exchange, no no-replace rename) the user saves over the
// recorded result at a step of the run's replace: after the result was
// moved aside or checked, or while the photo's bytes are copied into the
// name taken by an exclusive create. The user's save keeps the name, the
// recorded result is kept beside it, and the photo is said not written.
TEST_P(SavedOverWhileTheResultTakesItsNameTest, TheUsersSaveKeepsTheName) {
    Destination destination(dir_, true);
    if (destination.Path().empty()) GTEST_SKIP() << "no case-ignoring folder here: " << destination.Reason();
    keepExisting_ = true;
    const std::string source = (dir_ / "H.jpg").string();
    std::ofstream(source, std::ios::binary) << small_photo::Jpeg(80, 48);
    const std::string output = destination.Path() + "/H.jpg";
    ASSERT_EQ(RunList({source + "|" + output}), 0) << output_;
    const std::string recorded = ReadAll(output);
    const std::string field = ReplaceFieldOf(destination.Path(), "H.jpg");
    ASSERT_FALSE(field.empty());
    std::ofstream(source, std::ios::binary | std::ios::trunc) << small_photo::Jpeg(72, 48);
    const std::string saved = "saved by the user";
    bool reached = false;
    const program_run::Ending ending =
        RunGated({source + "|" + output + field}, [&](const std::string& point) {
            if (point != std::string(GetParam()) + " " + output || reached) return AtGate::kGoOn;
            reached = true;
            std::ofstream(output + ".saving", std::ios::binary) << saved;
            fs::rename(output + ".saving", output);
            return AtGate::kGoOn;
        });
    ASSERT_TRUE(reached) << output_;
    ASSERT_EQ(ending.exitCode, 0) << output_;
    EXPECT_EQ(Results().lines.at(0).code, kOutputNotWritten) << output_;
    EXPECT_NE(output_.find("another file came under " + output + " while it was replaced"), std::string::npos)
        << output_;
    EXPECT_EQ(ReadAll(output), saved);
    EXPECT_TRUE(ReadAll(destination.Path() + "/H (2).jpg") == recorded);
    EXPECT_EQ(PhotosIn(destination.Path()),
              (std::set<std::string>{output, destination.Path() + "/H (2).jpg"}));
    EXPECT_EQ(HiddenIn(destination.Path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Steps, SavedOverWhileTheResultTakesItsNameTest,
                         ::testing::Values("moved aside", "checked", "name taken", "placed"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             bool upper = true;
                             for (const char* c = info.param; *c != '\0'; ++c) {
                                 if (*c == ' ') {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
                                 upper = false;
                             }
                             return name + "OnExfat";
                         });

enum class AtExchange { kKilled, kSavedOver };

struct ExchangeRow {
    const char* name;
    bool userChanged;  // the user changed the recorded result before the run
    AtExchange what;   // done once the files changed places
    // What the name holds at the end ("user", "newest save", "photo") and
    // where the photo's result is.
    const char* atName;
    const char* photoAt;
    // The file kept beside the name, empty when there is none.
    const char* keptAs;
};

// Runs with the photo H.jpg enhanced into out/H.jpg, existing files kept.
class RecordedResultTest : public EnhancerProgramTest {
  protected:
    // Writes the first result (its path in `output`); `line` enhances
    // H.jpg again with that result named as replaceable.
    void FirstResultAndItsLine(std::string& output, std::string& line) {
        keepExisting_ = true;
        source_ = (dir_ / "H.jpg").string();
        std::ofstream(source_, std::ios::binary) << small_photo::Jpeg(80, 48);
        output = Out("H.jpg");
        ASSERT_EQ(RunList({source_ + "|" + output}), 0) << output_;
        line = source_ + "|" + output + ReplaceFieldOf((dir_ / "out").string(), "H.jpg");
    }
    std::string source_;
};

class ExchangeInterruptedTest : public RecordedResultTest,
                                public ::testing::WithParamInterface<ExchangeRow> {};

// The run exchanges its part with the recorded result and is killed
// before the files change back, or the user saves over the name while they
// change back: no file of the user's is lost or left under a hidden name,
// and the photo has one result.
TEST_P(ExchangeInterruptedTest, LeavesEveryFileOfTheUsersVisible) {
    const ExchangeRow& row = GetParam();
    std::string output, line;
    ASSERT_NO_FATAL_FAILURE(FirstResultAndItsLine(output, line));
    const std::string& source = source_;
    const std::string out = (dir_ / "out").string();
    // The user's change keeps the size and the time, so that only the
    // content tells it from the recorded result.
    std::string user = ReadAll(output);
    if (row.userChanged) {
        struct stat st {};
        ::stat(output.c_str(), &st);
        for (char& c : user) c = char(c ^ 0x55);
        std::ofstream(output, std::ios::binary | std::ios::trunc) << user;
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, output.c_str(), times, 0);
    }
    // Another photo of that name is dropped.
    std::ofstream(source, std::ios::binary | std::ios::trunc) << small_photo::Jpeg(72, 48);
    const std::string newest = small_photo::Jpeg(56, 32);
    bool reached = false;
    const program_run::Ending ending = RunGated({line}, [&](const std::string& point) {
        if (point != "exchanged " + output || reached) return AtGate::kGoOn;
        reached = true;
        if (row.what == AtExchange::kKilled) return AtGate::kKill;
        std::ofstream(output + ".saving", std::ios::binary) << newest;
        fs::rename(output + ".saving", output);
        return AtGate::kGoOn;
    });
    ASSERT_TRUE(reached) << output_ << "the files never changed places";
    if (row.what == AtExchange::kKilled) {
        EXPECT_EQ(ending.signal, SIGKILL) << output_;
        // The next run over the same line.
        ASSERT_EQ(RunList({line}), 0) << output_;
        if (row.userChanged) {
            EXPECT_NE(output_.find("put back " + output), std::string::npos) << output_;
        }
    } else {
        EXPECT_EQ(ending.exitCode, 0) << output_;
        EXPECT_EQ(Results().lines.at(0).code, kOutputNotWritten) << output_;
        EXPECT_NE(output_.find("the newest save stays under " + output), std::string::npos) << output_;
    }
    const std::string atName = row.atName;
    if (atName == "user") {
        EXPECT_TRUE(ReadAll(output) == user);
    } else if (atName == "newest save") {
        EXPECT_TRUE(ReadAll(output) == newest);
    }
    if (std::string(row.photoAt).empty()) {
        EXPECT_EQ(Results().lines.at(0).code, kOutputNotWritten);
    } else {
        EXPECT_EQ(Results().lines.at(0).output, Out(row.photoAt)) << output_;
        EXPECT_EQ(DecodeFile(Out(row.photoAt)).width, 72);
    }
    std::set<std::string> expected = {output};
    if (!std::string(row.photoAt).empty()) expected.insert(Out(row.photoAt));
    if (!std::string(row.keptAs).empty()) {
        expected.insert(Out(row.keptAs));
        EXPECT_TRUE(ReadAll(Out(row.keptAs)) == user);
    }
    EXPECT_EQ(PhotosIn(out), expected);
    EXPECT_EQ(HiddenIn(out), std::vector<std::string>{});
}

const ExchangeRow kExchangeRows[] = {
    // The recorded result came out: it goes back and is replaced by the
    // next run.
    {"KilledWithTheRecordedResultOut", false, AtExchange::kKilled, "photo", "H.jpg", ""},
    // The user's edit came out: it goes back under its name and the photo
    // takes a free one.
    {"KilledWithTheUsersEditOut", true, AtExchange::kKilled, "user", "H.jpg.jpg", ""},
    // A save while the files change back: the newest save keeps the name,
    // the edit it replaced stays beside it.
    {"SavedWhileTheFilesChangeBack", true, AtExchange::kSavedOver, "newest save", "", "H (2).jpg"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ExchangeInterruptedTest, ::testing::ValuesIn(kExchangeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A run killed after the exchange whose note is then cut: the next run
// cannot settle it, leaves the user's file where it is and says where, as
// a warning.
TEST_F(RecordedResultTest, SaysWhereAFileItCannotPutBackIs) {
    std::string output, line;
    ASSERT_NO_FATAL_FAILURE(FirstResultAndItsLine(output, line));
    const std::string out = (dir_ / "out").string();
    const std::string recorded = ReadAll(output);
    std::ofstream(source_, std::ios::binary | std::ios::trunc) << small_photo::Jpeg(72, 48);
    bool reached = false;
    const program_run::Ending ending = RunGated({line}, [&](const std::string& point) {
        if (point != "exchanged " + output || reached) return AtGate::kGoOn;
        reached = true;
        return AtGate::kKill;
    });
    ASSERT_TRUE(reached) << output_ << "the files never changed places";
    EXPECT_EQ(ending.signal, SIGKILL) << output_;
    std::string hidden;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string path = entry.path().string();
        if (path.find(".swap-") != std::string::npos) fs::resize_file(path, 100);
        if (path.find(".part-") != std::string::npos) hidden = path;
    }
    ASSERT_FALSE(hidden.empty()) << "the killed run left no hidden file";
    ASSERT_EQ(RunList({line}), 0) << output_;
    EXPECT_NE(output_.find("warning: " + hidden + ": stays hidden, not put back under " + output +
                           " (its note cannot be read)"),
              std::string::npos)
        << output_;
    EXPECT_EQ(output_.find("put back " + hidden), std::string::npos) << output_;
    EXPECT_TRUE(ReadAll(hidden) == recorded);
}

struct DamageRow {
    const char* name;
    const char* extension;
    // Applied to the bytes of a complete file of that format.
    void (*damage)(std::string& bytes);
    bool incomplete;
};

class IncompleteSourceTest : public EnhancerProgramTest, public ::testing::WithParamInterface<DamageRow> {};

// A source cut short (an upload still going on) or with corrupt data is
// never enhanced, nor moved: its code tells the hot folder to leave it.
TEST_P(IncompleteSourceTest, IsRefusedWithACodeThatKeepsIt) {
    const DamageRow& row = GetParam();
    const std::string full = Out(std::string("full.") + row.extension);
    ASSERT_EQ(RunList({std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + full}), 0) << output_;
    ASSERT_EQ(Results().lines.at(0).code, 0) << output_;
    std::string bytes = ReadAll(full);
    row.damage(bytes);
    const std::string source = (dir_ / (std::string("damaged.") + row.extension)).string();
    std::ofstream(source, std::ios::binary) << bytes;

    const std::string output = Out(std::string("damaged.") + row.extension);
    ASSERT_EQ(RunList({source + "|" + output}), 0) << output_;
    const int code = Results().lines.at(0).code;
    if (row.incomplete) {
        EXPECT_EQ(code, kSourceIncomplete) << output_;
        EXPECT_LT(code, -149);
        EXPECT_NE(output_.find("(code " + std::to_string(kSourceIncomplete) + ") " + source + ": "),
                  std::string::npos)
            << output_;
        EXPECT_FALSE(fs::exists(output));
    } else {
        EXPECT_NE(code, kSourceIncomplete) << output_;
    }
}

const DamageRow kDamageRows[] = {
    {"CompleteJpeg", "jpg", [](std::string&) {}, false},
    {"JpegCutToAQuarter", "jpg", [](std::string& b) { b.resize(b.size() / 4); }, true},
    {"JpegCutInsideItsHeader", "jpg", [](std::string& b) { b.resize(300); }, true},
    {"JpegMarkerInsideItsData", "jpg",
     [](std::string& b) {
         b[b.size() / 2] = '\xFF';
         b[b.size() / 2 + 1] = '\xD9';
     },
     true},
    {"CompletePng", "png", [](std::string&) {}, false},
    {"PngCutInHalf", "png", [](std::string& b) { b.resize(b.size() / 2); }, true},
    {"PngWithoutItsEndChunk", "png", [](std::string& b) { b.resize(b.size() - 12); }, true},
    {"CompleteTiff", "tif", [](std::string&) {}, false},
    {"TiffCutInHalf", "tif", [](std::string& b) { b.resize(b.size() / 2); }, true},
    // The directory comes last: a few bytes missing cut it.
    {"TiffMissingItsLastByte", "tif", [](std::string& b) { b.resize(b.size() - 1); }, true},
    {"TiffMissing100Bytes", "tif", [](std::string& b) { b.resize(b.size() - 100); }, true},
    {"TiffMissing200Bytes", "tif", [](std::string& b) { b.resize(b.size() - 200); }, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, IncompleteSourceTest, ::testing::ValuesIn(kDamageRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A small uncompressed RGB TIFF whose directory comes first, with its rows
// in two strips after it: cut short, it still opens but misses rows.
std::string TiffWithDirectoryFirst() {
    constexpr uint32_t kSide = 16, kRowsPerStrip = 8, kStripBytes = kSide * kRowsPerStrip * 3;
    hostile_files::TiffBytes t;
    t.U32(8);
    constexpr uint32_t kEntries = 9;
    const uint32_t extra = 8 + 2 + kEntries * 12 + 4;  // bits per sample, strip offsets, strip sizes
    const uint32_t data = extra + 6 + 8 + 8;
    t.U16(kEntries);
    t.Entry(256, 3, 1, kSide);
    t.Entry(257, 3, 1, kSide);
    t.Entry(258, 3, 3, extra);
    t.Entry(259, 3, 1, 1);
    t.Entry(262, 3, 1, 2);
    t.Entry(273, 4, 2, extra + 6);
    t.Entry(277, 3, 1, 3);
    t.Entry(278, 3, 1, kRowsPerStrip);
    t.Entry(279, 4, 2, extra + 14);
    t.U32(0);
    t.U16(8);
    t.U16(8);
    t.U16(8);
    t.U32(data);
    t.U32(data + kStripBytes);
    t.U32(kStripBytes);
    t.U32(kStripBytes);
    for (uint32_t i = 0; i < 2 * kStripBytes; ++i) t.bytes += char((i * 7) & 0xFF);
    return t.bytes;
}

TEST_F(EnhancerProgramTest, TiffMissingTheRowsOfItsLastStripIsRefused) {
    const std::string whole = TiffWithDirectoryFirst();
    const std::string complete = (dir_ / "complete.tif").string();
    const std::string cut = (dir_ / "cut.tif").string();
    std::ofstream(complete, std::ios::binary) << whole;
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() - 100);
    ASSERT_EQ(RunList({complete + "|" + Out("complete.tif"), cut + "|" + Out("cut.tif")}), 0) << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].code, 0) << output_;
    EXPECT_EQ(r.lines[1].code, kSourceIncomplete) << output_;
    EXPECT_NE(
        output_.find("the TIFF file ends after 812 bytes, before the end of strip 1 of its first image"),
        std::string::npos)
        << output_;
    EXPECT_FALSE(fs::exists(Out("cut.tif")));
}

// File names are bytes. A Latin-1 name is not UTF-8: its result line gives
// back exactly its bytes, never the name of another file ("caf?.jpg"
// beside it). One result line per list line, in the list's order; a blank
// line is no entry; an accented link to a photo is enhanced like the photo.
TEST_F(EnhancerProgramTest, NamesThatAreNotUtf8ComeBackByteForByte) {
    fs::create_directories(dir_ / "in");
    std::vector<std::string> sources, outputs;
    for (const char* name : {"caf\xE9.jpg", "caf?.jpg", "caf\xC3\xA9.jpg", "\xFF\xFE\x80.jpg"}) {
        sources.push_back((dir_ / "in" / name).string());
        ASSERT_TRUE(small_photo::Write(sources.back()));
        outputs.push_back(Out(name));
    }
    sources.push_back((dir_ / "in" / "lien-\xC3\xA9t\xC3\xA9.jpg").string());
    fs::create_symlink(sources[0], sources.back());
    outputs.push_back(Out("lien.jpg"));
    std::vector<std::string> lines;
    for (size_t i = 0; i < sources.size(); ++i) lines.push_back(sources[i] + "|" + outputs[i]);
    lines.insert(lines.begin() + 2, "");

    ASSERT_EQ(RunList(lines), 0) << output_;
    const result_reader::Results r = Results();
    ASSERT_TRUE(r.valid);
    ASSERT_EQ(r.lines.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.lines[i].code, 0) << output_;
        EXPECT_EQ(r.lines[i].source, sources[i]);
        EXPECT_EQ(r.lines[i].output, outputs[i]);
        EXPECT_TRUE(DecodeFile(outputs[i]).ok);
    }
    // The Latin-1 byte E9 is the one unit U+DCE9 in the file.
    EXPECT_NE(ReadAll(dir_ / "images_test.res").find(std::string("f\0\xE9\xDC.\0j\0", 8)), std::string::npos);
}

struct UnwritableRow {
    const char* name;
    uint64_t fileSizeLimit;    // of the program; 0 none
    bool fileInTheWay;         // a file where the output's folder should be
    std::vector<int> reasons;  // errno values whose text the progress line may carry
};

class OutputNotWrittenTest : public EnhancerProgramTest,
                             public ::testing::WithParamInterface<UnwritableRow> {};

// An output that cannot be written keeps its source (-151), and the
// progress line carries the system's reason for the hot folder to quote;
// the other photos of the list are done.
TEST_P(OutputNotWrittenTest, CarriesTheSystemsReason) {
    const UnwritableRow& row = GetParam();
    fs::create_directories(dir_ / "out");
    const std::string small = (dir_ / "small.jpg").string();
    ASSERT_TRUE(small_photo::Write(small));
    std::string failing = Out("big.jpg");
    if (row.fileInTheWay) {
        std::ofstream(Out("blocker")) << "a file";
        failing = Out("blocker/big.jpg");
    }
    const std::string source = ZIRIDA_SAMPLE_PHOTO;
    ASSERT_EQ(RunList({small + "|" + Out("first.jpg"), source + "|" + failing, small + "|" + Out("last.jpg")},
                      "", program_run::Limits{row.fileSizeLimit}),
              0)
        << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), 3u) << output_;
    EXPECT_EQ(r.lines[0].code, 0) << output_;
    EXPECT_EQ(r.lines[1].code, kOutputNotWritten) << output_;
    EXPECT_EQ(r.lines[2].code, 0) << output_;
    EXPECT_TRUE(DecodeFile(Out("first.jpg")).ok);
    EXPECT_TRUE(DecodeFile(Out("last.jpg")).ok);
    EXPECT_FALSE(fs::exists(failing));
    const std::string head = "(code " + std::to_string(kOutputNotWritten) + ") " + source + ": ";
    const size_t at = output_.find(head);
    ASSERT_NE(at, std::string::npos) << output_;
    const std::string line = output_.substr(at, output_.find('\n', at) - at);
    bool reasonFound = false;
    for (int reason : row.reasons)
        reasonFound = reasonFound || line.find(std::strerror(reason)) != std::string::npos;
    EXPECT_TRUE(reasonFound) << line;
    for (const auto& e : fs::directory_iterator(dir_ / "out"))
        EXPECT_NE(e.path().filename().string().rfind(".", 0), 0u) << "temporary file left: " << e.path();
}

// The sample's JPEG output is far larger than 64 KiB; the small photos'
// outputs, the log and the result file fit.
const UnwritableRow kUnwritableRows[] = {
    {"FileSizeLimit", 64 * 1024, false, {EFBIG}},
    {"FileWhereTheFolderGoes", 0, true, {ENOTDIR, EEXIST}},
};

INSTANTIATE_TEST_SUITE_P(Rows, OutputNotWrittenTest, ::testing::ValuesIn(kUnwritableRows),
                         [](const auto& info) { return std::string(info.param.name); });

// An output name the destination's file system refuses (exFAT takes no "?")
// is said as such, with its own code: the folder is there, and every try
// would fail alike until the photo is renamed. The other photos are done.
TEST_F(EnhancerProgramTest, ANameTheVolumeRefusesIsSaidAsSuch) {
    ExfatFolder volume(dir_.string());
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const std::string small = (dir_ / "small.jpg").string();
    ASSERT_TRUE(small_photo::Write(small));
    const std::string refused = volume.Path() + "/what?.jpg";
    const std::string taken = volume.Path() + "/what.jpg";
    ASSERT_EQ(RunList({small + "|" + refused, small + "|" + taken}), 0) << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), 2u) << output_;
    EXPECT_EQ(r.lines[0].code, kOutputNameRefused) << output_;
    EXPECT_EQ(r.lines[1].code, 0) << output_;
    EXPECT_NE(
        output_.find("(code " + std::to_string(kOutputNameRefused) + ") " + small + ": the file system of " +
                     volume.Path() +
                     " does not take the name what?.jpg: it refuses the characters \" * : < > ? \\ | and "
                     "control characters"),
        std::string::npos)
        << output_;
    EXPECT_TRUE(DecodeFile(taken).ok);
    for (const auto& e : fs::directory_iterator(volume.Path()))
        EXPECT_EQ(e.path().filename().string(), "what.jpg");
}

// A RIFF file of `form` whose header declares `declared` bytes after the
// size field, of which `present` follow.
std::string Riff(const char* form, uint32_t declared, size_t present) {
    std::string b = "RIFF";
    for (int i = 0; i < 4; ++i) b += char((declared >> (8 * i)) & 0xFF);
    b += form;
    b += std::string(present - 4, '\x2A');
    return b;
}

// An RGB PNG of width x 1 pixels, written by the library's encoder.
std::string WidePng(int32_t width) {
    std::unique_ptr<AV_Image> img(new AV_Image);
    goofymickeytweety(img.get(), AV_RGB, AV_PixelInt);
    img->Width = width;
    img->Height = 1;
    img->BytesPerLine = (width * 3 + 15) / 16 * 16;
    std::vector<unsigned char> pixels(size_t(img->BytesPerLine));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    img->Data = pixels.data();
    unsigned char* encoded = nullptr;
    int32_t size = 0;
    if (goofymickeydagobert(img.get(), &encoded, &size, AV_FormatPNG) != 0) return std::string();
    std::string bytes(reinterpret_cast<const char*>(encoded), size_t(size));
    std::free(encoded);
    return bytes;
}

struct SourceCodeRow {
    const char* name;
    const char* source;  // file name in the test's folder
    std::string (*make)();
    const char* output;  // file name under out/
    int32_t code;
    const char* says;  // part of the progress line
};

class SourceCodeTest : public EnhancerProgramTest, public ::testing::WithParamInterface<SourceCodeRow> {};

// The code decides what the hot folder does with the source: a file cut
// short stays for its writer (below -149), a complete file that is not an
// image is moved (-1), a good photo whose output format cannot hold it
// stays (-151). The photo after it in the list is done either way.
TEST_P(SourceCodeTest, GivesTheCodeForTheHotFolder) {
    const SourceCodeRow& row = GetParam();
    const std::string source = (dir_ / row.source).string();
    const std::string bytes = row.make();
    std::ofstream(source, std::ios::binary) << bytes;
    ASSERT_EQ(
        RunList({source + "|" + Out(row.output), std::string(ZIRIDA_SAMPLE_PHOTO) + "|" + Out("after.jpg")}),
        0)
        << output_;
    const result_reader::Results r = Results();
    ASSERT_EQ(r.lines.size(), 2u) << output_;
    EXPECT_EQ(r.lines[0].code, row.code) << output_;
    EXPECT_NE(output_.find(row.says), std::string::npos) << output_;
    EXPECT_FALSE(fs::exists(Out(row.output)));
    EXPECT_EQ(r.lines[1].code, 0) << output_;
    EXPECT_EQ(ReadAll(source), bytes) << "the source is never changed";
}

const SourceCodeRow kSourceCodeRows[] = {
    {"EmptyFile", "empty.jpg", [] { return std::string(); }, "empty.jpg", kSourceIncomplete, "empty"},
    {"WebpShorterThanItsRiffSize", "cut.webp", [] { return Riff("WEBP", 5000, 60); }, "cut.jpg",
     kSourceIncomplete, "RIFF header"},
    {"RiffSoundNamedWebp", "sound.webp", [] { return Riff("WAVE", 60, 60); }, "sound.jpg", -1,
     "not an image"},
    {"TextNamedJpeg", "text.jpg", [] { return std::string("not a photo, only text\n"); }, "text.jpg", -1,
     "not an image"},
    {"ProgressiveJpegOfTooManyScans", "scans.jpg",
     [] {
         return testing_support::EncodeGreyJpeg(64, 48, testing_support::GreyScanScript(kMaxJpegScans + 1));
     },
     "scans.jpg", kSourceIncomplete, "scans"},
    // Refused by the library before decoding, with the limit it passes.
    {"TinyJpegDeclaring60000Square", "huge.jpg",
     [] { return testing_support::ProgressiveJpegDeclaring(60000, 60000, true); }, "huge.jpg", -1,
     "too large: 60000 x 60000 needs 20.1 GB to decode, over the 1 GB limit"},
    {"RawDeclaringMoreThanTheCap", "huge.dng", [] { return testing_support::SharedTileDng(20000); },
     "huge.jpg", -1, "too large: 20000 x 20000 needs 4.8 GB to decode, over the 1 GB limit"},
    {"RawTileStreamDeclaringMoreThanTheCap", "tile.dng",
     [] {
         return testing_support::TileStreamDng(256, 256, 34892,
                                               testing_support::ProgressiveJpegDeclaring(28000, 28000, true));
     },
     "tile.jpg", -1, "too large: 28000 x 28000 needs 4.4 GB to decode, over the 1 GB limit"},
    {"PhotoWiderThanJpegAllows", "wide.png", [] { return WidePng(70000); }, "wide.jpg", kOutputNotWritten,
     "at most 65500 pixels"},
};

INSTANTIATE_TEST_SUITE_P(Rows, SourceCodeTest, ::testing::ValuesIn(kSourceCodeRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExitRow {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the test's folder
    int exitCode;
};

class EnhancerExitTest : public EnhancerProgramTest, public ::testing::WithParamInterface<ExitRow> {};

TEST_P(EnhancerExitTest, EndsWithTheCode) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args)
        if (!a.empty() && a[0] == '@') a = dir_.string() + a.substr(1);
    std::ofstream(dir_ / "empty.lst").flush();
    EXPECT_EQ(Run(args), GetParam().exitCode) << output_;
    if (GetParam().exitCode != 0) {
        for (const auto& e : fs::directory_iterator(dir_))
            EXPECT_NE(e.path().extension(), ".res") << e.path();
    }
}

const ExitRow kExitRows[] = {
    {"NoArguments", {}, 1},
    {"UnknownArgument", {"-l", "@/empty.lst", "--help"}, 1},
    {"MissingList", {"-l", "@/absent.lst", "-s", "-i", "-b", "@/out"}, 2},
    {"ListIsAFolder", {"-l", "@", "-b", "@/out"}, 2},
    {"MissingParameterFile", {"-l", "@/empty.lst", "-p", "@/absent.ini"}, 3},
    {"EmptyListCompletes", {"-l", "@/empty.lst", "-s", "-i", "-b", "@/out"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, EnhancerExitTest, ::testing::ValuesIn(kExitRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The program finds the build's landmark network with no data-folder
// setting; when it cannot be loaded the progress says so once, instead of
// reporting faces without eyes as if there were no red eyes.
struct LandmarkRow {
    const char* name;
    bool emptyDataFolder;  // else the setting is unset
};

class LandmarkNetworkTest : public EnhancerProgramTest, public ::testing::WithParamInterface<LandmarkRow> {};

TEST_P(LandmarkNetworkTest, ProgressSaysOnceWhenTheEyesCouldNotBeSearched) {
    const fs::path portrait =
        fs::path(testing_support::SharedDir()) / "testdata" / "photos" / "portrait-redeye.png";
    if (!fs::is_regular_file(portrait)) GTEST_SKIP() << "shared test photo absent: " << portrait;
    const char* saved = std::getenv("ZIRIDA_DATA_DIR");
    const std::string restore = saved != nullptr ? saved : "";
    if (GetParam().emptyDataFolder) {
        fs::create_directories(dir_ / "empty_data");
        setenv("ZIRIDA_DATA_DIR", (dir_ / "empty_data").c_str(), 1);
    } else {
        unsetenv("ZIRIDA_DATA_DIR");
    }
    // Two copies when the notice is expected: it comes once, not per image.
    std::vector<std::string> lines = {portrait.string() + "|" + Out("first.jpg")};
    if (GetParam().emptyDataFolder) lines.push_back(portrait.string() + "|" + Out("second.jpg"));
    const int exitCode = RunList(lines);
    if (saved != nullptr)
        setenv("ZIRIDA_DATA_DIR", restore.c_str(), 1);
    else
        unsetenv("ZIRIDA_DATA_DIR");
    ASSERT_EQ(exitCode, 0) << output_;

    const std::string notice = "eyes not searched: the facial landmark network could not be loaded";
    const size_t first = output_.find(notice);
    if (GetParam().emptyDataFolder) {
        ASSERT_NE(first, std::string::npos) << output_;
        EXPECT_EQ(output_.find(notice, first + 1), std::string::npos) << output_;
        EXPECT_EQ(output_.find("red eyes 2/2"), std::string::npos) << output_;
    } else {
        EXPECT_EQ(first, std::string::npos) << output_;
        // Both pupils are found and corrected.
        EXPECT_NE(output_.find("red eyes 2/2"), std::string::npos) << output_;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LandmarkNetworkTest,
                         ::testing::Values(LandmarkRow{"FoundBesideTheLibrary", false},
                                           LandmarkRow{"EmptyDataFolder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
