#include "viewer/panels/widget_original_image_info.h"

#include "viewer/driver/elided_text.h"

CWidgetOriginalImageInfo::CWidgetOriginalImageInfo(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    // The file name takes the column's width, whatever its length: the
    // column follows the panel area, not the name.
    QSizePolicy policy = ui.pLabelImageOrigFilename->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    ui.pLabelImageOrigFilename->setSizePolicy(policy);
    ui.pLabelImageOrigFilename->installEventFilter(this);
    clearTexts();
}

void CWidgetOriginalImageInfo::setFileName(const QString& text) {
    m_fileName = text;
    showFileName();
}

void CWidgetOriginalImageInfo::setImageInfo(const QString& text) { ui.pLabelImageInfo->setText(text); }

void CWidgetOriginalImageInfo::setProfileInfo(const QString& text) { ui.pLabelImageCCInfo->setText(text); }

void CWidgetOriginalImageInfo::setFileNameToolTip(const QString& text) {
    m_fileNameToolTip = text;
    showFileName();
}

void CWidgetOriginalImageInfo::clearTexts() {
    m_fileName.clear();
    showFileName();
    ui.pLabelImageInfo->clear();
    ui.pLabelImageCCInfo->clear();
}

void CWidgetOriginalImageInfo::retranslate() {
    ui.retranslateUi(this);
    m_fileName = ui.pLabelImageOrigFilename->text();
}

bool CWidgetOriginalImageInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.pLabelImageOrigFilename &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        showFileName();
    return QWidget::eventFilter(watched, event);
}

void CWidgetOriginalImageInfo::showFileName() {
    QLabel* label = ui.pLabelImageOrigFilename;
    // A label not on screen has no width of its own yet: it holds the whole
    // name until it is shown and laid out (its show and resize come here).
    const QString shown = label->isVisible() ? ElidedInTheMiddle(*label, m_fileName) : m_fileName;
    if (label->text() != shown) label->setText(shown);
    const QString tip = shown == m_fileName ? m_fileNameToolTip
                        : m_fileNameToolTip.isEmpty()
                            ? m_fileName
                            : m_fileName + QStringLiteral("\n\n") + m_fileNameToolTip;
    if (label->toolTip() != tip) label->setToolTip(tip);
}
