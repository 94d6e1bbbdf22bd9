#include "viewer/panels/widget_original_image_info.h"

CWidgetOriginalImageInfo::CWidgetOriginalImageInfo(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    clearTexts();
}

void CWidgetOriginalImageInfo::setFileName(const QString& text) { ui.pLabelImageOrigFilename->setText(text); }

void CWidgetOriginalImageInfo::setImageInfo(const QString& text) { ui.pLabelImageInfo->setText(text); }

void CWidgetOriginalImageInfo::setProfileInfo(const QString& text) { ui.pLabelImageCCInfo->setText(text); }

void CWidgetOriginalImageInfo::setFileNameToolTip(const QString& text) {
    ui.pLabelImageOrigFilename->setToolTip(text);
}

void CWidgetOriginalImageInfo::clearTexts() {
    ui.pLabelImageOrigFilename->clear();
    ui.pLabelImageInfo->clear();
    ui.pLabelImageCCInfo->clear();
}

void CWidgetOriginalImageInfo::retranslate() { ui.retranslateUi(this); }
