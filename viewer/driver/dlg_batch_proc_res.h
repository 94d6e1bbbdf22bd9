// CDlgBatchProcRes: the result of a batch run, shown modally at its end:
// the result text, the folder the images were saved to, the counts and the
// lists of enhanced and failed images (each failure with its reason).
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "ui_dlg_batch_proc_res.h"

class CDlgBatchProcRes : public QDialog {
    Q_OBJECT

  public:
    explicit CDlgBatchProcRes(QWidget* parent = nullptr);

    void setResultText(const QString& text);
    void setSaveDirectory(const QString& folder);
    // Images in the list, enhanced and failed, shown as decimals.
    void setImageCounts(int toBeEnhanced, int enhanced, int failed);
    // Append to the lists.
    void addEnhancedImages(const QStringList& images);
    void addFailedImages(const QStringList& images);

    const Ui::CDlgBatchProcResClass& form() const { return ui; }

  private slots:
    void on_pButtonOk_clicked();

  private:
    // Space between a caption and its value, in pixels.
    static constexpr int kCaptionGap = 6;
    void FitCaptions();
    Ui::CDlgBatchProcResClass ui;
};
