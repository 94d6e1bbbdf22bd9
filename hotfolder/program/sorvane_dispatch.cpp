// The main dialog's dispatch half: hot-folder reports become enhancer jobs,
// executor events update the counters and statistics, and every log line is
// traced, shown and appended to the daily log file.
#include <sys/stat.h>

#include <QLabel>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <set>

#include "hotfolder/daily_log.h"
#include "hotfolder/program/sorvane_dlg.h"
#include "hotfolder/zirida_job.h"
#include "inifile/ini_file.h"

namespace {

std::string U(const std::u16string& text) { return WideToUtf8(text); }

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString Seconds(int64_t ms) { return QString::number((ms + 999) / 1000); }

// Milliseconds from now until a time of SteadyMs; 0 once it is past.
int MsUntil(int64_t atMs) { return static_cast<int>(std::max<int64_t>(atMs - SteadyMs(), 0)); }

QString FromBytes(const std::string& text) { return QString::fromStdU16String(LogTextFromBytes(text)); }

// Numbers the file jobs of the process.
std::atomic<int32_t> fileJobCounter{0};

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The folder of a definition's hot folder: a "folder/*.jpg" pattern is not
// part of the path its files lie in.
std::string SourceFolder(const std::u16string& hotfolder) {
    std::string path = U(hotfolder);
    if (path.find('*') != std::string::npos) path.erase(std::min(path.size(), path.rfind('/')));
    return path;
}

}  // namespace

void CSorvaneDlg::OnHotfolderEvent(const std::shared_ptr<HotfolderEvent>& event) {
    // A report of a folder that was unregistered since is dropped: its
    // definition may be gone, and the watcher reports it again when started.
    const bool registered =
        std::any_of(registered_.begin(), registered_.end(),
                    [&](const std::unique_ptr<CSorvaneHotfolder>& c) { return c.get() == event->source; });
    if (!registered || event->definition == nullptr) {
        if (watcher_ != nullptr) {
            if (event->lock != kNoLock) watcher_->Unlock(event->lock);
            for (HotFolderLock lock : event->locks) watcher_->Unlock(lock);
        }
        return;
    }
    if (!event->notice.empty()) {
        Log(QString::fromStdU16String(LogTextFromBytes(event->notice)), kLogError);
        return;
    }
    if (event->folderState != 0) {
        // A hot folder that cannot be listed is a lasting cause of its own:
        // said once, shown by the running light until the folder is back.
        const QString folder = QString::fromStdU16String(LogTextFromBytes(event->source->Path()));
        if (event->folderState == 1) {
            const QString reason = QString::fromStdU16String(LogTextFromBytes(event->unreachableReason));
            unreachableFolders_[event->source->Path()] = reason;
            Log(QStringLiteral("Hot folder \"%1\" cannot be read: %2. Photos dropped into it wait until it "
                               "is back")
                    .arg(folder, reason),
                kLogError);
        } else {
            unreachableFolders_.erase(event->source->Path());
            Log(QStringLiteral("Hot folder \"%1\" can be read again").arg(folder), kLogMessage);
        }
        ShowWaiting();
        return;
    }
    const HotfolderDefinition& d = *event->definition;
    const std::vector<std::string> items =
        event->path.empty() ? event->paths : std::vector<std::string>{event->path};
    // What comes for a destination that cannot be written waits in the hot
    // folder, unclaimed, until it can.
    const std::string destination = DestinationOf(d);
    if (backoff_.Blocked(destination)) {
        if (watcher_ != nullptr) {
            if (event->lock != kNoLock) watcher_->Unlock(event->lock);
            for (HotFolderLock lock : event->locks) watcher_->Unlock(lock);
        }
        if (!items.empty()) {
            backoff_.Hold(destination, items);
            trace_.Printf(TRACE_STATE, "%zu source(s) wait until %s can be written", items.size(),
                          EscapeTraceText(destination).c_str());
            ShowWaiting();
        }
        return;
    }
    // A new file is taken at once and ends no wait; a held source reported
    // again has changed and is taken now.
    backoff_.Reported(items);
    if (!event->path.empty()) {
        if (executor_ != nullptr) {
            auto settings = std::make_unique<CJobSettings>(
                event->kind != 0, event->path, U(d.destination), event->triggerName, Lower(U(d.datatype)), "",
                U(d.parameters), d.handle_unsupported, U(d.dest_marker), U(d.dest_trigger),
                d.overwrite_destination != 0);
            settings->lockHandle = event->lock;
            auto job = std::make_unique<CZiridaJob>(executor_.get(), event->path, std::move(settings));
            jobSources_[job.get()] = items;
            executor_->AddJob(std::move(job));
        }
    } else if (!event->paths.empty()) {
        queued_ += static_cast<uint32_t>(event->paths.size());
        if (executor_ != nullptr) {
            auto settings = std::make_unique<CJobSettings>(
                false, SourceFolder(d.hotfolder), U(d.destination), U(d.source_trigger), Lower(U(d.datatype)),
                "", U(d.parameters), d.handle_unsupported, "", "", d.overwrite_destination != 0);
            settings->files = event->paths;
            settings->fileLockHandles = event->locks;
            const std::string name = std::to_string(static_cast<long>(std::clock())) + "-" +
                                     std::to_string(fileJobCounter.fetch_add(1));
            auto job = std::make_unique<CZiridaJob>(executor_.get(), name, std::move(settings));
            jobSources_[job.get()] = items;
            executor_->AddJob(std::move(job));
        }
    }
    ShowCounters();
}

