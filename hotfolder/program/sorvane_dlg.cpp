// The main dialog: window, menus, Start and Stop, the close procedure, the
// definition commands and expert mode. Its dispatch half is in
// sorvane_dispatch.cpp.
#include "hotfolder/program/sorvane_dlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hotfolder/daily_log.h"
#include "hotfolder/data_folder_cleanup.h"
#include "hotfolder/earlier_form_records.h"
#include "hotfolder/program/about_dlg.h"
#include "hotfolder/program/dialog_units.h"
#include "hotfolder/program/expert_password_dlg.h"
#include "hotfolder/program/message_box.h"
#include "hotfolder/zirida_job.h"
#include "inifile/ini_file.h"
#include "platform/files/exchange_file.h"
#include "platform/process/child_process.h"
#include "platform/version/version_record.h"
#include "platform/window/window_placement.h"

namespace {

// Window title and tray tip while nothing waits; SetExpertMode replaces the title with its own
// mode titles.
const QString kCaption = QStringLiteral("ZIRIDA Sorvane");

// Object names of widgets and actions are built from numeric ids, e.g. Id(1017) gives "IDC_1017";
// setting object names is the only use of these ids here.
QString Id(int id) { return QStringLiteral("IDC_%1").arg(id); }

// Q and W convert between the UTF-16 strings of the definitions and QString; U turns UTF-16 into
// the std::string paths handed to the executor, watcher and backoff.
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }
std::u16string W(const QString& text) { return text.toStdU16String(); }
std::string U(const std::u16string& text) { return WideToUtf8(text); }

// The folder of a definition's path: a wildcard definition ("folder/*.jpg")
// names files in its folder.
QString DefinitionFolder(QString path) {
    if (path.contains(QLatin1Char('*'))) path.truncate(std::max(0, int(path.lastIndexOf(QLatin1Char('/')))));
    return path;
}

}  // namespace

// The relay is made before BuildWindow and Initialize, because Initialize hands it to the
// executor's listener and Log posts through it from other threads. The retry timer is single-shot
// since ScheduleRetry restarts it for each next due time.
CSorvaneDlg::CSorvaneDlg(SorvaneDlgSetup setup, QWidget* parent)
    : QDialog(parent),
      settings_(std::move(setup.settings)),
      folders_(std::move(setup.folders)),
      environment_(std::move(setup.environment)),
      persisted_(setup.persistedStatistics),
      expertMode_(settings_.configExpert != 0),
      relay_(std::make_shared<CDialogRelay>(this)),
      startProblems_(std::move(setup.startProblems)) {
    trace_.Init("CSorvane", "CSorvane", true);
    setWindowTitle(kCaption);
    retryTimer_ = new QTimer(this);
    retryTimer_->setSingleShot(true);
    connect(retryTimer_, &QTimer::timeout, this, [this]() { OnRetryDue(); });
    BuildWindow();
    Initialize();
}

// Order matters: Detach first, so calls posted from now on are dropped; the watcher is stopped and
// every callback unregistered before registered_ frees them; the executor is stopped and polled
// every 20 ms until its run has ended, and only then destroyed. The poll depends on CStopCallback
// setting ExecutorEnded before it posts, because the posted OnStopped never runs here.
CSorvaneDlg::~CSorvaneDlg() {
    relay_->Detach();
    if (watcher_ != nullptr) {
        watcher_->Stop();
        for (auto& callback : registered_) watcher_->Unregister(callback.get());
    }
    registered_.clear();
    watcher_.reset();
    if (executor_ != nullptr && executorActive_) {
        // The executor's thread uses it until its run has ended; running
        // jobs are never interrupted.
        executor_->Stop();
        while (!relay_->ExecutorEnded()) ::usleep(20000);
    }
    executor_.reset();
    if (tray_ != nullptr) tray_->hide();
}

