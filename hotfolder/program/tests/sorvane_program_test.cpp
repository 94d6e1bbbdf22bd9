// The program as a user runs it: started with -autostart and a trace port,
// one definition; a photo dropped into the hot folder goes through the
// enhancer and is disposed of, the daily log holds the job's lines, a raw
// trace client reads the records made after its filter, and a second start
// ends at once and brings the first to the front.
#include <ctime>

#include "hotfolder/daily_log.h"
#include "hotfolder/program/tests/sorvane_test_support.h"

namespace {

using namespace sorvane_test;

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts) {
        if (t.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(SorvaneProgram, AutostartedProgramEnhancesADroppedPhotoAndLogsAndTracesIt) {
    Installation install;
    WriteDefinitions(install.program + "/Sorvane.xml", {Definition("one", install.hot, install.destination)});
    const uint16_t port = FreePort();
    const pid_t first = install.Start({"-autostart", "-p=" + std::to_string(port)});
    ASSERT_GT(first, 0);

    TraceClient client(port);
    ASSERT_TRUE(client.Connect(30)) << "no trace producer on port " << port;
    ASSERT_TRUE(client.SetFilter({"CSorvane/CSorvane/6", "CSorvane/CSorvane/1"}));
    client.ReadTexts();  // whatever was queued before the filter

    const std::string photo = install.File("hot/photo.jpg", "photo bytes");
    ASSERT_TRUE(WaitFor([&] { return !Exists(photo) && Exists(install.destination + "/photo.jpg"); }, 120))
        << "the photo was not enhanced and disposed of";
    EXPECT_EQ(ReadFile(install.destination + "/photo.jpg"), "enhanced:photo bytes");

    // The job's end reaches the log shortly after the output.
    std::vector<std::string> texts;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const std::string& t : client.ReadTexts()) texts.push_back(t);
            return AnyContains(texts, "MSG: job finished");
        },
        20));
    EXPECT_TRUE(AnyContains(texts, "LogMessage:  MSG: job started"));
    // Records of handles the filter left off do not come: the executor's
    // job states.
    EXPECT_FALSE(AnyContains(texts, "' created"));

    // The log line is written when the dialog handles it, after its trace.
    std::string bytes;
    std::string log;
    WaitFor(
        [&] {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            bytes = ReadFile(DailyLogPath(install.program + "/", local));
            log = Utf16LeToAscii(bytes);
            return log.find("  MSG: job finished ") != std::string::npos;
        },
        20);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    for (const char* line : {"  MSG: Starting Sorvane...\n", "  MSG: Build: ZIRIDA Version ",
                             "  MSG: Cleaning up ...\n", "  MSG: Hotfolders started...\n",
                             "  MSG: Exec started...\n", "  MSG: job started ", "  MSG: job finished "}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << " missing in\n" << log;
    }

    // A second start hands over and ends; the first comes to the front.
    const pid_t second = install.Start({"-p=" + std::to_string(port)});
    const int status = Installation::Wait(second, 30);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const std::string& t : client.ReadTexts()) texts.push_back(t);
            return AnyContains(texts, "brought to the front for a second start");
        },
        10));
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first instance ended";
}

// A definition of a folder and a file pattern starts: its folder is tested
// for writing, its photos are listed under their real paths and enhanced.
// The writability test leaves the files it finds alone.
TEST(SorvaneProgram, PatternDefinitionStartsAndTheWritabilityTestKeepsExistingFiles) {
    Installation install;
    const std::string hotFile = install.File("hot/test.tmp", "somebody's file");
    const std::string outFile = install.File("out/test.tmp", "somebody else's file");
    WriteDefinitions(install.program + "/Sorvane.xml",
                     {Definition("pattern", install.hot + "/*.jpg", install.destination)});
    ASSERT_GT(install.Start({"-autostart", "-p=" + std::to_string(FreePort())}), 0);

    const std::string photo = install.File("hot/photo.jpg", "photo bytes");
    ASSERT_TRUE(WaitFor([&] { return !Exists(photo) && Exists(install.destination + "/photo.jpg"); }, 120))
        << "the photo was not enhanced and disposed of";
    EXPECT_EQ(ReadFile(install.destination + "/photo.jpg"), "enhanced:photo bytes");
    EXPECT_EQ(ReadFile(hotFile), "somebody's file");
    EXPECT_EQ(ReadFile(outFile), "somebody else's file");
}

