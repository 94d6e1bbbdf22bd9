// Two watcher processes on one folder: each file is claimed by exactly one
// of them, and when one is killed the other takes its stale claims over.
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

}  // namespace
