// The viewer's modal options dialog. The caller hands it its settings with
// setSettings(), runs it, and only when it was accepted reads the user's
// choices back with getSettings(). The panel layout is edited on a private
// copy of the settings; every other value is read from the widgets when
// asked. Ok accepts only after every typed value passed validateInput().
#pragma once

#include <QDialog>
#include <QString>

#include "ui_dlg_options.h"
#include "viewer/config/viewer_settings.h"

class CDlgOptions : public QDialog {
    Q_OBJECT

  public:
    explicit CDlgOptions(QWidget* parent = nullptr);
    ~CDlgOptions() override;

    // Copies the settings into the working copy and shows them.
    void setSettings(const CViewerSettings& settings);
    // Writes the dialog's state into settings: the display switches and tab
    // lists, the resize mode, the save options, the batch switches and the
    // miscellaneous values. imagesPath, language, mode, displaymode,
    // alphaMode, supportedModes and resizeCroppingState are left alone.
    // Always true.
    bool getSettings(CViewerSettings& settings) const;

  private slots:
    void on_pButtonMiscellaneousDefaults_clicked();
    void on_pButtonBatchProcessingDefaults_clicked();
    void on_pButtonSaveOptionsDefaults_clicked();
    void on_pButtonResizeCroppingDefaults_clicked();
    void on_pPushButtonBrowseOutputProfile_clicked();
    void on_pRadioButtonProfileOther_toggled(bool checked);
    void on_pRadioButtonProfileInput_toggled(bool checked);
    void on_pRadioButtonProfileSRgb_toggled(bool checked);
    void on_pRadioButtonDPIResSaveMode_0_toggled(bool checked);
    void on_pRadioButtonDPIResSaveMode_1_toggled(bool checked);
    void on_pRadioButtonDPIResSaveMode_2_toggled(bool checked);
    void on_pRadioButtonDPIResSaveMode_3_toggled(bool checked);
    void on_pBuBrowseDestinationPath_clicked();
    void on_pCheckBoxDifferentDestinationPath_stateChanged(int state);
    void on_pButtonRightTabRemove_clicked();
    void on_pButtonRightTabDown_clicked();
    void on_pButtonRightTabUp_clicked();
    void on_pButtonItemsToRight_clicked();
    void on_pButtonItemsToLeft_clicked();
    void on_pButtonLeftTabRemove_clicked();
    void on_pButtonLeftTabDown_clicked();
    void on_pButtonLeftTabUp_clicked();
    void on_pListWidgetRightTab_currentRowChanged(int row);
    void on_pListWidgetAvailableItems_currentRowChanged(int row);
    void on_pListWidgetLeftTab_currentRowChanged(int row);
    void on_pButtonDisplaySettingDefaults_clicked();
    void on_pButtonOk_clicked();
    void on_pButtonCancel_clicked();
    void on_pListWidgetsOptionCategories_itemSelectionChanged();
    void on_pCheckBoxDisplayImageThumbnails_clicked();
    void on_pCheckBoxOriginalImageInfo_clicked();
    void on_pCheckBoxEnhancementResults_clicked();

  private:
    // Space beside the longest category, in pixels.
    static constexpr int kCategoryMargin = 8;
    void FitCategoryList();
    // Which panel column an editing operation works on.
    enum class Column { Left, Right };

    void showDisplaySettings();
    void showResizeCroppingSettings();
    void showSaveOptions();
    void showBatchProcessingSettings();
    void showMiscellaneousSettings();
    void fillTabList(Column column);
    void fillAvailableItems();
    // The master-list item shown in row `row` of the available list; false
    // when the row holds none.
    bool availableItemAt(int row, CTabItem& item) const;
    void updateControls();
    void updateAvailableItemButtons(int row);
    void updateLeftTabButtons(int row);
    void updateRightTabButtons(int row);
    void updateTabButtons(Column column, int row);
    void updateTopAndBottomToggles();
    void addAvailableItem(Column column);
    void removeTabItem(Column column);
    void moveTabItem(Column column, bool up);
    // True when every typed value is usable; otherwise shows a warning with
    // the last failing check's message and returns false.
    bool validateInput();

    CTabItemList& tabList(Column column);
    QListWidget* tabListWidget(Column column) const;

    Ui::CDlgOptionsClass ui;
    CViewerSettings m_settings;
};