// Every widget sits at a fixed position in dialog units, turned into pixels by DialogUnits for the
// dialog's font, inside a scroll area under the menu bar.
void CSorvaneDlg::BuildWindow() {
    setWindowIcon(ProgramIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    BuildMenus(bar);
    // The form keeps its dialog-unit layout and scrolls in a window smaller
    // than it (a screen narrower than the form); the window's designed size
    // shows the whole form.
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroller);
    auto* content = new QWidget(scroller);
    const DialogUnits du(font());
    content->setFixedSize(du.X(655), du.Y(317));
    scroller->setWidget(content);
    // The form is 655 by 317 dialog units; the window starts at that size plus the menu bar's
    // height.
    resize(content->width(), content->height() + bar->sizeHint().height());
    // On a screen narrower than the form with its frame, the form shows its
    // horizontal scroll bar; the designed height makes room for it, so that
    // a form that fits in height needs no vertical one too.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QMargins frame = platform::ExpectedFrameMargins(*this);
        if (width() + frame.left() + frame.right() > screen->availableGeometry().width())
            resize(width(), height() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller));
    }

    // group, button and label make children of content and place them; every button is 50 by 16
    // units, and a label with id 0 gets no object name.
    auto group = [&](const QString& title, int x, int y, int w, int h) {
        auto* box = new QGroupBox(title, content);
        du.Place(box, x, y, w, h);
    };
    auto button = [&](int id, const QString& text, int x, int y) {
        auto* b = new QPushButton(text, content);
        b->setObjectName(Id(id));
        du.Place(b, x, y, 50, 16);
        return b;
    };
    auto label = [&](int id, const QString& text, int x, int y, int w, int h) {
        auto* l = new QLabel(text, content);
        if (id != 0) l->setObjectName(Id(id));
        du.Place(l, x, y, w, h);
        return l;
    };
    group(QStringLiteral("Hotfolders"), 7, 7, 476, 149);
    group(QStringLiteral("Operation"), 7, 158, 641, 151);

    definitionList_ = new QTreeWidget(content);
    definitionList_->setObjectName(Id(1017));
    du.Place(definitionList_, 17, 22, 454, 96);
    definitionList_->setRootIsDecorated(false);
    // Single selection, so the first selected item that SelectedIndex reads is the one row acted
    // on.
    definitionList_->setSelectionMode(QAbstractItemView::SingleSelection);
    definitionList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    definitionList_->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Settings")});
    // The three columns take a quarter, a half and a quarter of the list's width less 4 pixels;
    // for a width of 404 that is 100, 200 and 100.
    const int w = definitionList_->width() - 4;
    definitionList_->setColumnWidth(0, w / 4);
    definitionList_->setColumnWidth(1, w / 2);
    definitionList_->setColumnWidth(2, w / 4);
    connect(definitionList_, &QTreeWidget::itemClicked, this, [this]() { OnDefinitionClicked(); });

    newButton_ = button(1001, QStringLiteral("New"), 15, 127);
    editButton_ = button(1007, QStringLiteral("Edit"), 75, 127);
    removeButton_ = button(1004, QStringLiteral("Remove"), 137, 127);
    auto* picture = label(1002, QString(), 505, 24, 124, 105);
    picture->setPixmap(ProductPicture(picture->size()));

    logList_ = new QTreeWidget(content);
    logList_->setObjectName(Id(1029));
    du.Place(logList_, 14, 173, 468, 101);
    logList_->setRootIsDecorated(false);
    logList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    logList_->setHeaderLabels({QStringLiteral("Message")});
    // The message column starts at twice the list's width less 8 pixels, so long lines scroll
    // sideways; OnLogLine widens it further when a line needs more.
    logList_->setColumnWidth(0, 2 * logList_->width() - 8);

    // One label per WorkStatus value 0 to 2, all at nearly the same place; status_ is indexed by
    // that value, and ShowStatus makes one of them visible.
    const int statusIds[3] = {1037, 1038, 1039};
    const int statusY[3] = {173, 172, 169};
    for (int i = 0; i < 3; ++i) {
        status_[i] = label(statusIds[i], QString(), 542, statusY[i], 49, 45);
        status_[i]->setPixmap(StatusPicture(static_cast<WorkStatus>(i), status_[i]->size()));
    }
    closeButton_ = button(1, QStringLiteral("Close"), 511, 228);
    closeButton_->setDefault(true);
    // Kept hidden. Its click, like Escape, which QDialog routes to reject, reaches the empty
    // reject override and closes nothing.
    auto* cancel = button(2, QStringLiteral("Cancel"), 572, 228);
    cancel->hide();
    startButton_ = button(1005, QStringLiteral("Start"), 511, 259);
    stopButton_ = button(1006, QStringLiteral("Stop"), 571, 259);
    stopAfterError_ = new QCheckBox(QStringLiteral("Stop after Error"), content);
    stopAfterError_->setObjectName(Id(1040));
    du.Place(stopAfterError_, 511, 283, 67, 10);
    // The Local box is hidden and shares its place with the Queued label; its checked state still
    // follows settings_.executeLocal in Initialize.
    local_ = new QCheckBox(QStringLiteral("Local"), content);
    local_->setObjectName(Id(1011));
    du.Place(local_, 16, 284, 32, 8);
    local_->hide();
    label(0, QStringLiteral("Queued:"), 16, 284, 29, 8);
    queuedText_ = label(1019, QStringLiteral("0"), 54, 284, 31, 8);
    label(0, QStringLiteral("Processed:"), 91, 284, 36, 8);
    processedText_ = label(1020, QStringLiteral("0"), 140, 284, 31, 8);
    label(0, QStringLiteral("Active Jobs: "), 185, 284, 42, 8);
    activeText_ = label(1021, QStringLiteral("0"), 233, 284, 16, 8);
    label(1027, QStringLiteral("Max Jobs:"), 265, 284, 34, 8);
    maxJobsText_ = label(1028, QStringLiteral("0"), 306, 284, 16, 8);
    buildLabel_ = label(1008, QString(), 9, 299, 553, 8);

    connect(newButton_, &QPushButton::clicked, this, &CSorvaneDlg::OnNewDefinition);
    connect(editButton_, &QPushButton::clicked, this, &CSorvaneDlg::OnEditDefinition);
    connect(removeButton_, &QPushButton::clicked, this, &CSorvaneDlg::OnRemoveDefinition);
    connect(closeButton_, &QPushButton::clicked, this, &CSorvaneDlg::OnCloseProcedure);
    connect(cancel, &QPushButton::clicked, this, &CSorvaneDlg::reject);
    connect(startButton_, &QPushButton::clicked, this, &CSorvaneDlg::OnStart);
    connect(stopButton_, &QPushButton::clicked, this, &CSorvaneDlg::OnStop);
    connect(stopAfterError_, &QCheckBox::clicked, this, &CSorvaneDlg::OnStopAfterErrorClicked);
    connect(local_, &QCheckBox::clicked, this,
            [this](bool checked) { settings_.executeLocal = checked ? 1 : 0; });
}

