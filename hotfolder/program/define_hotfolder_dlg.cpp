/*
 * Builds a fixed-size form whose controls are placed in dialog units and mirrored by a
 * DefineHotfolderValues copy. ToControls writes that copy into the controls and ToMembers reads
 * them back. While ToControls runs, updating_ makes the change handlers do nothing. Edits, pickers
 * and the input type keep the copy current and reapply the enabling rule for OK and Overwrite.
 * OnOk validates, may amend the busy markers and returns without closing; only a clean pass
 * reaches accept().
 */
#include "hotfolder/program/define_hotfolder_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "hotfolder/program/dialog_units.h"
#include "hotfolder/program/message_box.h"

namespace {

const QString kTitle = QStringLiteral("Define Hotfolder");

// Names each control from its number, e.g. Id(1020) gives "IDC_1020".
QString Id(int id) { return QStringLiteral("IDC_%1").arg(id); }

// The path up to and including its last '/'.
QString ParentWithSlash(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // E.g. "/data/in" gives "/data/"; a path without any '/' gives an empty string.
    return slash < 0 ? QString() : path.left(slash + 1);
}

}  // namespace

// The edit's left edge is the later of x and the label column's end plus 2 units, while its right
// edge stays at x + width. A long label in a wide font therefore narrows the edit instead of
// overlapping it. The label runs from 24 units to 2 units before the edit, 3 units lower so its
// text lines up with the edit's.
QLineEdit* CDefineHotfolderDlg::Edit(int id, const QString& label, int x, int y, int width, int height) {
    const DialogUnits du(font());
    const int left = std::max(du.X(x), labelColumnEnd_ + du.X(2));
    auto* text = new QLabel(label, this);
    text->setGeometry(du.X(24), du.Y(y + 3), left - du.X(2) - du.X(24), du.Y(8));
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Id(id));
    edit->setGeometry(left, du.Y(y), du.X(x + width) - left, du.Y(height));
    return edit;
}

