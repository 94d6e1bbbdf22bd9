#include "viewer/driver/dlg_batch_proc_res.h"

CDlgBatchProcRes::CDlgBatchProcRes(QWidget* parent) : QDialog(parent) { ui.setupUi(this); }

void CDlgBatchProcRes::setResultText(const QString& text) { ui.pLabelBatchProcessingResult->setText(text); }

void CDlgBatchProcRes::setSaveDirectory(const QString& folder) { ui.pLabelSaveDirectory->setText(folder); }

void CDlgBatchProcRes::setImageCounts(int toBeEnhanced, int enhanced, int failed) {
    ui.pLabelNrToBeEnhanced->setText(QString::number(toBeEnhanced));
    ui.pLabelNrEnhanced->setText(QString::number(enhanced));
    ui.pLabelNrFailed->setText(QString::number(failed));
}

void CDlgBatchProcRes::addEnhancedImages(const QStringList& images) {
    ui.pListWidgetEnhancedImages->addItems(images);
}

void CDlgBatchProcRes::addFailedImages(const QStringList& images) {
    ui.pListWidgetFailedImages->addItems(images);
}

void CDlgBatchProcRes::on_pButtonOk_clicked() { accept(); }
