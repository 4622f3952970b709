#include "connlog/log_format.h"

#include <gtest/gtest.h>

#include "connlog/log_client_name.h"

namespace lf {
namespace {

// The settings' default line format, as stored (backslash sequences as typed).
constexpr const char* kDefaultFormat =
    "\\r\\n[%DAT]   %CIP (%CIPR)   %RC   %FR   %UA   %R   %E   %T";

// Each field gets a distinct value, so an expected entry shows which token picked which field; the
// cases below depend on these exact strings.
LogFields SampleFields() {
    LogFields fields;
    fields.dateTime = "2024-05-01 12:00:00";
    fields.clientAddress = "127.0.0.1";
    fields.clientName = "localhost";
    fields.responseCode = "200 OK";
    fields.fileRequested = "/index.html";
    fields.userAgent = "curl/8.0";
    fields.referrer = "http://ref/";
    fields.elapsed = "12 ms";
    fields.transferred = "1.5 KB";
    return fields;
}

TEST(LogFormatTest, ExpandsTokensAndEscapes) {
    struct Case {
        const char* description;
        std::string format;
        std::string entry;
    };
    // In these literals every typed backslash is doubled, so "\\r" in a format is the two
    // characters backslash and r. The "longer token first" case shows that %CIPRC is read as %CIPR
    // followed by a plain C, and %RCIP as %RC followed by IP.
    const Case cases[] = {
        {"default format", kDefaultFormat,
         "\r\n[2024-05-01 12:00:00]   127.0.0.1 (localhost)   200 OK   /index.html   curl/8.0   "
         "http://ref/   12 ms   1.5 KB"},
        {"every token once", "%DAT|%CIP|%CIPR|%RC|%FR|%UA|%R|%E|%T",
         "2024-05-01 12:00:00|127.0.0.1|localhost|200 OK|/index.html|curl/8.0|http://ref/|12 ms|"
         "1.5 KB"},
        {"no tokens", "plain text", "plain text"},
        {"empty format", "", ""},
        {"repeated tokens", "%RC%RC %R%R %CIP%CIPR%CIP",
         "200 OK200 OK http://ref/http://ref/ 127.0.0.1localhost127.0.0.1"},
        {"longer token first", "%CIPRC %RCIP", "localhostC 200 OKIP"},
        {"case-sensitive", "%dat %Cip %rc %e", "%dat %Cip %rc %e"},
        {"lone percent signs", "100% %% %", "100% %% %"},
        {"percent before a token", "%%DAT%", "%2024-05-01 12:00:00%"},
        {"escaped line break", "a\\r\\nb", "a\r\nb"},
        {"escaped backslash then r", "\\\\r", "\\r"},
        {"escaped backslash then n", "x\\\\n", "x\\n"},
        {"two escaped backslashes", "\\\\\\\\", "\\\\"},
        {"backslash then escaped line feed", "\\\\\\n", "\\\n"},
        {"other sequences stay as typed", "C:\\temp\\log \\t \\", "C:\\temp\\log \\t \\"},
        {"trailing lone backslash", "%T\\", "1.5 KB\\"},
        {"escape next to a token", "\\r%E\\n", "\r12 ms\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Each case gets fresh sample fields, so no case can see another case's changes.
        EXPECT_EQ(FormatLogEntry(c.format, SampleFields()), c.entry);
    }
}

TEST(LogFormatTest, FieldValuesAreNotSearchedForTokens) {
    LogFields fields = SampleFields();
    fields.referrer = "http://x/%E2%82%AC";
    fields.fileRequested = "/a%20b%RC%T\\r\\n";
    fields.userAgent = "%DAT";
    fields.responseCode = "%";  // a percent before the next token's text is no token either
    // Inserted values are not read again. The user agent "%DAT" stays as it is, and %RCIP gives
    // the response code "%" followed by the plain text IP, which together make "%IP" rather than a
    // new token.
    EXPECT_EQ(FormatLogEntry("%UA %FR %R %RCIP", fields),
              "%DAT /a%20b%RC%T\\r\\n http://x/%E2%82%AC %IP");
}

TEST(LogFormatTest, EmptyFieldsLeaveTheSeparators) {
    // Traced through the default format: "\r\n[" and "]", then three spaces and " (" give four
    // spaces before "(". After ")" come six separators of three spaces each, one before each of
    // %RC, %FR, %UA, %R, %E and %T, which makes 18 spaces.
    EXPECT_EQ(FormatLogEntry(kDefaultFormat, LogFields{}),
              "\r\n[]    ()" + std::string(6 * 3, ' '));
}

TEST(LogFormatTest, EscapesAloneFollowTheirOrder) {
    // Typed, this input is \\r\\n\r\n. Each escaped backslash becomes one backslash followed by a
    // plain r or n, while the last two sequences become CR and LF.
    EXPECT_EQ(ExpandLogEscapes("\\\\r\\\\n\\r\\n"), "\\r\\n\r\n");
    EXPECT_EQ(ExpandLogEscapes("\\"), "\\");
    // Three typed backslashes are one escaped pair plus a lone trailing backslash, which is kept,
    // so the result has two backslashes.
    EXPECT_EQ(ExpandLogEscapes("\\\\\\"), "\\\\");
}

std::optional<std::string> NoName(uint32_t) {
    return std::nullopt;
}
std::optional<std::string> SomeName(uint32_t address) {
    return address == 0x7F000001 ? std::optional<std::string>("loopback.test") : std::nullopt;
}
// Records a test failure if it is ever called, so the last check below proves that the look-up is
// skipped entirely.
std::optional<std::string> MustNotBeAsked(uint32_t) {
    ADD_FAILURE() << "looked up although reverse resolution is off";
    return std::nullopt;
}

// With the second argument false, the function looks the address up and uses the name, or the
// unknown marker in the given language when there is none. With true it returns an empty text
// without asking.
TEST(LogClientNameTest, LooksUpAfreshOrSaysUnknown) {
    EXPECT_EQ(LogClientName(0x7F000001, false, UiLanguage::English, &SomeName), "loopback.test");
    EXPECT_EQ(LogClientName(0x7F000001, false, UiLanguage::German, &SomeName), "loopback.test");
    EXPECT_EQ(LogClientName(0x0A000001, false, UiLanguage::English, &NoName), "_Unknown_");
    EXPECT_EQ(LogClientName(0x0A000001, false, UiLanguage::German, &NoName), "_Unbekannt_");
    EXPECT_EQ(LogClientName(0x7F000001, true, UiLanguage::English, &MustNotBeAsked), "");
}

}  // namespace
}  // namespace lf
