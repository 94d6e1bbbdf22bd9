// The viewer's main window. Its constructor does the whole start of the
// program: application names, the first-start language question, settings,
// the image area, the panel columns and the show/hide bars. The work flows
// (opening, enhancing, saving, batch runs) act on the members kept here.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <array>
#include <cstdint>

#include "ui_zirida_viewer.h"
#include "viewer/config/tab_item.h"
#include "viewer/config/viewer_settings.h"
#include "zarada_64.h"

class QCloseEvent;
class QFrame;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class CEnhance;
class CImageLabel;
class CVisibleImage;
class CWidgetDisplayMode;
class CWidgetEnhancementParameters;
class CWidgetEnhancementResults;
class CWidgetImageNavigator;
class CWidgetImageThumbnails;
class CWidgetManualCorrections;
class CWidgetOriginalImageInfo;
class CWidgetProcessInfo;
class CWidgetResizeCropping;

class ZiridaViewer : public QMainWindow {
    Q_OBJECT

  public:
    explicit ZiridaViewer(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~ZiridaViewer() override;

    // One entry of a panel column: the title button and, below it, the
    // frame of fixed height that holds the panel.
    struct TabEntry {
        QPushButton* button = nullptr;
        QFrame* frame = nullptr;
        QHBoxLayout* layout = nullptr;
        QWidget* panel = nullptr;
        bool open = false;
    };

    // Places one entry into the left or right column; false (nothing
    // changed) when that column has no entry for the item's panel.
    bool AddTabItem(bool left, const CTabItem& item);
    // Rebuild a column from the settings' tab list.
    void BuildLeftTab();
    void BuildRightTab();
    // Show each frame of a column whose entry is open, hide the others.
    void UpdateLeftTabFrames();
    void UpdateRightTabFrames();
    // Bars, information fields and tab actions from the display settings.
    void UpdateBarVisibility();
    // Switches translators and every text set in code to a language number
    // (1 German, 2 French, 4 Spanish, anything else English).
    void SetLanguage(int language);
    // Reads a parameter INI file into the current set; a file that cannot
    // be opened is reported and the set stays. Always true.
    bool ReadParameterSet(const QString& path, bool parsOnly);
    // Copies the set's save, resize and result-file fields into the
    // settings.
    void UpdateSettingsFromParameterSet();
    // Empties every information text of the form.
    void ClearImageInfo();
    // Sizes the image label for a zoom mode (0 fit, 1 fill, 2 one-to-one,
    // 3 factor) and an image size; out: the display size to report.
    void ComputeImageLabelGeometry(int zoomMode, QSize image, int& displayWidth, int& displayHeight);

    // Entry of a panel id in a column, or null when the column has none.
    const TabEntry* LeftEntry(int32_t id) const;
    const TabEntry* RightEntry(int32_t id) const;

    const Ui::ZiridaViewerClass& form() const { return ui; }
    CViewerSettings& viewerSettings() { return settings; }
    CImageLabel* ImageLabel() const { return imageLabel; }
    CVisibleImage* VisibleImage() const { return visibleImage; }
    const QString& LastParFilePath() const { return lastParFilePath; }
    const AV_EnhanceParFile& ParameterSet() const { return parameterSet; }
    bool EnhancementAvailable() const { return enhancementAvailable; }
    const QString& ProgramVersion() const { return programVersion; }
    const QString& LibraryVersionText() const { return libraryVersionText; }
    // Text of the about box: version, build date and time, library version.
    QString AboutText() const;

    void setZoomModeFactor(double factor) { zoomModeFactor = factor; }

    // Navigator, display-mode and information panels
    int32_t ProcessingMode() const { return processingMode; }
    CEnhance* Enhancer() const { return enhance; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private slots:
    void on_LeftMouseClickShowHideTop(bool shown);
    void on_LeftMouseClickShowHideBottom(bool shown);
    void on_LeftMouseClickShowHideLeft(bool shown);
    void on_LeftMouseClickShowHideRight(bool shown);
    void on_pButtonLeftEnhancementParameters_clicked();
    void on_pButtonLeftImageNavigator_clicked();
    void on_pButtonLeftResizeCropping_clicked();
    void on_pButtonLeftOriginalInfo_clicked();
    void on_pButtonLeftEnhancementResults_clicked();
    void on_pButtonLeftProcessInfo_clicked();
    void on_pButtonLeftDisplayMode_clicked();
    void on_pButtonLeftManualCorrections_clicked();
    void on_pButtonRightImageNavigator_clicked();
    void on_pButtonRightResizeCropping_clicked();
    void on_pButtonRightOriginalInfo_clicked();
    void on_pButtonRightEnhancementResults_clicked();
    void on_pButtonRightProcessInfo_clicked();
    void on_pButtonRightDisplayMode_clicked();
    void on_pButtonRightManualCorrections_clicked();
    void on_actionLeft_Tab_triggered();
    void on_actionRight_Tab_triggered();
    void on_actionTop_Tab_triggered();
    void on_actionBottom_Tab_triggered();

  private:
    void AskLanguage();
    void InitEnhancement();
    void InitParameterSets();
    // Buttons, frames, layouts and panels of one column's entries.
    void BuildTabEntries(bool left);
    QWidget* NewTabPanel(int32_t id);
    void BuildLeftTabWidgets();
    void BuildRightTabWidgets();
    void BuildThumbnailStrip();
    void InitShowHideBars();
    void RemoveLeftTabItems();
    void RemoveRightTabItems();
    void SetActionsCheckable();
    void SetBatchLabelWidths();
    void SetTabButtonTexts();
    void ToggleTabEntry(bool left, int32_t id);
    TabEntry* Entry(bool left, int32_t id);

    bool closing = false;
    bool enhancementAvailable = false;
    CEnhance* enhance = nullptr;
    QString programTitle;
    QString programVersion;
    QString libraryVersionText;
    QString windowTitleText;
    CViewerSettings settings;
    QString lastParFilePath;
    QString currentImageFile;
    QStringList imageList;
    int32_t processingMode = 0;
    int32_t rerActive = 0;
    int32_t cropSelectionActive = 0;
    int32_t imageState = 0;
    double displayAspect = 0.0;
    AV_EnhanceParFile initParameterSet;
    AV_EnhanceParFile workParameterSet;
    AV_EnhanceParFile parameterSet;
    Ui::ZiridaViewerClass ui;
    double shownCurtainFraction = -1.0;
    QStringList enhancedImages;
    QStringList failedImages;
    CImageLabel* imageLabel = nullptr;
    CVisibleImage* visibleImage = nullptr;
    // Left: ids 1 to 8 at index id - 1. Right: ids 2 to 8 at index id - 2.
    std::array<TabEntry, kTabItemCount> leftEntries;
    std::array<TabEntry, kTabItemCount - 1> rightEntries;
    QSpacerItem* leftSpacer = nullptr;
    QSpacerItem* rightSpacer = nullptr;
    CWidgetEnhancementParameters* enhancementParameters = nullptr;
    CWidgetImageThumbnails* thumbnails = nullptr;
    QHBoxLayout* thumbnailLayout = nullptr;
    QStringList imageExtensions;
    QStringList batchExtensions;
    QTranslator viewerTranslator;
    QTranslator qtTranslator;
    int32_t dirIndex = 0;
    int32_t dirCount = 0;
    int32_t versionCounter = 0;
    int32_t shownVersion = 0;
    bool nextVersionAvailable = false;
    bool previousVersionAvailable = false;
    int32_t showOriginal = 1;
    int32_t zoomMode = 0;
    double zoomModeFactor = 0.0;
    int32_t keepManCorrState = 0;
    int32_t manCorrNoticeShown = 0;
    bool refreshPending = false;
};
