// CBatchProcessing: the worker thread of a batch run. It opens, enhances
// and (when the host saves batch images) saves every image of the host's
// list in turn and reports each step with batchProcessingState. After each
// result it waits, polling, until the GUI thread has answered with exactly
// one state change (setState or nextImage), so the worker and the GUI never
// work on the host's image data at the same time.
//
// One object per main window, reused for every run. Destroying it stops a
// running run and joins the thread.
#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>

class CBatchHost;

// Values of the state word and of the reported state.
enum BatchState : int32_t {
    batchAborted = -1,       // the run ended before the last image (stop requested)
    batchAllDone = 0,        // every image of the list was handled
    batchIdle = 1,           // no run has started
    batchOpenNext = 2,       // the worker opens the image at the index
    batchOpened = 3,         // the image opened; the GUI checks it
    batchOpenFailed = 4,     // opening failed
    batchEnhance = 5,        // the worker enhances (and saves) the opened image
    batchImageDone = 6,      // enhanced (and saved)
    batchEnhanceFailed = 7,  // enhancement failed
    batchSaveFailed = 8,     // saving failed
};

class CBatchProcessing : public QThread {
    Q_OBJECT

  public:
    // Wait before the first poll of a run, and between polls.
    static constexpr int kStartDelayMs = 5000;
    static constexpr int kPollIntervalMs = 500;

    // host: not owned; must outlive this object.
    explicit CBatchProcessing(CBatchHost* host, QObject* parent = nullptr);
    ~CBatchProcessing() override;
    CBatchProcessing(const CBatchProcessing&) = delete;
    CBatchProcessing& operator=(const CBatchProcessing&) = delete;

    // Asks a running run to end at its next poll; the step in work
    // finishes and is still reported (GUI thread).
    void requestStop();
    // Next image: index + 1, then state batchOpenNext (GUI thread).
    void nextImage();
    // Sets the state word; the GUI uses it with batchEnhance.
    void setState(int state);
    // Of the last opened image, read in state batchOpened: the marker of
    // an already enhanced file and the colour management text.
    bool loadFlag() const;
    QString loadMessage() const;
    // Stops a running run for good and waits until the thread has ended:
    // the run's last step finishes, no further step starts. Used before
    // the host's image data goes away.
    void stopAndWait();
    // The waits of a run (milliseconds); only while no run is active.
    void setDelays(int startDelayMs, int pollIntervalMs);

  signals:
    // curImage: 1-based number of the image in work (at the end the number
    // of images handled); errMsg: an error text, or the file name of a
    // finished image.
    void batchProcessingState(int state, int curImage, int nrImages, QString errMsg);

  protected:
    void run() override;

  private:
    // Sleeps up to ms; a stop request ends the wait early.
    void Pause(int ms);
    bool StopRequested() const;
    // The image index and the state word, read together under the mutex.
    struct Poll {
        int index;
        int32_t state;
    };
    Poll TakePoll() const;
    // Sets the state word under the mutex, then reports.
    void Report(int32_t state, int index, int count, const QString& text);
    void OpenImage(const QString& fileName, int index, int count);
    void EnhanceImage(int index, int count);

    CBatchHost* m_host = nullptr;
    // Set by requestStop, cleared when a run starts.
    std::atomic<bool> m_stop{true};
    // Set by stopAndWait and never cleared: a run started after it ends
    // at once.
    std::atomic<bool> m_quit{false};
    // Guarded by m_mutex. The index is changed only by nextImage (and set
    // to 0 when a run starts); the worker reads it together with the state
    // at each poll.
    int32_t m_imageIndex = 0;
    int32_t m_state = batchIdle;
    QString m_loadMessage;
    std::atomic<bool> m_loadFlag{false};
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    int m_startDelayMs = kStartDelayMs;
    int m_pollIntervalMs = kPollIntervalMs;
};
