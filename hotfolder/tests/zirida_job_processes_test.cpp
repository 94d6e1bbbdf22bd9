// The enhancer job with a real process: three photos through the project's
// enhancer. The crash tests run the program itself (hotfolder/program).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "enhancer/enhancer_codes.h"
#include "hotfolder/tests/zirida_job_test_support.h"
#include "library/testing/shared_data.h"
#include "platform/tests/helpers/case_blind_folder.h"
#include "platform/tests/helpers/exfat_folder.h"

namespace {

using namespace zirida_job_test;
namespace fs = std::filesystem;

TEST_F(JobFixture, ThreePhotosThroughTheEnhancer) {
    const std::string shared = testing_support::SharedDir();
    const fs::path photos = fs::path(shared) / "testdata" / "photos";
    if (shared.empty() || !fs::exists(photos / "path-forest.jpg"))
        GTEST_SKIP() << "shared test photos not found";
    environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
    environment.ziridaExe = "ZiridaCommandline";
    // The enhancer runs at idle priority: on a busy machine it may wait long
    // for the processor, which must not count as hanging.
    environment.enhancerTimeoutMsPerImage = 300000;
    executor->SetJobEnvironment(environment);
    std::vector<std::string> sources;
    for (const char* name : {"path-forest.jpg", "astronaut.png", "portrait-redeye.png"}) {
        sources.push_back(hot + "/" + name);
        fs::copy_file(photos / name, sources.back());
    }
    auto job = FileJob(sources);
    job->Execute(0, 0, nullptr);

    std::string expectedList;
    for (const std::string& s : sources)
        expectedList += s + "|" + destination + "/" + fs::path(s).filename().string() + "\n";
    EXPECT_EQ(ReadText(job->ListPath()), expectedList);
    EXPECT_EQ(EventTexts(5), "");
    for (const std::string& s : sources) EXPECT_FALSE(Exists(s)) << s;
    int outputs = 0;
    for (const auto& e : fs::directory_iterator(destination)) outputs += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(outputs, 3);
    EXPECT_EQ(job->Statistics().processed, 3);
    EXPECT_EQ(job->Statistics().errors, 0);
    EXPECT_GT(job->Statistics().totalSeconds, 0.0);
    EXPECT_GT(job->Statistics().averageImageSize, 0.0);
    EXPECT_TRUE(job->Settings()->runResult);
}

// A camera-raw file and a JPEG of one name: the enhancer gives each its own
// output, so both sources are deleted with both photos kept.
TEST_F(JobFixture, RawAndJpegOfOneNameKeepBothPhotos) {
    const std::string shared = testing_support::SharedDir();
    const fs::path photo = fs::path(shared) / "testdata" / "photos" / "path-forest.jpg";
    if (shared.empty() || !fs::exists(photo)) GTEST_SKIP() << "shared test photos not found";
    environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
    environment.ziridaExe = "ZiridaCommandline";
    environment.enhancerTimeoutMsPerImage = 300000;
    executor->SetJobEnvironment(environment);
    std::vector<std::string> sources;
    for (const char* name : {"Holiday.cr2", "Holiday.jpg"}) {
        sources.push_back(hot + "/" + name);
        fs::copy_file(photo, sources.back());
    }
    auto job = FileJob(sources, "jpg,cr2");
    job->Execute(0, 0, nullptr);

    EXPECT_EQ(EventTexts(5), "");
    for (const std::string& s : sources) EXPECT_FALSE(Exists(s)) << s;
    for (const char* name : {"Holiday.jpg", "Holiday.cr2.jpg"})
        EXPECT_TRUE(fs::is_regular_file(destination + "/" + name)) << name;
    EXPECT_EQ(job->Statistics().processed, 2);
}

// The small test photo without its fuzz-input prefix; empty when absent.
std::string SmallPhoto() {
    std::ifstream in(SMALL_TEST_JPEG, std::ios::binary);
    std::string photo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (photo.size() < 3 || photo.compare(1, 2, "\xFF\xD8") != 0) return std::string();
    return photo.substr(1);
}

std::vector<std::string> RegularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Three photos whose names differ only in case, into a destination that
// ignores case: three results, and no source deleted for a result that
// another source's output replaced.
TEST_F(JobFixture, NamesDifferingInCaseIntoACaseBlindDestination) {
    const std::string photo = SmallPhoto();
    if (photo.empty()) GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    CaseBlindFolder share(scratch_.Folder("mount"));
    if (!share.Ready()) GTEST_SKIP() << "no case-ignoring folder here: " << share.Reason();
    environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
    environment.ziridaExe = "ZiridaCommandline";
    environment.enhancerTimeoutMsPerImage = 300000;
    executor->SetJobEnvironment(environment);
    destination = share.Path();
    std::vector<std::string> sources;
    for (const char* name : {"Beach.jpg", "beach.jpg", "BEACH.JPG"}) {
        sources.push_back(hot + "/" + name);
        std::ofstream(sources.back(), std::ios::binary) << photo;
    }
    auto job = FileJob(sources);
    job->Execute(0, 0, nullptr);

    EXPECT_EQ(EventTexts(5), "");
    for (const std::string& s : sources) EXPECT_FALSE(Exists(s)) << s;
    EXPECT_EQ(RegularFilesIn(destination),
              (std::vector<std::string>{"BEACH.JPG-2.jpg", "Beach.jpg", "beach.jpg.jpg"}));
    EXPECT_EQ(job->EnhancedCount(), 3);
}

// A destination on exFAT, which takes no "?" in a name: the photo and the
// unsupported file whose names it refuses stay in the hot folder with that
// cause and are not offered again (every try would fail alike); the other
// photo is enhanced.
TEST_F(JobFixture, NamesTheDestinationRefusesStayWithTheirCause) {
    const std::string photo = SmallPhoto();
    if (photo.empty()) GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    ExfatFolder stick(scratch_.Folder("exfat-scratch"));
    if (!stick.Ready()) GTEST_SKIP() << stick.Reason();
    environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
    environment.ziridaExe = "ZiridaCommandline";
    environment.enhancerTimeoutMsPerImage = 300000;
    executor->SetJobEnvironment(environment);
    destination = stick.Path();
    const std::string refused = hot + "/what?.jpg";
    const std::string fine = hot + "/fine.jpg";
    const std::string notes = hot + "/notes?.txt";
    for (const std::string& path : {refused, fine}) std::ofstream(path, std::ios::binary) << photo;
    std::ofstream(notes) << "notes";
    auto job = FileJob({refused, notes, fine}, "jpg,png", 0);
    job->Execute(0, 0, nullptr);

    const std::string cause =
        ": it refuses the characters \" * : < > ? \\ | and control characters; the file "
        "stays in the hot folder until it is renamed or changed";
    const std::string errors = EventTexts(5);
    EXPECT_NE(
        errors.find("Error " + std::to_string(kOutputNameRefused) + " during enhancement of " + refused +
                    ": the file system of " + destination + " does not take the name what?.jpg" + cause),
        std::string::npos)
        << errors;
    EXPECT_NE(errors.find("cannot move \"" + notes + "\": the file system of " + destination +
                          " does not take the name notes?.txt" + cause),
              std::string::npos)
        << errors;
    EXPECT_TRUE(Exists(refused));
    EXPECT_TRUE(Exists(notes));
    EXPECT_FALSE(Exists(fine));
    EXPECT_EQ(RegularFilesIn(destination), std::vector<std::string>{"fine.jpg"});
    EXPECT_TRUE(job->SourcesToOfferAgain().empty());
    EXPECT_EQ(job->LastingFailure(), "");
}

// A raw photo enhanced to "Holiday.jpg", then, in later batches, a JPEG of
// that name (twice, the same photo dropped again): the raw's result is never
// replaced, the JPEG's result is replaced by its own next result only, and
// all of it holds for a job started after the earlier ones ended.
TEST_F(JobFixture, RawThenJpegOfOneStemInLaterBatchesKeepBothResults) {
    const std::string photo = SmallPhoto();
    if (photo.empty()) GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
    environment.ziridaExe = "ZiridaCommandline";
    environment.enhancerTimeoutMsPerImage = 300000;
    executor->SetJobEnvironment(environment);
    const auto batch = [&](const char* name) {
        const std::string source = hot + "/" + name;
        std::ofstream(source, std::ios::binary) << photo;
        auto job = FileJob({source}, "jpg,cr2");
        job->Execute(0, 0, nullptr);
        EXPECT_FALSE(Exists(source)) << name;
        EXPECT_EQ(job->EnhancedCount(), 1) << name;
        // As the program does at a settled job's end.
        EXPECT_EQ(job->RemoveSettledJobFiles(true), 2) << name;
    };
    batch("Holiday.cr2");
    ASSERT_EQ(RegularFilesIn(destination), (std::vector<std::string>{"Holiday.jpg"}));
    const auto rawResult = fs::last_write_time(destination + "/Holiday.jpg");

    batch("Holiday.jpg");
    EXPECT_EQ(RegularFilesIn(destination), (std::vector<std::string>{"Holiday.jpg", "Holiday.jpg.jpg"}));
    EXPECT_EQ(fs::last_write_time(destination + "/Holiday.jpg"), rawResult);
    const auto jpegResult = fs::last_write_time(destination + "/Holiday.jpg.jpg");

    batch("Holiday.jpg");
    EXPECT_EQ(RegularFilesIn(destination), (std::vector<std::string>{"Holiday.jpg", "Holiday.jpg.jpg"}));
    EXPECT_EQ(fs::last_write_time(destination + "/Holiday.jpg"), rawResult);
    EXPECT_NE(fs::last_write_time(destination + "/Holiday.jpg.jpg"), jpegResult);
    EXPECT_EQ(EventTexts(5), "");
}

enum class NameFate { Enhanced, Stays };

struct NameRow {
    const char* label;
    std::string name;
    bool half;            // the photo is cut short (still being uploaded)
    const char* earlier;  // an output of this name already in the destination, or null
    NameFate fate;
};

// Every name a hot folder may meet, in one batch through the real enhancer:
// each source is either enhanced and removed with its output in place, or
// left as it was with a log line naming it; never removed without output.
TEST_F(JobFixture, NamesThroughTheRealEnhancer) {
    std::ifstream in(SMALL_TEST_JPEG, std::ios::binary);
    std::string photo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A decoder fuzz input: its first byte chooses the fuzzer's path, the
    // JPEG follows.
    if (photo.size() < 3 || photo.compare(1, 2, "\xFF\xD8") != 0)
        GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    photo.erase(0, 1);
    environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
    environment.ziridaExe = "ZiridaCommandline";
    environment.enhancerTimeoutMsPerImage = 300000;
    executor->SetJobEnvironment(environment);
    const std::vector<NameRow> rows = {
        {"Utf8", "caf\xC3\xA9.jpg", false, nullptr, NameFate::Enhanced},
        {"Latin1", "caf\xE9.jpg", false, nullptr, NameFate::Enhanced},
        {"QuestionMarkTwinCutShort", "caf?.jpg", true, "earlier", NameFate::Stays},
        {"LineFeed", "new\nline.jpg", false, nullptr, NameFate::Stays},
        {"CarriageReturn", "carriage\rreturn.jpg", false, nullptr, NameFate::Stays},
        {"Bar", "a|b.jpg", false, nullptr, NameFate::Stays},
        {"LeadingDash", "-p.jpg", false, nullptr, NameFate::Enhanced},
        {"LeadingDashes", "--help.jpg", false, nullptr, NameFate::Enhanced},
    };
    std::vector<std::string> sources;
    for (const NameRow& row : rows) {
        sources.push_back(hot + "/" + row.name);
        std::ofstream(sources.back(), std::ios::binary)
            << (row.half ? photo.substr(0, photo.size() / 2) : photo);
        if (row.earlier != nullptr)
            std::ofstream(destination + "/" + row.name, std::ios::binary) << row.earlier;
    }
    auto job = FileJob(sources);
    job->Execute(0, 0, nullptr);

    const std::string errors = EventTexts(5);
    int enhanced = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const NameRow& row = rows[i];
        const std::string output = destination + "/" + row.name;
        // Whatever else happens: a source is only ever gone with its output.
        if (!Exists(sources[i])) {
            EXPECT_TRUE(Exists(output)) << row.label << ": removed without output";
        }
        if (row.fate == NameFate::Enhanced) {
            ++enhanced;
            EXPECT_FALSE(Exists(sources[i])) << row.label;
            EXPECT_EQ(ReadText(output).substr(0, 2), "\xFF\xD8") << row.label;
        } else {
            EXPECT_EQ(ReadText(sources[i]), row.half ? photo.substr(0, photo.size() / 2) : photo)
                << row.label;
            EXPECT_NE(errors.find(sources[i]), std::string::npos) << row.label << " has no log line:\n"
                                                                  << errors;
        }
        if (row.earlier != nullptr) {
            EXPECT_EQ(ReadText(output), row.earlier) << row.label;
        }
    }
    EXPECT_EQ(job->EnhancedCount(), enhanced) << errors << EventTexts(6) << job->OutputText();
    EXPECT_EQ(job->Statistics().processed, enhanced);
}

}  // namespace
