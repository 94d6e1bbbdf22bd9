// The original-image information panel: file name, size line and colour
// profile text of the loaded original, with the image's metadata as the
// file name's tool tip. Passive: the main window composes every text and
// sets it here and in its own labels. A file name wider than its column is
// shown on one line with its middle elided, and its tool tip then starts
// with the whole name; a profile text wider than its column is shown on one
// line ending in an ellipsis, with the whole text as its tool tip.
#pragma once

#include <QString>
#include <QWidget>

#include "ui_widget_original_image_info.h"

class COneLineLabel;

class CWidgetOriginalImageInfo : public QWidget {
    Q_OBJECT

  public:
    explicit CWidgetOriginalImageInfo(QWidget* parent);

    void setFileName(const QString& text);
    void setImageInfo(const QString& text);
    void setProfileInfo(const QString& text);
    void setFileNameToolTip(const QString& text);
    // Empties the three values; the tool tip stays.
    void clearTexts();
    // Puts the form's placeholders back into the values: the owner empties
    // them afterwards.
    void retranslate();

  private:
    Ui::CWidgetOriginalImageInfoClass ui;
    COneLineLabel* m_fileName;     // owned by its label
    COneLineLabel* m_profileInfo;  // owned by its label
};
