// The main window's side of the enhancement-parameters panel: the panel's
// changes bring the window's controls up to date.
#include "viewer/panels/widget_enhancement_parameters.h"
#include "viewer/shell/zirida_viewer.h"

void ZiridaViewer::ConnectEnhancementParameters() {
    connect(enhancementParameters, SIGNAL(signalUpdateDisplay()), this, SLOT(on_UpdateDisplay()));
}
