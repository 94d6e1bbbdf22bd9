// The main window: commands, status panes, tray icon and connection state.
#include "main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdint>
#include <vector>

#include "find_dlg.h"
#include "output_wnd.h"
#include "platform/window/window_placement.h"
#include "quillwatch_doc.h"
#include "quillwatch_view.h"
#include "tray_icon_choice.h"

namespace {

// The program's name: the end of the caption, the title of every message box and the second name
// given to the settings store.
const char kFrameTitle[] = "Quillwatch";
// The filter for both the Open and the Save As dialogs; Save As adds ".set" itself when the chosen
// name lacks it.
const char kFileFilter[] = "Trace Set Files (*.set)";
// Holds the values File1 to File4; an empty value marks an unused slot and is skipped on reading.
const char kRecentGroup[] = "Recent File List";
// Read once, in the constructor, for its "FolderLimitMB" value.
const char kTraceFilesGroup[] = "Trace Files";
// The window's size, position and maximised state at the last end.
const char kSettingsGroup[] = "Settings";
// Bytes from saveGeometry, written by closeEvent and handed to PlaceMainWindow by the constructor.
const char kWindowGeometryValue[] = "WindowGeometry";

// The tray and window picture for an icon number: a dot, green while
// connected, red while disconnected, grey without a port, with the port's
// last digit.
QIcon DrawIcon(int id, const std::string& port) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The no-port number is tested first, so it stays grey whatever IsDisconnectedIcon would say
    // of it; any other number that is not a disconnected one is green.
    const QColor fill = id == CMainFrame::kNoPortIcon ? QColor(128, 128, 128)
                        : IsDisconnectedIcon(id)      ? QColor(200, 0, 0)
                                                      : QColor(0, 160, 0);
    painter.setBrush(fill);
    painter.setPen(Qt::black);
    painter.drawEllipse(1, 1, 14, 14);
    // The digit is drawn only with a port; for port "10000" the dot shows "0".
    if (id != CMainFrame::kNoPortIcon && !port.empty()) {
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(port.back())));
    }
    return QIcon(pixmap);
}

// A toolbar picture: the desktop theme's icon of that name, else the
// style's standard picture.
struct ToolPicture {
    const char* theme_name;
    QStyle::StandardPixmap fallback;
};

QIcon ToolIcon(const QWidget& widget, const ToolPicture& picture) {
    // fromTheme returns the style's standard picture when the theme has no icon of that name.
    return QIcon::fromTheme(QString::fromLatin1(picture.theme_name),
                            widget.style()->standardIcon(picture.fallback, nullptr, &widget));
}

// A menu text as a tool tip: without its mnemonic mark and dots.
QString ToolTipText(const char* menu_text) {
    // For example "&Open..." becomes "Open" and "Save &As..." becomes "Save As"; only commands
    // with a toolbar picture get this tip.
    QString text = QString::fromLatin1(menu_text).remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("..."))) text.chop(3);
    return text;
}

}  // namespace

