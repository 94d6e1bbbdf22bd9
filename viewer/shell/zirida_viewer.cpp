// Construction of the main window, the first-start language question, the
// language switch and the close event.
#include "viewer/shell/zirida_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/window/window_placement.h"
#include "viewer/driver/enhance.h"
#include "viewer/driver/parameter_set.h"
#include "viewer/panels/image_label.h"
#include "viewer/panels/one_line_label.h"
#include "viewer/panels/visible_image.h"
#include "viewer/panels/widget_enhancement_parameters.h"
#include "viewer/panels/widget_image_thumbnails.h"
#include "viewer/panels/widget_process_info.h"
#include "viewer/shell/key_routing.h"
#include "viewer/shell/texts.h"

// Resources of a static library are registered by name before first use;
// the registration function lives in the global namespace.
static void InitViewerResources() { Q_INIT_RESOURCE(viewer); }

namespace {

const QString kLastParametersFileName = QStringLiteral("ZiridaViewerLastPars.ini");

}  // namespace

ZiridaViewer::ZiridaViewer(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    viewer::InitParameterSet(initParameterSet);
    viewer::InitParameterSet(workParameterSet);
    viewer::InitParameterSet(parameterSet);
    InitViewerResources();
    ui.setupUi(this);

    // These names place the writable data folder; the settings store has
    // its own fixed names.
    QCoreApplication::setApplicationName(QStringLiteral("ZiridaViewer"));
    QCoreApplication::setOrganizationName(QStringLiteral("Arvelle"));

    ui.actionOpen_Image->setShortcut(QKeySequence::Open);
    ui.actionEnhance_Image->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
    ui.actionSave_Image->setShortcut(QKeySequence::Save);
    ui.pButtonNextImage->setShortcut(QKeySequence(Qt::Key_Right));
    ui.pButtonPreviousImage->setShortcut(QKeySequence(Qt::Key_Left));
    // The commands work from every widget and window of the program; the
    // routing keeps text fields from taking their keys and lets sliders,
    // combo boxes and fields have the arrow and digit keys first.
    const QList<QAction*> commands{ui.actionOpen_Image, ui.actionEnhance_Image, ui.actionSave_Image};
    for (QAction* action : commands) action->setShortcutContext(Qt::ApplicationShortcut);
    QApplication::instance()->installEventFilter(new CKeyRouting(this, commands));
    // F10 opens the first menu for the keyboard (Alt alone selects the menu
    // bar, Alt with a title's letter opens that menu).
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { ui.menuBar->setActiveAction(ui.menuFile->menuAction()); });

    imageLabel = new CImageLabel(nullptr);
    imageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imageLabel->setScaledContents(true);
    imageLabel->setGeometry(0, 0, 0, 0);
    ui.pImageScrollArea->setWidget(imageLabel);
    ui.pImageScrollArea->setWidgetResizable(false);
    visibleImage = new CVisibleImage(this, ui.pImageScrollArea);
    ui.pImageScrollArea->installEventFilter(this);
    // A long path or profile name above the picture is elided rather than
    // widening the window past the screen.
    fileNameLine = new COneLineLabel(ui.pLabelImageOrigFilename, Qt::ElideMiddle);
    profileLine = new COneLineLabel(ui.pLabelImageCCInfo, Qt::ElideRight);
    enhance = new CEnhance();

    shownCurtainFraction = -1.0;
    BuildLeftTabWidgets();
    BuildRightTabWidgets();
    BuildThumbnailStrip();
    InitShowHideBars();
    SetActionsCheckable();
    SetBatchLabelWidths();
    // The information boxes are at least as high as the form says and grow
    // with their lines at larger fonts, so that no line is cut.
    for (QWidget* box :
         {static_cast<QWidget*>(ui.pGroupBoxOrigImage), static_cast<QWidget*>(ui.pGroupBoxEnhancementInfo)}) {
        box->setMaximumHeight(QWIDGETSIZE_MAX);
        box->setSizePolicy(box->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }
    setAcceptDrops(true);
    ui.mainToolBar->hide();
    // The statistics menu has neither title nor entries: it takes no place
    // in the menu bar.
    ui.menuStatistics->menuAction()->setVisible(false);

    programTitle = QStringLiteral("ZIRIDA Viewer");
    programVersion = QStringLiteral("V3.00.06");
    libraryVersionText.clear();
    windowTitleText = programTitle;
    closing = false;
    imageExtensions = QStringList{QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("png")};
    batchExtensions = QStringList{QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("png"),
                                  QStringLiteral("txt"), QStringLiteral("lst")};

    if (settings.readLanguage())
        SetLanguage(settings.language);
    else
        AskLanguage();

    // A data folder that cannot be created is not reported: the writes
    // into it fail where they happen.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dataFolder);
    enhance->SetResultDirectory(dataFolder);
    lastParFilePath = dataFolder + QStringLiteral("/") + kLastParametersFileName;

    settings.readSettings();

    InitEnhancement();
    if (processingMode == 0) setWindowTitle(windowTitleText);
    InitParameterSets();

    ui.actionSingle_Image_Processing->setChecked(true);
    ui.actionBatch_Processing->setChecked(false);
    ui.pStackedWidgetViewerMode->setCurrentIndex(0);
    processingMode = 0;
    ui.pGroupBoxBatchProcessing->hide();
    ui.pGroupBoxSelectImages->show();
    ui.pGroupBoxEnhancementOperations->show();
    ui.pGroupBoxDisplay->show();

    BuildLeftTab();
    UpdateLeftTabFrames();
    BuildRightTab();
    UpdateRightTabFrames();
    ClearImageInfo();
    UpdateBarVisibility();
    UpdateControls();

    // Placed once its panels are built, which decide its minimum size: the
    // designed size where the screen holds it, else what fits; from the
    // second start on, the size and place of the last end, on the screen.
    platform::PlaceMainWindow(*this, settings.windowGeometry);
    show();
    if (processingMode == 0) setWindowTitle(windowTitleText);
    setWindowIcon(QIcon(QStringLiteral(":/Icons/ZIRIDAviewer.ico")));
    ConnectEnhancing();
    ConnectEnhancementParameters();
    ConnectCorrectionPanels();
    ConnectThumbnails();
    ConnectBatch();
    ConnectViewPanels();
}

