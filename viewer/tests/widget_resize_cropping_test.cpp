// The resize-and-cropping panel on a main window whose state the tests set:
// typed factor, pixel size and crop values, the factor that follows a pixel
// size, the output-size text, the enabling rule, the group boxes and the
// combo refill of a re-translation.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "support/correction_panels_test.h"
#include "viewer/panels/widget_resize_cropping.h"

namespace {

// Fixture that builds the panel on the base fixture's window, so each test shapes the panel
// through Set(), CropState() and the other base accessors. Every panel signal appends a fixed name
// to m_signals, so a test can compare the exact order and count of what was reported.
class ResizeCroppingPanelTest : public CorrectionPanelsTest {
  protected:
    void SetUp() override {
        CorrectionPanelsTest::SetUp();
        // The panel is built on m_window. Every test sets values through the base accessors and
        // then reads them back from the panel's widgets, or writes them through the widgets and
        // reads them from the accessors.
        m_panel = std::make_unique<CWidgetResizeCropping>(m_window.get(), nullptr);
        // Each connection only records a name. Because tests compare m_signals to a whole list, an
        // extra or repeated emission fails the test as surely as a missing one.
        QObject::connect(m_panel.get(), &CWidgetResizeCropping::signalUpdateDisplay,
                         [this] { m_signals << QStringLiteral("UpdateDisplay"); });
        QObject::connect(m_panel.get(), &CWidgetResizeCropping::signalResizeCroppingItemChanged,
                         [this] { m_signals << QStringLiteral("ItemChanged"); });
        QObject::connect(m_panel.get(), &CWidgetResizeCropping::signalSelectCroppingAreaClicked,
                         [this] { m_signals << QStringLiteral("SelectArea"); });
        // retranslate fills the two combos, as the translation test checks, so the panel starts in
        // its full state. The signals it may cause are cleared next, so each test sees only what
        // its own steps emit.
        m_panel->retranslate();
        m_signals.clear();
    }
    void TearDown() override {
        // The panel is destroyed before the base TearDown runs, so the window it was built on is
        // still alive while the panel goes away.
        m_panel.reset();
        CorrectionPanelsTest::TearDown();
    }

    template <class W>
    W* Child(const char* name) const {
        // The child is looked up by object name among all descendants. A missing name is logged as
        // a non-fatal failure that carries the name, and the null pointer is still returned.
        W* widget = m_panel->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Types the text into a field and finishes the edit.
    void Type(const char* field, const QString& text) {
        QLineEdit* edit = Child<QLineEdit>(field);
        // setText alone does not emit editingFinished, so the signal is emitted by hand. That runs
        // the panel's handler just as leaving the field or pressing Enter would.
        edit->setText(text);
        emit edit->editingFinished();
    }
    // A crop rectangle of the set and the state, bounds included.
    void SetCrop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        // The chained assignment gives the parameter set and the crop state the same coordinates,
        // so the panel starts from one consistent rectangle. Coordinates are inclusive: a 2000 by
        // 1500 crop is SetCrop(0, 0, 1999, 1499).
        Set().CropLeft = CropState().cropLeft = left;
        Set().CropTop = CropState().cropTop = top;
        Set().CropRight = CropState().cropRight = right;
        Set().CropBottom = CropState().cropBottom = bottom;
    }

    std::unique_ptr<CWidgetResizeCropping> m_panel;
};

// ------------------------------------------------------------ typed values

struct FactorRow {
    // Each row's name becomes the test's name suffix through the lambda in
    // INSTANTIATE_TEST_SUITE_P, so it must be a valid identifier.
    const char* name;
    const char* text;
    double factor;
};

class ResizeFactorText : public ResizeCroppingPanelTest, public ::testing::WithParamInterface<FactorRow> {};

TEST_P(ResizeFactorText, IsLimitedAndReported) {
    // The factor starts at 3.0, so a result of 0.0 cannot be the untouched value. Unparsable,
    // negative, NaN and empty text all give 0.0. Anything above 10000 is clamped to 10000, and 0.5
    // is kept as typed.
    Set().ResizeFactor = 3.0;
    Type("pLineEditResizeFactor", QString::fromLatin1(GetParam().text));
    EXPECT_DOUBLE_EQ(Set().ResizeFactor, GetParam().factor);
    // Committing a factor reports only UpdateDisplay, never ItemChanged.
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("UpdateDisplay")});
}

