#include "app/own_options.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lf {
namespace {

TEST(OwnOptionsTest, MissingOrDamagedFilesGiveTheDefaults) {
    test::TempFolder sandbox;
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
    EXPECT_FALSE(LoadOwnOptions(sandbox.MakeFolder("a folder")).byteRanges);
}

TEST(OwnOptionsTest, SavedOptionsLoadAgain) {
    test::TempFolder sandbox;
    const std::string path = sandbox.path() + "/config/Lanternfield/options";
    ASSERT_TRUE(SaveOwnOptions({.byteRanges = true}, path));
    EXPECT_TRUE(LoadOwnOptions(path).byteRanges);
    ASSERT_TRUE(SaveOwnOptions({.byteRanges = false}, path));
    EXPECT_FALSE(LoadOwnOptions(path).byteRanges);
    EXPECT_FALSE(SaveOwnOptions({}, sandbox.WriteFile("file", "x") + "/options"));
}

}  // namespace
}  // namespace lf
