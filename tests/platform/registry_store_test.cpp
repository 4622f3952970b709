/*
 * Tests RegistryStore, a file of values kept under backslash-separated keys. It covers reading a
 * missing store, creating its folder on first write and reopening it from FilePath. It also covers
 * matching keys and names without regard to case, keeping line breaks and special characters
 * intact, and deleting a key together with its subkeys. The last checks are that writes go through
 * a temporary file of the store's own and that an unwritable store reports failure.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace lf::platform {
namespace {

// The backslashes are doubled for C++, so the key text itself holds single backslashes.
constexpr std::string_view kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Lanternfield\\WebServer";

TEST(RegistryStoreTest, MissingStoreHasNoKeysAndWritingCreatesItsFolder) {
    test::TempFolder sandbox;
    // The config/Lanternfield folders do not exist yet, so the first write must create them.
    RegistryStore store(sandbox.path() + "/config/Lanternfield/registry");
    EXPECT_FALSE(store.ReadValue(kKey, "1.0").has_value());

    ASSERT_TRUE(store.WriteValue(kKey, "1.0EXENameAndPath", "/opt/lf/lanternfield"));
    ASSERT_TRUE(store.WriteValue(kKey, "1.0", "1.0"));
    // A second store on the same file can only find what the first one saved, so the values must
    // have reached the disk.
    RegistryStore reopened(store.FilePath());
    EXPECT_EQ(reopened.ReadValue(kKey, "1.0EXENameAndPath"), "/opt/lf/lanternfield");
    EXPECT_EQ(reopened.ReadValue(kKey, "1.0"), "1.0");
}

// A stale or planted file where a fixed temporary name would be neither stops a write nor is
// written through; nothing is left beside the store.
TEST(RegistryStoreTest, WritesThroughATemporaryFileOfItsOwn) {
    test::TempFolder sandbox;
    const std::string path = sandbox.MakeFolder("config") + "/registry";
    // A folder at registry.new and a link at registry.tmp occupy the two obvious fixed temporary
    // names; the write must succeed without removing them or writing through the link.
    std::filesystem::create_directory(path + ".new");
    const std::string planted = sandbox.WriteFile("elsewhere", "keep me");
    std::filesystem::create_symlink(planted, path + ".tmp");
    RegistryStore store(path);
    ASSERT_TRUE(store.WriteValue(kKey, "1.0", "1.0"));
    EXPECT_EQ(RegistryStore(path).ReadValue(kKey, "1.0"), "1.0");
    // The link's target keeps its content, so nothing was written through the planted link.
    EXPECT_EQ(test::ReadWholeFile(planted), "keep me");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.path() + "/config")) {
        (void)entry;
        ++entries;
    }
    // Three entries are the store plus the two planted names, so no temporary file remains.
    EXPECT_EQ(entries, 3u);  // the store, the directory and the link
}

TEST(RegistryStoreTest, KeysAndNamesCompareWithoutCase) {
    test::TempFolder sandbox;
    RegistryStore store(sandbox.path() + "/registry");
    ASSERT_TRUE(store.WriteValue(kKey, "1.0EXENameAndPath", "/a"));
    EXPECT_EQ(store.ReadValue("hkey_local_machine\\software\\lanternfield\\webserver",
                              "1.0exenameandpath"),
              "/a");
    // A name that differs only in case replaces the existing value instead of adding a second one.
    ASSERT_TRUE(store.WriteValue(kKey, "1.0EXENAMEANDPATH", "/b"));
    EXPECT_EQ(store.ReadValue(kKey, "1.0EXENameAndPath"), "/b");
}

TEST(RegistryStoreTest, ValuesWithLineBreaksBackslashesAndEqualSignsSurvive) {
    test::TempFolder sandbox;
    RegistryStore store(sandbox.path() + "/registry");
    const std::string awkward = "line one\nline two\r\n\ttab \\ back = equal [x]";
    const std::string awkwardName = "[name=with\\odd\nchars";
    ASSERT_TRUE(store.WriteValue(kKey, awkwardName, awkward));
    ASSERT_TRUE(store.WriteValue(kKey, "after", "plain"));
    // The name and value come back byte for byte, and the value written after them is still found,
    // so the awkward text did not spill into the next entry.
    EXPECT_EQ(store.ReadValue(kKey, awkwardName), awkward);
    EXPECT_EQ(store.ReadValue(kKey, "after"), "plain");
    // One value per line: a forged line in a value cannot add a value of its own.
    ASSERT_TRUE(store.WriteValue(kKey, "forged", "x\n1.0=9.9"));
    EXPECT_FALSE(store.ReadValue(kKey, "1.0").has_value());
}

TEST(RegistryStoreTest, DeleteKeyRemovesSubkeysButNotSiblings) {
    test::TempFolder sandbox;
    RegistryStore store(sandbox.path() + "/registry");
    ASSERT_TRUE(store.WriteValue("SOFTWARE\\Lanternfield\\WebServer", "1.0", "1.0"));
    ASSERT_TRUE(store.WriteValue("SOFTWARE\\Lanternfield\\WebServer\\Sub", "x", "y"));
    // WebServerOther shares WebServer as a prefix without a backslash, so deletion must match
    // whole key segments.
    ASSERT_TRUE(store.WriteValue("SOFTWARE\\Lanternfield\\WebServerOther", "z", "w"));
    ASSERT_TRUE(store.DeleteKey("SOFTWARE\\Lanternfield\\WebServer"));
    EXPECT_FALSE(store.ReadValue("SOFTWARE\\Lanternfield\\WebServer", "1.0").has_value());
    EXPECT_FALSE(store.ReadValue("SOFTWARE\\Lanternfield\\WebServer\\Sub", "x").has_value());
    EXPECT_EQ(store.ReadValue("SOFTWARE\\Lanternfield\\WebServerOther", "z"), "w");
}

TEST(RegistryStoreTest, UnwritableStoreReportsFailure) {
    test::TempFolder sandbox;
    sandbox.WriteFile("blocker", "a file where a folder should be");
    // blocker is a file, so the store's folder cannot be created; the write fails and nothing can
    // be read.
    RegistryStore store(sandbox.path() + "/blocker/registry");
    EXPECT_FALSE(store.WriteValue(kKey, "1.0", "1.0"));
    EXPECT_FALSE(store.ReadValue(kKey, "1.0").has_value());
}

}  // namespace
}  // namespace lf::platform
