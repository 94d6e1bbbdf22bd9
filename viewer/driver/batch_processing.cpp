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
    ++m_imageIndex;
    QMutexLocker lock(&m_mutex);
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

int32_t CBatchProcessing::State() const {
    QMutexLocker lock(&m_mutex);
    return m_state;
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
    m_imageIndex = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_state = batchOpenNext;
    }

    Pause(m_startDelayMs);
    for (bool first = true;; first = false) {
        if (!first) Pause(m_pollIntervalMs);
        const int index = m_imageIndex;
        if (StopRequested() || index >= count) break;
        const int32_t state = State();
        if (state == batchOpenNext)
            OpenImage(images.at(index), index, count);
        else if (state == batchEnhance)
            EnhanceImage(index, count);
        // Any other state: the GUI has not answered the last report yet.
    }

    const int index = m_imageIndex;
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
