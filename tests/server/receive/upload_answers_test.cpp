/*
 * Checks, byte for byte, the HTTP responses sent after uploads against text built here.
 * FormStoredResponse and FormRefusalResponse answer a browser form with an HTML page that lists
 * what each file was stored as, or why it was not, and links back to the folder.
 * FileStoredResponse and UploadRefusalResponse answer a PUT with plain text. Each is checked in
 * English and German, and with phone pages on, only the phone head may change the page.
 */
#include "server/receive/upload_answers.h"

#include <gtest/gtest.h>

#include <string>

#include "server/http/phone_page.h"
#include "tests/support/response_text.h"

namespace lf {
namespace {

using test::GoldenHead;
using test::WithDateNormalised;

constexpr uint64_t kGiB = uint64_t{1} << 30;

// 1.5 GiB free on a 100 GiB file system: 1 GiB of it is kept.
const FolderSpace kRoom{.available = 3 * kGiB / 2, .total = 100 * kGiB};

// The expected HTML response: the shared head carrying the page's byte length, then the page.
std::string Html(const std::string& status, const std::string& page) {
    return GoldenHead(status, {.contentLength = std::to_string(page.size())}) + page;
}

// Like Html, but with a plain UTF-8 text type.
std::string Plain(const std::string& status, const std::string& text) {
    return GoldenHead(status, {.contentLength = std::to_string(text.size()),
                               .contentType = "text/plain; charset=utf-8"}) +
           text;
}

// Every form answer's page: the title twice, the middle part, then the link back to "/sub/", the
// folder passed to the responses.
std::string Page(const std::string& title, const std::string& middle, const std::string& back) {
    return "<!DOCTYPE html><HTML><HEAD><META CHARSET=\"utf-8\"><TITLE>" + title +
           "</TITLE></HEAD><BODY><H1>" + title + "</H1>" + middle + "<P><A HREF=\"/sub/\">" + back +
           "</A></P></BODY></HTML>";
}

std::string List(const std::string& items) {
    return "<UL STYLE=\"overflow-wrap:anywhere;word-break:break-word\">" + items + "</UL>";
}

// Both stored under other names. The second shows that a name with < and > is escaped in the page.
const FormOutcome kTwoStored{.stored = {{"a.txt", "a (2).txt"}, {"<b>.txt", "_b_.txt"}},
                             .notStored = {}};
// One file stored, the next refused for lack of room.
const FormOutcome kOneOfTwo{.stored = {{"a.txt", "a.txt"}},
                            .notStored = {{"big.mov", NotStoredFile::Why::NoRoom}}};
// Besides the named files, 3 files with no name kept appear only as a count.
const FormOutcome kOverTheBound{.stored = {{"a.txt", "a.txt"}},
                                .notStored = {{"b.txt", NotStoredFile::Why::OverBound}},
                                .unnamedNotStored = 3};
const FormOutcome kNone{};

// Every page after a form, in both languages: what each file became, and the link back.
TEST(UploadAnswersTest, FormPagesNameEveryFileInBothLanguages) {
    // The 1.50 GB free and 1.00 GB kept come from kRoom: the reserve of a 100 GiB file system is
    // its 1 GiB cap.
    const std::string roomEnglish =
        "There is not enough free space. The receive folder's file system has 1.50 GB free; this "
        "computer always keeps min(1 GiB, 5 % of the file system's size) of it free, here 1.00 "
        "GB, with every file being received counted together.";
    const std::string roomGerman =
        "Es ist nicht genug freier Platz da. Das Dateisystem des Empfangsordners hat 1.50 GB "
        "frei; dieser Computer hält davon immer min(1 GiB, 5 % der Größe des Dateisystems) frei, "
        "hier 1.00 GB, alle Dateien im Empfang zusammengerechnet.";
    // NoRoomLeft answers 507, TooLarge 413 and BadBody 400. A refusal without FolderSpace states
    // the rule without numbers.
    const struct Case {
        const char* what;
        Response response;
        std::string expected;
    } cases[] = {
        {"all stored", FormStoredResponse(kTwoStored, "/sub/", UiLanguage::English, false),
         Html("200 OK",
              Page("Files received",
                   List("<LI>a.txt &rarr; stored as <B>a (2).txt</B></LI><LI>&lt;b&gt;.txt "
                        "&rarr; stored as <B>_b_.txt</B></LI>"),
                   "Back to the folder"))},
        {"all stored, German", FormStoredResponse(kTwoStored, "/sub/", UiLanguage::German, false),
         Html("200 OK",
              Page("Dateien empfangen",
                   List("<LI>a.txt &rarr; gespeichert als <B>a (2).txt</B></LI><LI>&lt;b&gt;.txt "
                        "&rarr; gespeichert als <B>_b_.txt</B></LI>"),
                   "Zurück zum Ordner"))},
        {"over the bound", FormStoredResponse(kOverTheBound, "/sub/", UiLanguage::English, false),
         Html("200 OK",
              Page("Not every file was stored",
                   List("<LI>a.txt &rarr; stored as <B>a.txt</B></LI><LI>b.txt &rarr; <B>not "
                        "stored</B>: a form brings at most 1000 files</LI><LI>3 more files not "
                        "stored.</LI>"),
                   "Back to the folder"))},
        {"over the bound, German",
         FormStoredResponse(kOverTheBound, "/sub/", UiLanguage::German, false),
         Html("200 OK",
              Page("Nicht jede Datei wurde gespeichert",
                   List("<LI>a.txt &rarr; gespeichert als <B>a.txt</B></LI><LI>b.txt &rarr; "
                        "<B>nicht gespeichert</B>: Ein Formular bringt höchstens 1000 "
                        "Dateien</LI><LI>3 weitere Dateien nicht gespeichert.</LI>"),
                   "Zurück zum Ordner"))},
        {"nothing chosen", FormStoredResponse(kNone, "/sub/", UiLanguage::English, false),
         Html("200 OK", Page("No file chosen", "<P>Choose one or more files, then press Send.</P>",
                             "Back to the folder"))},
        {"nothing chosen, German", FormStoredResponse(kNone, "/sub/", UiLanguage::German, false),
         Html("200 OK",
              Page("Keine Datei gewählt",
                   "<P>Wählen Sie eine oder mehrere Dateien und drücken Sie dann Senden.</P>",
                   "Zurück zum Ordner"))},
        {"the disk full on the second file",
         FormRefusalResponse({UploadRefusal::NoRoomLeft, kRoom}, kOneOfTwo, "/sub/",
                             UiLanguage::English, false),
         Html("507 Insufficient Storage",
              Page("Sending stopped",
                   "<P>" + roomEnglish + "</P>" +
                       List("<LI>a.txt &rarr; stored as <B>a.txt</B></LI><LI>big.mov &rarr; "
                            "<B>not stored</B>: not enough free space</LI>"),
                   "Back to the folder"))},
        {"the disk full on the second file, German",
         FormRefusalResponse({UploadRefusal::NoRoomLeft, kRoom}, kOneOfTwo, "/sub/",
                             UiLanguage::German, false),
         Html("507 Insufficient Storage",
              Page("Senden abgebrochen",
                   "<P>" + roomGerman + "</P>" +
                       List("<LI>a.txt &rarr; gespeichert als <B>a.txt</B></LI><LI>big.mov "
                            "&rarr; <B>nicht gespeichert</B>: Zu wenig freier Platz</LI>"),
                   "Zurück zum Ordner"))},
        {"too large before any file",
         FormRefusalResponse({UploadRefusal::TooLarge, kRoom}, kNone, "/sub/", UiLanguage::English,
                             false),
         Html("413 Request Entity Too Large",
              Page("Sending stopped",
                   "<P>" + roomEnglish + "</P>" + List("<LI>No file was stored.</LI>"),
                   "Back to the folder"))},
        {"too large before any file, German",
         FormRefusalResponse({UploadRefusal::TooLarge, kRoom}, kNone, "/sub/", UiLanguage::German,
                             false),
         Html("413 Request Entity Too Large",
              Page("Senden abgebrochen",
                   "<P>" + roomGerman + "</P>" + List("<LI>Es wurde keine Datei gespeichert.</LI>"),
                   "Zurück zum Ordner"))},
        {"no room, the file system unreadable",
         FormRefusalResponse({UploadRefusal::NoRoomLeft}, kNone, "/sub/", UiLanguage::English,
                             false),
         Html("507 Insufficient Storage",
              Page("Sending stopped",
                   "<P>There is not enough free space. This computer always keeps min(1 GiB, 5 % "
                   "of the file system's size) of the receive folder's file system free, with "
                   "every file being received counted together.</P>" +
                       List("<LI>No file was stored.</LI>"),
                   "Back to the folder"))},
        {"cut short",
         FormRefusalResponse({UploadRefusal::BadBody},
                             {.stored = {}, .notStored = {{"x.jpg", NotStoredFile::Why::CutShort}}},
                             "/sub/", UiLanguage::English, false),
         Html("400 Bad Request",
              Page("Sending stopped",
                   "<P>The request's body could not be read: its length or framing is missing or "
                   "broken.</P>" +
                       List("<LI>x.jpg &rarr; <B>not stored</B>: it did not arrive whole</LI>"),
                   "Back to the folder"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The response is compared after WithDateNormalised.
        EXPECT_EQ(WithDateNormalised(c.response.text), c.expected);
        // headLength must point just past the blank line that ends the head.
        EXPECT_EQ(c.response.headLength,
                  static_cast<int64_t>(c.response.text.find("\r\n\r\n") + 4));
    }
}

// A PUT names its one file, stored or not, and why not.
TEST(UploadAnswersTest, PutAnswersNameTheirFile) {
    // A stored PUT answers 201 with the stored name. A refused name shows its newline as '?', and
    // an empty name gives no "Not stored" line.
    const struct Case {
        const char* what;
        Response response;
        std::string expected;
    } cases[] = {
        {"stored", FileStoredResponse("a (2).txt", UiLanguage::English),
         Plain("201 Created", "Stored as: a (2).txt\n")},
        {"no room",
         UploadRefusalResponse({UploadRefusal::NoRoomLeft, kRoom}, "a\n.txt", UiLanguage::English),
         Plain("507 Insufficient Storage",
               "Not stored: a?.txt\nThere is not enough free space. The receive folder's file "
               "system has 1.50 GB free; this computer always keeps min(1 GiB, 5 % of the file "
               "system's size) of it free, here 1.00 GB, with every file being received counted "
               "together.\n")},
        {"no room, German",
         UploadRefusalResponse({UploadRefusal::TooLarge, kRoom}, "a.txt", UiLanguage::German),
         Plain("413 Request Entity Too Large",
               "Nicht gespeichert: a.txt\nEs ist nicht genug freier Platz da. Das Dateisystem "
               "des Empfangsordners hat 1.50 GB frei; dieser Computer hält davon immer min(1 "
               "GiB, 5 % der Größe des Dateisystems) frei, hier 1.00 GB, alle Dateien im Empfang "
               "zusammengerechnet.\n")},
        {"not a form: no name",
         UploadRefusalResponse({UploadRefusal::BadBody}, "", UiLanguage::English),
         Plain("400 Bad Request",
               "The request's body could not be read: its length or framing is missing or "
               "broken.\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithDateNormalised(c.response.text), c.expected);
    }
}

// With phone pages the page gains the phone head and nothing else.
TEST(UploadAnswersTest, PhonePagesAddOnlyThePhoneHead) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        const std::string plain = FormStoredResponse(kOneOfTwo, "/", language, false).text;
        const std::string fitted = FormStoredResponse(kOneOfTwo, "/", language, true).text;
        // The body begins after the blank line.
        const size_t body = plain.find("\r\n\r\n") + 4;
        // With phone pages on, the body is exactly PageForPhones of the plain body, and
        // kPhonePageHead follows <HEAD> directly.
        EXPECT_EQ(fitted.substr(fitted.find("\r\n\r\n") + 4), PageForPhones(plain.substr(body)));
        EXPECT_NE(fitted.find(std::string("<HEAD>") + std::string(kPhonePageHead)),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace lf
