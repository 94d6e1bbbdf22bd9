// The program ended from outside: SIGTERM, SIGINT and SIGHUP end it as
// File > Exit does, so the HTML trace file it writes is closed with its
// closing entry and tags.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "demo_producer_process.h"
#include "document/trace_settings.h"
#include "fake_producer.h"
#include "hotfolder/program/tests/sorvane_test_support.h"

namespace fs = std::filesystem;

namespace {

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
    // Started as the hot-folder program starts it, by default against a
    // port where nobody listens, with the default handling of the
    // termination signals.
    void Run(const fs::path& settings, uint16_t port = quillwatch_test::FreePort()) {
        std::vector<std::string> args{QUILLWATCH_PROGRAM, "-minimize", "-i=127.0.0.1",
                                      "-p=" + std::to_string(port), settings.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(sorvane_test::SpawnWithDefaultSignals(&pid_, argv.data(), environ), 0);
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
    ASSERT_TRUE(sorvane_test::WaitFor(
        [&] {
            html = HtmlFile();
            return !html.empty() &&
                   sorvane_test::ReadFile(html).find("Trace output file open") != std::string::npos;
        },
        60))
        << "no HTML trace file was opened";

    ASSERT_EQ(::kill(pid_, GetParam()), 0);
    int status = 0;
    ASSERT_TRUE(sorvane_test::WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 60))
        << "the program did not end";
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string text = sorvane_test::ReadFile(html);
    EXPECT_NE(text.find("Trace output file closed"), std::string::npos) << text;
    const std::string closing = "</PRE></BODY>\r\n</HTML>\r\n";
    ASSERT_GE(text.size(), closing.size());
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing) << text;
}

// SIGTERM while the window thread receives a reply that the producer
// drips, one byte every 4 s against the 5 s reply wait (the reply would take
// some 18 minutes): the program ends without waiting for the reply's end,
// and as File > Exit does.
TEST_F(QuillwatchSignals, EndTheProgramWhileAProducerDripsItsReply) {
    quillwatch_test::FakeProducer::Shape shape;
    shape.drip = std::chrono::seconds(4);
    shape.sent_at_once = 30;
    quillwatch_test::FakeProducer producer(shape);
    ASSERT_TRUE(producer.Start());
    const fs::path set_file = dir_ / "Signals.set";
    const std::vector<uint8_t> bytes = CTraceSettings().Store();
    std::ofstream(set_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    Run(set_file, producer.Port());
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(sorvane_test::WaitFor([&] { return producer.Polls() >= 1; }, 60))
        << "the viewer never polled";

    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    int status = 0;
    EXPECT_TRUE(sorvane_test::WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 60))
        << "the program did not end";
    if (!WIFEXITED(status)) return;
    // It cut the reply off rather than reading it to its end.
    EXPECT_TRUE(sorvane_test::WaitFor([&] { return producer.CutOff() >= 1; }, 60))
        << "the program waited for the dripped reply";
    pid_ = -1;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = sorvane_test::ReadFile(HtmlFile());
    EXPECT_NE(text.find("Trace output file closed"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Signals, QuillwatchSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return sorvane_test::SignalName(info.param); });

}  // namespace
