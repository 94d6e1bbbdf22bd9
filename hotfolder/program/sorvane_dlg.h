// The hot-folder program's only window: the list of hot-folder definitions,
// the log and the counters. An expert creates, edits and removes definitions
// (each change is saved to "Sorvane.xml" at once); Start registers every
// usable definition with the watcher and starts the executor, Stop ends
// both. Reports of the watcher and the executor arrive as calls queued onto
// the dialog's thread (hotfolder/program/sorvane_callbacks.h).
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hotfolder/earlier_results.h"
#include "hotfolder/execute.h"
#include "hotfolder/hot_folder.h"
#include "hotfolder/hotfolder_definition.h"
#include "hotfolder/job_environment.h"
#include "hotfolder/job_statistics.h"
#include "hotfolder/program/define_hotfolder_dlg.h"
#include "hotfolder/program/product_pictures.h"
#include "hotfolder/program/sorvane_callbacks.h"
#include "hotfolder/retry_backoff.h"
#include "hotfolder/sorvane_hotfolder.h"
#include "hotfolder/sorvane_settings.h"
#include "trace_qvt.h"

class CZiridaJob;

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// What start-up hands to the dialog.
struct SorvaneDlgSetup {
    SorvaneStoredSettings settings;
    SorvaneFolders folders;
    CJobEnvironment environment;
    // The statistics kept in the settings store.
    CJobStatistics persistedStatistics;
    // What went wrong during start-up without ending it (the trace could
    // not be started, ...): logged as errors when the window starts.
    std::vector<QString> startProblems;
};

// Log levels besides the executor's event codes 0 to 7.
constexpr uint32_t kLogMessage = 0;
constexpr uint32_t kLogError = 5;
constexpr uint32_t kLogWarning = 8;
// Lines the log list keeps.
constexpr int kLogListLimit = 1001;

class CSorvaneDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CSorvaneDlg(SorvaneDlgSetup setup, QWidget* parent = nullptr);
    ~CSorvaneDlg() override;

    // The settings as the dialog leaves them, to be written back.
    const SorvaneStoredSettings& Settings() const { return settings_; }
    const CJobStatistics& PersistedStatistics() const { return persisted_; }
    const CJobStatistics& RunStatistics() const { return run_; }
    bool ExpertMode() const { return expertMode_; }
    int32_t ParallelJobs() const { return parallelJobs_; }
    const std::vector<std::unique_ptr<HotfolderDefinition>>& Definitions() const { return definitions_; }

    // A second start of the program asked for this window.
    void BringToFront();
    // Milliseconds between two scans of the hot folders (5000).
    void SetWatchPeriodMs(int32_t ms) { watchPeriodMs_ = ms; }
    // The waits before sources of a job that failed for a lasting cause are
    // offered again.
    void SetRetryTimings(RetryBackoffTimings timings) { backoff_.SetTimings(timings); }

    // Traces the line, time-stamps it and queues it for the log list and
    // the daily log file. Level 5 is an error, every other level a message.
    void Log(const QString& text, uint32_t level);

    void OnStart();
    void OnStop();
    // The close procedure: refused while work is active.
    void OnCloseProcedure();
    // A request to end from outside the window (a termination signal, named
    // by `cause` in the log): ends as the close procedure does, without its
    // questions and without waiting for batches. Open dialogs are
    // cancelled, the watcher and the executor stop, running enhancers are
    // ended, so their batches stay in the hot folder for the next start,
    // and the dialog closes once the executor has ended.
    void EndFromOutside(const QString& cause);
    void OnNewDefinition();
    void OnEditDefinition();
    void OnRemoveDefinition();
    void OnEnterExpertMode();
    void OnLeaveExpertMode();
    void OnSetExpertPassword();

  protected:
    // Escape (and the hidden Cancel button) do nothing: the program runs
    // unattended, and only Quit, Close or a termination signal end it.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildWindow();
    void BuildMenus(QMenuBar* bar);
    void Initialize();
    void ShowStatus(WorkStatus status);
    void ShowCounters();
    void UpdateMenuState();
    void OnDefinitionClicked();
    void OnStopAfterErrorClicked();
    void SetExpertMode(bool expert);
    void ShowAbout();
    void ForegroundAndShow();
    // Empty when a file can be created and deleted in the folder of a
    // definition's path; else the failed step, the folder and the system's
    // number and words, as logged, and reason receives the words.
    static QString WriteProblem(const QString& definitionPath, QString* reason = nullptr);
    // The folder of a definition's destination, as its waits know it.
    static std::string DestinationOf(const HotfolderDefinition& definition);
    bool TestFolderWritable(const QString& definitionPath);
    // After a job's end: the sources a failed job left are offered again
    // after the wait, whatever the cause of the failure.
    void OfferAgain(const CZiridaJob& job);
    // Why a job that has ended did not finish its work (a job of any kind);
    // empty when it did.
    static std::string JobFailure(const CExecJob* job);
    // At Start: an image enhancer that cannot be started is said at once,
    // and the program waits as after a lasting cause.
    void CheckEnhancer();
    // At Start: what a writer killed while it took a name (an enhancer, a
    // save of the viewer, a move of this program) left in a destination or
    // a hot folder is settled (platform::SettleExchangeNotes: the file it
    // displaced put back), with a log line for each file put back. A
    // destination that cannot be written is settled once it can.
    void SettleDestinations();
    void SettleDestination(const std::string& destination);
    // At Start, before the watcher: the folder job records an earlier
    // version left in the image hot folders are bound to their folders and
    // their destinations (earlier_form_records.h), with a log line for each
    // hot folder and for what could not be bound.
    void BindEarlierFolderJobRecords();
    // At Start: a destination that cannot be written is a lasting cause of
    // its own: said once, shown by the running light, tested again after
    // each wait of the back-off; what comes for it meanwhile waits in the
    // hot folder, and is offered once the destination can be written.
    void BlockDestination(const std::string& destination, const QString& problem, const QString& reason);
    // The watcher's next scan offers these sources again.
    void ForgetSources(const std::vector<std::string>& sources);
    // A wait is over: held sources are offered again, and each destination
    // whose wait is over is tested again.
    void OnRetryDue();
    // The timer is set for the next wait that ends.
    void ScheduleRetry();
    // Sources gone from the hot folder (and in no job) leave their waits.
    void PruneGoneSources();
    // The sources the job was given, taken out of the record of jobs.
    std::vector<std::string> TakeJobSources(const CExecJob* job);
    // The running picture and its tip show whether sources wait after a
    // failure, and why.
    void ShowWaiting();
    void SaveConfiguration();
    // The last steps of an end from outside: the queue and the
    // configuration saved, the dialog closed.
    void FinishEnding();
    void FillItem(QTreeWidgetItem* item, const HotfolderDefinition& definition);
    DefineHotfolderValues ValuesOf(const HotfolderDefinition& definition) const;
    // Runs the definition dialog until its values are unique (ignoring the
    // definition at `self`, -1 for none); false on Cancel.
    bool RunDefinitionDialog(DefineHotfolderValues& values, int self);
    void StoreValues(const DefineHotfolderValues& values, HotfolderDefinition& definition) const;
    int SelectedIndex() const;

    void OnHotfolderEvent(const std::shared_ptr<HotfolderEvent>& event);
    void OnExecutorEvent(const std::shared_ptr<ExecutorEvent>& event);
    void OnStopped();
    void OnLogLine(const QString& line, uint32_t level);

    SorvaneStoredSettings settings_;
    SorvaneFolders folders_;
    CJobEnvironment environment_;
    CJobStatistics persisted_;
    CJobStatistics run_;
    bool expertMode_;
    int32_t parallelJobs_ = 1;
    int32_t watchPeriodMs_ = 5000;
    uint32_t queued_ = 0;
    uint32_t processed_ = 0;
    uint32_t active_ = 0;
    QString buildText_ = QStringLiteral("Build: ");
    QString fileVersion_;
    QString configPath_;
    // The executor's run was started and its end not yet handled.
    bool executorActive_ = false;
    CRetryBackoff backoff_;
    // Hot folders that cannot be listed now, with why.
    std::map<std::string, QString> unreachableFolders_;
    // Destinations that could not be written when the hot folders started
    // and have not been since, with the system's words for why.
    std::map<std::string, QString> blockedDestinations_;
    // The sources each queued or running job was given.
    std::map<const CExecJob*, std::vector<std::string>> jobSources_;
    CFailedJobFiles failedJobFiles_{5, [](const std::vector<std::string>& files) {
                                        return files.size() == 2 && HoldsPendingResults(files[0], files[1]);
                                    }};
    QTimer* retryTimer_ = nullptr;
    // An end from outside is under way.
    bool ending_ = false;

    std::vector<std::unique_ptr<HotfolderDefinition>> definitions_;
    std::vector<std::unique_ptr<CSorvaneHotfolder>> registered_;
    std::unique_ptr<CHotFolder> watcher_;
    std::unique_ptr<CExecute> executor_;
    std::shared_ptr<CDialogRelay> relay_;
    CTraceQvt trace_;
    std::vector<QString> startProblems_;

    QTreeWidget* definitionList_ = nullptr;
    QTreeWidget* logList_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QCheckBox* stopAfterError_ = nullptr;
    QCheckBox* local_ = nullptr;
    QLabel* status_[3] = {nullptr, nullptr, nullptr};
    QLabel* queuedText_ = nullptr;
    QLabel* processedText_ = nullptr;
    QLabel* activeText_ = nullptr;
    QLabel* maxJobsText_ = nullptr;
    QLabel* buildLabel_ = nullptr;
    QAction* enterExpert_ = nullptr;
    QAction* leaveExpert_ = nullptr;
    QAction* setPassword_ = nullptr;
    QAction* autostart_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    bool aboutShown_ = false;
};
