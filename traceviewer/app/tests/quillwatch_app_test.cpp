// The program in this process: a settings file that cannot be opened ends
// the start, Save writes the settings file and nothing else does, and the
// output window shows the lines of a running producer, the demo producer and
// the hot-folder program (each saved as a picture).
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "budget_holders.h"
#include "demo_producer_process.h"
#include "fake_producer.h"
#include "filter/filter_tree_state.h"
#include "hotfolder/program/tests/sorvane_test_support.h"
#include "main_frame.h"
#include "modal_closer.h"
#include "output_wnd.h"
#include "quillwatch_app.h"
#include "quillwatch_view.h"
#include "receiver/filter_sender.h"
#include "zcom_older/zcom_older_kernel.h"

namespace fs = std::filesystem;

namespace {

// Writes the settings file `name` in `dir` with the producer's address and
// the chosen categories ("/Class/Instance/Category/Desc" -> name).
fs::path WriteSettings(const fs::path& dir, const std::string& name, uint16_t port,
                       const std::vector<std::pair<std::string, std::string>>& categories) {
    CTraceSettings settings;
    for (const auto& [path, description] : categories)
        settings.chosen_filter.SetString(path.c_str(), description.c_str());
    settings.address = "127.0.0.1";
    settings.port = std::to_string(port);
    const std::vector<uint8_t> bytes = settings.Store();
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
}

// Lets the program run until `done` holds or `seconds` have passed.
bool RunUntil(const std::function<bool()>& done, int seconds) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
         std::chrono::steady_clock::now() < end && !done();) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Saves the picture of the frame's output window as `name` in
// QUILLWATCH_SCREENSHOT_DIR, or in the test program's build folder.
QImage SaveOutputWindowPicture(CMainFrame& frame, const std::string& name) {
    QApplication::processEvents();
    const QImage shot = frame.View()->OutputWindow()->grab().toImage();
    const char* out_dir = std::getenv("QUILLWATCH_SCREENSHOT_DIR");
    const fs::path picture = fs::path(out_dir != nullptr ? out_dir : QUILLWATCH_TEST_OUTPUT_DIR) / name;
    EXPECT_TRUE(shot.save(QString::fromStdString(picture.string()))) << picture;
    return shot;
}

bool HasPixel(const QImage& shot, const std::function<bool(QRgb)>& wanted) {
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (wanted(shot.pixel(x, y))) return true;
    return false;
}

bool AnyLineContains(const COutputBuffer& buffer, const QString& part) {
    for (const COutputLine& line : buffer.Lines())
        if (line.text.contains(part)) return true;
    return false;
}

class QuillwatchApp : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillwatch_app_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // A new document writes its trace file into the current folder.
        previous_dir_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(previous_dir_);
        fs::remove_all(dir_);
    }
    fs::path dir_, previous_dir_;
};

TEST_F(QuillwatchApp, UnreadableSettingsFileEndsTheStart) {
    std::ofstream(dir_ / "bad.set") << "\xFF\xFF\x05";
    ModalCloser closer;
    CQuillwatchApp app;
    EXPECT_FALSE(app.InitInstance({(dir_ / "bad.set").string()}));
    EXPECT_EQ(closer.Closed(), 1);
    EXPECT_FALSE(app.Document().FileOutput().IsOpen());
}

TEST_F(QuillwatchApp, SaveWritesTheSettingsAndOpenReadsThemBack) {
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    CMainFrame* frame = app.Frame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Untitled - Quillwatch"));
    EXPECT_EQ(frame->AddressText(), QStringLiteral("127.0.0.1:1"));
    EXPECT_EQ(frame->TrayIconNumber(), 143 + 1);  // port ending in 1, disconnected
    app.Document().FileOutput().SetCharsPerLine(120);
    const fs::path path = dir_ / "Trace.set";
    ASSERT_TRUE(app.Document().OnSaveDocument(path.string()));
    EXPECT_EQ(sorvane_test::ReadFile(path).compare(0, 20,
                                                   std::string("\xFF\xFF\x05\x00\x0E\x00"
                                                               "CQuillwatchDoc",
                                                               20)),
              0);
    app.Document().FileOutput().SetCharsPerLine(60);
    ASSERT_TRUE(frame->OpenDocument(QString::fromStdString(path.string())));
    EXPECT_EQ(app.Document().FileOutput().GetCharsPerLine(), 120);
    EXPECT_EQ(app.Document().Port(), "1");
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Trace.set - Quillwatch"));
    // The HTML file starts beside the settings file.
    EXPECT_EQ(app.Document().FileOutput().GetBaseName(), (dir_ / "Trace").string());
}

