/*
 * Tests the decision whether this process may listen on a port. It first uses hand-made capability
 * and port-start texts, then checks the real kernel by dropping to the user nobody in a child
 * process. There it compares the decision with what bind actually does on port 80.
 */
#include "platform/port_privileges.h"

#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace lf::platform {
namespace {

// CapEff is a hexadecimal bit mask; the root text sets bits 0 to 40 among other lines, so the
// parser must pick CapEff out.
constexpr const char* kRootStatus =
    "Name:\tx\nCapInh:\t0\nCapEff:\t000001ffffffffff\nSeccomp:\t0\n";
constexpr const char* kUserStatus = "Name:\tx\nCapEff:\t0000000000000000\n";
// 0x400 is 1 << 10, the one capability that lets a process bind below the port start.
constexpr const char* kBindOnlyStatus = "CapEff:\t0000000000000400\n";  // bit 10 alone

TEST(PortPrivilegesTest, TheCapabilityOrTheSystemsLowestPortDecide) {
    struct Case {
        const char* description;
        const char* status;
        const char* portStart;
        uint16_t port;
        bool mayListen;
    };
    // Without the capability, the port must be at least the start: 80 passes with a start of 80
    // and fails with 81. Text that cannot be parsed counts as strict, so even 1023 is refused.
    const Case cases[] = {
        {"root on 80", kRootStatus, "1024\n", 80, true},
        {"the capability alone on 80", kBindOnlyStatus, "1024\n", 80, true},
        {"a user on 80", kUserStatus, "1024\n", 80, false},
        {"a user on 1023", kUserStatus, "1024\n", 1023, false},
        {"a user on 1024", kUserStatus, "1024\n", 1024, true},
        {"a user on 8080", kUserStatus, "1024\n", 8080, true},
        {"a user where the system lets ports from 80 be", kUserStatus, "80\n", 80, true},
        {"a user where the system lets every port be", kUserStatus, "0\n", 80, true},
        {"a user where the system starts at 81", kUserStatus, "81\n", 80, false},
        {"unreadable files count as strict", "", "", 80, false},
        {"a damaged capability line", "CapEff:\tzz\n", "1024", 80, false},
        {"a damaged port start", kUserStatus, "eighty", 1023, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(MayListenOn(c.port, ParsePortPrivileges(c.status, c.portStart)), c.mayListen);
    }
}

// Runs `check` as the user nobody in a child process; its exit code comes back.
int AsNobody(int (*check)()) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        // No such user gives -1, which matches none of the codes the test accepts.
        return -1;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    pid_t child = ::fork();
    if (child == 0) {
        // Supplementary groups, then the group, then the user are dropped in that order, since
        // once the user is no longer root the group calls would be refused; any failure exits with
        // 100, which the caller reads as could not become nobody.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
            ::_exit(100);
        }
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 1: the seam says 80 may not be used and the system refuses it; 2: both allow it; 3: they
// disagree.
int SeamAgreesWithTheSystemOnPort80() {
    const bool mayListen = MayListenOn(80, CurrentPortPrivileges());
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The permission is checked before whether the port is taken.
    const bool refused =
        ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno == EACCES;
    ::close(socket);
    // refused equal to mayListen means one of them allows and the other refuses.
    if (refused == mayListen) {
        return 3;
    }
    return mayListen ? 2 : 1;
}

TEST(PortPrivilegesTest, TheSeamAgreesWithTheSystemForRootAndForAnOrdinaryUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to become nobody";
    }
    // As root, the current process must hold the bind capability.
    EXPECT_TRUE(CurrentPortPrivileges().bindService);
    const int unprivileged = AsNobody(SeamAgreesWithTheSystemOnPort80);
    ASSERT_NE(unprivileged, 100) << "could not become nobody";
    EXPECT_NE(unprivileged, 3) << "the seam and bind disagree for nobody";
    // Which of 1 and 2 is right depends on the system's lowest unprivileged port: above 80, nobody
    // must be refused.
    const bool strictSystem = CurrentPortPrivileges().unprivilegedPortStart > 80;
    EXPECT_EQ(unprivileged, strictSystem ? 1 : 2);
}

}  // namespace
}  // namespace lf::platform
