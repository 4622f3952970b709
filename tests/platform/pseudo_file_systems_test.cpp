/*
 * Tests PseudoFileSystems::Holds, which separates paths on kernel-made file systems such as /proc
 * and /sys, and on /dev, from paths on stored ones, given each path's status.
 */
#include "platform/pseudo_file_systems.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lf::platform {
namespace {

TEST(PseudoFileSystemsTest, KernelMadeFileSystemsAndDevAreToldFromStoredOnes) {
    test::TempFolder temporary;
    struct Case {
        std::string path;
        bool pseudo;
    } cases[] = {
        {"/proc", true},
        {"/proc/self/status", true},
        {"/sys", true},
        {"/sys/kernel", true},
        {"/dev", true},
        {"/dev/pts", true},
        {"/", false},
        {"/usr/bin", false},
        {temporary.path(), false},
        {temporary.WriteFile("a.txt", "a"), false},
    };
    // One judge serves both rounds, so what it learnt in the first round carries over to the
    // second.
    PseudoFileSystems judge;
    // Twice: the second round is answered from what the first learnt of each device.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            // Each path must exist on the test machine; a missing one stops the test rather than
            // giving a false answer.
            const std::optional<FileStatus> status = StatusOf(c.path);
            ASSERT_TRUE(status.has_value());
            EXPECT_EQ(judge.Holds(c.path, *status), c.pseudo);
        }
    }
}

}  // namespace
}  // namespace lf::platform
