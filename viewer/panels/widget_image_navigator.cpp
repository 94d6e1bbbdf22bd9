/*
 * Relays the navigator panel's buttons, percentage edit and rubber band to the main window as
 * signals, and shows the enhancer's navigator image scaled to the label's size. When the label is
 * shown or resized to a size other than the one it was last scaled for, the panel asks the window
 * for new navigator images. The alpha-display button stays hidden while the alpha mode is
 * negative.
 */
#include "viewer/panels/widget_image_navigator.h"

#include "viewer/driver/enhance.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// Zoom factors the main view accepts from a typed percentage, exclusive.
constexpr double kMinimumFactor = 0.0;
constexpr double kMaximumFactor = 10.0;

}  // namespace

CWidgetImageNavigator::CWidgetImageNavigator(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    ui.setupUi(this);
    // A negative mode keeps the alpha button hidden until setAlphaDisplayMode gives a mode of 0 or
    // more.
    m_alphaDisplayMode = -1;
    connect(ui.pLabelImageNavigator, SIGNAL(signalRubberBandMoved(QPoint, QSize)), this,
            SLOT(on_RubberBandMoved(QPoint, QSize)));
    // The filter lets eventFilter see the label's resize and show events.
    ui.pLabelImageNavigator->installEventFilter(this);
}

void CWidgetImageNavigator::setNavigatorImage(const AV_Image& display) {
    // The scaled image is written into the enhancer's navigator buffer, and that buffer is what
    // the label shows.
    AV_Image& navigator = m_window->Enhancer()->GetNavigatorImage();
    // With no display data the buffer is not rescaled and m_scaledFor keeps its last size, but the
    // label still gets the buffer as it is.
    if (display.Data != nullptr) {
        m_helper.ScaleImage(display, navigator, ui.pLabelImageNavigator->width(),
                            ui.pLabelImageNavigator->height());
        // Recording the size lets eventFilter tell whether a later resize needs a new scaling.
        m_scaledFor = ui.pLabelImageNavigator->size();
    }
    ui.pLabelImageNavigator->setImage(navigator);
    update();
}

bool CWidgetImageNavigator::eventFilter(QObject* watched, QEvent* event) {
    // A default QSize is invalid, so nothing is requested before the first scaling. The event is
    // always passed on to the base filter.
    if (watched == ui.pLabelImageNavigator &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_scaledFor.isValid() &&
        ui.pLabelImageNavigator->isVisible() && ui.pLabelImageNavigator->size() != m_scaledFor)
        m_window->RequestNavigatorImages();
    return QWidget::eventFilter(watched, event);
}

void CWidgetImageNavigator::setVisibleRect(QRect visible, QRect whole) {
    ui.pLabelImageNavigator->setVisibleRect(visible, whole);
}

void CWidgetImageNavigator::setPercentageText(const QString& text) {
    // The copy is needed because remove changes its string in place, so "150%" shows as "150".
    ui.pLineEditPercentage->setText(QString(text).remove(QLatin1Char('%')));
}

void CWidgetImageNavigator::setAlphaDisplayMode(int mode) {
    m_alphaDisplayMode = mode;
    updateControls();
}

void CWidgetImageNavigator::updateControls() {
    // In any processing mode other than 0, the zoom buttons and the alpha button are disabled.
    const bool single = m_window->ProcessingMode() == 0;
    ui.pButton1To1->setEnabled(single);
    ui.pButtonFill->setEnabled(single);
    ui.pButtonFit->setEnabled(single);
    if (m_alphaDisplayMode < 0) {
        ui.pButtonAlphaDisp->hide();
    } else {
        ui.pButtonAlphaDisp->show();
        ui.pButtonAlphaDisp->setEnabled(single);
    }
}

void CWidgetImageNavigator::retranslate() {
    ui.pButton1To1->setToolTip(tr("Display the image in the real size (1 image pixel = 1 display pixel)"));
    ui.pButtonFill->setToolTip(
        tr("Fill the available display space with the image (part of the image might be cut)"));
    ui.pButtonFit->setToolTip(tr("Fit the image into the available display space (nothing is cut)"));
    ui.pLineEditPercentage->setToolTip(
        tr("Show/Edit the zooming state (100% = real size, 1 image pixel = 1 display pixel)"));
    ui.pButtonAlphaDisp->setToolTip(tr("Switch display mode for images with alpha channel"));
    ui.retranslateUi(this);
}

void CWidgetImageNavigator::on_pButtonAlphaDisp_clicked() { emit signalToggleAlphaModeDisplay(); }

void CWidgetImageNavigator::on_pLineEditPercentage_editingFinished() {
    // Text that is not a number reads as 0 and is refused with it.
    const double factor = ui.pLineEditPercentage->text().toDouble() / 100.0;
    // Both bounds are exclusive: "250" gives 2.5 and is emitted, while "0", "-5" and "1000" (10.0)
    // are refused and leave the view unchanged.
    if (factor > kMinimumFactor && factor < kMaximumFactor) emit signalDisplayImageInFactorMode(factor);
}

void CWidgetImageNavigator::on_pButtonFit_clicked() { emit signalDisplayImageInFitMode(); }

void CWidgetImageNavigator::on_pButtonFill_clicked() { emit signalDisplayImageInFillMode(); }

void CWidgetImageNavigator::on_pButton1To1_clicked() { emit signalDisplayImageIn1To1Mode(); }

void CWidgetImageNavigator::on_RubberBandMoved(QPoint rubberBandPos, QSize dispImageSize) {
    emit signalImageNavigatorRubberBandMoved(rubberBandPos, dispImageSize);
}
