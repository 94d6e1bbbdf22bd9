// The main window's side of the image navigator, display-mode and
// information panels: the zoom, alpha and curtain requests they send, the
// scroll bars and the navigator band that keep the visible part in step,
// and the way to both copies of each panel.
#include <QScrollArea>
#include <QScrollBar>

#include "viewer/panels/image_label.h"
#include "viewer/panels/visible_image.h"
#include "viewer/panels/widget_display_mode.h"
#include "viewer/panels/widget_enhancement_results.h"
#include "viewer/panels/widget_image_navigator.h"
#include "viewer/panels/widget_original_image_info.h"
#include "viewer/panels/widget_process_info.h"
#include "viewer/shell/image_label_geometry.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// A curtain move of at most this fraction of the view is not redrawn.
constexpr double kCurtainRedrawStep = 0.01;

}  // namespace

namespace {

// The panel of an entry, as its class.
template <typename Panel>
Panel& PanelOf(const ZiridaViewer::TabEntry* entry) {
    // Casts the entry's panel widget to Panel with qobject_cast and returns it by reference, so
    // the caller must pass an entry whose panel is of that class; each ForEach method below pairs
    // a panel kind with its own entry.
    return *qobject_cast<Panel*>(entry->panel);
}

}  // namespace

// Runs apply on the left copy of the navigator panel and then on the right one, so one change
// reaches both copies; the other ForEach methods keep the same left-then-right order for their
// panel kinds.
void ZiridaViewer::ForEachNavigatorPanel(const std::function<void(CWidgetImageNavigator&)>& apply) {
    apply(PanelOf<CWidgetImageNavigator>(LeftEntry(ImageNavigator)));
    apply(PanelOf<CWidgetImageNavigator>(RightEntry(ImageNavigator)));
}

void ZiridaViewer::ForEachDisplayModePanel(const std::function<void(CWidgetDisplayMode&)>& apply) {
    apply(PanelOf<CWidgetDisplayMode>(LeftEntry(DisplayMode)));
    apply(PanelOf<CWidgetDisplayMode>(RightEntry(DisplayMode)));
}

void ZiridaViewer::ForEachOriginalInfoPanel(const std::function<void(CWidgetOriginalImageInfo&)>& apply) {
    apply(PanelOf<CWidgetOriginalImageInfo>(LeftEntry(OriginalImageInfo)));
    apply(PanelOf<CWidgetOriginalImageInfo>(RightEntry(OriginalImageInfo)));
}

void ZiridaViewer::ForEachEnhancementResultsPanel(
    const std::function<void(CWidgetEnhancementResults&)>& apply) {
    apply(PanelOf<CWidgetEnhancementResults>(LeftEntry(EnhancementResults)));
    apply(PanelOf<CWidgetEnhancementResults>(RightEntry(EnhancementResults)));
}

void ZiridaViewer::ForEachProcessInfoPanel(const std::function<void(CWidgetProcessInfo&)>& apply) {
    apply(PanelOf<CWidgetProcessInfo>(LeftEntry(ProcessInfo)));
    apply(PanelOf<CWidgetProcessInfo>(RightEntry(ProcessInfo)));
}

// Calls retranslate on both copies of all five panel kinds, whereas ClearViewPanelTexts below
// touches only the three information panels.
void ZiridaViewer::RetranslateViewPanels() {
    ForEachNavigatorPanel([](CWidgetImageNavigator& panel) { panel.retranslate(); });
    ForEachOriginalInfoPanel([](CWidgetOriginalImageInfo& panel) { panel.retranslate(); });
    ForEachEnhancementResultsPanel([](CWidgetEnhancementResults& panel) { panel.retranslate(); });
    ForEachProcessInfoPanel([](CWidgetProcessInfo& panel) { panel.retranslate(); });
    ForEachDisplayModePanel([](CWidgetDisplayMode& panel) { panel.retranslate(); });
}

// Wires both copies of the display-mode and navigator panels to the same slots, so a request from
// either copy is handled once by the window. The string-based SIGNAL and SLOT macros are checked
// by Qt only at run time, so a signature that does not match leaves that connection absent with
// just a warning.
void ZiridaViewer::ConnectViewPanels() {
    for (const TabEntry* entry : {LeftEntry(DisplayMode), RightEntry(DisplayMode)}) {
        QWidget* displayMode = entry->panel;
        connect(displayMode, SIGNAL(signalDisplayModeChanged()), this, SLOT(on_DisplayModeChanged()));
        connect(displayMode, SIGNAL(signalDisplayCurtainFractionChanged()), this,
                SLOT(on_DisplayCurtainFractionChanged()));
    }
    for (const TabEntry* entry : {LeftEntry(ImageNavigator), RightEntry(ImageNavigator)}) {
        QWidget* navigator = entry->panel;
        connect(navigator, SIGNAL(signalDisplayImageIn1To1Mode()), this, SLOT(on_DisplayImageIn1To1Mode()));
        connect(navigator, SIGNAL(signalDisplayImageInFillMode()), this, SLOT(on_DisplayImageInFillMode()));
        connect(navigator, SIGNAL(signalDisplayImageInFitMode()), this, SLOT(on_DisplayImageInFitMode()));
        connect(navigator, SIGNAL(signalDisplayImageInFactorMode(double)), this,
                SLOT(on_DisplayImageInFactorMode(double)));
        connect(navigator, SIGNAL(signalToggleAlphaModeDisplay()), this, SLOT(on_ToggleAlphaModeDisplay()));
        connect(navigator, SIGNAL(signalImageNavigatorRubberBandMoved(QPoint, QSize)), this,
                SLOT(on_ImageNavigatorRubberBandMoved(QPoint, QSize)));
    }
    // Both scroll bars feed the same refresh of the navigator bands, since the vertical slot
    // forwards to the horizontal one.
    connect(ui.pImageScrollArea->horizontalScrollBar(), SIGNAL(valueChanged(int)), this,
            SLOT(on_HorizontalSliderMoved(int)));
    connect(ui.pImageScrollArea->verticalScrollBar(), SIGNAL(valueChanged(int)), this,
            SLOT(on_VerticalSliderMoved(int)));
}