// Sources of a job whose enhancer failed are not forgotten: the next scan
// offers them again and they are enhanced once the cause is gone.
TEST(SorvaneProgram, SourcesOfAFailedJobAreOfferedAgain) {
    Installation install;
    install.SetEnvironment("TEST_ENHANCER_FAIL_FIRST", install.At("failed-once"));
    install.SetSetting("StopAfterError", "0");
    WriteDefinitions(install.program + "/Sorvane.xml", {Definition("one", install.hot, install.destination)});
    ASSERT_GT(install.Start({"-autostart", "-p=" + std::to_string(FreePort())}), 0);

    const std::string photo = install.File("hot/photo.jpg", "photo bytes");
    ASSERT_TRUE(WaitFor([&] { return Exists(install.At("failed-once")); }, 120)) << "the enhancer never ran";
    ASSERT_TRUE(WaitFor([&] { return !Exists(photo) && Exists(install.destination + "/photo.jpg"); }, 120))
        << "the photo of the failed job was not offered again";
    EXPECT_EQ(ReadFile(install.destination + "/photo.jpg"), "enhanced:photo bytes");
}

// The lists and result files of settled jobs go while the program runs:
// however many photos it enhances, its data folder keeps none of them.
TEST(SorvaneProgram, DataFolderKeepsNoFilesOfSettledJobsWhileRunning) {
    Installation install;
    const std::string data = install.At("zirida-data");
    install.SetSetting("ZiridaDataFolder", data);
    WriteDefinitions(install.program + "/Sorvane.xml", {Definition("one", install.hot, install.destination)});
    ASSERT_GT(install.Start({"-autostart", "-p=" + std::to_string(FreePort())}), 0);
    const auto jobFiles = [&] {
        int count = 0;
        std::error_code ec;
        for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string extension = it->path().extension().string();
            count += extension == ".lst" || extension == ".res";
        }
        return count;
    };
    for (int i = 0; i < 6; ++i) {
        const std::string name = "photo" + std::to_string(i) + ".jpg";
        const std::string photo = install.File("hot/" + name, "bytes " + std::to_string(i));
        ASSERT_TRUE(WaitFor([&] { return !Exists(photo) && Exists(install.destination + "/" + name); }, 120))
            << name << " was not enhanced";
        // Each job's files go once it is over.
        EXPECT_TRUE(WaitFor([&] { return jobFiles() == 0; }, 60)) << name << ": " << jobFiles() << " files";
    }
}

