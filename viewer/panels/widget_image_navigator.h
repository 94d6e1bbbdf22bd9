// The image navigator panel: a small picture of the whole displayed image
// with a band over the part the main view shows, the zoom buttons, an
// editable zoom percentage and the switch for how an alpha channel is
// shown. The panel decides nothing about zooming: it turns presses, the
// typed percentage and band drags into signals for the main window.
// GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "ui_widget_image_navigator.h"
#include "viewer/driver/image_helper.h"
#include "zarada_64.h"

class ZiridaViewer;

class CWidgetImageNavigator : public QWidget {
    Q_OBJECT

  public:
    // The window must outlive the panel.
    CWidgetImageNavigator(ZiridaViewer* window, QWidget* parent);

    // Scales the display copy into the driver's navigator record to fit the
    // picture's current size and shows it; a display copy without pixels
    // leaves the record as it is.
    void setNavigatorImage(const AV_Image& display);
    // Places the band over visible, a part of whole (displayed-image
    // pixels).
    void setVisibleRect(QRect visible, QRect whole);
    // Shows the zoom percentage; "%" signs are left out.
    void setPercentageText(const QString& text);
    // -1: the image has no alpha channel (the switch is hidden); otherwise
    // how the channel is shown. Refreshes the controls.
    void setAlphaDisplayMode(int mode);
    int alphaDisplayMode() const { return m_alphaDisplayMode; }
    // Zoom and alpha buttons only in single-image processing.
    void updateControls();
    void retranslate();

  protected:
    // A picture that was scaled for another size (the panel was hidden when
    // the image came) asks the window for the image again.
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    void signalDisplayImageInFillMode();
    void signalDisplayImageInFitMode();
    void signalDisplayImageIn1To1Mode();
    void signalDisplayImageInFactorMode(double factor);
    void signalImageNavigatorRubberBandMoved(QPoint rubberBandPos, QSize dispImageSize);
    void signalToggleAlphaModeDisplay();

  private slots:
    void on_pButtonAlphaDisp_clicked();
    // A percentage above 0 and below 1000 asks for that zoom factor;
    // anything else (also text that is not a number) is ignored.
    void on_pLineEditPercentage_editingFinished();
    void on_pButtonFit_clicked();
    void on_pButtonFill_clicked();
    void on_pButton1To1_clicked();
    void on_RubberBandMoved(QPoint rubberBandPos, QSize dispImageSize);

  private:
    Ui::CWidgetImageNavigatorClass ui;
    ZiridaViewer* m_window;  // not owned
    CImageHelper m_helper;   // scales the navigator picture
    int m_alphaDisplayMode = -1;
    // Size of the picture the navigator image was last scaled for; invalid
    // until an image came.
    QSize m_scaledFor;
};
