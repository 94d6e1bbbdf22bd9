// Child processes: output lines from both streams, exit codes and signals,
// start failures, idle priority and the timeout's kill.
#include "platform/process/child_process.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ChildRow {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
    bool started;
    int exitCode;
    int errorNumber;
};

class ChildRunTest : public ::testing::TestWithParam<ChildRow> {};

TEST_P(ChildRunTest, LinesAndExit) {
    const ChildRow& row = GetParam();
    std::vector<std::string> lines;
    const platform::ChildResult result = platform::RunChild(
        row.arguments, platform::ChildOptions{}, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(result.started, row.started);
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.errorNumber, row.errorNumber);
    EXPECT_EQ(result.signal, 0);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(lines, row.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChildRunTest,
    ::testing::Values(
        // A carriage return right before a line feed goes; a last line
        // without line feed still arrives.
        ChildRow{"CrLfSplitsLines", {"printf", "a\\r\\nb\\nc"}, {"a", "b", "c"}, true, 0, 0},
        // The argument vector reaches the child as given: no shell expands it.
        ChildRow{"ArgumentsAreNotExpanded", {"printf", "%s\\n", "$HOME;*"}, {"$HOME;*"}, true, 0, 0},
        ChildRow{"ErrorStreamSharesThePipe",
                 {"sh", "-c", "echo out; echo err >&2; echo out2"},
                 {"out", "err", "out2"},
                 true,
                 0,
                 0},
        ChildRow{"NoOutputNoLines", {"true"}, {}, true, 0, 0},
        ChildRow{"ExitCodeIsReported", {"sh", "-c", "echo x; exit 3"}, {"x"}, true, 3, 0},
        ChildRow{"MissingProgramDoesNotStart", {"/nonexistent/zirida-program"}, {}, false, -1, ENOENT},
        ChildRow{"EmptyVectorDoesNotStart", {}, {}, false, -1, EINVAL}),
    [](const ::testing::TestParamInfo<ChildRow>& info) { return std::string(info.param.name); });

TEST(ChildProcess, OutputKeepsTheRawBytes) {
    const auto result = platform::RunChild({"printf", "a\\r\\nb"}, platform::ChildOptions{});
    EXPECT_EQ(result.output, "a\r\nb");
}

TEST(ChildProcess, RunsInTheWorkingFolder) {
    platform::ChildOptions options;
    options.workingFolder = "/";
    std::vector<std::string> lines;
    platform::RunChild({"pwd"}, options, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(lines, std::vector<std::string>{"/"});
}

// Fields of /proc/<pid>/stat after the command name: state is field 3, nice
// field 19, scheduling policy field 41.
std::vector<std::string> StatFields(const std::string& stat) {
    std::vector<std::string> fields;
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return fields;
    fields = {"pid", "comm"};
    std::istringstream rest(stat.substr(close + 1));
    for (std::string f; rest >> f;) fields.push_back(f);
    return fields;
}

TEST(ChildProcess, IdlePriorityGivesNice19AndTheIdleClass) {
    const auto result = platform::RunChild({"cat", "/proc/self/stat"}, platform::ChildOptions{});
    const auto fields = StatFields(result.output);
    ASSERT_GT(fields.size(), 40u) << result.output;
    EXPECT_EQ(fields[18], "19");
    EXPECT_EQ(fields[40], "5");  // SCHED_IDLE
}

TEST(ChildProcess, NormalPriorityWhenNotAsked) {
    platform::ChildOptions options;
    options.idlePriority = false;
    const auto result = platform::RunChild({"cat", "/proc/self/stat"}, options);
    const auto fields = StatFields(result.output);
    ASSERT_GT(fields.size(), 40u) << result.output;
    EXPECT_NE(fields[40], "5");
}

TEST(ChildProcess, TimeoutKillsTheChild) {
    platform::ChildOptions options;
    options.timeoutMs = 200;
    const auto result = platform::RunChild({"sleep", "30"}, options);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_EQ(result.exitCode, -1);
}

// The child closes its output and goes on running: the timeout still ends it.
TEST(ChildProcess, TimeoutHoldsAfterTheOutputCloses) {
    platform::ChildOptions options;
    options.timeoutMs = 200;
    const auto result = platform::RunChild({"sh", "-c", "exec sleep 30 >&- 2>&-"}, options);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.signal, SIGKILL);
}

// A grandchild left behind in the group keeps the pipe open; the kill of the
// group ends it too, so the call returns.
TEST(ChildProcess, TimeoutKillsTheProcessGroup) {
    platform::ChildOptions options;
    options.timeoutMs = 200;
    const auto result = platform::RunChild({"sh", "-c", "sleep 30 & wait"}, options);
    EXPECT_TRUE(result.timedOut);
}

// The child ends while a process it started outside its group still holds
// the pipe: the call returns with the child's exit code.
TEST(ChildProcess, ReturnsWhenALeftBehindProcessHoldsThePipe) {
    const auto result =
        platform::RunChild({"sh", "-c", "setsid sleep 3 & echo done"}, platform::ChildOptions{});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "done\n");
}

