// Two watcher processes on one folder: each file is claimed by exactly one
// of them, and when one is killed the other takes its stale claims over.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "hotfolder/tests/hot_folder_test_support.h"

extern char** environ;

namespace {

using hotfolder_test::ScratchFolder;

pid_t StartWatcher(const std::string& folder, const std::string& output) {
    std::string program = HOT_FOLDER_WATCH_HELPER;
    char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), const_cast<char*>(output.c_str()),
                    nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void Kill(pid_t pid, int sig) {
    // A watcher that could not start has no pid: kill(-1) would reach every
    // process the user may signal.
    if (pid <= 0) return;
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST(HotFolderProcessesTest, EachFileClaimedOnceAndStaleClaimsTakenOver) {
    ScratchFolder dir("hf_procs");
    ScratchFolder out("hf_procs_out");
    for (int i = 0; i < 10; ++i) dir.File("f" + std::to_string(i) + ".jpg", "x", 100);
    const std::string outA = out.At("a.txt");
    const std::string outB = out.At("b.txt");
    const pid_t a = StartWatcher(dir.Path(), outA);
    const pid_t b = StartWatcher(dir.Path(), outB);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    std::map<std::string, int> count;
    for (int i = 0; i < 300; ++i) {
        count.clear();
        for (const auto& l : Lines(outA)) ++count[l];
        for (const auto& l : Lines(outB)) ++count[l];
        if (count.size() == 10) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Give a late double claim the chance to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    count.clear();
    for (const auto& l : Lines(outA)) ++count[l];
    for (const auto& l : Lines(outB)) ++count[l];
    EXPECT_EQ(count.size(), 10u);
    for (const auto& [path, n] : count) EXPECT_EQ(n, 1) << path;

    // A dies holding its claims; B takes every one of them over.
    const size_t takenByA = Lines(outA).size();
    Kill(a, SIGKILL);
    size_t seenByB = 0;
    for (int i = 0; i < 300 && seenByB < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seenByB = Lines(outB).size();
    }
    Kill(b, SIGKILL);
    EXPECT_EQ(seenByB, 10u) << "A had claimed " << takenByA;
    std::map<std::string, int> byB;
    for (const auto& l : Lines(outB)) ++byB[l];
    EXPECT_EQ(byB.size(), 10u);
}

// Where the lease cannot tell whether somebody writes a file (the watcher is
// not its owner and has no right to lease it), the file is taken only after
// it kept its size and time over scans the idle time apart: an upload that
// goes on between scans is never taken, however old its last write looks.
TEST(HotFolderProcessesTest, UploadOfAnotherOwnerIsTakenOnlyOnceItStaysUnchanged) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the watcher as another user (nobody)";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    ScratchFolder dir("hf_owner");
    ScratchFolder out("hf_owner_out");
    ::chmod(dir.Path().c_str(), 0777);
    ::chmod(out.Path().c_str(), 0777);
    const std::string upload = dir.At("upload.jpg");
    const int writer = ::open(upload.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "part", 4), 4);
    ScratchFolder::Age(upload, 3600);

    const std::string reports = out.At("reports.txt");
    const std::string scans = out.At("scans.txt");
    std::vector<std::string> args = {"/usr/bin/setpriv",
                                     "--reuid=" + std::to_string(nobody->pw_uid),
                                     "--regid=" + std::to_string(nobody->pw_gid),
                                     "--clear-groups",
                                     HOT_FOLDER_WATCH_HELPER,
                                     dir.Path(),
                                     reports,
                                     "5",
                                     scans};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t helper = -1;
    ASSERT_EQ(::posix_spawn(&helper, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    const auto scanCount = [&] { return Lines(scans).size(); };
    const auto waitForScans = [&](size_t count) {
        for (int i = 0; i < 3000 && scanCount() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return scanCount() >= count;
    };
    if (!waitForScans(1)) {
        Kill(helper, SIGKILL);
        ::close(writer);
        GTEST_SKIP() << "the watcher could not be run as nobody";
    }
    // The uploader goes on between scans; two whole scans see each state.
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(waitForScans(scanCount() + 2));
        EXPECT_TRUE(Lines(reports).empty()) << "taken in round " << round;
        ASSERT_EQ(::write(writer, "more", 4), 4);
        ScratchFolder::Age(upload, 3600);
    }
    ::close(writer);
    for (int i = 0; i < 3000 && Lines(reports).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Kill(helper, SIGKILL);
    EXPECT_EQ(Lines(reports), std::vector<std::string>({upload}));
}

}  // namespace