void CSorvaneDlg::OnExecutorEvent(const std::shared_ptr<ExecutorEvent>& event) {
    // A retry fails as the first try did, and any job fails as the cause
    // said already: like the cause, those lines are said once per wait.
    const auto sources = jobSources_.find(event->job);
    if (event->code == 5 && (IsOutputNotWrittenReport(event->text) || IsEnhancerStartReport(event->text)) &&
        (backoff_.Says(event->text) ||
         (sources != jobSources_.end() && backoff_.Retrying(sources->second)))) {
        trace_.Printf(TRACE_ERROR, "%s", EscapeTraceText(event->text).c_str());
    } else if (const std::string cause = event->code == 3 ? JobFailure(event->job) : std::string();
               !cause.empty()) {
        // A job that did not finish its work is never said to be finished.
        Log(QStringLiteral("job %1 ended unfinished: %2")
                .arg(QString::fromStdU16String(LogTextFromBytes(event->job->GetName())),
                     QString::fromStdU16String(LogTextFromBytes(cause))),
            kLogError);
    } else {
        Log(QString::fromStdU16String(LogTextFromBytes(event->text)), event->code);
    }
    const uint32_t images = static_cast<uint32_t>(std::max(event->imageCount, 0));
    switch (event->code) {
        case 3: {
            if (active_ > 0) --active_;
            // Queued counts the files handed in; processed only the photos
            // that were enhanced.
            uint32_t done = images;
            uint32_t enhanced = images;
            if (auto* job = dynamic_cast<CZiridaJob*>(event->job)) {
                // A folder whose trigger is not delivered is not processed.
                enhanced = job->TriggerNotDelivered().empty()
                               ? static_cast<uint32_t>(std::max(job->EnhancedCount(), 0))
                               : 0;
                const CJobSettings* s = job->Settings();
                if (s != nullptr && !s->folderMode)
                    done = static_cast<uint32_t>(std::max(job->ReceivedFileCount(), 0));
            }
            queued_ = queued_ > done ? queued_ - done : 0;
            processed_ += enhanced;
            if (auto* job = dynamic_cast<CZiridaExternal*>(event->job)) {
                run_.Accumulate(job->Statistics());
                persisted_.Accumulate(job->Statistics());
            }
            if (settings_.multiInstance != 0 && watcher_ != nullptr && event->job != nullptr) {
                const CJobSettings* s = event->job->Settings();
                if (s != nullptr) {
                    if (s->folderMode || s->files.empty()) {
                        watcher_->Unlock(s->lockHandle);
                    } else {
                        for (size_t i = 0; i < s->files.size() && i < s->fileLockHandles.size(); ++i)
                            watcher_->Unlock(s->fileLockHandles[i]);
                    }
                }
            }
            if (auto* job = dynamic_cast<CZiridaJob*>(event->job)) OfferAgain(*job);
            // A folder that stays with files its job keeps is offered again
            // when one of them changes or a new trigger comes.
            if (auto* job = dynamic_cast<CZiridaJob*>(event->job);
                job != nullptr && job->KeptInFolder() && watcher_)
                watcher_->WatchKept(job->Settings()->source);
            if (executor_ != nullptr && event->job != nullptr) executor_->ReleaseJob(event->job);
            break;
        }
        case 2:
            ++active_;
            break;
        case 1:
            queued_ += images;
            break;
        case 7:
            OnStop();
            break;
        default:
            break;
    }
    ShowCounters();
}

