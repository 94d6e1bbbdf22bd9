// Construction of the main window, the first-start language question, the
// language switch and the close event.
#include "viewer/shell/zirida_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <cstdio>

#include "viewer/panels/image_label.h"
#include "viewer/panels/visible_image.h"
#include "viewer/shell/texts.h"

namespace {

// Resources of a static library are registered by name before first use.
void InitViewerResources() { Q_INIT_RESOURCE(viewer); }

const QString kLastParametersFileName = QStringLiteral("ZiridaViewerLastPars.ini");

// Language numbers of the settings.
constexpr int kEnglish = 0;
constexpr int kGerman = 1;
constexpr int kFrench = 2;
constexpr int kSpanish = 4;

}  // namespace

ZiridaViewer::ZiridaViewer(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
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

    imageLabel = new CImageLabel(nullptr);
    imageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imageLabel->setScaledContents(true);
    imageLabel->setGeometry(0, 0, 0, 0);
    ui.pImageScrollArea->setWidget(imageLabel);
    ui.pImageScrollArea->setWidgetResizable(false);
    visibleImage = new CVisibleImage(this, ui.pImageScrollArea);

    shownCurtainFraction = -1.0;
    BuildLeftTabWidgets();
    BuildRightTabWidgets();
    BuildThumbnailStrip();
    InitShowHideBars();
    SetActionsCheckable();
    SetBatchLabelWidths();
    setAcceptDrops(true);
    ui.mainToolBar->hide();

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
    lastParFilePath = dataFolder + QStringLiteral("/") + kLastParametersFileName;

    settings.readSettings();
    showMaximized();

    statusBar()->showMessage(tr("Done"), 5000);
    if (processingMode == 0) setWindowTitle(windowTitleText);

    settings.mode = 0;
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
    UpdateBarVisibility();

    showMaximized();
    if (processingMode == 0) setWindowTitle(windowTitleText);
    setWindowIcon(QIcon(QStringLiteral(":/Icons/ZIRIDAviewer.ico")));
}

ZiridaViewer::~ZiridaViewer() {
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
    info.setText(tr("English language selected."));
    info.setInformativeText(
        tr("At any time, you can switch the language in the menu 'Configuration' -> "
           "'Change language'."));
    info.setStandardButtons(QMessageBox::Ok);
    info.setDefaultButton(QMessageBox::Ok);
    info.exec();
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

    CTexts::retranslate();
    SetTabButtonTexts();
    ui.retranslateUi(this);
}

QString ZiridaViewer::AboutText() const {
    return programVersion + QStringLiteral(" (") + QStringLiteral(__DATE__) + QStringLiteral(" ") +
           QStringLiteral(__TIME__) + QStringLiteral(")\n") + libraryVersionText;
}

void ZiridaViewer::closeEvent(QCloseEvent* event) {
    closing = true;
    settings.writeSettings();
    event->accept();
}
