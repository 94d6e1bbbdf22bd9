// The main dialog in the test process: the list of definitions (kept as a
// screenshot), the uniqueness checks of New, the close procedure while a job
// runs, a Stop at once after Start, the log list's limit and expert mode with
// its password.
#include <sched.h>
#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QWindow>

#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <thread>

#include "hotfolder/daily_log.h"

#include "hotfolder/program/message_box.h"
#include "hotfolder/program/sorvane_dlg.h"
#include "hotfolder/program/tests/qt_test_application.h"
#include "hotfolder/program/tests/sorvane_dlg_test_support.h"
#include "hotfolder/program/tests/sorvane_test_support.h"
#include "platform/window/window_placement.h"

namespace {

using namespace sorvane_test;

const auto* const kQtEnvironment = QtApplicationOnce();

class DialogTest : public ::testing::Test {
  protected:
    DialogTest() : scratch_("sorvane_dialog") {
        data = scratch_.Folder("data");
        hot = scratch_.Folder("hot");
        destination = scratch_.Folder("out");
        setup = StandInDialogSetup(data, 20000);
        SetMessageBoxHook([this](const QString& text, const QString&, MessageButtons buttons) {
            messages.push_back(text.toStdString());
            return buttons == MessageButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    ~DialogTest() override {
        SetMessageBoxHook(nullptr);
        ::unsetenv("TEST_ENHANCER_DELAY_MS");
        ::unsetenv("TEST_ENHANCER_WAIT_FOR");
    }

    void Definitions(const std::vector<HotfolderDefinition>& definitions) {
        WriteDefinitions(data + "/Sorvane.xml", definitions);
    }

    std::vector<std::unique_ptr<HotfolderDefinition>> SavedDefinitions() {
        CHotfolderConfigFile file(data + "/Sorvane.xml");
        std::vector<std::unique_ptr<HotfolderDefinition>> list;
        file.ReadDefinitions(list);
        return list;
    }

    bool MessageShown(const std::string& text) const {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    hotfolder_test::ScratchFolder scratch_;
    std::string data;
    std::string hot;
    std::string destination;
    SorvaneDlgSetup setup;
    std::vector<std::string> messages;
};

TEST_F(DialogTest, ShowsTwoDefinitionsAndKeepsAScreenshot) {
    HotfolderDefinition second = Definition("two", scratch_.Folder("hot2"), destination);
    second.enabled = 0;
    second.parameters = u"/presets/portrait.ini";
    Definitions({Definition("one", hot, destination), second});
    CSorvaneDlg dialog(setup);
    dialog.show();
    ASSERT_TRUE(
        ProcessUntil([&] { return Find<QTreeWidget>(&dialog, 1029)->topLevelItemCount() >= 2; }, 5000));

    auto* list = Find<QTreeWidget>(&dialog, 1017);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("one"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QString::fromStdString(scratch_.At("hot2")));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("/presets/portrait.ini"));
    // A disabled definition is drawn grey.
    EXPECT_EQ(list->topLevelItem(1)->foreground(0).color(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(list->topLevelItem(0)->foreground(0).color(), QColor(Qt::black));
    EXPECT_TRUE(Find<QPushButton>(&dialog, 1005)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&dialog, 1006)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&dialog, 1007)->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(&dialog, 1001)->isEnabled());
    EXPECT_EQ(Find<QLabel>(&dialog, 1028)->text(), QStringLiteral("1"));
    EXPECT_TRUE(Find<QLabel>(&dialog, 1008)->text().startsWith(QStringLiteral("Build: ZIRIDA Version ")));
    EXPECT_TRUE(Find<QTreeWidget>(&dialog, 1029)
                    ->topLevelItem(0)
                    ->text(0)
                    .endsWith(QStringLiteral("  MSG: Starting Sorvane...")));

    const QString path = QStringLiteral(SORVANE_TEST_OUTPUT_DIR "/sorvane_main_dialog.png");
    const QPixmap shot = dialog.grab();
    ASSERT_TRUE(shot.save(path));
    const QImage saved(path);
    EXPECT_EQ(saved.size(), dialog.size());
    dialog.OnCloseProcedure();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

struct ClashRow {
    const char* name;
    const char* enteredName;  // empty: keep the proposed name
    bool sameFolder;
    const char* message;
};

class NewDefinitionClash : public DialogTest, public ::testing::WithParamInterface<ClashRow> {};

// New with a selected definition proposes a copy; OK is refused while name
// or folder equal an existing definition's, then accepted once both differ.
TEST_P(NewDefinitionClash, IsRefusedUntilUnique) {
    const ClashRow& row = GetParam();
    Definitions({Definition("one", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.show();
    auto* list = Find<QTreeWidget>(&dialog, 1017);
    list->setCurrentItem(list->topLevelItem(0));
    const std::string otherHot = scratch_.Folder("hot_other");
    QString proposedName;
    ModalDriver driver({[&](QDialog* d) {
                            proposedName = Find<QLineEdit>(d, 1020)->text();
                            if (row.enteredName[0] != '\0')
                                Find<QLineEdit>(d, 1020)->setText(QString::fromLatin1(row.enteredName));
                            if (!row.sameFolder)
                                Find<QLineEdit>(d, 1019)->setText(QString::fromStdString(otherHot));
                            Find<QPushButton>(d, 1)->click();
                        },
                        [&](QDialog* d) {
                            Find<QLineEdit>(d, 1020)->setText(QStringLiteral("unique"));
                            Find<QLineEdit>(d, 1019)->setText(QString::fromStdString(otherHot));
                            Find<QPushButton>(d, 1)->click();
                        }});
    dialog.OnNewDefinition();
    EXPECT_EQ(driver.Handled(), 2);
    EXPECT_EQ(proposedName, QStringLiteral("Copy of one"));
    EXPECT_TRUE(MessageShown(row.message)) << row.message;
    ASSERT_EQ(dialog.Definitions().size(), 2u);
    EXPECT_EQ(dialog.Definitions()[1]->name, u"unique");
    EXPECT_EQ(dialog.Definitions()[1]->enabled, 1);
    const auto saved = SavedDefinitions();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1]->hotfolder, W(otherHot));
}

INSTANTIATE_TEST_SUITE_P(Rows, NewDefinitionClash,
                         ::testing::Values(ClashRow{"SameFolder", "", true, "HotfolderPath must be unique."},
                                           ClashRow{"SameName", "one", false,
                                                    "HotfolderName must be unique."}),
                         [](const ::testing::TestParamInfo<ClashRow>& info) { return info.param.name; });

// While a job runs, Quit goes through the close procedure, which refuses
// with its text; after Stop the dialog closes.
TEST_F(DialogTest, CloseDuringAJobIsRefused) {
    // The job's enhancer goes on only once the test has tried to close.
    const std::string go = scratch_.At("go");
    ::setenv("TEST_ENHANCER_WAIT_FOR", go.c_str(), 1);
    setup.environment.enhancerTimeoutMsPerImage = 300000;
    Definitions({Definition("one", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.show();
    dialog.OnStart();
    const std::string photo = scratch_.File("hot/photo.jpg", "photo");
    ASSERT_TRUE(
        ProcessUntil([&] { return Find<QLabel>(&dialog, 1021)->text() == QStringLiteral("1"); }, 20000));

    const std::string refusal = "Stop Hotfolders First, and wait for active jobs to finish";
    // Close itself is disabled while the hot folders run.
    EXPECT_FALSE(Find<QPushButton>(&dialog, 1)->isEnabled());
    messages.clear();
    dialog.findChild<QAction*>(QStringLiteral("IDC_32772"))->trigger();
    EXPECT_TRUE(MessageShown(refusal));
    EXPECT_TRUE(dialog.isVisible());

    std::ofstream(go) << "go";
    Find<QPushButton>(&dialog, 1006)->click();
    ASSERT_TRUE(ProcessUntil([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 20000));
    EXPECT_FALSE(Exists(photo));
    EXPECT_EQ(Find<QLabel>(&dialog, 1020)->text(), QStringLiteral("1"));
    EXPECT_EQ(Find<QLabel>(&dialog, 1021)->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.RunStatistics().processed, 1);
    EXPECT_EQ(dialog.PersistedStatistics().processed, 1);
    messages.clear();
    Find<QPushButton>(&dialog, 1)->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Stop pressed at once after Start, before the executor's thread runs, ends
// that run in bounded time; a later Start takes photos.
TEST_F(DialogTest, StopAtOnceAfterStartEndsTheRunAndALaterStartTakesPhotos) {
    Definitions({Definition("one", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.show();
    // The window's thread runs first on the one processor it shares with the
    // executor's thread it starts, which runs as an ordinary thread: the
    // Stop comes before the executor's thread has run (where the system
    // grants no real-time priority, mostly so).
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(all), &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    sched_param first{};
    first.sched_priority = 1;
    const bool realTime = ::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &first) == 0;
    dialog.OnStart();
    Find<QPushButton>(&dialog, 1006)->click();
    sched_param ordinary{};
    if (realTime) {
        EXPECT_EQ(::sched_setscheduler(0, SCHED_OTHER, &ordinary), 0);
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof(all), &all), 0);
    ASSERT_TRUE(ProcessUntil([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 60000))
        << Joined(dialog);

    dialog.OnStart();
    const std::string photo = scratch_.File("hot/photo.jpg", "photo");
    ASSERT_TRUE(ProcessUntil([&] { return !Exists(photo); }, 60000)) << Joined(dialog);
    Find<QPushButton>(&dialog, 1006)->click();
    ASSERT_TRUE(ProcessUntil([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 60000))
        << Joined(dialog);
    EXPECT_EQ(dialog.RunStatistics().processed, 1);
}

class EscapeTest : public DialogTest, public ::testing::WithParamInterface<bool> {};

// Escape on the window ends nothing and asks nothing, in expert mode (where
// Quit would end at once) as in operator mode, with the hot folders
// stopped and running.
TEST_P(EscapeTest, LeavesTheProgramRunning) {
    setup.settings.configExpert = GetParam() ? 1 : 0;
    Definitions({Definition("one", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.SetWatchPeriodMs(100);
    dialog.show();
    const auto escape = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &release);
        QApplication::processEvents();
    };
    escape();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    dialog.OnStart();
    escape();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dialog.isVisible());
    const std::string photo = scratch_.File("hot/photo.jpg", "photo");
    ASSERT_TRUE(ProcessUntil([&] { return !Exists(photo); }, 20000));
    Find<QPushButton>(&dialog, 1006)->click();
    ASSERT_TRUE(ProcessUntil([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 20000));
    EXPECT_EQ(dialog.result(), 0);
}
INSTANTIATE_TEST_SUITE_P(Modes, EscapeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Expert" : "Operator";
                         });

// Every menu of the bar, and every item of each menu, has a mnemonic of
// its own.
TEST_F(DialogTest, MenusHaveUniqueMnemonics) {
    CSorvaneDlg dialog(setup);
    auto* bar = dialog.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    const auto mnemonic = [](const QString& text) {
        const int at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    const auto unique = [&](const QList<QAction*>& actions, const QString& where) {
        std::set<QChar> seen;
        for (QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QChar key = mnemonic(action->text());
            EXPECT_FALSE(key.isNull()) << where.toStdString() << ": " << action->text().toStdString();
            EXPECT_TRUE(seen.insert(key).second)
                << where.toStdString() << ": " << action->text().toStdString();
        }
    };
    unique(bar->actions(), QStringLiteral("menu bar"));
    ASSERT_EQ(bar->actions().size(), 3);
    for (QAction* menu : bar->actions()) unique(menu->menu()->actions(), menu->text());
}

// A line said on the window's thread is in the list at once, before any
// event is handled, so that whoever sees what it tells of (a counter, the
// Start button) sees the line too; from another thread it comes with the
// window's next events.
TEST_F(DialogTest, ALineSaidOnTheWindowsThreadIsInTheListAtOnce) {
    Definitions({});
    CSorvaneDlg dialog(setup);
    dialog.Log(QStringLiteral("said here"), 0);
    EXPECT_EQ(LinesWith(dialog, "said here"), 1);
    std::thread([&dialog] { dialog.Log(QStringLiteral("said elsewhere"), 0); }).join();
    EXPECT_EQ(LinesWith(dialog, "said elsewhere"), 0);
    EXPECT_TRUE(ProcessUntil([&] { return LinesWith(dialog, "said elsewhere") == 1; }, 10000));
}

TEST_F(DialogTest, LogListKeepsTheNewest1001Lines) {
    Definitions({});
    CSorvaneDlg dialog(setup);
    auto* log = Find<QTreeWidget>(&dialog, 1029);
    for (int i = 0; i < 1002; ++i) dialog.Log(QStringLiteral("line %1").arg(i), i == 1001 ? kLogError : 0);
    ASSERT_TRUE(ProcessUntil(
        [&] {
            return log->topLevelItemCount() == kLogListLimit &&
                   log->topLevelItem(kLogListLimit - 1)->text(0).endsWith("line 1001");
        },
        10000));
    EXPECT_TRUE(log->topLevelItem(kLogListLimit - 1)->text(0).contains(QStringLiteral("  ERR: line 1001")));
    EXPECT_EQ(log->topLevelItem(kLogListLimit - 1)->foreground(0).color(), QColor(0x80, 0, 0));
    EXPECT_FALSE(log->topLevelItem(0)->text(0).contains(QStringLiteral("Starting Sorvane")));
}

// A line longer than the list is wide (a long path and the system's cause
// at its end) is not cut: the column takes the line's whole width and the
// list scrolls sideways to every part of it.
TEST_F(DialogTest, LongLogLineIsWholeAndScrollsIntoView) {
    Definitions({});
    CSorvaneDlg dialog(setup);
    dialog.show();
    auto* log = Find<QTreeWidget>(&dialog, 1029);
    const QString path =
        QStringLiteral("/srv/hot/") + QString(300, QLatin1Char('p')) + QStringLiteral(".jpg");
    dialog.Log(QStringLiteral("Error Moving Files %1: No such file or directory").arg(path), kLogError);
    QTreeWidgetItem* item = nullptr;
    ASSERT_TRUE(ProcessUntil(
        [&] {
            const int n = log->topLevelItemCount();
            item = n > 0 ? log->topLevelItem(n - 1) : nullptr;
            return item != nullptr && item->text(0).endsWith(QStringLiteral("No such file or directory"));
        },
        5000));
    const QAbstractItemView& view = *log;
    const QModelIndex index = log->model()->index(log->indexOfTopLevelItem(item), 0);
    const int needed = view.sizeHintForIndex(index).width();
    EXPECT_GT(needed, log->viewport()->width());
    EXPECT_GE(log->columnWidth(0), needed);
    // The scroll range reaches the line's end.
    EXPECT_GE(log->horizontalScrollBar()->maximum() + log->viewport()->width(), log->columnWidth(0));
    log->horizontalScrollBar()->setValue(log->horizontalScrollBar()->maximum());
    const QRect shown = log->visualItemRect(item);
    EXPECT_GE(shown.width(), needed);
    EXPECT_LE(shown.right(), log->viewport()->width() - 1);
}

// The first window, placed as the program places it: its frame within the
// screen's available area, and the form scrolls sideways only, when the
// screen is narrower than the form but tall enough for it and the scroll
// bar (a 1280 x 800 screen: the CTest test sorvane_placement_1280x800).
TEST_F(DialogTest, FirstWindowShowsTheFormWithinTheScreen) {
    Definitions({});
    CSorvaneDlg dialog(setup);
    platform::PlaceMainWindow(dialog, QByteArray());
    dialog.show();
    ASSERT_TRUE(ProcessUntil(
        [&] { return dialog.windowHandle() != nullptr && dialog.windowHandle()->isExposed(); }, 10000));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(dialog.frameGeometry()))
        << "window at " << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " size "
        << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
    const auto* scroller = dialog.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    const QMargins frame = platform::ExpectedFrameMargins(dialog);
    const int bar = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
    const auto* menus = dialog.findChild<QMenuBar*>();
    ASSERT_NE(menus, nullptr);
    const int room = available.height() - frame.top() - frame.bottom() - menus->height();
    if (scroller->widget()->height() + bar <= room) {
        EXPECT_FALSE(scroller->verticalScrollBar()->isVisible())
            << "form " << scroller->widget()->height() << " high in a window of " << dialog.height();
    }
}

// An end from outside (a termination signal) while a definition dialog is
// open cancels that dialog, asks nothing, saves the definitions unchanged
// and closes the window.
TEST_F(DialogTest, EndFromOutsideCancelsAnOpenDialogAndCloses) {
    Definitions({Definition("one", hot, destination)});
    CSorvaneDlg dialog(setup);
    dialog.show();
    auto* log = Find<QTreeWidget>(&dialog, 1029);
    ModalDriver driver({[&](QDialog* d) {
        Find<QLineEdit>(d, 1020)->setText(QStringLiteral("never saved"));
        dialog.EndFromOutside(QStringLiteral("SIGTERM"));
    }});
    dialog.OnNewDefinition();
    EXPECT_EQ(driver.Handled(), 1);
    ASSERT_TRUE(ProcessUntil([&] { return !dialog.isVisible(); }, 10000));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(dialog.Definitions().size(), 1u);
    const auto saved = SavedDefinitions();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->name, u"one");
    bool logged = false;
    for (int i = 0; i < log->topLevelItemCount(); ++i)
        logged = logged || log->topLevelItem(i)->text(0).endsWith(QStringLiteral("  MSG: Ending on SIGTERM"));
    EXPECT_TRUE(logged);
}

// A file name may hold any character: in the log list and in the daily log
// file each log line stays one line, its control characters escaped, so a
// crafted name cannot forge a line of its own.
TEST_F(DialogTest, FileNamesWithControlCharactersStayOnTheirLine) {
    struct Row {
        const char* name;
        QString shown;
    };
    const std::vector<Row> rows = {
        {"caf\xC3\xA9 1.jpg", QStringLiteral("caf\u00e9 1.jpg")},
        {"a.jpg\n12/24/26 17:05:09  MSG: job finished",
         QStringLiteral("a.jpg\\n12/24/26 17:05:09  MSG: job finished")},
        {"b.jpg\r12/24/26 17:05:09  ERR: forged", QStringLiteral("b.jpg\\r12/24/26 17:05:09  ERR: forged")},
        {"c\r\n.jpg", QStringLiteral("c\\r\\n.jpg")},
        {"d\t\x1b[2J.jpg", QStringLiteral("d\\t\\x1b[2J.jpg")},
        {"e|1|.jpg", QStringLiteral("e|1|.jpg")},
        {"-f.jpg", QStringLiteral("-f.jpg")},
    };
    Definitions({});
    CSorvaneDlg dialog(setup);
    auto* log = Find<QTreeWidget>(&dialog, 1029);
    ASSERT_TRUE(ProcessUntil([&] { return log->topLevelItemCount() >= 2; }, 5000));
    const int before = log->topLevelItemCount();
    for (const Row& row : rows) {
        dialog.Log(
            QStringLiteral("Keeping unsupported file \"%1\" in hotfolder").arg(QString::fromUtf8(row.name)),
            kLogMessage);
    }
    const int expected = before + static_cast<int>(rows.size());
    ASSERT_TRUE(ProcessUntil([&] { return log->topLevelItemCount() == expected; }, 10000));

    // The lines are in today's file, or in yesterday's and today's when the
    // log day turned at noon during the test.
    const std::time_t now = std::time(nullptr);
    const std::time_t earlier = now - 3600;
    std::tm local{};
    std::tm localEarlier{};
    localtime_r(&now, &local);
    localtime_r(&earlier, &localEarlier);
    std::string file;
    if (DailyLogPath(data + "/", localEarlier) != DailyLogPath(data + "/", local))
        file = Utf16LeToAscii(ReadFile(DailyLogPath(data + "/", localEarlier)));
    file += Utf16LeToAscii(ReadFile(DailyLogPath(data + "/", local)));
    std::vector<std::string> fileLines;
    std::stringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Keeping unsupported file") != std::string::npos) fileLines.push_back(line);
    }
    ASSERT_EQ(fileLines.size(), rows.size()) << file;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString want =
            QStringLiteral("  MSG: Keeping unsupported file \"%1\" in hotfolder").arg(rows[i].shown);
        const QString item = log->topLevelItem(before + static_cast<int>(i))->text(0);
        EXPECT_TRUE(item.endsWith(want)) << item.toStdString();
        // The file is read a byte per UTF-16 unit: units above 0xFF read "?".
        std::string narrow;
        for (const QChar c : want) narrow += c.unicode() < 0x100 ? char(c.unicode()) : '?';
        EXPECT_NE(fileLines[i].find(narrow), std::string::npos) << fileLines[i];
        EXPECT_EQ(fileLines[i].find('\r'), std::string::npos) << fileLines[i];
    }
}

// Without a stored password, entering expert mode asks for one; afterwards
// only that password enters.
TEST_F(DialogTest, ExpertModeWithItsPassword) {
    setup.settings.configExpert = 0;
    Definitions({});
    CSorvaneDlg dialog(setup);
    EXPECT_FALSE(dialog.ExpertMode());
    EXPECT_FALSE(Find<QPushButton>(&dialog, 1001)->isEnabled());
    auto type = [](int id, const char* text) {
        return [id, text](QDialog* d) {
            Find<QLineEdit>(d, id)->setText(QString::fromLatin1(text));
            Find<QPushButton>(d, 1)->click();
        };
    };
    {
        ModalDriver driver({type(1035, "s3cret")});
        dialog.OnEnterExpertMode();
    }
    EXPECT_TRUE(dialog.ExpertMode());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZIRIDA Sorvane *** Expert Mode ***"));
    EXPECT_EQ(dialog.Settings().expertPasswordHash.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_TRUE(Find<QPushButton>(&dialog, 1001)->isEnabled());
    dialog.OnLeaveExpertMode();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZIRIDA Sorvane *** Operator Mode ***"));
    {
        ModalDriver driver({type(1033, "wrong")});
        dialog.OnEnterExpertMode();
    }
    EXPECT_FALSE(dialog.ExpertMode());
    {
        ModalDriver driver({type(1033, "s3cret")});
        dialog.OnEnterExpertMode();
    }
    EXPECT_TRUE(dialog.ExpertMode());
    // An empty new password removes the password.
    {
        ModalDriver driver({[](QDialog* d) {
            Find<QLineEdit>(d, 1034)->setText(QStringLiteral("s3cret"));
            Find<QPushButton>(d, 1)->click();
        }});
        dialog.OnSetExpertPassword();
    }
    EXPECT_EQ(dialog.Settings().expertPasswordHash, "");
}

}  // namespace