INSTANTIATE_TEST_SUITE_P(Texts, ResizeFactorText,
                         ::testing::Values(FactorRow{"Half", "0.5", 0.5}, FactorRow{"Letters", "abc", 0.0},
                                           FactorRow{"Negative", "-2", 0.0},
                                           FactorRow{"Large", "25000", 10000.0},
                                           FactorRow{"UpperBound", "10000", 10000.0},
                                           FactorRow{"NotANumber", "nan", 0.0}, FactorRow{"Empty", "", 0.0}),
                         [](const ::testing::TestParamInfo<FactorRow>& info) {
                             return std::string(info.param.name);
                         });

struct PixelSizeRow {
    const char* name;
    const char* text;
    int32_t size;
};

class ResizePixelSizeText : public ResizeCroppingPanelTest,
                            public ::testing::WithParamInterface<PixelSizeRow> {};

TEST_P(ResizePixelSizeText, IsAnUnsignedNumberOrZero) {
    // The size starts at 77, so a zero result proves the text was parsed and rejected. Letters, a
    // sign and a fraction all give 0. 2147483647, the largest int32, is kept. 4294967295 would fit
    // an unsigned 32-bit value but not the int32 field, so it also gives 0.
    Set().ResizePixSize = 77;
    Type("pLineEditResizeOutputPixelSize", QString::fromLatin1(GetParam().text));
    EXPECT_EQ(Set().ResizePixSize, GetParam().size);
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("UpdateDisplay")});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ResizePixelSizeText,
    ::testing::Values(PixelSizeRow{"Decimal", "1024", 1024}, PixelSizeRow{"Letters", "px", 0},
                      PixelSizeRow{"Negative", "-5", 0}, PixelSizeRow{"Fraction", "12.5", 0},
                      PixelSizeRow{"LargestThatFits", "2147483647", 2147483647},
                      PixelSizeRow{"TooLargeForTheSet", "4294967295", 0}),
    [](const ::testing::TestParamInfo<PixelSizeRow>& info) { return std::string(info.param.name); });

struct CropFieldRow {
    const char* name;
    const char* field;
    const char* text;
    int32_t value;
    // The two member pointers let one test body check any of the four coordinates in both the
    // parameter set and the crop state.
    int32_t AV_EnhanceParFile::*setField;
    int32_t CResizeCroppingState::*stateField;
};

class CropFieldText : public ResizeCroppingPanelTest, public ::testing::WithParamInterface<CropFieldRow> {};

TEST_P(CropFieldText, GoesIntoSetAndState) {
    const CropFieldRow& row = GetParam();
    // Starting values of 11, 22, 33 and 44 differ from every expected value, so each row proves
    // its field was rewritten. Unlike the pixel size, a crop coordinate keeps a negative value,
    // and letters give 0.
    SetCrop(11, 22, 33, 44);
    Type(row.field, QString::fromLatin1(row.text));
    EXPECT_EQ(Set().*row.setField, row.value);
    EXPECT_EQ(CropState().*row.stateField, row.value);
    // A committed crop coordinate reports ItemChanged, where the resize fields report
    // UpdateDisplay.
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("ItemChanged")});
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CropFieldText,
    ::testing::Values(CropFieldRow{"Top", "pLineEditCroppingCoordTop", "120", 120,
                                   &AV_EnhanceParFile::CropTop, &CResizeCroppingState::cropTop},
                      CropFieldRow{"Bottom", "pLineEditCroppingCoordBottom", "1499", 1499,
                                   &AV_EnhanceParFile::CropBottom, &CResizeCroppingState::cropBottom},
                      CropFieldRow{"Left", "pLineEditCroppingCoordLeft", "7", 7, &AV_EnhanceParFile::CropLeft,
                                   &CResizeCroppingState::cropLeft},
                      CropFieldRow{"Right", "pLineEditCroppingCoordRight", "1999", 1999,
                                   &AV_EnhanceParFile::CropRight, &CResizeCroppingState::cropRight},
                      CropFieldRow{"NegativeIsKept", "pLineEditCroppingCoordLeft", "-3", -3,
                                   &AV_EnhanceParFile::CropLeft, &CResizeCroppingState::cropLeft},
                      CropFieldRow{"LettersGiveZero", "pLineEditCroppingCoordRight", "wide", 0,
                                   &AV_EnhanceParFile::CropRight, &CResizeCroppingState::cropRight}),
    [](const ::testing::TestParamInfo<CropFieldRow>& info) { return std::string(info.param.name); });

// ------------------------------------------------------- factor and size text