CDefineHotfolderDlg::CDefineHotfolderDlg(QWidget* parent, const DefineHotfolderValues& values,
                                         bool pdfOffered)
    : QDialog(parent), values_(values) {
    setWindowTitle(kTitle);
    const DialogUnits du(font());
    setFixedSize(du.X(377), du.Y(332));
    // lower() keeps each frame beneath the controls that are later placed on it.
    auto group = [&](const QString& title, int x, int y, int w, int h) {
        auto* box = new QGroupBox(title, this);
        du.Place(box, x, y, w, h);
        box->lower();
    };
    group(QStringLiteral("Settings"), 7, 7, 298, 318);
    group(QStringLiteral("Source"), 15, 39, 281, 100);
    group(QStringLiteral("Destination"), 14, 144, 281, 96);
    group(QStringLiteral("Data"), 14, 258, 281, 61);

    // The label column: its labels are never cut, whatever the font.
    labelColumnEnd_ = du.X(24);
    // Each probe label measures its natural width in the dialog's font, and the column end becomes
    // 24 units plus the widest. This must happen before the first Edit call, which reads
    // labelColumnEnd_.
    for (const char* label : {"Name", "Folder", "Triggerfile", "Busy Marker", "Settingsfile"}) {
        QLabel probe(QString::fromLatin1(label));
        probe.setFont(font());
        labelColumnEnd_ = std::max(labelColumnEnd_, du.X(24) + probe.sizeHint().width());
    }
    name_ = Edit(1020, QStringLiteral("Name"), 65, 22, 154, 13);
    enabled_ = new QCheckBox(QStringLiteral("Enabled"), this);
    enabled_->setObjectName(Id(1011));
    du.Place(enabled_, 257, 23, 41, 10);
    hotFolder_ = Edit(1019, QStringLiteral("Folder"), 65, 55, 189, 14);
    pickHot_ = new QPushButton(QStringLiteral("..."), this);
    pickHot_->setObjectName(Id(1015));
    du.Place(pickHot_, 262, 54, 25, 16);
    sourceTrigger_ = Edit(1013, QStringLiteral("Triggerfile"), 65, 79, 189, 14);
    sourceMarker_ = Edit(1022, QStringLiteral("Busy Marker"), 65, 103, 56, 14);
    delay_ = new QLineEdit(this);
    delay_->setObjectName(Id(1024));
    // Delay and Batchsize sit at fixed positions on the marker's row and do not follow the label
    // column.
    du.Place(new QLabel(QStringLiteral("Delay"), this), 126, 106, 24, 8);
    du.Place(delay_, 151, 103, 27, 14);
    batchSize_ = new QLineEdit(this);
    batchSize_->setObjectName(Id(1025));
    du.Place(new QLabel(QStringLiteral("Batchsize"), this), 186, 106, 40, 8);
    du.Place(batchSize_, 228, 103, 27, 14);
    du.Place(new QLabel(QStringLiteral("Unsupported Files"), this), 24, 125, 80, 8);
    auto* unsupportedGroup = new QButtonGroup(this);
    const char* radioTexts[3] = {"Move", "Delete", "Keep"};
    const int radioX[3] = {107, 165, 227};
    const int radioW[3] = {33, 37, 32};
    // The radio index i is also the values_.unsupported code and the group id, and the object
    // names run from 1003 to 1005. The button group makes the three buttons exclusive.
    for (int i = 0; i < 3; ++i) {
        unsupported_[i] = new QRadioButton(QString::fromLatin1(radioTexts[i]), this);
        unsupported_[i]->setObjectName(Id(1003 + i));
        du.Place(unsupported_[i], radioX[i], 124, radioW[i], 10);
        unsupportedGroup->addButton(unsupported_[i], i);
    }
    destination_ = Edit(1014, QStringLiteral("Folder"), 65, 159, 189, 14);
    pickDest_ = new QPushButton(QStringLiteral("..."), this);
    pickDest_->setObjectName(Id(1016));
    du.Place(pickDest_, 262, 159, 25, 16);
    destTrigger_ = Edit(1023, QStringLiteral("Triggerfile"), 65, 180, 189, 14);
    destMarker_ = Edit(1021, QStringLiteral("Busy Marker"), 65, 200, 189, 14);
    overwrite_ = new QCheckBox(QStringLiteral("Overwrite destination"), this);
    overwrite_->setObjectName(Id(1040));
    du.Place(overwrite_, 24, 222, 90, 10);
    settingsFile_ = Edit(1017, QStringLiteral("Settingsfile"), 65, 273, 189, 14);
    pickSettings_ = new QPushButton(QStringLiteral("..."), this);
    pickSettings_->setObjectName(Id(1018));
    du.Place(pickSettings_, 262, 273, 25, 16);
    input_ = new QComboBox(this);
    input_->setObjectName(Id(1026));
    input_->addItems({QStringLiteral("Images"), QStringLiteral("PDF")});
    du.Place(new QLabel(QStringLiteral("Input"), this), 24, 298, 40, 8);
    const int inputLeft = std::max(du.X(65), labelColumnEnd_ + du.X(2));
    // The combo box follows the same label-column rule as Edit, with its right edge fixed at 130
    // units.
    input_->setGeometry(inputLeft, du.Y(296), du.X(65 + 65) - inputLeft, du.Y(14));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(Id(1));
    ok_->setDefault(true);
    du.Place(ok_, 316, 11, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(Id(2));
    du.Place(cancel, 316, 28, 50, 14);

    // ToControls runs with updating_ set, so OnInputChanged does not run for the initial index;
    // the PDF batch range of 1 to 1 must therefore be set here. Image definitions keep the member
    // defaults of 16 to 128.
    if (values_.inputType == 1) {
        batchMin_ = 1;
        batchMax_ = 1;
    }
    // The controls are filled before any handler is connected.
    ToControls();

    // The two folder edits decide whether OK is enabled, so their handler also reapplies the rule.
    for (QLineEdit* edit : {hotFolder_, destination_}) {
        connect(edit, &QLineEdit::textChanged, this, [this]() {
            if (updating_) return;
            ToMembers();
            ApplyEnablingRule();
        });
    }
    // Batch size, Enabled and the radio buttons have no handler; their states reach values_ on the
    // next ToMembers, and at the latest in OnOk.
    for (QLineEdit* edit : {sourceTrigger_, settingsFile_, name_, sourceMarker_, destTrigger_, delay_}) {
        connect(edit, &QLineEdit::textChanged, this, [this]() {
            if (!updating_) ToMembers();
        });
    }
    connect(destMarker_, &QLineEdit::textChanged, this, [this]() {
        if (!updating_) OnDestMarkerChanged();
    });
    connect(input_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this]() {
        if (!updating_) OnInputChanged();
    });
    // A click flips the stored flag, and ToMembers later copies the box's checked state again.
    connect(overwrite_, &QCheckBox::clicked, this,
            [this]() { values_.overwrite = values_.overwrite ? 0 : 1; });
    connect(pickHot_, &QPushButton::clicked, this,
            [this]() { PickFolder(values_.hotFolder, QStringLiteral("Select Input Hotfolder")); });
    connect(pickDest_, &QPushButton::clicked, this,
            [this]() { PickFolder(values_.destination, QStringLiteral("Select Output Folder")); });
    connect(pickSettings_, &QPushButton::clicked, this, &CDefineHotfolderDlg::PickSettingsFile);
    connect(ok_, &QPushButton::clicked, this, &CDefineHotfolderDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The input combo is usable only when PDF is offered.
    ok_->setEnabled(!values_.hotFolder.isEmpty() && !values_.destination.isEmpty());
    input_->setEnabled(pdfOffered);
    // A read-only dialog disables everything except Enabled, the radio buttons and Cancel.
    if (!values_.editable) {
        for (QWidget* w : std::initializer_list<QWidget*>{ok_, pickHot_, pickDest_, pickSettings_, hotFolder_,
                                                          sourceTrigger_, destTrigger_, destMarker_,
                                                          sourceMarker_, destination_, overwrite_,
                                                          settingsFile_, name_, input_, delay_, batchSize_}) {
            w->setEnabled(false);
        }
    }
    // This runs after the disabling loop, so OK and Overwrite destination get their state from the
    // folders and the marker even in a read-only dialog.
    ApplyEnablingRule();
}

// Text fields are copied as they are. A number is taken only when its trimmed text parses, so
// "abc" keeps the previous delay and " 30 " sets it to 30. No range is checked here.
void CDefineHotfolderDlg::ToMembers() {
    values_.name = name_->text();
    values_.hotFolder = hotFolder_->text();
    values_.sourceTrigger = sourceTrigger_->text();
    values_.destTrigger = destTrigger_->text();
    values_.destination = destination_->text();
    values_.settingsFile = settingsFile_->text();
    values_.destMarker = destMarker_->text();
    values_.sourceMarker = sourceMarker_->text();
    values_.inputType = input_->currentIndex();
    values_.overwrite = overwrite_->isChecked() ? 1 : 0;
    bool ok = false;
    int number = delay_->text().trimmed().toInt(&ok);
    if (ok) values_.delay = number;
    number = batchSize_->text().trimmed().toInt(&ok);
    if (ok) values_.batchSize = number;
    values_.enabled = enabled_->isChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        if (unsupported_[i]->isChecked()) values_.unsupported = i;
    }
}

