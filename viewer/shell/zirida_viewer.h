// The viewer's main window. Its constructor does the whole start of the
// program: application names, the first-start language question, settings,
// the image area, the panel columns and the show/hide bars. The work flows
// (opening, enhancing, saving, batch runs) act on the members kept here.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/files/file_services.h"
#include "ui_zirida_viewer.h"
#include "viewer/config/tab_item.h"
#include "viewer/config/viewer_settings.h"
#include "zarada_64.h"

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QPaintEvent;
class QResizeEvent;
class QMouseEvent;
class QFrame;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class CBatchProcessing;
class CEnhance;
class CImageLabel;
class COneLineLabel;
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
    // Language numbers of the settings.
    static constexpr int kEnglish = 0;
    static constexpr int kGerman = 1;
    static constexpr int kFrench = 2;
    static constexpr int kSpanish = 4;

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
    // Reads a parameter INI file into the current set. A file that cannot
    // be read is reported, the set stays and the result is false.
    bool ReadParameterSet(const QString& path, bool parsOnly);
    // The set the last run left; a missing file (the first start) is
    // passed over without a box.
    bool ReadLastParameterSet();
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

    // Control state, shared texts, cursor and status line.
    void UpdateControls();
    void UpdateDisplayModePanels();
    void UpdateNavigatorPanels();
    void UpdateManCorrPanels();
    void UpdateResizeCropPanels();
    // "index + 1/count", or "0/0" without a count.
    void ShowDirectoryPosition(int index, int count);
    void ShowVersionPosition(int shown, int count);
    void SetShowOriginalButtonText(bool originalShown);
    // Each goes to the form's label and to both copies of its panel.
    void SetEnhanceResultText(const QString& text);
    void SetColorInfoText(const QString& text);
    void SetProcessInfoText(const QString& text);
    void SetWaitCursor(bool set);
    void RestoreCursor(bool restore);
    // Nothing when quiet; otherwise brings the wait cursor in line with
    // wait (waitCursor follows) and shows text for timeout ms (0: until
    // replaced).
    void ShowStatus(bool wait, bool quiet, const QString& text, int timeout, bool& waitCursor);

    // Error reports, file filters, save names and crop checks.
    // Interactive: a box with text, additional and libraryText, empty
    // result. Otherwise no box and the batch error text.
    // Modal box with one OK button, also the default: the first text, then
    // each further non-empty text after a blank line.
    void ShowMessageBox(int icon, const QString& windowTitle, const QString& first,
                        std::initializer_list<QString> further);
    QString ReportError(bool interactive, const QString& title, int icon, const QString& text,
                        const QString& additional, const QString& libraryText, const QString& location,
                        bool waitCursor);
    // currentImageFile " : " text [" add=" additional] [" [" location "]"].
    QString FormatBatchMessage(const QString& text, const QString& additional, const QString& location) const;
    // One line in the user's language for each file a settle put back, kept
    // beside or left hidden ("PATH: WHY").
    QStringList SettledLines(const std::vector<platform::SettledFile>& settled) const;
    // The batch's words for what a save to `path`, killed earlier, had
    // taken from under the name and is back; empty when nothing.
    QString EarlierSaveText(const QString& path, const std::vector<platform::SettledFile>& settled) const;
    // The first sentence of what a settle did for a save to `path`, or for
    // an open in `folder`: that what was taken from under a name is back,
    // or not all of it when a file stays hidden.
    QString EarlierSaveIntro(const QString& path, const std::vector<platform::SettledFile>& settled) const;
    QString EarlierFolderSaveIntro(const QString& folder,
                                   const std::vector<platform::SettledFile>& settled) const;
    bool BuildImageFileFilter(const QStringList& extensions, QString& filter) const;
    bool BuildImageListFileFilter(const QStringList& extensions, QString& filter) const;
    // The output name of the shown version; interactively through the
    // save dialog. False: nothing is to be written.
    bool BuildSaveFileName(bool batch, QString& saveName, QString& errMsg);
    void CheckCroppingValues();
    // rect in image-label coordinates; an empty one selects the whole image.
    void ApplyCropRectangle(const QRect& rect);
    // True only when asked and answered Yes; without asking shows a
    // once-per-run note when the set holds manual corrections.
    bool AskSaveManualCorrections(const AV_EnhanceParFile& set, bool ask);

    // Composing the display.
    // True when the display's aspect ratio changed since the last call.
    bool RefreshDisplay(bool showOriginal, int slot, bool waitCursor);
    void ShowDisplayModeText(bool showOriginal);
    void RefreshDisplayIfPending();
    void RedisplayCurrentImage();
    void SetNavigatorImages(const AV_Image& display);
    void SetNavigatorVisibleRect(const QRect& visible, const QRect& whole);
    void UpdateImage();

    // Opening an image.
    // Interactive open of fileName; on failure the image shown before, its
    // name, versions and folder stay.
    bool OpenImage(const QString& fileName, QString& errMsg);
    // Settles what saves into the folder of `fileName`, killed before they
    // were done, left (platform::SettleExchangeNotes): the files they had
    // taken from under their names come back, said in a box.
    void SettleEarlierSaves(const QString& fileName, bool& waitCursor);
    // Loads without showing; the batch worker calls it with interactive
    // false.
    bool LoadImage(const QString& fileName, bool interactive, QString& iccInfo, bool& alreadyEnhanced,
                   bool& waitCursor, QString& errMsg);
    // Shows a loaded image; false: it is not to be enhanced.
    bool ShowOpenedImage(const QString& fileName, bool interactive, const QString& iccInfo,
                         bool alreadyEnhanced, bool& waitCursor, QString& errMsg);
    bool UpdateImageDirectory(const QString& fileName, bool interactive, bool& waitCursor, QString& errMsg);
    void AskKeepManualCorrections(bool waitCursor);
    // Crop rectangle = the whole original.
    void ResetCropArea();
    void ShowImageInfo(const AV_Image& original);
    void ShowImageSize(double zoom, uint32_t width, uint32_t height);
    bool SelectImageFile(const QString& caption, const QStringList& extensions, QString& folder,
                         QString& fileName);
    bool IsSupportedImageFile(const QStringList& extensions, const QString& suffix) const;

    // Saving the shown version.
    bool SaveImage(QString& errMsg);
    bool SelectSaveFileName(const QString& caption, const QString& folder, const QString& proposedName,
                            const QString& extension, QString& fileName);
    void GetSaveFileFilter(const QString& extension, QString& filter) const;
    // Why the shown version cannot be saved under `name` in `folder`: the
    // name as the save writes it (with the extension it adds to a name
    // without a known one) is longer, in bytes, than the folder's file
    // system takes. Empty when it fits.
    QString LongNameReason(const QString& name, const QString& folder) const;
    // Enhancing, versions, parameter sets and the interactive red-eye mode
    // Enhances the loaded image into slot versionCounter modulo 8; in batch
    // mode a failure comes back in errMsg instead of a box.
    bool EnhanceImage(QString& errMsg);
    // Shows the version with counter value version and takes over the
    // parameter set it was made with.
    void ShowVersion(int version);
    // Takes a set (only its enhancement parameters with parsOnly).
    bool SetParameterSet(const AV_EnhanceParFile& set, bool parsOnly);
    // Reads the settings again, then the last-parameters file.
    void ReloadSettings();
    // Writes the settings and the last parameter set.
    void SaveSettings();
    // Both manual-corrections panels preview the driver's result or input.
    void SetManCorrResultImages();
    void SetManCorrOriginalImages();
    // Screen rectangle of the image label to a region of image (the
    // original when null): centre, size (0 x 0 for a click) and the bounds,
    // clamped to the image, in the crop fields.
    // False, and the region unchanged, while nothing has been displayed.
    bool GetImageRegion(QRect screenRect, AV_ProcessOptions& region, const AV_Image* image = nullptr);
    void StartInteractiveRER();
    // One region while the mode is on; regionKind 1 undoes the last one.
    void DoInteractiveRER(QRect screenRect, int regionKind);
    void EndInteractiveRER();
    void SetRERButtonText(bool start);
    int32_t VersionCounter() const { return versionCounter; }
    int32_t ShownVersion() const { return shownVersion; }
    int32_t RerActive() const { return rerActive; }
    CEnhance* Enhancer() const { return enhance; }
    // Thumbnail strip
    CWidgetImageThumbnails* Thumbnails() const { return thumbnails; }

    // Manual-corrections and resize/crop panels
    // Both copies of each panel, left column first.
    std::array<CWidgetManualCorrections*, 2> ManCorrPanels() const;
    std::array<CWidgetResizeCropping*, 2> ResizeCropPanels() const;

    // Navigator, display-mode and information panels
    int32_t ProcessingMode() const { return processingMode; }
    // A navigator picture changed size: the shown image is composed again
    // once the layout has settled.
    void RequestNavigatorImages();
    // Batch processing: processing modes, batch start and stop.
    // Mode 0 single image, 1 batch, 2 the hot-folder page.
    void SetProcessingMode(int mode);
    void StartBatch();
    void StopBatch();
    bool SelectBatchFiles(const QString& caption, const QStringList& extensions, QString& folder,
                          QStringList& files);
    void GetBatchFileFilter(const QStringList& extensions, QString& filter);
    void SetBatchButtonText(int mode);
    CBatchProcessing* BatchProcessing() const { return batchProcessing; }
    int32_t BatchProcessingMode() const { return processingMode; }
    const QStringList& BatchImageList() const { return imageList; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Painting, resizing and dropping files.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The image area changes size without the window (a panel, a bar or a
    // text above it grows or shrinks): the image label follows it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private slots:
    void on_LeftMouseClickShowHideTop(bool shown);
    void on_LeftMouseClickShowHideBottom(bool shown);
    void on_LeftMouseClickShowHideLeft(bool shown);
    void on_LeftMouseClickShowHideRight(bool shown);
    void onTabButtonLeftEnhancementParametersClicked();
    void onTabButtonLeftImageNavigatorClicked();
    void onTabButtonLeftResizeCroppingClicked();
    void onTabButtonLeftOriginalInfoClicked();
    void onTabButtonLeftEnhancementResultsClicked();
    void onTabButtonLeftProcessInfoClicked();
    void onTabButtonLeftDisplayModeClicked();
    void onTabButtonLeftManualCorrectionsClicked();
    void onTabButtonRightImageNavigatorClicked();
    void onTabButtonRightResizeCroppingClicked();
    void onTabButtonRightOriginalInfoClicked();
    void onTabButtonRightEnhancementResultsClicked();
    void onTabButtonRightProcessInfoClicked();
    void onTabButtonRightDisplayModeClicked();
    void onTabButtonRightManualCorrectionsClicked();
    void on_actionLeft_Tab_triggered();
    void on_actionRight_Tab_triggered();
    void on_actionTop_Tab_triggered();
    void on_actionBottom_Tab_triggered();
    // Opening, stepping through the folder and saving.
    void on_pButtonOpenImage_clicked();
    void on_pButtonNextImage_clicked();
    void on_pButtonPreviousImage_clicked();
    void on_pButtonSave_clicked();
    void on_actionSave_Image_triggered();
    void on_actionOpen_Image_triggered();
    // Enhancing, versions, red-eye mode, modes, languages and help actions
    void on_pButtonLeaveSorvane_clicked();
    void on_pButtonShowNext_clicked();
    void on_pButtonShowPrevious_clicked();
    void on_pButtonShowOriginal_clicked();
    void on_pButtonInteractiveRER_clicked();
    void on_pButtonEnhance_clicked();
    void on_actionBatch_Processing_triggered();
    void on_actionSingle_Image_Processing_triggered();
    void on_actionSpanish_triggered();
    void on_actionFrench_triggered();
    void on_actionGerman_triggered();
    void on_actionEnglish_triggered();
    void on_actionSettings_triggered();
    void on_actionAbout_triggered();
    void on_actionOpenZiridaHomepage_triggered();
    void on_actionSendSupportEmail_triggered();
    void on_actionExit_triggered();
    void on_actionEnhance_Image_triggered();
    void on_actionLoad_Enhancement_Parameter_Set_triggered();
    void on_actionSave_Enhancement_Parameter_Set_triggered();
    void on_UpdateDisplay();
    void on_RubberBandDrawn(QRect rect);
    void on_RightMouseClickOnImage(QRect rect);
    void on_LeftMouseClickOnImage(QMouseEvent* event);
    // Thumbnail strip
    void on_ImageThumbnailsOpenImage(QString rImageFilename);

    // Manual-corrections and resize/crop panels
    void on_ResizeCroppingItemChanged();
    void on_SelectCroppingAreaClicked();
    void on_ManualCorrectionChanged();
    void on_ManualCorrectionEnhance();
    // Batch processing.
    void on_pButtonBatchProcessing_clicked();
    void on_BatchProcessingState(int runningState, int imageCount, int nrImages, QString errMsg);
    // Navigator and display-mode panels
    void on_DisplayModeChanged();
    void on_DisplayCurtainFractionChanged();
    void on_DisplayImageIn1To1Mode();
    void on_DisplayImageInFillMode();
    void on_DisplayImageInFitMode();
    void on_DisplayImageInFactorMode(double factor);
    void on_ToggleAlphaModeDisplay();
    void on_HorizontalSliderMoved(int position);
    void on_VerticalSliderMoved(int position);
    void on_ImageNavigatorRubberBandMoved(QPoint rubberBandPos, QSize dispImageSize);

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
    // Texts set in code, re-read through the installed translators
    void RetranslateTexts();
    void SetActionStatusTips();
    void SetShortcutToolTips();
    void ToggleTabEntry(bool left, int32_t id);
    TabEntry* Entry(bool left, int32_t id);

    bool closing = false;
    // The file the user agreed to replace under the name the save-name step
    // decided last, as it was when agreed; none when the name was free (or
    // in a batch). The save takes the name only while it is free or still
    // holds that file.
    platform::ExistingFile saveAgreed;
    // What the batch's save-name step put back that a killed save to the
    // name had taken from under it (platform::SettleExchangeNotesOf), for
    // the save's report.
    std::vector<platform::SettledFile> settledBeforeSave;
    // True while OpenImage runs: the folder scan of that open moves the
    // thumbnail strip's selection, which must not start a second open (of
    // the folder's first image when the file opened is not in the list).
    bool openingImage = false;
    // The version slot whose summary line the result texts show; -1 while
    // they show none (the original is shown).
    int resultTextSlot = -1;
    bool enhancementAvailable = false;
    // The file name and profile lines above the picture, each one line of
    // the box's width (owned by their labels).
    COneLineLabel* fileNameLine = nullptr;
    COneLineLabel* profileLine = nullptr;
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
    // The note that the facial landmark network could not be loaded: due
    // after a version with a face without eyes, shown once per run.
    bool landmarkNoticeDue = false;
    bool landmarkNoticeShown = false;
    void NoteFacesWithoutEyes(int slot);
    void ShowLandmarkNotice();
    bool refreshPending = false;
    // A check of the image label against the image area is queued.
    bool imageAreaCheckPending = false;
    bool navigatorImagesPending = false;
    void QueueImageAreaCheck();
    void FollowImageArea();
    // Display composition: display height over full height of the last
    // refresh.
    double zoomFactor = 0.0;
    void DrawFaces(const AV_Image& version, AV_Image& display, bool unscaled);
    void DrawRedEyes(const AV_Image& version, AV_Image& display, bool unscaled);
    void MarkCropArea(AV_Image& display);
    // Enhancing, versions and red-eye mode
    void ConnectEnhancing();
    // Warning box of the red-eye mode with the driver's texts.
    void ReportRerError(const QString& title, const QString& detail, const QString& hint);
    // The mailto: address with subject and body of a support request.
    QString SupportMailText() const;
    // Enhancement-parameters panel: edits the parameter sets, reads the state that enables its controls.
    friend class CWidgetEnhancementParameters;
    void ConnectEnhancementParameters();
    // Manual-corrections and resize/crop panels: they read and write the
    // current parameter set and the working state of the window directly;
    // their tests set that state up.
    friend class CWidgetManualCorrections;
    friend class CWidgetResizeCropping;
    friend class CorrectionPanelsTest;
    void ConnectCorrectionPanels();
    void RetranslateCorrectionPanels();
    // Thumbnail strip
    void ConnectThumbnails();
    // Batch processing: the worker and its access to this window. The
    // worker is stopped and joined before the image data goes.
    class BatchHost;
    void ConnectBatch();
    void StopBatchAndWait();
    void DeleteBatchProcessing();
    BatchHost* batchHost = nullptr;
    CBatchProcessing* batchProcessing = nullptr;
    // Navigator, display-mode and information panels
    void ConnectViewPanels();
    // Applies to the left and then the right copy of a panel.
    void ForEachNavigatorPanel(const std::function<void(CWidgetImageNavigator&)>& apply);
    void ForEachDisplayModePanel(const std::function<void(CWidgetDisplayMode&)>& apply);
    void ForEachOriginalInfoPanel(const std::function<void(CWidgetOriginalImageInfo&)>& apply);
    void ForEachEnhancementResultsPanel(const std::function<void(CWidgetEnhancementResults&)>& apply);
    void ForEachProcessInfoPanel(const std::function<void(CWidgetProcessInfo&)>& apply);
    // Re-translates every copy of these panels.
    void RetranslateViewPanels();
    // Empties the information panels' texts.
    void ClearViewPanelTexts();
    // Redisplay, control update and repaint after a display-mode change.
    void RedisplayStep();
    // Switches to a zoom mode (factor only for the factor mode) and shows
    // the image in it; nothing when that mode is already on.
    void ZoomStep(int mode, double factor);
};
