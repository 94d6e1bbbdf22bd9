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

constexpr char kFull[] = "No space left on device";

TEST(RetryBackoff, WaitDoublesWhileRetriesFailUpToTheLongest) {
    CRetryBackoff backoff({100, 350});
    EXPECT_FALSE(backoff.Waiting());
    // The first failure starts a wait and is to be said.
    EXPECT_TRUE(backoff.Failed(kFull, {"/h/a.jpg"}, {"/h/a.jpg"}, 1000));
    EXPECT_TRUE(backoff.Waiting());
    EXPECT_EQ(backoff.DueAtMs(kFull), 1100);
    // A job queued before fails too: it joins the wait, which stays.
    EXPECT_FALSE(backoff.Failed(kFull, {"/h/b.jpg"}, {"/h/b.jpg"}, 1050));
    EXPECT_EQ(backoff.DueAtMs(kFull), 1100);
    EXPECT_EQ(backoff.Due(1099), Sources());
    EXPECT_EQ(backoff.Due(1100), Sources({"/h/a.jpg", "/h/b.jpg"}));
    EXPECT_EQ(backoff.Due(1200), Sources());
    EXPECT_TRUE(backoff.Retrying({"/h/b.jpg"}));
    // Their report after the wait is their retry.
    backoff.Reported({"/h/a.jpg", "/h/b.jpg"});
    EXPECT_TRUE(backoff.Waiting());
    // Each failed retry doubles the wait, up to the longest; the cause is
    // not said again.
    std::vector<int64_t> waits;
    int64_t now = 2000;
    for (int retry = 0; retry < 4; ++retry) {
        EXPECT_FALSE(backoff.Failed(kFull, {"/h/a.jpg"}, {"/h/a.jpg"}, now));
        waits.push_back(backoff.DueAtMs(kFull) - now);
        now = backoff.DueAtMs(kFull);
        EXPECT_EQ(backoff.Due(now), Sources({"/h/a.jpg"}));
    }
    EXPECT_EQ(waits, (std::vector<int64_t>{200, 350, 350, 350}));
    // Another cause is a wait of its own, said; the first one's sources
    // left it, and it is over.
    EXPECT_TRUE(backoff.Failed("Permission denied", {"/h/a.jpg", "/h/b.jpg"}, {"/h/a.jpg"}, now));
    EXPECT_EQ(backoff.Causes(), std::vector<std::string>{"Permission denied"});
}

// A new file is taken at once: whether its job fails or succeeds, the wait
// of the sources held before goes on, and its doubling is kept.
TEST(RetryBackoff, NewSourcesEndNoWaitAndKeepItsDoubling) {
    CRetryBackoff backoff({100, 1000});
    backoff.Failed(kFull, {"/h/folder"}, {"/h/folder"}, 0);
    EXPECT_EQ(backoff.Due(100), Sources({"/h/folder"}));
    // The retry fails: the next wait is 200 ms.
    backoff.Failed(kFull, {"/h/folder"}, {"/h/folder"}, 150);
    EXPECT_EQ(backoff.DueAtMs(kFull), 350);
    // A new file reported, and its job a success: the wait stays.
    backoff.Reported({"/h/new1.jpg"});
    EXPECT_TRUE(backoff.Succeeded({"/h/new1.jpg"}, true).causes.empty());
    // Another one fails for the cause: it joins the wait as it stands,
    // without saying it again, and neither restarts nor lengthens it.
    EXPECT_FALSE(backoff.Failed(kFull, {"/h/new2.jpg"}, {"/h/new2.jpg"}, 200));
    EXPECT_EQ(backoff.DueAtMs(kFull), 350);
    EXPECT_EQ(backoff.Due(349), Sources());
    EXPECT_EQ(backoff.Due(350), Sources({"/h/folder", "/h/new2.jpg"}));
    // Their retry fails: the wait after it is twice the last.
    backoff.Failed(kFull, {"/h/folder", "/h/new2.jpg"}, {"/h/folder", "/h/new2.jpg"}, 400);
    EXPECT_EQ(backoff.DueAtMs(kFull), 800);
}

// A job that retried a wait's sources and did not fail ends that wait: its
// cause is gone, and what the wait still holds is offered now. Other
// causes' waits go on.
TEST(RetryBackoff, ASuccessfulRetryEndsItsWaitOnly) {
    CRetryBackoff backoff({100, 1000});
    backoff.Failed(kFull, {"/h/a.jpg"}, {"/h/a.jpg"}, 0);
    backoff.Failed("Permission denied", {"/h/c.jpg"}, {"/h/c.jpg"}, 0);
    EXPECT_EQ(backoff.Due(100), Sources({"/h/a.jpg", "/h/c.jpg"}));
    backoff.Failed(kFull, {"/h/b.jpg"}, {"/h/b.jpg"}, 120);
    const RetryBackoffEnd end = backoff.Succeeded({"/h/a.jpg"}, true);
    EXPECT_EQ(end.causes, std::vector<std::string>{kFull});
    EXPECT_EQ(end.sources, Sources({"/h/b.jpg"}));
    EXPECT_EQ(backoff.Causes(), std::vector<std::string>{"Permission denied"});
    // The next failure for the cause starts again with the first wait.
    EXPECT_TRUE(backoff.Failed(kFull, {"/h/a.jpg"}, {"/h/a.jpg"}, 5000));
    EXPECT_EQ(backoff.DueAtMs(kFull), 5100);
}

