/*
 * Turns the errno of a failed socket, bind or listen call into one sentence in the user's
 * language. It does this by filling the matching bilingual template with the port, the interface
 * or the system's error text.
 */
#include "server/intake/listen_failure_reason.h"

#include <cerrno>
#include <cstring>

#include "platform/text_template.h"
#include "server/http/server_texts.h"

namespace lf {

std::string ListenFailureReason(const ListenAttempt& attempt,
                                const platform::PortPrivileges& privileges, UiLanguage language) {
    namespace texts = server_texts::listen_reasons;
    const std::string port = std::to_string(attempt.port);
    const std::string address = attempt.interfaceText.empty()
                                    ? std::string(texts::kThisMachine.In(language))
                                    : attempt.interfaceText;
    auto say = [language](const Bilingual& text, std::initializer_list<std::string_view> values) {
        return FillTemplate(text.In(language), values);
    };
    switch (attempt.error) {
        case EACCES:
        case EPERM:
            // A permission error on a port that the privileges do not allow is explained with the
            // first unprivileged port, passed for two of the template's values. On an allowed
            // port, the refusal is put down to policy.
            if (!platform::MayListenOn(attempt.port, privileges)) {
                const std::string start = std::to_string(privileges.unprivilegedPortStart);
                return say(texts::kPrivilegedPort, {port, start, start});
            }
            return say(texts::kRefusedByPolicy, {port});
        case EADDRINUSE:
            return say(texts::kPortInUse, {port, address});
        case EADDRNOTAVAIL:
            return say(texts::kNotThisMachine,
                       {attempt.interfaceText.empty() ? "0.0.0.0" : attempt.interfaceText});
        case EMFILE:
        case ENFILE:
            return say(texts::kTooManyFiles, {});
        case ENOBUFS:
        case ENOMEM:
            return say(texts::kOutOfMemory, {});
        case EAFNOSUPPORT:
        case EPROTONOSUPPORT:
            return say(texts::kNoIpv4, {});
        case EINVAL:
            return say(texts::kAddressUnusable, {port, address});
        default:
            // EBADF, ENOTSOCK, EFAULT, EOPNOTSUPP and the file-name errors of local sockets
            // cannot come from what the user chose.
            return say(texts::kProgramFault, {std::strerror(attempt.error)});
    }
}

}  // namespace lf