void CSorvaneDlg::OfferAgain(const CZiridaJob& job) {
    std::vector<std::string> tried = TakeJobSources(&job);
    const CJobSettings* s = job.Settings();
    if (s == nullptr) return;
    if (tried.empty()) tried = s->folderMode ? std::vector<std::string>{s->source} : s->files;
    std::vector<std::string> sources = job.SourcesToOfferAgain();
    if (s->folderMode && !sources.empty()) sources = {s->source};
    // A trigger that could not be delivered waits in the data folder with
    // its cause said; its photos are settled and nothing is tried again, so
    // it starts no wait.
    const std::string& cause = job.Failure();
    // A settled job's files go now; a failed job's stay for the operator
    // (the newest few) and for the next try.
    const bool settled = cause.empty() && sources.empty();
    job.RemoveSettledJobFiles(settled);
    if (!settled && !s->listId.empty()) failedJobFiles_.Add({job.ListPath(), job.ResultPath()});
    if (!cause.empty()) {
        // The hot folders were stopped: their next start offers every file
        // anew, so nothing waits.
        if (registered_.empty()) return;
        // A retry at the next scan would fail the same way: the sources wait
        // with the cause's wait, which is said once.
        const int64_t now = SteadyMs();
        if (backoff_.Failed(cause, tried, sources, now)) {
            Log(QStringLiteral("Job \"%1\" failed: %2. %3 source(s) stay and are offered again in %4 s; "
                               "while failures last, each retry waits twice as long (at most %5 s)")
                    .arg(FromBytes(job.GetName()), FromBytes(cause))
                    .arg(sources.size())
                    .arg(Seconds(MsUntil(backoff_.DueAtMs(cause))))
                    .arg(Seconds(backoff_.LongestWaitMs())),
                kLogError);
        } else {
            trace_.Printf(TRACE_ERROR, "job %s failed again: %s; next try in %d ms",
                          EscapeTraceText(job.GetName()).c_str(), EscapeTraceText(cause).c_str(),
                          MsUntil(backoff_.DueAtMs(cause)));
        }
        PruneGoneSources();
        ScheduleRetry();
        ShowWaiting();
        return;
    }
    // The waits this job retried are over: their cause is gone. Other
    // sources' waits go on.
    const RetryBackoffEnd ended = backoff_.Succeeded(tried, job.EnhancedCount() > 0);
    if (!ended.causes.empty()) {
        ForgetSources(ended.sources);
        const QString what =
            job.EnhancedCount() > 0
                ? QStringLiteral("Photos are enhanced again")
                : QStringLiteral("Job \"%1\" did not fail again").arg(FromBytes(job.GetName()));
        Log(ended.sources.empty() ? QStringLiteral("%1: the wait after failures is over").arg(what)
                                  : QStringLiteral("%1: %2 source(s) held after a failure are offered again")
                                        .arg(what)
                                        .arg(ended.sources.size()),
            kLogMessage);
    }
    PruneGoneSources();
    ScheduleRetry();
    ShowWaiting();
    if (sources.empty() || watcher_ == nullptr) return;
    ForgetSources(sources);
    // Files that came into a folder during its job are no failure: the job
    // said so.
    if (s->folderMode && job.ArrivedDuringJob() > 0) return;
    Log(QStringLiteral(
            "%1 source(s) of job \"%2\" stay after a failure and are offered again by the next scan")
            .arg(sources.size())
            .arg(QString::fromStdString(job.GetName())),
        kLogMessage);
}

