// The modal dialog in which one hot-folder definition is entered, edited or
// viewed. The caller fills the values, runs it and reads the values back
// after OK; the uniqueness of name and folder is the caller's check. Outside
// expert mode only "Enabled", "Unsupported Files" and "Overwrite destination"
// can be changed.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

struct DefineHotfolderValues {
    QString hotFolder;
    QString sourceTrigger;
    QString destTrigger;
    QString destination;
    QString settingsFile;
    QString name;
    int inputType = 0;  // 0 "Images", 1 "PDF"
    bool editable = false;
    QString destMarker;
    QString sourceMarker;
    int overwrite = 0;
    int delay = 60;  // the definition's idle seconds, 0 to 60
    int batchSize = 16;
    QString foldersStart;  // where the folder pickers open; updated by them
    QString presetsStart;  // where the settings-file picker opens; updated by it
    int enabled = 0;
    int unsupported = 0;  // 0 Move, 1 Delete, 2 Keep
};

class CDefineHotfolderDlg : public QDialog {
    Q_OBJECT

  public:
    // pdfOffered: the PDF enhancer folder is set, so the input type may be
    // chosen.
    CDefineHotfolderDlg(QWidget* parent, const DefineHotfolderValues& values, bool pdfOffered);

    const DefineHotfolderValues& Values() const { return values_; }
    int BatchSizeMinimum() const { return batchMin_; }
    int BatchSizeMaximum() const { return batchMax_; }

  private:
    void ToMembers();
    void ToControls();
    void ApplyEnablingRule();
    void OnDestMarkerChanged();
    void OnInputChanged();
    void PickFolder(QString& target, const QString& title);
    void PickSettingsFile();
    void OnOk();
    // Range checks of delay and batch size; false after the message.
    bool CheckRanges();
    // A labelled edit at x, y (dialog units) with its label left of it; the
    // edit starts after the label column and keeps its right edge.
    QLineEdit* Edit(int id, const QString& label, int x, int y, int width, int height);
    // Right end of the edits' label column in pixels: wide enough for the
    // longest label in the dialog's font.
    int labelColumnEnd_ = 0;

    DefineHotfolderValues values_;
    int batchMin_ = 16;
    int batchMax_ = 128;
    bool updating_ = false;

    QLineEdit* name_;
    QCheckBox* enabled_;
    QLineEdit* hotFolder_;
    QLineEdit* sourceTrigger_;
    QLineEdit* sourceMarker_;
    QLineEdit* delay_;
    QLineEdit* batchSize_;
    QRadioButton* unsupported_[3];
    QLineEdit* destination_;
    QLineEdit* destTrigger_;
    QLineEdit* destMarker_;
    QCheckBox* overwrite_;
    QLineEdit* settingsFile_;
    QComboBox* input_;
    QPushButton* ok_;
    QPushButton* pickHot_;
    QPushButton* pickDest_;
    QPushButton* pickSettings_;
};
