#include "platform/window/window_placement.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

const QString kDialogCentringName = QStringLiteral("platform.DialogCentring");

QSize BoundedSize(const QSize& wanted, const QSize& minimum, const QRect& available) {
    return wanted.boundedTo(available.size()).expandedTo(minimum);
}

// Moves `start` with length `length` so that it lies within [low, low +
// span); `low` wins when it cannot.
int MovedInto(int start, int length, int low, int span) {
    if (start + length > low + span) start = low + span - length;
    return std::max(start, low);
}

QMargins MarginsBetween(const QRect& frame, const QRect& client) {
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

QSize MinimumClientSize(const QWidget& window) {
    return window.minimumSize().expandedTo(window.minimumSizeHint()).expandedTo(QSize(0, 0));
}

QScreen* ScreenOf(const QRect& frame) {
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// Once a placed window is shown and its frame known, moves and shrinks it
// into its screen's available area again when the frame turned out larger
// than the margin kept for it. A window manager gives the frame some time
// after the window is mapped, and tells it without an event of its own, so
// the frame is looked at again and again until it is known, for a short
// while. A size given meanwhile by someone else stands.
class FrameCheck : public QObject {
  public:
    // How long after the show a frame may still come, and how often it is
    // looked for.
    static constexpr int kWaitMs = 2000;
    static constexpr int kLookMs = 50;

    explicit FrameCheck(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }
    void SetPlaced(const QRect& placed) { placed_ = placed; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            window_.removeEventFilter(this);
            shown_.start();
            // The window system gives the frame once the window is mapped.
            QMetaObject::invokeMethod(
                this, [this] { Look(); }, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void Look() {
        if (first_) {
            first_ = false;
            KeepPlacedSize();
        }
        if (Check() || shown_.elapsed() >= kWaitMs) {
            deleteLater();
            return;
        }
        QTimer::singleShot(kLookMs, this, [this] { Look(); });
    }

    // Showing lays the panels out and can grow the window to a minimum
    // measured before they were shown; the place given stands as soon as
    // the minimum of the shown window allows it.
    void KeepPlacedSize() {
        const QRect client = window_.geometry();
        if (client.topLeft() == placed_.topLeft() && client.size() != placed_.size() &&
            placed_.size().expandedTo(MinimumClientSize(window_)) == placed_.size())
            window_.setGeometry(placed_);
    }

    // True when there is nothing more to wait for.
    bool Check() {
        if ((window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) return true;
        const QRect client = window_.geometry();
        const QRect frame = window_.frameGeometry();
        if (frame == client) return false;
        QScreen* screen = ScreenOf(frame);
        // The window manager may have moved the window as it framed it, but
        // a size someone gave since stands.
        if (client.size() != placed_.size() || screen == nullptr) return true;
        const QRect fitted = FitClientIntoArea(client, MarginsBetween(frame, client),
                                               MinimumClientSize(window_), screen->availableGeometry());
        if (fitted != client) window_.setGeometry(fitted);
        return true;
    }

    QWidget& window_;
    QRect placed_;
    QElapsedTimer shown_;
    bool first_ = true;
};

// Centres each dialog on the visible part of its window before it is first
// painted; the dialog's own centring then stands aside (it is "moved"). A
// dialog may still size itself in its own show handler, after this filter
// saw the show (a message box fits its text there): a resize before the
// dialog reaches the screen centres it again with its final size.
class DialogCentring : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::ShowToParent) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr || !dialog->isWindow() || dialog->parentWidget() == nullptr) return false;
        if (type == QEvent::ShowToParent) {
            // The show is complete; later resizes are the user's.
            if (dialog->property(kShowingName).isValid()) dialog->setProperty(kShowingName, QVariant());
            return false;
        }
        if (type == QEvent::Show) {
            if (event->spontaneous()) return false;
            dialog->setProperty(kShowingName, true);
        } else if (!dialog->property(kShowingName).isValid()) {
            return false;
        }
        Centre(*dialog);
        return false;
    }

  private:
    static constexpr const char* kShowingName = "platform.DialogShowing";

    static void Centre(QDialog& dialog) {
        const QWidget* owner = dialog.parentWidget()->window();
        // A window not shown yet counts with the place it was given.
        if (owner == nullptr || owner == &dialog) return;
        const QRect ownerFrame = owner->frameGeometry();
        QScreen* screen = ScreenOf(ownerFrame);
        if (screen == nullptr) return;
        const QRect available = screen->availableGeometry();
        QRect visible = ownerFrame.intersected(available);
        if (visible.isEmpty()) visible = available;
        QRect frame(QPoint(0, 0), dialog.frameGeometry().size());
        frame.moveCenter(visible.center());
        // Before the dialog is mapped its frame is not known, and move()
        // places its client area: the title bar a window manager adds is
        // kept free above it, so that a tall dialog still shows its title
        // bar on the screen.
        const QMargins reserve =
            dialog.frameGeometry() == dialog.geometry() ? ExpectedFrameMargins(dialog) : QMargins();
        dialog.move(FitFrameIntoArea(frame, frame.size(), available.marginsRemoved(reserve)).topLeft());
    }
};

}  // namespace

