#pragma once
// How engine threads tell the user about failures that are not a client's business.

#include <string>

#include "platform/notice.h"

namespace lf {

// Called from engine threads (listener, workers). The desktop program shows a modal box on the
// UI thread and returns once it is closed; the headless program prints to standard error.
// Implementations must not take ListBusy or call back into the engine.
class UserNotifier {
public:
    virtual ~UserNotifier() = default;
    virtual void Show(const Notice& notice) = 0;
    // After a bind failure: the window selects the port field's text and focuses it.
    virtual void FocusPortField() {}
    // Before a start failure's notice: the address, port and the system's words for the
    // failure, which a reader of standard error needs and the desktop box leaves out.
    virtual void StartFailureDetail(const std::string& /*detail*/) {}
    // The listener changed state; the window enables or disables Start, Stop and the
    // interface controls. Called on the listener thread.
    virtual void ListeningChanged(bool /*listening*/) {}
};

}  // namespace lf
