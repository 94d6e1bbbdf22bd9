// The program's main window opens within the screen's available area,
// although its form is wider than a small screen: the place it had is kept
// in the settings at its end, where this test reads it.
#include <QByteArray>
#include <QDataStream>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <filesystem>
#include <system_error>

#include "hotfolder/program/tests/qt_test_application.h"
#include "hotfolder/program/tests/sorvane_test_support.h"

namespace {

using namespace sorvane_test;

const auto* const kQtEnvironment = QtApplicationOnce();

// The frame rectangle of QWidget::saveGeometry's bytes (its layout: a magic
// number, two 16-bit version numbers, then the frame geometry).
bool SavedFrame(const QByteArray& saved, QRect& frame) {
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> magic >> major >> minor >> frame;
    return stream.status() == QDataStream::Ok && magic == 0x1D9D0CB;
}

TEST(SorvaneProgram, MainWindowOpensWithinTheScreensAvailableArea) {
    // The program runs on the offscreen platform, whose one screen the test
    // process shares when it runs there too.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        GTEST_SKIP() << "the test process does not run on the offscreen platform";
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    Installation install;
    WriteDefinitions(install.program + "/Sorvane.xml", {Definition("one", install.hot, install.destination)});
    const pid_t program = install.Start({"-autostart", "-p=" + std::to_string(FreePort())});
    ASSERT_GT(program, 0);
    // The hot folders start once the window runs its event loop.
    ASSERT_TRUE(WaitFor(
        [&] {
            std::error_code missing;
            for (const auto& entry : fs::directory_iterator(install.program + "/Logs", missing))
                if (Utf16LeToAscii(ReadFile(entry.path().string())).find("Exec started...") !=
                    std::string::npos)
                    return true;
            return false;
        },
        60));
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    const int status = Installation::Wait(program, 60);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;

    const QSettings settings(QString::fromStdString(install.configuration + "/Arvelle/Sorvane.ini"),
                             QSettings::IniFormat);
    QRect frame;
    ASSERT_TRUE(SavedFrame(settings.value(QStringLiteral("Settings/WindowGeometry")).toByteArray(), frame));
    EXPECT_TRUE(available.contains(frame))
        << "window at " << frame.x() << "," << frame.y() << " size " << frame.width() << "x" << frame.height()
        << " on a screen of " << available.width() << "x" << available.height();
}

}  // namespace