CMainFrame::CMainFrame(CQuillwatchDoc& document, COutputToggles& toggles, QWidget* parent)
    : QMainWindow(parent),
      document_(document),
      profile_("Local AppWizard-Generated Applications", kFrameTitle) {
    // The view is built first, before the panes and actions whose lambdas call into it.
    view_ = new CQuillwatchView(document_, toggles, this);
    setCentralWidget(view_);
    message_pane_ = new QLabel(QStringLiteral("Ready"), this);
    message_pane_->setObjectName(QStringLiteral("messagePane"));
    // A long message (a trace file's path) is cut at the pane's end instead
    // of widening the window; it says its cause first and its whole text in
    // its tool tip.
    message_pane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    address_pane_ = new QLabel(this);
    // The pane is kept as wide as the longest dotted address with a five-digit port, so it keeps
    // its width when the address text changes.
    address_pane_->setMinimumWidth(
        QFontMetrics(address_pane_->font()).horizontalAdvance("222.222.222.222:10000"));
    state_pane_ = new QLabel(QStringLiteral("Disconnected"), this);
    statusBar()->addWidget(message_pane_, 1);
    statusBar()->addPermanentWidget(address_pane_);
    statusBar()->addPermanentWidget(state_pane_);
    // Both panes start empty until the receiver reports an address and a state.
    address_pane_->clear();
    state_pane_->clear();
    // Loads File1 to File4 in order; empty slots are dropped, so recent_ holds only set paths and
    // the first is the newest.
    for (int i = 1; i <= kRecentFiles; ++i) {
        const std::u16string path = profile_.ReadText(kRecentGroup, "File" + std::to_string(i), u"");
        if (!path.empty()) recent_ << QString::fromStdU16String(path);
    }
    // CreateActions builds the recent menu from recent_ loaded above, and tray_menu_ and restore_,
    // which CreateTray then uses, so this order must stay.
    CreateActions();
    CreateTray();
    CHtmlTraceOutput& file = document_.FileOutput();
    // An absent value is read as empty text, and FolderLimitFromSetting chooses the limit from
    // that text.
    file.SetFolderLimit(CHtmlTraceOutput::FolderLimitFromSetting(
        QString::fromStdU16String(profile_.ReadText(kTraceFilesGroup, "FolderLimitMB", u"")).toStdString()));
    // Files are written on this thread; the queued form covers any other.
    file.SetProblemHandler([this](const std::string& text, bool failed) {
        // The lambda copies text and failed, so the call may outlive the caller's string;
        // AutoConnection runs it at once on this thread and queues it from any other.
        QMetaObject::invokeMethod(
            this, [this, text, failed] { ShowFileProblem(text, failed); }, Qt::AutoConnection);
    });
    // The window keeps this grey picture; UpdateTrayIcon redraws only the tray's icon.
    setWindowIcon(DrawIcon(kNoPortIcon, ""));
    setAcceptDrops(true);
    // From here the document, and through it the receiver, reports to this frame; the destructor
    // detaches it again.
    document_.AttachFrame(this);
    // The default size, set before any saved placement is applied.
    resize(800, 500);
    std::vector<uint8_t> placed;
    profile_.ReadBytes(kSettingsGroup, kWindowGeometryValue, placed);
    platform::PlaceMainWindow(
        *this, QByteArray(reinterpret_cast<const char*>(placed.data()), static_cast<int>(placed.size())));
    // Set last, once the document is attached and its title is known.
    UpdateCaption();
}

CMainFrame::~CMainFrame() {
    // Hidden at once, so the icon does not stay in the tray after the frame is gone.
    if (tray_ != nullptr) tray_->hide();
    // The view goes first: it still talks to the document. The reconnect
    // thread ends before the receiver forgets the frame it reports to.
    delete view_;
    view_ = nullptr;
    // Cleared so that a later file problem cannot queue a call to a destroyed frame.
    document_.FileOutput().SetProblemHandler(nullptr);
    document_.Receiver().Stop();
    document_.AttachFrame(nullptr);
}

