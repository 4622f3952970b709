/*
 * Converts between Qt's window geometry and the stored WindowRect, whose right and bottom edges
 * are exclusive. Both directions account for the frame through the difference between the frame
 * geometry and the client geometry.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace lf::ui {

namespace {

// For example, a frame left edge of 100 and a client left edge of 108 give a left margin of 8.
QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

bool OnSomeScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(rect)) {
            return true;
        }
    }
    return false;
}

}  // namespace

WindowRect RestoredFrameRect(const QWidget& window) {
    // Maximised, minimised or full-screen windows use normalGeometry grown by the current frame
    // margins.
    const bool restored = !(window.windowState() &
                            (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    const QRect frame = restored ? window.frameGeometry()
                                 : window.normalGeometry().marginsAdded(FrameMargins(window));
    // Right and bottom lie just outside the window, as the stored rectangle counts them.
    return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

bool MoveToStoredRect(QWidget& window, const WindowRect& rect) {
    if (rect.top == rect.bottom) {
        return false;
    }
    const QRect frame(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Only rectangles that overlap some screen's available area are applied.
    if (frame.width() <= 0 || frame.height() <= 0 || !OnSomeScreen(frame)) {
        return false;
    }
    const QMargins margins = FrameMargins(window);
    window.move(frame.topLeft());
    // move() places the frame, and resize() sets the client area, so the margins are subtracted:
    // an 800 x 600 frame with margins 8, 31, 8 and 8 gives a client area of 784 x 561.
    window.resize(frame.width() - margins.left() - margins.right(),
                  frame.height() - margins.top() - margins.bottom());
    return true;
}

}  // namespace lf::ui
