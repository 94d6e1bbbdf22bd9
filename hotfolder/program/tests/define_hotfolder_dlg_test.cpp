// The definition dialog's checks on OK and its enabling rule.
#include "hotfolder/program/define_hotfolder_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "hotfolder/program/message_box.h"
#include "hotfolder/program/tests/qt_test_application.h"

namespace {

// Looks up a control by its object name "IDC_<id>", so the tests reach the dialog's controls by
// their numeric ids (1 is the OK button); findChild gives nullptr when no child has that name.
template <typename T>
T* Find(QWidget* parent, int id) {
    return parent->findChild<T*>(QStringLiteral("IDC_%1").arg(id));
}

// One case of the checks on OK: the values put into the dialog, the answer every message box gets,
// a piece of the last message expected, whether the dialog accepts, and the marker texts it holds
// afterwards.
struct OkRow {
    const char* name;
    const char* destination;
    const char* sourceTrigger;
    const char* sourceMarker;
    const char* destMarker;
    int inputType;
    int batchSize;
    const char* settingsFile;
    QMessageBox::StandardButton answer;
    const char* message;  // part of the last message shown; empty: none
    bool accepted;
    const char* sourceMarkerAfter;
    const char* destMarkerAfter;
};

class DefineHotfolderOk : public ::testing::TestWithParam<OkRow> {
  protected:
    // The hook refers to the test body's locals, so it is cleared before they are gone and before
    // any later test shows a box.
    ~DefineHotfolderOk() override { SetMessageBoxHook(nullptr); }
};

TEST_P(DefineHotfolderOk, Checks) {
    const OkRow& row = GetParam();
    std::vector<QString> messages;
    // Every message box the dialog would show lands here instead: the title is checked, the text
    // kept, and the row's answer returned, so one row can take the Yes path and its twin the No
    // path.
    SetMessageBoxHook([&](const QString& text, const QString& title, MessageButtons) {
        EXPECT_EQ(title, QStringLiteral("Define Hotfolder"));
        messages.push_back(text);
        return row.answer;
    });
    DefineHotfolderValues values;
    values.editable = true;
    values.name = QStringLiteral("one");
    values.hotFolder = QStringLiteral("/in");
    values.destination = QString::fromLatin1(row.destination);
    values.sourceTrigger = QString::fromLatin1(row.sourceTrigger);
    values.sourceMarker = QString::fromLatin1(row.sourceMarker);
    values.destMarker = QString::fromLatin1(row.destMarker);
    values.inputType = row.inputType;
    values.batchSize = row.batchSize;
    values.settingsFile = QString::fromLatin1(row.settingsFile);
    CDefineHotfolderDlg dialog(nullptr, values, true);
    // Clicking OK runs the dialog's checks at once; result() then tells whether they let it
    // accept.
    Find<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
    // An empty expected piece means no box may have been shown at all.
    if (row.message[0] == '\0') {
        EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    } else {
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back().contains(QString::fromLatin1(row.message)))
            << messages.back().toStdString();
    }
    // The checks may rewrite the markers: for "busy", Yes makes "busy*" and No makes "*busy", and
    // field 1022 must show the rewritten source marker too.
    EXPECT_EQ(dialog.Values().sourceMarker, QString::fromLatin1(row.sourceMarkerAfter));
    EXPECT_EQ(dialog.Values().destMarker, QString::fromLatin1(row.destMarkerAfter));
    EXPECT_EQ(Find<QLineEdit>(&dialog, 1022)->text(), QString::fromLatin1(row.sourceMarkerAfter));
}

// Short names for the answer column of the rows.
constexpr auto Yes = QMessageBox::Yes;
constexpr auto No = QMessageBox::No;

// With input type 1 the batch size must be 1, with type 0 it must lie between 16 and 128; a
// destination marker beginning with "*" is refused there; a missing settings file is a question
// whose answer decides acceptance.
INSTANTIATE_TEST_SUITE_P(
    Rows, DefineHotfolderOk,
    ::testing::Values(
        OkRow{"Plain", "/out", "", "", "", 0, 16, "", Yes, "", true, "", ""},
        OkRow{"SameFolders", "/in", "", "", "", 0, 16, "", Yes, "identical to hotfolder path", false, "", ""},
        OkRow{"SourceMarkerStarAppended", "/out", "", "busy", "", 0, 16, "", Yes, "source busy marker", false,
              "busy*", ""},
        OkRow{"SourceMarkerStarPrepended", "/out", "", "busy", "", 0, 16, "", No, "source busy marker", false,
              "*busy", ""},
        OkRow{"DestinationMarkerStarAppended", "/out", "", "", "busy", 0, 16, "", Yes,
              "destination busy marker", false, "", "busy*"},
        OkRow{"MarkerAndTriggerWarnOnly", "/out", "go", "busy*", "", 0, 16, "", Yes,
              "Triggerfile\nwill therefore be ignored", true, "busy*", ""},
        OkRow{"PdfMarkerStarFirst", "/out", "", "", "*_busy", 1, 1, "", Yes, "For PDF hotfolders", false, "",
              "*_busy"},
        OkRow{"PdfMarkerStarLast", "/out", "", "", "busy_*", 1, 1, "", Yes, "", true, "", "busy_*"},
        OkRow{"MissingSettingsFileAccepted", "/out", "", "", "", 0, 16, "/nowhere/p.ini", Yes, "not found",
              true, "", ""},
        OkRow{"MissingSettingsFileRefused", "/out", "", "", "", 0, 16, "/nowhere/p.ini", No, "not found",
              false, "", ""},
        OkRow{"PdfBatchSizeOutOfRange", "/out", "", "", "", 1, 16, "", Yes, "between 1 and 1", false, "", ""},
        OkRow{"BatchSizeOutOfRange", "/out", "", "", "", 0, 200, "", Yes, "between 16 and 128", false, "",
              ""}),
    [](const ::testing::TestParamInfo<OkRow>& info) { return info.param.name; });

