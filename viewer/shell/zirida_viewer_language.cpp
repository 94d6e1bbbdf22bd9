// Texts the main window sets in code: the status tips of the menu actions
// and the tool tips of the buttons and display fields, looked up through the
// installed translators each time the language changes.
#include "viewer/shell/zirida_viewer.h"

#include <QCoreApplication>

#include "viewer/panels/widget_enhancement_parameters.h"
#include "viewer/shell/texts.h"

void ZiridaViewer::RetranslateTexts() {
    // The shared texts are refreshed first, then the window's own tips and tab buttons, then every
    // panel, so the panels read the updated texts.
    CTexts::retranslate();
    SetActionStatusTips();
    SetShortcutToolTips();
    SetTabButtonTexts();
    enhancementParameters->retranslate();
    RetranslateCorrectionPanels();
    RetranslateViewPanels();
}

void ZiridaViewer::SetActionStatusTips() {
    // These are set in code, so every language change sets them again with the current
    // translation.
    ui.actionOpen_Image->setStatusTip(tr("Select and open an image"));
    ui.actionSave_Image->setStatusTip(tr("Save modifications in image"));
    ui.actionExit->setStatusTip(tr("Exit program"));
    ui.actionSingle_Image_Processing->setStatusTip(tr("Enter the single image processing mode"));
    ui.actionBatch_Processing->setStatusTip(tr("Enter the batch processing mode"));
    ui.actionTop_Tab->setStatusTip(
        tr("Toggle between show/hide of the original image info and enhancement info"));
    ui.actionBottom_Tab->setStatusTip(tr("Toggle between show/hide of the image thumbnails"));
    ui.actionLeft_Tab->setStatusTip(tr("Toggle between show/hide of the left tab"));
    ui.actionRight_Tab->setStatusTip(tr("Toggle between show/hide of the right tab"));
    ui.actionSettings->setStatusTip(
        tr("Open dialog for defining the configuration data of the ZIRIDA Viewer"));
    ui.actionEnglish->setStatusTip(tr("Change to the English language"));
    ui.actionGerman->setStatusTip(tr("Change to the German language"));
    ui.actionFrench->setStatusTip(tr("Change to the French language"));
    ui.actionSpanish->setStatusTip(tr("Change to the Spanish language"));
}

void ZiridaViewer::SetShortcutToolTips() {
    // The shortcut line shares its wording with the correction panel's
    // buttons; the Ctrl key names stay as they are in every language.
    const QString key = QStringLiteral("\n") +
                        QCoreApplication::translate("CWidgetManualCorrections", "Shortcut key") +
                        QStringLiteral(": ");
    ui.pButtonOpenImage->setToolTip(tr("Load image") + key + QStringLiteral("Ctrl + O"));
    // The arrow key names go through tr, unlike the Ctrl names.
    ui.pButtonPreviousImage->setToolTip(tr("Load previous image in directory") + key + tr("Arrow left"));
    ui.pButtonNextImage->setToolTip(tr("Load next image in directory") + key + tr("Arrow right"));
    ui.pButtonEnhance->setToolTip(tr("Enhance loaded image") + key + QStringLiteral("Ctrl + E"));
    // The buttons from here to the navigator fields get no shortcut line.
    ui.pButtonInteractiveRER->setToolTip(
        tr("Open mode for removing red-eyes interactively.\nRest of enhancement will be done according to \n"
           "current enhancement parameter settings."));
    ui.pButtonSave->setToolTip(tr("Save enhanced image depending on the global settings") + key +
                               QStringLiteral("Ctrl + S"));
    ui.pButtonShowOriginal->setToolTip(tr("Toggle between original image and enhanced images"));
    ui.pButtonShowPrevious->setToolTip(tr("Display previous enhanced version of image"));
    ui.pButtonShowNext->setToolTip(tr("Display next enhanced version of image"));
    // The navigator panel's context is reused so that these two fields read the same as the fields
    // on that panel.
    ui.pLineEditDisplayPercentage->setToolTip(QCoreApplication::translate(
        "CWidgetImageNavigator",
        "Show the zooming state (100% = real size, 1 image pixel = 1 display pixel)"));
    ui.pLineEditDisplaySize->setToolTip(
        QCoreApplication::translate("CWidgetImageNavigator", "Display the size of the image in pixels"));
    ui.pLabelDisplayModeInfo->setToolTip(
        tr("Displays visibility mode of alpha channel (change mode in Image Navigator)"));
}
