// The batch worker's run and the GUI side's hand-over operations. Every
// state change of the worker happens under the mutex before its report is
// emitted; the report reaches the GUI thread queued, and the GUI's answer
// takes the same mutex, which orders every access to the host's data
// between the two threads.
#include "viewer/driver/batch_processing.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QStringList>

#include "viewer/driver/batch_host.h"

CBatchProcessing::CBatchProcessing(CBatchHost* host, QObject* parent) : QThread(parent), m_host(host) {}

CBatchProcessing::~CBatchProcessing() { stopAndWait(); }

void CBatchProcessing::requestStop() {
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_wake.wakeAll();
}

void CBatchProcessing::nextImage() {
    // Index and state change together: a poll sees either the old pair or
    // the new one, never the new state with the index of the image just
    // reported, which would open that image a second time.
    QMutexLocker lock(&m_mutex);
    ++m_imageIndex;
    m_state = batchOpenNext;
}

void CBatchProcessing::setState(int state) {
    QMutexLocker lock(&m_mutex);
    m_state = state;
}

bool CBatchProcessing::loadFlag() const { return m_loadFlag; }

QString CBatchProcessing::loadMessage() const {
    QMutexLocker lock(&m_mutex);
    return m_loadMessage;
}

void CBatchProcessing::stopAndWait() {
    {
        QMutexLocker lock(&m_mutex);
        m_quit = true;
        m_stop = true;
        m_wake.wakeAll();
    }
    wait();
}

void CBatchProcessing::setDelays(int startDelayMs, int pollIntervalMs) {
    m_startDelayMs = startDelayMs;
    m_pollIntervalMs = pollIntervalMs;
}

bool CBatchProcessing::StopRequested() const { return m_stop || m_quit; }

CBatchProcessing::Poll CBatchProcessing::TakePoll() const {
    QMutexLocker lock(&m_mutex);
    return Poll{m_imageIndex, m_state};
}

void CBatchProcessing::Pause(int ms) {
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_mutex);
    while (!StopRequested())
        if (!m_wake.wait(&m_mutex, deadline)) break;
}

void CBatchProcessing::Report(int32_t state, int index, int count, const QString& text) {
    {
        QMutexLocker lock(&m_mutex);
        m_state = state;
    }
    emit batchProcessingState(state, index + 1, count, text);
}

void CBatchProcessing::run() {
    // A stop left over from the previous run (or asked before this one
    // started) does not end this one; stopAndWait's does.
    m_stop = false;
    // The list does not change while a run is active: one copy serves the
    // whole run.
    const QStringList images = m_host->BatchImageList();
    const int count = images.size();
    {
        QMutexLocker lock(&m_mutex);
        m_imageIndex = 0;
        m_state = batchOpenNext;
    }

    Pause(m_startDelayMs);
    for (bool first = true;; first = false) {
        if (!first) Pause(m_pollIntervalMs);
        const Poll poll = TakePoll();
        if (StopRequested() || poll.index >= count) break;
        if (poll.state == batchOpenNext)
            OpenImage(images.at(poll.index), poll.index, count);
        else if (poll.state == batchEnhance)
            EnhanceImage(poll.index, count);
        // Any other state: the GUI has not answered the last report yet.
    }

    const int index = TakePoll().index;
    emit batchProcessingState(index == count ? batchAllDone : batchAborted, index, count, QString());
}

void CBatchProcessing::OpenImage(const QString& fileName, int index, int count) {
    {
        QMutexLocker lock(&m_mutex);
        m_loadFlag = false;
        m_loadMessage.clear();
    }
    m_host->SetBatchImageFile(fileName);
    emit batchProcessingState(batchOpenNext, index + 1, count, QString());

    QString iccInfo, errMsg;
    bool alreadyEnhanced = false;
    const bool loaded = m_host->BatchLoadImage(iccInfo, alreadyEnhanced, errMsg);
    {
        QMutexLocker lock(&m_mutex);
        m_loadMessage = iccInfo;
        m_loadFlag = alreadyEnhanced;
    }
    if (loaded)
        Report(batchOpened, index, count, QString());
    else
        Report(batchOpenFailed, index, count, errMsg);
}

void CBatchProcessing::EnhanceImage(int index, int count) {
    QString errMsg;
    if (!m_host->BatchEnhanceImage(errMsg)) {
        Report(batchEnhanceFailed, index, count, errMsg);
        return;
    }
    if (m_host->BatchSavesImages() && !m_host->BatchSaveImage(errMsg)) {
        Report(batchSaveFailed, index, count, errMsg);
        return;
    }
    Report(batchImageDone, index, count, m_host->BatchImageFile());
}
