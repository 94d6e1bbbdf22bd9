// The program ended from outside: SIGTERM, SIGINT and SIGHUP end it as its
// Quit command does, also in the middle of a batch. The running enhancer is
// stopped, the batch's sources stay untouched for the next start, and the
// settings are written back.
#include <fcntl.h>
#include <sys/file.h>

#include "hotfolder/program/tests/sorvane_test_support.h"

namespace {

using namespace sorvane_test;

class SignalFixture : public ::testing::Test {
  protected:
    SignalFixture() {
        WriteDefinitions(install.program + "/Sorvane.xml",
                         {Definition("one", install.hot, install.destination)});
        arguments = install.At("enhancer.args");
        pidFile = install.At("enhancer.pid");
        install.SetEnvironment("TEST_ENHANCER_ARGS_FILE", arguments);
        install.SetEnvironment("TEST_ENHANCER_PID_FILE", pidFile);
    }

    // Starts the program and waits until the enhancer works on the batch;
    // the enhancer's process id, -1 when it never ran.
    pid_t StartAndWaitForTheEnhancer() {
        port = FreePort();
        program = install.Start({"-autostart", "-p=" + std::to_string(port)});
        if (program <= 0) return -1;
        // The version query writes "-v"; the batch's run starts with its list.
        if (!WaitFor([&] { return ReadFile(arguments).rfind("-l\n", 0) == 0; }, 120)) return -1;
        // The process id was written before the arguments.
        const std::string text = ReadFile(pidFile);
        return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
    }

    std::string DailyLog() const { return DailyLogText(install.program); }

    void ExpectSettingsWrittenBack() const {
        const std::string settings = ReadFile(install.configuration + "/Arvelle/Sorvane.ini");
        EXPECT_NE(settings.find("TracePort=" + std::to_string(port) + "\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("Statistics="), std::string::npos) << settings;
    }

    Installation install;
    std::string arguments;
    std::string pidFile;
    std::vector<std::string> photos;
    uint16_t port = 0;
    pid_t program = -1;
};

// Each signal ends the running program through its exit path: the exit
// code is 0, the settings are written back (the port given on the command
// line and the statistics among them) and the log says why it ended.
class SorvaneSignals : public SignalFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SorvaneSignals, EndTheProgramAsItsQuitCommandDoes) {
    port = FreePort();
    program = install.Start({"-autostart", "-p=" + std::to_string(port)});
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitFor([&] { return DailyLog().find("  MSG: Exec started...\n") != std::string::npos; }, 60))
        << "the hot folders were not started";

    ASSERT_EQ(::kill(program, GetParam()), 0);
    const int status = Installation::Wait(program, 60);
    ASSERT_NE(status, -1) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectSettingsWrittenBack();
    const std::string log = DailyLog();
    EXPECT_NE(log.find("  MSG: Ending on " + SignalName(GetParam()) + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  MSG: stopped\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, SorvaneSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return SignalName(info.param); });

// In the middle of a batch the running enhancer is stopped; the batch's
// sources stay untouched, nothing comes out, and the next start enhances
// the batch.
using SorvaneSignalMidBatch = SignalFixture;

TEST_F(SorvaneSignalMidBatch, StopsTheEnhancerAndLeavesTheBatchForTheNextStart) {
    install.SetEnvironment("TEST_ENHANCER_HANG", "1");
    photos = {install.File("hot/a.jpg", "photo a"), install.File("hot/b.jpg", "photo b")};
    const pid_t enhancer = StartAndWaitForTheEnhancer();
    ASSERT_GT(enhancer, 0) << "the enhancer never ran the batch; arguments: " << ReadFile(arguments) << "\n"
                           << DailyLog();

    ASSERT_EQ(::kill(program, SIGTERM), 0);
    const int status = Installation::Wait(program, 60);
    ASSERT_NE(status, -1) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ProcessEnded(enhancer)) << "the enhancer outlived the program";
    EXPECT_EQ(ReadFile(photos[0]), "photo a");
    EXPECT_EQ(ReadFile(photos[1]), "photo b");
    EXPECT_FALSE(Exists(install.destination + "/a.jpg"));
    EXPECT_FALSE(Exists(install.destination + "/b.jpg"));
    ExpectSettingsWrittenBack();
    // The log says that the batch was ended, not that the enhancer failed.
    const std::string log = DailyLog();
    EXPECT_NE(log.find("the enhancer was ended because the program ends"), std::string::npos) << log;
    EXPECT_EQ(log.find("Execution Error"), std::string::npos) << log;

    install.SetEnvironment("TEST_ENHANCER_HANG", "");
    ASSERT_GT(install.Start({"-autostart", "-p=" + std::to_string(FreePort())}), 0);
    ASSERT_TRUE(WaitFor(
        [&] {
            return !Exists(photos[0]) && !Exists(photos[1]) &&
                   ReadFile(install.destination + "/a.jpg") == "enhanced:photo a" &&
                   ReadFile(install.destination + "/b.jpg") == "enhanced:photo b";
        },
        120))
        << "the batch was not enhanced after the next start";
}

// Another process holds the output ledger's lock: the job's wait is said in
// the log within seconds, and SIGTERM ends the program at once, the photo
// left in the hot folder.
TEST_F(SorvaneSignalMidBatch, EndsAtOnceWhileAJobWaitsForTheLedgersLock) {
    const std::string data = install.At("zirida-data");
    fs::create_directories(data);
    install.SetSetting("ZiridaDataFolder", data);
    const int held = ::open((data + "/outputs.ledger.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    photos = {install.File("hot/a.jpg", "photo a")};
    port = FreePort();
    program = install.Start({"-autostart", "-p=" + std::to_string(port)});
    ASSERT_GT(program, 0);
    ASSERT_TRUE(
        WaitFor([&] { return DailyLog().find("Waiting for the lock " + data) != std::string::npos; }, 120))
        << DailyLog();

    ASSERT_EQ(::kill(program, SIGTERM), 0);
    // Well before the wait's own limit (30 s).
    const int status = Installation::Wait(program, 20);
    ::close(held);
    ASSERT_NE(status, -1) << "the program did not end while its job waited for the lock";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(ReadFile(photos[0]), "photo a");
    EXPECT_FALSE(Exists(install.destination + "/a.jpg"));
}

}  // namespace
