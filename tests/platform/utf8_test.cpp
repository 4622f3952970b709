/*
 * Checks HoldsMultiByteUtf8, which is true only for well-formed UTF-8 that holds at least one
 * character of several bytes. When a cut is allowed, a sequence left incomplete at the very end
 * still passes, but only if an earlier character of several bytes was seen.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lf::platform {
namespace {

TEST(Utf8Test, MultiByteTextWithoutFaultsCounts) {
    struct Case {
        std::string text;
        // True when the text is a block that ends inside the file, so a sequence cut at its end
        // may go on in the next block.
        bool cutAllowed;
        bool expected;
        const char* what;
    };
    const Case cases[] = {
        {"plain ASCII", true, false, "no character of several bytes"},
        {"", true, false, "nothing"},
        {"K\xC3\xA4se", false, true, "two bytes"},
        {"\xE2\x82\xAC 5", false, true, "three bytes"},
        {"\xF0\x9F\x98\x80", false, true, "four bytes"},
        {"K\xE4se", true, false, "Latin-1"},
        {"\xC3\xA4 \xFF", true, false, "a good character, then a bad byte"},
        {"\xC0\xAF", true, false, "overlong"},
        {"\xE0\x80\xAF", true, false, "overlong of three bytes"},
        {"\xED\xA0\x80", true, false, "encoded surrogate"},
        {"\xF4\x90\x80\x80", true, false, "beyond U+10FFFF"},
        {"\x80", true, false, "a lone continuation byte"},
        {"\xC3\xA4\xE2\x82", true, true, "cut at the block's end, inside the file"},
        {"\xC3\xA4\xE2\x82", false, false, "cut at the file's end"},
        {"\xC3\xA4\xE2\x28", true, false, "broken before the end"},
        {"abc\xE2", true, false, "cut, but nothing of several bytes before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HoldsMultiByteUtf8(c.text, c.cutAllowed), c.expected);
    }
}

}  // namespace
}  // namespace lf::platform