// A new document's trace file goes to the program's data folder, not to
// the folder the program was started in.
TEST_F(QuillwatchApp, UntitledTraceFileGoesToTheDataFolder) {
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    ASSERT_TRUE(app.Document().FileOutput().IsOpen());
    const char* data_home = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data_home, nullptr);
    const fs::path folder = fs::path(data_home) / "Local AppWizard-Generated Applications" / "Quillwatch";
    const fs::path written = app.Document().FileOutput().GetCurrentName();
    EXPECT_EQ(written.parent_path(), folder);
    EXPECT_EQ(written.filename().string().rfind("Untitled_", 0), 0u) << written;
    EXPECT_TRUE(fs::exists(written));
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().rfind("Untitled", 0), std::string::npos) << entry.path();
    app.Document().FileOutput().Close();
    fs::remove(written);
}

// A new document, and a settings file saved before any filter was chosen,
// choose every category of the producer; a file with a filter keeps it.
struct EveryCategoryRow {
    const char* name;
    bool new_document;
    std::vector<std::pair<std::string, std::string>> chosen;
    bool with_tree;
    bool every_category;
};

void PrintTo(const EveryCategoryRow& row, std::ostream* out) { *out << row.name; }

class QuillwatchEveryCategory : public QuillwatchApp, public testing::WithParamInterface<EveryCategoryRow> {};

TEST_P(QuillwatchEveryCategory, FollowsTheDocument) {
    const EveryCategoryRow& row = GetParam();
    CQuillwatchApp app;
    if (row.new_document) {
        ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    } else {
        CTraceSettings settings;
        for (const auto& [path, description] : row.chosen)
            settings.chosen_filter.SetString(path.c_str(), description.c_str());
        if (row.with_tree) settings.filter_tree.SetString("/CJob/1/3/Desc", "State");
        settings.address = "127.0.0.1";
        settings.port = "1";
        const std::vector<uint8_t> bytes = settings.Store();
        const fs::path path = dir_ / "Chosen.set";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        ASSERT_TRUE(app.InitInstance({path.string()}));
    }
    EXPECT_EQ(app.Frame()->View()->EveryCategory(), row.every_category);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, QuillwatchEveryCategory,
    testing::Values(EveryCategoryRow{"NewDocument", true, {}, false, true},
                    EveryCategoryRow{"FileWithoutFilter", false, {}, false, true},
                    EveryCategoryRow{
                        "FileWithAChosenCategory", false, {{"/CJob/1/3/Desc", "State"}}, true, false},
                    EveryCategoryRow{"FileWithATreeAndNothingChosen", false, {}, true, false}),
    [](const testing::TestParamInfo<EveryCategoryRow>& info) { return info.param.name; });

// The action of a menu of the frame's menu bar by its menu's and its own
// text, or null.
QAction* MenuAction(CMainFrame& frame, const QString& menu, const QString& text) {
    for (QAction* top : frame.menuBar()->actions())
        if (top->text() == menu && top->menu() != nullptr)
            for (QAction* action : top->menu()->actions())
                if (action->text() == text) return action;
    return nullptr;
}

// The key a menu entry shows: the text after a tab, else its first key.
QString ShownKey(const QAction& action) {
    const int tab = action.text().indexOf(QLatin1Char('\t'));
    return tab >= 0 ? action.text().mid(tab + 1) : action.shortcut().toString(QKeySequence::NativeText);
}