void CMainFrame::CreateActions() {
    // The menus show each command's first key beside its text.
    struct Command {
        const char* text;
        QList<QKeySequence> keys;
        std::function<void()> run;
        ToolPicture tool;  // theme_name null: not on the toolbar
        const char* tip;
    };
    // Every action is a child of the frame; a toolbar picture also gives it an icon and a tool tip
    // without its mnemonic mark.
    auto make = [this](const Command& c) {
        auto* action = new QAction(QString::fromLatin1(c.text), this);
        if (c.tool.theme_name != nullptr) {
            action->setIcon(ToolIcon(*this, c.tool));
            action->setToolTip(ToolTipText(c.text));
        }
        action->setShortcuts(c.keys);
        if (c.tip != nullptr) action->setStatusTip(QString::fromLatin1(c.tip));
        // With the frame as context, the connection ends when the frame is destroyed.
        connect(action, &QAction::triggered, this, c.run);
        return action;
    };
    // A null theme name keeps a command off the toolbar; the fallback picture is then never used.
    const ToolPicture none{nullptr, QStyle::SP_CustomBase};
    QAction* file_new = make({"&New",
                              {QKeySequence(Qt::CTRL + Qt::Key_N)},
                              [this] { OnNewCommand(); },
                              {"document-new", QStyle::SP_FileIcon},
                              "Create a new document"});
    QAction* file_open = make({"&Open...",
                               {QKeySequence(Qt::CTRL + Qt::Key_O)},
                               [this] { OnFileOpen(); },
                               {"document-open", QStyle::SP_DialogOpenButton},
                               "Open an existing document"});
    QAction* file_save = make({"&Save",
                               {QKeySequence(Qt::CTRL + Qt::Key_S)},
                               [this] { OnFileSave(); },
                               {"document-save", QStyle::SP_DialogSaveButton},
                               "Save the active document"});
    // Save As, Switch HTML File and Exit have no key and no toolbar picture.
    QAction* file_save_as = make(
        {"Save &As...", {}, [this] { OnFileSaveAs(); }, none, "Save the active document with a new name"});
    QAction* switch_html =
        make({"Switch &HTML File",
              {},
              [this] { OnSwitchHtmlFile(); },
              none,
              "Switch HTML file at current position: close current file and create a new file"});
    QAction* exit = make({"E&xit", {}, [this] { OnAppExit(); }, none, "Quit the application"});
    // The three settings commands are passed on to the view, which owns their dialogs.
    QAction* connection = make({"Trace &Connection Settings...",
                                {},
                                [this] { view_->OnConnectionSettings(); },
                                {"network-wired", QStyle::SP_DriveNetIcon},
                                "Settings for Trace Connection"});
    QAction* general = make({"Trace &General Settings...",
                             {},
                             [this] { view_->OnGeneralSettings(); },
                             {"preferences-system", QStyle::SP_FileDialogDetailedView},
                             "General Settings for Trace Output"});
    QAction* filter = make({"Trace &Filter Settings...",
                            {},
                            [this] { view_->OnFilterSettings(); },
                            {"view-filter", QStyle::SP_FileDialogListView},
                            "Filter Settings for Trace Output"});
    QAction* window_output = make(
        {"&Window Output", {}, [this] { view_->ToggleWindowOutput(); }, none, "Show trace output on window"});
    QAction* file_output =
        make({"File &Output", {}, [this] { view_->ToggleFileOutput(); }, none, "Store trace output in file"});
    // Both marks start on, and Qt flips them on each trigger before the view's toggle runs.
    window_output->setCheckable(true);
    window_output->setChecked(true);
    file_output->setCheckable(true);
    file_output->setChecked(true);
    // Two keys; the menu shows Ctrl+F, the first.
    QAction* find = make({"&Find",
                          {QKeySequence(Qt::CTRL + Qt::Key_F), QKeySequence(Qt::Key_F7)},
                          [this] { OnFind(); },
                          {"edit-find", QStyle::SP_FileDialogContentsView},
                          "Find the specified text"});
    // Ctrl+N belongs to New; Find next is reached by F5.
    QAction* find_next = make({"Find &next",
                               {QKeySequence(Qt::Key_F5)},
                               [this] { OnFindNext(); },
                               {"go-down", QStyle::SP_ArrowDown},
                               "Find next occurence of specified text"});
    // Ctrl+P and Shift+F5 both search backwards.
    QAction* find_previous = make({"Find &previous",
                                   {QKeySequence(Qt::CTRL + Qt::Key_P), QKeySequence(Qt::SHIFT + Qt::Key_F5)},
                                   [this] { OnFindPrevious(); },
                                   {"go-up", QStyle::SP_ArrowUp},
                                   "Find previous occurence of specified text"});
    QAction* clear = make({"&Clear all messages",
                           {},
                           [this] { OnClearAll(); },
                           {"edit-clear", QStyle::SP_DialogResetButton},
                           "Clear all messages in output window"});
    QAction* about = make({"&About Quillwatch...",
                           {},
                           [this] { OnAbout(); },
                           {"help-about", QStyle::SP_MessageBoxInformation},
                           "Display program information, version number and copyright"});

    QMenu* file_menu = menuBar()->addMenu(QStringLiteral("&File"));
    // Only New, Open and Save of these also appear on the toolbar.
    file_menu->addActions({file_new, file_open, file_save, file_save_as});
    file_menu->addSeparator();
    file_menu->addAction(switch_html);
    file_menu->addSeparator();
    // The submenu is filled by RebuildRecentMenu now and again after each change to recent_.
    recent_menu_ = file_menu->addMenu(QStringLiteral("&Recent File"));
    RebuildRecentMenu();
    file_menu->addSeparator();
    file_menu->addAction(exit);
    QMenu* settings_menu = menuBar()->addMenu(QStringLiteral("&Settings"));
    settings_menu->addActions({connection, general, filter});
    settings_menu->addSeparator();
    settings_menu->addActions({window_output, file_output});
    QMenu* edit_menu = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit_menu->addActions({find, find_next, find_previous});
    edit_menu->addSeparator();
    edit_menu->addAction(clear);

    // The toolbar holds only commands that were given a picture, in the order of their menus.
    QToolBar* toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    toolbar->addActions({file_new, file_open, file_save});
    toolbar->addSeparator();
    toolbar->addActions({connection, general, filter});
    toolbar->addSeparator();
    toolbar->addActions({find, find_next, find_previous, clear});
    toolbar->addSeparator();
    toolbar->addAction(about);

    // The View menu is built after the toolbar, because its first entry is the toolbar's own show
    // or hide action.
    QMenu* view_menu = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* show_toolbar = toolbar->toggleViewAction();
    show_toolbar->setText(QStringLiteral("&Toolbar"));
    view_menu->addAction(show_toolbar);
    QAction* show_status = view_menu->addAction(QStringLiteral("&Status Bar"));
    show_status->setCheckable(true);
    show_status->setChecked(true);
    // Hiding the status bar also hides the three panes; their texts are still set.
    connect(show_status, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
    QMenu* help_menu = menuBar()->addMenu(QStringLiteral("&Help"));
    help_menu->addAction(about);

    // Restore appears only in the tray menu and brings back a window hidden into the tray.
    restore_ = new QAction(QStringLiteral("&Restore"), this);
    restore_->setStatusTip(QStringLiteral("Restore trace windows."));
    connect(restore_, &QAction::triggered, this, &CMainFrame::MaximiseFromTray);
    tray_menu_ = new QMenu(this);
    tray_menu_->addAction(restore_);
    tray_menu_->setDefaultAction(restore_);
    tray_menu_->addSeparator();
    // The same Exit action as the File menu, so both run OnAppExit.
    tray_menu_->addAction(exit);
    connect(tray_menu_, &QMenu::aboutToShow, this,
            [this] { restore_->setEnabled(!isMinimized() && !isVisible()); });
}

void CMainFrame::CreateTray() {
    // A desktop without a tray still runs the program, without the icon.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(DrawIcon(kNoPortIcon, ""), this);
    // A first tip, replaced by "address, state" on the first SetAddressText or SetConnectionState.
    tool_tip_ = QStringLiteral("This is a Tray Icon - Right click on me!");
    tray_->setToolTip(tool_tip_);
    tray_->setContextMenu(tray_menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A double click acts like choosing Restore from the tray menu.
        if (reason == QSystemTrayIcon::DoubleClick) restore_->trigger();
    });
    tray_->show();
}

