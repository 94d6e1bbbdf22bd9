#include "viewer/panels/widget_original_image_info.h"

#include "viewer/panels/one_line_label.h"

CWidgetOriginalImageInfo::CWidgetOriginalImageInfo(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    // Three lines under the title fit the panel's fixed frame with the
    // program's font: tight margins and spacing, and captions as wide as
    // their translated text.
    ui.gridLayout->setContentsMargins(5, 2, 5, 2);
    ui.gridLayout->setVerticalSpacing(1);
    ui.pLabelFile->setMaximumWidth(QWIDGETSIZE_MAX);
    ui.gridLayout->setColumnStretch(1, 1);
    // The file name and the profile text take one line of the column's
    // width: the column follows the panel area, not the name.
    m_fileName = new COneLineLabel(ui.pLabelImageOrigFilename, Qt::ElideMiddle);
    m_profileInfo = new COneLineLabel(ui.pLabelImageCCInfo, Qt::ElideRight);
    clearTexts();
}

void CWidgetOriginalImageInfo::setFileName(const QString& text) { m_fileName->setText(text); }

void CWidgetOriginalImageInfo::setImageInfo(const QString& text) { ui.pLabelImageInfo->setText(text); }

void CWidgetOriginalImageInfo::setProfileInfo(const QString& text) { m_profileInfo->setText(text); }

void CWidgetOriginalImageInfo::setFileNameToolTip(const QString& text) { m_fileName->setToolTip(text); }

void CWidgetOriginalImageInfo::clearTexts() {
    m_fileName->setText(QString());
    ui.pLabelImageInfo->clear();
    m_profileInfo->setText(QString());
}

void CWidgetOriginalImageInfo::retranslate() {
    ui.retranslateUi(this);
    m_fileName->setText(ui.pLabelImageOrigFilename->text());
    m_profileInfo->setText(ui.pLabelImageCCInfo->text());
}