std::vector<std::string> CSorvaneDlg::TakeJobSources(const CExecJob* job) {
    const auto found = jobSources_.find(job);
    if (found == jobSources_.end()) return {};
    std::vector<std::string> sources = std::move(found->second);
    jobSources_.erase(found);
    return sources;
}

std::string CSorvaneDlg::JobFailure(const CExecJob* job) {
    if (job == nullptr) return std::string();
    if (!job->Failure().empty()) return job->Failure();
    const auto* external = dynamic_cast<const CZiridaExternal*>(job);
    return external != nullptr ? external->TriggerNotDelivered() : std::string();
}

void CSorvaneDlg::CheckEnhancer() {
    const bool images = std::any_of(registered_.begin(), registered_.end(), [](const auto& callback) {
        return callback->Definition() != nullptr && callback->Definition()->datatype != u"PDF";
    });
    const std::string problem = images ? EnhancerProblem(environment_) : std::string();
    if (problem.empty()) return;
    // Every job would fail the same way: the program waits as after a job
    // that failed for a lasting cause, and says so now.
    backoff_.Failed(problem, {}, {}, SteadyMs());
    Log(QStringLiteral("%1. Photos wait in the hot folders until the enhancer can be started")
            .arg(QString::fromStdU16String(LogTextFromBytes(problem))),
        kLogError);
    ShowWaiting();
}

void CSorvaneDlg::ForgetSources(const std::vector<std::string>& sources) {
    if (watcher_ == nullptr) return;
    for (const std::string& source : sources) watcher_->Forget(source);
}

void CSorvaneDlg::OnRetryDue() {
    const int64_t now = SteadyMs();
    std::vector<std::string> gates;
    const std::vector<std::string> released = backoff_.Due(now, &gates);
    for (const std::string& destination : gates) {
        QString reason;
        const QString problem = WriteProblem(QString::fromStdString(destination), &reason);
        if (!problem.isEmpty()) {
            // Said when it began; the running light's tip keeps the latest.
            backoff_.StillBlocked(destination, now);
            blockedDestinations_[destination] = reason;
            trace_.Printf(TRACE_ERROR, "%s", problem.toUtf8().constData());
            continue;
        }
        const std::vector<std::string> waited = backoff_.Open(destination);
        blockedDestinations_.erase(destination);
        Log(waited.empty()
                ? QStringLiteral("Destination \"%1\" can be written again").arg(FromBytes(destination))
                : QStringLiteral("Destination \"%1\" can be written again: %2 source(s) waiting for it are "
                                 "offered")
                      .arg(FromBytes(destination))
                      .arg(waited.size()),
            kLogMessage);
        SettleDestination(destination);
        ForgetSources(waited);
    }
    if (!released.empty()) {
        ForgetSources(released);
        Log(QStringLiteral("%1 source(s) held after a failure are offered again").arg(released.size()),
            kLogMessage);
    }
    PruneGoneSources();
    ScheduleRetry();
    ShowWaiting();
}

void CSorvaneDlg::ScheduleRetry() {
    const int64_t next = backoff_.NextDueAtMs();
    if (next < 0) {
        retryTimer_->stop();
    } else {
        retryTimer_->start(MsUntil(next));
    }
}

void CSorvaneDlg::PruneGoneSources() {
    std::set<std::string> inJobs;
    for (const auto& job : jobSources_) inJobs.insert(job.second.begin(), job.second.end());
    backoff_.Prune(
        [](const std::string& source) {
            struct stat st {};
            return ::lstat(source.c_str(), &st) != 0 && errno == ENOENT;
        },
        inJobs);
}

void CSorvaneDlg::BlockDestination(const std::string& destination, const QString& problem,
                                   const QString& reason) {
    blockedDestinations_[destination] = reason;
    if (!backoff_.Blocked(destination)) {
        Log(QStringLiteral("%1; photos for it wait in the hot folder until it can be written").arg(problem),
            kLogError);
    }
    backoff_.Block(destination, SteadyMs());
    ScheduleRetry();
    ShowWaiting();
}