// The key each menu entry shows is one of its own keys and no other
// action's; pressed on the window, it runs that entry. Find next shows F5,
// since Ctrl+N is New.
TEST_F(QuillwatchApp, MenuEntriesShowTheKeysThatRunThem) {
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    CMainFrame* frame = app.Frame();
    std::map<QString, QAction*> owner;
    for (QAction* action : frame->findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts()) {
            const QString text = key.toString(QKeySequence::NativeText);
            EXPECT_EQ(owner.count(text), 0u) << text.toStdString() << " on two actions";
            owner[text] = action;
        }
    for (QAction* top : frame->menuBar()->actions())
        for (QAction* action : top->menu()->actions()) {
            const QString shown = ShownKey(*action);
            if (!shown.isEmpty()) {
                EXPECT_EQ(owner[shown], action)
                    << action->text().toStdString() << " shows " << shown.toStdString();
            }
        }
    QAction* find_next = MenuAction(*frame, QStringLiteral("&Edit"), QStringLiteral("Find &next"));
    ASSERT_NE(find_next, nullptr);
    EXPECT_EQ(ShownKey(*find_next), QStringLiteral("F5"));

    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    const std::pair<const char*, const char*> pressed[] = {{"&Edit", "Find &next"}, {"&File", "&New"}};
    for (const auto& [menu, name] : pressed) {
        QAction* action = MenuAction(*frame, QString::fromLatin1(menu), QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        int runs = 0;
        const QMetaObject::Connection counted =
            QObject::connect(action, &QAction::triggered, [&] { ++runs; });
        const QKeySequence key(ShownKey(*action), QKeySequence::NativeText);
        QTest::keyClick(frame, Qt::Key(key[0] & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key[0] & Qt::KeyboardModifierMask));
        QObject::disconnect(counted);
        EXPECT_EQ(runs, 1) << name;
    }
}

// Every menu's entries, the menu bar's too, have a mnemonic each, none twice.
TEST_F(QuillwatchApp, EveryMenuHasUniqueMnemonics) {
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    CMainFrame* frame = app.Frame();
    std::vector<std::pair<QString, QList<QAction*>>> menus{
        {QStringLiteral("menu bar"), frame->menuBar()->actions()}};
    for (QMenu* menu : frame->findChildren<QMenu*>()) menus.emplace_back(menu->title(), menu->actions());
    ASSERT_GE(menus.size(), 6u);
    for (const auto& [title, actions] : menus) {
        std::set<QChar> seen;
        for (const QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QString text = action->text();
            const int mark = text.indexOf(QLatin1Char('&'));
            ASSERT_TRUE(mark >= 0 && mark + 1 < text.size())
                << title.toStdString() << ": " << text.toStdString() << " has no mnemonic";
            EXPECT_TRUE(seen.insert(text[mark + 1].toLower()).second)
                << title.toStdString() << ": " << text.toStdString() << " repeats a mnemonic";
        }
    }
}

// The toolbar shows pictures, with the commands' texts as tool tips.
TEST_F(QuillwatchApp, ToolbarButtonsHaveIconsAndTips) {
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    const QList<QToolBar*> toolbars = app.Frame()->findChildren<QToolBar*>();
    ASSERT_EQ(toolbars.size(), 1);
    int buttons = 0;
    for (QAction* action : toolbars.front()->actions()) {
        if (action->isSeparator()) continue;
        ++buttons;
        EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << action->text().toStdString();
        QString tip = action->text().remove(QLatin1Char('&'));
        if (tip.endsWith(QStringLiteral("..."))) tip.chop(3);
        EXPECT_EQ(action->toolTip(), tip);
    }
    EXPECT_EQ(buttons, 11);
}

// New would end a live connection: it asks first, and No keeps it. Without
// a connection it does not ask.
TEST_F(QuillwatchApp, NewOnALiveConnectionAsksFirst) {
    const uint16_t port = quillwatch_test::FreePort();
    quillwatch_test::DemoProducer producer;
    ASSERT_TRUE(producer.Start(port, 60)) << "demo producer did not start";
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=" + std::to_string(port)}));
    CMainFrame* frame = app.Frame();
    QAction* file_new = MenuAction(*frame, QStringLiteral("&File"), QStringLiteral("&New"));
    ASSERT_NE(file_new, nullptr);
    ASSERT_TRUE(RunUntil([&] { return app.Document().Receiver().IsConnected(); }, 15));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);

    // Answers the question that opens with `button`; counts the questions.
    int asked = 0;
    auto answer = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, frame, [&, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            ++asked;
            EXPECT_TRUE(box->text().contains(address)) << box->text().toStdString();
            box->button(button)->click();
        });
    };
    answer(QMessageBox::No);
    file_new->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(app.Document().Receiver().IsConnected());
    EXPECT_EQ(frame->AddressText(), address);

    answer(QMessageBox::Yes);
    file_new->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(app.Document().Receiver().IsConnected());
    EXPECT_EQ(frame->AddressText(), QStringLiteral("Undefined"));
    EXPECT_EQ(frame->StateText(), QStringLiteral("Disconnected"));

    // Nothing to lose now: no question.
    file_new->trigger();
    EXPECT_EQ(asked, 2);
}