QRect FitFrameIntoArea(const QRect& frame, const QSize& minimumFrame, const QRect& available) {
    if (available.isEmpty()) return frame;
    const QSize size = BoundedSize(frame.size(), minimumFrame, available);
    return QRect(MovedInto(frame.x(), size.width(), available.x(), available.width()),
                 MovedInto(frame.y(), size.height(), available.y(), available.height()), size.width(),
                 size.height());
}

QMargins ExpectedFrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    if (frame != window.geometry()) return MarginsBetween(frame, window.geometry());
    const int border = window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QMargins(border, border + title, border, border);
}

QRect FitClientIntoArea(const QRect& client, const QMargins& frame, const QSize& minimumClient,
                        const QRect& available) {
    return FitFrameIntoArea(client.marginsAdded(frame), minimumClient.grownBy(frame), available)
        .marginsRemoved(frame);
}

QRect FirstFrameInArea(const QSize& designedFrame, const QSize& minimumFrame, const QRect& available) {
    if (available.isEmpty()) return QRect(QPoint(0, 0), designedFrame);
    const QSize size = BoundedSize(designedFrame, minimumFrame, available);
    return QRect(available.x() + std::max(0, (available.width() - size.width()) / 2),
                 available.y() + std::max(0, (available.height() - size.height()) / 2), size.width(),
                 size.height());
}

void PlaceMainWindow(QWidget& window, const QByteArray& saved) {
    FrameCheck* check = window.isVisible() ? nullptr : new FrameCheck(window);
    const QMargins margins = ExpectedFrameMargins(window);
    const QSize minimumFrame = MinimumClientSize(window).grownBy(margins);
    if (!saved.isEmpty() && window.restoreGeometry(saved)) {
        // A maximised or full-screen window takes the screen's size from the
        // window system; the toolkit has already put it on a screen.
        if ((window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) return;
        // The saved size was one the window had, so at least its minimum
        // then; the minimum measured before the first show can be larger
        // than the one the window gets once shown, and must not grow it.
        const QRect frame = window.geometry().marginsAdded(margins);
        if (QScreen* screen = ScreenOf(frame))
            window.setGeometry(
                FitFrameIntoArea(frame, minimumFrame.boundedTo(frame.size()), screen->availableGeometry())
                    .marginsRemoved(margins));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        window.setGeometry(
            FirstFrameInArea(window.size().grownBy(margins), minimumFrame, screen->availableGeometry())
                .marginsRemoved(margins));
    }
    if (check != nullptr) check->SetPlaced(window.geometry());
}

void CentreDialogsOnVisibleWindowParts() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr ||
        application->findChild<QObject*>(kDialogCentringName, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* centring = new DialogCentring(application);
    centring->setObjectName(kDialogCentringName);
    application->installEventFilter(centring);
}

}  // namespace platform