// The Configuration entries are enabled from expertMode_ by UpdateMenuState each time that menu is
// about to show, so they are never stale when seen.
void CSorvaneDlg::BuildMenus(QMenuBar* bar) {
    auto action = [this](QMenu* menu, int id, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(Id(id));
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    // Hiding is used only when a tray icon exists, since without one a hidden window could not be
    // brought back; otherwise the window is minimized.
    connect(action(file, 32783, QStringLiteral("&Minimize to Tray")), &QAction::triggered, this, [this]() {
        if (tray_ != nullptr)
            hide();
        else
            showMinimized();
    });
    connect(action(file, 32772, QStringLiteral("&Quit")), &QAction::triggered, this,
            &CSorvaneDlg::OnCloseProcedure);
    QMenu* configuration = bar->addMenu(QStringLiteral("&Configuration"));
    enterExpert_ = action(configuration, 32784, QStringLiteral("&Enter Expert Mode ..."));
    leaveExpert_ = action(configuration, 32786, QStringLiteral("&Leave Expert Mode"));
    configuration->addSeparator();
    setPassword_ = action(configuration, 32785, QStringLiteral("Set Expert &Password ..."));
    configuration->addSeparator();
    autostart_ = action(configuration, 40001, QStringLiteral("&Autostart"));
    autostart_->setCheckable(true);
    connect(enterExpert_, &QAction::triggered, this, &CSorvaneDlg::OnEnterExpertMode);
    connect(leaveExpert_, &QAction::triggered, this, &CSorvaneDlg::OnLeaveExpertMode);
    connect(setPassword_, &QAction::triggered, this, &CSorvaneDlg::OnSetExpertPassword);
    // Flips autoStart between 0 and 1; any nonzero stored value counts as on and turns into 0.
    connect(autostart_, &QAction::triggered, this, [this]() {
        settings_.autoStart = settings_.autoStart != 0 ? 0 : 1;
        UpdateMenuState();
    });
    connect(configuration, &QMenu::aboutToShow, this, &CSorvaneDlg::UpdateMenuState);
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    connect(action(help, 32771, QStringLiteral("&About")), &QAction::triggered, this,
            &CSorvaneDlg::ShowAbout);
}

// Enter is offered only outside expert mode; leave, password and autostart only inside it.
void CSorvaneDlg::UpdateMenuState() {
    enterExpert_->setEnabled(!expertMode_);
    leaveExpert_->setEnabled(expertMode_);
    setPassword_->setEnabled(expertMode_);
    autostart_->setEnabled(expertMode_);
    autostart_->setChecked(settings_.autoStart != 0);
}

// Order: the controls take the stored settings, the tray is made, the definitions are read and
// listed, then the executor is built; the enhancer version decides the job count before the
// watcher is created with it. The start lines are logged last, and autostart queues OnStart so
// that it runs from the event loop after construction.
void CSorvaneDlg::Initialize() {
    local_->setChecked(settings_.executeLocal != 0);
    stopAfterError_->setChecked(settings_.stopAfterError != 0);
    UpdateMenuState();

    // Without a system tray tray_ stays null; closeEvent then runs the close procedure and
    // Minimize to Tray minimizes instead of hiding.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(ProgramIcon(), this);
        tray_->setToolTip(kCaption);
        auto* menu = new QMenu(this);
        QAction* window = menu->addAction(QStringLiteral("Sorvane &Window..."));
        window->setObjectName(Id(32777));
        menu->setDefaultAction(window);
        menu->addSeparator();
        QAction* about = menu->addAction(QStringLiteral("&About Sorvane..."));
        about->setObjectName(Id(32778));
        QAction* quit = menu->addAction(QStringLiteral("&Quit"));
        quit->setObjectName(Id(32782));
        connect(window, &QAction::triggered, this, &CSorvaneDlg::ForegroundAndShow);
        connect(about, &QAction::triggered, this, &CSorvaneDlg::ShowAbout);
        connect(quit, &QAction::triggered, this, &CSorvaneDlg::OnCloseProcedure);
        tray_->setContextMenu(menu);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick) ForegroundAndShow();
        });
        tray_->show();
    }

    // The data folder is joined without a separator, so it must end with '/'; the executor's
    // "Queue/" folder is built the same way.
    configPath_ = Q(folders_.dataFolder) + QStringLiteral("Sorvane.xml");
    trace_.Printf(TRACE_VERBOSE, "Using Hotfolder Configuration from %s", configPath_.toUtf8().constData());
    {
        // A file that does not load leaves definitions_ as it is, empty at this point, so Start
        // stays disabled.
        CHotfolderConfigFile file(configPath_.toStdString());
        if (file.IsLoaded()) file.ReadDefinitions(definitions_);
    }
    for (const auto& definition : definitions_) {
        auto* item = new QTreeWidgetItem(definitionList_);
        FillItem(item, *definition);
    }

    startButton_->setEnabled(!definitions_.empty());
    newButton_->setEnabled(expertMode_);
    removeButton_->setEnabled(false);
    editButton_->setEnabled(false);
    stopButton_->setEnabled(false);
    ShowStatus(WorkStatus::Idle);

    // The executor stops after an error only when the stored value is exactly 1, while the
    // checkbox treats any nonzero value as checked.
    executor_ = std::make_unique<CExecute>("Executive", settings_.maxJobs, settings_.stopAfterError == 1,
                                           U(folders_.dataFolder) + "Queue/", true);
    executor_->SetJobEnvironment(environment_);
    // Executor events reach OnExecutorEvent through the relay, so it always runs on the dialog's
    // thread.
    executor_->RegisterCallback(std::make_unique<CSorvaneCallback>(
        relay_, [this](const std::shared_ptr<ExecutorEvent>& event) { OnExecutorEvent(event); }));

    EnhancerVersion version;
    {
        // A throwaway job with empty settings is used only to ask for the enhancer version; it is
        // never added to the executor and ends with the block.
        CZiridaJob probe(executor_.get(), "version",
                         std::make_unique<CJobSettings>(false, "", "", "", "", "", "", 0, "", "", false));
        version = probe.GetEnhancerVersion();
    }
    // A maxUsedCores below 1 counts as 1, e.g. 0 gives 1 and 4 gives 4; a GPU enhancer forces 1.
    // The same count becomes maxJobs, the executor's limit and the watcher's argument, so the
    // three always match.
    parallelJobs_ = settings_.maxUsedCores >= 1 ? static_cast<int32_t>(settings_.maxUsedCores) : 1;
    if (version.gpu) {
        parallelJobs_ = 1;
        // With autostart nobody may be at the screen, so the notice goes to the log instead of a
        // box that would wait for an answer.
        if (settings_.autoStart != 0) {
            Log(QStringLiteral("Zirida GPU version is installed. Active cores reduced to 1."), kLogWarning);
        } else {
            ShowMessageBox(this,
                           QStringLiteral("Zirida GPU version is installed. Active cores reduced to 1."),
                           QStringLiteral("Version Information"), QMessageBox::Information);
        }
    }
    watcher_ = std::make_unique<CHotFolder>(settings_.multiInstance != 0, parallelJobs_);
    maxJobsText_->setText(QString::number(parallelJobs_));
    settings_.maxJobs = static_cast<uint32_t>(parallelJobs_);
    executor_->SetMaxJobs(parallelJobs_);

    const platform::VersionRecord own = platform::ProgramVersion("Sorvane");
    fileVersion_ = QString::fromStdString(own.fileVersion);
    buildText_ = QStringLiteral("Build: ZIRIDA Version %1, Sorvane Version %2 %3 %4")
                     .arg(QString::fromStdString(version.text), fileVersion_,
                          QString::fromStdString(own.buildDate), QString::fromStdString(own.buildTime));
    Log(QStringLiteral("Starting Sorvane..."), kLogMessage);
    Log(buildText_, kLogMessage);
    for (const QString& problem : startProblems_) Log(problem, kLogError);
    buildLabel_->setText(buildText_);
    if (settings_.autoStart != 0) {
        QMetaObject::invokeMethod(
            this, [this]() { OnStart(); }, Qt::QueuedConnection);
    }
}