ZiridaViewer::~ZiridaViewer() {
    DeleteBatchProcessing();
    // The driver leaves its library instance and pixel memory to its owner;
    // both calls do nothing after the close event has run them.
    if (enhance != nullptr) {
        enhance->DeleteEnhancementObject();
        enhance->FreeAllImages();
    }
    delete enhance;
    enhance = nullptr;
    // Entries outside their column have no parent and are deleted here; a
    // frame owns its panel once the panel sits in the frame's layout.
    auto release = [](TabEntry& entry) {
        if (entry.panel != nullptr && entry.panel->parent() == nullptr) delete entry.panel;
        if (entry.frame != nullptr && entry.frame->parent() == nullptr) delete entry.frame;
        if (entry.button != nullptr && entry.button->parent() == nullptr) delete entry.button;
    };
    for (TabEntry& entry : leftEntries) release(entry);
    for (TabEntry& entry : rightEntries) release(entry);
    if (leftSpacer != nullptr && ui.pLeftTabVerticalLayout->indexOf(leftSpacer) < 0) delete leftSpacer;
    if (rightSpacer != nullptr && ui.pRightTabVerticalLayout->indexOf(rightSpacer) < 0) delete rightSpacer;
}

void ZiridaViewer::AskLanguage() {
    // The question is asked before any translation is installed; its texts
    // name each language in that language.
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Language Selection"));
    box.setText(QStringLiteral("Please select the language."));
    box.setIcon(QMessageBox::Question);
    QPushButton* english = box.addButton(QStringLiteral("English"), QMessageBox::AcceptRole);
    QPushButton* german = box.addButton(QStringLiteral("Deutsch"), QMessageBox::AcceptRole);
    QPushButton* french = box.addButton(QString::fromUtf8("Fran\xc3\xa7"
                                                          "ais"),
                                        QMessageBox::AcceptRole);
    QPushButton* spanish = box.addButton(QString::fromUtf8("Espa\xc3\xb1ol"), QMessageBox::AcceptRole);
    box.setDefaultButton(english);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    int language = kEnglish;
    if (clicked == german)
        language = kGerman;
    else if (clicked == french)
        language = kFrench;
    else if (clicked == spanish)
        language = kSpanish;
    settings.language = language;
    SetLanguage(language);

    QMessageBox info(this);
    info.setWindowTitle(tr("Information"));
    info.setIcon(QMessageBox::Information);
    // The box comes after the switch, so the text is the chosen language's
    // catalogue: each catalogue names its own language here.
    //: Confirms the chosen language; each translation names its own language.
    info.setText(tr("English language selected."));
    info.setInformativeText(
        tr("At any time, you can switch the language in the menu 'Configuration' -> "
           "'Change language'."));
    info.setStandardButtons(QMessageBox::Ok);
    info.setDefaultButton(QMessageBox::Ok);
    info.exec();
}

