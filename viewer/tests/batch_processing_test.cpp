// The batch worker against a host of scripted images and a GUI side that
// answers every report the way the main window does: the reports of a run,
// the host calls in the worker thread, failures of each step, refused
// images, saving off, the empty list, reuse of the worker, stopping, and
// the result dialog.
#include <gtest/gtest.h>

#include <QLabel>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "viewer/driver/batch_host.h"
#include "viewer/driver/batch_processing.h"
#include "viewer/driver/dlg_batch_proc_res.h"

namespace {

// How one scripted image behaves; an empty text means the step succeeds.
struct FakeImage {
    // Error texts the host returns from the load, enhance and save steps; each step fails exactly
    // when its text is not empty.
    QString loadError;
    QString enhanceError;
    QString saveError;
    // Returned to the worker from the load; the Responder refuses an image whose flag is set, so
    // that image is never enhanced.
    bool alreadyEnhanced = false;
    // Passed back from the load unchanged; the opened-state test reads it back through the
    // worker's loadMessage.
    QString iccInfo;
};

// Host that follows the script in images and appends each call it receives, in order, to calls.
// Names missing from images read as a default FakeImage through map::operator[], so every step of
// an unscripted image succeeds.
class FakeHost : public CBatchHost {
  public:
    QStringList BatchImageList() const override { return list; }
    void SetBatchImageFile(const QString& fileName) override {
        Note(QStringLiteral("set ") + fileName);
        current = fileName;
    }
    QString BatchImageFile() const override { return current; }
    // Every step acts on the name last given to SetBatchImageFile, which is why each image's
    // expected calls start with its set call.
    bool BatchLoadImage(QString& iccInfo, bool& alreadyEnhanced, QString& errMsg) override {
        Note(QStringLiteral("load ") + current);
        const FakeImage& image = images[current];
        iccInfo = image.iccInfo;
        alreadyEnhanced = image.alreadyEnhanced;
        errMsg = image.loadError;
        return image.loadError.isEmpty();
    }
    bool BatchEnhanceImage(QString& errMsg) override {
        Note(QStringLiteral("enhance ") + current);
        // The hook runs in the worker thread while the enhancement is in progress; the stop and
        // destruction tests use it to act at exactly that moment.
        if (onEnhance) onEnhance(current);
        errMsg = images[current].enhanceError;
        return errMsg.isEmpty();
    }
    bool BatchSaveImage(QString& errMsg) override {
        Note(QStringLiteral("save ") + current);
        errMsg = images[current].saveError;
        return errMsg.isEmpty();
    }
    bool BatchSavesImages() const override { return saves; }

    QStringList list;
    std::map<QString, FakeImage> images;
    bool saves = true;
    std::function<void(const QString&)> onEnhance;
    // Read by the test only after the run has ended.
    QStringList calls;
    // Starts true and is cleared by any host call made from the GUI thread, checked by the run
    // test after the worker has ended.
    std::atomic<bool> allInWorker{true};

  private:
    void Note(const QString& call) {
        if (QThread::currentThread() == qApp->thread()) allInWorker = false;
        calls << call;
    }
    QString current;
};

// One batchProcessingState signal as received: state, current image number, image count and text.
struct Report {
    int state;
    int current;
    int count;
    QString text;
    bool operator==(const Report& other) const {
        return state == other.state && current == other.current && count == other.count && text == other.text;
    }
};

// Lets GoogleTest print a Report in a failed comparison instead of raw bytes.
void PrintTo(const Report& report, std::ostream* out) {
    *out << "(" << report.state << ", " << report.current << ", " << report.count << ", \""
         << report.text.toStdString() << "\")";
}

// The GUI side of a run: records each report in the GUI thread and
// answers it with exactly one state change, refusing images that carry
// the already-enhanced marker.
class Responder {
  public:
    // m_context lives in the GUI thread, so reports emitted from the worker thread are queued and
    // OnReport runs in the GUI thread, as it checks.
    explicit Responder(CBatchProcessing& worker) : m_worker(worker) {
        QObject::connect(&worker, &CBatchProcessing::batchProcessingState, &m_context,
                         [this](int state, int current, int count, const QString& text) {
                             OnReport(state, current, count, text);
                         });
    }