// Shows exactly the label whose index equals the status value; a value outside 0 to 2 hides all
// three.
void CSorvaneDlg::ShowStatus(WorkStatus status) {
    for (int i = 0; i < 3; ++i) status_[i]->setVisible(i == static_cast<int>(status));
}

void CSorvaneDlg::ShowCounters() {
    queuedText_->setText(QString::number(queued_));
    processedText_->setText(QString::number(processed_));
    activeText_->setText(QString::number(active_));
}

// Only the low byte of enabled counts: 0x100 is drawn as disabled and 0x101 as enabled.
void CSorvaneDlg::FillItem(QTreeWidgetItem* item, const HotfolderDefinition& definition) {
    item->setText(0, Q(definition.name));
    item->setText(1, Q(definition.hotfolder));
    item->setText(2, Q(definition.parameters));
    // Disabled definitions are drawn grey.
    const QColor colour = (definition.enabled & 0xFF) == 0 ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black);
    for (int column = 0; column < 3; ++column) item->setForeground(column, colour);
}

// Returns -1 when nothing is selected. The row index equals the index into definitions_, because
// rows are added, removed and refilled in step with that vector.
int CSorvaneDlg::SelectedIndex() const {
    const QList<QTreeWidgetItem*> selected = definitionList_->selectedItems();
    if (selected.isEmpty()) return -1;
    return definitionList_->indexOfTopLevelItem(selected.first());
}

void CSorvaneDlg::OnDefinitionClicked() {
    removeButton_->setEnabled(expertMode_);
    editButton_->setEnabled(true);
}

// The click has already toggled the box. Outside expert mode it is set back from the stored value;
// in expert mode the value flips and the running executor gets it at once.
void CSorvaneDlg::OnStopAfterErrorClicked() {
    if (!expertMode_) {
        stopAfterError_->setChecked(settings_.stopAfterError != 0);
        return;
    }
    settings_.stopAfterError = settings_.stopAfterError != 0 ? 0 : 1;
    stopAfterError_->setChecked(settings_.stopAfterError != 0);
    if (executor_ != nullptr) executor_->SetStopAfterError(settings_.stopAfterError != 0);
}

// Tests the folder of a definition path by creating and deleting an empty file with a unique name.
// Returns an empty string when both steps work; otherwise a line such as "error writing to folder
// /x, error = <errno> (<text>)", and reason gets the strerror text alone.
QString CSorvaneDlg::WriteProblem(const QString& definitionPath, QString* reason) {
    const QString folder = DefinitionFolder(definitionPath);
    const auto failed = [&](const char* what) {
        // errno is read first, before strerror or the QString calls can change it.
        const int error = errno;
        const QString words = QString::fromLocal8Bit(std::strerror(error));
        if (reason != nullptr) *reason = words;
        return QStringLiteral("error %1 folder %2, error = %3 (%4)")
            .arg(QString::fromLatin1(what), folder)
            .arg(error)
            .arg(words);
    };
    // A name of its own, created exclusively: the test never meets, let alone
    // deletes, a file somebody else put there. Empty, so no watcher takes it.
    std::string path = (folder + QStringLiteral("/.writable-test-XXXXXX")).toStdString();
    // mkostemp replaces the XXXXXX in place, so path then names the file it made; O_CLOEXEC keeps
    // the descriptor out of any program started by exec.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return failed("writing to");
    ::close(fd);
    // A folder that allows creating but not deleting also fails the test, and the test file stays
    // behind.
    if (::unlink(path.c_str()) != 0) return failed("deleting in");
    return QString();
}

