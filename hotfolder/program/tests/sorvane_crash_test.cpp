// Crash tests of the program: the program or the enhancer is killed with
// SIGKILL in the middle of a batch and the program is started again. No
// source may be lost: each is still in the hot folder or has its output in
// the destination, and the second start completes the batch.
#include "hotfolder/program/tests/sorvane_test_support.h"

namespace {

using namespace sorvane_test;

int CountEnhanced(const std::string& folder) {
    int count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && ReadFile(it->path().string()).rfind("enhanced:", 0) == 0) ++count;
    }
    return count;
}

std::string Listing(const std::string& folder) {
    std::string text;
    for (const auto& e : fs::recursive_directory_iterator(folder)) text += e.path().string() + "\n";
    return text;
}

class CrashTest : public ::testing::Test {
  protected:
    CrashTest() {
        batch = install.At("hot/batch1");
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            batchImages.push_back(install.File("hot/batch1/" + std::string(name), name));
        install.File("hot/batch1/readme.txt", "readme");
        install.File("hot/batch1/go", "");
        for (const char* name : {"d.jpg", "e.jpg", "f.jpg"})
            files.push_back(install.File("hot/" + std::string(name), name));
        // The folder is older than the files, so its job runs first.
        hotfolder_test::ScratchFolder::Age(batch, 7200);
        HotfolderDefinition d = Definition("crash", install.hot, install.destination);
        d.source_trigger = u"go";
        d.dest_trigger = u"done";
        d.dest_marker = u"*_busy";
        d.overwrite_destination = 0;
        d.handle_unsupported = 2;
        d.datatype = u"JPG,PNG";
        WriteDefinitions(install.program + "/Sorvane.xml", {d});
        pidFile = install.At("enhancer.pid");
        install.SetEnvironment("TEST_ENHANCER_PID_FILE", pidFile);
        install.SetSetting("StopAfterError", "0");
    }

    pid_t Start() { return install.Start({"-autostart", "-p=" + std::to_string(FreePort())}); }

    pid_t EnhancerPid() {
        const std::string text = ReadFile(pidFile);
        return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
    }

    // Only a child of the test: kill(-1) or kill(0) would reach every
    // process the user may signal, or the test's own group.
    void Kill(pid_t pid) {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        Installation::Wait(pid, 10);
    }

    // Every source is in the hot folder or has its enhanced output in the
    // destination (under the busy or the final folder name).
    void ExpectNoSourceLost() {
        const std::string& destination = install.destination;
        for (const std::string& source : batchImages) {
            const std::string name = fs::path(source).filename().string();
            const bool output =
                Exists(destination + "/batch1_busy/" + name) || Exists(destination + "/batch1/" + name);
            EXPECT_TRUE(Exists(source) || output) << source;
            if (!Exists(source)) {
                const std::string kept = Exists(destination + "/batch1/" + name)
                                             ? destination + "/batch1/" + name
                                             : destination + "/batch1_busy/" + name;
                EXPECT_EQ(ReadFile(kept), "enhanced:" + name);
            }
        }
        for (const std::string& source : files) {
            const std::string name = fs::path(source).filename().string();
            if (!Exists(source)) {
                EXPECT_EQ(ReadFile(destination + "/" + name), "enhanced:" + name) << source;
            }
        }
        EXPECT_TRUE(Exists(batch + "/readme.txt") || Exists(destination + "/batch1/readme.txt"));
    }

    bool BatchComplete() {
        const std::string& destination = install.destination;
        if (Exists(batch) || Exists(destination + "/batch1_busy") || !Exists(destination + "/batch1/done"))
            return false;
        for (const std::string& source : files) {
            if (Exists(source)) return false;
        }
        return true;
    }

    void ExpectBatchComplete() {
        const std::string& destination = install.destination;
        for (const std::string& source : batchImages) {
            const std::string name = fs::path(source).filename().string();
            EXPECT_EQ(ReadFile(destination + "/batch1/" + name), "enhanced:" + name);
        }
        for (const std::string& source : files) {
            const std::string name = fs::path(source).filename().string();
            EXPECT_EQ(ReadFile(destination + "/" + name), "enhanced:" + name);
        }
        EXPECT_EQ(ReadFile(destination + "/batch1/readme.txt"), "readme");
        EXPECT_TRUE(Exists(destination + "/batch1/go"));
    }