    // Starts a run and handles its reports until the final one; false when
    // the run did not end (a hang guard, not a time limit on the work).
    bool Run() {
        // Clears the results of an earlier run, so a second Run on the same worker holds only its
        // own reports and loads.
        reports.clear();
        loads.clear();
        m_worker.start();
        QTimer guard;
        guard.setSingleShot(true);
        // The guard ends the loop with code 1 after 60 s, while a final report ends it with 0, so
        // only the latter counts as ended; wait then joins the worker thread before any results
        // are read.
        QObject::connect(&guard, &QTimer::timeout, &m_loop, [this] { m_loop.exit(1); });
        guard.start(60000);
        const bool ended = m_loop.exec() == 0;
        m_worker.wait();
        return ended;
    }

    std::vector<Report> reports;
    // loadMessage and loadFlag as read in each state batchOpened.
    std::vector<std::pair<QString, bool>> loads;
    std::function<void(const Report&)> onReport;

  private:
    // Answers each report as the main window does: one call of nextImage or setState for a report
    // that asks for an answer, an exit of the loop for a final report, and nothing for the rest.
    void OnReport(int state, int current, int count, const QString& text) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        reports.push_back({state, current, count, text});
        if (onReport) onReport(reports.back());
        switch (state) {
            case batchOpened:
                loads.emplace_back(m_worker.loadMessage(), m_worker.loadFlag());
                // A set marker refuses the image, so the worker moves on to the next one instead
                // of enhancing it.
                if (m_worker.loadFlag())
                    m_worker.nextImage();
                else
                    m_worker.setState(batchEnhance);
                break;
            case batchOpenFailed:
            case batchImageDone:
            case batchEnhanceFailed:
            case batchSaveFailed:
                m_worker.nextImage();
                break;
            case batchAllDone:
            case batchAborted:
                m_loop.exit(0);
                break;
            default:
                break;
        }
    }

    CBatchProcessing& m_worker;
    QObject m_context;
    QEventLoop m_loop;
};

const QString kA = QStringLiteral("/photos/a.jpg");
const QString kB = QStringLiteral("/photos/b.png");
const QString kC = QStringLiteral("/photos/c.tif");

// One scripted run: the list and images given to the host, whether it saves, and the reports and
// host calls expected, in order.
struct RunCase {
    const char* name;
    QStringList list;
    std::map<QString, FakeImage> images;
    bool saves;
    std::vector<Report> reports;
    QStringList calls;
};

class BatchRun : public ::testing::TestWithParam<RunCase> {};

// Each full run uses setDelays(0, 1) rather than the delays a new worker starts with, so the run
// is not held back by them.
TEST_P(BatchRun, ReportsEveryStepAndCallsTheHostInTheWorker) {
    const RunCase& row = GetParam();
    FakeHost host;
    host.list = row.list;
    host.images = row.images;
    host.saves = row.saves;
    CBatchProcessing worker(&host);
    worker.setDelays(0, 1);
    Responder gui(worker);
    ASSERT_TRUE(gui.Run());
    EXPECT_EQ(gui.reports, row.reports);
    EXPECT_EQ(host.calls, row.calls);
    EXPECT_TRUE(host.allInWorker);
}

// Host calls expected for an image that opens and enhances: set, load and enhance, plus save only
// when saving is on; Steps(kA, false) gives three calls.
QStringList Steps(const QString& name, bool save) {
    QStringList steps{QStringLiteral("set ") + name, QStringLiteral("load ") + name,
                      QStringLiteral("enhance ") + name};
    if (save) steps << QStringLiteral("save ") + name;
    return steps;
}

