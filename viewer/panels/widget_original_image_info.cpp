#include "viewer/panels/widget_original_image_info.h"

#include "viewer/driver/elided_text.h"

CWidgetOriginalImageInfo::CWidgetOriginalImageInfo(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    // Three lines under the title fit the panel's fixed frame with the
    // program's font: tight margins and spacing, and captions as wide as
    // their translated text.
    ui.gridLayout->setContentsMargins(5, 2, 5, 2);
    ui.gridLayout->setVerticalSpacing(1);
    ui.pLabelFile->setMaximumWidth(QWIDGETSIZE_MAX);
    ui.gridLayout->setColumnStretch(1, 1);
    // The file name takes the column's width, whatever its length: the
    // column follows the panel area, not the name.
    QSizePolicy policy = ui.pLabelImageOrigFilename->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    ui.pLabelImageOrigFilename->setSizePolicy(policy);
    ui.pLabelImageOrigFilename->installEventFilter(this);
    // The profile text takes one line of the column's width as well.
    ui.pLabelImageCCInfo->setWordWrap(false);
    policy = ui.pLabelImageCCInfo->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    ui.pLabelImageCCInfo->setSizePolicy(policy);
    ui.pLabelImageCCInfo->installEventFilter(this);
    clearTexts();
}

void CWidgetOriginalImageInfo::setFileName(const QString& text) {
    m_fileName = text;
    showFileName();
}

void CWidgetOriginalImageInfo::setImageInfo(const QString& text) { ui.pLabelImageInfo->setText(text); }

void CWidgetOriginalImageInfo::setProfileInfo(const QString& text) {
    m_profileInfo = text;
    showProfileInfo();
}

void CWidgetOriginalImageInfo::setFileNameToolTip(const QString& text) {
    m_fileNameToolTip = text;
    showFileName();
}

void CWidgetOriginalImageInfo::clearTexts() {
    m_fileName.clear();
    showFileName();
    ui.pLabelImageInfo->clear();
    m_profileInfo.clear();
    showProfileInfo();
}

void CWidgetOriginalImageInfo::retranslate() {
    ui.retranslateUi(this);
    m_fileName = ui.pLabelImageOrigFilename->text();
    m_profileInfo = ui.pLabelImageCCInfo->text();
}

bool CWidgetOriginalImageInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.pLabelImageOrigFilename &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        showFileName();
    if (watched == ui.pLabelImageCCInfo && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        showProfileInfo();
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

void CWidgetOriginalImageInfo::showProfileInfo() {
    QLabel* label = ui.pLabelImageCCInfo;
    QString line = m_profileInfo;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = label->isVisible() ? label->fontMetrics().elidedText(line, Qt::ElideRight,
                                                                               label->contentsRect().width())
                                             : line;
    if (label->text() != shown) label->setText(shown);
    const QString tip = shown == line ? QString() : m_profileInfo;
    if (label->toolTip() != tip) label->setToolTip(tip);
}