// A producer that falls silent (stopped, or behind a dead link) is reported
// down after the reply wait; the window keeps handling its events.
TEST_F(QuillwatchApp, SilentProducerIsReportedAndTheWindowStaysLive) {
    zcom_older::ZcomKernel* kernel = zcom_older::ZcomKernel::GetInstance();
    kernel->SetReplyWaitSeconds(1);
    struct Restore {
        zcom_older::ZcomKernel* kernel;
        ~Restore() { kernel->SetReplyWaitSeconds(zcom_older::ZcomKernel::kReplyWaitSeconds); }
    } restore{kernel};
    const uint16_t port = quillwatch_test::FreePort();
    quillwatch_test::DemoProducer producer;
    ASSERT_TRUE(producer.Start(port, 60)) << "demo producer did not start";
    const fs::path settings = WriteSettings(dir_, "Silent.set", port, {{"/CEnhancerJob/1/3/Desc", "State"}});
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({settings.string()}));
    CMainFrame* frame = app.Frame();
    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    ASSERT_TRUE(RunUntil([&] { return frame->StateText() == QStringLiteral("Connected"); }, 15));
    ASSERT_TRUE(producer.Signal(SIGSTOP));
    EXPECT_TRUE(RunUntil(
        [&] { return AnyLineContains(buffer, QStringLiteral("Connection to TraceProducer down")); }, 15));
    bool handled = false;
    QTimer::singleShot(0, frame, [&] { handled = true; });
    EXPECT_TRUE(RunUntil([&] { return handled; }, 5));
    EXPECT_TRUE(RunUntil([&] { return frame->StateText() != QStringLiteral("Connected"); }, 5));
    producer.Signal(SIGCONT);
}

// A producer that begins its replies and then drips them, or sends more
// than a reply may hold, is cut off, reported down and redialled, and the
// window answers its events throughout. The reply wait and the reply cap
// are shortened here.
struct HostileRow {
    const char* name;
    quillwatch_test::FakeProducer::Shape shape;
};

void PrintTo(const HostileRow& row, std::ostream* out) { *out << row.name; }

class QuillwatchHostileProducer : public QuillwatchApp, public testing::WithParamInterface<HostileRow> {};

TEST_P(QuillwatchHostileProducer, IsCutOffAndTheWindowAnswers) {
    zcom_older::ZcomKernel* kernel = zcom_older::ZcomKernel::GetInstance();
    kernel->SetReplyWaitSeconds(1);
    kernel->SetMaxReplyBytes(1024 * 1024);
    struct Restore {
        zcom_older::ZcomKernel* kernel;
        ~Restore() {
            kernel->SetReplyWaitSeconds(zcom_older::ZcomKernel::kReplyWaitSeconds);
            kernel->SetMaxReplyBytes(zcom_older::ZcomKernel::kMaxReplyBytes);
        }
    } restore{kernel};
    quillwatch_test::FakeProducer producer(GetParam().shape);
    ASSERT_TRUE(producer.Start());
    const fs::path settings =
        WriteSettings(dir_, "Hostile.set", producer.Port(), {{"/CEnhancerJob/1/3/Desc", "State"}});
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({settings.string()}));
    CMainFrame* frame = app.Frame();
    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    ASSERT_TRUE(RunUntil([&] { return producer.Polls() >= 1; }, 30)) << "the viewer never polled";

    // Two rounds: an event posted from another thread as soon as the
    // producer has the viewer's poll, while the window thread waits for the
    // reply, is handled within 6 s.
    for (int round = 1; round <= 2; ++round) {
        // Shared: a call left queued by a failed round must find it alive.
        auto handled = std::make_shared<std::atomic<bool>>(false);
        std::chrono::steady_clock::time_point posted{};
        std::thread poster([&] {
            for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                 producer.Polls() < round && std::chrono::steady_clock::now() < end;)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            posted = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(
                frame, [handled] { *handled = true; }, Qt::QueuedConnection);
        });
        const bool answered = RunUntil([&] { return handled->load(); }, 40);
        const auto answered_at = std::chrono::steady_clock::now();
        poster.join();
        ASSERT_TRUE(answered) << "round " << round;
        ASSERT_GE(producer.Polls(), round);
        EXPECT_LT(answered_at - posted, std::chrono::seconds(6)) << "round " << round;
    }
    EXPECT_TRUE(RunUntil(
        [&] { return AnyLineContains(buffer, QStringLiteral("Connection to TraceProducer down")); }, 15));
    EXPECT_TRUE(AnyLineContains(buffer, QStringLiteral("Connected to TraceProducer")));
    EXPECT_FALSE(AnyLineContains(buffer, QStringLiteral("xxxxxxxx"))) << "a cut-off record was shown";
    if (GetParam().shape.drip.count() > 0) {
        EXPECT_TRUE(RunUntil([&] { return producer.CutOff() >= 2; }, 15));
    }
}

