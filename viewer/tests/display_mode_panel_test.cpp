// The display-mode panel: the four offered modes, the slider's mapping to
// the curtain fraction in both directions, the slider's visibility by mode,
// and a re-translation or a stored mode the combo does not offer leaving
// the chosen mode alone.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QSignalSpy>
#include <QSlider>
#include <ostream>
#include <string>

#include "support/panel_test_window.h"
#include "viewer/config/tab_item.h"
#include "viewer/panels/widget_display_mode.h"

namespace {

using viewer_testing::PanelTestWindow;

// Fixture around the display-mode panel inside PanelTestWindow. Tests reach the combo and the
// slider by object name and read the stored mode and curtain fraction from the window's viewer
// settings.
class DisplayModePanelTest : public ::testing::Test {
  protected:
    // Each test starts after one retranslate, the same call whose repeat
    // RetranslateKeepsTheChosenModeQuietly checks.
    void SetUp() override { Panel().retranslate(); }
    CWidgetDisplayMode& Panel() { return *m_window.Left<CWidgetDisplayMode>(DisplayMode); }
    QComboBox* Combo() { return Panel().findChild<QComboBox*>(QStringLiteral("pComboBoxDisplayMode")); }
    QSlider* Slider() { return Panel().findChild<QSlider*>(QStringLiteral("pSliderDisplayMode")); }
    CViewerSettings& Settings() { return m_window->viewerSettings(); }
    PanelTestWindow m_window;
};

TEST_F(DisplayModePanelTest, OffersTheFourComparisonModes) {
    ASSERT_NE(Combo(), nullptr);
    QStringList items;
    for (int i = 0; i < Combo()->count(); ++i) items << Combo()->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("Normal"), QStringLiteral("Curtain LR"),
                                  QStringLiteral("Curtain TB"), QStringLiteral("Curtain LT")}));
    // A maximum of 500 makes each slider position worth 1/500 of the curtain. The arrow step is 10
    // positions and the page step 50.
    EXPECT_EQ(Slider()->maximum(), 500);
    EXPECT_EQ(Slider()->singleStep(), 10);
    EXPECT_EQ(Slider()->pageStep(), 50);
}

TEST_F(DisplayModePanelTest, ChoosingAModeStoresItAndSignals) {
    QSignalSpy changed(&Panel(), &CWidgetDisplayMode::signalDisplayModeChanged);
    // Index 2 stores mode 2 and emits exactly one change signal.
    Combo()->setCurrentIndex(2);
    EXPECT_EQ(Settings().displaymode, 2);
    EXPECT_EQ(changed.size(), 1);
}

struct SliderCase {
    const char* name;
    int position;
    double fraction;
};

// Rows print as their names in failure messages.
void PrintTo(const SliderCase& row, std::ostream* out) { *out << row.name; }

