/*
 * Options dialog for the viewer. setSettings copies a CViewerSettings into m_settings, fills each
 * page of widgets through the show methods, and then sets which controls are enabled. The user
 * edits the two panel columns directly in m_settings.display, and the list widgets are refilled
 * from those lists after every change. On OK, validateInput checks the texts before the dialog
 * accepts. getSettings then reads the widgets back, except for the column and master lists, which
 * come from m_settings. Numbers are shown with NumberText and read with ParseNumber, both in the C
 * locale, so a value shown reads back unchanged.
 */
#include "viewer/config/dlg_options.h"

#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <algorithm>
#include <cmath>

#include "viewer/shell/texts.h"

namespace {

// Accepted JPEG compression qualities; the encoder would silently clamp
// anything outside to these bounds.
constexpr int32_t kMinJpegQuality = 1;
constexpr int32_t kMaxJpegQuality = 100;

// A number in the C locale with at least two decimals and as many more as
// it takes to read back the very same value, so that a value the user typed
// survives being shown again and handed back.
QString NumberText(double value) {
    // 0.05 gives "0.05" at two decimals. 0.125 fails at "0.13" and passes at "0.125". A value such
    // as 1e-20, or NaN, which never compares equal to itself, passes no fixed count and falls to
    // the shortest 'g' form.
    constexpr int kShownDecimals = 2;
    constexpr int kMostDecimals = 17;
    for (int decimals = kShownDecimals; decimals <= kMostDecimals; ++decimals) {
        const QString text = QString::number(value, 'f', decimals);
        if (text.toDouble() == value) return text;
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A finite number in the C locale; surrounding blanks are allowed.
bool ParseNumber(const QString& text, double& value) {
    bool ok = false;
    // When the text holds no number, ok stays false and value is 0. std::isfinite also rejects any
    // infinite or NaN result.
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

// The number a text holds, or 0 when it holds none.
double NumberOrZero(const QString& text) {
    double value = 0.0;
    // "abc" or an empty text gives 0.0, so this alone cannot tell an empty field from a typed 0.
    return ParseNumber(text, value) ? value : 0.0;
}

// Manual-correction steps are fractions of the full range: above 0, below 1.
bool IsValidStep(const QString& text) {
    double value = 0.0;
    // Both bounds are excluded: 0 and 1.0 fail, while 0.5 passes.
    return ParseNumber(text, value) && value > 0.0 && value < 1.0;
}

// A required panel that may stand only in this column cannot leave it.
bool IsPinned(const CTabItem& item, bool left) {
    // A required item allowed only in the left column is pinned there. An item allowed in both
    // columns is never pinned, even if it is required.
    const bool onlyHere =
        left ? item.allowLeft() && !item.allowRight() : item.allowRight() && !item.allowLeft();
    return onlyHere && item.isRequired();
}

}  // namespace

CDlgOptions::CDlgOptions(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    setWindowTitle(tr("ZIRIDA Viewer Configuration"));

    ui.pListWidgetsOptionCategories->setToolTip(
        tr("Select one of these available configuration categories."));
    ui.pComboBoxBackgroundStyle->setToolTip(tr("Define the background color for the ZIRIDA Viewer."));
    ui.pCheckBoxOriginalImageInfo->setToolTip(
        tr("Display the original image info within a separate field on top of the viewer."));
    ui.pCheckBoxEnhancementResults->setToolTip(
        tr("Display the enhanced image info within a separate field on top of the viewer."));
    ui.pCheckBoxDisplayInfo->setToolTip(
        tr("Display the image size and the zoom factor underneath the image."));
    ui.pCheckBoxShowHideTop->setToolTip(tr("Show the control for being able to show/hide the top elements."));
    ui.pListWidgetLeftTab->setToolTip(tr("List of the elements to be shown in the left tab."));
    ui.pListWidgetRightTab->setToolTip(tr("List of the elements to be shown in the right tab."));
    ui.pListWidgetAvailableItems->setToolTip(
        tr("List of all the available elements, not yet assigned to a tab."));
    const QString upTip = tr("Move the selected element one position up within the list.");
    ui.pButtonLeftTabUp->setToolTip(upTip);
    ui.pButtonRightTabUp->setToolTip(upTip);
    const QString downTip = tr("Move the selected element one position down within the list.");
    ui.pButtonLeftTabDown->setToolTip(downTip);
    ui.pButtonRightTabDown->setToolTip(downTip);
    const QString removeTip = tr("Remove the selected element from the tab.");
    ui.pButtonLeftTabRemove->setToolTip(removeTip);
    ui.pButtonRightTabRemove->setToolTip(removeTip);
    ui.pButtonItemsToLeft->setToolTip(tr("Add selected element to the left tab."));
    ui.pButtonItemsToRight->setToolTip(tr("Add selected element to the right tab."));
    ui.pCheckBoxDisplayImageThumbnails->setToolTip(
        tr("Show the images of the selected directory as thumbnails at the bottom of the viewer."));
    ui.pCheckBoxShowHideBottom->setToolTip(
        tr("Show the control for being able to show/hide the bottom elements."));
    ui.pCheckBoxShowHideRight->setToolTip(tr("Show the control for being able to show/hide the right tab."));
    ui.pButtonDisplaySettingDefaults->setToolTip(tr("Default values for the display settings."));
    ui.pCheckBoxModeBatchProcessing->setToolTip(tr("Enable batch processing within the viewer."));
    ui.pRadioButtonResamplingFactor->setToolTip(
        tr("Size of resized image will be original size, multiplied by fixed factor.\nThe value of the "
           "factor has "
           "to be set in the main window."));
    ui.pRadioButtonResamplingSmall->setToolTip(
        tr("All resized images will have the same size of the smaller side.\nThe size in pixels has to be "
           "set in "
           "the main window."));
    ui.pRadioButtonResamplingWidth->setToolTip(
        tr("All resized images will have the same width.\nThe size in pixels has to be set in the main "
           "window."));
    ui.pRadioButtonResamplingHeight->setToolTip(
        tr("All resized images will have the same height.\nThe size in pixels has to be set in the main "
           "window."));
    ui.pButtonResizeCroppingDefaults->setToolTip(tr("Default values for the resize / cropping settings."));
    ui.pCheckBoxDifferentDestinationPath->setToolTip(
        tr("If checked, images will not be saved in same folder as the original \ninput image, but in folder "
           "specified below."));
    ui.pLineEditDefaultExtension->setToolTip(
        tr("Specifies extension added to original image filename when the \nimage is saved."));
    ui.pLineEditJpegComprQuality->setToolTip(
        tr("Image compression quality if saved in jpeg format.\nMaximum value 100 for highest quality and "
           "largest "
           "file size."));
    ui.pLineEditDPIResolutionSaveDefault->setToolTip(tr(
        "Default DPI resolution value (pixel per inch) used if no other information is available in image."));
    ui.pRadioButtonProfileSRgb->setToolTip(
        tr("Save enhanced image in sRGB color space, without embedded ICC profile."));
    ui.pRadioButtonProfileInput->setToolTip(
        tr("Save enhanced image in same RGB color space as original \ninput image. The corresponding ICC "
           "profile "
           "will be embedded."));
    ui.pRadioButtonProfileOther->setToolTip(
        tr("Save all enhanced images in RGB color space corresponding to \nICC output profile specified "
           "here.\nThe "
           "corresponding ICC profile will be embedded."));
    ui.pButtonSaveOptionsDefaults->setToolTip(tr("Default values for the save options."));
    ui.pCheckBoxSaveImagesBatchProcessing->setToolTip(
        tr("If checked, images enhanced in batch processing mode will be saved \naccording to destination "
           "path and "
           "extension specified above.\nIf unchecked, batch processing mode displays images without saving "
           "them."));
    ui.pButtonBatchProcessingDefaults->setToolTip(tr("Default values for the batch processing settings."));
    ui.pCheckBoxWriteExcelFiles->setToolTip(
        tr("If checked, an Excel-readable text file will be written to the program's run \ndirectory, with "
           "different analysis results (1 line per enhanced image)."));
    ui.pButtonMiscellaneousDefaults->setToolTip(tr("Default values for the miscellaneous settings."));
    const QString stepTip = tr("Manual correction step increment");
    ui.pLineEditManualCorrStepRGB->setToolTip(stepTip + tr(" for R,G,B,C,M,Y and brightness buttons"));
    ui.pLineEditManualCorrStepContrast->setToolTip(stepTip + tr(" for contrast button"));
    ui.pLineEditManualCorrStepSaturation->setToolTip(stepTip + tr(" for saturation button"));
    ui.pLineEditManualCorrStepShadow->setToolTip(stepTip + tr(" for special correction Shadow button"));
    ui.pLineEditMonochromeToneR->setToolTip(tr("Red color balance value of toned monochrome correction"));
    ui.pLineEditMonochromeToneG->setToolTip(tr("Green color balance value of toned monochrome correction"));
    ui.pLineEditMonochromeToneB->setToolTip(tr("Blue color balance value of toned monochrome correction"));

    // The combo index is the stored dispStyle, so the order of these entries has to match the
    // style values.
    ui.pComboBoxBackgroundStyle->addItem(tr("Gray"));
    ui.pComboBoxBackgroundStyle->addItem(tr("Dark"));
    ui.pComboBoxBackgroundStyle->setCurrentIndex(0);

    // Row i selects page i of the stacked widget, so these rows have to stay in the order of its
    // pages.
    ui.pListWidgetsOptionCategories->addItem(tr("Display"));
    ui.pListWidgetsOptionCategories->addItem(tr("Resize / Cropping"));
    ui.pListWidgetsOptionCategories->addItem(tr("Save Image"));
    ui.pListWidgetsOptionCategories->addItem(tr("Batch Processing"));
    ui.pListWidgetsOptionCategories->addItem(tr("Miscellaneous"));
    ui.pListWidgetsOptionCategories->setCurrentRow(0);
    // Runs after the categories are added, because it measures them.
    FitCategoryList();
    ui.pStackedWidgetOptions->setCurrentIndex(0);

    // The style is shown but chosen elsewhere.
    ui.pGroupBoxBackgroundStyle->setEnabled(false);
    ui.pGroupBoxDisplayThumbnails->setEnabled(true);
}

CDlgOptions::~CDlgOptions() = default;

// The show methods read only m_settings, and updateControls reads the widget states they set, so
// it has to run last.
void CDlgOptions::setSettings(const CViewerSettings& settings) {
    m_settings = settings;
    showDisplaySettings();
    showResizeCroppingSettings();
    showSaveOptions();
    showBatchProcessingSettings();
    showMiscellaneousSettings();
    updateControls();
}

// Only the fields written here change in settings. display.screenWidth and every resizeCropping
// field but resizeMode keep what the caller passed in.
bool CDlgOptions::getSettings(CViewerSettings& settings) const {
    CDisplaySettings& display = settings.display;
    const int style = ui.pComboBoxBackgroundStyle->currentIndex();
    // A stored style the combo does not list is kept as it was.
    display.dispStyle = style >= 0 ? style : m_settings.display.dispStyle;
    display.showTopBar = ui.pCheckBoxShowHideTop->isChecked();
    display.showBottomBar = ui.pCheckBoxShowHideBottom->isChecked();
    display.showRightBar = ui.pCheckBoxShowHideRight->isChecked();
    display.dispOriginalImageInfo = ui.pCheckBoxOriginalImageInfo->isChecked();
    display.dispEnhancementResults = ui.pCheckBoxEnhancementResults->isChecked();
    display.dispDisplayInfo = ui.pCheckBoxDisplayInfo->isChecked();
    display.dispImageThumbnails = ui.pCheckBoxDisplayImageThumbnails->isChecked();
    // The columns and master list are taken from m_settings, where the add, remove and move
    // buttons edited them, not from the list widgets.
    display.leftTabList = m_settings.display.leftTabList;
    display.rightTabList = m_settings.display.rightTabList;
    display.masterList = m_settings.display.masterList;

    // 0 factor, 1 smaller side, 2 width, 3 height: the same mapping that
    // showResizeCroppingSettings uses.
    int32_t resizeMode = 0;
    if (ui.pRadioButtonResamplingSmall->isChecked())
        resizeMode = 1;
    else if (ui.pRadioButtonResamplingWidth->isChecked())
        resizeMode = 2;
    else if (ui.pRadioButtonResamplingHeight->isChecked())
        resizeMode = 3;
    settings.resizeCropping.resizeMode = resizeMode;

    CSaveOptions& save = settings.saveOptions;
    save.usesavepath = ui.pCheckBoxDifferentDestinationPath->isChecked() ? 1 : 0;
    save.savepath = ui.pLineEditDestinationPath->text();
    save.defaultextension = ui.pLineEditDefaultExtension->text();
    save.outputProfilePath = ui.pLineEditOutputProfile->text();
    // A text that is not a base-10 integer gives 0. validateInput is what keeps such a value from
    // being accepted with OK.
    save.jpegQuality = ui.pLineEditJpegComprQuality->text().toInt(nullptr, 10);
    save.dpiResolution = NumberOrZero(ui.pLineEditDPIResolutionSaveDefault->text());
    // Saving the default DPI everywhere, or none, leaves nothing for the
    // resampling choice to decide.
    if (ui.pRadioButtonDPIResSaveMode_2->isChecked()) {
        save.dpiSaveMode = 2;
    } else if (ui.pRadioButtonDPIResSaveMode_3->isChecked()) {
        save.dpiSaveMode = 3;
    } else {
        // Modes 0 and 1 add 4 when the keep-size radio is checked: mode 1 with it becomes 5, mode
        // 0 becomes 4. showSaveOptions splits 4 and 5 back the same way.
        save.dpiSaveMode = ui.pRadioButtonDPIResSaveMode_1->isChecked() ? 1 : 0;
        if (ui.pRadioButtonDPIResSaveModeBit3_1->isChecked()) save.dpiSaveMode += 4;
    }
    // 0 sRGB, 1 the input image's profile, 2 the profile named in the path field.
    if (ui.pRadioButtonProfileInput->isChecked())
        save.outputColorSpace = 1;
    else if (ui.pRadioButtonProfileOther->isChecked())
        save.outputColorSpace = 2;
    else
        save.outputColorSpace = 0;

    settings.batchProcessing.supportBatchProcMode = ui.pCheckBoxModeBatchProcessing->isChecked();
    settings.batchProcessing.savebatchproc = ui.pCheckBoxSaveImagesBatchProcessing->isChecked();

    CMiscellaneousSettings& misc = settings.miscellaneous;
    // Stored as 1 or 0. The show method treats any value above 0 as checked.
    misc.writeResultFiles = ui.pCheckBoxWriteExcelFiles->isChecked() ? 1 : 0;
    misc.manualCorrRGBStep = NumberOrZero(ui.pLineEditManualCorrStepRGB->text());
    misc.manualCorrContrastStep = NumberOrZero(ui.pLineEditManualCorrStepContrast->text());
    misc.manualCorrSaturationStep = NumberOrZero(ui.pLineEditManualCorrStepSaturation->text());
    misc.manualCorrShadowStep = NumberOrZero(ui.pLineEditManualCorrStepShadow->text());
    misc.monochromeToneR = NumberOrZero(ui.pLineEditMonochromeToneR->text());
    misc.monochromeToneG = NumberOrZero(ui.pLineEditMonochromeToneG->text());
    misc.monochromeToneB = NumberOrZero(ui.pLineEditMonochromeToneB->text());
    return true;
}

void CDlgOptions::showDisplaySettings() {
    const CDisplaySettings& display = m_settings.display;
    // A dispStyle the combo does not list leaves it without a current entry, which getSettings
    // then replaces with the stored value.
    ui.pComboBoxBackgroundStyle->setCurrentIndex(display.dispStyle);
    ui.pCheckBoxShowHideTop->setChecked(display.showTopBar);
    ui.pCheckBoxShowHideBottom->setChecked(display.showBottomBar);
    ui.pCheckBoxShowHideRight->setChecked(display.showRightBar);
    ui.pCheckBoxOriginalImageInfo->setChecked(display.dispOriginalImageInfo);
    ui.pCheckBoxEnhancementResults->setChecked(display.dispEnhancementResults);
    ui.pCheckBoxDisplayInfo->setChecked(display.dispDisplayInfo);
    ui.pCheckBoxDisplayImageThumbnails->setChecked(display.dispImageThumbnails);
    // updateTopAndBottomToggles reads the check boxes just set, so it has to come after them.
    fillTabList(Column::Left);
    fillTabList(Column::Right);
    fillAvailableItems();
    updateTopAndBottomToggles();
}

void CDlgOptions::showResizeCroppingSettings() {
    switch (m_settings.resizeCropping.resizeMode) {
        case 1:
            ui.pRadioButtonResamplingSmall->setChecked(true);
            break;
        case 2:
            ui.pRadioButtonResamplingWidth->setChecked(true);
            break;
        case 3:
            ui.pRadioButtonResamplingHeight->setChecked(true);
            break;
        // Any mode outside 1 to 3 shows as the factor mode, so a stored 7 comes back from
        // getSettings as 0.
        default:
            ui.pRadioButtonResamplingFactor->setChecked(true);
            break;
    }
}

void CDlgOptions::showSaveOptions() {
    const CSaveOptions& save = m_settings.saveOptions;
    ui.pCheckBoxDifferentDestinationPath->setChecked(save.usesavepath > 0);
    ui.pLineEditDestinationPath->setText(save.savepath);
    ui.pLineEditDefaultExtension->setText(save.defaultextension);
    ui.pLineEditJpegComprQuality->setText(QString::number(save.jpegQuality));
    ui.pLineEditDPIResolutionSaveDefault->setText(NumberText(save.dpiResolution));
    // 1 and 5 share the first radio, and 4, like any other value, falls to mode 0. The keep-size
    // pair below carries the 4 that modes 4 and 5 add.
    switch (save.dpiSaveMode) {
        case 1:
        case 5:
            ui.pRadioButtonDPIResSaveMode_1->setChecked(true);
            break;
        case 2:
            ui.pRadioButtonDPIResSaveMode_2->setChecked(true);
            break;
        case 3:
            ui.pRadioButtonDPIResSaveMode_3->setChecked(true);
            break;
        default:
            ui.pRadioButtonDPIResSaveMode_0->setChecked(true);
            break;
    }
    const bool keepSize = save.dpiSaveMode == 4 || save.dpiSaveMode == 5;
    (keepSize ? ui.pRadioButtonDPIResSaveModeBit3_1 : ui.pRadioButtonDPIResSaveModeBit3_0)->setChecked(true);
    switch (save.outputColorSpace) {
        case 1:
            ui.pRadioButtonProfileInput->setChecked(true);
            break;
        case 2:
            ui.pRadioButtonProfileOther->setChecked(true);
            break;
        default:
            ui.pRadioButtonProfileSRgb->setChecked(true);
            break;
    }
    ui.pLineEditOutputProfile->setText(save.outputProfilePath);
}

void CDlgOptions::showBatchProcessingSettings() {
    ui.pCheckBoxModeBatchProcessing->setChecked(m_settings.batchProcessing.supportBatchProcMode);
    ui.pCheckBoxSaveImagesBatchProcessing->setChecked(m_settings.batchProcessing.savebatchproc);
}

void CDlgOptions::showMiscellaneousSettings() {
    const CMiscellaneousSettings& misc = m_settings.miscellaneous;
    ui.pCheckBoxWriteExcelFiles->setChecked(misc.writeResultFiles > 0);
    ui.pLineEditManualCorrStepRGB->setText(NumberText(misc.manualCorrRGBStep));
    ui.pLineEditManualCorrStepContrast->setText(NumberText(misc.manualCorrContrastStep));
    ui.pLineEditManualCorrStepSaturation->setText(NumberText(misc.manualCorrSaturationStep));
    ui.pLineEditManualCorrStepShadow->setText(NumberText(misc.manualCorrShadowStep));
    ui.pLineEditMonochromeToneR->setText(NumberText(misc.monochromeToneR));
    ui.pLineEditMonochromeToneG->setText(NumberText(misc.monochromeToneG));
    ui.pLineEditMonochromeToneB->setText(NumberText(misc.monochromeToneB));
}

// Returns a reference into m_settings, so changes through it are what getSettings later hands out.
CTabItemList& CDlgOptions::tabList(Column column) {
    return column == Column::Left ? m_settings.display.leftTabList : m_settings.display.rightTabList;
}

QListWidget* CDlgOptions::tabListWidget(Column column) const {
    return column == Column::Left ? ui.pListWidgetLeftTab : ui.pListWidgetRightTab;
}

// Row i of a column's list widget is item i of its list.
void CDlgOptions::fillTabList(Column column) {
    QListWidget* widget = tabListWidget(column);
    const CTabItemList& list = tabList(column);
    widget->clear();
    for (int i = 0; i < list.size(); ++i) {
        CTabItem item;
        list.at(i, item);
        widget->addItem(CTexts::title(item.id()));
    }
}

// availableItemAt numbers the rows, so each row of this widget matches the item that
// updateAvailableItemButtons and addAvailableItem look up for it.
void CDlgOptions::fillAvailableItems() {
    ui.pListWidgetAvailableItems->clear();
    CTabItem item;
    for (int row = 0; availableItemAt(row, item); ++row)
        ui.pListWidgetAvailableItems->addItem(CTexts::title(item.id()));
}

// Counts the master items that are in neither column and have a non-empty title, in master order.
// With ids 1 to 8 and 1, 2 and 3 placed, row 0 is id 4, row 4 is id 8, and row 5 returns false. A
// negative row, such as -1 when nothing is selected, also returns false.
bool CDlgOptions::availableItemAt(int row, CTabItem& item) const {
    if (row < 0) return false;
    const CDisplaySettings& display = m_settings.display;
    int found = 0;
    for (int i = 0; i < display.masterList.size(); ++i) {
        CTabItem candidate;
        display.masterList.at(i, candidate);
        CTabItem placed;
        if (display.leftTabList.findById(candidate.id(), placed) ||
            display.rightTabList.findById(candidate.id(), placed) || CTexts::title(candidate.id()).isEmpty())
            continue;
        if (found++ == row) {
            item = candidate;
            return true;
        }
    }
    return false;
}

// Browse buttons work only when their choice is active. Mode 3 disables the DPI field. Modes 2 and
// 3 disable the keep-size pair, which matches getSettings adding 4 only to modes 0 and 1.
void CDlgOptions::updateControls() {
    updateLeftTabButtons(ui.pListWidgetLeftTab->currentRow());
    updateRightTabButtons(ui.pListWidgetRightTab->currentRow());
    updateAvailableItemButtons(ui.pListWidgetAvailableItems->currentRow());
    ui.pBuBrowseDestinationPath->setEnabled(ui.pCheckBoxDifferentDestinationPath->isChecked());
    ui.pPushButtonBrowseOutputProfile->setEnabled(ui.pRadioButtonProfileOther->isChecked());
    const bool noDpi = ui.pRadioButtonDPIResSaveMode_3->isChecked();
    const bool fixedDpi = noDpi || ui.pRadioButtonDPIResSaveMode_2->isChecked();
    ui.pLineEditDPIResolutionSaveDefault->setEnabled(!noDpi);
    ui.pRadioButtonDPIResSaveModeBit3_0->setEnabled(!fixedDpi);
    ui.pRadioButtonDPIResSaveModeBit3_1->setEnabled(!fixedDpi);
}

void CDlgOptions::updateAvailableItemButtons(int row) {
    // Both buttons go off first, so with no valid row they stay off.
    ui.pButtonItemsToLeft->setEnabled(false);
    ui.pButtonItemsToRight->setEnabled(false);
    CTabItem item;
    if (!availableItemAt(row, item)) return;
    ui.pButtonItemsToLeft->setEnabled(item.allowLeft());
    ui.pButtonItemsToRight->setEnabled(item.allowRight());
}

void CDlgOptions::updateLeftTabButtons(int row) { updateTabButtons(Column::Left, row); }

void CDlgOptions::updateRightTabButtons(int row) { updateTabButtons(Column::Right, row); }

void CDlgOptions::updateTabButtons(Column column, int row) {
    const bool left = column == Column::Left;
    QPushButton* up = left ? ui.pButtonLeftTabUp : ui.pButtonRightTabUp;
    QPushButton* down = left ? ui.pButtonLeftTabDown : ui.pButtonRightTabDown;
    QPushButton* remove = left ? ui.pButtonLeftTabRemove : ui.pButtonRightTabRemove;
    // All three buttons go off first, so row -1 or a row past the list leaves them off. With 3
    // items, row 2 enables up but not down.
    up->setEnabled(false);
    down->setEnabled(false);
    remove->setEnabled(false);
    const CTabItemList& list = tabList(column);
    CTabItem item;
    if (row < 0 || !list.at(row, item)) return;
    remove->setEnabled(!IsPinned(item, left));
    up->setEnabled(row > 0);
    down->setEnabled(row < list.size() - 1);
}

void CDlgOptions::updateTopAndBottomToggles() {
    // A toggle shows only when the bar it toggles has content, with the same conditions as
    // isTopBarEmpty and isBottomBarEmpty.
    ui.pCheckBoxShowHideBottom->setVisible(ui.pCheckBoxDisplayImageThumbnails->isChecked());
    ui.pCheckBoxShowHideTop->setVisible(ui.pCheckBoxOriginalImageInfo->isChecked() ||
                                        ui.pCheckBoxEnhancementResults->isChecked());
}

void CDlgOptions::addAvailableItem(Column column) {
    CTabItem item;
    if (!availableItemAt(ui.pListWidgetAvailableItems->currentRow(), item)) return;
    const bool left = column == Column::Left;
    // The allow flag is checked again here, even though the button for a column the item may not
    // enter is already disabled.
    if (!(left ? item.allowLeft() : item.allowRight())) return;
    // The item goes to the end of the column. Refilling both widgets clears their selections,
    // which is why the add buttons and this column's buttons are switched off.
    tabList(column).append(item);
    fillTabList(column);
    fillAvailableItems();
    ui.pButtonItemsToLeft->setEnabled(false);
    ui.pButtonItemsToRight->setEnabled(false);
    updateTabButtons(column, -1);
}

void CDlgOptions::removeTabItem(Column column) {
    QListWidget* widget = tabListWidget(column);
    CTabItemList& list = tabList(column);
    const int row = widget->currentRow();
    CTabItem item;
    // A pinned item is refused here as well, even though its remove button is already disabled.
    if (row < 0 || !list.at(row, item) || IsPinned(item, column == Column::Left)) return;
    list.removeAt(row);
    fillTabList(column);
    // The row below moves up into place; after the last item the new last
    // one is selected, and an emptied list selects nothing.
    const int selected = row < list.size() ? row : list.size() - 1;
    widget->setCurrentRow(selected);
    fillAvailableItems();
    updateTabButtons(column, selected);
    ui.pButtonItemsToLeft->setEnabled(false);
    ui.pButtonItemsToRight->setEnabled(false);
}

void CDlgOptions::moveTabItem(Column column, bool up) {
    QListWidget* widget = tabListWidget(column);
    CTabItemList& list = tabList(column);
    const int row = widget->currentRow();
    if (row < 0) return;
    // moveUp and moveDown return false at the ends, for example row 0 moving up, and then nothing
    // is refilled.
    if (!(up ? list.moveUp(row) : list.moveDown(row))) return;
    fillTabList(column);
    const int moved = up ? row - 1 : row + 1;
    widget->setCurrentRow(moved);
    updateTabButtons(column, moved);
}

bool CDlgOptions::validateInput() {
    QString message;
    // Only emptiness is checked for the two paths, not whether they exist.
    if (ui.pCheckBoxDifferentDestinationPath->isChecked() && ui.pLineEditDestinationPath->text().isEmpty()) {
        message = tr("Invalid save destination path.");
    } else if (ui.pRadioButtonProfileOther->isChecked() && ui.pLineEditOutputProfile->text().isEmpty()) {
        message = tr("Invalid output profile.");
    } else {
        // Every check runs; the last failing one names the problem.
        bool isInteger = false;
        const int quality = ui.pLineEditJpegComprQuality->text().toInt(&isInteger, 10);
        if (!isInteger)
            message = tr("Invalid jpg compression quality.");
        else if (quality < kMinJpegQuality || quality > kMaxJpegQuality)
            message = tr("Invalid jpg compression quality (select value from 1 to 100).");

        double dpi = 0.0;
        // DPI values from 1.0 up pass. The text is checked in every save mode, including mode 3,
        // where its field is disabled.
        if (!ParseNumber(ui.pLineEditDPIResolutionSaveDefault->text(), dpi))
            message = tr("Invalid DPI resolution");
        else if (dpi < 0.0)
            message = tr("Invalid DPI resolution (negative value).");
        else if (dpi < 1.0)
            message = tr("Invalid DPI resolution (too low value).");

        const QString invalidStep = tr("Invalid manual correction step");
        const QString stepRange = tr(" (select positive value smaller than 1.0)");
        if (!IsValidStep(ui.pLineEditManualCorrStepRGB->text()))
            message = invalidStep + tr(" for R,G,B,C,M,Y and brightness buttons") + stepRange;
        if (!IsValidStep(ui.pLineEditManualCorrStepContrast->text()))
            message = invalidStep + tr(" for contrast button") + stepRange;
        if (!IsValidStep(ui.pLineEditManualCorrStepSaturation->text()))
            message = invalidStep + tr(" for saturation button") + stepRange;

        // The shadow step and the tones have no range of their own, but a
        // text that holds no number must not pass as 0.
        double number = 0.0;
        if (!ParseNumber(ui.pLineEditManualCorrStepShadow->text(), number))
            message = invalidStep + tr(" for special correction Shadow button");
        if (!ParseNumber(ui.pLineEditMonochromeToneR->text(), number))
            message = tr("Invalid red color balance value of toned monochrome correction");
        if (!ParseNumber(ui.pLineEditMonochromeToneG->text(), number))
            message = tr("Invalid green color balance value of toned monochrome correction");
        if (!ParseNumber(ui.pLineEditMonochromeToneB->text(), number))
            message = tr("Invalid blue color balance value of toned monochrome correction");
    }
    if (message.isEmpty()) return true;

    // exec is modal, so the dialog stays open to be corrected once the box is closed.
    QMessageBox box(QMessageBox::Warning, tr("Validate Input"), message, QMessageBox::Ok, this);
    box.setInformativeText(QString());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return false;
}

// Each defaults button resets only its own section of m_settings and shows only that page.
// updateControls follows because the enabled states depend on the radios just set.
void CDlgOptions::on_pButtonMiscellaneousDefaults_clicked() {
    m_settings.miscellaneous.setDefaults();
    showMiscellaneousSettings();
    updateControls();
}

void CDlgOptions::on_pButtonBatchProcessingDefaults_clicked() {
    m_settings.batchProcessing.setDefaults();
    showBatchProcessingSettings();
    updateControls();
}

void CDlgOptions::on_pButtonSaveOptionsDefaults_clicked() {
    m_settings.saveOptions.setDefaults();
    showSaveOptions();
    updateControls();
}

void CDlgOptions::on_pButtonResizeCroppingDefaults_clicked() {
    m_settings.resizeCropping.setDefaults();
    showResizeCroppingSettings();
    updateControls();
}

// An empty field starts the dialog at the root path. Cancelling returns an empty name, which
// leaves the field unchanged.
void CDlgOptions::on_pPushButtonBrowseOutputProfile_clicked() {
    const QString current = ui.pLineEditOutputProfile->text();
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Select Output Profile"),
                                                        current.isEmpty() ? QDir::rootPath() : current,
                                                        tr("Output Profile (*.icc *.icm)"));
    if (!chosen.isEmpty()) ui.pLineEditOutputProfile->setText(chosen);
}

// Called both when a radio turns on and when one turns off, so updateControls may run twice for a
// single change.
void CDlgOptions::on_pRadioButtonProfileOther_toggled(bool) { updateControls(); }

void CDlgOptions::on_pRadioButtonProfileInput_toggled(bool) { updateControls(); }

void CDlgOptions::on_pRadioButtonProfileSRgb_toggled(bool) { updateControls(); }

void CDlgOptions::on_pRadioButtonDPIResSaveMode_0_toggled(bool) { updateControls(); }

void CDlgOptions::on_pRadioButtonDPIResSaveMode_1_toggled(bool) { updateControls(); }

void CDlgOptions::on_pRadioButtonDPIResSaveMode_2_toggled(bool) { updateControls(); }

void CDlgOptions::on_pRadioButtonDPIResSaveMode_3_toggled(bool) { updateControls(); }

void CDlgOptions::on_pBuBrowseDestinationPath_clicked() {
    const QString current = ui.pLineEditDestinationPath->text();
    // An empty field starts at the home directory. Cancelling leaves the field as it was.
    const QString chosen =
        QFileDialog::getExistingDirectory(this, tr("Select Path for saving the enhanced images"),
                                          current.isEmpty() ? QDir::homePath() : current,
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!chosen.isEmpty()) ui.pLineEditDestinationPath->setText(chosen);
}

void CDlgOptions::on_pCheckBoxDifferentDestinationPath_stateChanged(int) { updateControls(); }

void CDlgOptions::on_pButtonRightTabRemove_clicked() { removeTabItem(Column::Right); }

void CDlgOptions::on_pButtonRightTabDown_clicked() { moveTabItem(Column::Right, false); }

void CDlgOptions::on_pButtonRightTabUp_clicked() { moveTabItem(Column::Right, true); }

void CDlgOptions::on_pButtonItemsToRight_clicked() { addAvailableItem(Column::Right); }

void CDlgOptions::on_pButtonItemsToLeft_clicked() { addAvailableItem(Column::Left); }

void CDlgOptions::on_pButtonLeftTabRemove_clicked() { removeTabItem(Column::Left); }

void CDlgOptions::on_pButtonLeftTabDown_clicked() { moveTabItem(Column::Left, false); }

void CDlgOptions::on_pButtonLeftTabUp_clicked() { moveTabItem(Column::Left, true); }

void CDlgOptions::on_pListWidgetRightTab_currentRowChanged(int row) { updateRightTabButtons(row); }

void CDlgOptions::on_pListWidgetAvailableItems_currentRowChanged(int row) { updateAvailableItemButtons(row); }

void CDlgOptions::on_pListWidgetLeftTab_currentRowChanged(int row) { updateLeftTabButtons(row); }

void CDlgOptions::on_pButtonDisplaySettingDefaults_clicked() {
    // Uses the width stored at construction, not the current screen's width.
    m_settings.display.setDefaultLayout(m_settings.display.screenWidth);
    showDisplaySettings();
    updateControls();
}

void CDlgOptions::on_pButtonOk_clicked() {
    if (validateInput()) accept();
}

void CDlgOptions::on_pButtonCancel_clicked() { reject(); }

void CDlgOptions::FitCategoryList() {
    // At least the form's width, and wide enough for the longest category in
    // the current language and font.
    QListWidget* list = ui.pListWidgetsOptionCategories;
    // A hint of 120 with a frame width of 1 needs 122 plus kCategoryMargin. std::max keeps the
    // form's own limits when they are already wider.
    const int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth() + kCategoryMargin;
    list->setMaximumWidth(std::max(list->maximumWidth(), needed));
    list->setMinimumWidth(std::max(list->minimumWidth(), needed));
}

void CDlgOptions::on_pListWidgetsOptionCategories_itemSelectionChanged() {
    // The row is used as the page index, so the categories and pages have to stay in the same
    // order.
    ui.pStackedWidgetOptions->setCurrentIndex(ui.pListWidgetsOptionCategories->currentRow());
}

// clicked fires only on a user action, not on setChecked, which is why showDisplaySettings calls
// updateTopAndBottomToggles itself.
void CDlgOptions::on_pCheckBoxDisplayImageThumbnails_clicked() { updateTopAndBottomToggles(); }

void CDlgOptions::on_pCheckBoxOriginalImageInfo_clicked() { updateTopAndBottomToggles(); }

void CDlgOptions::on_pCheckBoxEnhancementResults_clicked() { updateTopAndBottomToggles(); }
