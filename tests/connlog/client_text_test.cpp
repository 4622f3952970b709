#include "connlog/client_text.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(ClientCellTextTest, ShowsControlBytesAsQuestionMarksAndKeepsTheRest) {
    struct Case {
        std::string sent;
        std::string kept;
    };
    const Case cases[] = {
        {"Mozilla/5.0 (X11; Linux x86_64)", "Mozilla/5.0 (X11; Linux x86_64)"},
        {"", ""},
        {"\x1b]52;c;ZXZpbA==\x07\x1b[2J", "?]52;c;ZXZpbA==??[2J"},
        {"a\tb\r\nc\x7f"
         "d",
         "a?b??c?d"},
        {std::string("nul\0byte", 8), "nul?byte"},
        {"Grüße €", "Grüße €"},
        {"\xa0\xff", "\xa0\xff"},  // not UTF-8, but nothing a terminal obeys
        // C1 controls, as UTF-8 characters and as bytes that belong to none (the 8-bit CSI).
        {"a\xc2\x9b"
         "31mb\xc2\x80\xc2\x9f\xc2\xa0",
         "a?31mb??\xc2\xa0"},
        {"\x9b"
         "2J\x80\x9f\xa0",
         "?2J??\xa0"},
        {"\xe2\x82\xac\xe2\x9b", "\xe2\x82\xac\xe2?"},                 // a character cut short
        {"\xc1\x9b\xe0\x82\x80\xed\xa0\x80", "\xc1?\xe0??\xed\xa0?"},  // overlong, surrogate
        {"\xf4\x8f\xbf\xbf\xf4\x90\x80\x80", "\xf4\x8f\xbf\xbf\xf4???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        EXPECT_EQ(ClientCellText(c.sent), c.kept);
    }
}

TEST(ClientCellTextTest, CutsALongTextWhereACharacterBegins) {
    const std::string ascii(kMaxClientCellBytes - 2, 'a');
    struct Case {
        std::string sent;
        size_t keptBytes;
    };
    const Case cases[] = {
        {std::string(kMaxClientCellBytes, 'a'), kMaxClientCellBytes},
        {std::string(65'536, 'a'), kMaxClientCellBytes},
        {ascii + "é" + "tail", kMaxClientCellBytes},  // é fills the last two bytes
        {ascii + "a€tail", kMaxClientCellBytes - 1},  // € would straddle the end
        {ascii + "𝄞tail", kMaxClientCellBytes - 2},   // so would a four-byte character
    };
    for (const Case& c : cases) {
        std::string kept = ClientCellText(c.sent);
        EXPECT_EQ(kept.size(), c.keptBytes);
        EXPECT_EQ(kept, c.sent.substr(0, c.keptBytes));
    }
}

}  // namespace
}  // namespace lf
