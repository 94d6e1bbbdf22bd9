// CFilterSourceDlg: where the filter dialog's tree comes from: merged local
// and remote data (preset), the local data, or the producer's data.
#pragma once

#include <QDialog>

class QButtonGroup;

class CFilterSourceDlg : public QDialog {
    Q_OBJECT
  public:
    enum Choice { kMerged = 0, kLocal = 1, kRemote = 2 };
    explicit CFilterSourceDlg(QWidget* parent);
    int Choice() const;
    void SetChoice(int choice);

  private:
    QButtonGroup* group_;
};