// The settings file edited while the program runs, as a user sets the
// enhancer folder: the edit survives the program's end, and the value the
// program changed itself (the trace port of its command line) is written.
TEST(SorvaneProgram, SettingsEditedWhileRunningSurviveTheEnd) {
    Installation install;
    WriteDefinitions(install.program + "/Sorvane.xml", {});
    const uint16_t port = FreePort();
    const pid_t program = install.Start({"-p=" + std::to_string(port)});
    ASSERT_GT(program, 0);
    // The settings were read before the window logs its start.
    ASSERT_TRUE(WaitFor(
        [&] { return DailyLogText(install.program).find("MSG: Starting Sorvane...") != std::string::npos; },
        60))
        << "the program did not start";
    const std::string ini = install.configuration + "/Arvelle/Sorvane.ini";
    std::string edited = ReadFile(ini);
    const size_t line = edited.find("ZiridaFolder=");
    ASSERT_NE(line, std::string::npos) << edited;
    edited.replace(line, edited.find('\n', line) - line, "ZiridaFolder=/opt/zirida/edited/");
    {
        std::ofstream out(ini, std::ios::trunc);
        out << edited;
    }
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    const int status = Installation::Wait(program, 60);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const std::string settings = ReadFile(ini);
    EXPECT_NE(settings.find("ZiridaFolder=/opt/zirida/edited/\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("TracePort=" + std::to_string(port) + "\n"), std::string::npos) << settings;
}

// With the enhancer folder wrong, as on a fresh installation, the log says
// in words that the enhancer is missing; a dropped photo stays, and its job
// is not reported as finished.
TEST(SorvaneProgram, MissingEnhancerIsNamedAndItsJobNotReportedFinished) {
    Installation install;
    const std::string folder = install.At("Commandline");
    install.SetSetting("ZiridaFolder", folder + "/");
    install.SetSetting("ZiridaExe", "ZiridaCommandline");
    WriteDefinitions(install.program + "/Sorvane.xml", {Definition("one", install.hot, install.destination)});
    ASSERT_GT(install.Start({"-autostart", "-p=" + std::to_string(FreePort())}), 0);

    const std::string cause =
        "enhancer not found: " + folder + "/ZiridaCommandline: No such file or directory";
    ASSERT_TRUE(
        WaitFor([&] { return DailyLogText(install.program).find("ERR: " + cause) != std::string::npos; }, 60))
        << DailyLogText(install.program);
    const std::string photo = install.File("hot/photo.jpg", "photo bytes");
    ASSERT_TRUE(WaitFor(
        [&] { return DailyLogText(install.program).find("failed: " + cause) != std::string::npos; }, 120))
        << DailyLogText(install.program);
    const std::string log = DailyLogText(install.program);
    EXPECT_EQ(log.find("job finished"), std::string::npos) << log;
    EXPECT_EQ(log.find("Execution Error"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(photo), "photo bytes");
}

// With the trace port held by another program, an unattended start logs
// why in words and runs the hot folders without the trace: no box waits.
TEST(SorvaneProgram, TakenTracePortLeavesTheHotFoldersRunning) {
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const uint16_t port = ntohs(address.sin_port);

    Installation install;
    WriteDefinitions(install.program + "/Sorvane.xml", {Definition("one", install.hot, install.destination)});
    const pid_t program = install.Start({"-autostart", "-p=" + std::to_string(port)});
    ASSERT_GT(program, 0);
    const std::string photo = install.File("hot/photo.jpg", "photo bytes");
    const bool enhanced =
        WaitFor([&] { return !Exists(photo) && Exists(install.destination + "/photo.jpg"); }, 120);
    ::close(holder);
    ASSERT_TRUE(enhanced) << DailyLogText(install.program);
    EXPECT_EQ(ReadFile(install.destination + "/photo.jpg"), "enhanced:photo bytes");
    const std::string log = DailyLogText(install.program);
    EXPECT_NE(log.find("ERR: Cannot start the trace on IP address 127.0.0.1 port " + std::to_string(port) +
                       ": Address already in use. The hot folders run without it"),
              std::string::npos)
        << log;
    EXPECT_EQ(::waitpid(program, nullptr, WNOHANG), 0) << "the program ended";
}

// A link in the hot folder is never followed: what it points to is neither
// enhanced nor copied; the link arrives in the destination as a link.
TEST(SorvaneProgram, LinkArrivesAsALinkAndItsTargetIsNotRead) {
    Installation install;
    HotfolderDefinition d = Definition("one", install.hot, install.destination);
    d.handle_unsupported = 0;
    WriteDefinitions(install.program + "/Sorvane.xml", {d});
    const std::string secret = install.File("private/secret.jpg", "secret bytes");
    const std::string link = install.hot + "/secret.jpg";
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    ASSERT_GT(install.Start({"-autostart", "-p=" + std::to_string(FreePort())}), 0);

    const std::string moved = install.destination + "/secret.jpg";
    ASSERT_TRUE(WaitFor([&] { return fs::is_symlink(fs::symlink_status(moved)); }, 120))
        << "the link was not moved";
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(moved).string(), secret);
    EXPECT_EQ(ReadFile(secret), "secret bytes");
}

// The trace viewer is started from the program's folder by its absolute
// path, with the arguments one by one and the program folder as its
// working folder.
TEST(SorvaneProgram, StartsTheTraceViewerBesideIt) {
    Installation install;
    WriteDefinitions(install.program + "/Sorvane.xml", {});
    const std::string record = install.At("viewer_arguments");
    const std::string viewer = install.program + "/Quillwatch";
    {
        std::ofstream script(viewer);
        script << "#!/bin/sh\n{ pwd; printf '%s\\n' \"$0\" \"$@\"; } > '" << record << ".tmp'\n"
               << "mv '" << record << ".tmp' '" << record << "'\n";
    }
    fs::permissions(viewer, fs::perms::owner_all);
    const uint16_t port = FreePort();
    const pid_t program = install.Start({"-p=" + std::to_string(port)});
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitFor([&] { return Exists(record); }, 30)) << "the viewer was not started";
    EXPECT_EQ(ReadFile(record), install.program + "\n" + viewer + "\n-minimize\n-i=127.0.0.1\n-p=" +
                                    std::to_string(port) + "\n" + install.program + "/Trace/Sorvane.set\n");
}

}  // namespace