// Logs the problem as an error; OnStart skips an existing hot folder for which this returns false.
bool CSorvaneDlg::TestFolderWritable(const QString& definitionPath) {
    const QString problem = WriteProblem(definitionPath);
    if (problem.isEmpty()) return true;
    Log(problem, kLogError);
    return false;
}

// The key under which backoff_ and blockedDestinations_ track a destination: the definition's
// folder with trailing slashes removed, so "/out/" and "/out" block and open together, while a
// lone "/" stays.
std::string CSorvaneDlg::DestinationOf(const HotfolderDefinition& definition) {
    std::string folder = DefinitionFolder(Q(definition.destination)).toStdString();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Editing and Close stay disabled for the whole run. Each usable definition is registered,
// destinations are settled, earlier records bound, the enhancer checked and the data folder
// cleaned; the watcher and the executor start last.
void CSorvaneDlg::OnStart() {
    if (executorActive_ || ending_) return;  // a run is active or still ending, or the program ends
    for (QPushButton* b : {startButton_, closeButton_, newButton_, removeButton_, editButton_})
        b->setEnabled(false);
    definitionList_->setEnabled(false);
    stopButton_->setEnabled(true);
    ShowStatus(WorkStatus::Running);

    for (const auto& definition : definitions_) {
        // Definitions with no hot folder, no destination or a low enabled byte of 0 are never
        // registered.
        if (definition->hotfolder.empty() || definition->destination.empty() ||
            (definition->enabled & 0xFF) == 0)
            continue;
        auto callback = std::make_unique<CSorvaneHotfolder>(
            definition->idle_secs, U(definition->source_trigger), U(definition->source_marker),
            kHotfolderEventMessage, definition.get(), definition->batch_size,
            [relay = relay_, this](uint32_t, std::unique_ptr<HotfolderEvent> event) {
                // Runs on a watcher thread. The event goes into a shared_ptr because a
                // std::function call must be copyable, and the captured relay copy keeps the relay
                // alive while that thread holds it.
                std::shared_ptr<HotfolderEvent> shared(std::move(event));
                relay->Post([this, shared]() { OnHotfolderEvent(shared); });
            });
        // A hot folder that is not there (yet) is watched all the same, as
        // one that goes away while the program runs: the watcher says that
        // it cannot be read, the running light shows it, and its photos are
        // taken once it is there.
        struct stat hotFolder {};
        const bool hotThere =
            ::stat(DefinitionFolder(Q(definition->hotfolder)).toStdString().c_str(), &hotFolder) == 0;
        // Only a hot folder that exists is tested for writing; one that exists but cannot be
        // written is skipped with its problem logged.
        if (hotThere && !TestFolderWritable(Q(definition->hotfolder))) continue;
        // PDF definitions never use batch mode, and a multiInstance of exactly 1 turns it off for
        // images too.
        const bool batchMode = definition->datatype != u"PDF" && settings_.multiInstance != 1;
        // A callback whose registration fails is freed at the end of this pass; only registered
        // ones are kept and later unregistered.
        if (callback->RegisterWith(watcher_.get(), U(definition->hotfolder), batchMode)) {
            registered_.push_back(std::move(callback));
            // A destination that cannot be written (yet) is waited for: its
            // hot folder is watched, and what comes waits there until it can.
            QString reason;
            const QString problem = WriteProblem(Q(definition->destination), &reason);
            if (!problem.isEmpty()) BlockDestination(DestinationOf(*definition), problem, reason);
        } else {
            Log(QStringLiteral("Cannot register hotfolder %1").arg(Q(definition->hotfolder)), kLogError);
        }
    }
    SettleDestinations();
    BindEarlierFolderJobRecords();
    CheckEnhancer();
    Log(QStringLiteral("Cleaning up ..."), kLogMessage);
    CleanUpDataFolder(*executor_, 10);
    if (watcher_ != nullptr) {
        watcher_->Start(watchPeriodMs_);
        Log(QStringLiteral("Hotfolders started..."), kLogMessage);
    }
    if (executor_ != nullptr) {
        // Cleared before Launch, so the destructor's wait sees the end of this run and not of an
        // earlier one.
        relay_->ClearExecutorEnded();
        executorActive_ = true;
        // A Stop pressed at once ends this run too, before its thread runs.
        executor_->Launch(500, new CStopCallback(relay_, [this]() { OnStopped(); }));
        Log(QStringLiteral("Exec started..."), kLogMessage);
    }
}

// A blocked destination is not settled here; OnRetryDue settles it once it can be written. The hot
// folder's own folder is settled either way.
void CSorvaneDlg::SettleDestinations() {
    for (const auto& callback : registered_) {
        const HotfolderDefinition* definition = callback->Definition();
        if (definition == nullptr) continue;
        const std::string destination = DestinationOf(*definition);
        if (!backoff_.Blocked(destination)) SettleDestination(destination);
        // Files are moved and copied within the hot folder too.
        SettleDestination(DefinitionFolder(Q(definition->hotfolder)).toStdString());
    }
}

// Only image definitions bind records: a datatype of "pdf" in any letter case is skipped. A bound
// count above 0 is logged as a message and each reported problem as an error.
void CSorvaneDlg::BindEarlierFolderJobRecords() {
    for (const auto& callback : registered_) {
        const HotfolderDefinition* definition = callback->Definition();
        if (definition == nullptr ||
            Q(definition->datatype).compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0)
            continue;
        EarlierFormBinding binding;
        binding.hotFolder = DefinitionFolder(Q(definition->hotfolder)).toStdString();
        binding.destination = DestinationOf(*definition);
        binding.destinationMarker = U(definition->dest_marker);
        binding.multiInstance = settings_.multiInstance == 1;
        const EarlierFormResult result = BindEarlierFormRecords(binding);
        if (result.bound > 0)
            Log(QStringLiteral("%1: %2 folder job record(s) written by an earlier version are bound to their "
                               "folders, and the destination folders their jobs worked in to those jobs")
                    .arg(QString::fromStdU16String(LogTextFromBytes(binding.hotFolder)))
                    .arg(result.bound),
                kLogMessage);
        for (const std::string& problem : result.problems)
            Log(QString::fromStdU16String(LogTextFromBytes(problem)), kLogError);
    }
}

void CSorvaneDlg::SettleDestination(const std::string& destination) {
    std::vector<platform::SettledFile> said;
    platform::SettleExchangeNotes(destination, true, &said);
    // A file the settling could not put back is a warning, with where it
    // stays.
    for (const platform::SettledFile& file : said) {
        const QString line = QString::fromStdU16String(LogTextFromBytes(platform::SettledFileText(file)));
        if (file.kind == platform::SettledFile::Kind::kLeft)
            Log(line, kLogWarning);
        else
            Log(QStringLiteral("put back %1").arg(line), kLogMessage);
    }
}

// Watching ends at once, but the executor is only asked to stop: running jobs go on, and Start and
// Close stay disabled until OnStopped arrives through the stop callback. Also reached from
// executor event 7.
void CSorvaneDlg::OnStop() {
    stopButton_->setEnabled(false);
    if (watcher_ != nullptr) {
        watcher_->Stop();
        for (auto& callback : registered_) watcher_->Unregister(callback.get());
        registered_.clear();
    }
    ShowStatus(WorkStatus::Stopping);
    // The watcher forgot what it reported: a new start offers every file.
    backoff_.Reset();
    unreachableFolders_.clear();
    blockedDestinations_.clear();
    retryTimer_->stop();
    ShowWaiting();
    if (executor_ != nullptr) executor_->Stop();
    newButton_->setEnabled(expertMode_);
    removeButton_->setEnabled(false);
    editButton_->setEnabled(false);
    definitionList_->setEnabled(true);
}

// Runs on the dialog's thread once the executor's run has ended; it is the only place that clears
// executorActive_, which lets Start, Close and the close procedure work again.
void CSorvaneDlg::OnStopped() {
    executorActive_ = false;
    Log(QStringLiteral("stopped"), kLogMessage);
    closeButton_->setEnabled(true);
    startButton_->setEnabled(!definitions_.empty());
    ShowStatus(WorkStatus::Idle);
    ShowCounters();
    // Queued behind the log line, so that the line is still written.
    if (ending_) relay_->Post([this]() { FinishEnding(); });
}

// showNormal restores a hidden or minimized window before raise and activateWindow bring it
// forward.
void CSorvaneDlg::ForegroundAndShow() {
    showNormal();
    raise();
    activateWindow();
}

// An open modal dialog or box is raised instead of the main window, so focus lands where an answer
// is awaited; the main window is shown or restored first either way.
void CSorvaneDlg::BringToFront() {
    QWidget* popup = QApplication::activeModalWidget();
    if (popup == nullptr || popup == this) popup = this;
    if (isHidden())
        show();
    else if (isMinimized())
        showNormal();
    popup->raise();
    popup->activateWindow();
    trace_.Printf(TRACE_VERBOSE, "Window brought to the front for a second start");
}

// Refuses while the executor runs, any job is active or a run has not ended. Otherwise, and
// outside expert mode only after a Yes, it stops watcher and executor, saves the queue and the
// definitions and ends the dialog as accepted.
void CSorvaneDlg::OnCloseProcedure() {
    // The program ends already; a box now would keep it waiting for an answer.
    if (ending_) return;
    if ((executor_ != nullptr && executor_->IsRunning()) || active_ != 0 || executorActive_) {
        ShowMessageBox(this, QStringLiteral("Stop Hotfolders First, and wait for active jobs to finish"),
                       QStringLiteral("Sorvane"), QMessageBox::Critical);
        ForegroundAndShow();
        return;
    }
    if (!expertMode_ && ShowMessageBox(this, QStringLiteral("Do you really want to stop ZIRIDA Sorvane?"),
                                       QStringLiteral("Sorvane"), QMessageBox::Critical,
                                       MessageButtons::YesNo) != QMessageBox::Yes) {
        return;
    }
    if (watcher_ != nullptr) watcher_->Stop();
    if (executor_ != nullptr) {
        executor_->Stop();
        executor_->SaveQueue();
    }
    SaveConfiguration();
    done(QDialog::Accepted);
}

// Ends without questions. ending_ is set first, so the close procedure, OnStart and
// SaveConfiguration show no boxes. At most 16 modals are cancelled, so a modal that stays open
// cannot loop forever. A running run ends through OnStopped; otherwise the end follows at once.
void CSorvaneDlg::EndFromOutside(const QString& cause) {
    if (ending_) return;
    ending_ = true;
    Log(QStringLiteral("Ending on %1").arg(cause), kLogMessage);
    // Nobody is there to answer: open dialogs and boxes are cancelled, each
    // returning to its caller as if Cancel had been pressed.
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == this) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    stopButton_->setEnabled(false);
    retryTimer_->stop();
    if (watcher_ != nullptr) {
        watcher_->Stop();
        for (auto& callback : registered_) watcher_->Unregister(callback.get());
        registered_.clear();
    }
    if (executorActive_) {
        ShowStatus(WorkStatus::Stopping);
        if (executor_ != nullptr) executor_->Stop();
        // A running enhancer is ended; its job finds no complete result and
        // leaves its sources where they are. OnStopped finishes the end.
        platform::StopAllChildren();
        return;
    }
    // Queued, so the dialog ends from the event loop after EndFromOutside has returned to its
    // caller.
    relay_->Post([this]() { FinishEnding(); });
}