struct SizeRow {
    const char* name;
    // Mode indexes follow the mode combo's items: 0 factor, 1 small side, 2 width and 3 height.
    // pixelLabel is only checked for modes other than 0.
    int32_t mode;
    int32_t pixelSize;
    double factor;
    int32_t width, height;
    double expectedFactor;
    const char* sizeText;
    const char* pixelLabel;
};

class ResizeSizeText : public ResizeCroppingPanelTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(ResizeSizeText, FollowsModeAndCropRectangle) {
    const SizeRow& row = GetParam();
    // The size text needs an image state of 1 and resizing on. Without them the label stays empty,
    // as FieldsShowTheStoredValues shows.
    SetImageState(1);
    Set().ResizeOn = 1;
    Set().ResizeFacDetMode = row.mode;
    Set().ResizePixSize = row.pixelSize;
    Set().ResizeFactor = row.factor;
    SetCrop(0, 0, row.width - 1, row.height - 1);
    // In the pixel modes, updateControls derives the factor from the pixel size and the crop side
    // and writes it back into Set().ResizeFactor. Width example: 1024 / 2000 = 0.512, so the
    // height becomes 1500 × 0.512 = 768.
    m_panel->updateControls();
    // The megapixel figure divides by 1048576 and rounds to two places. 1024 × 768 = 786432 gives
    // 0.75, and 500 × 375 = 187500 gives 0.18.
    EXPECT_DOUBLE_EQ(Set().ResizeFactor, row.expectedFactor);
    EXPECT_EQ(Child<QLabel>("pLabelResizeImageSize")->text(), QString::fromLatin1(row.sizeText));
    const bool factorMode = row.mode == 0;
    EXPECT_EQ(Child<QLineEdit>("pLineEditResizeFactor")->isHidden(), !factorMode);
    EXPECT_EQ(Child<QLabel>("pLabelResizeFactor")->isHidden(), !factorMode);
    EXPECT_EQ(Child<QLineEdit>("pLineEditResizeOutputPixelSize")->isHidden(), factorMode);
    EXPECT_EQ(Child<QLabel>("pLabelResizeOutputPixelSize")->isHidden(), factorMode);
    if (!factorMode) {
        EXPECT_EQ(Child<QLabel>("pLabelResizeOutputPixelSize")->text(), QString::fromLatin1(row.pixelLabel));
    }
    // The mode combo shows the stored mode after the update.
    EXPECT_EQ(Child<QComboBox>("pComboBoxResizeMode")->currentIndex(), row.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ResizeSizeText,
    ::testing::Values(SizeRow{"Factor", 0, 1024, 0.25, 2000, 1500, 0.25,
                              "Output image width 500, height 375, 0.18 MPixel", ""},
                      SizeRow{"Width", 2, 1024, 1.0, 2000, 1500, 0.512,
                              "Output image width 1024, height 768, 0.75 MPixel", "Output pixel width"},
                      SizeRow{"SmallSide", 1, 750, 1.0, 2000, 1500, 0.5,
                              "Output image width 1000, height 750, 0.72 MPixel",
                              "Output pixel size small side"},
                      SizeRow{"SmallSideOfASquareIsTheHeight", 1, 300, 1.0, 600, 600, 0.5,
                              "Output image width 300, height 300, 0.09 MPixel",
                              "Output pixel size small side"},
                      SizeRow{"Height", 3, 3000, 1.0, 2000, 1500, 2.0,
                              "Output image width 4000, height 3000, 11.44 MPixel", "Output pixel height"},
                      SizeRow{"OnePixelSideKeepsTheSize", 2, 1024, 0.3, 1, 1500, 1.0,
                              "Output image width 1, height 1500, 0.00 MPixel", "Output pixel width"}),
    [](const ::testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

TEST_F(ResizeCroppingPanelTest, SwitchingToWidthModeGivesTheFactorAtTheNextUpdate) {
    SetImageState(1);
    Set().ResizeOn = 1;
    Set().ResizePixSize = 1024;
    Set().ResizeFactor = 1.0;
    SetCrop(0, 0, 1999, 1499);
    m_panel->updateControls();
    // Changing the combo stores the mode in both the parameter set and the settings and reports
    // UpdateDisplay. The factor is left at 1.0 until the next updateControls computes 1024 / 2000
    // = 0.512.
    Child<QComboBox>("pComboBoxResizeMode")->setCurrentIndex(2);
    EXPECT_EQ(Set().ResizeFacDetMode, 2);
    EXPECT_EQ(Settings().resizeCropping.resizeMode, 2);
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("UpdateDisplay")});
    EXPECT_DOUBLE_EQ(Set().ResizeFactor, 1.0);
    m_panel->updateControls();
    EXPECT_DOUBLE_EQ(Set().ResizeFactor, 0.512);
    EXPECT_EQ(Child<QLabel>("pLabelResizeImageSize")->text(),
              QStringLiteral("Output image width 1024, height 768, 0.75 MPixel"));
}

TEST_F(ResizeCroppingPanelTest, FieldsShowTheStoredValues) {
    // The factor field shows six significant digits, so 0.123456789 appears as 0.123457. Pixel
    // size and crop values appear as plain integers.
    Set().ResizeFactor = 0.123456789;
    Set().ResizePixSize = 640;
    SetCrop(3, 4, 5, 6);
    m_panel->updateControls();
    EXPECT_EQ(Child<QLineEdit>("pLineEditResizeFactor")->text(), QStringLiteral("0.123457"));
    EXPECT_EQ(Child<QLineEdit>("pLineEditResizeOutputPixelSize")->text(), QStringLiteral("640"));
    EXPECT_EQ(Child<QLineEdit>("pLineEditCroppingCoordLeft")->text(), QStringLiteral("3"));
    EXPECT_EQ(Child<QLineEdit>("pLineEditCroppingCoordTop")->text(), QStringLiteral("4"));
    EXPECT_EQ(Child<QLineEdit>("pLineEditCroppingCoordRight")->text(), QStringLiteral("5"));
    EXPECT_EQ(Child<QLineEdit>("pLineEditCroppingCoordBottom")->text(), QStringLiteral("6"));
    // Without an image or with resizing off the size text is empty.
    EXPECT_TRUE(Child<QLabel>("pLabelResizeImageSize")->text().isEmpty());
}

// --------------------------------------------------------------- enabling

struct EnablingRow {
    const char* name;
    // processingMode, redEye, resizeOn, mode, cropping, imageState and selectArea are the window
    // state put in before the update.
    int32_t processingMode;
    int32_t redEye;
    int32_t resizeOn;
    int32_t mode;
    int32_t cropping;
    int32_t imageState;
    int32_t selectArea;
    // Expected: resize group, factor field, pixel field, combos, crop group,
    // crop fields, select button, select-area mode afterwards.
    bool resizeGroup, factor, pixelSize, combos, cropGroup, cropFields, selectButton;
    // The active area selection as it reads after updateControls, which may reset it.
    int32_t selectAreaAfter;
};

class ResizeCroppingEnabling : public ResizeCroppingPanelTest,
                               public ::testing::WithParamInterface<EnablingRow> {};

TEST_P(ResizeCroppingEnabling, FollowsTheWindowState) {
    const EnablingRow& row = GetParam();
    SetProcessingMode(row.processingMode);
    SetRedEyeMode(row.redEye);
    SetImageState(row.imageState);
    Set().ResizeOn = row.resizeOn;
    Set().ResizeFacDetMode = row.mode;
    CropState().cropping = row.cropping;
    // CropSelectionActive returns something assignable, so the test can turn the selection on
    // before the update and read it again after.
    CropSelectionActive() = row.selectArea;
    // The rows trace these rules. The resize group stays enabled unless processing mode is 2.
    // Resize off disables the factor field, pixel field, combos and crop group. Mode 0 enables
    // only the factor field and mode 2 only the pixel field. Crop fields need cropping on. The
    // select button also needs an image and no active selection. Red-eye mode 1 disables
    // everything but the resize group. Processing mode 1 disables the crop group but keeps
    // resizing.
    m_panel->updateControls();
    EXPECT_EQ(Child<QGroupBox>("pGroupBoxResizeOptions")->isEnabled(), row.resizeGroup);
    EXPECT_EQ(Child<QLineEdit>("pLineEditResizeFactor")->isEnabled(), row.factor);
    EXPECT_EQ(Child<QLineEdit>("pLineEditResizeOutputPixelSize")->isEnabled(), row.pixelSize);
    EXPECT_EQ(Child<QComboBox>("pComboBoxResizeMode")->isEnabled(), row.combos);
    EXPECT_EQ(Child<QComboBox>("pComboBoxResamplingMethod")->isEnabled(), row.combos);
    EXPECT_EQ(Child<QGroupBox>("pGroupBoxCroppingOptions")->isEnabled(), row.cropGroup);
    for (const char* field : {"pLineEditCroppingCoordLeft", "pLineEditCroppingCoordTop",
                              "pLineEditCroppingCoordRight", "pLineEditCroppingCoordBottom"})
        EXPECT_EQ(Child<QLineEdit>(field)->isEnabled(), row.cropFields) << field;
    EXPECT_EQ(Child<QPushButton>("pButtonSelectArea")->isEnabled(), row.selectButton);
    // The update turns the selection off when cropping is off or processing mode is 1. The mouse
    // label shows its text only while the selection stays active.
    EXPECT_EQ(CropSelectionActive(), row.selectAreaAfter);
    EXPECT_EQ(Child<QLabel>("pLabelSelectAreaMouse")->text(),
              row.selectAreaAfter != 0 ? QStringLiteral("Area selectable with mouse") : QString());
}

INSTANTIATE_TEST_SUITE_P(
    States, ResizeCroppingEnabling,
    ::testing::Values(
        // name, processing, red eye, resizeOn, mode, cropping, image, select | expected
        EnablingRow{"ResizeOff", 0, 0, 0, 0, 0, 1, 0, true, false, false, false, false, false, false, 0},
        EnablingRow{"FactorMode", 0, 0, 1, 0, 0, 1, 0, true, true, false, true, true, false, false, 0},
        EnablingRow{"PixelMode", 0, 0, 1, 2, 0, 1, 0, true, false, true, true, true, false, false, 0},
        EnablingRow{"Cropping", 0, 0, 1, 0, 1, 1, 0, true, true, false, true, true, true, true, 0},
        EnablingRow{"CroppingWithoutImage", 0, 0, 1, 0, 1, 0, 0, true, true, false, true, true, true, false,
                    0},
        EnablingRow{"SelectingArea", 0, 0, 1, 0, 1, 1, 1, true, true, false, true, true, true, false, 1},
        EnablingRow{"SelectingEndsWithCroppingOff", 0, 0, 1, 0, 0, 1, 1, true, true, false, true, true, false,
                    false, 0},
        EnablingRow{"BatchSelectedKeepsResizing", 1, 0, 1, 0, 1, 1, 1, true, true, false, true, false, false,
                    false, 0},
        EnablingRow{"BatchRunning", 2, 0, 1, 0, 1, 1, 0, false, false, false, false, false, false, false, 0},
        EnablingRow{"RedEyeMarking", 0, 1, 1, 0, 1, 1, 0, true, false, false, false, false, false, false, 0}),
    [](const ::testing::TestParamInfo<EnablingRow>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- group boxes

TEST_F(ResizeCroppingPanelTest, SettingAGroupToItsStoredValueEmitsNothing) {
    // Both groups are stored as checked and updated twice, so they already show checked. Setting
    // them to checked again changes nothing. The empty list also shows that neither update emitted
    // anything.
    Set().ResizeOn = 1;
    CropState().cropping = 1;
    m_panel->updateControls();
    m_panel->updateControls();
    Child<QGroupBox>("pGroupBoxResizeOptions")->setChecked(true);
    Child<QGroupBox>("pGroupBoxCroppingOptions")->setChecked(true);
    EXPECT_TRUE(m_signals.isEmpty()) << m_signals.join(QStringLiteral(",")).toStdString();
}

TEST_F(ResizeCroppingPanelTest, CheckingResizeStoresItAndTheResamplingMethod) {
    // ResizeMode 3 in the set and 0 in the crop state differ, so the test can show that checking
    // the group copies the set's resampling method into the crop state. It also turns resizing on
    // and reports only ItemChanged.
    Set().ResizeOn = 0;
    Set().ResizeMode = 3;
    CropState().resizeMode = 0;
    m_panel->updateControls();
    Child<QGroupBox>("pGroupBoxResizeOptions")->setChecked(true);
    EXPECT_EQ(Set().ResizeOn, 1);
    EXPECT_EQ(CropState().resizeMode, 3);
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("ItemChanged")});
}

TEST_F(ResizeCroppingPanelTest, UncheckingCroppingClearsTheFlag) {
    Set().ResizeOn = 1;
    CropState().cropping = 1;
    m_panel->updateControls();
    // Unchecking the crop group clears the crop flag and reports ItemChanged, the same signal as
    // checking the resize group.
    Child<QGroupBox>("pGroupBoxCroppingOptions")->setChecked(false);
    EXPECT_EQ(CropState().cropping, 0);
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("ItemChanged")});
}

