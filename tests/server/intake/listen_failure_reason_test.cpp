/*
 * Checks ListenFailureReason, which turns a failed listen attempt and the process's port
 * privileges into one sentence for the user, in English or German. The attempt holds the
 * interface, port and errno. The cause named depends on both the error and the privileges. The
 * same EACCES reads as the low-port rule for port 80, but as a policy refusal on port 8080.
 */
#include "server/intake/listen_failure_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace lf {
namespace {

// The first field tells whether the program has privileges, the second the lowest port the
// messages call open without them.
const platform::PortPrivileges kUser{false, 1024};
const platform::PortPrivileges kRoot{true, 1024};

TEST(ListenFailureReasonTest, TheCausesAUserMeetsAreNamedWithTheWayOut) {
    struct Case {
        const char* description;
        ListenAttempt attempt;
        platform::PortPrivileges privileges;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {"a port that needs privileges",
         {"", 80, EACCES},
         kUser,
         "Port 80 is below 1024: only a program with privileges may listen there. Choose a port "
         "from 1024 up, such as 8080.",
         "Port 80 liegt unter 1024: Dort darf nur ein Programm mit Sonderrechten lauschen. Wählen "
         "Sie einen Port ab 1024, zum Beispiel 8080."},
        {"a refusal that is no matter of the port",
         {"", 8080, EACCES},
         kUser,
         "The system does not allow this program to listen on port 8080 (a security policy "
         "refuses it). Choose another port.",
         "Das System erlaubt diesem Programm nicht, auf Port 8080 zu lauschen (eine "
         "Sicherheitsrichtlinie verweigert es). Wählen Sie einen anderen Port."},
        {"a refusal of a privileged program",
         {"", 80, EPERM},
         kRoot,
         "The system does not allow this program to listen on port 80 (a security policy "
         "refuses it). Choose another port.",
         "Das System erlaubt diesem Programm nicht, auf Port 80 zu lauschen (eine "
         "Sicherheitsrichtlinie verweigert es). Wählen Sie einen anderen Port."},
        {"a port in use on every interface",
         {"", 8080, EADDRINUSE},
         kUser,
         "Port 8080 is already in use on this machine: another program listens on it. Choose "
         "another port, or end that program.",
         "Port 8080 wird auf diesem Rechner bereits benutzt: Ein anderes Programm lauscht dort. "
         "Wählen Sie einen anderen Port, oder beenden Sie jenes Programm."},
        {"a port in use on one interface",
         {"127.0.0.1", 8080, EADDRINUSE},
         kUser,
         "Port 8080 is already in use on 127.0.0.1: another program listens on it. Choose "
         "another port, or end that program.",
         "Port 8080 wird auf 127.0.0.1 bereits benutzt: Ein anderes Programm lauscht dort. "
         "Wählen Sie einen anderen Port, oder beenden Sie jenes Programm."},
        {"an address of another machine",
         {"198.51.100.7", 8080, EADDRNOTAVAIL},
         kUser,
         "198.51.100.7 is not an address of this machine. Choose one of its own addresses, or "
         "none to listen on every interface.",
         "198.51.100.7 ist keine Adresse dieses Rechners. Wählen Sie eine seiner eigenen "
         "Adressen oder keine, um auf allen Schnittstellen zu lauschen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(ListenFailureReason(c.attempt, c.privileges, UiLanguage::English), c.english);
        EXPECT_EQ(ListenFailureReason(c.attempt, c.privileges, UiLanguage::German), c.german);
    }
}

TEST(ListenFailureReasonTest, EveryErrorOfSocketBindAndListenHasASentenceInBothLanguages) {
    // socket(2), bind(2) with its local-socket errors, and listen(2).
    const int errors[] = {EACCES,       EPERM,    EAFNOSUPPORT,  EINVAL,          EMFILE,
                          ENFILE,       ENOBUFS,  ENOMEM,        EPROTONOSUPPORT, EADDRINUSE,
                          EBADF,        ENOTSOCK, EADDRNOTAVAIL, EFAULT,          ELOOP,
                          ENAMETOOLONG, ENOENT,   ENOTDIR,       EROFS,           EOPNOTSUPP};
    // English sentences go into a set so that distinct ones can be counted: at least 15 of these
    // 20 errors must read differently.
    std::set<std::string> english;
    for (int error : errors) {
        SCOPED_TRACE(std::strerror(error));
        for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
            const std::string reason =
                ListenFailureReason({"10.0.0.1", 80, error}, kUser, language);
            EXPECT_FALSE(reason.empty());
            EXPECT_EQ(reason.find("%s"), std::string::npos) << reason;
            EXPECT_EQ(reason.back(), '.') << reason;
        }
        english.insert(ListenFailureReason({"10.0.0.1", 80, error}, kUser, UiLanguage::English));
        EXPECT_NE(ListenFailureReason({"10.0.0.1", 80, error}, kUser, UiLanguage::English),
                  ListenFailureReason({"10.0.0.1", 80, error}, kUser, UiLanguage::German));
    }
    // The program's own faults name the system's words, so they differ from each other too.
    EXPECT_GE(english.size(), 15u);
}

}  // namespace
}  // namespace lf