// The close procedure's last steps without its checks or question: stop, save the queue and the
// definitions, end as accepted.
void CSorvaneDlg::FinishEnding() {
    if (executor_ != nullptr) {
        executor_->Stop();
        executor_->SaveQueue();
    }
    SaveConfiguration();
    done(QDialog::Accepted);
}

// Empty, so Escape and the hidden Cancel never close the dialog; it ends through done() in the
// close procedure or FinishEnding.
void CSorvaneDlg::reject() {}

void CSorvaneDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    // With a tray icon the window only hides; without one it could not be
    // brought back, so closing runs the close procedure.
    if (tray_ != nullptr)
        hide();
    else
        OnCloseProcedure();
}

// aboutShown_ keeps a second About from opening while exec runs its nested event loop, e.g. from
// the tray menu.
void CSorvaneDlg::ShowAbout() {
    if (aboutShown_) return;
    aboutShown_ = true;
    const platform::VersionRecord own = platform::ProgramVersion("Sorvane");
    CAboutDlg about(this, fileVersion_,
                    QStringLiteral("%1 %2").arg(QString::fromStdString(own.buildDate),
                                                QString::fromStdString(own.buildTime)));
    about.exec();
    aboutShown_ = false;
}

// inputType is 1 only for a datatype of exactly "PDF", otherwise 0; enabled keeps only the low
// byte.
DefineHotfolderValues CSorvaneDlg::ValuesOf(const HotfolderDefinition& d) const {
    DefineHotfolderValues v;
    v.name = Q(d.name);
    v.hotFolder = Q(d.hotfolder);
    v.destination = Q(d.destination);
    v.sourceTrigger = Q(d.source_trigger);
    v.sourceMarker = Q(d.source_marker);
    v.destTrigger = Q(d.dest_trigger);
    v.destMarker = Q(d.dest_marker);
    v.overwrite = d.overwrite_destination;
    v.settingsFile = Q(d.parameters);
    v.inputType = d.datatype == u"PDF" ? 1 : 0;
    v.delay = d.idle_secs;
    v.batchSize = d.batch_size;
    v.enabled = d.enabled & 0xFF;
    v.unsupported = d.handle_unsupported;
    return v;
}

