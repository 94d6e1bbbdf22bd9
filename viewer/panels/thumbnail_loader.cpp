/*
 * Runs a worker thread that takes entries off a mutex-guarded queue one at a time and loads each
 * outside the lock. It announces the result under the lock unless a stop came in meanwhile.
 * addFiles feeds the queue and restarts the thread, and stop empties the queue. The destructor
 * sets the quit flag, wakes a pause and joins the thread.
 */
#include "viewer/panels/thumbnail_loader.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

CThumbnailLoader::CThumbnailLoader() : QThread(nullptr) {}

CThumbnailLoader::~CThumbnailLoader() {
    Queue discarded;
    {
        QMutexLocker lock(&m_mutex);
        m_quit = true;
        m_stop = true;
        // The queued entries move into a local container and are freed only after the lock is
        // released and the thread has ended.
        discarded.swap(m_queue);
        m_wake.wakeAll();
    }
    wait();
}

void CThumbnailLoader::addFiles(const QString& folder, const QStringList& names) {
    QMutexLocker lock(&m_mutex);
    for (const QString& name : names)
        m_queue.push_back(std::make_unique<CThumbnailInfo>(folder, name, false));
    if (m_running || m_queue.empty() || m_quit) return;
    // A run that has marked itself as ending no longer touches the mutex;
    // let it return before starting the thread again.
    wait();
    m_stop = false;
    m_running = true;
    start(QThread::LowestPriority);
}

void CThumbnailLoader::stop() {
    Queue discarded;
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    // discarded is declared before the locker, so it is destroyed after the lock is released, and
    // the entries are freed outside the mutex.
    discarded.swap(m_queue);
}

void CThumbnailLoader::run() {
    for (;;) {
        std::unique_ptr<CThumbnailInfo> entry;
        {
            QMutexLocker lock(&m_mutex);
            if (m_queue.empty() || m_quit) {
                m_running = false;
                m_stop = false;
                return;
            }
            entry = std::move(m_queue.front());
            m_queue.pop_front();
            // Everything still queued was added after every earlier stop.
            m_stop = false;
        }

        // Loading runs without the lock, so addFiles and stop can proceed meanwhile.
        const bool ok = entry->load();

        QMutexLocker lock(&m_mutex);
        if (!m_stop) emit signalImageLoaded(ok, entry->fileName, entry->size, entry->picture);
        QDeadlineTimer pause(kPauseMs);
        while (!m_quit && !pause.hasExpired()) m_wake.wait(&m_mutex, pause);
        lock.unlock();
        // The entry is freed only after the unlock.
        entry.reset();
    }
}
