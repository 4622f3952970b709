#pragma once
// The main window's placement as the settings store it: the frame's rectangle in screen
// coordinates while the window is neither maximised nor minimised.

#include "app/settings_record.h"

class QWidget;

namespace lf::ui {

// The rectangle the window has when restored, frame included.
WindowRect RestoredFrameRect(const QWidget& window);

// Moves the window to a stored rectangle. A rectangle with equal top and bottom (a fresh
// record) or one that no screen shows leaves the window where it is; false then.
bool MoveToStoredRect(QWidget& window, const WindowRect& rect);

}  // namespace lf::ui