// The inverse of ValuesOf, except for enabled and handle_unsupported, which the callers set.
// inputType 0 writes kSorvaneImageTypes, so any earlier non-PDF datatype is replaced.
void CSorvaneDlg::StoreValues(const DefineHotfolderValues& v, HotfolderDefinition& d) const {
    d.name = W(v.name);
    d.hotfolder = W(v.hotFolder);
    d.destination = W(v.destination);
    d.source_trigger = W(v.sourceTrigger);
    d.source_marker = W(v.sourceMarker);
    d.dest_trigger = W(v.destTrigger);
    d.dest_marker = W(v.destMarker);
    d.overwrite_destination = v.overwrite;
    d.parameters = W(v.settingsFile);
    d.datatype = v.inputType == 1 ? std::u16string(u"PDF") : std::u16string(kSorvaneImageTypes);
    d.idle_secs = v.delay;
    d.batch_size = v.batchSize;
}

// Reopens the dialog with the entered values until no other definition has the same name or
// hot-folder path (exact, case-sensitive comparison), or until it is cancelled. self is the edited
// row, left out of the check, or -1 for a new one.
bool CSorvaneDlg::RunDefinitionDialog(DefineHotfolderValues& values, int self) {
    const QString title = QStringLiteral("Define Hotfolder");
    while (true) {
        CDefineHotfolderDlg dialog(this, values, !settings_.ziridaPdfFolder.empty());
        if (dialog.exec() != QDialog::Accepted) return false;
        values = dialog.Values();
        QString clash;
        for (size_t i = 0; i < definitions_.size() && clash.isEmpty(); ++i) {
            if (static_cast<int>(i) == self) continue;
            if (Q(definitions_[i]->name) == values.name)
                clash = QStringLiteral("HotfolderName must be unique.");
            else if (Q(definitions_[i]->hotfolder) == values.hotFolder)
                clash = QStringLiteral("HotfolderPath must be unique.");
        }
        if (clash.isEmpty()) return true;
        ShowMessageBox(this, clash, title, QMessageBox::Warning);
    }
}

