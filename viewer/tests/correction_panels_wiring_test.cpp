// The manual-corrections and resize/crop panels inside the main window: both
// copies reach the window's slots, a crop edit switches the view to the
// original and runs the crop check with its warning, and the select-area
// button starts the crop selection.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "support/correction_panels_test.h"
#include "viewer/panels/widget_manual_corrections.h"
#include "viewer/panels/widget_resize_cropping.h"

namespace {

// Finds the line edit by object name, sets its text and emits editingFinished by hand, since
// setText alone does not emit it. The ASSERT returns only from this helper, so the calling test
// goes on after a missing field.
void Type(CWidgetResizeCropping* panel, const char* field, const QString& text) {
    auto* edit = panel->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_NE(edit, nullptr) << field;
    edit->setText(text);
    emit edit->editingFinished();
}

}  // namespace

// Each test runs once with the left copy of the panels and once with the right one; the parameter
// true picks the left copy.
class CorrectionPanelsWiring : public CorrectionPanelsTest, public ::testing::WithParamInterface<bool> {
  protected:
    bool Left() const { return GetParam(); }
    CWidgetResizeCropping* ResizePanel() const {
        return WindowPanel<CWidgetResizeCropping>(Left(), ResizeCropping);
    }
    CWidgetManualCorrections* ManCorrPanel() const {
        return WindowPanel<CWidgetManualCorrections>(Left(), ManualCorrections);
    }
};

// With resize and cropping on and bottom at 400, editing top to 120 passes the check without a
// warning.
TEST_P(CorrectionPanelsWiring, CropEditSwitchesTheWindowToTheOriginal) {
    ASSERT_NE(ResizePanel(), nullptr);
    SetShowOriginal(0);
    Set().ResizeOn = 1;
    CropState().cropping = 1;
    CropState().cropBottom = 400;
    Type(ResizePanel(), "pLineEditCroppingCoordTop", QStringLiteral("120"));
    EXPECT_EQ(ShowOriginal(), 1);
    // The check copied the edited rectangle into the set.
    EXPECT_EQ(Set().CropTop, 120);
    EXPECT_EQ(Set().CropBottom, 400);
    EXPECT_TRUE(BoxesShown().isEmpty()) << BoxesShown().join(QStringLiteral(" | ")).toStdString();
}

TEST_P(CorrectionPanelsWiring, TopBelowBottomIsCorrectedWithOneWarning) {
    Set().ResizeOn = 1;
    CropState().cropping = 1;
    CropState().cropBottom = 400;
    // Right is out of order as well; only the first rule is reported.
    CropState().cropLeft = 900;
    CropState().cropRight = 100;
    // The answer to the expected message box is set before the edit that raises it.
    m_answerer->AnswerMessageBox(QMessageBox::Ok);
    Type(ResizePanel(), "pLineEditCroppingCoordTop", QStringLiteral("500"));
    // Top is clamped to the bottom value of 400 in both the crop state and the set, while the
    // out-of-order left and right stay as they were.
    EXPECT_EQ(CropState().cropTop, 400);
    EXPECT_EQ(Set().CropTop, 400);
    EXPECT_EQ(CropState().cropLeft, 900);
    EXPECT_EQ(BoxesShown(),
              QStringList{QStringLiteral(
                  "Checking Resize parameter: Top value cannot be greater than bottom value\n")});
}

TEST_P(CorrectionPanelsWiring, SelectAreaStartsTheCropSelectionOnTheOriginal) {
    SetShowOriginal(0);
    // The select-area button is enabled once UpdateResizeCropPanels has run with imageState 1,
    // resize on and cropping on.
    SetImageState(1);
    Set().ResizeOn = 1;
    CropState().cropping = 1;
    m_window->UpdateResizeCropPanels();
    auto* button = ResizePanel()->findChild<QPushButton*>(QStringLiteral("pButtonSelectArea"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(CropSelectionActive(), 1);
    EXPECT_EQ(ShowOriginal(), 1);
    // The control update refreshed both copies: the button waits for the band.
    for (bool left : {true, false}) {
        auto* copy = WindowPanel<CWidgetResizeCropping>(left, ResizeCropping);
        EXPECT_FALSE(copy->findChild<QPushButton*>(QStringLiteral("pButtonSelectArea"))->isEnabled());
    }
}

TEST_P(CorrectionPanelsWiring, ResizeModeChangeRefreshesBothCopies) {
    auto* combo = ResizePanel()->findChild<QComboBox*>(QStringLiteral("pComboBoxResizeMode"));
    ASSERT_NE(combo, nullptr);
    Set().ResizeOn = 1;
    m_window->UpdateResizeCropPanels();
    // Changing the combo in one copy sets ResizeFacDetMode, and the other copy follows with the
    // same index.
    combo->setCurrentIndex(1);
    EXPECT_EQ(Set().ResizeFacDetMode, 1);
    for (bool left : {true, false}) {
        auto* copy = WindowPanel<CWidgetResizeCropping>(left, ResizeCropping);
        EXPECT_EQ(copy->findChild<QComboBox*>(QStringLiteral("pComboBoxResizeMode"))->currentIndex(), 1);
    }
}

TEST_P(CorrectionPanelsWiring, ManualCorrectionSignalsWithoutAnImageOnlyUpdateBothCopies) {
    ASSERT_NE(ManCorrPanel(), nullptr);
    // Emits the changed signal and then the enhance signal, each after setting a different red
    // value, and expects both copies' settings labels to show it with two decimals.
    for (bool enhanceSignal : {false, true}) {
        Set().Pars.r = enhanceSignal ? -0.25f : 0.05f;
        // No image: no preview is computed and no enhancement starts.
        if (enhanceSignal)
            emit ManCorrPanel()->signalManCorrEnhance();
        else
            emit ManCorrPanel()->signalManCorrChanged();
        const QString expected = enhanceSignal
                                     ? QStringLiteral("R-0.25 G0.00 B0.00 br.0.00 contr.0.00 sat.0.00")
                                     : QStringLiteral("R0.05 G0.00 B0.00 br.0.00 contr.0.00 sat.0.00");
        for (bool left : {true, false}) {
            auto* copy = WindowPanel<CWidgetManualCorrections>(left, ManualCorrections);
            EXPECT_EQ(copy->findChild<QLabel*>(QStringLiteral("pLabelManCorrCurrSettings"))->text(),
                      expected);
        }
    }
    // No message box appears for either signal while there is no image.
    EXPECT_TRUE(BoxesShown().isEmpty()) << BoxesShown().join(QStringLiteral(" | ")).toStdString();
}

// Test names end in Left or Right after the copy they use.
INSTANTIATE_TEST_SUITE_P(Columns, CorrectionPanelsWiring, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Left" : "Right");
                         });
