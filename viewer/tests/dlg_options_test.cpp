// The options dialog: its form, showing and handing back every setting, the
// panel-column editing with what it refuses, and the checks of typed values
// behind Ok.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/modal_answerer.h"
#include "viewer/config/dlg_options.h"
#include "viewer/shell/texts.h"

namespace {

using viewer_testing::ModalAnswerer;

// Looks up a child widget by object name. When no widget of type T has that name, it records a
// non-fatal failure that names it and still returns nullptr, so the caller decides whether to
// stop.
template <typename T>
T* Find(const QObject& dialog, const std::string& name) {
    T* widget = dialog.findChild<T*>(QString::fromStdString(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QLineEdit* Edit(const QObject& dialog, const std::string& name) { return Find<QLineEdit>(dialog, name); }
// Uses QAbstractButton, so push buttons, check boxes and radio buttons can all be clicked and
// queried through this one helper.
QAbstractButton* Button(const QObject& dialog, const std::string& name) {
    return Find<QAbstractButton>(dialog, name);
}

// Runs a slot as its button's click would, also while the button is
// disabled, so the slot's own refusals are seen.
void RunClickSlot(CDlgOptions& dialog, const std::string& button) {
    // Builds the name under Qt's auto-connect pattern, on_<objectName>_clicked. invokeMethod with
    // DirectConnection calls the slot at once and ignores whether the button is enabled. The
    // ASSERT fails if no invokable slot of that name exists.
    const std::string slot = "on_" + button + "_clicked";
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, slot.c_str(), Qt::DirectConnection)) << slot;
}

// Builds a tab list in the given order, one default item per id, each with its position as its tab
// index. For example, {ManualCorrections, EnhParams} gives tab indices 0 and 1.
CTabItemList Column(const std::vector<int32_t>& ids) {
    CTabItemList list;
    for (size_t i = 0; i < ids.size(); ++i) {
        // DefaultTabItem supplies the rest of each item's fields, so the cases below only need to
        // name the ids.
        CTabItem item = DefaultTabItem(ids[i]);
        item.setTabIndex(int32_t(i));
        list.append(item);
    }
    return list;
}

// Reads the ids back in list order. at() fills an out parameter rather than returning the item.
std::vector<int32_t> Ids(const CTabItemList& list) {
    std::vector<int32_t> ids;
    for (int i = 0; i < list.size(); ++i) {
        CTabItem item;
        list.at(i, item);
        ids.push_back(item.id());
    }
    return ids;
}

// Maps ids to their CTexts titles, which are the rows the dialog's list widgets are expected to
// show for them.
QStringList Titles(const std::vector<int32_t>& ids) {
    QStringList titles;
    for (int32_t id : ids) titles << CTexts::title(id);
    return titles;
}

// Collects a list widget's rows top to bottom as plain texts, for direct comparison with Titles().
QStringList Rows(const QListWidget& list) {
    QStringList rows;
    for (int i = 0; i < list.count(); ++i) rows << list.item(i)->text();
    return rows;
}

class DlgOptionsTest : public ::testing::Test {
  protected:
    // The panel titles must be filled before the dialog builds its lists, and before Titles() is
    // compared against those lists.
    void SetUp() override { CTexts::retranslate(); }
};

// ---------------------------------------------------------------- form

// The category list is wide enough for its longest entry: the German
// categories are longer than the form's width allows.
TEST_F(DlgOptionsTest, CategoryListFitsItsLongestEntryInGerman) {
    QTranslator german;
    // The German catalogue is loaded from the test executable's folder. If the .qm file is not
    // there, the test fails instead of skipping.
    ASSERT_TRUE(german.load(QStringLiteral("ziridaviewer_de"), QCoreApplication::applicationDirPath()));
    // The translator is installed before the dialog is built, so the form's texts are German when
    // the list's width is computed.
    QCoreApplication::installTranslator(&german);
    {
        // Scoping the dialog in this block destroys it before the translator is removed.
        CDlgOptions dialog;
        auto* list = Find<QListWidget>(dialog, "pListWidgetsOptionCategories");
        ASSERT_NE(list, nullptr);
        // Confirms the translation took effect; with the English texts the width check below would
        // prove nothing.
        EXPECT_NE(list->item(0)->text(), QStringLiteral("Display"));
        // The minimum width must cover the widest row's hint plus the frame on both sides, hence
        // the factor 2.
        EXPECT_GE(list->minimumWidth(), list->sizeHintForColumn(0) + 2 * list->frameWidth());
        EXPECT_GE(list->maximumWidth(), list->minimumWidth());
    }
    // The translator is a stack object, so it must be removed here. Otherwise later tests in the
    // same process would see German texts or a destroyed translator.
    QCoreApplication::removeTranslator(&german);
}

TEST_F(DlgOptionsTest, TitleSizeCategoriesAndPages) {
    CDlgOptions dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZIRIDA Viewer Configuration"));
    // The dialog opens at this fixed size, 799 by 650 pixels.
    EXPECT_EQ(dialog.size(), QSize(799, 650));

    auto* categories = Find<QListWidget>(dialog, "pListWidgetsOptionCategories");
    auto* pages = Find<QStackedWidget>(dialog, "pStackedWidgetOptions");
    ASSERT_TRUE(categories && pages);
    const QStringList texts = {"Display", "Resize / Cropping", "Save Image", "Batch Processing",
                               "Miscellaneous"};
    const QStringList names = {"OptionsDisplay", "OptionsResizeCropping", "OptionsSaveImage",
                               "OptionsBatchProcessing", "OptionsMiscellaneous"};
    EXPECT_EQ(Rows(*categories), texts);
    ASSERT_EQ(pages->count(), names.size());
    EXPECT_EQ(categories->currentRow(), 0);
    EXPECT_EQ(pages->currentIndex(), 0);
    // The rows are visited out of order, so each step really changes the page. Category row n must
    // show stacked page n, whose object name is checked against the expected page name.
    for (int row : {3, 1, 4, 2, 0}) {
        categories->setCurrentRow(row);
        EXPECT_EQ(pages->widget(row)->objectName(), names.at(row));
        EXPECT_EQ(pages->currentIndex(), row) << texts.at(row).toStdString();
    }

    auto* style = Find<QComboBox>(dialog, "pComboBoxBackgroundStyle");
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(style->count(), 2);
    EXPECT_EQ(style->itemText(0), QStringLiteral("Gray"));
    EXPECT_EQ(style->itemText(1), QStringLiteral("Dark"));
    // With default settings the background-style group starts disabled, while the thumbnail group
    // starts enabled.
    EXPECT_FALSE(Find<QGroupBox>(dialog, "pGroupBoxBackgroundStyle")->isEnabled());
    EXPECT_TRUE(Find<QGroupBox>(dialog, "pGroupBoxDisplayThumbnails")->isEnabled());
}

// Expected object name, exact class name and visible text of one widget on the form.
struct WidgetCase {
    const char* name;
    const char* className;
    // The shown text (title of a group box); nullptr where there is none.
    const char* text;
};

class DlgOptionsWidgets : public ::testing::TestWithParam<WidgetCase> {};

TEST_P(DlgOptionsWidgets, ExistWithTheirClassAndText) {
    CDlgOptions dialog;
    const WidgetCase& expected = GetParam();
    QWidget* widget = Find<QWidget>(dialog, expected.name);
    ASSERT_NE(widget, nullptr);
    // The class name must match exactly, so a widget of a different or derived class fails even if
    // it would work.
    EXPECT_STREQ(widget->metaObject()->className(), expected.className);
    // When no text is given, only the widget's presence and class are checked.
    if (expected.text == nullptr) return;
    QString text;
    // Buttons give their text() and group boxes their title(). For any other widget the text stays
    // empty, so a case that gives text for a line edit would fail.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        text = group->title();
    EXPECT_EQ(text, QString::fromUtf8(expected.text));
}

// Each test is named after the widget's object name, which is unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P(
    Form, DlgOptionsWidgets,
    ::testing::Values(
        WidgetCase{"pListWidgetsOptionCategories", "QListWidget", nullptr},
        WidgetCase{"pStackedWidgetOptions", "QStackedWidget", nullptr},
        WidgetCase{"pButtonCancel", "QPushButton", "Cancel"}, WidgetCase{"pButtonOk", "QPushButton", "Ok"},
        WidgetCase{"pGroupBoxBackgroundStyle", "QGroupBox", "Background Style"},
        WidgetCase{"pComboBoxBackgroundStyle", "QComboBox", nullptr},
        WidgetCase{"pCheckBoxOriginalImageInfo", "QCheckBox", "Original Image info"},
        WidgetCase{"pCheckBoxEnhancementResults", "QCheckBox", "Enhancement Results"},
        WidgetCase{"pCheckBoxShowHideTop", "QCheckBox", "Enable Toggle View (Top)"},
        WidgetCase{"pCheckBoxDisplayInfo", "QCheckBox", "Display Image Size and Zoom Info"},
        WidgetCase{"pListWidgetLeftTab", "QListWidget", nullptr},
        WidgetCase{"pListWidgetAvailableItems", "QListWidget", nullptr},
        WidgetCase{"pListWidgetRightTab", "QListWidget", nullptr},
        WidgetCase{"pButtonLeftTabUp", "QPushButton", "Up"},
        WidgetCase{"pButtonLeftTabDown", "QPushButton", "Down"},
        WidgetCase{"pButtonRightTabUp", "QPushButton", "Up"},
        WidgetCase{"pButtonRightTabDown", "QPushButton", "Down"},
        WidgetCase{"pButtonItemsToLeft", "QPushButton", "<"},
        WidgetCase{"pButtonLeftTabRemove", "QPushButton", ">"},
        WidgetCase{"pButtonItemsToRight", "QPushButton", ">"},
        WidgetCase{"pButtonRightTabRemove", "QPushButton", "<"},
        WidgetCase{"pCheckBoxShowHideRight", "QCheckBox", "Enable Toggle View  (Right)"},
        WidgetCase{"pGroupBoxDisplayThumbnails", "QGroupBox", "Display Images as Thumbnails"},
        WidgetCase{"pCheckBoxDisplayImageThumbnails", "QCheckBox", "Display Image Thumbnails"},
        WidgetCase{"pCheckBoxShowHideBottom", "QCheckBox", "Enable Toggle View (Bottom)"},
        WidgetCase{"pButtonDisplaySettingDefaults", "QPushButton", "Display Setting Defaults"},
        WidgetCase{"pRadioButtonResamplingFactor", "QRadioButton", "Specify resampling factor"},
        WidgetCase{"pRadioButtonResamplingSmall", "QRadioButton", "Specify pixel size of small side"},
        WidgetCase{"pRadioButtonResamplingWidth", "QRadioButton", "Specify pixel size of image width"},
        WidgetCase{"pRadioButtonResamplingHeight", "QRadioButton", "Specify pixel size of image height"},
        WidgetCase{"pButtonResizeCroppingDefaults", "QPushButton", "Resize/Cropping Defaults"},
        WidgetCase{"pCheckBoxDifferentDestinationPath", "QCheckBox", "different destination path"},
        WidgetCase{"pLineEditDestinationPath", "QLineEdit", nullptr},
        WidgetCase{"pBuBrowseDestinationPath", "QPushButton", "Browse..."},
        WidgetCase{"pRadioButtonProfileSRgb", "QRadioButton", "sRGB"},
        WidgetCase{"pRadioButtonProfileInput", "QRadioButton",
                   "same as input profile embedded in original image (if any)"},
        WidgetCase{"pRadioButtonProfileOther", "QRadioButton",
                   "other, according to ICC output profile in path, specified below"},
        WidgetCase{"pLineEditOutputProfile", "QLineEdit", nullptr},
        WidgetCase{"pPushButtonBrowseOutputProfile", "QPushButton", "Browse..."},
        WidgetCase{"pLineEditDefaultExtension", "QLineEdit", nullptr},
        WidgetCase{"pLineEditJpegComprQuality", "QLineEdit", nullptr},
        WidgetCase{"pRadioButtonDPIResSaveMode_0", "QRadioButton", "Save always"},
        WidgetCase{"pRadioButtonDPIResSaveMode_1", "QRadioButton", "Save only if DPI data available"},
        WidgetCase{"pRadioButtonDPIResSaveMode_2", "QRadioButton", "Save default DPI to all images"},
        WidgetCase{"pRadioButtonDPIResSaveMode_3", "QRadioButton", "Do not save DPI information"},
        WidgetCase{"pLineEditDPIResolutionSaveDefault", "QLineEdit", nullptr},
        WidgetCase{"pRadioButtonDPIResSaveModeBit3_0", "QRadioButton", "Keep DPI resolution value"},
        WidgetCase{"pRadioButtonDPIResSaveModeBit3_1", "QRadioButton", "Keep image size in cm / inch"},
        WidgetCase{"pButtonSaveOptionsDefaults", "QPushButton", "Save Options Defaults"},
        WidgetCase{"pCheckBoxModeBatchProcessing", "QCheckBox", "Enable Batch Processing"},
        WidgetCase{"pCheckBoxSaveImagesBatchProcessing", "QCheckBox", "Save Images in Batch Processing mode"},
        WidgetCase{"pButtonBatchProcessingDefaults", "QPushButton", "Batch Processing Defaults"},
        WidgetCase{"pCheckBoxWriteExcelFiles", "QCheckBox", "Write Excel-readable result files"},
        WidgetCase{"pButtonMiscellaneousDefaults", "QPushButton", "Miscellaneous Defaults"},
        WidgetCase{"pLineEditManualCorrStepRGB", "QLineEdit", nullptr},
        WidgetCase{"pLineEditManualCorrStepContrast", "QLineEdit", nullptr},
        WidgetCase{"pLineEditManualCorrStepSaturation", "QLineEdit", nullptr},
        WidgetCase{"pLineEditManualCorrStepShadow", "QLineEdit", nullptr},
        WidgetCase{"pLineEditMonochromeToneR", "QLineEdit", nullptr},
        WidgetCase{"pLineEditMonochromeToneG", "QLineEdit", nullptr},
        WidgetCase{"pLineEditMonochromeToneB", "QLineEdit", nullptr}),
    [](const ::testing::TestParamInfo<WidgetCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------- round trip

// Settings with every value the dialog shows away from its default.
CViewerSettings UnusualSettings() {
    // Starts from default settings and changes every field the dialog shows, so a field the dialog
    // drops or resets would differ in the round trip.
    CViewerSettings settings;
    CDisplaySettings& display = settings.display;
    display.dispStyle = 1;
    display.showTopBar = true;
    display.showBottomBar = false;
    display.showRightBar = true;
    display.dispOriginalImageInfo = false;
    display.dispEnhancementResults = true;
    display.dispDisplayInfo = false;
    display.dispImageThumbnails = true;
    display.leftTabList = Column({ManualCorrections, EnhParams});
    // Open flags are set on one item per column, so the round trip also checks that each item's
    // open state is kept.
    display.leftTabList.setItemOpen(EnhParams, true);
    display.rightTabList = Column({DisplayMode, ImageNavigator});
    display.rightTabList.setItemOpen(ImageNavigator, true);
    settings.resizeCropping.resizeMode = 2;
    CSaveOptions& save = settings.saveOptions;
    save.usesavepath = 1;
    // The paths contain spaces, so they must come back as whole strings.
    save.savepath = QStringLiteral("/tmp/saved images");
    save.defaultextension = QStringLiteral("_better");
    save.jpegQuality = 77;
    // 300.125 has three decimals and is exact in binary, so any rounding of the shown text to two
    // decimals would change it.
    save.dpiResolution = 300.125;
    // Per the radio table below, value 5 shows pRadioButtonDPIResSaveMode_1 together with
    // pRadioButtonDPIResSaveModeBit3_1.
    save.dpiSaveMode = 5;
    save.outputColorSpace = 2;
    save.outputProfilePath = QStringLiteral("/profiles/wide gamut.icc");
    settings.batchProcessing.supportBatchProcMode = false;
    settings.batchProcessing.savebatchproc = false;
    CMiscellaneousSettings& misc = settings.miscellaneous;
    misc.writeResultFiles = 1;
    misc.manualCorrRGBStep = 0.125;
    misc.manualCorrContrastStep = 0.3;
    // One third has no finite decimal form, so it only comes back equal if the dialog keeps more
    // digits than it shows.
    misc.manualCorrSaturationStep = 1.0 / 3.0;
    misc.manualCorrShadowStep = 0.45;
    misc.monochromeToneR = 0.333;
    // A negative tone value checks that the sign survives display and parsing.
    misc.monochromeToneG = -0.0625;
    misc.monochromeToneB = 1.5;
    return settings;
}

// Compares the ids in order first. The ASSERT stops on a mismatch, so the loop never pairs
// different items. The open flags are then compared position by position.
void ExpectSameOpenFlags(const CTabItemList& got, const CTabItemList& expected) {
    ASSERT_EQ(Ids(got), Ids(expected));
    for (int i = 0; i < got.size(); ++i) {
        CTabItem a, b;
        got.at(i, a);
        expected.at(i, b);
        EXPECT_EQ(a.isOpen(), b.isOpen()) << a.id();
    }
}

// The dialog must return every value it shows and leave alone every field it does not show.
TEST_F(DlgOptionsTest, HandsBackEveryValueItShowsAndLeavesTheRestAlone) {
    const CViewerSettings in = UnusualSettings();
    CDlgOptions dialog;
    dialog.setSettings(in);

    // out is pre-filled with fields the dialog does not show, so getSettings must leave them as
    // set rather than overwrite them with defaults.
    CViewerSettings out;
    out.imagesPath = QStringLiteral("/photos");
    out.language = 2;
    out.mode = 1;
    out.displaymode = 4;
    out.alphaMode = 2;
    out.supportedModes.hideManualCorrections = true;
    out.resizeCroppingState.cropLeft = 17;
    // getSettings reports success here, so every value in the form was accepted when read back.
    ASSERT_TRUE(dialog.getSettings(out));

    EXPECT_EQ(out.display.dispStyle, 1);
    EXPECT_EQ(out.display.showTopBar, true);
    EXPECT_EQ(out.display.showBottomBar, false);
    EXPECT_EQ(out.display.showRightBar, true);
    EXPECT_EQ(out.display.dispOriginalImageInfo, false);
    EXPECT_EQ(out.display.dispEnhancementResults, true);
    EXPECT_EQ(out.display.dispDisplayInfo, false);
    EXPECT_EQ(out.display.dispImageThumbnails, true);
    ExpectSameOpenFlags(out.display.leftTabList, in.display.leftTabList);
    ExpectSameOpenFlags(out.display.rightTabList, in.display.rightTabList);
    // The master list is not edited by the form, but it must come back with the same ids in the
    // same order.
    EXPECT_EQ(Ids(out.display.masterList), Ids(in.display.masterList));
    EXPECT_EQ(out.resizeCropping.resizeMode, 2);
    EXPECT_EQ(out.saveOptions.usesavepath, 1);
    EXPECT_EQ(out.saveOptions.savepath, in.saveOptions.savepath);
    EXPECT_EQ(out.saveOptions.defaultextension, in.saveOptions.defaultextension);
    EXPECT_EQ(out.saveOptions.jpegQuality, 77);
    EXPECT_EQ(out.saveOptions.dpiResolution, 300.125);
    EXPECT_EQ(out.saveOptions.dpiSaveMode, 5);
    EXPECT_EQ(out.saveOptions.outputColorSpace, 2);
    EXPECT_EQ(out.saveOptions.outputProfilePath, in.saveOptions.outputProfilePath);
    EXPECT_FALSE(out.batchProcessing.supportBatchProcMode);
    EXPECT_FALSE(out.batchProcessing.savebatchproc);
    // Shown and handed back without rounding.
    const CMiscellaneousSettings& misc = out.miscellaneous;
    EXPECT_EQ(misc.writeResultFiles, 1);
    EXPECT_EQ(misc.manualCorrRGBStep, 0.125);
    EXPECT_EQ(misc.manualCorrContrastStep, 0.3);
    EXPECT_EQ(misc.manualCorrSaturationStep, 1.0 / 3.0);
    EXPECT_EQ(misc.manualCorrShadowStep, 0.45);
    EXPECT_EQ(misc.monochromeToneR, 0.333);
    EXPECT_EQ(misc.monochromeToneG, -0.0625);
    EXPECT_EQ(misc.monochromeToneB, 1.5);

    // These fields are absent from the form, so they must still hold the values set before
    // getSettings.
    EXPECT_EQ(out.imagesPath, QStringLiteral("/photos"));
    EXPECT_EQ(out.language, 2);
    EXPECT_EQ(out.mode, 1);
    EXPECT_EQ(out.displaymode, 4);
    EXPECT_EQ(out.alphaMode, 2);
    EXPECT_TRUE(out.supportedModes.hideManualCorrections);
    EXPECT_EQ(out.resizeCroppingState.cropLeft, 17);
}

// One mode combination: the stored values, the four radio buttons expected checked, and the values
// that getSettings must return.
struct ModeCase {
    const char* name;
    int32_t resizeMode, dpiSaveMode, colorSpace;
    // The radio buttons shown checked.
    const char *resizeRadio, *dpiRadio, *resamplingRadio, *colorRadio;
    // The values handed back.
    int32_t resizeBack, dpiBack, colorBack;
};

class DlgOptionsModes : public ::testing::TestWithParam<ModeCase> {
  protected:
    void SetUp() override { CTexts::retranslate(); }
};

TEST_P(DlgOptionsModes, ShowTheirRadioButtonAndComeBack) {
    const ModeCase& c = GetParam();
    CViewerSettings settings;
    settings.resizeCropping.resizeMode = c.resizeMode;
    settings.saveOptions.dpiSaveMode = c.dpiSaveMode;
    settings.saveOptions.outputColorSpace = c.colorSpace;
    CDlgOptions dialog;
    dialog.setSettings(settings);
    // All four radio groups are checked against one settings object, so one setting must not
    // change another group's choice.
    for (const char* radio : {c.resizeRadio, c.dpiRadio, c.resamplingRadio, c.colorRadio})
        EXPECT_TRUE(Button(dialog, radio)->isChecked()) << radio;

    CViewerSettings out;
    // The return value is not checked. Only the mode values read back are compared.
    dialog.getSettings(out);
    EXPECT_EQ(out.resizeCropping.resizeMode, c.resizeBack);
    EXPECT_EQ(out.saveOptions.dpiSaveMode, c.dpiBack);
    EXPECT_EQ(out.saveOptions.outputColorSpace, c.colorBack);
}

// Values 4 and 5 show the dpi mode 0 or 1 radio together with pRadioButtonDPIResSaveModeBit3_1,
// and come back unchanged. Out-of-range values (9) show the first radio of each group and come
// back as 0.
INSTANTIATE_TEST_SUITE_P(
    Radios, DlgOptionsModes,
    ::testing::Values(
        ModeCase{"FactorAlwaysSRgb", 0, 0, 0, "pRadioButtonResamplingFactor", "pRadioButtonDPIResSaveMode_0",
                 "pRadioButtonDPIResSaveModeBit3_0", "pRadioButtonProfileSRgb", 0, 0, 0},
        ModeCase{"SmallIfAvailableInput", 1, 1, 1, "pRadioButtonResamplingSmall",
                 "pRadioButtonDPIResSaveMode_1", "pRadioButtonDPIResSaveModeBit3_0",
                 "pRadioButtonProfileInput", 1, 1, 1},
        ModeCase{"WidthDefaultDpiOther", 2, 2, 2, "pRadioButtonResamplingWidth",
                 "pRadioButtonDPIResSaveMode_2", "pRadioButtonDPIResSaveModeBit3_0",
                 "pRadioButtonProfileOther", 2, 2, 2},
        ModeCase{"HeightNoDpi", 3, 3, 0, "pRadioButtonResamplingHeight", "pRadioButtonDPIResSaveMode_3",
                 "pRadioButtonDPIResSaveModeBit3_0", "pRadioButtonProfileSRgb", 3, 3, 0},
        ModeCase{"AlwaysKeepingSize", 0, 4, 1, "pRadioButtonResamplingFactor", "pRadioButtonDPIResSaveMode_0",
                 "pRadioButtonDPIResSaveModeBit3_1", "pRadioButtonProfileInput", 0, 4, 1},
        ModeCase{"IfAvailableKeepingSize", 1, 5, 2, "pRadioButtonResamplingSmall",
                 "pRadioButtonDPIResSaveMode_1", "pRadioButtonDPIResSaveModeBit3_1",
                 "pRadioButtonProfileOther", 1, 5, 2},
        ModeCase{"UnknownValuesShowTheFirstChoice", 9, 9, 9, "pRadioButtonResamplingFactor",
                 "pRadioButtonDPIResSaveMode_0", "pRadioButtonDPIResSaveModeBit3_0",
                 "pRadioButtonProfileSRgb", 0, 0, 0}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Starting from dpiSaveMode 5, both the Bit3 choice and the default-DPI edit are enabled.
TEST_F(DlgOptionsTest, FixedDpiModesIgnoreTheResamplingChoice) {
    CViewerSettings settings;
    settings.saveOptions.dpiSaveMode = 5;
    CDlgOptions dialog;
    dialog.setSettings(settings);
    EXPECT_TRUE(Button(dialog, "pRadioButtonDPIResSaveModeBit3_1")->isEnabled());
    EXPECT_TRUE(Edit(dialog, "pLineEditDPIResolutionSaveDefault")->isEnabled());

    // Choosing mode 3 returns exactly 3, so the Bit3 part of 5 is dropped. Mode 3 also disables
    // both Bit3 radios and the default-DPI edit.
    Button(dialog, "pRadioButtonDPIResSaveMode_3")->click();
    CViewerSettings out;
    dialog.getSettings(out);
    EXPECT_EQ(out.saveOptions.dpiSaveMode, 3);
    EXPECT_FALSE(Button(dialog, "pRadioButtonDPIResSaveModeBit3_0")->isEnabled());
    EXPECT_FALSE(Button(dialog, "pRadioButtonDPIResSaveModeBit3_1")->isEnabled());
    EXPECT_FALSE(Edit(dialog, "pLineEditDPIResolutionSaveDefault")->isEnabled());

    // Mode 2 still returns no Bit3 part and keeps the Bit3 radios disabled, but enables the
    // default-DPI edit again.
    Button(dialog, "pRadioButtonDPIResSaveMode_2")->click();
    dialog.getSettings(out);
    EXPECT_EQ(out.saveOptions.dpiSaveMode, 2);
    EXPECT_FALSE(Button(dialog, "pRadioButtonDPIResSaveModeBit3_1")->isEnabled());
    EXPECT_TRUE(Edit(dialog, "pLineEditDPIResolutionSaveDefault")->isEnabled());
}

// Each browse button is enabled only while its choice is active: the different-destination check
// box, or the "other" output profile radio.
TEST_F(DlgOptionsTest, BrowseButtonsFollowTheirChoice) {
    CViewerSettings settings;
    CDlgOptions dialog;
    dialog.setSettings(settings);
    QAbstractButton* destination = Button(dialog, "pBuBrowseDestinationPath");
    QAbstractButton* profile = Button(dialog, "pPushButtonBrowseOutputProfile");
    // Default settings start with both choices inactive, so both browse buttons start disabled.
    EXPECT_FALSE(destination->isEnabled());
    EXPECT_FALSE(profile->isEnabled());
    Button(dialog, "pCheckBoxDifferentDestinationPath")->click();
    EXPECT_TRUE(destination->isEnabled());
    Button(dialog, "pRadioButtonProfileOther")->click();
    EXPECT_TRUE(profile->isEnabled());
    // Switching from "other" to the input profile disables the profile browse button again.
    Button(dialog, "pRadioButtonProfileInput")->click();
    EXPECT_FALSE(profile->isEnabled());
}

// The bottom toggle shows only while thumbnails are shown. The top toggle shows while
// original-image info or enhancement results, or both, are shown.
TEST_F(DlgOptionsTest, ToggleViewsShowOnlyWithTheirFields) {
    CViewerSettings settings;
    settings.display.dispImageThumbnails = false;
    settings.display.dispOriginalImageInfo = false;
    settings.display.dispEnhancementResults = false;
    CDlgOptions dialog;
    dialog.setSettings(settings);
    QWidget* bottom = Button(dialog, "pCheckBoxShowHideBottom");
    QWidget* top = Button(dialog, "pCheckBoxShowHideTop");
    EXPECT_TRUE(bottom->isHidden());
    EXPECT_TRUE(top->isHidden());

    Button(dialog, "pCheckBoxDisplayImageThumbnails")->click();
    EXPECT_FALSE(bottom->isHidden());
    Button(dialog, "pCheckBoxEnhancementResults")->click();
    EXPECT_FALSE(top->isHidden());
    Button(dialog, "pCheckBoxOriginalImageInfo")->click();
    // Original info is now on and enhancement results off, so the top toggle stays visible. The
    // next click turns off the last of the two, and the toggle hides.
    Button(dialog, "pCheckBoxEnhancementResults")->click();
    EXPECT_FALSE(top->isHidden());
    Button(dialog, "pCheckBoxOriginalImageInfo")->click();
    EXPECT_TRUE(top->isHidden());
    Button(dialog, "pCheckBoxDisplayImageThumbnails")->click();
    EXPECT_TRUE(bottom->isHidden());
}

// Each defaults button resets only its own group. The checks after each click confirm that values
// from other groups keep their unusual settings.
TEST_F(DlgOptionsTest, DefaultButtonsRestoreTheirGroupOnly) {
    const CViewerSettings unusual = UnusualSettings();
    const CViewerSettings defaults;
    CDlgOptions dialog;
    dialog.setSettings(unusual);
    CViewerSettings out;

    Button(dialog, "pButtonMiscellaneousDefaults")->click();
    dialog.getSettings(out);
    EXPECT_EQ(out.miscellaneous.writeResultFiles, 0);
    EXPECT_EQ(out.miscellaneous.manualCorrRGBStep, 0.05);
    EXPECT_EQ(out.miscellaneous.manualCorrShadowStep, 0.2);
    EXPECT_EQ(out.miscellaneous.monochromeToneB, -0.2);
    // The misc defaults must not touch the save options, so the JPEG quality is still the unusual
    // 77.
    EXPECT_EQ(out.saveOptions.jpegQuality, 77);

    Button(dialog, "pButtonBatchProcessingDefaults")->click();
    dialog.getSettings(out);
    EXPECT_TRUE(out.batchProcessing.supportBatchProcMode);
    EXPECT_TRUE(out.batchProcessing.savebatchproc);

    Button(dialog, "pButtonResizeCroppingDefaults")->click();
    dialog.getSettings(out);
    EXPECT_EQ(out.resizeCropping.resizeMode, 0);
    // The resize defaults reset resizeMode to 0 and leave the DPI save mode at its unusual 5.
    EXPECT_EQ(out.saveOptions.dpiSaveMode, 5);

    // The save defaults give no destination path, quality 95, 72 DPI, mode 0 with the first colour
    // space, and no profile path.
    Button(dialog, "pButtonSaveOptionsDefaults")->click();
    dialog.getSettings(out);
    EXPECT_EQ(out.saveOptions.usesavepath, 0);
    EXPECT_TRUE(out.saveOptions.savepath.isEmpty());
    EXPECT_EQ(out.saveOptions.defaultextension, QStringLiteral("_zirida"));
    EXPECT_EQ(out.saveOptions.jpegQuality, 95);
    EXPECT_EQ(out.saveOptions.dpiResolution, 72.0);
    EXPECT_EQ(out.saveOptions.dpiSaveMode, 0);
    EXPECT_EQ(out.saveOptions.outputColorSpace, 0);
    EXPECT_TRUE(out.saveOptions.outputProfilePath.isEmpty());
    // The display columns are outside the save group, so the left column keeps its unusual ids.
    EXPECT_EQ(Ids(out.display.leftTabList), Ids(unusual.display.leftTabList));
}

// The display defaults rebuild the panel columns and bar switches below, but keep the chosen
// dispStyle.
TEST_F(DlgOptionsTest, DisplayDefaultsRestoreTheLayoutOfTheSettingsScreenAndKeepTheStyle) {
    CViewerSettings settings;
    settings.display.screenWidth = 1400;
    settings.display.setDefaultLayout(1399);
    settings.display.dispStyle = 1;
    CDlgOptions dialog;
    dialog.setSettings(settings);
    Button(dialog, "pButtonDisplaySettingDefaults")->click();

    CViewerSettings out;
    dialog.getSettings(out);
    EXPECT_EQ(Ids(out.display.leftTabList), (std::vector<int32_t>{EnhParams, ProcessInfo}));
    EXPECT_EQ(Ids(out.display.rightTabList),
              (std::vector<int32_t>{ImageNavigator, ResizeCropping, DisplayMode, ManualCorrections}));
    EXPECT_TRUE(out.display.showTopBar && out.display.showBottomBar && out.display.showRightBar);
    EXPECT_TRUE(out.display.dispImageThumbnails);
    EXPECT_EQ(out.display.dispStyle, 1);
    // The list widgets must show the new layout too, not only the settings read back from them.
    EXPECT_EQ(Rows(*Find<QListWidget>(dialog, "pListWidgetRightTab")),
              Titles({ImageNavigator, ResizeCropping, DisplayMode, ManualCorrections}));
    // The available list then holds exactly the panels that are in neither column.
    EXPECT_EQ(Rows(*Find<QListWidget>(dialog, "pListWidgetAvailableItems")),
              Titles({OriginalImageInfo, EnhancementResults}));
}

// ------------------------------------------------------------ tab lists

struct Step {
    // The list widget whose row is selected first, and the row.
    const char* list;
    // Row made current before the click; -1 clears the selection.
    int row;
    // The slot run as that button's click.
    const char* button;
};

// A start layout, a series of clicks, and the expected result: both columns, the available list,
// and the state of the buttons afterwards.
struct TabEditCase {
    const char* name;
    std::vector<int32_t> left, right;
    std::vector<Step> steps;
    std::vector<int32_t> leftAfter, rightAfter, availableAfter;
    // The column the last step worked on: its selected row and whether its
    // up, down and remove buttons are enabled; then the two transfer
    // buttons.
    const char* column;
    int selected;
    bool up, down, remove, toLeft, toRight;
};

class DlgOptionsTabEdits : public ::testing::TestWithParam<TabEditCase> {
  protected:
    void SetUp() override { CTexts::retranslate(); }
};

TEST_P(DlgOptionsTabEdits, ChangeTheListsAndButtons) {
    const TabEditCase& c = GetParam();
    CViewerSettings settings;
    settings.display.leftTabList = Column(c.left);
    settings.display.rightTabList = Column(c.right);
    CDlgOptions dialog;
    dialog.setSettings(settings);
    for (const Step& step : c.steps) {
        // setCurrentRow runs the selection handlers, which is what sets the buttons' enabled state
        // before the slot runs.
        Find<QListWidget>(dialog, step.list)->setCurrentRow(step.row);
        // The slot runs even when its button is disabled, so refusals made inside the slot itself
        // are tested.
        RunClickSlot(dialog, step.button);
    }

    CViewerSettings out;
    dialog.getSettings(out);
    EXPECT_EQ(Ids(out.display.leftTabList), c.leftAfter);
    EXPECT_EQ(Ids(out.display.rightTabList), c.rightAfter);
    // The widgets' rows must match the lists handed back, so the form and the settings cannot
    // drift apart.
    EXPECT_EQ(Rows(*Find<QListWidget>(dialog, "pListWidgetLeftTab")), Titles(c.leftAfter));
    EXPECT_EQ(Rows(*Find<QListWidget>(dialog, "pListWidgetRightTab")), Titles(c.rightAfter));
    EXPECT_EQ(Rows(*Find<QListWidget>(dialog, "pListWidgetAvailableItems")), Titles(c.availableAfter));

    const std::string side = c.column;
    // The side name builds the widget names, for example "Left" gives pListWidgetLeftTab and
    // pButtonLeftTabUp.
    EXPECT_EQ(Find<QListWidget>(dialog, "pListWidget" + side + "Tab")->currentRow(), c.selected);
    EXPECT_EQ(Button(dialog, "pButton" + side + "TabUp")->isEnabled(), c.up);
    EXPECT_EQ(Button(dialog, "pButton" + side + "TabDown")->isEnabled(), c.down);
    EXPECT_EQ(Button(dialog, "pButton" + side + "TabRemove")->isEnabled(), c.remove);
    EXPECT_EQ(Button(dialog, "pButtonItemsToLeft")->isEnabled(), c.toLeft);
    EXPECT_EQ(Button(dialog, "pButtonItemsToRight")->isEnabled(), c.toRight);
}

constexpr const char* kLeft = "pListWidgetLeftTab";
constexpr const char* kRight = "pListWidgetRightTab";
constexpr const char* kAvailable = "pListWidgetAvailableItems";

// In every case the available panels are listed in the fixed panel order rather than in the order
// they were removed. For example, removing ResizeCropping puts it before OriginalImageInfo.
INSTANTIATE_TEST_SUITE_P(
    Edits, DlgOptionsTabEdits,
    ::testing::Values(
        TabEditCase{"RemoveFromTheMiddleSelectsTheNextItem",
                    {ImageNavigator, EnhParams, ResizeCropping, DisplayMode},
                    {},
                    {{kLeft, 2, "pButtonLeftTabRemove"}},
                    {ImageNavigator, EnhParams, DisplayMode},
                    {},
                    {ResizeCropping, OriginalImageInfo, EnhancementResults, ProcessInfo, ManualCorrections},
                    "Left",
                    2,
                    true,
                    false,
                    true,
                    false,
                    false},
        TabEditCase{"RemoveTheLastSelectsTheNewLast",
                    {EnhParams},
                    {ImageNavigator, ResizeCropping, DisplayMode, ManualCorrections},
                    {{kRight, 3, "pButtonRightTabRemove"}},
                    {EnhParams},
                    {ImageNavigator, ResizeCropping, DisplayMode},
                    {OriginalImageInfo, EnhancementResults, ProcessInfo, ManualCorrections},
                    "Right",
                    2,
                    true,
                    false,
                    true,
                    false,
                    false},
        TabEditCase{"RemoveTheOnlyItemLeavesNoSelection",
                    {EnhParams},
                    {DisplayMode},
                    {{kRight, 0, "pButtonRightTabRemove"}},
                    {EnhParams},
                    {},
                    {ImageNavigator, ResizeCropping, OriginalImageInfo, EnhancementResults, ProcessInfo,
                     DisplayMode, ManualCorrections},
                    "Right",
                    -1,
                    false,
                    false,
                    false,
                    false,
                    false},
        TabEditCase{"EnhancementParametersCannotBeRemoved",
                    {EnhParams, ProcessInfo},
                    {},
                    {{kLeft, 0, "pButtonLeftTabRemove"}},
                    {EnhParams, ProcessInfo},
                    {},
                    {ImageNavigator, ResizeCropping, OriginalImageInfo, EnhancementResults, DisplayMode,
                     ManualCorrections},
                    "Left",
                    0,
                    false,
                    true,
                    false,
                    false,
                    false},
        TabEditCase{"MoveUp",
                    {ImageNavigator, EnhParams, ProcessInfo},
                    {},
                    {{kLeft, 1, "pButtonLeftTabUp"}},
                    {EnhParams, ImageNavigator, ProcessInfo},
                    {},
                    {ResizeCropping, OriginalImageInfo, EnhancementResults, DisplayMode, ManualCorrections},
                    "Left",
                    0,
                    false,
                    true,
                    false,
                    false,
                    false},
        TabEditCase{"MoveDown",
                    {EnhParams},
                    {ImageNavigator, DisplayMode, ProcessInfo},
                    {{kRight, 0, "pButtonRightTabDown"}},
                    {EnhParams},
                    {DisplayMode, ImageNavigator, ProcessInfo},
                    {ResizeCropping, OriginalImageInfo, EnhancementResults, ManualCorrections},
                    "Right",
                    1,
                    true,
                    true,
                    true,
                    false,
                    false},
        TabEditCase{"UpAtTheFirstRowDoesNothing",
                    {EnhParams, ImageNavigator},
                    {},
                    {{kLeft, 0, "pButtonLeftTabUp"}},
                    {EnhParams, ImageNavigator},
                    {},
                    {ResizeCropping, OriginalImageInfo, EnhancementResults, ProcessInfo, DisplayMode,
                     ManualCorrections},
                    "Left",
                    0,
                    false,
                    true,
                    false,
                    false,
                    false},
        TabEditCase{"DownAtTheLastRowDoesNothing",
                    {EnhParams},
                    {ImageNavigator, DisplayMode},
                    {{kRight, 1, "pButtonRightTabDown"}},
                    {EnhParams},
                    {ImageNavigator, DisplayMode},
                    {ResizeCropping, OriginalImageInfo, EnhancementResults, ProcessInfo, ManualCorrections},
                    "Right",
                    1,
                    true,
                    false,
                    true,
                    false,
                    false},
        TabEditCase{"AddToTheLeft",
                    {EnhParams},
                    {ImageNavigator},
                    {{kLeft, 0, "pButtonLeftTabDown"}, {kAvailable, 1, "pButtonItemsToLeft"}},
                    {EnhParams, OriginalImageInfo},
                    {ImageNavigator},
                    {ResizeCropping, EnhancementResults, ProcessInfo, DisplayMode, ManualCorrections},
                    "Left",
                    -1,
                    false,
                    false,
                    false,
                    false,
                    false},
        TabEditCase{"AddToTheRight",
                    {EnhParams},
                    {ImageNavigator},
                    {{kAvailable, 0, "pButtonItemsToRight"}},
                    {EnhParams},
                    {ImageNavigator, ResizeCropping},
                    {OriginalImageInfo, EnhancementResults, ProcessInfo, DisplayMode, ManualCorrections},
                    "Right",
                    -1,
                    false,
                    false,
                    false,
                    false,
                    false},
        TabEditCase{"EnhancementParametersNeverGoRight",
                    {ImageNavigator},
                    {},
                    {{kAvailable, 0, "pButtonItemsToRight"}},
                    {ImageNavigator},
                    {},
                    {EnhParams, ResizeCropping, OriginalImageInfo, EnhancementResults, ProcessInfo,
                     DisplayMode, ManualCorrections},
                    "Right",
                    -1,
                    false,
                    false,
                    false,
                    true,
                    false},
        TabEditCase{"EnhancementParametersMayReturnLeft",
                    {ImageNavigator},
                    {},
                    {{kAvailable, 0, "pButtonItemsToLeft"}},
                    {ImageNavigator, EnhParams},
                    {},
                    {ResizeCropping, OriginalImageInfo, EnhancementResults, ProcessInfo, DisplayMode,
                     ManualCorrections},
                    "Left",
                    -1,
                    false,
                    false,
                    false,
                    false,
                    false},
        TabEditCase{"AddWithoutSelectionDoesNothing",
                    {EnhParams},
                    {},
                    {{kAvailable, -1, "pButtonItemsToLeft"}},
                    {EnhParams},
                    {},
                    {ImageNavigator, ResizeCropping, OriginalImageInfo, EnhancementResults, ProcessInfo,
                     DisplayMode, ManualCorrections},
                    "Left",
                    -1,
                    false,
                    false,
                    false,
                    false,
                    false}),
    [](const ::testing::TestParamInfo<TabEditCase>& info) { return std::string(info.param.name); });

// With the default layout for 1920, EnhParams is the left column's first row. It is therefore
// absent from the available list, and every available row enables the move-right button.
TEST_F(DlgOptionsTest, EnhancementParametersAreNeverAvailableWhileInTheLeftTab) {
    CViewerSettings settings;
    settings.display.setDefaultLayout(1920);
    CDlgOptions dialog;
    dialog.setSettings(settings);
    auto* available = Find<QListWidget>(dialog, kAvailable);
    for (int row = 0; row < available->count(); ++row) {
        EXPECT_NE(available->item(row)->text(), CTexts::title(EnhParams));
        available->setCurrentRow(row);
        EXPECT_TRUE(Button(dialog, "pButtonItemsToRight")->isEnabled());
    }
    auto* left = Find<QListWidget>(dialog, kLeft);
    left->setCurrentRow(0);
    EXPECT_EQ(left->currentItem()->text(), CTexts::title(EnhParams));
    // Selecting EnhParams in the left column disables its remove button, so it cannot be taken out
    // of that column.
    EXPECT_FALSE(Button(dialog, "pButtonLeftTabRemove")->isEnabled());
}

// ---------------------------------------------------- checks behind Ok

struct CheckCase {
    // Line edits are filled first and buttons clicked after, so the clicks act on the typed texts.
    const char* name;
    // Line edits given a text, then buttons clicked.
    std::vector<std::pair<const char*, const char*>> texts;
    std::vector<const char*> clicks;
    // The warning's text; nullptr when Ok accepts.
    const char* message;
};

class DlgOptionsChecks : public ::testing::TestWithParam<CheckCase> {
  protected:
    void SetUp() override { CTexts::retranslate(); }
};

// Applies the typed texts and clicks, presses Ok, and expects either acceptance with no message
// box, or exactly one "Validate Input: " warning with the expected text.
TEST_P(DlgOptionsChecks, RefuseWithTheLastFailingMessage) {
    const CheckCase& c = GetParam();
    CDlgOptions dialog;
    dialog.setSettings(CViewerSettings());
    for (const auto& [edit, text] : c.texts) Edit(dialog, edit)->setText(QString::fromUtf8(text));
    for (const char* button : c.clicks) Button(dialog, button)->click();

    ModalAnswerer answerer;
    // The answer is queued before Ok is clicked because the message box is modal and would block
    // the test. Without an answer queued, any box that appears is recorded in Unexpected().
    if (c.message != nullptr) answerer.AnswerMessageBox(QMessageBox::Ok);
    Button(dialog, "pButtonOk")->click();

    EXPECT_TRUE(answerer.Unexpected().isEmpty());
    if (c.message == nullptr) {
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(answerer.MessageBoxTexts().isEmpty());
        return;
    }
    // A refused Ok leaves the dialog not accepted.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(answerer.MessageBoxTexts().size(), 1);
    EXPECT_EQ(answerer.MessageBoxTexts().front(),
              QStringLiteral("Validate Input: ") + QString::fromUtf8(c.message));
    // The warning offers a single button.
    EXPECT_EQ(answerer.MessageBoxButtons().front().size(), 1);
    // The user's input stays for correcting.
    for (const auto& [edit, text] : c.texts) EXPECT_EQ(Edit(dialog, edit)->text(), QString::fromUtf8(text));
}

constexpr const char* kQuality = "pLineEditJpegComprQuality";
constexpr const char* kDpi = "pLineEditDPIResolutionSaveDefault";
constexpr const char* kRgb = "pLineEditManualCorrStepRGB";
constexpr const char* kContrast = "pLineEditManualCorrStepContrast";
constexpr const char* kSaturation = "pLineEditManualCorrStepSaturation";
constexpr const char* kShadow = "pLineEditManualCorrStepShadow";
// Shared ending of the three range messages for steps that must lie strictly between 0 and 1.
constexpr const char* kStepRange = " (select positive value smaller than 1.0)";

// Joins the common start, the button's part and the range ending. For example, " for contrast
// button" gives "Invalid manual correction step for contrast button (select positive value smaller
// than 1.0)".
std::string StepMessage(const char* button) {
    return std::string("Invalid manual correction step") + button + kStepRange;
}
const std::string kRgbMessage = StepMessage(" for R,G,B,C,M,Y and brightness buttons");
const std::string kContrastMessage = StepMessage(" for contrast button");
const std::string kSaturationMessage = StepMessage(" for saturation button");
constexpr const char* kQualityRange = "Invalid jpg compression quality (select value from 1 to 100).";

// When several inputs fail, the cases show which message wins. The DPI message wins over the
// quality message, and the saturation message over the contrast message. A missing destination
// path wins over the quality and profile checks.
INSTANTIATE_TEST_SUITE_P(
    Ok, DlgOptionsChecks,
    ::testing::Values(
        CheckCase{"DefaultsPass", {}, {}, nullptr},
        CheckCase{"DestinationPathMissing",
                  {},
                  {"pCheckBoxDifferentDestinationPath"},
                  "Invalid save destination path."},
        CheckCase{"DestinationPathMissingEndsTheChecks",
                  {{kQuality, "abc"}},
                  {"pCheckBoxDifferentDestinationPath", "pRadioButtonProfileOther"},
                  "Invalid save destination path."},
        CheckCase{"DestinationPathGivenPasses",
                  {{"pLineEditDestinationPath", "/tmp"}},
                  {"pCheckBoxDifferentDestinationPath"},
                  nullptr},
        CheckCase{"OutputProfileMissing",
                  {{kQuality, "abc"}},
                  {"pRadioButtonProfileOther"},
                  "Invalid output profile."},
        CheckCase{"QualityNotAnInteger", {{kQuality, "9.5"}}, {}, "Invalid jpg compression quality."},
        CheckCase{"QualityEmpty", {{kQuality, ""}}, {}, "Invalid jpg compression quality."},
        CheckCase{"QualityAboveTheRange", {{kQuality, "150"}}, {}, kQualityRange},
        CheckCase{"QualityZero", {{kQuality, "0"}}, {}, kQualityRange},
        CheckCase{"QualityNegative", {{kQuality, "-5"}}, {}, kQualityRange},
        CheckCase{"QualityOnePasses", {{kQuality, "1"}}, {}, nullptr},
        CheckCase{"QualityHundredPasses", {{kQuality, "100"}}, {}, nullptr},
        CheckCase{"DpiNotANumber", {{kDpi, "high"}}, {}, "Invalid DPI resolution"},
        CheckCase{"DpiInfinite", {{kDpi, "inf"}}, {}, "Invalid DPI resolution"},
        CheckCase{"DpiNegative", {{kDpi, "-1"}}, {}, "Invalid DPI resolution (negative value)."},
        CheckCase{"DpiTooLow", {{kDpi, "0.5"}}, {}, "Invalid DPI resolution (too low value)."},
        CheckCase{"DpiOnePasses", {{kDpi, "1"}}, {}, nullptr},
        CheckCase{"QualityAndDpiShowTheDpi",
                  {{kQuality, "x"}, {kDpi, "-1"}},
                  {},
                  "Invalid DPI resolution (negative value)."},
        CheckCase{"RgbStepZero", {{kRgb, "0"}}, {}, kRgbMessage.c_str()},
        CheckCase{"ContrastStepNotANumber", {{kContrast, "small"}}, {}, kContrastMessage.c_str()},
        CheckCase{"ContrastStepNaN", {{kContrast, "nan"}}, {}, kContrastMessage.c_str()},
        CheckCase{"ContrastZeroAndSaturationOneShowTheSaturation",
                  {{kContrast, "0"}, {kSaturation, "1"}},
                  {},
                  kSaturationMessage.c_str()},
        CheckCase{"StepsJustInsideTheRangePass", {{kRgb, "0.001"}, {kContrast, "0.999"}}, {}, nullptr},
        CheckCase{"ShadowStepNotANumber",
                  {{kShadow, "?"}},
                  {},
                  "Invalid manual correction step for special correction Shadow button"},
        CheckCase{"ToneNotANumber",
                  {{"pLineEditMonochromeToneG", "green"}},
                  {},
                  "Invalid green color balance value of toned monochrome correction"},
        CheckCase{"ShadowStepAndTonesHaveNoRange",
                  {{kShadow, "1.5"}, {"pLineEditMonochromeToneR", "-3"}, {"pLineEditMonochromeToneB", "2"}},
                  {},
                  nullptr}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Cancel leaves the dialog rejected, with no checks or message box.
TEST_F(DlgOptionsTest, CancelRejects) {
    CDlgOptions dialog;
    dialog.setSettings(CViewerSettings());
    Button(dialog, "pButtonCancel")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// ------------------------------------------------ values kept as typed

struct ShownCase {
    // Value stored into both the shadow-step field and the DPI field.
    const char* name;
    double value;
    // The text shown; nullptr where only the exact read-back matters.
    const char* text;
};

class DlgOptionsShownNumbers : public ::testing::TestWithParam<ShownCase> {
  protected:
    void SetUp() override { CTexts::retranslate(); }
};

// Stored numbers appear with at least two decimals and more when needed, for example 0.1 as "0.10"
// but 0.125 as "0.125". Reading the text back must still give the exact stored double.
TEST_P(DlgOptionsShownNumbers, ReadBackExactly) {
    CViewerSettings settings;
    settings.miscellaneous.manualCorrShadowStep = GetParam().value;
    settings.saveOptions.dpiResolution = GetParam().value;
    CDlgOptions dialog;
    dialog.setSettings(settings);
    if (GetParam().text != nullptr) {
        EXPECT_EQ(Edit(dialog, kShadow)->text(), QString::fromLatin1(GetParam().text));
        EXPECT_EQ(Edit(dialog, kDpi)->text(), QString::fromLatin1(GetParam().text));
    }
    CViewerSettings out;
    dialog.getSettings(out);
    EXPECT_EQ(out.miscellaneous.manualCorrShadowStep, GetParam().value);
    EXPECT_EQ(out.saveOptions.dpiResolution, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DlgOptionsShownNumbers,
    ::testing::Values(ShownCase{"TwoDecimalsSuffice", 0.05, "0.05"},
                      ShownCase{"PaddedToTwoDecimals", 0.1, "0.10"}, ShownCase{"Zero", 0.0, "0.00"},
                      ShownCase{"Negative", -0.2, "-0.20"}, ShownCase{"Dpi", 72.0, "72.00"},
                      ShownCase{"ThreeDecimals", 0.125, "0.125"}, ShownCase{"Third", 1.0 / 3.0, nullptr},
                      ShownCase{"Tiny", 1e-20, nullptr}, ShownCase{"Large", 123456789.5, "123456789.50"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// Values typed into the form are parsed at full precision. For example, 299.995 comes back as
// 299.995, not rounded to 300.00.
TEST_F(DlgOptionsTest, TypedValuesAreHandedBackUnrounded) {
    CDlgOptions dialog;
    dialog.setSettings(CViewerSettings());
    Edit(dialog, kRgb)->setText(QStringLiteral("0.125"));
    Edit(dialog, kContrast)->setText(QStringLiteral("0.0625"));
    Edit(dialog, kDpi)->setText(QStringLiteral("299.995"));
    Edit(dialog, kQuality)->setText(QStringLiteral("88"));
    Edit(dialog, "pLineEditMonochromeToneR")->setText(QStringLiteral("0.123456789"));
    // No answers are queued, so any modal box that appears during Ok is recorded as unexpected.
    ModalAnswerer answerer;
    Button(dialog, "pButtonOk")->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(answerer.Unexpected().isEmpty());

    CViewerSettings out;
    dialog.getSettings(out);
    EXPECT_EQ(out.miscellaneous.manualCorrRGBStep, 0.125);
    EXPECT_EQ(out.miscellaneous.manualCorrContrastStep, 0.0625);
    EXPECT_EQ(out.saveOptions.dpiResolution, 299.995);
    EXPECT_EQ(out.saveOptions.jpegQuality, 88);
    EXPECT_EQ(out.miscellaneous.monochromeToneR, 0.123456789);

    // Shown again, they still read the same.
    CDlgOptions again;
    // A fresh dialog shows the returned values with the same digits that were typed.
    again.setSettings(out);
    EXPECT_EQ(Edit(again, kRgb)->text(), QStringLiteral("0.125"));
    EXPECT_EQ(Edit(again, kDpi)->text(), QStringLiteral("299.995"));
    EXPECT_EQ(Edit(again, "pLineEditMonochromeToneR")->text(), QStringLiteral("0.123456789"));
}

// ------------------------------------------------------------ choosers

TEST_F(DlgOptionsTest, ChoosersReplaceTheTextOnlyWithAnAnswer) {
    // The temporary folder is removed when the test ends, and serves as a real path for the
    // chooser's answer.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CViewerSettings settings;
    settings.saveOptions.usesavepath = 1;
    settings.saveOptions.savepath = QStringLiteral("/old");
    CDlgOptions dialog;
    dialog.setSettings(settings);

    ModalAnswerer answerer;
    // A cancelled chooser leaves the destination text at "/old".
    answerer.CancelFileDialog();
    Button(dialog, "pBuBrowseDestinationPath")->click();
    EXPECT_EQ(Edit(dialog, "pLineEditDestinationPath")->text(), QStringLiteral("/old"));

    answerer.AnswerFileDialog(folder.path());
    Button(dialog, "pBuBrowseDestinationPath")->click();
    // Both paths are compared after QDir::cleanPath, so differences in separators or a trailing
    // slash do not matter.
    EXPECT_EQ(QDir::cleanPath(Edit(dialog, "pLineEditDestinationPath")->text()),
              QDir::cleanPath(folder.path()));
    // Both queued answers were used, one per click.
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_TRUE(answerer.Unexpected().isEmpty());
}

}  // namespace
