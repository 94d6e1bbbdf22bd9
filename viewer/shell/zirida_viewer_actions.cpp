// The main window's answers to the version, enhance and red-eye buttons, the
// mode, language and help actions, and the mouse on the image label.
#include <QMouseEvent>
#include <QRect>

#include "viewer/shell/zirida_viewer.h"

void ZiridaViewer::ConnectEnhancing() {}

void ZiridaViewer::on_pButtonLeaveSorvane_clicked() {}
void ZiridaViewer::on_pButtonShowNext_clicked() {}
void ZiridaViewer::on_pButtonShowPrevious_clicked() {}
void ZiridaViewer::on_pButtonShowOriginal_clicked() {}
void ZiridaViewer::on_pButtonInteractiveRER_clicked() {}
void ZiridaViewer::on_pButtonEnhance_clicked() {}
void ZiridaViewer::on_actionBatch_Processing_triggered() {}
void ZiridaViewer::on_actionSingle_Image_Processing_triggered() {}
void ZiridaViewer::on_actionSpanish_triggered() {}
void ZiridaViewer::on_actionFrench_triggered() {}
void ZiridaViewer::on_actionGerman_triggered() {}
void ZiridaViewer::on_actionEnglish_triggered() {}
void ZiridaViewer::on_actionSettings_triggered() {}
void ZiridaViewer::on_actionAbout_triggered() {}
void ZiridaViewer::on_actionOpenZiridaHomepage_triggered() {}
void ZiridaViewer::on_actionSendSupportEmail_triggered() {}
void ZiridaViewer::on_actionExit_triggered() {}
void ZiridaViewer::on_actionEnhance_Image_triggered() {}
void ZiridaViewer::on_actionLoad_Enhancement_Parameter_Set_triggered() {}
void ZiridaViewer::on_actionSave_Enhancement_Parameter_Set_triggered() {}
void ZiridaViewer::on_UpdateDisplay() {}
void ZiridaViewer::on_RubberBandDrawn(QRect) {}
void ZiridaViewer::on_RightMouseClickOnImage(QRect) {}
void ZiridaViewer::on_LeftMouseClickOnImage(QMouseEvent*) {}