// An image whose steps all succeed gives three reports, the last carrying its path. The first
// failing step gives one report carrying the host's error text, and that image's reports end
// there. A refused image ends after its second report. Every run ends with one final report, which
// for the empty list has current and count 0. Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(
    Lists, BatchRun,
    ::testing::Values(
        RunCase{"ThreeImagesSaved",
                {kA, kB, kC},
                {},
                true,
                {{2, 1, 3, ""},
                 {3, 1, 3, ""},
                 {6, 1, 3, kA},
                 {2, 2, 3, ""},
                 {3, 2, 3, ""},
                 {6, 2, 3, kB},
                 {2, 3, 3, ""},
                 {3, 3, 3, ""},
                 {6, 3, 3, kC},
                 {0, 3, 3, ""}},
                Steps(kA, true) + Steps(kB, true) + Steps(kC, true)},
        RunCase{"SavingOffReportsTheFileNameAfterEnhancing",
                {kA, kB},
                {},
                false,
                {{2, 1, 2, ""},
                 {3, 1, 2, ""},
                 {6, 1, 2, kA},
                 {2, 2, 2, ""},
                 {3, 2, 2, ""},
                 {6, 2, 2, kB},
                 {0, 2, 2, ""}},
                Steps(kA, false) + Steps(kB, false)},
        RunCase{"OpenFailureGoesOnWithTheNextImage",
                {kA, kB, kC},
                {{kB, FakeImage{"cannot read b", "", "", false, ""}}},
                true,
                {{2, 1, 3, ""},
                 {3, 1, 3, ""},
                 {6, 1, 3, kA},
                 {2, 2, 3, ""},
                 {4, 2, 3, "cannot read b"},
                 {2, 3, 3, ""},
                 {3, 3, 3, ""},
                 {6, 3, 3, kC},
                 {0, 3, 3, ""}},
                Steps(kA, true) + QStringList{"set " + kB, "load " + kB} + Steps(kC, true)},
        RunCase{"EnhanceFailureSkipsTheSave",
                {kA, kB},
                {{kA, FakeImage{"", "enhance a failed", "", false, ""}}},
                true,
                {{2, 1, 2, ""},
                 {3, 1, 2, ""},
                 {7, 1, 2, "enhance a failed"},
                 {2, 2, 2, ""},
                 {3, 2, 2, ""},
                 {6, 2, 2, kB},
                 {0, 2, 2, ""}},
                Steps(kA, false) + Steps(kB, true)},
        RunCase{"SaveFailureIsReportedAfterTheEnhancement",
                {kA},
                {{kA, FakeImage{"", "", "save a failed", false, ""}}},
                true,
                {{2, 1, 1, ""}, {3, 1, 1, ""}, {8, 1, 1, "save a failed"}, {0, 1, 1, ""}},
                Steps(kA, true)},
        RunCase{"RefusedImageIsNotEnhanced",
                {kA, kB},
                {{kA, FakeImage{"", "", "", true, ""}}},
                true,
                {{2, 1, 2, ""}, {3, 1, 2, ""}, {2, 2, 2, ""}, {3, 2, 2, ""}, {6, 2, 2, kB}, {0, 2, 2, ""}},
                QStringList{"set " + kA, "load " + kA} + Steps(kB, true)},
        RunCase{"EmptyListEndsAtOnce", {}, {}, true, {{0, 0, 0, ""}}, {}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The worker's loadMessage and loadFlag, read once an image is opened, carry the colour text and
// marker the host returned: A with its profile text and no marker, B with its text and the marker.
TEST(BatchProcessing, OpenedStateCarriesTheColourTextAndTheMarkerOfEachImage) {
    FakeHost host;
    host.list = QStringList{kA, kB};
    host.images[kA] = FakeImage{"", "", "", false, "Embedded profile: sRGB"};
    host.images[kB] = FakeImage{"", "", "", true, "No embedded profile"};
    CBatchProcessing worker(&host);
    worker.setDelays(0, 1);
    Responder gui(worker);
    ASSERT_TRUE(gui.Run());
    const std::vector<std::pair<QString, bool>> expected{{"Embedded profile: sRGB", false},
                                                         {"No embedded profile", true}};
    EXPECT_EQ(gui.loads, expected);
}

// The second run on the same worker starts counting at 1 again and sees only the new list, with
// the call log cleared in between.
TEST(BatchProcessing, WorkerServesASecondRunFromTheStart) {
    FakeHost host;
    host.list = QStringList{kA, kB, kC};
    CBatchProcessing worker(&host);
    worker.setDelays(0, 1);
    Responder gui(worker);
    ASSERT_TRUE(gui.Run());
    host.list = QStringList{kC};
    host.calls.clear();
    ASSERT_TRUE(gui.Run());
    const std::vector<Report> expected{{2, 1, 1, ""}, {3, 1, 1, ""}, {6, 1, 1, kC}, {0, 1, 1, ""}};
    EXPECT_EQ(gui.reports, expected);
    EXPECT_EQ(host.calls, Steps(kC, true));
}

TEST(BatchProcessing, StopDuringTheSecondOfFiveReportsItThenAborts) {
    FakeHost host;
    const QStringList five{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg", "/p/5.jpg"};
    host.list = five;
    CBatchProcessing worker(&host);
    worker.setDelays(0, 1);
    // The stop arrives while the second enhancement is in work, as from
    // the batch button.
    host.onEnhance = [&worker, &five](const QString& name) {
        // requestStop is called in the worker thread from inside the second enhancement; the
        // expected calls show that this image is still saved and reported as done, and that no
        // later image is set.
        if (name == five.at(1)) worker.requestStop();
    };
    Responder gui(worker);
    ASSERT_TRUE(gui.Run());
    ASSERT_GE(gui.reports.size(), 2u);
    // The done report of the second image comes just before the final one, whatever current number
    // the final report carries.
    const Report& done = gui.reports.at(gui.reports.size() - 2);
    EXPECT_EQ(done, (Report{6, 2, 5, five.at(1)}));
    const Report& end = gui.reports.back();
    EXPECT_EQ(end.state, batchAborted);
    EXPECT_EQ(end.count, 5);
    EXPECT_TRUE(end.text.isEmpty());
    // The GUI's answer to the second image may or may not have been taken
    // before the worker's next poll; no third image is opened either way.
    EXPECT_TRUE(end.current == 1 || end.current == 2) << end.current;
    EXPECT_EQ(host.calls, Steps(five.at(0), true) + Steps(five.at(1), true));
}

// The GUI's answer may come at any moment of the worker's poll. With no
// wait between polls the worker polls all the time, so over a long list
// answers arrive at every point of a poll; each image is still opened once,
// in list order, and never again after its report.
TEST(BatchProcessing, AnswersDuringAPollNeverOpenAnImageTwice) {
    FakeHost host;
    constexpr int kImages = 1000;
    QStringList expectedCalls;
    for (int i = 0; i < kImages; ++i) {
        const QString name = QStringLiteral("/p/%1.jpg").arg(i);
        host.list << name;
        expectedCalls << Steps(name, false);
    }
    host.saves = false;
    CBatchProcessing worker(&host);
    worker.setDelays(0, 0);
    Responder gui(worker);
    ASSERT_TRUE(gui.Run());
    // Counts the leading host calls that match, so a failure names the first call that differs
    // instead of dumping two lists of 3000 entries.
    int same = 0;
    while (same < host.calls.size() && same < expectedCalls.size() &&
           host.calls.at(same) == expectedCalls.at(same))
        ++same;
    EXPECT_EQ(same, expectedCalls.size())
        << "host call " << same << " was \"" << host.calls.value(same).toStdString() << "\" instead of \""
        << expectedCalls.value(same).toStdString() << "\"";
    EXPECT_EQ(host.calls.size(), expectedCalls.size());
    ASSERT_FALSE(gui.reports.empty());
    EXPECT_EQ(gui.reports.back(), (Report{batchAllDone, kImages, kImages, ""}));
    // Three reports per image plus the final one: 3 × 1000 + 1 = 3001.
    EXPECT_EQ(gui.reports.size(), size_t(3 * kImages + 1));
}

TEST(BatchProcessing, StopAndWaitEndsARunStillInItsStartDelay) {
    FakeHost host;
    host.list = QStringList{kA};
    // The program's own delays: the first poll would come after 5 s.
    CBatchProcessing worker(&host);
    std::vector<Report> reports;
    QObject context;
    QObject::connect(&worker, &CBatchProcessing::batchProcessingState, &context,
                     [&reports](int state, int current, int count, const QString& text) {
                         reports.push_back({state, current, count, text});
                     });
    worker.start();
    // stopAndWait is called from the GUI thread right after start, while the worker is still in
    // its start delay, and must return only after the thread has finished, so isFinished is
    // checked with no event loop running.
    worker.stopAndWait();
    EXPECT_TRUE(worker.isFinished());
    // The report is queued to context in this thread, and with no event loop it arrives only when
    // the posted events are sent here. It carries current 0, since no image was opened, and count
    // 1.
    QCoreApplication::sendPostedEvents(&context);
    const std::vector<Report> expected{{batchAborted, 0, 1, ""}};
    EXPECT_EQ(reports, expected);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(BatchProcessing, DestroyingTheWorkerMidRunJoinsIt) {
    FakeHost host;
    host.list = QStringList{kA, kB, kC};
    std::atomic<bool> destroyed{false};
    // Fails if an enhancement runs after the worker's scope has ended.
    host.onEnhance = [&destroyed](const QString&) { EXPECT_FALSE(destroyed.load()); };
    {
        CBatchProcessing worker(&host);
        worker.setDelays(0, 1);
        // Answer nothing but the first open, so that the worker is polling
        // or enhancing when it is destroyed.
        QObject context;
        QObject::connect(&worker, &CBatchProcessing::batchProcessingState, &context,
                         [&worker](int state, int, int, const QString&) {
                             if (state == batchOpened) worker.setState(batchEnhance);
                         });
        worker.start();
        QEventLoop loop;
        // Runs the event loop for 20 ms so that the first open is answered and the worker is busy
        // when the scope ends; the worker, declared first in the block, is destroyed last.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    destroyed = true;
    // At most the four calls of the first image: set, load, enhance and save.
    EXPECT_LE(host.calls.size(), 4);
}

TEST(DlgBatchProcRes, ShowsTheResultCountsAndListsAndOkAccepts) {
    CDlgBatchProcRes dialog(nullptr);
    // form gives read access to the dialog's generated widgets; the first checks cover the layout
    // before any setter has run.
    const Ui::CDlgBatchProcResClass& ui = dialog.form();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Result of Batch Processing"));
    EXPECT_EQ(dialog.size(), QSize(688, 542));
    EXPECT_EQ(ui.pListWidgetFailedImages->geometry(), QRect(30, 280, 581, 101));
    EXPECT_EQ(ui.pLabelNrToBeEnhanced->text(), QStringLiteral("TextLabel"));

    dialog.setResultText(QStringLiteral("Batch-Processing successfully done"));
    dialog.setSaveDirectory(QStringLiteral("/photos"));
    dialog.setImageCounts(12, 10, 2);
    // Entries add up across calls: one path and then two give three rows, with kC last.
    dialog.addEnhancedImages({kA});
    dialog.addEnhancedImages({kB, kC});
    dialog.addFailedImages({QStringLiteral("/photos/d.jpg : Error opening image")});
    EXPECT_EQ(ui.pLabelBatchProcessingResult->text(), QStringLiteral("Batch-Processing successfully done"));
    EXPECT_EQ(ui.pLabelSaveDirectory->text(), QStringLiteral("/photos"));
    EXPECT_EQ(ui.pLabelNrToBeEnhanced->text(), QStringLiteral("12"));
    EXPECT_EQ(ui.pLabelNrEnhanced->text(), QStringLiteral("10"));
    EXPECT_EQ(ui.pLabelNrFailed->text(), QStringLiteral("2"));
    ASSERT_EQ(ui.pListWidgetEnhancedImages->count(), 3);
    EXPECT_EQ(ui.pListWidgetEnhancedImages->item(2)->text(), kC);
    ASSERT_EQ(ui.pListWidgetFailedImages->count(), 1);

    ui.pButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Every caption shows its whole text, left of its value, and a long save
// folder keeps both ends with the full path as its tip.
TEST(DlgBatchProcRes, CaptionsAreWholeAndLongFoldersElideInTheMiddle) {
    CDlgBatchProcRes dialog(nullptr);
    const Ui::CDlgBatchProcResClass& ui = dialog.form();
    // Captions are the direct child labels of the group box whose object names do not start with
    // pLabel; each must be at least as wide as its size hint and end left of the value column,
    // whose left edge is taken from the count label.
    int valueLeft = ui.pLabelNrToBeEnhanced->x();
    for (QLabel* label : ui.groupBox_2->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->objectName().startsWith(QLatin1String("pLabel"))) continue;
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_LT(label->geometry().right(), valueLeft) << label->text().toStdString();
    }
    // A folder of over 300 characters cannot fit the label, so the shown text must be elided while
    // keeping its start and its end, fit the label's width, and carry the full path as its tool
    // tip.
    const QString folder =
        QStringLiteral("/photos/") + QString(300, QLatin1Char('x')) + QStringLiteral("/end");
    dialog.setSaveDirectory(folder);
    const QString shown = ui.pLabelSaveDirectory->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/photos/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/end"))) << shown.toStdString();
    EXPECT_LE(ui.pLabelSaveDirectory->fontMetrics().horizontalAdvance(shown),
              ui.pLabelSaveDirectory->width());
    EXPECT_EQ(ui.pLabelSaveDirectory->toolTip(), folder);
}

}  // namespace
