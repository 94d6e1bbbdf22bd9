// The program ended from outside: SIGTERM, SIGINT and SIGHUP end it as
// File > Exit does, so the HTML trace file it writes is closed with its
// closing entry and tags.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "demo_producer_process.h"
#include "document/trace_settings.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaitFor(const std::function<bool()>& condition, int seconds) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
         std::chrono::steady_clock::now() < end;) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

std::string SignalName(int number) {
    switch (number) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        default:
            return "SIGHUP";
    }
}

class QuillwatchSignals : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillwatch_signals_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    // Started as the hot-folder program starts it, against a port where
    // nobody listens, with the default handling of the termination signals
    // whatever the test runner has set.
    void Run(const fs::path& settings) {
        std::vector<std::string> args{QUILLWATCH_PROGRAM, "-minimize", "-i=127.0.0.1",
                                      "-p=" + std::to_string(quillwatch_test::FreePort()), settings.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, number);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, &attributes, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attributes);
    }
    // The document's HTML trace file, empty while there is none.
    fs::path HtmlFile() const {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().extension() == ".html" &&
                entry.path().filename().string().rfind("Signals_", 0) == 0)
                return entry.path();
        }
        return {};
    }

    fs::path dir_;
    pid_t pid_ = -1;
};

TEST_P(QuillwatchSignals, CloseTheHtmlTraceFileAsFileExitDoes) {
    const fs::path set_file = dir_ / "Signals.set";
    const std::vector<uint8_t> bytes = CTraceSettings().Store();
    std::ofstream(set_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    Run(set_file);
    ASSERT_GT(pid_, 0);

    // Ready: the HTML trace file is open.
    fs::path html;
    ASSERT_TRUE(WaitFor(
        [&] {
            html = HtmlFile();
            return !html.empty() && Read(html).find("Trace output file open") != std::string::npos;
        },
        60))
        << "no HTML trace file was opened";

    ASSERT_EQ(::kill(pid_, GetParam()), 0);
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 60))
        << "the program did not end";
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string text = Read(html);
    EXPECT_NE(text.find("Trace output file closed"), std::string::npos) << text;
    const std::string closing = "</PRE></BODY>\r\n</HTML>\r\n";
    ASSERT_GE(text.size(), closing.size());
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing) << text;
}

INSTANTIATE_TEST_SUITE_P(Signals, QuillwatchSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return SignalName(info.param); });

}  // namespace