void ZiridaViewer::InitEnhancement() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    unsigned messageKind = 0;
    QString message, title, detail, hint, location;
    enhancementAvailable = enhance->Init(libraryVersionText, initParameterSet.Pars, messageKind, message,
                                         title, detail, hint, location);
    QApplication::restoreOverrideCursor();
    statusBar()->showMessage(tr("Done"), 5000);
    if (message.isEmpty()) return;
    // Without a library instance the window stays usable for opening
    // images and editing parameters.
    ShowMessageBox(int(messageKind), tr("Initialize Enhancement"), message, {title, detail, hint});
}

void ZiridaViewer::InitParameterSets() {
    // The crop selection is held as top, bottom, left, right; each goes to
    // the record's field of the same name.
    CResizeCroppingState& state = settings.resizeCroppingState;
    initParameterSet.CropTop = state.cropTop;
    initParameterSet.CropLeft = state.cropLeft;
    initParameterSet.CropBottom = state.cropBottom;
    initParameterSet.CropRight = state.cropRight;
    state.resizeMode = initParameterSet.ResizeMode;
    // No output profile is proposed: the options page's field stays empty
    // until the user chooses one of their own.
    std::fill(std::begin(initParameterSet.OutputProfilePath), std::end(initParameterSet.OutputProfilePath),
              0);
    viewer::CopyParFile(workParameterSet, initParameterSet, false);
    viewer::CopyParFile(parameterSet, initParameterSet, false);
    UpdateSettingsFromParameterSet();
    // Stored settings win over the values just copied from the set.
    settings.readSettings();
    ReadLastParameterSet();
    displayAspect = 0.0;
    enhance->InitImageRecords(initParameterSet);
    settings.mode = 0;
}

bool ZiridaViewer::ReadParameterSet(const QString& path, bool parsOnly) {
    // A file that cannot be read leaves the current set as it is; the box
    // says so without claiming any other set was loaded.
    QFile probe(path);
    bool ok = probe.open(QIODevice::ReadOnly);
    probe.close();
    if (ok) {
        viewer::CopyParFile(workParameterSet, parameterSet, false);
        ok = viewer::ReadParFile(workParameterSet, reinterpret_cast<const char16_t*>(path.utf16()), parsOnly);
        if (ok) viewer::CopyParFile(parameterSet, workParameterSet, false);
    }
    if (!ok) {
        QMessageBox::warning(
            this, tr("Read ParameterSet INI-File"),
            tr("INI-File:%1, containing the enhancement parameters, could not be opened.").arg(path),
            QMessageBox::Ok);
        return false;
    }
    UpdateSettingsFromParameterSet();
    return true;
}

bool ZiridaViewer::ReadLastParameterSet() {
    // Before the first enhancement or close there is no such file; that is
    // no fault to report. A file that is there but unreadable still is.
    if (!QFileInfo::exists(lastParFilePath)) return false;
    return ReadParameterSet(lastParFilePath, false);
}

void ZiridaViewer::UpdateSettingsFromParameterSet() {
    settings.resizeCropping.resizeMode = parameterSet.ResizeFacDetMode;
    settings.saveOptions.outputColorSpace = parameterSet.OutputProfileMode;
    settings.saveOptions.jpegQuality = parameterSet.JpegComprQuality;
    settings.saveOptions.dpiResolution = parameterSet.DPIResolutionSaveDefault;
    settings.saveOptions.dpiSaveMode = parameterSet.DPIResolutionSaveMode;
    // The parameter file says "none" where there is no output profile; the
    // save settings then propose no path.
    const QString profile = QString::fromUtf16(parameterSet.OutputProfilePath);
    settings.saveOptions.outputProfilePath = profile == QLatin1String("none") ? QString() : profile;
    settings.miscellaneous.writeResultFiles = parameterSet.WriteResultFiles;
    settings.resizeCroppingState.resizeMode = parameterSet.ResizeMode;
}

