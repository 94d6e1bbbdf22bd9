// The wait before sources of a job that failed for a lasting cause are
// offered again, and the list and result files kept of failed jobs.
#include "hotfolder/retry_backoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

using Sources = std::vector<std::string>;

TEST(RetryBackoff, WaitDoublesWhileRetriesFailUpToTheLongest) {
    CRetryBackoff backoff({100, 350});
    EXPECT_FALSE(backoff.Waiting());
    // The first failure starts a wait and is to be said.
    EXPECT_TRUE(backoff.Failed("No space left on device", {"/h/a.jpg"}, 1000));
    EXPECT_TRUE(backoff.Waiting());
    EXPECT_EQ(backoff.DueAtMs(), 1100);
    // A job queued before fails too: it joins the wait, which stays.
    EXPECT_FALSE(backoff.Failed("No space left on device", {"/h/b.jpg"}, 1050));
    EXPECT_EQ(backoff.DueAtMs(), 1100);
    EXPECT_EQ(backoff.Due(1099), Sources());
    EXPECT_EQ(backoff.Due(1100), Sources({"/h/a.jpg", "/h/b.jpg"}));
    EXPECT_EQ(backoff.Due(1200), Sources());
    // Their report after the wait is no change in the folder.
    EXPECT_EQ(backoff.Reported({"/h/a.jpg", "/h/b.jpg"}), Sources());
    EXPECT_TRUE(backoff.Waiting());
    // Each failed retry doubles the wait, up to the longest; the cause is
    // not said again.
    std::vector<int64_t> waits;
    int64_t now = 2000;
    for (int retry = 0; retry < 4; ++retry) {
        EXPECT_FALSE(backoff.Failed("No space left on device", {"/h/a.jpg"}, now));
        waits.push_back(backoff.DueAtMs() - now);
        now = backoff.DueAtMs();
        EXPECT_EQ(backoff.Due(now), Sources({"/h/a.jpg"}));
    }
    EXPECT_EQ(waits, (std::vector<int64_t>{200, 350, 350, 350}));
    // Another cause is said.
    EXPECT_TRUE(backoff.Failed("Permission denied", {"/h/a.jpg"}, now));
    EXPECT_EQ(backoff.Cause(), "Permission denied");
}

TEST(RetryBackoff, SuccessEndsTheWaitAndReleasesTheHeldSources) {
    CRetryBackoff backoff({100, 1000});
    backoff.Failed("No space left on device", {"/h/a.jpg"}, 0);
    EXPECT_EQ(backoff.Succeeded(), Sources({"/h/a.jpg"}));
    EXPECT_FALSE(backoff.Waiting());
    EXPECT_FALSE(backoff.HoldsSources());
    // The next failure starts again with the first wait, and is said.
    EXPECT_TRUE(backoff.Failed("No space left on device", {"/h/a.jpg"}, 5000));
    EXPECT_EQ(backoff.DueAtMs(), 5100);
}

TEST(RetryBackoff, ANewFileInTheFolderEndsTheWait) {
    CRetryBackoff backoff({100, 1000});
    backoff.Failed("No space left on device", {"/h/a.jpg"}, 0);
    EXPECT_EQ(backoff.Reported({"/h/a.jpg"}), Sources());
    EXPECT_TRUE(backoff.Waiting());
    EXPECT_EQ(backoff.Reported({"/h/new.jpg"}), Sources({"/h/a.jpg"}));
    EXPECT_FALSE(backoff.Waiting());
    // Without a wait a report changes nothing.
    EXPECT_EQ(backoff.Reported({"/h/other.jpg"}), Sources());
}

TEST(FailedJobFiles, OnlyTheLastFewAreKept) {
    hotfolder_test::ScratchFolder dir("failed_files");
    CFailedJobFiles kept(2);
    for (int job = 0; job < 4; ++job) {
        const std::string list = dir.File("images_" + std::to_string(job) + ".lst");
        const std::string result = dir.File("images_" + std::to_string(job) + ".res");
        kept.Add({list, result});
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"images_2.lst", "images_2.res", "images_3.lst", "images_3.res"}));
}

// Files a later try still needs are not deleted with the failed jobs'.
TEST(FailedJobFiles, FilesStillNeededStay) {
    hotfolder_test::ScratchFolder dir("failed_files");
    CFailedJobFiles kept(1, [](const std::vector<std::string>& files) {
        return files[0].find("images_0") != std::string::npos;
    });
    for (int job = 0; job < 3; ++job)
        kept.Add({dir.File("images_" + std::to_string(job) + ".lst"),
                  dir.File("images_" + std::to_string(job) + ".res")});
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"images_0.lst", "images_0.res", "images_2.lst", "images_2.res"}));
}

}  // namespace