// Without updating_, each setText would fire a handler whose ToMembers reads controls that are not
// yet filled. For example, setting the name would copy the old folder text back over
// values_.hotFolder.
void CDefineHotfolderDlg::ToControls() {
    updating_ = true;
    name_->setText(values_.name);
    hotFolder_->setText(values_.hotFolder);
    sourceTrigger_->setText(values_.sourceTrigger);
    destTrigger_->setText(values_.destTrigger);
    destination_->setText(values_.destination);
    settingsFile_->setText(values_.settingsFile);
    destMarker_->setText(values_.destMarker);
    sourceMarker_->setText(values_.sourceMarker);
    // Any input type other than 1 is shown as Images.
    input_->setCurrentIndex(values_.inputType == 1 ? 1 : 0);
    overwrite_->setChecked(values_.overwrite != 0);
    delay_->setText(QString::number(values_.delay));
    batchSize_->setText(QString::number(values_.batchSize));
    enabled_->setChecked(values_.enabled != 0);
    // An unsupported code outside 0 to 2 is shown as Move.
    unsupported_[values_.unsupported >= 0 && values_.unsupported <= 2 ? values_.unsupported : 0]->setChecked(
        true);
    updating_ = false;
}

// OK needs both folders. Overwrite can be changed only while the destination marker is empty.
void CDefineHotfolderDlg::ApplyEnablingRule() {
    ok_->setEnabled(!values_.hotFolder.isEmpty() && !values_.destination.isEmpty());
    overwrite_->setEnabled(values_.destMarker.isEmpty());
}

// A non-empty destination marker forces Overwrite on before ApplyEnablingRule greys the box out;
// typing "*.busy" checks and disables it. setChecked does not emit clicked, so the toggle handler
// stays silent.
void CDefineHotfolderDlg::OnDestMarkerChanged() {
    ToMembers();
    if (!values_.destMarker.isEmpty() && values_.overwrite == 0) {
        values_.overwrite = 1;
        overwrite_->setChecked(true);
    }
    ApplyEnablingRule();
}

// Only the allowed batch range changes here; the batch-size text is left alone and is checked
// against the new range at OK. PDF allows exactly 1, and images allow 16 to 128.
void CDefineHotfolderDlg::OnInputChanged() {
    ToMembers();
    if (values_.inputType == 1) {
        batchMin_ = 1;
        batchMax_ = 1;
    } else {
        batchMin_ = 16;
        batchMax_ = 128;
    }
    ApplyEnablingRule();
}

// A cancelled picker returns an empty string and changes nothing. Otherwise the chosen folder's
// parent becomes the start for the next folder picker. The change handlers are muted during
// ToControls, so the enabling rule is reapplied explicitly.
void CDefineHotfolderDlg::PickFolder(QString& target, const QString& title) {
    const QString chosen = QFileDialog::getExistingDirectory(this, title, values_.foldersStart);
    if (chosen.isEmpty()) return;
    target = chosen;
    values_.foldersStart = ParentWithSlash(chosen);
    ToControls();
    ApplyEnablingRule();
}