// An ending program stops its children: a child asked with SIGTERM ends by
// it; one that ignores it is killed with its group after the grace time.
// No child starts until children are allowed again.
struct StopRow {
    const char* name;
    std::vector<std::string> arguments;
    int signal;
};

class ChildStopTest : public ::testing::TestWithParam<StopRow> {
  protected:
    void TearDown() override { platform::AllowChildren(); }
};

TEST_P(ChildStopTest, StopAllChildrenEndsTheRunningChild) {
    const platform::ChildResult result =
        platform::RunChild(GetParam().arguments, platform::ChildOptions{}, [](const std::string& line) {
            if (line == "ready") platform::StopAllChildren();
        });
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, GetParam().signal);

    const platform::ChildResult refused = platform::RunChild({"true"}, platform::ChildOptions{});
    EXPECT_FALSE(refused.started);
    EXPECT_TRUE(refused.stopped);
    EXPECT_EQ(refused.errorNumber, ECANCELED);

    platform::AllowChildren();
    const platform::ChildResult again = platform::RunChild({"true"}, platform::ChildOptions{});
    EXPECT_TRUE(again.Succeeded());
    EXPECT_FALSE(again.stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChildStopTest,
    ::testing::Values(StopRow{"EndsOnTerm", {"sh", "-c", "echo ready; exec sleep 30"}, SIGTERM},
                      StopRow{"IgnoresTermAndIsKilled",
                              {"sh", "-c", "trap '' TERM; echo ready; sleep 30 & wait"},
                              SIGKILL}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// What could not be prepared for the child is named, not taken for the
// program: a working folder that is gone, and /dev/null that cannot be
// opened (here a socket mounted over it, in a mount namespace of a child
// of the test's own, so that the rest of the machine keeps its /dev/null).
TEST(ChildProcess, AWorkingFolderThatIsGoneIsNamed) {
    platform::ChildOptions options;
    options.workingFolder = "/nonexistent/zirida-folder";
    const platform::ChildResult result = platform::RunChild({"true"}, options);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.errorNumber, ENOENT);
    EXPECT_EQ(result.failedStep, "cannot change to the working folder /nonexistent/zirida-folder");
}

TEST(ChildProcess, ADevNullThatCannotBeOpenedIsNamed) {
    char folder[] = "/tmp/zirida_devnull_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string socketPath = std::string(folder) + "/null";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // 2: the mounts cannot be made here; 0: named as expected.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::mount(socketPath.c_str(), "/dev/null", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(2);
        const platform::ChildResult result = platform::RunChild({"true"}, platform::ChildOptions{});
        ::_exit(!result.started && result.errorNumber == ENXIO && result.failedStep == "cannot open /dev/null"
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::unlink(socketPath.c_str());
    ::rmdir(folder);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace of its own here (needs root)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
