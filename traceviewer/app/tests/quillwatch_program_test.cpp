// The program as the hot-folder program starts it: "-minimize -i= -p=" and
// a settings file, against the project's demo trace producer. It writes
// the HTML trace file beside the settings file (header, coloured and
// wrapped entries), switches files at the size limit with links both ways,
// and packs and deletes this document's old files when it opens one.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "demo_producer_process.h"
#include "document/trace_settings.h"
#include "hotfolder/program/tests/sorvane_test_support.h"

namespace fs = std::filesystem;

namespace {

class QuillwatchProgram : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillwatch_program_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        port_ = quillwatch_test::FreePort();
        ASSERT_TRUE(producer_.Start(port_, 30)) << "demo producer did not start";
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        producer_.Kill();
        fs::remove_all(dir_);
    }
    // Old files of this document and of another.
    void Touch(const std::string& name, int days_old) {
        std::ofstream(dir_ / name) << "<HTML>old</HTML>";
        const std::time_t when = std::time(nullptr) - days_old * 86400 - 3600;
        const utimbuf times{when, when};
        ASSERT_EQ(::utime((dir_ / name).c_str(), &times), 0);
    }
    void Run(const fs::path& settings) {
        Spawn({"-minimize", "-i=127.0.0.1", "-p=" + std::to_string(port_), settings.string()}, environ);
    }
    void Spawn(std::vector<std::string> args, char** env) {
        args.insert(args.begin(), QUILLWATCH_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), env), 0);
    }
    std::vector<fs::path> HtmlFiles() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().extension() == ".html" &&
                entry.path().filename().string().rfind("Sorvane_", 0) == 0 &&
                sorvane_test::ReadFile(entry.path()).find("Trace output file open") != std::string::npos)
                out.push_back(entry.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    quillwatch_test::DemoProducer producer_;
};

TEST_F(QuillwatchProgram, WritesRotatingHtmlFilesAndKeepsTheHistory) {
    CTraceSettings settings;
    settings.max_file_size = 2500;
    settings.chars_per_line = 40;
    settings.compress_history = 1;
    settings.compress_after_days = 1;
    settings.history_days = 7;
    settings.address = "10.255.255.1";  // the command line wins
    settings.chosen_filter.SetString("/CEnhancerJob/1/3/Desc", "State");
    settings.chosen_filter.SetString("/CHotFolderWatcher/demo/6/Desc", "Verbose");
    const fs::path set_file = dir_ / "Sorvane.set";
    const std::vector<uint8_t> bytes = settings.Store();
    std::ofstream(set_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    Touch("Sorvane_0101_1000.html", 3);  // packed
    Touch("Sorvane_0101_0900.html", 9);  // deleted
    Touch("Sorvane_0101_0800.zip", 9);   // deleted
    Touch("Other_0101_0800.html", 9);    // another document's: kept
    Run(set_file);

    std::vector<fs::path> files;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
         std::chrono::steady_clock::now() < end && files.size() < 2;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        files = HtmlFiles();
    }
    ASSERT_GE(files.size(), 2u) << "no switch to a second HTML file";
    const std::string first = sorvane_test::ReadFile(files[0]);
    EXPECT_EQ(first.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML>\r\n<HEAD>", 0), 0u);
    EXPECT_NE(first.find("charset=utf-8"), std::string::npos);
    // Verbose entries in blue, State in green, the receiver's own in red.
    EXPECT_NE(first.find("<FONT COLOR=\"#0000ff\">"), std::string::npos);
    EXPECT_NE(first.find("<FONT COLOR=\"#008000\">"), std::string::npos);
    EXPECT_NE(first.find("Connected to TraceProducer"), std::string::npos);
    // 40 characters a line: a prefix of 11, texts wrapped with an indent of 12.
    EXPECT_NE(first.find("\r\n            "), std::string::npos);
    const std::string second_name = files[1].filename().string();
    EXPECT_NE(first.find("<a href=\"" + second_name + "\">Click here to load next trace file"),
              std::string::npos);
    EXPECT_NE(sorvane_test::ReadFile(files[1]).find("<a href=\"" + files[0].filename().string() +
                                                    "#LinkToNextTraceFile\">"),
              std::string::npos);

    EXPECT_TRUE(fs::exists(dir_ / "Sorvane_0101_1000.zip"));
    EXPECT_FALSE(fs::exists(dir_ / "Sorvane_0101_1000.html"));
    EXPECT_FALSE(fs::exists(dir_ / "Sorvane_0101_0900.html"));
    EXPECT_FALSE(fs::exists(dir_ / "Sorvane_0101_0800.zip"));
    EXPECT_TRUE(fs::exists(dir_ / "Other_0101_0800.html"));
    // The settings file is never written by itself.
    EXPECT_EQ(sorvane_test::ReadFile(set_file), std::string(bytes.begin(), bytes.end()));
}

// Started beside a running producer with fresh settings (no settings file,
// empty settings and data folders), the program shows every category of the
// producer: its records reach the HTML trace file of the new document,
// after a first connection that says so.
TEST_F(QuillwatchProgram, FreshSettingsShowTheProducersRecords) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            env_text.emplace_back(*e);
    env_text.push_back("XDG_CONFIG_HOME=" + (dir_ / "config").string());
    env_text.push_back("XDG_DATA_HOME=" + (dir_ / "data").string());
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    Spawn({"-i=127.0.0.1", "-p=" + std::to_string(port_)}, env.data());

    const fs::path folder = dir_ / "data" / "Local AppWizard-Generated Applications" / "Quillwatch";
    auto trace = [&] {
        std::string text;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
            if (entry.path().extension() == ".html") text += sorvane_test::ReadFile(entry.path());
        return text;
    };
    // Records of both of the producer's handles, in categories nobody ticked.
    const std::vector<std::string> records{"job step", "scan ", "enhancer: image"};
    std::string text;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
         std::chrono::steady_clock::now() < end;) {
        text = trace();
        if (std::all_of(records.begin(), records.end(),
                        [&](const std::string& r) { return text.find(r) != std::string::npos; }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (const std::string& record : records) EXPECT_NE(text.find(record), std::string::npos) << record;
    EXPECT_NE(text.find("Connected to TraceProducer"), std::string::npos);
    EXPECT_EQ(text.find("Reconnected to TraceProducer"), std::string::npos);
}

}  // namespace