void CDefineHotfolderDlg::PickSettingsFile() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Select Settings File"), values_.presetsStart,
                                     QStringLiteral("Parameter ini files (*.ini)"));
    // Only an existing file is taken. The settings file does not affect the enabling rule, so none
    // is reapplied.
    if (chosen.isEmpty() || !QFileInfo::exists(chosen)) return;
    values_.settingsFile = chosen;
    values_.presetsStart = ParentWithSlash(chosen);
    ToControls();
}

// Delay must be 0 to 60 and batch size must lie between batchMin_ and batchMax_. The first failure
// shows its message, puts focus on the edit and ends the check. For example, "16" in a PDF
// definition asks for an integer between 1 and 1.
bool CDefineHotfolderDlg::CheckRanges() {
    struct Range {
        QLineEdit* edit;
        int low;
        int high;
    };
    for (const Range& r : {Range{delay_, 0, 60}, Range{batchSize_, batchMin_, batchMax_}}) {
        bool ok = false;
        const int value = r.edit->text().trimmed().toInt(&ok);
        if (!ok || value < r.low || value > r.high) {
            ShowMessageBox(
                this, QStringLiteral("Please enter an integer between %1 and %2.").arg(r.low).arg(r.high),
                kTitle, QMessageBox::Warning);
            r.edit->setFocus();
            return false;
        }
    }
    return true;
}

void CDefineHotfolderDlg::OnOk() {
    ToMembers();
    bool failed = false;
    // Having both a source marker and a source trigger only warns and does not stop OK.
    if (!values_.sourceMarker.isEmpty() && !values_.sourceTrigger.isEmpty()) {
        ShowMessageBox(this,
                       QStringLiteral("A Source Busy Marker has been defined. The Source Triggerfile\n"
                                      "will therefore be ignored. If you want to work with a triggerfile,\n"
                                      "you need to delete the Busy Marker. "),
                       kTitle, QMessageBox::Warning);
    }
    // Empty folders cannot get here because OK is disabled then, so this catches two equal
    // non-empty paths.
    if (values_.hotFolder == values_.destination) {
        ShowMessageBox(this,
                       QStringLiteral("Destination folder path is identical to hotfolder path.\n"
                                      "Please select destination different from the source path."),
                       kTitle, QMessageBox::Critical);
        failed = true;
    }
    const QString question =
        QStringLiteral("Click YES to add it to the end (prefix), NO to add it to the beginning (suffix).");
    // Yes appends '*' and No prepends it, so "busy" becomes "busy*" or "*busy". The amended marker
    // is shown and OK is refused, so the user sees the change and presses OK again.
    auto completeMarker = [&](QString& marker, const QString& which) {
        const QString text =
            QStringLiteral("Wildcard (*) missing at beginning or end of the %1 busy marker.\n").arg(which) +
            question;
        if (ShowMessageBox(this, text, kTitle, QMessageBox::Question, MessageButtons::YesNo) ==
            QMessageBox::Yes)
            marker += QLatin1Char('*');
        else
            marker.prepend(QLatin1Char('*'));
        ToControls();
        ApplyEnablingRule();
        failed = true;
    };
    // The source marker only needs a '*' somewhere.
    if (!values_.sourceMarker.isEmpty() && !values_.sourceMarker.contains(QLatin1Char('*'))) {
        completeMarker(values_.sourceMarker, QStringLiteral("source"));
    }
    if (!values_.destMarker.isEmpty()) {
        const int star = values_.destMarker.indexOf(QLatin1Char('*'));
        if (star < 0) {
            completeMarker(values_.destMarker, QStringLiteral("destination"));
        } else if (star != values_.destMarker.size() - 1 && values_.inputType == 1) {
            ShowMessageBox(
                this,
                QStringLiteral("For PDF hotfolders the wildcard (*) is only allowed at the end of the "
                               "destination busy marker."),
                kTitle, QMessageBox::Critical);
            failed = true;
        }
    }
    // The missing-file question is asked only when nothing else has failed; Yes lets OK go on with
    // the file name kept.
    if (!failed && !values_.settingsFile.isEmpty() && !QFileInfo::exists(values_.settingsFile)) {
        const QString text = QStringLiteral(
                                 "Parameter settings file \n%1\nnot found. Default settings will be used.\n\n"
                                 "Ignore this and enhance with default settings?\n"
                                 "(Click NO to edit parameter settings file).")
                                 .arg(values_.settingsFile);
        if (ShowMessageBox(this, text, kTitle, QMessageBox::Question, MessageButtons::YesNo) !=
            QMessageBox::Yes)
            failed = true;
    }
    // CheckRanges runs only after every other check has passed, so at most one range message
    // follows the others.
    if (failed || !CheckRanges()) return;
    // The controls are copied once more, so Values() reflects the accepted form.
    ToMembers();
    accept();
}
