// The settings dialogs' refusals and the colour list: ranges checked when
// values are taken, names checked exactly, removal without regard to case,
// and the filter dialog's tick boxes greying their ancestors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>
#include <set>
#include <string>

#include "category_color_dlg.h"
#include "connection_settings_dlg.h"
#include "filter_settings_dlg.h"
#include "general_settings_dlg.h"
#include "quillwatch_doc.h"
#include "zcom_container.h"

namespace {

// Collects the messages a dialog would show the user, so a test can count refusals. Sink's lambda
// captures this, so the Recorder must outlive every use of the sink; here both are locals of the
// same test.
struct Recorder {
    QStringList messages;
    CMessageSink Sink() {
        return [this](QWidget*, const QString& text) { messages << text; };
    }
};

// One row of the general settings table: the texts typed into the three fields, and whether
// TakeValues should take them. The name becomes the test's name.
struct RangeCase {
    const char* name;
    const char* history;
    const char* compress_after;
    const char* chars_per_line;
    bool accepted;
};

class GeneralSettingsRanges : public testing::TestWithParam<RangeCase> {};

// Each row sets all three fields and then checks two things. TakeValues must return the row's
// verdict, and a refusal must leave at least one message while an acceptance leaves none.
TEST_P(GeneralSettingsRanges, AreCheckedWhenTaken) {
    CPendingConnection pending;
    CQuillwatchDoc document(pending);
    ZcomContainer tree;
    CGeneralSettingsDlg dialog(document, tree, nullptr);
    Recorder recorder;
    dialog.SetMessageSink(recorder.Sink());
    dialog.HistoryDays()->setText(GetParam().history);
    dialog.CompressAfter()->setText(GetParam().compress_after);
    dialog.CharsPerLine()->setText(GetParam().chars_per_line);
    EXPECT_EQ(dialog.TakeValues(), GetParam().accepted);
    EXPECT_EQ(recorder.messages.isEmpty(), GetParam().accepted);
}

// Worked bounds: compress-after 7 with history 5 is refused, while 5 with 5 is taken, so it may
// reach the history but not pass it. Nine and 1001 characters per line, 31 history days and a
// non-number are each refused.
INSTANTIATE_TEST_SUITE_P(Rows, GeneralSettingsRanges,
                         testing::Values(RangeCase{"CompressAfterBeyondHistory", "5", "7", "80", false},
                                         RangeCase{"CompressAfterEqualsHistory", "5", "5", "80", true},
                                         RangeCase{"NineCharactersPerLine", "7", "1", "9", false},
                                         RangeCase{"ThousandAndOneCharacters", "7", "1", "1001", false},
                                         RangeCase{"HistoryBeyondThirtyDays", "31", "1", "80", false},
                                         RangeCase{"NotANumber", "x", "1", "80", false}),
                         [](const testing::TestParamInfo<RangeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GeneralSettings, OkWritesBackToTheOutputsAndColours) {
    CPendingConnection pending;
    CQuillwatchDoc document(pending);
    // "Warning" and "warning" are separate keys, so the map tells case apart.
    document.Colors() = {{"Warning", 0x0080FF}, {"warning", 0x1}, {"Error", 0xFF}};
    ZcomContainer tree;
    CGeneralSettingsDlg dialog(document, tree, nullptr);
    dialog.CharsPerLine()->setText("132");
    dialog.Compress()->setChecked(true);
    dialog.WindowBoxes().hex->setChecked(false);
    // The list is in the map's order: Error, Warning, warning.
    dialog.ColorList()->setCurrentRow(2);
    // Row 2 shows "warning", yet afterwards "warning" stays at row 1 and "Warning" is gone. The
    // asserts below check exactly that outcome of removal without regard to case.
    dialog.OnRemove();
    ASSERT_EQ(dialog.ColorList()->count(), 2);
    EXPECT_EQ(dialog.ColorList()->item(1)->text(), QStringLiteral("warning"));
    // accept writes the dialog back into the document. 132 characters per line, the ticked box as
    // compress flag 1, the unticked hex box as 0, and only the two colours left in the list.
    dialog.accept();
    EXPECT_EQ(document.FileOutput().GetCharsPerLine(), 132);
    EXPECT_EQ(document.FileOutput().GetCompressHistory(), 1);
    int hex = 0, ascii = 0;
    document.WindowOutput().GetBinaryDisplay(hex, ascii);
    EXPECT_EQ(hex, 0);
    EXPECT_EQ(document.Colors().size(), 2u);
    EXPECT_EQ(document.Colors().count("Warning"), 0u);
}

// One row of the category name table: the name being modified (empty when adding), the text typed,
// and whether accept should take it.
struct NameCase {
    const char* name;
    const char* modified;
    const char* typed;
    bool accepted;
};

class CategoryColorNames : public testing::TestWithParam<NameCase> {};

// The dialog knows "Error" and "Warning" as taken names. A refusal leaves the dialog not Accepted
// with exactly one message; an acceptance leaves no message.
TEST_P(CategoryColorNames, AreCheckedExactly) {
    ZcomContainer tree;
    CCategoryColorDlg dialog(tree, {"Error", "Warning"}, GetParam().modified, 0x00FF00, nullptr);
    Recorder recorder;
    dialog.SetMessageSink(recorder.Sink());
    dialog.NameEdit()->setText(GetParam().typed);
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, GetParam().accepted);
    EXPECT_EQ(recorder.messages.size(), GetParam().accepted ? 0 : 1);
}

// Keeping the modified name is allowed; adding a second "Error" is not. "error" is taken because
// the comparison is exact, and an empty name is refused.
INSTANTIATE_TEST_SUITE_P(Rows, CategoryColorNames,
                         testing::Values(NameCase{"ModifyToTheSameName", "Error", "Error", true},
                                         NameCase{"AddASecondError", "", "Error", false},
                                         NameCase{"AddLowerCaseError", "", "error", true},
                                         NameCase{"EmptyName", "", "", false}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

// Two handles share the description "State", yet the combo holds two items, so duplicates
// collapse, and "Error" comes first. The prompt shows as current text without counting as an item.
TEST(CategoryColor, ComboListsTheTreesDescriptionsOnce) {
    ZcomContainer tree;
    tree.SetString("/CJob/1/3/Desc", "State");
    tree.SetString("/CJob/2/3/Desc", "State");
    tree.SetString("/CJob/2/1/Desc", "Error");
    CCategoryColorDlg dialog(tree, {}, QString(), 0, nullptr);
    EXPECT_EQ(dialog.Combo()->count(), 2);
    EXPECT_EQ(dialog.Combo()->itemText(0), QStringLiteral("Error"));
    EXPECT_EQ(dialog.Combo()->currentText(), QStringLiteral("Select a category from below"));
}

// With the port empty, accept is refused with the one message checked. Once a port is typed, the
// same dialog accepts.
TEST(ConnectionSettings, AddressAndPortAreRequired) {
    CConnectionSettingsDlg dialog("127.0.0.1", "", nullptr);
    Recorder recorder;
    dialog.SetMessageSink(recorder.Sink());
    dialog.accept();
    EXPECT_EQ(recorder.messages, QStringList{"Please enter an IP address and a port number"});
    dialog.PortEdit()->setText("9000");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Simulates a real mouse press, so the dialog must be shown and expanded for visualItemRect to
// give a usable row.
TEST(FilterSettingsDialog, ClickOnACategoryBoxGreysItsAncestors) {
    ZcomContainer tree, chosen;
    tree.SetString("/CJob/1/3/Desc", "State");
    tree.SetString("/CJob/1/1/Desc", "Error");
    tree.SetString("/CWatch/demo/6/Desc", "Verbose");
    CFilterSettingsDlg dialog(tree, chosen, false, nullptr);
    dialog.resize(400, 400);
    dialog.show();
    dialog.Tree()->expandAll();
    // Paths are labels, not keys: class, handle, then the description text "State" rather than the
    // key "3".
    const int state_item = dialog.State().FindPath({"CJob", "1", "State"});
    ASSERT_GE(state_item, 0);
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(dialog.Tree()); *it != nullptr; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == state_item) item = *it;
    ASSERT_NE(item, nullptr);
    const QRect row = dialog.Tree()->visualItemRect(item);
    // 8 pixels in from the row's left edge is where the press must land to count as a click on the
    // tick box.
    const QPoint box(row.left() + 8, row.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, box, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.Tree()->viewport(), &press);
    EXPECT_EQ(dialog.State().At(state_item).state, CFilterTreeState::kOn);
    for (auto path : std::vector<std::vector<std::string>>{{"CJob", "1"}, {"CJob"}, {}})
        EXPECT_EQ(dialog.State().At(dialog.State().FindPath(path)).state, CFilterTreeState::kPartly);
    EXPECT_EQ(dialog.State().At(dialog.State().FindPath({"CWatch"})).state, CFilterTreeState::kOff);
    dialog.accept();
    std::unique_ptr<ZcomContainer> result = dialog.TakeChosenFilter();
    ASSERT_NE(result, nullptr);
    // Only the ticked category reaches the chosen filter; its sibling "Error" under the same
    // handle does not.
    EXPECT_STREQ(result->GetString("/CJob/1/3/Desc"), "State");
    EXPECT_EQ(result->GetString("/CJob/1/1/Desc"), nullptr);
}

// Every category chosen: the dialog opens all ticked from the root. A
// category unticked chooses only the others; the root ticked again chooses
// every category, also those the producer names later.
TEST(FilterSettingsDialog, TickedRootChoosesEveryCategory) {
    ZcomContainer tree, chosen;
    tree.SetString("/CJob/1/3/Desc", "State");
    tree.SetString("/CWatch/demo/6/Desc", "Verbose");
    // The third argument true opens the dialog with every category chosen, so every item starts
    // ticked.
    CFilterSettingsDlg dialog(tree, chosen, true, nullptr);
    for (const CFilterTreeState::Item& item : dialog.State().Items())
        EXPECT_EQ(item.state, CFilterTreeState::kOn) << item.text;
    EXPECT_TRUE(dialog.EveryCategory());
    // Unticking one leaf ends the every-category state and leaves the root at index 0 partly
    // ticked.
    dialog.ToggleItem(dialog.State().FindPath({"CWatch", "demo", "Verbose"}));
    EXPECT_FALSE(dialog.EveryCategory());
    EXPECT_EQ(dialog.State().At(0).state, CFilterTreeState::kPartly);
    dialog.ToggleItem(0);  // off
    // From partly ticked, the first toggle clears the root and the second ticks it and all below,
    // restoring the every-category state.
    dialog.ToggleItem(0);  // on, and everything below it
    EXPECT_TRUE(dialog.EveryCategory());
    dialog.accept();
    const std::unique_ptr<ZcomContainer> result = dialog.TakeChosenFilter();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ChosenCategories(*result),
              (std::set<std::string>{"/CJob/1/3/Desc=State", "/CWatch/demo/6/Desc=Verbose"}));
}

}  // namespace
