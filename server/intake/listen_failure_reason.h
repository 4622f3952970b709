#pragma once
// Why a listening socket could not be made, as one sentence a user can act on. Every errno that
// socket, bind and listen can give has one; the unexpected ones say that the program is at fault.

#include <cstdint>
#include <string>

#include "platform/port_privileges.h"
#include "platform/ui_language.h"

namespace lf {

struct ListenAttempt {
    std::string interfaceText;  // as the user chose it; empty: every interface
    uint16_t port = 0;
    int error = 0;  // errno of the failed call
};

// Any thread.
std::string ListenFailureReason(const ListenAttempt& attempt,
                                const platform::PortPrivileges& privileges, UiLanguage language);

}  // namespace lf
