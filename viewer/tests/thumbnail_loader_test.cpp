// The background loader: every queued file is announced once, in order,
// one at a time with the pause between; a stop discards what was queued
// before it, including the picture being read, while files added later
// are still loaded; files added while the thread ends are not left behind.
#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <chrono>
#include <memory>
#include <vector>

#include "support/image_folder.h"
#include "viewer/panels/thumbnail_loader.h"

namespace {

using viewer_testing::ImageFolder;
using Clock = std::chrono::steady_clock;

// A loader and its announcements, collected twice: as they are emitted (on
// the loader thread, with the time) and as they arrive in the GUI thread.
// The loader is the last member, so its thread is joined first.
class Recorder : public QObject {
  public:
    Recorder() : loader(std::make_unique<CThumbnailLoader>()) {
        const auto signal = QOverload<bool, QString, QSize, QImage>::of(&CThumbnailLoader::signalImageLoaded);
        connect(
            loader.get(), signal, this,
            [this](bool, QString name, QSize, QImage) {
                QMutexLocker lock(&m_mutex);
                m_emitted.push_back({name, Clock::now()});
            },
            Qt::DirectConnection);
        connect(loader.get(), signal, this, [this](bool ok, QString name, QSize size, QImage image) {
            m_arrived << name;
            m_ok << ok;
            m_sizes << size;
            m_images << image;
        });
    }

    // Names emitted so far (any thread may have emitted them).
    QStringList emitted() const {
        QMutexLocker lock(&m_mutex);
        QStringList names;
        for (const auto& e : m_emitted) names << e.name;
        return names;
    }
    std::vector<Clock::time_point> emissionTimes() const {
        QMutexLocker lock(&m_mutex);
        std::vector<Clock::time_point> times;
        for (const auto& e : m_emitted) times.push_back(e.at);
        return times;
    }
    // Waits in the event loop until `count` announcements have arrived.
    bool waitForArrivals(int count, int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return m_arrived.size() >= count; }, timeoutMs);
    }

    QStringList m_arrived;
    QList<bool> m_ok;
    QList<QSize> m_sizes;
    QList<QImage> m_images;

  private:
    struct Emission {
        QString name;
        Clock::time_point at;
    };
    mutable QMutex m_mutex;
    std::vector<Emission> m_emitted;

  public:
    std::unique_ptr<CThumbnailLoader> loader;
};

TEST(ThumbnailLoader, LoadsEveryFileInOrderWithThePauseBetween) {
    ImageFolder folder;
    const QStringList names = folder.writeSeries(12);
    Recorder recorder;
    CThumbnailLoader& loader = *recorder.loader;
    loader.addFiles(folder.path(), names);
    ASSERT_TRUE(recorder.waitForArrivals(12));

    EXPECT_EQ(recorder.m_arrived, names);
    EXPECT_FALSE(recorder.m_ok.contains(false));
    EXPECT_EQ(recorder.m_sizes.first(), QSize(40, 30));
    EXPECT_EQ(recorder.m_images.first().size(), QSize(150, 112));
    // The pause follows every picture, so two announcements are never
    // closer than the pause (a lower bound; a loaded machine only widens
    // the gaps).
    const auto times = recorder.emissionTimes();
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(CThumbnailLoader::kPauseMs - 1)) << i;
    EXPECT_TRUE(QTest::qWaitFor([&] { return loader.isFinished(); }, 5000));  // idle again
}

TEST(ThumbnailLoader, AnUnreadableFileIsAnnouncedAsFailed) {
    ImageFolder folder;
    const QString good = folder.write(QStringLiteral("good.png"));
    const QString bad = folder.writeDamaged(QStringLiteral("bad.jpg"));
    Recorder recorder;
    CThumbnailLoader& loader = *recorder.loader;
    loader.addFiles(folder.path(), {bad, good});
    ASSERT_TRUE(recorder.waitForArrivals(2));
    EXPECT_EQ(recorder.m_arrived, (QStringList{bad, good}));
    EXPECT_EQ(recorder.m_ok, (QList<bool>{false, true}));
    EXPECT_TRUE(recorder.m_images.first().isNull());
}

TEST(ThumbnailLoader, ABatchListOfFullPathsIsAnnouncedByFileName) {
    ImageFolder folder;
    const QString name = folder.write(QStringLiteral("photo.jpg"));
    Recorder recorder;
    CThumbnailLoader& loader = *recorder.loader;
    loader.addFiles(QString(), {folder.pathOf(name)});
    ASSERT_TRUE(recorder.waitForArrivals(1));
    EXPECT_EQ(recorder.m_arrived, QStringList{name});
    EXPECT_EQ(recorder.m_ok, QList<bool>{true});
}

// Stopped after the first pictures: nothing queued before the stop is
// emitted any more (the picture being read included), and the files added
// afterwards are loaded. Repeated stops discard everything before the last.
TEST(ThumbnailLoader, AStopDiscardsEverythingQueuedBeforeIt) {
    ImageFolder folder;
    const QStringList early = folder.writeSeries(12, QStringLiteral("early_"));
    const QStringList middle = folder.writeSeries(3, QStringLiteral("middle_"));
    const QStringList late = folder.writeSeries(2, QStringLiteral("late_"));
    Recorder recorder;
    CThumbnailLoader& loader = *recorder.loader;
    loader.addFiles(folder.path(), early);
    ASSERT_TRUE(recorder.waitForArrivals(2));

    loader.stop();
    const int beforeStop = int(recorder.emitted().size());
    loader.addFiles(folder.path(), middle);
    loader.stop();
    loader.addFiles(folder.path(), late);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.emitted().size() >= beforeStop + 2; }, 10000));
    EXPECT_EQ(recorder.emitted().mid(beforeStop), late);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loader.isFinished(); }, 5000));
    EXPECT_EQ(recorder.emitted().mid(beforeStop), late);
}

TEST(ThumbnailLoader, AStopWhileIdleDoesNotHoldBackLaterFiles) {
    ImageFolder folder;
    const QString name = folder.write(QStringLiteral("photo.jpg"));
    Recorder recorder;
    CThumbnailLoader& loader = *recorder.loader;
    loader.stop();
    loader.addFiles(folder.path(), {name});
    ASSERT_TRUE(recorder.waitForArrivals(1));
    EXPECT_EQ(recorder.m_arrived, QStringList{name});
}

// Each round adds one file about when the thread, its pause over, finds
// the queue empty and ends; a file added in that moment must still load
// (a lost one makes the round time out).
TEST(ThumbnailLoader, FilesAddedWhileTheThreadEndsAreLoaded) {
    ImageFolder folder;
    const QStringList names = folder.writeSeries(8);
    Recorder recorder;
    CThumbnailLoader& loader = *recorder.loader;
    for (int i = 0; i < names.size(); ++i) {
        loader.addFiles(folder.path(), {names[i]});
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.emitted().size() > i; }, 5000)) << i;
        QThread::msleep(unsigned(CThumbnailLoader::kPauseMs - 4 + 2 * (i % 4)));
    }
    ASSERT_TRUE(recorder.waitForArrivals(int(names.size())));
    EXPECT_EQ(recorder.m_arrived, names);
}

TEST(ThumbnailLoader, DestroyedWhileLoadingItEndsItsThread) {
    ImageFolder folder;
    const QStringList names = folder.writeSeries(12);
    Recorder recorder;
    recorder.loader->addFiles(folder.path(), names);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.emitted().isEmpty(); }, 5000));
    recorder.loader.reset();  // stops, wakes the pause and joins; the rest is freed
    EXPECT_LT(recorder.emitted().size(), names.size());
}

}  // namespace
