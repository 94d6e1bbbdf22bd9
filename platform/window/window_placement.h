// Where a program's main window opens and where its dialogs appear. The
// first start gives a window its designed size when that fits the screen's
// available area (the screen less panels and docks), else as much of it as
// fits, centred; later starts restore the size, position and maximised
// state saved at the last end (QWidget::saveGeometry), moved and shrunk
// into the screen that is there now. A window is never made smaller than
// its minimum size; when even that does not fit, its top-left corner (title
// bar and menus) stays on the screen. Dialogs are centred on the part of
// their window that lies on its screen.
#pragma once

#include <QByteArray>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// The frame rectangle of a window that wants `frame` within `available`:
// `frame` itself when it lies inside; otherwise its size bounded by the
// area (but not below `minimumFrame`) and moved just far enough to lie
// inside, the top-left corner winning when the window is larger than the
// area.
QRect FitFrameIntoArea(const QRect& frame, const QSize& minimumFrame, const QRect& available);

// The client rectangle of a window with `frame` margins around `client`
// whose frame FitFrameIntoArea puts within `available`, its client not
// below `minimumClient`.
QRect FitClientIntoArea(const QRect& client, const QMargins& frame, const QSize& minimumClient,
                        const QRect& available);

// The first start's frame: `designedFrame` bounded as above and centred in
// `available` (at its top-left when it is larger).
QRect FirstFrameInArea(const QSize& designedFrame, const QSize& minimumFrame, const QRect& available);

// The frame around a window's client area: what the window system reports
// once the window was shown with one, else what a window manager commonly
// adds: the style's title-bar height above and its window-border width on
// every side.
QMargins ExpectedFrameMargins(const QWidget& window);

// Places a top-level window that is about to be shown: with `saved` (the
// bytes of QWidget::saveGeometry, empty at a first start) restored and
// fitted into the available area of the screen it lies on (the primary
// screen when none), else at its current (designed) size fitted and
// centred on the primary screen. Before the window was ever shown its frame
// is not known yet; a frame of the style's title-bar height above and its
// window-border width on each side is then kept free, as for a window
// manager's frame, and once the window system reports the real frame
// (looked for during the first two seconds after the show), the window is
// fitted again with that frame.
void PlaceMainWindow(QWidget& window, const QByteArray& saved);

// From now on every dialog shown over a window of the application appears
// centred on the part of that window on its screen's available area, and
// inside that area.
void CentreDialogsOnVisibleWindowParts();

}  // namespace platform
