// CMainFrame: the program's main window: menus, toolbar, a status bar with
// the message, address and connection-state panes, and an optional tray
// icon that tells the connection by its picture. The message pane tells
// when the HTML trace file cannot be written. The profile value
// "FolderLimitMB" of group "Trace Files" sets the most the trace files of
// a document may take in their folder, 1 to 1,048,576 MB (2048 MB when
// absent, 0 or not a number; see CHtmlTraceOutput::FolderLimitFromSetting). The receiver's reconnect
// thread reports the connection state through PostConnectionState, which
// hands it to the frame's own thread. Without a system tray the program
// runs on with a plain window.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "platform/settings/settings_store.h"
#include "receiver/trace_receiver.h"

class CQuillwatchDoc;
class CQuillwatchView;
struct COutputToggles;
class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;

class CMainFrame : public QMainWindow, public CReceiverFrame {
    Q_OBJECT
  public:
    static constexpr int kRecentFiles = 4;
    static constexpr int kNoPortIcon = 164;

    CMainFrame(CQuillwatchDoc& document, COutputToggles& toggles, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // CReceiverFrame
    void PostConnectionState(int state) override;
    void SetConnectionState(int state) override;
    void SetAddress(const std::string& address, const std::string& port) override {
        SetAddressText(address, port);
    }

    void SetAddressText(const std::string& address, const std::string& port);
    void UpdateTrayIcon();
    void MinimiseToTray();
    void MaximiseFromTray();
    // The caption: the document's title, " - " and "Quillwatch".
    void UpdateCaption();
    bool HasTray() const { return tray_ != nullptr; }

    // Document commands.
    bool OpenDocument(const QString& path);
    // File > New: asks first when it would end a live connection.
    void OnNewCommand();
    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnClearAll();
    void OnFind();
    void OnFindNext();
    void OnFindPrevious();
    void OnSwitchHtmlFile();
    void OnAbout();
    // File > Exit: the frame closes and every event loop ends; the program
    // then closes the document and with it the HTML trace file.
    void OnAppExit();

    CQuillwatchView* View() const { return view_; }
    QString AddressText() const;
    QString StateText() const;
    // The message pane: "Ready", or why the trace file is not written.
    QString MessageText() const;
    // A trace file that could not be written (failed) or is written again:
    // shown in the message pane and logged once in the output window.
    void ShowFileProblem(const std::string& text, bool failed);
    int TrayIconNumber() const { return tray_icon_; }
    QString TrayToolTip() const { return tool_tip_; }

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void CreateActions();
    void CreateTray();
    void AddRecentFile(const QString& path);
    void RebuildRecentMenu();
    void ShowFindResult(int result);

    CQuillwatchDoc& document_;
    CQuillwatchView* view_ = nullptr;
    QLabel* message_pane_ = nullptr;
    QLabel* address_pane_ = nullptr;
    QLabel* state_pane_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* tray_menu_ = nullptr;
    QAction* restore_ = nullptr;
    QMenu* recent_menu_ = nullptr;
    std::string address_text_, state_text_, port_text_;
    QString tool_tip_;
    int tray_icon_ = kNoPortIcon;
    platform::SettingsStore profile_;
    QStringList recent_;
};