class SliderToFraction : public DisplayModePanelTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderToFraction, StoresPositionOverMaximum) {
    const SliderCase& row = GetParam();
    // Moving the slider off the target first makes the next setValue a real change, so exactly one
    // signal is expected. The spy is attached only after this step.
    Slider()->setValue(row.position == 0 ? 1 : 0);
    QSignalSpy changed(&Panel(), &CWidgetDisplayMode::signalDisplayCurtainFractionChanged);
    Slider()->setValue(row.position);
    // The fraction is the position over the maximum: 167 / 500 = 0.334 and 5 / 500 = 0.01.
    EXPECT_DOUBLE_EQ(Settings().resizeCroppingState.curtainFraction, row.fraction);
    EXPECT_EQ(changed.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Positions, SliderToFraction,
                         ::testing::Values(SliderCase{"Half", 250, 0.5}, SliderCase{"Left", 0, 0.0},
                                           SliderCase{"Right", 500, 1.0}, SliderCase{"Third", 167, 0.334},
                                           SliderCase{"OneStep", 5, 0.01}),
                         [](const ::testing::TestParamInfo<SliderCase>& info) {
                             return std::string(info.param.name);
                         });

class FractionToSlider : public DisplayModePanelTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(FractionToSlider, RoundsToTheNearestPositionWithinTheRange) {
    const SliderCase& row = GetParam();
    // Mode 1 is a curtain mode, one in which the slider is shown.
    Settings().displaymode = 1;
    Settings().resizeCroppingState.curtainFraction = row.fraction;
    Panel().updateControls();
    // The fraction times 500 is rounded and kept within 0 to 500. So 0.3333 gives 166.65 and thus
    // 167, 1.2 gives 500, and −0.1 gives 0.
    EXPECT_EQ(Slider()->value(), row.position);
}

INSTANTIATE_TEST_SUITE_P(Fractions, FractionToSlider,
                         ::testing::Values(SliderCase{"Third", 167, 0.3333}, SliderCase{"Quarter", 125, 0.25},
                                           SliderCase{"Whole", 500, 1.0}, SliderCase{"Nothing", 0, 0.0},
                                           SliderCase{"AboveOne", 500, 1.2},
                                           SliderCase{"BelowZero", 0, -0.1}),
                         [](const ::testing::TestParamInfo<SliderCase>& info) {
                             return std::string(info.param.name);
                         });

struct ModeCase {
    const char* name;
    int mode;
    bool sliderShown;
    int comboIndex;
};

// gtest finds PrintTo by argument-dependent lookup and uses it to print each row as its name.
void PrintTo(const ModeCase& row, std::ostream* out) { *out << row.name; }

class DisplayModeControls : public DisplayModePanelTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModeControls, SliderOnlyForCurtainsAndTheStoredModeStays) {
    const ModeCase& row = GetParam();
    Settings().displaymode = row.mode;
    Panel().updateControls();
    // Only the curtain modes 1 to 3 show the slider.
    EXPECT_EQ(!Slider()->isHidden(), row.sliderShown);
    // Modes 4 to 6 have no combo entry, so the combo shows none (index −1). The stored mode stays
    // as it was, and the group stays enabled.
    EXPECT_EQ(Combo()->currentIndex(), row.comboIndex);
    EXPECT_EQ(Settings().displaymode, row.mode);
    EXPECT_TRUE(Panel().findChild<QGroupBox*>(QStringLiteral("pGroupBoxDisplayModeParameters"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayModeControls,
    ::testing::Values(ModeCase{"Normal", 0, false, 0}, ModeCase{"CurtainLR", 1, true, 1},
                      ModeCase{"CurtainTB", 2, true, 2}, ModeCase{"CurtainLT", 3, true, 3},
                      // Modes the combo does not offer come only from the store.
                      ModeCase{"Difference", 4, false, -1}, ModeCase{"Faces", 5, false, -1},
                      ModeCase{"RedEyes", 6, false, -1}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayModePanelTest, BatchModeDisablesTheWholeGroup) {
    auto* group = Panel().findChild<QGroupBox*>(QStringLiteral("pGroupBoxDisplayModeParameters"));
    // Processing mode 1 disables the whole parameter group on the next updateControls, and mode 0
    // enables it again.
    m_window->SetProcessingMode(1);
    Panel().updateControls();
    EXPECT_FALSE(group->isEnabled());
    m_window->SetProcessingMode(0);
    Panel().updateControls();
    EXPECT_TRUE(group->isEnabled());
}

TEST_F(DisplayModePanelTest, UnchangedValuesEmitNothing) {
    Settings().displaymode = 3;
    Settings().resizeCroppingState.curtainFraction = 0.25;
    Panel().updateControls();
    QSignalSpy mode(&Panel(), &CWidgetDisplayMode::signalDisplayModeChanged);
    QSignalSpy curtain(&Panel(), &CWidgetDisplayMode::signalDisplayCurtainFractionChanged);
    // The second updateControls finds the controls already showing mode 3 and fraction 0.25, so
    // neither signal fires.
    Panel().updateControls();
    EXPECT_EQ(mode.size(), 0);
    EXPECT_EQ(curtain.size(), 0);
}

TEST_F(DisplayModePanelTest, RetranslateKeepsTheChosenModeQuietly) {
    Combo()->setCurrentIndex(2);
    QSignalSpy mode(&Panel(), &CWidgetDisplayMode::signalDisplayModeChanged);
    // Retranslating keeps index 2, the four entries and the stored mode, and emits no mode change.
    Panel().retranslate();
    EXPECT_EQ(mode.size(), 0);
    EXPECT_EQ(Combo()->currentIndex(), 2);
    EXPECT_EQ(Combo()->count(), 4);
    EXPECT_EQ(Settings().displaymode, 2);
    EXPECT_EQ(Combo()->toolTip(), QStringLiteral("Mode for comparing original image with enhanced images"));
}

}  // namespace
