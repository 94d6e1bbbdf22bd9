// Single instance: a second start of the same name hands its arguments to the
// first and is told to end; another name, or a first instance that has gone,
// lets the start continue as the first.
#include "platform/instance/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <filesystem>
#include <string>

namespace {

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_platform";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) app_ = new QCoreApplication(argc, argv);
        // Short: a local socket's path must fit in 108 bytes.
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("pi" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        folder_ = QString::fromStdString(dir_.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the helper as a second start and serves the event loop meanwhile;
    // its exit code, or -1 when it did not end.
    int SecondStart(const QStringList& arguments) {
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        QEventLoop loop;
        QObject::connect(&helper, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                         &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        helper.start(QStringLiteral(PLATFORM_INSTANCE_HELPER), QStringList{folder_} + arguments);
        loop.exec();
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished();
            return -1;
        }
        return helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    }

    static QCoreApplication* app_;
    std::filesystem::path dir_;
    QString folder_;
};
QCoreApplication* SingleInstanceTest::app_ = nullptr;

const QString kName = QStringLiteral("{E831F29C-BFD6-4cd5-B975-F42689740C68}");

TEST_F(SingleInstanceTest, SecondStartHandsItsArgumentsToTheFirst) {
    platform::SingleInstance first(kName, folder_);
    ASSERT_EQ(first.Start({}), platform::SingleInstance::Outcome::First);
    QStringList received;
    int calls = 0;
    QObject::connect(&first, &platform::SingleInstance::ArgumentsReceived, [&](const QStringList& arguments) {
        received = arguments;
        ++calls;
    });
    EXPECT_EQ(SecondStart({kName, QStringLiteral("-autostart"), QStringLiteral("C:/a b/\u00e4.xml")}), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received, (QStringList{QStringLiteral("-autostart"), QStringLiteral("C:/a b/\u00e4.xml")}));
    // An empty argument list arrives as such.
    EXPECT_EQ(SecondStart({kName}), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(SingleInstanceTest, OtherNameStartsAsFirst) {
    platform::SingleInstance first(kName, folder_);
    ASSERT_EQ(first.Start({}), platform::SingleInstance::Outcome::First);
    EXPECT_EQ(SecondStart({QStringLiteral("Other")}), 1);
}

// The files an ended first instance left behind do not hold a later start.
TEST_F(SingleInstanceTest, LeftoverFilesOfAnEndedInstanceAreTakenOver) {
    {
        platform::SingleInstance first(kName, folder_);
        ASSERT_EQ(first.Start({}), platform::SingleInstance::Outcome::First);
        std::filesystem::copy_file(first.LockPath().toStdString(), (dir_ / "lock.copy").string());
    }
    platform::SingleInstance probe(kName, folder_);
    std::filesystem::rename(dir_ / "lock.copy", probe.LockPath().toStdString());
    EXPECT_EQ(SecondStart({kName}), 1);
    EXPECT_EQ(probe.Start({}), platform::SingleInstance::Outcome::First);
}

}  // namespace