// Redraws the current image, then brings the controls up to date with it, then schedules repaints
// of the image label and the window; the curtain and display-mode slots share this order.
void ZiridaViewer::RedisplayStep() {
    RedisplayCurrentImage();
    UpdateControls();
    imageLabel->update();
    update();
}

// The stored mode and factor change first; the image is redrawn only when imageState is at least
// 1, so a request made with imageState below 1 only updates the stored values.
void ZiridaViewer::ZoomStep(int mode, double factor) {
    // A factor that is not a number never equals the stored one.
    if (zoomMode == mode && (mode != kZoomFactor || zoomModeFactor == factor)) return;
    // Fit shows the whole image: there is no centre to keep.
    const bool keepCenter = mode != kZoomFit;
    // Keep-centre is switched on only around the redraw below and switched off again at the end,
    // so the visible image holds its centre for this zoom change alone.
    if (keepCenter) visibleImage->setKeepCenter(true);
    if (mode == kZoomFactor) zoomModeFactor = factor;
    zoomMode = mode;
    if (imageState >= 1) {
        RefreshDisplay(showOriginal == 1, shownVersion % 8, false);
        UpdateControls();
        imageLabel->update();
        update();
    }
    if (keepCenter) visibleImage->setKeepCenter(false);
}

void ZiridaViewer::on_DisplayModeChanged() { RedisplayStep(); }

// Redraws only when the curtain fraction differs from the one last drawn by more than
// kCurtainRedrawStep. The reference changes only on a redraw, so small moves add up: from 0.50, a
// move to 0.505 is skipped and a later 0.512 is drawn and becomes the new reference.
void ZiridaViewer::on_DisplayCurtainFractionChanged() {
    const double fraction = settings.resizeCroppingState.curtainFraction;
    if (fraction > shownCurtainFraction + kCurtainRedrawStep ||
        fraction < shownCurtainFraction - kCurtainRedrawStep) {
        shownCurtainFraction = fraction;
        RedisplayStep();
    }
}

// The fixed modes pass 0.0 as factor, which ZoomStep ignores for any mode other than kZoomFactor.
void ZiridaViewer::on_DisplayImageIn1To1Mode() { ZoomStep(kZoomOneToOne, 0.0); }

void ZiridaViewer::on_DisplayImageInFillMode() { ZoomStep(kZoomFill, 0.0); }

void ZiridaViewer::on_DisplayImageInFitMode() { ZoomStep(kZoomFit, 0.0); }

void ZiridaViewer::on_DisplayImageInFactorMode(double factor) { ZoomStep(kZoomFactor, factor); }

void ZiridaViewer::on_ToggleAlphaModeDisplay() {
    // 0 colour with alpha, 1 colour without alpha, 2 alpha only.
    int32_t& mode = settings.alphaMode;
    // Cycles 0 to 1 to 2 and back to 0, leaving a value outside 0..2 as it is. The setting changes
    // even when imageState is below 1, but the panels and the display follow only from 1 up.
    if (mode >= 0 && mode <= 2) mode = (mode + 1) % 3;
    if (imageState < 1) return;
    ForEachNavigatorPanel([mode](CWidgetImageNavigator& panel) { panel.setAlphaDisplayMode(mode); });
    RefreshDisplay(showOriginal == 1, shownVersion % 8, false);
    UpdateControls();
    imageLabel->update();
    update();
}

// The position argument is unused: the visible and whole rectangles are read from the visible
// image and handed to both navigator copies, so either bar moving updates both bands.
void ZiridaViewer::on_HorizontalSliderMoved(int) {
    QRect visible, whole;
    visibleImage->getVisibleRect(visible, whole);
    ForEachNavigatorPanel([&](CWidgetImageNavigator& panel) { panel.setVisibleRect(visible, whole); });
}

void ZiridaViewer::on_VerticalSliderMoved(int position) { on_HorizontalSliderMoved(position); }

// Passes the band's position and the navigator's image size unchanged to
// scrollToNavigatorPosition; no conversion happens in this class.
void ZiridaViewer::on_ImageNavigatorRubberBandMoved(QPoint rubberBandPos, QSize dispImageSize) {
    visibleImage->scrollToNavigatorPosition(rubberBandPos, dispImageSize);
}

// Empties the texts of both copies of the three information panels; the navigator and display-mode
// panels are left as they are.
void ZiridaViewer::ClearViewPanelTexts() {
    ForEachOriginalInfoPanel([](CWidgetOriginalImageInfo& panel) { panel.clearTexts(); });
    ForEachEnhancementResultsPanel([](CWidgetEnhancementResults& panel) { panel.clearTexts(); });
    ForEachProcessInfoPanel([](CWidgetProcessInfo& panel) { panel.clearTexts(); });
}