void CMainFrame::PostConnectionState(int state) {
    // Always queued, even on the frame's own thread, so the reconnect thread never touches a
    // widget; the state is copied into the call.
    QMetaObject::invokeMethod(
        this, [this, state] { SetConnectionState(state); }, Qt::QueuedConnection);
}

void CMainFrame::SetAddressText(const std::string& address, const std::string& port) {
    port_text_ = port;
    address_text_ = !address.empty() && !port.empty() ? address + ":" + port : "Undefined";
    address_pane_->setText(QString::fromStdString(address_text_));
    // Before the first state report state_text_ is empty, so the tip then ends in ", ".
    tool_tip_ = QString::fromStdString(address_text_ + ", " + state_text_);
    if (tray_ != nullptr) tray_->setToolTip(tool_tip_);
    UpdateTrayIcon();
}

void CMainFrame::SetConnectionState(int state) {
    // 0 means connected and 1 disconnected; any other value shows "Unknown".
    state_text_ = state == 0 ? "Connected" : state == 1 ? "Disconnected" : "Unknown";
    state_pane_->setText(QString::fromStdString(state_text_));
    tool_tip_ = QString::fromStdString(address_text_ + ", " + state_text_);
    if (tray_ != nullptr) tray_->setToolTip(tool_tip_);
    UpdateTrayIcon();
}

