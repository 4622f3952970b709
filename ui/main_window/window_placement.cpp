#include "ui/main_window/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace lf::ui {

namespace {

constexpr int kLongestFrameWaitMs = 1000;

// Asked of the platform each time: the widget's own copy of the margins is refreshed only when
// the window moves, so it is still empty while the window manager puts the frame on.
QMargins FrameMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

// The start of a span that grew at its end by `growth`: moved back by as much of the growth as
// reaches past `areaEnd`, never before `areaStart`.
int StartKeepingGrowthInside(int start, int end, int growth, int areaStart, int areaEnd) {
    const int shift = std::min({growth, end - areaEnd, start - areaStart});
    return shift > 0 ? start - shift : start;
}

// The stored frame, grown where the window may not be as small (the stored rectangle came from
// another language's narrower controls) and then moved so that the growth stays on the screen.
QRect GrownFrame(const QRect& frame, const QMargins& margins, const QSize& minimum) {
    const QSize stored = frame.marginsRemoved(margins).size();
    const QSize growth = stored.expandedTo(minimum) - stored;
    QRect grown(frame.topLeft(), frame.size() + growth);
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen->availableGeometry();
    grown.moveTo(StartKeepingGrowthInside(grown.left(), grown.right(), growth.width(), area.left(),
                                          area.right()),
                 StartKeepingGrowthInside(grown.top(), grown.bottom(), growth.height(), area.top(),
                                          area.bottom()));
    return grown;
}

bool OnSomeScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(rect)) {
            return true;
        }
    }
    return false;
}

// Waits for the window's first exposure: a reparenting window manager maps the window only
// after it has framed it and published the frame's extents.
class FrameWait : public QObject {
public:
    FrameWait(QWidget& window, std::function<void()> framed)
        : QObject(&window), framed_(std::move(framed)) {
        window.windowHandle()->installEventFilter(this);
        QTimer::singleShot(kLongestFrameWaitMs, this, &FrameWait::Finish);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // After the window has handled its exposure.
            QTimer::singleShot(0, this, &FrameWait::Finish);
        }
        return false;
    }

private:
    void Finish() {
        if (!framed_) {
            return;
        }
        const std::function<void()> framed = std::exchange(framed_, nullptr);
        deleteLater();
        framed();
    }

    std::function<void()> framed_;
};

}  // namespace

void WhenFramed(QWidget& window, std::function<void()> framed) {
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || !window.isVisible() || handle->isExposed()) {
        framed();
        return;
    }
    new FrameWait(window, std::move(framed));
}

bool SystemKeepsPlaces() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

bool WindowPlacement::MoveToStoredRect(QWidget& window, const WindowRect& rect) {
    const QMargins margins = FrameMargins(window);
    if (!margins.isNull()) {
        restoredMargins_ = margins;
    }
    if (rect.top == rect.bottom) {
        return false;
    }
    const QRect frame(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (frame.width() <= 0 || frame.height() <= 0 || !OnSomeScreen(frame)) {
        return false;
    }
    const QRect placed = GrownFrame(frame, margins, window.minimumSize()).marginsRemoved(margins);
    if (SystemKeepsPlaces()) {
        window.resize(placed.size());
    } else {
        window.setGeometry(placed);
    }
    return true;
}

WindowRect WindowPlacement::RestoredFrameRect(const QWidget& window,
                                              const WindowRect& stored) const {
    const bool restored = !(window.windowState() &
                            (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    const QRect frame =
        restored
            ? window.geometry().marginsAdded(FrameMargins(window))
            : window.normalGeometry().marginsAdded(restoredMargins_.value_or(FrameMargins(window)));
    // The window knows no place of its own there: the one the system last told stays stored.
    const QPoint place = SystemKeepsPlaces() ? QPoint(stored.left, stored.top) : frame.topLeft();
    // Right and bottom lie just outside the window, as the stored rectangle counts them.
    return {place.x(), place.y(), place.x() + frame.width(), place.y() + frame.height()};
}

}  // namespace lf::ui
