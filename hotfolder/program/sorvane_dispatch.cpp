// The main dialog's dispatch half: hot-folder reports become enhancer jobs,
// executor events update the counters and statistics, and every log line is
// traced, shown and appended to the daily log file.
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>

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
    const HotfolderDefinition& d = *event->definition;
    if (!event->path.empty()) {
        if (executor_ != nullptr) {
            auto settings = std::make_unique<CJobSettings>(
                event->kind != 0, event->path, U(d.destination), event->triggerName, Lower(U(d.datatype)), "",
                U(d.parameters), d.handle_unsupported, U(d.dest_marker), U(d.dest_trigger),
                d.overwrite_destination != 0);
            settings->lockHandle = event->lock;
            executor_->AddJob(
                std::make_unique<CZiridaJob>(executor_.get(), event->path, std::move(settings)));
        }
    } else if (!event->paths.empty()) {
        queued_ += static_cast<uint32_t>(event->paths.size());
        if (executor_ != nullptr) {
            auto settings = std::make_unique<CJobSettings>(
                false, SourceFolder(d.hotfolder), U(d.destination), U(d.source_trigger), Lower(U(d.datatype)),
                "", U(d.parameters), d.handle_unsupported, "", "", true);
            settings->files = event->paths;
            settings->fileLockHandles = event->locks;
            const std::string name = std::to_string(static_cast<long>(std::clock())) + "-" +
                                     std::to_string(fileJobCounter.fetch_add(1));
            executor_->AddJob(std::make_unique<CZiridaJob>(executor_.get(), name, std::move(settings)));
        }
    }
    ShowCounters();
}

void CSorvaneDlg::OnExecutorEvent(const std::shared_ptr<ExecutorEvent>& event) {
    Log(QString::fromStdString(event->text), event->code);
    const uint32_t images = static_cast<uint32_t>(std::max(event->imageCount, 0));
    switch (event->code) {
        case 3: {
            if (active_ > 0) --active_;
            queued_ = queued_ > images ? queued_ - images : 0;
            processed_ += images;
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
    const std::vector<std::string>& sources = job.SourcesToOfferAgain();
    const CJobSettings* s = job.Settings();
    if (sources.empty() || s == nullptr || watcher_ == nullptr) return;
    if (s->folderMode) {
        watcher_->Forget(s->source);
    } else {
        for (const std::string& source : sources) watcher_->Forget(source);
    }
    Log(QStringLiteral(
            "%1 source(s) of job \"%2\" stay after a failure and are offered again by the next scan")
            .arg(sources.size())
            .arg(QString::fromStdString(job.GetName())),
        kLogMessage);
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
    relay_->Post([this, line, level]() { OnLogLine(line, level); });
}

void CSorvaneDlg::OnLogLine(const QString& line, uint32_t level) {
    auto* item = new QTreeWidgetItem(logList_, {line});
    item->setData(0, Qt::UserRole, level);
    // Level colours as 0x00BBGGRR values: 3 green, 5 dark red, 6 orange.
    if (level == 3) item->setForeground(0, QColor(0x00, 0x80, 0x00));
    if (level == 5) item->setForeground(0, QColor(0x80, 0x00, 0x00));
    if (level == 6) item->setForeground(0, QColor(0xFF, 0x66, 0x00));
    logList_->scrollToItem(item);
    if (logList_->topLevelItemCount() > kLogListLimit) delete logList_->takeTopLevelItem(0);
    AppendDailyLogLine(U(folders_.dataFolder), line.toStdString(), LocalNow());
}