void ZiridaViewer::SetLanguage(int language) {
    const QString folder = QCoreApplication::applicationDirPath();
    QString suffix;
    if (language == kGerman)
        suffix = QStringLiteral("de");
    else if (language == kFrench)
        suffix = QStringLiteral("fr");
    else if (language == kSpanish)
        suffix = QStringLiteral("es");

    QCoreApplication::removeTranslator(&qtTranslator);
    QCoreApplication::removeTranslator(&viewerTranslator);
    if (!suffix.isEmpty()) {
        // A file that does not load leaves an empty translator, whose
        // installation changes nothing: those texts stay English.
        const bool qtLoaded = qtTranslator.load(QStringLiteral("qt_") + suffix, folder);
        QCoreApplication::installTranslator(&qtTranslator);
        const bool viewerLoaded = viewerTranslator.load(QStringLiteral("ziridaviewer_") + suffix, folder);
        QCoreApplication::installTranslator(&viewerTranslator);
        if (language == kSpanish) {
            const QByteArray where = folder.toLatin1();
            printf(qtLoaded ? "qt translations loaded from %s\n" : "cannot load qt translations from %s\n",
                   where.constData());
            printf(viewerLoaded ? "viewer translations loaded from %s\n"
                                : "cannot load viewer translations from %s\n",
                   where.constData());
        }
    }
    ui.actionEnglish->setChecked(suffix.isEmpty());
    ui.actionGerman->setChecked(language == kGerman);
    ui.actionFrench->setChecked(language == kFrench);
    ui.actionSpanish->setChecked(language == kSpanish);

    // The texts that describe the open image are data, not words of the
    // form: they are made again from their facts, in the new language.
    const bool refresh = imageState >= 1 && enhance != nullptr;
    bool processInfoShown = false;
    ForEachProcessInfoPanel(
        [&](CWidgetProcessInfo& panel) { processInfoShown = !panel.processInfo().isEmpty(); });

    RetranslateTexts();
    ui.retranslateUi(this);
    // The program's name stays as it is in every language.
    setWindowTitle(windowTitleText);
    ClearImageInfo();
    if (refresh) {
        // Made again from the image's facts, in the new language.
        SetColorInfoText(enhance->ColorInfoText());
        SetEnhanceResultText(resultTextSlot >= 0 ? enhance->GetVersionText(resultTextSlot) : QString());
        SetProcessInfoText(processInfoShown ? enhance->ProcessInfoText() : QString());
        ShowImageInfo(enhance->GetOriginalImage());
        UpdateControls();
        RedisplayCurrentImage();
    }
}

void ZiridaViewer::ClearImageInfo() {
    fileNameLine->setText(QString());
    profileLine->setText(QString());
    for (QLabel* label : {ui.pLabelImageInfo, ui.pLabelImageEnhanceSize, ui.pLabelImageEnhanceResults,
                          ui.pLabelEnhancedImageOfImage, ui.pLabelImageOfImage, ui.pLabelBatchProcessing,
                          ui.pLabelBatchProcessingNrFailed, ui.pLabelImageVersion, ui.pLabelDisplayModeInfo})
        label->clear();
    ClearViewPanelTexts();
}

QString ZiridaViewer::AboutText() const {
    return programVersion + QStringLiteral(" (") + QStringLiteral(__DATE__) + QStringLiteral(" ") +
           QStringLiteral(__TIME__) + QStringLiteral(")\n") + libraryVersionText;
}

void ZiridaViewer::closeEvent(QCloseEvent* event) {
    closing = true;
    thumbnails->clearThumbnails();
    StopBatchAndWait();
    enhance->DeleteEnhancementObject();
    enhance->FreeAllImages();
    // The settings with the window's place, the one-time manual-correction
    // notice and the last parameter set; written also when no image was
    // opened.
    settings.windowGeometry = saveGeometry();
    SaveSettings();
    event->accept();
}
