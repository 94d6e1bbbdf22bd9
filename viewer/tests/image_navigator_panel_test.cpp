// The image navigator panel: the typed zoom percentage and which inputs it
// refuses, the shown percentage, the buttons' and the band's signals, the
// controls by processing and alpha display mode, and the navigator picture
// scaled into the driver's record.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <ostream>
#include <string>

#include "support/image_record_holder.h"
#include "support/panel_test_window.h"
#include "viewer/config/tab_item.h"
#include "viewer/driver/enhance.h"
#include "viewer/driver/image_helper.h"
#include "viewer/panels/image_navigator_label.h"
#include "viewer/panels/widget_image_navigator.h"

namespace {

using viewer_testing::PanelTestWindow;

// The fixture hosts the navigator on the test window's left side. Child finds a descendant by
// object name and gives null when none matches.
class NavigatorPanelTest : public ::testing::Test {
  protected:
    CWidgetImageNavigator& Panel() { return *m_window.Left<CWidgetImageNavigator>(ImageNavigator); }
    template <typename Widget>
    Widget* Child(const char* name) {
        return Panel().findChild<Widget*>(QLatin1String(name));
    }
    PanelTestWindow m_window;
};

// Accepted rows expect the typed percentage divided by 100, so "12.5" gives 0.125 and "250" gives
// 2.5.
struct PercentageCase {
    const char* name;
    const char* typed;
    bool accepted;
    double factor;
};

// Rows print as their names in failure messages.
void PrintTo(const PercentageCase& row, std::ostream* out) { *out << row.name; }

class NavigatorPercentage : public NavigatorPanelTest,
                            public ::testing::WithParamInterface<PercentageCase> {};

// Return commits the typed text. An accepted entry must emit the factor signal exactly once, with
// the factor as its first argument.
TEST_P(NavigatorPercentage, AsksForTheFactorOnlyBetweenZeroAndAThousandPercent) {
    const PercentageCase& row = GetParam();
    QSignalSpy factor(&Panel(), &CWidgetImageNavigator::signalDisplayImageInFactorMode);
    auto* edit = Child<QLineEdit>("pLineEditPercentage");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromUtf8(row.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    if (row.accepted) {
        ASSERT_EQ(factor.size(), 1);
        EXPECT_DOUBLE_EQ(factor.at(0).at(0).toDouble(), row.factor);
    } else {
        EXPECT_EQ(factor.size(), 0);
        // A refused entry stays as typed until the window sets the text.
        EXPECT_EQ(edit->text(), QString::fromUtf8(row.typed));
    }
}

// Together these rows make the range open at both ends: 0 and 1000 are refused while 999.9 passes
// as 9.999. A trailing percent sign, a minus sign, letters or an empty entry are refused too.
INSTANTIATE_TEST_SUITE_P(Entries, NavigatorPercentage,
                         ::testing::Values(PercentageCase{"TwoHundredFifty", "250", true, 2.5},
                                           PercentageCase{"Hundred", "100", true, 1.0},
                                           PercentageCase{"Fraction", "12.5", true, 0.125},
                                           PercentageCase{"JustBelowAThousand", "999.9", true, 9.999},
                                           PercentageCase{"Zero", "0", false, 0.0},
                                           PercentageCase{"Thousand", "1000", false, 0.0},
                                           PercentageCase{"Negative", "-5", false, 0.0},
                                           PercentageCase{"NotANumber", "abc", false, 0.0},
                                           PercentageCase{"WithPercentSign", "50%", false, 0.0},
                                           PercentageCase{"Empty", "", false, 0.0}),
                         [](const ::testing::TestParamInfo<PercentageCase>& info) {
                             return std::string(info.param.name);
                         });

// A trailing percent sign is dropped, so "75%" shows as "75", and text without one is shown as
// given.
TEST_F(NavigatorPanelTest, ShownPercentageLeavesOutThePercentSign) {
    Panel().setPercentageText(QStringLiteral("75%"));
    EXPECT_EQ(Child<QLineEdit>("pLineEditPercentage")->text(), QStringLiteral("75"));
    Panel().setPercentageText(QStringLiteral("100"));
    EXPECT_EQ(Child<QLineEdit>("pLineEditPercentage")->text(), QStringLiteral("100"));
}

// The button's object name and a pointer to the one signal its click must emit.
struct ButtonCase {
    const char* name;
    const char* button;
    void (CWidgetImageNavigator::*signal)();
};

void PrintTo(const ButtonCase& row, std::ostream* out) { *out << row.name; }

class NavigatorButton : public NavigatorPanelTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(NavigatorButton, EmitsExactlyItsSignal) {
    const ButtonCase& row = GetParam();
    // A mode other than -1 keeps the alpha switch visible, so the alpha row can click it. The
    // tests below hide it at -1.
    Panel().setAlphaDisplayMode(0);
    QSignalSpy fill(&Panel(), &CWidgetImageNavigator::signalDisplayImageInFillMode);
    QSignalSpy fit(&Panel(), &CWidgetImageNavigator::signalDisplayImageInFitMode);
    QSignalSpy oneToOne(&Panel(), &CWidgetImageNavigator::signalDisplayImageIn1To1Mode);
    QSignalSpy alpha(&Panel(), &CWidgetImageNavigator::signalToggleAlphaModeDisplay);
    // This spy duplicates one of the four above. The sum check below then proves that no other
    // button signal fired alongside it.
    QSignalSpy expected(&Panel(), row.signal);
    auto* button = Child<QPushButton>(row.button);
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(expected.size(), 1);
    EXPECT_EQ(fill.size() + fit.size() + oneToOne.size() + alpha.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, NavigatorButton,
    ::testing::Values(
        ButtonCase{"Fill", "pButtonFill", &CWidgetImageNavigator::signalDisplayImageInFillMode},
        ButtonCase{"Fit", "pButtonFit", &CWidgetImageNavigator::signalDisplayImageInFitMode},
        ButtonCase{"OneToOne", "pButton1To1", &CWidgetImageNavigator::signalDisplayImageIn1To1Mode},
        ButtonCase{"Alpha", "pButtonAlphaDisp", &CWidgetImageNavigator::signalToggleAlphaModeDisplay}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// The label's signal is emitted by hand, and the panel must pass on the same offset and size
// unchanged.
TEST_F(NavigatorPanelTest, PassesTheDraggedBandOn) {
    QSignalSpy moved(&Panel(), &CWidgetImageNavigator::signalImageNavigatorRubberBandMoved);
    auto* label = Child<CImageNavigatorLabel>("pLabelImageNavigator");
    ASSERT_NE(label, nullptr);
    emit label->signalRubberBandMoved(QPoint(50, 20), QSize(200, 150));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0).at(0).toPoint(), QPoint(50, 20));
    EXPECT_EQ(moved.at(0).at(1).toSize(), QSize(200, 150));
}

// A new panel reports mode -1 and hides the switch. Mode 2 shows and enables it, and -1 hides it
// again without another updateControls call.
TEST_F(NavigatorPanelTest, AlphaSwitchIsHiddenWithoutAnAlphaChannel) {
    auto* alpha = Child<QPushButton>("pButtonAlphaDisp");
    EXPECT_EQ(Panel().alphaDisplayMode(), -1);
    Panel().updateControls();
    EXPECT_TRUE(alpha->isHidden());
    Panel().setAlphaDisplayMode(2);
    EXPECT_FALSE(alpha->isHidden());
    EXPECT_TRUE(alpha->isEnabled());
    Panel().setAlphaDisplayMode(-1);
    EXPECT_TRUE(alpha->isHidden());
    // Zoom buttons are enabled in single-image processing.
    for (const char* name : {"pButton1To1", "pButtonFill", "pButtonFit"})
        EXPECT_TRUE(Child<QPushButton>(name)->isEnabled()) << name;
}

// Processing mode 0 is the single-image case and 1 is the batch case, as the row names show.
struct ControlsCase {
    const char* name;
    int processingMode;
    int alphaMode;
    bool zoomEnabled;
    bool alphaShown;
    bool alphaEnabled;
};
void PrintTo(const ControlsCase& row, std::ostream* out) { *out << row.name; }

class NavigatorControls : public NavigatorPanelTest, public ::testing::WithParamInterface<ControlsCase> {};

TEST_P(NavigatorControls, FollowProcessingAndAlphaDisplayMode) {
    const ControlsCase& row = GetParam();
    // No updateControls call follows, so the states checked must already follow from these two
    // setter calls.
    m_window->SetProcessingMode(row.processingMode);
    Panel().setAlphaDisplayMode(row.alphaMode);
    for (const char* name : {"pButton1To1", "pButtonFill", "pButtonFit"})
        EXPECT_EQ(Child<QPushButton>(name)->isEnabled(), row.zoomEnabled) << name;
    auto* alpha = Child<QPushButton>("pButtonAlphaDisp");
    EXPECT_EQ(!alpha->isHidden(), row.alphaShown);
    // Whether the alpha switch is enabled is checked only while it is shown.
    if (row.alphaShown) {
        EXPECT_EQ(alpha->isEnabled(), row.alphaEnabled);
    }
}

// Batch processing disables the zoom buttons. In batch with an alpha mode the switch stays visible
// but disabled.
INSTANTIATE_TEST_SUITE_P(States, NavigatorControls,
                         ::testing::Values(ControlsCase{"SingleWithAlpha", 0, 1, true, true, true},
                                           ControlsCase{"SingleWithoutAlpha", 0, -1, true, false, false},
                                           ControlsCase{"BatchWithAlpha", 1, 0, false, true, false},
                                           ControlsCase{"BatchWithoutAlpha", 1, -1, false, false, false}),
                         [](const ::testing::TestParamInfo<ControlsCase>& info) {
                             return std::string(info.param.name);
                         });

// A 400x300 copy scaled into a 200x200 label keeps its aspect ratio at a factor of 0.5, giving
// 200x150. Centring it vertically leaves (200 - 150) / 2 = 25, hence the rect (0, 25, 200, 150).
TEST_F(NavigatorPanelTest, ScalesTheDisplayCopyIntoTheNavigatorRecord) {
    auto* label = Child<CImageNavigatorLabel>("pLabelImageNavigator");
    label->resize(200, 200);
    // This is a reference into the enhancer, so the reads below see whatever setNavigatorImage
    // wrote.
    AV_Image& navigator = m_window->Enhancer()->GetNavigatorImage();

    viewer_testing::ImageRecordHolder display;
    CImageHelper helper;
    ASSERT_EQ(helper.AllocateLike(*display, 400, 300, AV_PixelInt, display->ColorOrder, false), 0);
    Panel().setNavigatorImage(*display);
    EXPECT_EQ(navigator.Width, 200);
    EXPECT_EQ(navigator.Height, 150);
    EXPECT_EQ(label->imageRect(), QRect(0, 25, 200, 150));

    // A display copy without pixels leaves the record unscaled.
    viewer_testing::ImageRecordHolder empty;
    // The label shrinks first, so a record still at 200x150 shows that the empty copy was skipped
    // rather than rescaled to 100x75.
    label->resize(100, 100);
    Panel().setNavigatorImage(*empty);
    EXPECT_EQ(navigator.Width, 200);
    EXPECT_EQ(navigator.Height, 150);
}

// The tool tips come from retranslate. The title and object name are fixed strings.
TEST_F(NavigatorPanelTest, RetranslateSetsTheToolTips) {
    Panel().retranslate();
    EXPECT_EQ(Child<QPushButton>("pButtonFit")->toolTip(),
              QStringLiteral("Fit the image into the available display space (nothing is cut)"));
    EXPECT_EQ(Child<QPushButton>("pButtonAlphaDisp")->toolTip(),
              QStringLiteral("Switch display mode for images with alpha channel"));
    EXPECT_EQ(Panel().windowTitle(), QStringLiteral("CWidgetImageNavigator"));
    EXPECT_EQ(Panel().objectName(), QStringLiteral("CWidgetImageNavigatorClass"));
}

}  // namespace
