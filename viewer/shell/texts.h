// The translatable title and tool tip of each side panel, shared by the
// panel-column buttons and the options dialog. Empty until the first
// retranslate(), which the main window runs while it starts.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class CTexts : public QObject {
    Q_OBJECT

  public:
    // Sets all sixteen texts from the installed translators (context
    // "CTexts").
    static void retranslate();
    // Title and tool tip of a panel id (1 to 8); empty for other ids.
    static QString title(int32_t id);
    static QString toolTip(int32_t id);

    static QString titleEnhParams;
    static QString toolTipEnhParams;
    static QString titleImageNavigator;
    static QString toolTipImageNavigator;
    static QString titleResizeCropping;
    static QString toolTipResizeCropping;
    static QString titleOriginalImageInfo;
    static QString toolTipOriginalImageInfo;
    static QString titleEnhancementResults;
    static QString toolTipEnhancementResults;
    static QString titleProcessInfo;
    static QString toolTipProcessInfo;
    static QString titleDisplayMode;
    static QString toolTipDisplayMode;
    static QString titleManualCorrections;
    static QString toolTipManualCorrections;
};
