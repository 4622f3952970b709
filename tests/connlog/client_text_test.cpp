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
        {"\x80\xff", "\x80\xff"},  // not UTF-8, but nothing a terminal obeys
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