TEST_F(ResizeCroppingPanelTest, ResamplingMethodGoesIntoSetAndState) {
    // A resampling method chosen in the combo goes to both the set and the crop state. It reports
    // UpdateDisplay, not the ItemChanged the group boxes report.
    Child<QComboBox>("pComboBoxResamplingMethod")->setCurrentIndex(4);
    EXPECT_EQ(Set().ResizeMode, 4);
    EXPECT_EQ(CropState().resizeMode, 4);
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("UpdateDisplay")});
}

TEST_F(ResizeCroppingPanelTest, SelectAreaIsReported) {
    // Resizing on, cropping on and an image are all set up because, per the enabling rows, the
    // button is disabled without them. A disabled QPushButton ignores click(), so no signal would
    // be recorded.
    Set().ResizeOn = 1;
    CropState().cropping = 1;
    SetImageState(1);
    m_panel->updateControls();
    Child<QPushButton>("pButtonSelectArea")->click();
    EXPECT_EQ(m_signals, QStringList{QStringLiteral("SelectArea")});
}

// ------------------------------------------------------------ translation

TEST_F(ResizeCroppingPanelTest, RetranslateRefillsTheCombosWithoutReportingAnything) {
    // Mode 3 and method 2 are distinct values, so the test can show that the refill restores each
    // combo's own index. It also leaves every stored value unchanged and emits no signal while the
    // items are replaced.
    Set().ResizeFacDetMode = 3;
    Settings().resizeCropping.resizeMode = 3;
    CropState().resizeMode = 2;
    m_panel->updateControls();
    m_signals.clear();
    m_panel->retranslate();

    QComboBox* mode = Child<QComboBox>("pComboBoxResizeMode");
    QStringList modeItems;
    for (int i = 0; i < mode->count(); ++i) modeItems << mode->itemText(i);
    EXPECT_EQ(modeItems,
              (QStringList{QStringLiteral("Resampling Factor"), QStringLiteral("Small Side [Pixel]"),
                           QStringLiteral("Image Width [Pixel]"), QStringLiteral("Image Height [Pixel]")}));
    QComboBox* method = Child<QComboBox>("pComboBoxResamplingMethod");
    QStringList methodItems;
    for (int i = 0; i < method->count(); ++i) methodItems << method->itemText(i);
    EXPECT_EQ(methodItems, (QStringList{QStringLiteral("Default"), QStringLiteral("Bicubic"),
                                        QStringLiteral("Biquadratic"), QStringLiteral("Bilinear"),
                                        QStringLiteral("Nearest Neighbor")}));
    EXPECT_EQ(mode->currentIndex(), 3);
    EXPECT_EQ(method->currentIndex(), 2);
    EXPECT_TRUE(m_signals.isEmpty()) << m_signals.join(QStringLiteral(",")).toStdString();
    EXPECT_EQ(Set().ResizeFacDetMode, 3);
    EXPECT_EQ(Settings().resizeCropping.resizeMode, 3);
    EXPECT_EQ(CropState().resizeMode, 2);
    // The tooltip is compared character for character, including the double space after the equals
    // sign.
    EXPECT_EQ(Child<QLineEdit>("pLineEditResizeFactor")->toolTip(),
              QStringLiteral("Specify the factor, the image will be resized (1.0 =  same size)"));
}

TEST_F(ResizeCroppingPanelTest, FormHasItsNamesAndSize) {
    EXPECT_EQ(m_panel->objectName(), QStringLiteral("CWidgetResizeCroppingClass"));
    EXPECT_EQ(m_panel->windowTitle(), QStringLiteral("CWidgetResizeCropping"));
    // The form's size is fixed at 414 by 444.
    EXPECT_EQ(m_panel->size(), QSize(414, 444));
    EXPECT_TRUE(Child<QGroupBox>("pGroupBoxResizeOptions")->isCheckable());
    EXPECT_TRUE(Child<QGroupBox>("pGroupBoxCroppingOptions")->isCheckable());
    EXPECT_EQ(Child<QLabel>("pLabelSelectAreaMouse")->minimumWidth(), 100);
    EXPECT_TRUE(Child<QLabel>("pLabelResizeImageSize")->wordWrap());
    // The factor field has no validator, so any text can be committed. Parsing and clamping happen
    // in the panel's handler, as the typed-value tests show.
    EXPECT_EQ(Child<QLineEdit>("pLineEditResizeFactor")->validator(), nullptr);
}

}  // namespace
