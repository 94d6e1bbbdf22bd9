// Mouse handling of the image label (rubber-band selection and clicks), the
// navigator label's band placement and dragging, and the show/hide bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <vector>

#include "support/image_record_holder.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/image_navigator_label.h"
#include "viewer/panels/show_hide_bar.h"

namespace {

// Sends one mouse event straight to the widget, without going through the event queue. Buttons
// held are none on a release and the given button otherwise, and a move reports no button of its
// own, as Qt does for move events.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A single move lies between press and release, so the widget sees the whole drag as one step from
// `from` to `to`.
void Drag(QWidget* widget, QPoint from, QPoint to) {
    Mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton);
}

// In rubber-band mode the first drag draws a selection. The second press, at (30,20), lies inside
// (20,10)-(50,40), so that drag moves the selection by (10,5) instead of drawing a new one.
TEST(ImageLabel, DrawsANewSelectionThenMovesIt) {
    CImageLabel label;
    label.resize(400, 300);
    label.setRubberBandMode(true);
    QSignalSpy drawn(&label, &CImageLabel::rubberBandDrawn);
    QSignalSpy clicked(&label, &CImageLabel::leftMouseClickOnImage);

    // A drag up and to the left still gives the normalised rectangle.
    Drag(&label, QPoint(50, 40), QPoint(20, 10));
    ASSERT_EQ(drawn.size(), 1);
    const QRect first = drawn.at(0).at(0).toRect();
    EXPECT_EQ(first, QRect(QPoint(20, 10), QPoint(50, 40)));

    // A press inside the last selection moves it by the drag.
    Drag(&label, QPoint(30, 20), QPoint(40, 25));
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_EQ(drawn.at(1).at(0).toRect(), first.translated(10, 5));
    // Neither drag counts as a click while rubber-band mode is on.
    EXPECT_EQ(clicked.size(), 0);
}

// Rubber-band mode is left off here, so the left drag is reported only as one left click. The
// right press reports the label's whole 400 x 300 rectangle, and the middle press adds nothing to
// either spy.
TEST(ImageLabel, OutsideSelectionModeOnlyClicksAreReported) {
    CImageLabel label;
    label.resize(400, 300);
    QSignalSpy drawn(&label, &CImageLabel::rubberBandDrawn);
    QSignalSpy left(&label, &CImageLabel::leftMouseClickOnImage);
    QSignalSpy right(&label, &CImageLabel::rightMouseClickOnImage);
    Drag(&label, QPoint(10, 10), QPoint(60, 60));
    Mouse(&label, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
    Mouse(&label, QEvent::MouseButtonPress, QPoint(5, 5), Qt::MiddleButton);
    EXPECT_EQ(left.size(), 1);
    EXPECT_EQ(drawn.size(), 0);
    ASSERT_EQ(right.size(), 1);
    EXPECT_EQ(right.at(0).at(0).toRect(), QRect(0, 0, 400, 300));
}

class NavigatorLabelTest : public ::testing::Test {
  protected:
    // A 200 x 150 image in a 200 x 200 label fills the width, leaving (200-150)/2 = 25 rows above
    // it.
    void SetUp() override {
        m_label.resize(200, 200);
        m_image->Width = 200;
        m_image->Height = 150;
        m_label.setImage(*m_image);
    }
    CImageNavigatorLabel m_label;
    viewer_testing::ImageRecordHolder m_image;
};

TEST_F(NavigatorLabelTest, PlacesTheBandOverTheVisiblePart) {
    EXPECT_EQ(m_label.imageRect(), QRect(0, 25, 200, 150));
    // Scale 200/2000 = 0.1: the visible part (500,300, 1000 x 800) maps to x 50, y 25+30 = 55,
    // size 100 x 80.
    m_label.setVisibleRect(QRect(500, 300, 1000, 800), QRect(0, 0, 2000, 1500));
    EXPECT_TRUE(m_label.bandVisible());
    EXPECT_EQ(m_label.bandGeometry(), QRect(50, 55, 100, 80));
    // With the whole image visible the band is hidden.
    m_label.setVisibleRect(QRect(0, 0, 2000, 1500), QRect(0, 0, 2000, 1500));
    EXPECT_FALSE(m_label.bandVisible());
}

// The press at (60,60) lies inside the band (50..149, 55..134). A move of +200 would put its left
// edge at 250, but it is clamped to 100, so the right edge is at 199. The report is (100, 55-25 =
// 30) in image coordinates, together with the 200 x 150 image size. A further move right changes
// nothing, so nothing is reported, and after the release a move no longer drags.
TEST_F(NavigatorLabelTest, DraggingStopsAtTheImageEdgeAndReportsOnlyChanges) {
    m_label.setVisibleRect(QRect(500, 300, 1000, 800), QRect(0, 0, 2000, 1500));
    QSignalSpy moved(&m_label, &CImageNavigatorLabel::signalRubberBandMoved);
    Mouse(&m_label, QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton);
    Mouse(&m_label, QEvent::MouseMove, QPoint(260, 60), Qt::LeftButton);
    ASSERT_EQ(moved.size(), 1);
    // The band's right edge rests on the image's right edge.
    EXPECT_EQ(moved.at(0).at(0).toPoint(), QPoint(100, 30));
    EXPECT_EQ(moved.at(0).at(1).toSize(), QSize(200, 150));
    EXPECT_EQ(m_label.bandGeometry().right(), 199);
    Mouse(&m_label, QEvent::MouseMove, QPoint(270, 60), Qt::LeftButton);
    EXPECT_EQ(moved.size(), 1);
    Mouse(&m_label, QEvent::MouseButtonRelease, QPoint(270, 60), Qt::LeftButton);
    Mouse(&m_label, QEvent::MouseMove, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(moved.size(), 1);
}

TEST(ShowHideBar, LeftClicksToggleAndRightClicksDoNothing) {
    CShowHideBar bar;
    // The bar starts shown, so its tooltip is the hide text. Each left click flips the state and
    // sends the new one: first false, then true.
    bar.initialize(2, true, QStringLiteral(":/Icons/Arrow3Left.ico"),
                   QStringLiteral(":/Icons/Arrow3Right.ico"), QStringLiteral("Hide"), QStringLiteral("Show"));
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Hide"));
    QSignalSpy clicked(&bar, &CShowHideBar::signalShowHideBarClicked);
    Mouse(&bar, QEvent::MouseButtonPress, QPoint(2, 2), Qt::RightButton);
    EXPECT_EQ(clicked.size(), 0);
    Mouse(&bar, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
    Mouse(&bar, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_FALSE(clicked.at(0).at(0).toBool());
    EXPECT_TRUE(clicked.at(1).at(0).toBool());
    bool state = true;
    // From the shown state, toggleShown hides the bar, writes false into its argument and switches
    // the tooltip to the show text.
    bar.toggleShown(state);
    EXPECT_FALSE(state);
    EXPECT_FALSE(bar.isShown());
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Show"));
}

}  // namespace
