// The enhancer job with a real process: three photos through the project's
// enhancer. The crash tests run the program itself (hotfolder/program).
#include <gtest/gtest.h>

#include <filesystem>

#include "hotfolder/tests/zirida_job_test_support.h"
#include "library/testing/shared_data.h"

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

}  // namespace