// A cause seen before any source failed for it (an enhancer that cannot be
// started) is waited for without sources: the first failure that holds
// sources is said, and any photo enhanced ends it.
TEST(RetryBackoff, AWaitWithoutSourcesEndsWhenPhotosAreEnhanced) {
    CRetryBackoff backoff({100, 1000});
    EXPECT_TRUE(backoff.Failed("enhancer not found", {}, {}, 0));
    EXPECT_TRUE(backoff.Says("enhancer not found (job \"x\")"));
    EXPECT_TRUE(backoff.Succeeded({"/h/other.jpg"}, false).causes.empty());
    EXPECT_TRUE(backoff.Failed("enhancer not found", {"/h/a.jpg"}, {"/h/a.jpg"}, 50));
    EXPECT_FALSE(backoff.Failed("enhancer not found", {"/h/b.jpg"}, {"/h/b.jpg"}, 60));
    // Holding sources, it ends with their retry only.
    EXPECT_TRUE(backoff.Succeeded({"/h/other.jpg"}, true).causes.empty());
    CRetryBackoff fresh({100, 1000});
    fresh.Failed("enhancer not found", {}, {}, 0);
    EXPECT_EQ(fresh.Succeeded({"/h/other.jpg"}, true).causes, std::vector<std::string>{"enhancer not found"});
    EXPECT_FALSE(fresh.Waiting());
}

// A held source that changes is taken at once: it leaves the hold, its
// job's end counts as a retry, and the wait's end does not offer it twice.
TEST(RetryBackoff, AHeldSourceThatChangedIsTakenNow) {
    CRetryBackoff backoff({100, 1000});
    backoff.Failed(kFull, {"/h/a.jpg", "/h/b.jpg"}, {"/h/a.jpg", "/h/b.jpg"}, 0);
    backoff.Reported({"/h/a.jpg"});
    EXPECT_TRUE(backoff.Retrying({"/h/a.jpg"}));
    EXPECT_EQ(backoff.Due(100), Sources({"/h/b.jpg"}));
}

// Sources that are gone leave their wait, unless a job of them has not
// ended yet (it removes the sources it settled before its end is known);
// a wait left without any is over.
TEST(RetryBackoff, GoneSourcesLeaveTheirWait) {
    CRetryBackoff backoff({100, 1000});
    backoff.Failed(kFull, {"/h/a.jpg"}, {"/h/a.jpg"}, 0);
    backoff.Failed("enhancer not found", {}, {}, 0);
    const auto gone = [](const std::string& source) { return source == "/h/a.jpg"; };
    EXPECT_EQ(backoff.Due(100), Sources({"/h/a.jpg"}));
    backoff.Prune(gone, {"/h/a.jpg"});
    EXPECT_TRUE(backoff.Retrying({"/h/a.jpg"}));
    EXPECT_EQ(backoff.Succeeded({"/h/a.jpg"}, false).causes, std::vector<std::string>{kFull});

    backoff.Failed(kFull, {"/h/a.jpg"}, {"/h/a.jpg"}, 200);
    backoff.Prune(gone, {});
    EXPECT_EQ(backoff.Causes(), std::vector<std::string>{"enhancer not found"});
}

// A gate holds what comes for it; when its wait is over it is tested again:
// a failed test doubles the wait, a passed one offers what it held.
TEST(RetryBackoff, AGateHoldsItsSourcesUntilItOpens) {
    CRetryBackoff backoff({100, 1000});
    EXPECT_TRUE(backoff.Block("/out", 0));
    EXPECT_FALSE(backoff.Block("/out", 10));
    backoff.Hold("/out", {"/h/a.jpg"});
    backoff.Hold("/out", {"/h/a.jpg", "/h/b.jpg"});
    EXPECT_EQ(backoff.HeldBy("/out"), 2u);
    EXPECT_FALSE(backoff.Waiting());
    EXPECT_EQ(backoff.NextDueAtMs(), 100);
    std::vector<std::string> gates;
    EXPECT_EQ(backoff.Due(99, &gates), Sources());
    EXPECT_TRUE(gates.empty());
    EXPECT_EQ(backoff.Due(100, &gates), Sources());
    EXPECT_EQ(gates, std::vector<std::string>{"/out"});
    EXPECT_EQ(backoff.NextDueAtMs(), -1);
    backoff.StillBlocked("/out", 150);
    EXPECT_EQ(backoff.NextDueAtMs(), 350);
    EXPECT_EQ(backoff.Open("/out"), Sources({"/h/a.jpg", "/h/b.jpg"}));
    EXPECT_FALSE(backoff.Blocked("/out"));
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