// With a row selected, the new definition starts as a copy of it named "Copy of " plus its name;
// delay, batch size, enabled and unsupported are not copied.
void CSorvaneDlg::OnNewDefinition() {
    DefineHotfolderValues values;
    values.editable = expertMode_;
    const int selected = SelectedIndex();
    if (selected >= 0) {
        const HotfolderDefinition& d = *definitions_[static_cast<size_t>(selected)];
        const DefineHotfolderValues from = ValuesOf(d);
        values.name = QStringLiteral("Copy of ") + from.name;
        values.hotFolder = from.hotFolder;
        values.destination = from.destination;
        values.sourceTrigger = from.sourceTrigger;
        values.sourceMarker = from.sourceMarker;
        values.destTrigger = from.destTrigger;
        values.destMarker = from.destMarker;
        values.overwrite = from.overwrite;
        values.settingsFile = from.settingsFile;
        values.inputType = from.inputType;
    }
    values.foldersStart = Q(settings_.initialFoldersFolder);
    values.presetsStart = Q(settings_.initialPresetsFolder);
    if (!RunDefinitionDialog(values, -1)) return;
    auto definition = std::make_unique<HotfolderDefinition>();
    StoreValues(values, *definition);
    // A new definition is always enabled and moves unsupported files; both
    // are changed through Edit.
    definition->enabled = 1;
    definition->handle_unsupported = 0;
    settings_.initialFoldersFolder = W(values.foldersStart);
    settings_.initialPresetsFolder = W(values.presetsStart);
    auto* item = new QTreeWidgetItem(definitionList_);
    FillItem(item, *definition);
    definitions_.push_back(std::move(definition));
    removeButton_->setEnabled(true);
    startButton_->setEnabled(true);
    SaveConfiguration();
}

// Unlike New, Edit takes enabled and unsupported back from the dialog; refilling the row makes its
// colour follow the new enabled value.
void CSorvaneDlg::OnEditDefinition() {
    const int selected = SelectedIndex();
    if (selected < 0) return;
    HotfolderDefinition& d = *definitions_[static_cast<size_t>(selected)];
    DefineHotfolderValues values = ValuesOf(d);
    values.editable = expertMode_;
    values.foldersStart = Q(settings_.initialFoldersFolder);
    values.presetsStart = Q(settings_.initialPresetsFolder);
    if (!RunDefinitionDialog(values, selected)) return;
    StoreValues(values, d);
    d.enabled = values.enabled;
    d.handle_unsupported = values.unsupported;
    FillItem(definitionList_->topLevelItem(selected), d);
    settings_.initialFoldersFolder = W(values.foldersStart);
    settings_.initialPresetsFolder = W(values.presetsStart);
    SaveConfiguration();
}

// The row and the vector entry go at the same index, keeping SelectedIndex in step with
// definitions_.
void CSorvaneDlg::OnRemoveDefinition() {
    const int selected = SelectedIndex();
    if (selected < 0) return;
    delete definitionList_->takeTopLevelItem(selected);
    definitions_.erase(definitions_.begin() + selected);
    SaveConfiguration();
    if (definitions_.empty()) startButton_->setEnabled(false);
}

// Reloads the file and writes every definition. A failure to load, write or save gives the same
// message: a log error while ending, otherwise a box followed by bringing the window forward.
void CSorvaneDlg::SaveConfiguration() {
    CHotfolderConfigFile file(configPath_.toStdString());
    if (file.IsLoaded() && file.WriteDefinitions(definitions_) && file.Save()) return;
    if (ending_) {
        // Nobody is there to answer a box.
        Log(QStringLiteral("Unable to save hotfolder configuration! Check properties of Sorvane.xml"),
            kLogError);
        return;
    }
    ShowMessageBox(this,
                   QStringLiteral("Unable to save hotfolder configuration! Check properties of Sorvane.xml"),
                   QStringLiteral("Sorvane"), QMessageBox::Critical);
    ForegroundAndShow();
}

// New stays disabled during a run even in expert mode; Remove is not touched here and follows the
// next row click.
void CSorvaneDlg::SetExpertMode(bool expert) {
    expertMode_ = expert;
    setWindowTitle(expert ? QStringLiteral("ZIRIDA Sorvane *** Expert Mode ***")
                          : QStringLiteral("ZIRIDA Sorvane *** Operator Mode ***"));
    newButton_->setEnabled(expert && !executorActive_);
    stopAfterError_->setEnabled(expert);
    UpdateMenuState();
}

// A cancel, a wrong password or an empty new hash all end in operator mode.
void CSorvaneDlg::OnEnterExpertMode() {
    bool accepted = false;
    if (settings_.expertPasswordHash.empty()) {
        // No password yet: entering expert mode asks for one to be set.
        CExpertPasswordSetDlg dialog(this, std::string());
        if (dialog.exec() == QDialog::Accepted) {
            const std::string hash = dialog.NewHash();
            if (!hash.empty()) {
                settings_.expertPasswordHash = hash;
                accepted = true;
            }
        }
    } else {
        CExpertPasswordDlg dialog(this, settings_.expertPasswordHash);
        accepted = dialog.exec() == QDialog::Accepted && dialog.IsAccepted();
    }
    SetExpertMode(accepted);
}

void CSorvaneDlg::OnLeaveExpertMode() { SetExpertMode(false); }

// The hash is replaced only when the dialog is accepted and the old password was accepted; an
// empty new hash is stored as it is, and the next Enter Expert Mode then asks for a new password.
void CSorvaneDlg::OnSetExpertPassword() {
    CExpertPasswordSetDlg dialog(this, settings_.expertPasswordHash);
    if (dialog.exec() == QDialog::Accepted && dialog.OldPasswordAccepted())
        settings_.expertPasswordHash = dialog.NewHash();
}