    Installation install;
    std::string batch;
    std::vector<std::string> batchImages;
    std::vector<std::string> files;
    std::string pidFile;
};

TEST_F(CrashTest, ProgramKilledMidBatchThenRestarted) {
    install.SetEnvironment("TEST_ENHANCER_DELAY_MS", "400");
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return CountEnhanced(install.destination) >= 1 && EnhancerPid() > 0; }, 120));
    const pid_t child = EnhancerPid();
    Kill(first);
    // The enhancer does not outlive the program that waits for it.
    EXPECT_TRUE(WaitFor([&] { return ProcessEnded(child); }, 10));
    ExpectNoSourceLost();

    install.SetEnvironment("TEST_ENHANCER_DELAY_MS", "0");
    const pid_t again = Start();
    ASSERT_TRUE(WaitFor([&] { return BatchComplete(); }, 120));
    Kill(again);
    ExpectBatchComplete();
}

TEST_F(CrashTest, EnhancerKilledMidBatchThenProgramRestarted) {
    install.SetEnvironment("TEST_ENHANCER_DELAY_MS", "400");
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return CountEnhanced(install.destination) >= 1 && EnhancerPid() > 0; }, 120));
    const pid_t enhancer = EnhancerPid();
    ASSERT_GT(enhancer, 0);
    ::kill(enhancer, SIGKILL);
    // The program goes on with its other job.
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const std::string& source : files) {
                if (Exists(source)) return false;
            }
            return true;
        },
        120));
    Kill(first);
    ExpectNoSourceLost();
    // The killed job's folder is still in the hot folder with its sources.
    for (const std::string& source : batchImages) EXPECT_TRUE(Exists(source));

    install.SetEnvironment("TEST_ENHANCER_DELAY_MS", "0");
    const pid_t again = Start();
    ASSERT_TRUE(WaitFor([&] { return BatchComplete(); }, 120));
    Kill(again);
    ExpectBatchComplete();
}

// The enhancer killed in the folder's batch (the only job): the folder with
// its trigger is offered again after the wait and enhanced without a
// restart, each photo once.
TEST_F(CrashTest, EnhancerKilledMidFolderBatchTheFolderIsTriedAgain) {
    for (const std::string& file : files) fs::remove(file);
    // Only the trigger says that the folder is complete.
    HotfolderDefinition d = Definition("crash", install.hot, install.destination);
    d.source_trigger = u"go";
    d.dest_trigger = u"done";
    d.overwrite_destination = 0;
    d.handle_unsupported = 2;
    d.datatype = u"JPG,PNG";
    WriteDefinitions(install.program + "/Sorvane.xml", {d});
    install.SetEnvironment("TEST_ENHANCER_DELAY_MS", "400");
    const pid_t program = Start();
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitFor([&] { return CountEnhanced(install.destination) >= 1 && EnhancerPid() > 0; }, 120));
    const pid_t enhancer = EnhancerPid();
    ASSERT_GT(enhancer, 0);
    ::kill(enhancer, SIGKILL);
    const std::string done = install.destination + "/batch1";
    ASSERT_TRUE(WaitFor([&] { return !Exists(batch) && Exists(done + "/done"); }, 120))
        << "the folder was not tried again";
    Kill(program);
    for (const std::string& source : batchImages) {
        const std::string name = fs::path(source).filename().string();
        EXPECT_EQ(ReadFile(done + "/" + name), "enhanced:" + name);
    }
    // One result per photo (the stand-in enhancer leaves the hidden part
    // it was killed in, which the real one's next run removes).
    int results = 0;
    for (const auto& e : fs::recursive_directory_iterator(install.destination))
        results +=
            e.path().filename().string()[0] != '.' && ReadFile(e.path().string()).rfind("enhanced:", 0) == 0;
    EXPECT_EQ(results, 3) << Listing(install.destination);
    EXPECT_EQ(ReadFile(done + "/readme.txt"), "readme");
    EXPECT_TRUE(Exists(done + "/go"));
    // The killed try is said to have ended unfinished, and the folder came
    // back after the wait.
    const std::string log = DailyLogText(install.program);
    EXPECT_NE(log.find("ended unfinished: the enhancer did not finish the batch"), std::string::npos) << log;
    EXPECT_NE(log.find("held after a failure are offered again"), std::string::npos) << log;
}

}  // namespace