quillwatch_test::FakeProducer::Shape Dripping() {
    quillwatch_test::FakeProducer::Shape shape;
    // Scaled from a byte every 4 s against the 5 s wait: each byte comes
    // well inside the 1 s wait set here, the whole reply never does.
    shape.drip = std::chrono::milliseconds(400);
    shape.sent_at_once = 30;
    return shape;
}

quillwatch_test::FakeProducer::Shape OverTheCap() {
    quillwatch_test::FakeProducer::Shape shape;
    shape.text_bytes = 3 * 1024 * 1024;
    return shape;
}

INSTANTIATE_TEST_SUITE_P(Rows, QuillwatchHostileProducer,
                         testing::Values(HostileRow{"DripsItsReply", Dripping()},
                                         HostileRow{"ReplyOverTheCap", OverTheCap()}),
                         [](const testing::TestParamInfo<HostileRow>& info) { return info.param.name; });

// A producer whose filter-tree reply and poll reply each come within the
// reply wait, but not both: the two calls of one timer tick (a document
// that chooses every category fetches the tree on every tick) share that
// wait, so the poll is cut off and the window is never held longer.
TEST_F(QuillwatchApp, FilterTreeAndPollOfOneTickShareTheReplyWait) {
    zcom_older::ZcomKernel* kernel = zcom_older::ZcomKernel::GetInstance();
    kernel->SetReplyWaitSeconds(3);
    struct Restore {
        zcom_older::ZcomKernel* kernel;
        ~Restore() { kernel->SetReplyWaitSeconds(zcom_older::ZcomKernel::kReplyWaitSeconds); }
    } restore{kernel};
    quillwatch_test::FakeProducer::Shape shape;
    shape.delay = std::chrono::seconds(2);
    quillwatch_test::FakeProducer producer(shape);
    ASSERT_TRUE(producer.Start());
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=" + std::to_string(producer.Port())}));
    ASSERT_TRUE(app.Frame()->View()->EveryCategory());
    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    EXPECT_TRUE(RunUntil([&] { return producer.CutOff() >= 1; }, 30)) << "the poll was not cut off";
    EXPECT_TRUE(RunUntil(
        [&] { return AnyLineContains(buffer, QStringLiteral("Connection to TraceProducer down")); }, 15));
}

// Lines of the buffer that contain `part`.
size_t LinesContaining(const COutputBuffer& buffer, const QString& part) {
    size_t n = 0;
    for (const COutputLine& line : buffer.Lines())
        if (line.text.contains(part)) ++n;
    return n;
}

// A producer that keeps the viewer's filter waiting and answers its polls:
// the records come while the filter waits, the filter is reported busy and
// sent again, and the producer is never reported down.
TEST_F(QuillwatchApp, RecordsAreShownWhileTheFilterWaits) {
    quillwatch_test::FakeProducer::Shape shape;
    shape.filter_answer = quillwatch_test::FakeProducer::Shape::FilterAnswer::kNone;
    quillwatch_test::FakeProducer producer(shape);
    ASSERT_TRUE(producer.Start());
    const fs::path settings =
        WriteSettings(dir_, "Waiting.set", producer.Port(), {{"/CEnhancerJob/1/3/Desc", "State"}});
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({settings.string()}));
    CQuillwatchView* view = app.Frame()->View();
    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    const QString record = QString(100, QLatin1Char('x'));
    bool shown_while_waiting = false;
    EXPECT_TRUE(RunUntil(
        [&] {
            shown_while_waiting =
                shown_while_waiting || (LinesContaining(buffer, record) >= 3 && view->IsFilterPending() &&
                                        producer.FiltersWaiting() == 1);
            return shown_while_waiting;
        },
        60))
        << LinesContaining(buffer, record) << " records shown";
    EXPECT_TRUE(
        RunUntil([&] { return AnyLineContains(buffer, QString::fromLatin1(CFilterSender::kBusyText)); }, 60));
    EXPECT_TRUE(view->IsFilterPending());
    EXPECT_FALSE(AnyLineContains(buffer, QStringLiteral("Connection to TraceProducer down")));
}

