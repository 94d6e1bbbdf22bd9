// Termination signals reach the event loop as a Qt signal; the handling the
// signals had before comes back with the object, and a signal the process
// ignores stays ignored.
#include "platform/signals/quit_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

QCoreApplication* Application() {
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    return QCoreApplication::instance();
}

void (*HandlerOf(int signalNumber))(int) {
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
}

class QuitSignalsTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { Application(); }
};

TEST_P(QuitSignalsTest, ReachesTheEventLoopAndTheOldHandlingComesBack) {
    const int signalNumber = GetParam();
    void (*const before)(int) = HandlerOf(signalNumber);
    std::vector<int> received;
    {
        platform::QuitSignals quit;
        ASSERT_TRUE(quit.Installed());
        EXPECT_NE(HandlerOf(signalNumber), before);
        // A second object at the same time takes nothing over.
        platform::QuitSignals second;
        EXPECT_FALSE(second.Installed());

        QEventLoop loop;
        QObject::connect(&quit, &platform::QuitSignals::Received, &loop, [&](int number) {
            received.push_back(number);
            loop.quit();
        });
        // Only a lost signal lets this run out.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
        loop.exec();
    }
    EXPECT_EQ(received, std::vector<int>{signalNumber});
    EXPECT_EQ(HandlerOf(signalNumber), before);
    // The next object installs again.
    platform::QuitSignals again;
    EXPECT_TRUE(again.Installed());
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return std::string(platform::QuitSignalName(info.param)).substr(3);
                         });

TEST(QuitSignals, AnIgnoredSignalStaysIgnored) {
    Application();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &old), 0);
    {
        platform::QuitSignals quit;
        EXPECT_TRUE(quit.Installed());
        EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
        EXPECT_NE(HandlerOf(SIGTERM), SIG_IGN);
    }
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    ::sigaction(SIGHUP, &old, nullptr);
}

}  // namespace