void CMainFrame::UpdateTrayIcon() {
    // Only "Disconnected" counts as disconnected, so "Unknown" is drawn like "Connected"; the
    // number is kept even without a tray, for TrayIconNumber.
    tray_icon_ = TrayIconId(port_text_, state_text_ == "Disconnected");
    if (tray_ != nullptr) tray_->setIcon(DrawIcon(tray_icon_, port_text_));
}

QString CMainFrame::AddressText() const { return address_pane_->text(); }
QString CMainFrame::StateText() const { return state_pane_->text(); }

void CMainFrame::MinimiseToTray() {
    // Without a tray the window is minimised to the task bar instead of hidden.
    if (tray_ == nullptr) {
        showMinimized();
        return;
    }
    hide();
}

void CMainFrame::MaximiseFromTray() {
    // showNormal brings back a hidden or a minimised window in its normal size; raise and
    // activateWindow put it in front and give it focus.
    showNormal();
    raise();
    activateWindow();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimising hides the window into the tray, when there is one.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && tray_ != nullptr)
        QMetaObject::invokeMethod(this, &CMainFrame::hide, Qt::QueuedConnection);
}

void CMainFrame::OnAppExit() {
    // close runs closeEvent, which saves the placement; quit then makes exec in main return.
    close();
    QCoreApplication::quit();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (tray_ != nullptr) tray_->hide();
    // The placement is saved and flushed on each close, and the event is always accepted.
    const QByteArray placed = saveGeometry();
    profile_.WriteBytes(kSettingsGroup, kWindowGeometryValue,
                        std::vector<uint8_t>(placed.begin(), placed.end()));
    profile_.Flush();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag with links is accepted here; dropEvent decides what to open.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first link is used, and only when it names a local file.
    if (!urls.isEmpty() && urls.front().isLocalFile()) OpenDocument(urls.front().toLocalFile());
}

QString CMainFrame::MessageText() const { return message_pane_->text(); }

void CMainFrame::ShowFileProblem(const std::string& text, bool failed) {
    // A problem that has cleared resets the pane to "Ready" and removes the tool tip; either way
    // the text is also logged in the output window.
    message_pane_->setText(failed ? QString::fromStdString(text) : QStringLiteral("Ready"));
    message_pane_->setToolTip(failed ? QString::fromStdString(text) : QString());
    document_.WindowOutput().AddEntry(CTraceEntry::Local(text, CTraceReceiver::kLocalColor));
}

// For example the title "run.set" gives "run.set - Quillwatch".
void CMainFrame::UpdateCaption() { setWindowTitle(document_.Title() + " - " + kFrameTitle); }

void CMainFrame::AddRecentFile(const QString& path) {
    // The path moves to the front without a duplicate: [A, B, C, D] plus C gives [C, A, B, D];
    // plus E gives [E, A, B, C].
    recent_.removeAll(path);
    recent_.prepend(path);
    while (recent_.size() > kRecentFiles) recent_.removeLast();
    // All four slots are written, empty ones as empty text, so no stale path from a longer list is
    // left in the settings.
    for (int i = 0; i < kRecentFiles; ++i)
        profile_.WriteText(kRecentGroup, "File" + std::to_string(i + 1),
                           i < recent_.size() ? recent_[i].toStdU16String() : u"");
    profile_.Flush();
    RebuildRecentMenu();
}

void CMainFrame::RebuildRecentMenu() {
    recent_menu_->clear();
    for (int i = 0; i < recent_.size(); ++i) {
        const QString path = recent_[i];
        // Entries read "&1 path", "&2 path" and so on; each lambda holds its own copy of the path.
        recent_menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), this,
                                [this, path] { OpenDocument(path); });
    }
    // With no recent files the submenu is shown disabled.
    recent_menu_->setEnabled(!recent_.isEmpty());
}

bool CMainFrame::OpenDocument(const QString& path) {
    // On failure the recent list is left as it was; the caption is updated either way.
    if (!document_.OnOpenDocument(path.toStdString())) {
        QMessageBox::warning(this, kFrameTitle, QStringLiteral("Failed to open document."));
        UpdateCaption();
        return false;
    }
    AddRecentFile(path);
    UpdateCaption();
    return true;
}