// OK stays disabled until fields 1019 and 1014 both hold text; a text in 1021 checks 1040 and
// locks it, and clearing 1021 unlocks it but leaves it checked.
TEST(DefineHotfolderDialog, EnablingRule) {
    DefineHotfolderValues values;
    values.editable = true;
    CDefineHotfolderDlg dialog(nullptr, values, false);
    auto* ok = Find<QPushButton>(&dialog, 1);
    auto* overwrite = Find<QCheckBox>(&dialog, 1040);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(&dialog, 1026)->isEnabled());  // no PDF enhancer
    Find<QLineEdit>(&dialog, 1019)->setText(QStringLiteral("/in"));
    EXPECT_FALSE(ok->isEnabled());
    Find<QLineEdit>(&dialog, 1014)->setText(QStringLiteral("/out"));
    EXPECT_TRUE(ok->isEnabled());
    // A destination marker switches overwrite on and locks it.
    Find<QLineEdit>(&dialog, 1021)->setText(QStringLiteral("*_busy"));
    EXPECT_TRUE(overwrite->isChecked());
    EXPECT_FALSE(overwrite->isEnabled());
    Find<QLineEdit>(&dialog, 1021)->setText(QString());
    EXPECT_TRUE(overwrite->isChecked());
    EXPECT_TRUE(overwrite->isEnabled());
}

// With the editable flag not set here, fields 1019 and 1020 and button 1015 are locked, while
// check boxes 1011 and 1040 and OK stay usable.
TEST(DefineHotfolderDialog, OutsideExpertModeOnlyTheSwitchesChange) {
    DefineHotfolderValues values;
    values.hotFolder = QStringLiteral("/in");
    values.destination = QStringLiteral("/out");
    CDefineHotfolderDlg dialog(nullptr, values, true);
    EXPECT_FALSE(Find<QLineEdit>(&dialog, 1019)->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(&dialog, 1020)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&dialog, 1015)->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(&dialog, 1011)->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(&dialog, 1040)->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(&dialog, 1)->isEnabled());
}

}  // namespace

namespace {

// The font set as the application's before the dialog is made; points is only read when a family
// is named.
struct FontRow {
    const char* name;
    const char* family;  // empty: the application's font
    int points;
};

class DefineHotfolderLayout : public ::testing::TestWithParam<FontRow> {};

// Every text of the dialog is shown whole, in the application's font and in
// the desktop fonts a user may have: each label, check box and radio button
// is as wide as its text needs, and none overlaps another control. A
// screenshot is kept.
TEST_P(DefineHotfolderLayout, NoTextIsClipped) {
    const FontRow& row = GetParam();
    // The dialog is laid out in the font it is made with: the
    // application's, as a desktop sets it.
    struct FontGuard {
        // Puts the saved application font back when the test ends, also after a failed ASSERT
        // returns early, so the later rows and tests start from it.
        QFont saved = QApplication::font();
        ~FontGuard() { QApplication::setFont(saved); }
    } guard;
    if (row.family[0] != '\0') QApplication::setFont(QFont(QString::fromLatin1(row.family), row.points));
    DefineHotfolderValues values;
    values.editable = true;
    CDefineHotfolderDlg tested(nullptr, values, true);
    // Showing the dialog lets its layout give the controls the geometry the checks below read.
    tested.show();
    std::vector<QWidget*> texts;
    for (QLabel* label : tested.findChildren<QLabel*>()) texts.push_back(label);
    // Push buttons are left out; check boxes and radio buttons are kept with the labels.
    for (QAbstractButton* button : tested.findChildren<QAbstractButton*>()) {
        if (qobject_cast<QPushButton*>(button) == nullptr) texts.push_back(button);
    }
    // Guards against finding too few controls and so passing without checking anything.
    ASSERT_GE(texts.size(), 10u);
    for (QWidget* text : texts) {
        const QString name = text->property("text").toString();
        // A control narrower than its size hint would cut its text.
        EXPECT_GE(text->width(), text->sizeHint().width()) << name.toStdString();
        for (QWidget* other : tested.findChildren<QWidget*>()) {
            // Only the dialog's direct children are compared; group boxes are skipped since they
            // surround other controls by design.
            if (other == text || other->parentWidget() != &tested ||
                qobject_cast<QGroupBox*>(other) != nullptr)
                continue;
            EXPECT_FALSE(other->geometry().intersects(text->geometry()))
                << name.toStdString() << " overlaps " << other->objectName().toStdString();
        }
    }
    // The screenshot is saved per row under SORVANE_TEST_OUTPUT_DIR, and the save must succeed.
    EXPECT_TRUE(tested.grab().save(QStringLiteral(SORVANE_TEST_OUTPUT_DIR "/sorvane_define_hotfolder_%1.png")
                                       .arg(QString::fromLatin1(row.name))));
}

// The application's own font and three DejaVu faces and sizes; each row's name becomes its test
// name and screenshot name.
INSTANTIATE_TEST_SUITE_P(Fonts, DefineHotfolderLayout,
                         ::testing::Values(FontRow{"ApplicationFont", "", 0},
                                           FontRow{"Sans9", "DejaVu Sans", 9},
                                           FontRow{"Sans11", "DejaVu Sans", 11},
                                           FontRow{"Serif10", "DejaVu Serif", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
