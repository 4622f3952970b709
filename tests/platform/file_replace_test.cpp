/*
 * Tests ReplaceFileContents. A new file's mode must obey the umask, and a failed write must keep
 * the old content and leave no sibling file. A symbolic link must stay a link while its target is
 * rewritten, and a device must be written in place rather than swapped for a regular file.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_support.h"

namespace lf::platform {
namespace {

TEST(FileReplaceTest, NewFileTakesTheModeLessTheUmask) {
    test::TempFolder sandbox;
    const std::string path = sandbox.path() + "/profile";
    // 0644 under umask 022 stays 0644, and under 077 becomes 0600; the umask is restored right
    // after the call so later tests see the old one.
    for (mode_t mask : {022, 077}) {
        SCOPED_TRACE(mask);
        const mode_t previous = ::umask(mask);
        EXPECT_TRUE(ReplaceFileContents(path, "new", 0644));
        ::umask(previous);
        EXPECT_EQ(test::FileMode(path), 0644u & ~mask);
        EXPECT_EQ(test::ReadWholeFile(path), "new");
    }
    // Exactly one entry remains, so no temporary file was left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox.path()), {}), 1);
}

TEST(FileReplaceTest, FailedWriteLeavesTheOldFileAndNoSibling) {
    test::TempFolder sandbox;
    const std::string path = sandbox.WriteFile("profile", "old");
    {
        // With the file size capped at 4 bytes inside this block, the 22-byte content cannot be
        // written.
        test::FileSizeLimit limit(4);
        EXPECT_FALSE(ReplaceFileContents(path, "longer than four bytes", 0644));
    }
    EXPECT_EQ(test::ReadWholeFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox.path()), {}), 1);
}

TEST(FileReplaceTest, LinkKeepsPointingAtTheReplacedFile) {
    test::TempFolder sandbox;
    const std::string target = sandbox.WriteFile("real/profile", "old");
    const std::string link = sandbox.path() + "/link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(ReplaceFileContents(link, "new", 0644));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::ReadWholeFile(target), "new");
}

TEST(FileReplaceTest, DeviceIsWrittenInPlaceNeverReplaced) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // /dev/full refuses every write, so the call fails; the path must still be the character
    // device afterwards, not a regular file put in its place.
    EXPECT_FALSE(ReplaceFileContents("/dev/full", "bytes", 0644));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace lf::platform