// A filter chosen while the producer takes its time over the one before: the
// earlier one's answer does not stand for it, so it is sent after it.
TEST_F(QuillwatchApp, FilterChosenWhileAnotherIsUnderWayIsSentAfterIt) {
    quillwatch_test::FakeProducer::Shape shape;
    shape.delay = std::chrono::seconds(1);
    quillwatch_test::FakeProducer producer(shape);
    ASSERT_TRUE(producer.Start());
    const fs::path settings =
        WriteSettings(dir_, "Slow.set", producer.Port(), {{"/CEnhancerJob/1/3/Desc", "State"}});
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({settings.string()}));
    CQuillwatchView* view = app.Frame()->View();
    ASSERT_TRUE(RunUntil([&] { return producer.FiltersRead() == 1; }, 60));
    ZcomContainer other;
    other.SetString("/CEnhancerJob/1/4/Desc", "Progress");
    view->SetChosenFilter(other);
    EXPECT_TRUE(RunUntil([&] { return producer.FiltersRead() == 2 && !view->IsFilterPending(); }, 60))
        << producer.FiltersRead() << " filters read";
}

// Accepts every modal dialog that opens while it lives, as a user choosing
// OK without changing anything.
class ModalAccepter {
  public:
    ModalAccepter() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
        });
        timer_.start(20);
    }

  private:
    QTimer timer_;
};

// A settings file whose category carries another description than the
// producer gives it now: its records show, and OK in the filter dialog,
// with nothing changed, sends the same category (with the producer's
// description), says that the producer took it, and the records go on.
TEST_F(QuillwatchApp, OkInTheFilterDialogKeepsTheTraceOfCategoriesDescribedOtherwise) {
    const uint16_t port = quillwatch_test::FreePort();
    quillwatch_test::DemoProducer producer;
    ASSERT_TRUE(producer.Start(port, 120)) << "demo producer did not start";
    const QString record = QStringLiteral("job step");
    const fs::path settings =
        WriteSettings(dir_, "Described.set", port, {{"/CEnhancerJob/1/3/Desc", "Steps of the job"}});
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({settings.string()}));
    CQuillwatchView* view = app.Frame()->View();
    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    buffer.SetBufferSize(64u << 20);  // no line leaves: their order tells before and after
    ASSERT_TRUE(
        RunUntil([&] { return LinesContaining(buffer, record) != 0 && !view->IsFilterPending(); }, 60))
        << "the document's records were not shown";
    {
        const ModalAccepter accepter;
        view->OnFilterSettings();
    }
    const QString taken = QStringLiteral("TraceProducer took the filter of 1 category");
    // Records after the line that says the filter was taken: more than the
    // producer kept from before it, until the polls bring them.
    auto records_after_taken = [&] {
        size_t n = 0;
        bool after = false;
        for (const COutputLine& line : buffer.Lines()) {
            after = after || line.text.contains(taken);
            if (after && line.text.contains(record)) ++n;
        }
        return n;
    };
    EXPECT_TRUE(RunUntil([&] { return records_after_taken() >= 24; }, 60))
        << records_after_taken() << " records after the filter was taken"
        << (AnyLineContains(buffer, QStringLiteral("TraceProducer took the filter")) ? ""
                                                                                     : "; it was not taken");
    EXPECT_FALSE(AnyLineContains(buffer, QStringLiteral("Connection to TraceProducer down")));
    EXPECT_EQ(ChosenCategories(view->GetChosenFilter()),
              std::set<std::string>{"/CEnhancerJob/1/3/Desc=State"});
}

// The demo producer's State category and fillers up to n categories, with
// descriptions as the producer's tree gives them: 400 of them take 24 kB on
// the wire and build more than a connection's own reserve holds.
std::vector<std::pair<std::string, std::string>> StateAndFillers(size_t n) {
    std::vector<std::pair<std::string, std::string>> categories{{"/CEnhancerJob/1/3/Desc", "State"}};
    for (int i = 0; categories.size() < n; ++i)
        categories.emplace_back(
            "/CFillerJob/" + std::to_string(i / 100) + "/" + std::to_string(i % 100) + "/Desc",
            "Description of filler " + std::to_string(1000 + i));
    return categories;
}

