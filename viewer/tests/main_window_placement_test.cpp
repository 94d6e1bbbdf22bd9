// Where the main window opens: at the first start within the screen's
// available area (its designed 1563 x 1220 does not fit a 1280 x 800
// screen), and at a later start with the size and place it had at its last
// end, or, when that came from a larger screen, within the screen there is
// now. The screen must hold the window's minimum size: the cases run under
// a virtual X server of 1280 x 800 (the CTest test viewer_placement_1280x800)
// and skip on the 800 x 600 offscreen screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <memory>
#include <ostream>

#include "support/modal_answerer.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

using viewer_testing::ModalAnswerer;

QSettings Store() { return QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication); }

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

class MainWindowPlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QSettings store = Store();
        store.clear();
        store.setValue(QStringLiteral("language"), 0);
    }
    void TearDown() override {
        m_window.reset();
        Store().clear();
    }
    // Starts the window as the program does; false (with the reason) when
    // the screen cannot hold its minimum size.
    bool Start() {
        ModalAnswerer answerer;
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return Available().width() >= m_window->minimumSizeHint().width() &&
               Available().height() >= m_window->minimumSizeHint().height();
    }
    // Ends the window as File > Exit does.
    void End() {
        ModalAnswerer answerer;
        m_window->close();
        m_window.reset();
    }
    std::string SkipReason() const {
        return "the screen's available area " + std::to_string(Available().width()) + "x" +
               std::to_string(Available().height()) + " is smaller than the window's minimum size";
    }

    std::unique_ptr<ZiridaViewer> m_window;
};

TEST_F(MainWindowPlacementTest, FirstStartOpensWithinTheAvailableArea) {
    if (!Start()) GTEST_SKIP() << SkipReason();
    EXPECT_TRUE(Available().contains(m_window->frameGeometry()))
        << "window at " << m_window->frameGeometry().x() << "," << m_window->frameGeometry().y() << " size "
        << m_window->frameGeometry().width() << "x" << m_window->frameGeometry().height();
    EXPECT_FALSE(m_window->isMaximized());
}

struct RestoreRow {
    const char* name;
    QRect left;  // the window's place at the last end
    bool kept;   // the next start has exactly that place
};

std::ostream& operator<<(std::ostream& os, const RestoreRow& row) { return os << row.name; }

class MainWindowRestoreTest : public MainWindowPlacementTest,
                              public ::testing::WithParamInterface<RestoreRow> {};

TEST_P(MainWindowRestoreTest, NextStartHasTheLastPlaceWithinTheScreen) {
    const RestoreRow& row = GetParam();
    if (!Start()) GTEST_SKIP() << SkipReason();
    m_window->setGeometry(row.left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->geometry() == row.left; }, 5000));
    End();
    ASSERT_FALSE(Store().value(CViewerSettings::kWindowGeometryKey).toByteArray().isEmpty());

    ASSERT_TRUE(Start());
    if (row.kept) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->geometry() == row.left; }, 5000))
            << "window at " << m_window->geometry().x() << "," << m_window->geometry().y() << " size "
            << m_window->geometry().width() << "x" << m_window->geometry().height();
    }
    EXPECT_TRUE(Available().contains(m_window->frameGeometry()))
        << "window at " << m_window->frameGeometry().x() << "," << m_window->frameGeometry().y() << " size "
        << m_window->frameGeometry().width() << "x" << m_window->frameGeometry().height();
}

INSTANTIATE_TEST_SUITE_P(Places, MainWindowRestoreTest,
                         ::testing::Values(RestoreRow{"ResizedToFit", QRect(40, 50, 1200, 720), true},
                                           // Narrower than the bottom row's groups before the
                                           // window is first shown, above its minimum after.
                                           RestoreRow{"ResizedSmall", QRect(120, 60, 900, 600), true},
                                           // Left on a larger screen than this one.
                                           RestoreRow{"FromALargerScreen", QRect(300, 200, 1900, 1150),
                                                      false}),
                         [](const ::testing::TestParamInfo<RestoreRow>& info) { return info.param.name; });

}  // namespace
