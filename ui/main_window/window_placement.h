#pragma once
// The main window's placement as the settings store it: the frame's rectangle in screen
// coordinates while the window is neither maximised nor minimised.

#include <QMargins>
#include <functional>
#include <optional>

#include "app/settings_record.h"

class QWidget;

namespace lf::ui {

// Calls `framed` once the shown window is on screen, when a window manager has put its frame
// around it and reported the frame's size; at once if it is on screen already or not shown, and
// after a second at the latest. Called on the UI thread; `framed` must not outlive the window.
void WhenFramed(QWidget& window, std::function<void()> framed);

// Whether the windowing system places windows itself and keeps their places from the program
// (Wayland): the program then restores a window's size only and leaves its stored place alone.
bool SystemKeepsPlaces();

// Used on the UI thread only.
class WindowPlacement {
public:
    // Moves the framed window to a stored rectangle (only sizes it where the system keeps the
    // places). A rectangle with equal top and bottom (a fresh record) or one that no screen shows
    // leaves the window where it is; false then.
    bool MoveToStoredRect(QWidget& window, const WindowRect& rect);

    // The rectangle the window has when restored, frame included; where the system keeps the
    // places, the stored rectangle's place with the window's size.
    WindowRect RestoredFrameRect(const QWidget& window, const WindowRect& stored) const;

private:
    // A window manager may draw a maximised window's frame narrower; the stored rectangle keeps
    // the restored window's frame, as seen when it was placed (nothing if it had none then).
    std::optional<QMargins> restoredMargins_;
};

}  // namespace lf::ui
