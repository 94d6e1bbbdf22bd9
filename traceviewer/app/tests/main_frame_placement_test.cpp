// Where the main window opens: at the first start within the screen's
// available area, and at the next start with the size and place it had when
// it closed; where its boxes open: on the part of it on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <functional>
#include <string>

#include "main_frame.h"
#include "platform/settings/settings_store.h"
#include "platform/window/window_placement.h"
#include "quillwatch_app.h"

namespace {

// Runs the event loop until `done` holds or five seconds have passed.
bool ProcessUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

std::string Describe(const QRect& frame) {
    return "window at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " size " +
           std::to_string(frame.width()) + "x" + std::to_string(frame.height());
}

class QuillwatchWindowPlacement : public ::testing::Test {
  protected:
    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }
    // The program's profile without a saved window place: a first start.
    static void Forget() {
        const platform::SettingsStore profile("Local AppWizard-Generated Applications", "Quillwatch");
        QSettings(QString::fromStdString(profile.FilePath()), QSettings::IniFormat)
            .remove(QStringLiteral("Settings/WindowGeometry"));
    }
};

TEST_F(QuillwatchWindowPlacement, FirstStartOpensWithinTheAvailableArea) {
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    // The frame is known once the window is shown.
    EXPECT_TRUE(ProcessUntil([&] { return Available().contains(app.Frame()->frameGeometry()); }))
        << Describe(app.Frame()->frameGeometry());
}

TEST_F(QuillwatchWindowPlacement, NextStartHasThePlaceOfTheLastEnd) {
    const QRect left(60, 70, 500, 400);
    {
        CQuillwatchApp app;
        ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
        ASSERT_TRUE(ProcessUntil([&] { return app.Frame()->isVisible(); }));
        app.Frame()->setGeometry(left);
        ASSERT_TRUE(ProcessUntil([&] { return app.Frame()->geometry() == left; }));
        app.Frame()->close();
    }
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    ASSERT_TRUE(ProcessUntil([&] { return app.Frame()->isVisible(); }));
    EXPECT_EQ(app.Frame()->geometry(), left) << Describe(app.Frame()->geometry());
}

// A window moved half off the screen: its box opens centred on the part
// that is still on the screen, not on the whole window.
TEST_F(QuillwatchWindowPlacement, ADialogIsCentredOnTheVisiblePartOfItsWindow) {
    platform::CentreDialogsOnVisibleWindowParts();
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    CMainFrame* frame = app.Frame();
    ASSERT_TRUE(ProcessUntil([&] { return frame->isVisible(); }));
    const QRect half(-400, Available().top() + 40, 800, 400);
    frame->setGeometry(half);
    ASSERT_TRUE(ProcessUntil([&] { return frame->geometry() == half; }));
    const QRect visible = frame->frameGeometry().intersected(Available());

    QMessageBox box(QMessageBox::Information, QStringLiteral("Quillwatch"), QStringLiteral("A message"),
                    QMessageBox::Ok, frame);
    box.show();
    ASSERT_TRUE(ProcessUntil([&] { return box.isVisible(); }));
    const QPoint offset = box.frameGeometry().center() - visible.center();
    EXPECT_LE(offset.manhattanLength(), 2)
        << Describe(box.frameGeometry()) << " over the visible part " << Describe(visible);
    box.close();
}

}  // namespace