// Every largest frame of the producer's default budget is held by a peer
// that sent half of it at once and now sends a byte of it every 0.8 s, which
// never finishes it in its time: judged over its last seconds, it falls
// behind once its burst lies 10 s back. The viewer's filter of 400
// categories needs the budget: a trickler gives way, the records come, and
// the producer is never reported down.
TEST_F(QuillwatchApp, FilterOfHundredsOfCategoriesIsServedWhilePeersTrickle) {
    const uint16_t port = quillwatch_test::FreePort();
    quillwatch_test::DemoProducer producer;
    ASSERT_TRUE(producer.Start(port, 120)) << "demo producer did not start";
    constexpr uint32_t kFrame = 16u << 20;
    std::vector<std::unique_ptr<zcom_test::RawPeer>> tricklers;
    for (int i = 0; i < 16; ++i) {
        tricklers.push_back(std::make_unique<zcom_test::RawPeer>(port));
        ASSERT_TRUE(quillwatch_test::HoldFrame(*tricklers.back(), kFrame, kFrame / 2 + 1))
            << "trickler " << i;
    }
    // The producer has read them all: each holds a largest frame.
    ASSERT_TRUE(quillwatch_test::AllBytesRead(port));
    const quillwatch_test::Pacer trickle(std::chrono::milliseconds(800), [&] {
        for (auto& t : tricklers) t->Send(zcom_test::Bytes{0x77});
    });

    const fs::path settings = WriteSettings(dir_, "Crowded.set", port, StateAndFillers(400));
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({settings.string()}));
    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    EXPECT_TRUE(RunUntil([&] { return AnyLineContains(buffer, QStringLiteral("job step")); }, 90))
        << "no trace record shown";
    EXPECT_FALSE(AnyLineContains(buffer, QStringLiteral("Connection to TraceProducer down")));
    size_t gave_way = 0;
    for (auto& t : tricklers) gave_way += t->ClosedWithin(0) ? 1 : 0;
    EXPECT_GE(gave_way, 1u);
}

// 32 peers each send a raw SetFilter of one-byte entries that builds more
// than a connection's own reserve holds, and then one more byte every 2 s,
// never ending it: they hold the producer's frame budget, or wait in its
// line for it, for as long as their message may last (about 30 s). A filter
// of 400 categories, chosen once the records of a small one show, waits
// behind them; the records of the small one go on showing meanwhile, and
// the producer is never reported down.
TEST_F(QuillwatchApp, RecordsAreShownWhileRawHoldersKeepTheFilterWaiting) {
    const uint16_t port = quillwatch_test::FreePort();
    quillwatch_test::DemoProducer producer;
    ASSERT_TRUE(producer.Start(port, 120)) << "demo producer did not start";
    const QString record = QStringLiteral("job step");
    const fs::path settings = WriteSettings(dir_, "Small.set", port, StateAndFillers(1));
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({settings.string()}));
    CQuillwatchView* view = app.Frame()->View();
    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    buffer.SetBufferSize(64u << 20);  // no line leaves: their count tells the polls apart
    ASSERT_TRUE(
        RunUntil([&] { return LinesContaining(buffer, record) != 0 && !view->IsFilterPending(); }, 60))
        << "the small filter's records were not shown";

    constexpr size_t kHolders = 32, kFirstBytes = 800 * 7;  // 800 entries, which build about 76 kB
    std::vector<std::unique_ptr<quillwatch_test::RawFilterHolder>> holders;
    for (size_t i = 0; i < kHolders; ++i) {
        holders.push_back(std::make_unique<quillwatch_test::RawFilterHolder>(port));
        ASSERT_TRUE(holders.back()->Begin(kFirstBytes)) << "holder " << i;
    }
    // The producer is at their bytes (those of holders waiting for a share
    // stay unread).
    ASSERT_TRUE(quillwatch_test::Steadily(
        [&] { return quillwatch_test::UnreadBytesOnPort(port) < kHolders * kFirstBytes / 2; }));
    const quillwatch_test::Pacer trickle(std::chrono::seconds(2), [&] {
        for (auto& h : holders) h->SendNext();
    });
    auto holders_open = [&] {
        size_t open = 0;
        for (auto& h : holders) open += h->peer.SilentFor(0) ? 1 : 0;
        return open;
    };

    ZcomContainer large;
    for (const auto& [path, description] : StateAndFillers(400))
        large.SetString(path.c_str(), description.c_str());
    view->SetChosenFilter(large);
    // Polls that bring records while every holder is still there.
    size_t seen = LinesContaining(buffer, record), polls_with_records = 0;
    RunUntil(
        [&] {
            if (holders_open() < kHolders) return true;
            const size_t now = LinesContaining(buffer, record);
            if (now > seen) ++polls_with_records;
            seen = now;
            return polls_with_records >= 2;
        },
        60);
    EXPECT_GE(polls_with_records, 2u)
        << (view->IsFilterPending() ? "the filter waited" : "the filter was taken");
    RecordProperty("filter_waited", view->IsFilterPending() ? 1 : 0);
    EXPECT_FALSE(AnyLineContains(buffer, QStringLiteral("Connection to TraceProducer down")));
}

