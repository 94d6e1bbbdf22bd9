#include "viewer/driver/dlg_batch_proc_res.h"

#include <QLabel>
#include <algorithm>

#include "viewer/driver/elided_text.h"

CDlgBatchProcRes::CDlgBatchProcRes(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    FitCaptions();
}

void CDlgBatchProcRes::FitCaptions() {
    // The form places captions in one column and their values in the next
    // at fixed positions; a caption wider than its column (a larger font, a
    // longer translation) moves the value column right instead of being cut.
    QList<QLabel*> captions, values;
    for (QLabel* label : ui.groupBox_2->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        (label->objectName().startsWith(QLatin1String("pLabel")) ? values : captions) << label;
    if (captions.isEmpty() || values.isEmpty()) return;
    int valueLeft = values.first()->x();
    for (QLabel* value : values) valueLeft = std::min(valueLeft, value->x());
    int needed = 0;
    for (QLabel* caption : captions) {
        caption->resize(std::max(caption->width(), caption->sizeHint().width()), caption->height());
        needed = std::max(needed, caption->x() + caption->width() + kCaptionGap);
    }
    const int shift = std::max(0, needed - valueLeft);
    if (shift == 0) return;
    for (QLabel* value : values) value->setGeometry(value->geometry().adjusted(shift, 0, 0, 0));
}

void CDlgBatchProcRes::setResultText(const QString& text) { ui.pLabelBatchProcessingResult->setText(text); }

void CDlgBatchProcRes::setSaveDirectory(const QString& folder) {
    // A long folder keeps its start and its end; the whole path is the tip.
    QLabel* label = ui.pLabelSaveDirectory;
    label->setText(ElidedInTheMiddle(*label, folder));
    label->setToolTip(folder);
}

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
