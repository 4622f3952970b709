#pragma once
// A StatusNotifier tray (KDE Plasma, the docks of other desktops) may register its host after
// the programs of the session have started. Qt asks once, at the first tray icon, whether a host
// is there and keeps that answer for the run: a window that is to start hidden in the tray waits
// for the host a bounded while before anything asks. UI thread, before the first tray icon.

#include <chrono>

namespace lf::ui {

// How long a window that should start hidden waits for a late tray host before it is shown.
inline constexpr std::chrono::milliseconds kTrayHostWait{3000};

// True once a StatusNotifierHost is registered on the session bus, at most `bound` from now;
// false at once without a session bus.
bool WaitForStatusNotifierHost(std::chrono::milliseconds bound);

}  // namespace lf::ui
