/*
 * Holds each side panel's title and tool tip in static strings, so every caller reads the same
 * translated text without an instance. retranslate() fills them through tr() with whatever
 * translators are installed at that moment. title() and toolTip() only return the stored strings,
 * chosen by panel id. A language switch therefore needs retranslate() after the new translators
 * are installed, or the old language's texts keep being returned.
 */
#include "viewer/shell/texts.h"

#include "viewer/config/tab_item.h"

// The static members are defined once here and stay empty strings until retranslate() runs.
QString CTexts::titleEnhParams;
QString CTexts::toolTipEnhParams;
QString CTexts::titleImageNavigator;
QString CTexts::toolTipImageNavigator;
QString CTexts::titleResizeCropping;
QString CTexts::toolTipResizeCropping;
QString CTexts::titleOriginalImageInfo;
QString CTexts::toolTipOriginalImageInfo;
QString CTexts::titleEnhancementResults;
QString CTexts::toolTipEnhancementResults;
QString CTexts::titleProcessInfo;
QString CTexts::toolTipProcessInfo;
QString CTexts::titleDisplayMode;
QString CTexts::toolTipDisplayMode;
QString CTexts::titleManualCorrections;
QString CTexts::toolTipManualCorrections;

void CTexts::retranslate() {
    // The first title's source text has no blank between its words; the
    // translation files are keyed by it.
    titleEnhParams = tr("EnhancementParameters");
    toolTipEnhParams = tr("All the parameters for the image enhancement");
    titleImageNavigator = tr("Image Navigator");
    toolTipImageNavigator = tr("Tools for zooming/moving within image");
    titleResizeCropping = tr("Resize / Crop");
    toolTipResizeCropping = tr("Tools for resizing / cropping");
    titleOriginalImageInfo = tr("Original Image Info");
    toolTipOriginalImageInfo = tr("Contains information of the original image");
    titleEnhancementResults = tr("Enhancement Result");
    toolTipEnhancementResults = tr("Contains information for the enhanced images");
    titleProcessInfo = tr("Process Info");
    toolTipProcessInfo = tr("Contains statistical info about processing times of the enhanced images");
    titleDisplayMode = tr("Display Mode");
    toolTipDisplayMode = tr("Different modes for comparing the enhanced image with the original image");
    titleManualCorrections = tr("Manual Corrections");
    toolTipManualCorrections = tr("Tools for manual corrections of an image");
}

// Maps the panel ids to the stored titles without calling tr(), so the result is in the language
// of the last retranslate().
QString CTexts::title(int32_t id) {
    switch (id) {
        case EnhParams:
            return titleEnhParams;
        case ImageNavigator:
            return titleImageNavigator;
        case ResizeCropping:
            return titleResizeCropping;
        case OriginalImageInfo:
            return titleOriginalImageInfo;
        case EnhancementResults:
            return titleEnhancementResults;
        case ProcessInfo:
            return titleProcessInfo;
        case DisplayMode:
            return titleDisplayMode;
        case ManualCorrections:
            return titleManualCorrections;
        // Any id outside the eight panels, including 0 and negative values, yields an empty title.
        default:
            return QString();
    }
}

// Uses the same id mapping as title(); both switches must gain the same case when a panel is
// added.
QString CTexts::toolTip(int32_t id) {
    switch (id) {
        case EnhParams:
            return toolTipEnhParams;
        case ImageNavigator:
            return toolTipImageNavigator;
        case ResizeCropping:
            return toolTipResizeCropping;
        case OriginalImageInfo:
            return toolTipOriginalImageInfo;
        case EnhancementResults:
            return toolTipEnhancementResults;
        case ProcessInfo:
            return toolTipProcessInfo;
        case DisplayMode:
            return toolTipDisplayMode;
        case ManualCorrections:
            return toolTipManualCorrections;
        default:
            return QString();
    }
}
