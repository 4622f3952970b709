/*
 * Carries engine-thread notices and state changes to the main window on the UI thread. Show blocks
 * its caller until the box is closed, while FocusPortField and ListeningChanged queue their work
 * and return at once. Because window_ is a QPointer, each queued lambda checks it again, so a call
 * that arrives after the window is gone does nothing.
 */
#include "ui/session/window_notifier.h"

#include <QCoreApplication>
#include <QThread>

#include "ui/common/message_box.h"
#include "ui/common/texts.h"
#include "ui/main_window/main_window.h"

namespace lf::ui {

void WindowNotifier::SetWindow(MainWindow* window) {
    window_ = window;
}

void WindowNotifier::ShowHere(const Notice& notice) {
    ShowBox(window_, NoticeBox(notice));
    // Once the box is closed, the window refreshes its serving state. With no window there is no
    // owner for the box and nothing to refresh.
    if (window_ != nullptr) {
        window_->UpdateServingState();
    }
}

void WindowNotifier::Show(const Notice& notice) {
    // A blocking queued call from the UI thread to its own thread would deadlock, so a caller
    // already on the UI thread shows the box directly.
    if (QThread::currentThread() == thread()) {
        ShowHere(notice);
        return;
    }
    // The engine thread waits for the box, as the user must have seen it before it goes on.
    QMetaObject::invokeMethod(
        this, [this, notice] { ShowHere(notice); }, Qt::BlockingQueuedConnection);
}

void WindowNotifier::FocusPortField() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (window_ != nullptr) {
                window_->FocusPortField();
            }
        },
        Qt::QueuedConnection);
}

void WindowNotifier::ListeningChanged(bool listening) {
    QMetaObject::invokeMethod(
        this,
        [this, listening] {
            if (window_ != nullptr) {
                window_->SetListening(listening);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace lf::ui
