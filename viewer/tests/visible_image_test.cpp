// The visible part of the displayed image in a scroll area: centring on a
// kept centre, following the user's scrolling, and scrolling to the
// navigator band's position.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <memory>

#include "viewer/panels/visible_image.h"

namespace {

// A scroll area whose viewport is exactly the given size, over a content
// widget of the displayed image's size.
class VisibleImageTest : public ::testing::Test {
  protected:
    // The scroll bar on an axis is forced on only where the image is larger than the viewport, so
    // its thickness is known and can be added to the area's size below; for 2000×1500 in 1000×800
    // both bars are on, and the area becomes 1000 plus the vertical bar's width by 800 plus the
    // horizontal bar's height.
    void Prepare(QSize image, QSize viewport) {
        m_area = std::make_unique<QScrollArea>();
        // Without a frame, the viewport takes the whole area apart from the scroll bars, which the
        // size check below depends on.
        m_area->setFrameShape(QFrame::NoFrame);
        const bool hbar = image.width() > viewport.width();
        const bool vbar = image.height() > viewport.height();
        m_area->setHorizontalScrollBarPolicy(hbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_area->setVerticalScrollBarPolicy(vbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget();
        content->setFixedSize(image);
        m_area->setWidget(content);
        const int extraW = vbar ? m_area->verticalScrollBar()->sizeHint().width() : 0;
        const int extraH = hbar ? m_area->horizontalScrollBar()->sizeHint().height() : 0;
        m_area->resize(viewport.width() + extraW, viewport.height() + extraH);
        // Showing the area lets it lay out its viewport and bars, after which the viewport must be
        // exactly the requested size.
        m_area->show();
        ASSERT_EQ(m_area->viewport()->size(), viewport);
        // The helper works on this scroll area, and its image size is set to the content widget's
        // size so both agree.
        m_visible = std::make_unique<CVisibleImage>(nullptr, m_area.get());
        m_visible->setImageSize(image.width(), image.height());
    }

    std::unique_ptr<QScrollArea> m_area;
    // Declared after the area, so it is destroyed first, while the scroll area it was given still
    // exists; the area owns the content widget set on it.
    std::unique_ptr<CVisibleImage> m_visible;
};

// centreX and centreY are fractions of the image's width and height, and visible is the expected
// rectangle in image pixels.
struct CentreCase {
    const char* name;
    double centreX;
    double centreY;
    QRect visible;
};

class KeepCentre : public VisibleImageTest, public ::testing::WithParamInterface<CentreCase> {};

// With the centre kept, setCenter scrolls the view: the left edge is centreX×2000 minus half the
// 1000 viewport, so 0.5 gives 1000−500 = 500, and 0.5 of 1500 gives 750−400 = 350; 0.0 would give
// −500, which stops at 0.
TEST_P(KeepCentre, MovesTheViewToTheStoredCentre) {
    Prepare(QSize(2000, 1500), QSize(1000, 800));
    m_visible->setKeepCenter(true);
    m_visible->setCenter(GetParam().centreX, GetParam().centreY);
    QRect visible, whole;
    ASSERT_TRUE(m_visible->getVisibleRect(visible, whole));
    EXPECT_EQ(whole, QRect(0, 0, 2000, 1500));
    EXPECT_EQ(visible, GetParam().visible);
    EXPECT_EQ(m_area->horizontalScrollBar()->value(), GetParam().visible.x());
    EXPECT_EQ(m_area->verticalScrollBar()->value(), GetParam().visible.y());
    // The stored centre stays as set even when the view is limited, so 0.95 is still reported
    // although the visible centre is then at 1500/2000 = 0.75.
    EXPECT_DOUBLE_EQ(m_visible->centerX(), GetParam().centreX);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepCentre,
    ::testing::Values(CentreCase{"Middle", 0.5, 0.5, QRect(500, 350, 1000, 800)},
                      // 1400 first, then limited to the image's right edge.
                      CentreCase{"NearRightEdge", 0.95, 0.5, QRect(1000, 350, 1000, 800)},
                      CentreCase{"TopLeft", 0.0, 0.0, QRect(0, 0, 1000, 800)}),
    [](const ::testing::TestParamInfo<CentreCase>& info) { return std::string(info.param.name); });

// Without a kept centre, the stored centre follows the bars: (600 + 500)/2000 = 0.55 across and
// (100 + 400)/1500 down.
TEST_F(VisibleImageTest, FollowingTheScrollBarsStoresTheCentre) {
    Prepare(QSize(2000, 1500), QSize(1000, 800));
    m_visible->setKeepCenter(false);
    m_area->horizontalScrollBar()->setValue(600);
    m_area->verticalScrollBar()->setValue(100);
    QRect visible, whole;
    ASSERT_TRUE(m_visible->getVisibleRect(visible, whole));
    EXPECT_EQ(visible, QRect(600, 100, 1000, 800));
    EXPECT_DOUBLE_EQ(m_visible->centerX(), 0.55);
    EXPECT_DOUBLE_EQ(m_visible->centerY(), 500.0 / 1500.0);
}

// An image smaller than the viewport has no scroll range, so the visible rectangle is the whole
// image and the centre reads 0.5, 0.5 whatever setCenter asked for.
TEST_F(VisibleImageTest, ASmallImageIsWhollyVisibleAndCentred) {
    Prepare(QSize(400, 300), QSize(1000, 800));
    m_visible->setKeepCenter(false);
    m_visible->setCenter(0.1, 0.9);
    QRect visible, whole;
    ASSERT_TRUE(m_visible->getVisibleRect(visible, whole));
    EXPECT_EQ(visible, whole);
    EXPECT_DOUBLE_EQ(m_visible->centerX(), 0.5);
    EXPECT_DOUBLE_EQ(m_visible->centerY(), 0.5);
}

// The navigator's 200×150 stands for the 2000×1500 image, a factor of 10, and the point becomes
// the view's top-left: 50→500 and 20→200; the centre then reads (500+500)/2000 and (200+400)/1500.
TEST_F(VisibleImageTest, NavigatorPositionScrollsTheView) {
    Prepare(QSize(2000, 1500), QSize(1000, 800));
    ASSERT_TRUE(m_visible->scrollToNavigatorPosition(QPoint(50, 20), QSize(200, 150)));
    EXPECT_EQ(m_area->horizontalScrollBar()->value(), 500);
    EXPECT_EQ(m_area->verticalScrollBar()->value(), 200);
    EXPECT_DOUBLE_EQ(m_visible->centerX(), 1000.0 / 2000.0);
    EXPECT_DOUBLE_EQ(m_visible->centerY(), 600.0 / 1500.0);
}

// Without a scroll area, getVisibleRect fails and leaves the visible rectangle as passed in, yet
// still fills the whole rectangle from the image size.
TEST(VisibleImage, WithoutAScrollAreaOnlyTheWholeIsSet) {
    CVisibleImage visibleImage(nullptr, nullptr);
    visibleImage.setImageSize(640, 480);
    QRect visible(1, 2, 3, 4);
    QRect whole;
    EXPECT_FALSE(visibleImage.getVisibleRect(visible, whole));
    EXPECT_EQ(visible, QRect(1, 2, 3, 4));
    EXPECT_EQ(whole, QRect(0, 0, 640, 480));
}

}  // namespace
