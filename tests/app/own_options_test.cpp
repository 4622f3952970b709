/*
 * Checks loading and saving of the app's own options file. A missing or damaged file, or a folder
 * at the path, loads the defaults, and a bad or absent value keeps the default for that field.
 * Every saved combination must load back equal, and the HTTPS keys may appear in the file only
 * once HTTPS has been turned on.
 */
#include "app/own_options.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lf {
namespace {

TEST(OwnOptionsTest, MissingOrDamagedFilesGiveTheDefaults) {
    test::TempFolder sandbox;
    // A path whose folders don't exist gives defaults rather than an error.
    EXPECT_FALSE(LoadOwnOptions(sandbox.path() + "/none/options").byteRanges);
    const char* damaged[] = {
        "",
        "ByteRanges=1\n",               // outside any key
        "[Options]\nByteRanges=yes\n",  // not a value we write
        "[Options\nByteRanges=1\n",
        "\x01\xff\xfe[Options]ByteRanges=1",
    };
    for (const char* text : damaged) {
        EXPECT_FALSE(LoadOwnOptions(sandbox.WriteFile("options", text)).byteRanges) << text;
    }
    // A folder at the path is treated like a damaged file and also yields the defaults.
    EXPECT_FALSE(LoadOwnOptions(sandbox.MakeFolder("a folder")).byteRanges);
}

// A field left out here would pass every round trip unchecked.
bool SameOptions(const OwnOptions& a, const OwnOptions& b) {
    return a.byteRanges == b.byteRanges && a.receiveFolder == b.receiveFolder &&
           a.phonePages == b.phonePages && a.folderArchives == b.folderArchives &&
           a.wholeMachineOnAutoStart == b.wholeMachineOnAutoStart &&
           a.systemFileTypes == b.systemFileTypes && a.useHttps == b.useHttps &&
           a.certificateFile == b.certificateFile && a.keyFile == b.keyFile;
}

TEST(OwnOptionsTest, MissingValuesKeepTheirDefaults) {
    test::TempFolder sandbox;
    const OwnOptions defaults;
    EXPECT_TRUE(SameOptions(LoadOwnOptions(sandbox.path() + "/none/options"), defaults));
    // A file written before the newer options existed.
    const OwnOptions old = LoadOwnOptions(sandbox.WriteFile("old", "[Options]\nByteRanges=1\n"));
    EXPECT_TRUE(SameOptions(old, {.byteRanges = true}));
    const OwnOptions one =
        LoadOwnOptions(sandbox.WriteFile("one", "[Options]\nPhonePages=1\nFolderArchives=2\n"));
    // FolderArchives=2 falls back to its default while PhonePages=1 before it still loads, so one
    // bad value spoils only its own field.
    EXPECT_TRUE(SameOptions(one, {.phonePages = true}));
}

TEST(OwnOptionsTest, SavedOptionsLoadAgain) {
    test::TempFolder sandbox;
    // The config folders under this path don't exist yet, so the first save must create them;
    // later cases overwrite the same file, ending with {} to show that saving the defaults leaves
    // none of the earlier values.
    const std::string path = sandbox.path() + "/config/Lanternfield/options";
    const OwnOptions cases[] = {
        {.byteRanges = true},
        {.receiveFolder = "/home/a b/In=box [x]\\y"},
        {.phonePages = true},
        {.folderArchives = true},
        {.wholeMachineOnAutoStart = true},
        {.systemFileTypes = true},
        {.useHttps = true},
        {.useHttps = true, .certificateFile = "/etc/ssl/a b.pem", .keyFile = "/etc/ssl/k=1.key"},
        {.byteRanges = true, .receiveFolder = "/tmp", .phonePages = true, .folderArchives = true},
        {},
    };
    for (const OwnOptions& options : cases) {
        ASSERT_TRUE(SaveOwnOptions(options, path));
        EXPECT_TRUE(SameOptions(LoadOwnOptions(path), options)) << options.receiveFolder;
    }
    // A path through a regular file can't be written, and the save reports this by returning
    // false.
    EXPECT_FALSE(SaveOwnOptions({}, sandbox.WriteFile("file", "x") + "/options"));
}

TEST(OwnOptionsTest, HttpsLeavesNoTraceInTheFileUntilItIsTurnedOn) {
    test::TempFolder sandbox;
    const std::string path = sandbox.path() + "/options";
    ASSERT_TRUE(SaveOwnOptions({.byteRanges = true}, path));
    EXPECT_EQ(test::ReadWholeFile(path).find("Https"), std::string::npos);
    EXPECT_EQ(test::ReadWholeFile(path).find("CertificateFile"), std::string::npos);
    EXPECT_EQ(test::ReadWholeFile(path).find("KeyFile"), std::string::npos);
    // Once on, turning it off again is kept.
    ASSERT_TRUE(SaveOwnOptions({.useHttps = true, .certificateFile = "/c", .keyFile = "/k"}, path));
    ASSERT_TRUE(SaveOwnOptions({}, path));
    EXPECT_TRUE(SameOptions(LoadOwnOptions(path), {}));
}

}  // namespace
}  // namespace lf