void CMainFrame::OnNewCommand() {
    if (document_.Receiver().IsConnected() &&
        QMessageBox::question(
            this, kFrameTitle,
            QStringLiteral("A new document ends the connection to the trace producer at %1.\n"
                           "Create a new document anyway?")
                .arg(AddressText()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    OnFileNew();
}

void CMainFrame::OnFileNew() {
    // Asks nothing; OnNewCommand asks first when a connection is live.
    document_.OnNewDocument();
    UpdateCaption();
}

void CMainFrame::OnFileOpen() {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), kFileFilter);
    // A cancelled dialog gives an empty path and nothing is opened.
    if (!path.isEmpty()) OpenDocument(path);
}

bool CMainFrame::OnFileSave() {
    // A document without a path yet is saved through the Save As dialog.
    if (document_.Path().empty()) return OnFileSaveAs();
    if (!document_.OnSaveDocument(document_.Path())) {
        QMessageBox::warning(this, kFrameTitle, QStringLiteral("Failed to save document."));
        return false;
    }
    return true;
}

bool CMainFrame::OnFileSaveAs() {
    QString path =
        QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(document_.Path()), kFileFilter);
    if (path.isEmpty()) return false;
    // The test is case-sensitive: "run" becomes "run.set", and "run.SET" becomes "run.SET.set".
    if (!path.endsWith(QStringLiteral(".set"))) path += QStringLiteral(".set");
    if (!document_.OnSaveDocument(path.toStdString())) {
        QMessageBox::warning(this, kFrameTitle, QStringLiteral("Failed to save document."));
        return false;
    }
    AddRecentFile(path);
    UpdateCaption();
    return true;
}

void CMainFrame::OnClearAll() {
    // Messages are cleared only on Yes; closing the box leaves them.
    if (QMessageBox::question(this, kFrameTitle, QStringLiteral("Should we really delete all messages?"),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        document_.WindowOutput().Clear();
}

void CMainFrame::ShowFindResult(int result) {
    // The number is turned back into the buffer's result; a found match shows no box.
    const auto r = COutputBuffer::FindResult(result);
    if (r == COutputBuffer::FindResult::kEmptyText)
        QMessageBox::information(
            this, kFrameTitle, QStringLiteral("It maybe works better if you enter something to search for!"));
    else if (r == COutputBuffer::FindResult::kNotFound)
        QMessageBox::information(this, kFrameTitle, QStringLiteral("String not found"));
    // The window is refreshed in every case, so a new match, or the loss of one, is painted.
    if (COutputWnd* window = document_.WindowOutput().Window()) window->Refresh();
}

void CMainFrame::OnFind() {
    // The dialog opens with the last search text and case setting; both are stored only when it is
    // accepted.
    CFindDlg dialog(document_.find_text, document_.find_case_sensitive, this);
    if (dialog.exec() != QDialog::Accepted) return;
    document_.find_text = dialog.Text();
    document_.find_case_sensitive = dialog.CaseSensitive();
    ShowFindResult(int(document_.WindowOutput().Buffer().Find(dialog.Text(), dialog.CaseSensitive(), false)));
}

void CMainFrame::OnFindNext() { ShowFindResult(int(document_.WindowOutput().Buffer().FindNext())); }

void CMainFrame::OnFindPrevious() { ShowFindResult(int(document_.WindowOutput().Buffer().FindPrevious())); }

// The document's file output closes the current HTML file and starts a new one.
void CMainFrame::OnSwitchHtmlFile() { document_.FileOutput().Switch(); }

void CMainFrame::OnAbout() {
    QMessageBox about(this);
    about.setWindowTitle(QStringLiteral("About Quillwatch"));
    // The window icon, the grey dot, scaled to 32 by 32.
    about.setIconPixmap(windowIcon().pixmap(32, 32));
    about.setText(QStringLiteral("Trace Viewer for QVT Version 1.36.00\nPart of the Zirida photo tools."));
    about.setStandardButtons(QMessageBox::Ok);
    about.exec();
}