void CSorvaneDlg::ShowWaiting() {
    QLabel* running = status_[static_cast<int>(WorkStatus::Running)];
    const bool waiting = backoff_.Waiting() || !unreachableFolders_.empty() || !blockedDestinations_.empty();
    running->setPixmap(StatusPicture(waiting ? WorkStatus::Waiting : WorkStatus::Running, running->size()));
    QString tip;
    const auto add = [&tip](const QString& text) {
        if (!tip.isEmpty()) tip += QLatin1Char(' ');
        tip += text;
    };
    for (const auto& folder : unreachableFolders_)
        add(QStringLiteral("Hot folder \"%1\" cannot be read: %2.")
                .arg(FromBytes(folder.first), folder.second));
    for (const auto& destination : blockedDestinations_) {
        add(QStringLiteral("Destination \"%1\" cannot be written: %2; %3 source(s) wait for it.")
                .arg(FromBytes(destination.first), destination.second)
                .arg(backoff_.HeldBy(destination.first)));
    }
    if (backoff_.Waiting()) {
        QString causes;
        for (const std::string& cause : backoff_.Causes()) {
            if (!causes.isEmpty()) causes += QStringLiteral("; ");
            causes += FromBytes(cause);
        }
        add(QStringLiteral("Jobs fail: %1.").arg(causes));
        const int64_t next = backoff_.NextRetryAtMs();
        if (next >= 0) {
            const QTime at = QTime::currentTime().addMSecs(MsUntil(next));
            tip += QStringLiteral(" Next try at %1.").arg(at.toString(QStringLiteral("HH:mm:ss")));
        } else {
            tip += QStringLiteral(" Trying again.");
        }
    }
    running->setToolTip(tip);
    if (tray_ != nullptr)
        tray_->setToolTip(waiting ? QStringLiteral("ZIRIDA Sorvane - ") + tip
                                  : QStringLiteral("ZIRIDA Sorvane"));
}

void CSorvaneDlg::Log(const QString& text, uint32_t level) {
    const bool error = level == kLogError;
    // A text holding a file name may hold any character: the line is made
    // unbreakable before it reaches the trace, the list and the file.
    const QString body = (error ? QStringLiteral(" ERR: ") : QStringLiteral(" MSG: ")) +
                         QString::fromStdU16String(EscapeLogText(text.toStdU16String()));
    trace_.Printf(error ? TRACE_ERROR : TRACE_VERBOSE, "LogMessage: %s", body.toUtf8().constData());
    const std::tm now = LocalNow();
    char stamp[128];
    // Month/day/two-digit year and the time, then a blank.
    if (std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S ", &now) == 0) stamp[0] = '\0';
    const QString line = QString::fromLatin1(stamp) + body;
    // A line said on the window's thread is in the list at once, in step
    // with what it tells of (a counter, a button, the next event's lines);
    // from another thread it is queued onto that thread.
    if (QThread::currentThread() == thread()) {
        OnLogLine(line, level);
        return;
    }
    relay_->Post([this, line, level]() { OnLogLine(line, level); });
}

void CSorvaneDlg::OnLogLine(const QString& line, uint32_t level) {
    auto* item = new QTreeWidgetItem(logList_, {line});
    item->setData(0, Qt::UserRole, level);
    // Level colours as 0x00BBGGRR values: 3 green, 5 dark red, 6 orange.
    if (level == 3) item->setForeground(0, QColor(0x00, 0x80, 0x00));
    if (level == 5) item->setForeground(0, QColor(0x80, 0x00, 0x00));
    if (level == 6) item->setForeground(0, QColor(0xFF, 0x66, 0x00));
    // The column is as wide as the longest line, so a long line (a path
    // and its cause) scrolls into view instead of being cut at the list's
    // edge.
    const QModelIndex index = logList_->model()->index(logList_->indexOfTopLevelItem(item), 0);
    const int needed = logList_->sizeHintForIndex(index).width();
    if (needed > logList_->columnWidth(0)) logList_->setColumnWidth(0, needed);
    logList_->scrollToItem(item);
    if (logList_->topLevelItemCount() > kLogListLimit) delete logList_->takeTopLevelItem(0);
    AppendDailyLogLine(U(folders_.dataFolder), line.toStdString(), LocalNow());
}
