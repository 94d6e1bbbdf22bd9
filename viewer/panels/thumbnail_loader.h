// The background thread that reads thumbnails one at a time, at the lowest
// priority and with a pause after each, so that the interface and the
// enhancement keep the processor. It runs while its queue holds files and
// is started again by the next addFiles.
//
// Ordering: the queue, the stop flag and the running mark are guarded by
// one mutex. A picture is announced only under that mutex and only when no
// stop came in while it loaded, so once stop() returns no signal for a
// file queued before it is posted any more. The thread marks itself as
// ending under the same mutex, and addFiles then waits for it and starts it
// again: files added while it ends are never left behind. The signal is
// posted under the mutex, so it must reach receivers in another thread
// (the automatic connection type does so for receivers in the GUI thread).
#pragma once

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <deque>
#include <memory>

#include "viewer/panels/thumbnail_info.h"

class CThumbnailLoader : public QThread {
    Q_OBJECT

  public:
    // Pause after each picture, in milliseconds.
    static constexpr int kPauseMs = 100;

    CThumbnailLoader();
    // Stops, wakes a pause and waits for the thread to end.
    ~CThumbnailLoader() override;

    // Queues one entry per name (folder + name, or the name as a full path
    // when the folder is empty) and starts the thread when it is not
    // running.
    void addFiles(const QString& folder, const QStringList& names);
    // Discards every queued file and suppresses the picture being read;
    // does not wait. Files added afterwards are loaded.
    void stop();

  signals:
    void signalImageLoaded(CThumbnailInfo thumbnailInfo);
    // The only one emitted: file name (without folder), the full image's
    // size and the thumbnail; ok false (null picture) for an unreadable
    // file.
    void signalImageLoaded(bool ok, QString rFileName, QSize size, QImage image);
    void signalImageLoaded();

  protected:
    void run() override;

  private:
    using Queue = std::deque<std::unique_ptr<CThumbnailInfo>>;

    QMutex m_mutex;
    QWaitCondition m_wake;  // ends a pause early when the loader is destroyed
    bool m_stop = false;    // a stop came in since the entry in hand was taken
    bool m_running = false;
    bool m_quit = false;
    Queue m_queue;
};