// The picture of the output window receiving lines from a running producer.
TEST_F(QuillwatchApp, OutputWindowShowsTheProducersLines) {
    const uint16_t port = quillwatch_test::FreePort();
    quillwatch_test::DemoProducer producer;
    ASSERT_TRUE(producer.Start(port, 30)) << "demo producer did not start";
    const fs::path settings = WriteSettings(dir_, "Live.set", port,
                                            {{"/CEnhancerJob/1/3/Desc", "State"},
                                             {"/CHotFolderWatcher/demo/6/Desc", "Verbose"},
                                             {"/CHotFolderWatcher/demo/2/Desc", "Warning"}});
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({settings.string()}));
    CMainFrame* frame = app.Frame();
    frame->resize(900, 400);
    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    ASSERT_TRUE(RunUntil([&] { return buffer.Lines().size() >= 12; }, 15));
    EXPECT_EQ(frame->StateText(), QStringLiteral("Connected"));
    const QImage shot = SaveOutputWindowPicture(*frame, "quillwatch_output_window.png");
    // Blue (Verbose) and green (State) text on silver.
    EXPECT_TRUE(HasPixel(shot, [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; }));
    EXPECT_TRUE(HasPixel(shot, [](QRgb p) { return qGreen(p) > 100 && qRed(p) < 40 && qBlue(p) < 40; }));
}

// The picture of the output window receiving lines from a running hot-folder
// program: its own copy with its settings under scratch folders, started with
// -autostart on a free trace port with one hot folder; its start lines
// arrive.
TEST_F(QuillwatchApp, OutputWindowShowsARunningSorvanesLines) {
    sorvane_test::Installation install;
    sorvane_test::WriteDefinitions(install.program + "/Sorvane.xml",
                                   {sorvane_test::Definition("one", install.hot, install.destination)});
    // The viewer the program starts beside itself is a stand-in that ends at
    // once; the program then keeps its first lines for the viewer here.
    const std::string viewer = install.program + "/Quillwatch";
    std::ofstream(viewer) << "#!/bin/sh\nexit 0\n";
    fs::permissions(viewer, fs::perms::owner_all);
    const uint16_t port = sorvane_test::FreePort();
    ASSERT_GT(install.Start({"-autostart", "-p=" + std::to_string(port)}), 0);
    const fs::path settings = WriteSettings(dir_, "Sorvane.set", port,
                                            {{"/CSorvane/CSorvane/1/Desc", "Error"},
                                             {"/CSorvane/CSorvane/3/Desc", "State"},
                                             {"/CSorvane/CSorvane/6/Desc", "Verbose"}});
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({settings.string()}));
    CMainFrame* frame = app.Frame();
    frame->resize(900, 400);
    ASSERT_TRUE(RunUntil([&] { return frame->StateText() == QStringLiteral("Connected"); }, 30))
        << "no trace producer on port " << port;

    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    ASSERT_TRUE(
        RunUntil([&] { return AnyLineContains(buffer, QStringLiteral("MSG: Execution started")); }, 60))
        << buffer.Lines().size() << " lines arrived";
    for (const char* text :
         {"MSG: Starting Sorvane...", "MSG: Hotfolders started...", "MSG: Exec started..."})
        EXPECT_TRUE(AnyLineContains(buffer, QString::fromLatin1(text))) << text;
    EXPECT_EQ(frame->StateText(), QStringLiteral("Connected"));
    const QImage shot = SaveOutputWindowPicture(*frame, "quillwatch_output_window_sorvane.png");
    // The program's messages come in its Verbose category: blue on silver.
    EXPECT_TRUE(HasPixel(shot, [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; }));
}

}  // namespace
