// Receiving files over loopback: the exact answers, the files they leave in the inbox, and the
// uploads that end early leaving nothing.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "connlog/row_columns.h"
#include "connlog/value_format.h"
#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "server/auth/digest_auth.h"
#include "server/receive/upload_sinks.h"
#include "support/response_text.h"

namespace lf::test {
namespace {

using namespace std::chrono_literals;

// Loops because send may take only part of the bytes. The ASSERT inside this void helper returns
// from the helper alone, so a caller that must stop has to check HasFatalFailure.
void SendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ASSERT_GT(sent, 0);
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

// Expected head of a text/plain answer whose body is `length` bytes. Tests compare it with answers
// passed through WithDateNormalised.
std::string PlainHead(const std::string& status, size_t length) {
    return GoldenHead(status, {.contentLength = std::to_string(length),
                               .contentType = "text/plain; charset=utf-8"});
}

// kStopped and kReceived are the form pages' titles. kList is the opening tag of the list of
// files, which FormPage closes with </UL>.
constexpr const char* kStopped = "Sending stopped";
constexpr const char* kReceived = "Files received";
constexpr const char* kList = "<UL STYLE=\"overflow-wrap:anywhere;word-break:break-word\">";

// A file system of 1 TiB (1 GiB kept) with 1.5 GiB free, and the words a refusal for room has
// for it.
std::optional<FolderSpace> RoomOfATebibyte(const std::string&) {
    // 3 << 29 bytes is 1.5 GiB free out of 1 << 40 total. Per the refusal text, 5 % of 1 TiB is
    // more than 1 GiB, so the kept part is 1 GiB, leaving 0.5 GiB above it.
    return FolderSpace{.available = 3ull << 29, .total = 1ull << 40};
}
// The 1.50 GB and 1.00 GB in the text are the 1.5 GiB free and the 1 GiB kept that RoomOfATebibyte
// reports.
constexpr const char* kNoRoomOfATebibyte =
    "There is not enough free space. The receive folder's file system has 1.50 GB free; this "
    "computer always keeps min(1 GiB, 5 % of the file system's size) of it free, here 1.00 GB, "
    "with every file being received counted together.\n";

// The page answering a form: its title, what comes between the heading and the end of the
// list of files, and the link back.
std::string FormPage(const std::string& status, const std::string& title, const std::string& middle,
                     const std::string& back) {
    // The page is built first so that its size can go into Content-Length. The title appears in
    // both TITLE and H1. Because </UL> follows `middle`, the middle part must open the list with
    // kList.
    const std::string page = "<!DOCTYPE html><HTML><HEAD><META CHARSET=\"utf-8\"><TITLE>" + title +
                             "</TITLE></HEAD><BODY><H1>" + title + "</H1>" + middle +
                             "</UL><P><A HREF=\"" + back +
                             "\">Back to the folder</A></P></BODY></HTML>";
    return GoldenHead(status, {.contentLength = std::to_string(page.size())}) + page;
}

// A form's file part: its head and its bytes, without the delimiter after it.
std::string FilePart(const std::string& fileName, const std::string& bytes) {
    // Uses boundary b and field f to match FormRequest's Content-Type. The trailing CRLF starts
    // the next delimiter, so the caller appends "--b" for another part or "--b--" to end the form.
    return "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"" + fileName +
           "\"\r\n\r\n" + bytes + "\r\n";
}

// Content-Length is the exact size of the body, so a body that stops inside a part is still a
// whole request on the wire. Only the multipart framing within it ends early.
std::string FormRequest(const std::string& body) {
    return "POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Reads until the end of a response head (at most timeoutMs): "100 Continue", or the answer's head
// with what followed it.
std::string ReadHead(int socket, int timeoutMs) {
    std::string head;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Stops at the first blank line. Bytes after it stay in the result, which is how UploadAtOnce
    // catches an answer that came in the same read as its 100 Continue.
    while (head.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd watched{socket, POLLIN, 0};
        // Polls in 100 ms steps so the deadline is checked again even while nothing arrives.
        if (::poll(&watched, 1, 100) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        // A close or an error ends the wait with whatever came.
        if (got <= 0) {
            break;
        }
        head.append(buffer, static_cast<size_t>(got));
    }
    return head;
}

struct UploadsOutcome {
    // Counts per connection: 201 is stored, 507 (or an empty answer after a Continue) is refused,
    // and anything else is other and also fails the test.
    int stored = 0, refused = 0, other = 0;
};

// `count` PUTs of `length` bytes from two addresses, each asking for "100 Continue": every one is
// admitted (or refused) before any body byte is sent.
UploadsOutcome UploadAtOnce(uint16_t port, int count, size_t length) {
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i) {
        const int socket = ConnectLoopback(port, FromAddress(i % 2 == 0 ? 0x7F000001 : 0x7F000002));
        EXPECT_GE(socket, 0);
        // Only the head is sent here. The server must decide on each upload from its
        // Content-Length before any body byte arrives.
        SendAll(socket, "PUT /upload" + std::to_string(i) + ".bin HTTP/1.1\r\nContent-Length: " +
                            std::to_string(length) + "\r\nExpect: 100-continue\r\n\r\n");
        sockets.push_back(socket);
    }
    UploadsOutcome outcome;
    std::vector<std::pair<int, std::string>> continued;  // and what came after the "100"
    for (int socket : sockets) {
        // Heads are read in connection order, up to 30 s each. A later connection's answer waits
        // in its socket meanwhile.
        const std::string head = ReadHead(socket, 30000);
        constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        if (head.starts_with(kContinue)) {
            // A refusal may follow the "100" at once (its file found no room).
            continued.emplace_back(socket, head.substr(kContinue.size()));
            continue;
        }
        // Refused at the head: no Continue was sent, so this connection never gets a body.
        if (head.starts_with("HTTP/1.1 507 Insufficient Storage\r\n")) {
            ++outcome.refused;
        } else {
            ADD_FAILURE() << head;
            ++outcome.other;
        }
        ::close(socket);
    }
    // Bodies go out only after every head has been answered, so every admission is decided before
    // any upload data is written.
    const std::string body(length, 'b');
    for (const auto& [socket, early] : continued) {
        // A connection whose Continue was already followed by an answer gets no body.
        if (early.empty()) {
            SendAll(socket, body);
        }
    }
    for (const auto& [socket, early] : continued) {
        // `early` holds the bytes read past the Continue, so the answer is rebuilt whole before it
        // is matched.
        const std::string answer = early + ReadUntilClosed(socket, 30000);
        if (answer.starts_with("HTTP/1.1 201 Created\r\n")) {
            ++outcome.stored;
        } else if (answer.starts_with("HTTP/1.1 507 Insufficient Storage\r\n") || answer.empty()) {
            // A refusal mid-body lingers for the rest of the body a bounded while; on a slow
            // (sanitized, busy) machine that can run out before this client reads, and the
            // reset then takes the answer. A stored file is never lost so: its body was read.
            ++outcome.refused;
        } else {
            ADD_FAILURE() << answer;
            ++outcome.other;
        }
        ::close(socket);
    }
    return outcome;
}

class ReceivingTest : public ServerFixture {
protected:
    // Creates the inbox inside the served folder and records its path in `inbox` before serving
    // starts. The options are taken by value, so the caller's copy keeps no receive folder.
    void StartReceiving(ServingOptions options, std::chrono::milliseconds timeout = 60s) {
        inbox = folder.MakeFolder("inbox");
        options.receiveFolder = inbox;
        StartServing(std::move(options), timeout);
    }
    void StartReceiving() { StartReceiving(DefaultOptions()); }

    // Waits until the connection's row shows it receiving `bytes` (at most 10 s).
    void WaitUntilReceived(uint64_t bytes) {
        // Polls row 1's transferred cell every 10 ms, up to 1000 times, and compares the text as
        // the list formats it.
        for (int i = 0; i < 1000 && list.Cell(1, kColumnTransferred) != FormatByteSize(bytes);
             ++i) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(list.Cell(1, kColumnTransferred), FormatByteSize(bytes));
    }

    // Path of the receive folder, set by StartReceiving or directly by a test.
    std::string inbox;
};

TEST_F(ReceivingTest, WithReceivingOffPutAndPostGetTheUsual501) {
    // Serving with the default options gives no receive folder, so uploads are off.
    StartServing(DefaultOptions());
    const std::string notImplemented =
        GoldenHead("501 Not Implemented") +
        "<HTML><HEAD><TITLE>501 Not Implemented</TITLE></HEAD><BODY>The request sent by your "
        "browser was not understood. The method is not implemented.</BODY></HTML>";
    // A PUT with a body, a PUT waiting on 100 Continue, and an empty form POST all get the same
    // page. The exact match also shows that the Expect case gets no 100 first.
    const char* requests[] = {
        "PUT /a.txt HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc",
        "PUT /a.txt HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: "
        "0\r\n\r\n",
    };
    size_t count = 0;
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        EXPECT_EQ(WithDateNormalised(Exchange(port, request)), notImplemented);
        // `count` is the running number of finished connections; each request adds one.
        auto done = WaitForFinished(++count);
        ASSERT_EQ(done.size(), count);
        EXPECT_EQ(done.back().responseCode, "501 Not Implemented");
        EXPECT_EQ(done.back().fileRequested, "");
    }
    // Nothing was written anywhere in the served folder.
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{});
}

TEST_F(ReceivingTest, PutStoresTheBodyUnderTheNextFreeName) {
    StartReceiving();
    // Creating inbox/a.txt after serving starts is what gives the "taken name" case " (2)" before
    // the extension.
    folder.WriteFile("inbox/a.txt", "old");
    // One request per case, each on its own connection. The last path segment, percent-decoded,
    // names the file, so /dir/b%20c.txt becomes "b c.txt". Chunk extensions and trailers are
    // dropped while a 0 byte in the data is kept. Bytes past Content-Length are not stored. A path
    // without a name falls back to "file".
    struct Case {
        const char* name;
        std::string request;
        std::string stored;
        std::string contents;
    } cases[] = {
        {"length", "PUT /dir/b%20c.txt HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "b c.txt",
         "hello"},
        {"taken name", "PUT /a.txt HTTP/1.1\r\nContent-Length: 3\r\n\r\nnew", "a (2).txt", "new"},
        {"chunked",
         "PUT /c.bin HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n1;x=y\r\n" +
             std::string(1, '\0') + "\r\n0\r\nTrailer: t\r\n\r\n",
         "c.bin", std::string("abc\0", 4)},
        {"bytes beyond the length", "PUT /d HTTP/1.1\r\nContent-Length: 2\r\n\r\nxyz", "d", "xy"},
        {"empty body", "PUT /e.txt HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "e.txt", ""},
        {"no name", "PUT / HTTP/1.1\r\nContent-Length: 1\r\n\r\nz", "file", "z"},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer's body names the stored file on one line that ends in a newline.
        const std::string body = "Stored as: " + c.stored + "\n";
        EXPECT_EQ(WithDateNormalised(Exchange(port, c.request)),
                  PlainHead("201 Created", body.size()) + body);
        EXPECT_EQ(ReadWholeFile(inbox + "/" + c.stored), c.contents);
        auto done = WaitForFinished(++count);
        ASSERT_EQ(done.size(), count);
        EXPECT_EQ(done.back().responseCode, "201 Created");
        EXPECT_EQ(StatusText(done.back().end), "Done");
        // The row's requested-file text carries " -> " and then the stored name.
        EXPECT_NE(done.back().fileRequested.find(" -> " + c.stored), std::string::npos);
    }
    // One file per case, plus the a.txt written before the cases.
    EXPECT_EQ(NamesIn(inbox).size(), std::size(cases) + 1);
}

TEST_F(ReceivingTest, ExpectContinueGetsItsContinueBeforeTheBody) {
    StartReceiving();
    int socket = ConnectLoopback(port);
    ASSERT_GE(socket, 0);
    SendAll(socket, "PUT /x.txt HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n");
    char buffer[64];
    // The first bytes must be exactly the interim 100 response; the body goes out only after it.
    ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), "HTTP/1.1 100 Continue\r\n\r\n");
    SendAll(socket, "body");
    std::string rest = ReadUntilClosed(socket, 10000);
    ::close(socket);
    // 17 is the length of "Stored as: x.txt\n": 11 + 5 + 1.
    EXPECT_EQ(WithDateNormalised(rest), PlainHead("201 Created", 17) + "Stored as: x.txt\n");
    EXPECT_EQ(ReadWholeFile(inbox + "/x.txt"), "body");
}

TEST_F(ReceivingTest, RefusalsComeBeforeTheBodyAndLeaveNothing) {
    ServingOptions options = DefaultOptions();
    // Every upload of a known length is measured against 1.5 GiB free out of 1 TiB.
    inboxSpace = RoomOfATebibyte;
    StartReceiving(options);
    const std::string badBody =
        "The request's body could not be read: its length or framing is missing or broken.\n";
    const std::string tooLarge = std::string("Not stored: big\n") + kNoRoomOfATebibyte;
    const std::string badPut = "Not stored: a\n" + badBody;
    // Each refusal comes from the head or the framing, before any file is created. A 9e18-byte
    // length gets 413 with the space text. A bad, doubled or unreadable length or chunk size gets
    // 400 naming the file. A form without a boundary names no file. A form whose 10 bytes stop
    // inside its first part gets its page.
    struct Case {
        const char* name;
        const char* request;
        std::string expected;
    } cases[] = {
        {"length over the free space",
         "PUT /big HTTP/1.1\r\nContent-Length: 9000000000000000000\r\nExpect: "
         "100-continue\r\n\r\n",
         PlainHead("413 Request Entity Too Large", tooLarge.size()) + tooLarge},
        {"bad length", "PUT /a HTTP/1.1\r\nContent-Length: 3x\r\n\r\nabc",
         PlainHead("400 Bad Request", badPut.size()) + badPut},
        {"two lengths", "PUT /a HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabc",
         PlainHead("400 Bad Request", badPut.size()) + badPut},
        {"bad chunk", "PUT /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         PlainHead("400 Bad Request", badPut.size()) + badPut},
        {"form without boundary",
         "POST / HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n\r\n",
         PlainHead("400 Bad Request", badBody.size()) + badBody},
        {"form cut short",
         "POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
         "Content-Length: 10\r\n\r\n--b\r\nxxxxx",
         FormPage("400 Bad Request", kStopped,
                  "<P>The request's body could not be read: its length or framing is missing or "
                  "broken.</P>" +
                      std::string(kList) + "<LI>No file was stored.</LI>",
                  "/")},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithDateNormalised(Exchange(port, c.request)), c.expected);
        WaitForFinished(++count);
        // Checked after every case, so no partial file is left behind by any of them.
        EXPECT_EQ(NamesIn(inbox), std::set<std::string>{});
    }
}

// A body without a length that runs into the reserve is stopped and removed.
TEST_F(ReceivingTest, BodiesThatRunIntoTheReserveAreRemovedWith507) {
    // 1 MiB free out of 1 TiB is already below the 1 GiB kept, so the first chunk of data runs
    // into the reserve.
    inboxSpace = [](const std::string&) {
        return std::optional<FolderSpace>(FolderSpace{.available = 1 << 20, .total = 1ull << 40});
    };
    StartReceiving();
    const std::string noRoom =
        "There is not enough free space. The receive folder's file system has 1.00 MB free; this "
        "computer always keeps min(1 GiB, 5 % of the file system's size) of it free, here 1.00 "
        "GB, with every file being received counted together.\n";
    const std::string tooLarge = "Not stored: a\n" + noRoom;
    // 4f is the hex chunk size of this 79-byte form. noRoom without its final newline becomes the
    // page's paragraph.
    const std::string form =
        "--b\r\nContent-Disposition: form-data; name=\"f\"; "
        "filename=\"f.txt\"\r\n\r\nabc\r\n--b--\r\n";
    // Both bodies are chunked, so no size is known before data arrives. The refusal comes mid-body
    // as 507: plain text for the PUT, and for the form a page naming f.txt as not stored.
    const struct {
        std::string request, expected;
    } cases[] = {
        {"PUT /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         PlainHead("507 Insufficient Storage", tooLarge.size()) + tooLarge},
        {"POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
         "Transfer-Encoding: chunked\r\n\r\n4f\r\n" +
             form + "\r\n0\r\n\r\n",
         FormPage("507 Insufficient Storage", kStopped,
                  "<P>" + noRoom.substr(0, noRoom.size() - 1) + "</P>" + kList +
                      "<LI>f.txt &rarr; <B>not stored</B>: not enough free space</LI>",
                  "/")},
    };
    size_t count = 0;
    for (const auto& [request, expected] : cases) {
        SCOPED_TRACE(request);
        EXPECT_EQ(WithDateNormalised(Exchange(port, request)), expected);
        auto done = WaitForFinished(++count);
        ASSERT_EQ(done.size(), count);
        EXPECT_EQ(done.back().responseCode, "507 Insufficient Storage");
        EXPECT_EQ(NamesIn(inbox), std::set<std::string>{});
    }
}

// Uploads at once into a small disk: those that fit the room above the reserve are stored, the
// others refused with 507 before their bodies, and the reserve stays free.
TEST_F(ReceivingTest, ManyUploadsAtOnceLeaveTheReserveIntact) {
    // kMiB is 1 MiB; the 100 MiB disk and the 5 MiB reserve are counted in it.
    constexpr uint64_t kMiB = 1 << 20;
    // A 100 MiB disk (5 MiB reserve) with 20 MiB free but for what the inbox takes, and half an
    // upload more for what the file system keeps beside the files' blocks.
    constexpr uint64_t kFree = 20 * kMiB + 128 * 1024;
    // Free space shrinks by what the inbox already takes, as it would on a real disk.
    inboxSpace = [](const std::string& folder) {
        const uint64_t taken = test::BytesTaken(folder);
        return std::optional<FolderSpace>(
            FolderSpace{.available = taken < kFree ? kFree - taken : 0, .total = 100 * kMiB});
    };
    StartReceiving();
    // 150 uploads of 256 KiB make 37.5 MiB, more than twice the 15 MiB above the reserve.
    const UploadsOutcome outcome = UploadAtOnce(port, 150, 256 * 1024);
    // 15 MiB of room: 60 fit, fewer where the file system's blocks are counted before the
    // files' bytes (a file found no room after its "100 Continue").
    EXPECT_LE(outcome.stored, 60);
    EXPECT_GE(outcome.stored, 56);
    // Every connection ends as stored or refused; none is lost or left open.
    EXPECT_EQ(outcome.stored + outcome.refused, 150);
    EXPECT_EQ(outcome.other, 0);
    // The inbox stays within kFree minus the 5 MiB reserve, so the reserve is never used.
    EXPECT_LE(test::BytesTaken(inbox), kFree - 5 * kMiB);
    // Refused uploads leave no file, so the inbox holds exactly the stored ones.
    EXPECT_EQ(NamesIn(inbox).size(), static_cast<size_t>(outcome.stored));
}

// The same on a real file system of 64 MiB, mounted where the tests run as root.
TEST_F(ReceivingTest, ManyUploadsAtOnceLeaveARealDisksReserveIntact) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string disk = folder.MakeFolder("disk");
    // A 64 MiB tmpfs is a real file system whose free space drops as files land.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m") != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted: " << std::strerror(errno);
    }
    struct Unmount {
        std::string at;
        // MNT_DETACH detaches the mount even while something still uses it. The destructor runs on
        // every way out of the test, skips aside.
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    ServingOptions options = DefaultOptions();
    options.receiveFolder = disk;
    StartServing(options);
    // 150 uploads of 1 MiB against 64 MiB, so many have to be refused.
    const UploadsOutcome outcome = UploadAtOnce(port, 150, 1 << 20);
    EXPECT_GE(outcome.stored, 50);
    EXPECT_EQ(outcome.stored + outcome.refused, 150);
    EXPECT_EQ(NamesIn(disk).size(), static_cast<size_t>(outcome.stored));
    struct statvfs status {};
    ASSERT_EQ(::statvfs(disk.c_str(), &status), 0);
    // f_frsize is the unit of both f_blocks and f_bavail.
    const uint64_t total = uint64_t{status.f_blocks} * status.f_frsize;
    // The space left to unprivileged writers is still at least the reserve computed from the
    // disk's total.
    EXPECT_GE(uint64_t{status.f_bavail} * status.f_frsize, ReservedBytes(total));
    // Stops the server here, so it has stopped before `unmount` detaches the tmpfs at the end of
    // this body rather than later with the fixture.
    server.reset();
}

// A receive folder that goes wrong while serving is named as the cause, with a 503, for a PUT and
// for a form, in the row and the log as well; once it is mended, the next upload is stored.
TEST_F(ReceivingTest, AnInboxThatGoesWrongWhileServingIsNamedWith503) {
    StartReceiving();
    const std::string unusable = "503 Service Unavailable";
    // Remove and ReplaceByFile break the path itself. MakeReadOnly keeps the folder but forbids
    // writing into it.
    enum class Spoil { Remove, ReplaceByFile, MakeReadOnly };
    const struct Case {
        const char* name;
        Spoil spoil;
        UiLanguage language;
        std::string why;
    } cases[] = {
        {"removed", Spoil::Remove, UiLanguage::English,
         "The folder for received files does not exist on this computer (any "
         "more).\n"},
        {"removed, in German", Spoil::Remove, UiLanguage::German,
         "Der Ordner für empfangene Dateien existiert auf diesem "
         "Computer nicht (mehr).\n"},
        {"replaced by a file", Spoil::ReplaceByFile, UiLanguage::English,
         "What is set as the folder for received files is not a folder.\n"},
        {"made read-only", Spoil::MakeReadOnly, UiLanguage::English,
         "This server may not write into the folder for received files.\n"},
        {"made read-only, in German", Spoil::MakeReadOnly, UiLanguage::German,
         "Dieser Server darf nicht in den Ordner für empfangene "
         "Dateien schreiben.\n"},
    };
    // `count` keeps pace with the finished connections across the cases; a skipped case adds none.
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks a read-only tmpfs over the inbox that must be unmounted to mend it.
        bool mounted = false;
        switch (c.spoil) {
            case Spoil::Remove:
                ASSERT_EQ(::rmdir(inbox.c_str()), 0);
                break;
            case Spoil::ReplaceByFile:
                ASSERT_EQ(::rmdir(inbox.c_str()), 0);
                folder.WriteFile("inbox", "not a folder");
                break;
            case Spoil::MakeReadOnly:
                // Without root, clearing the write bits is enough to forbid writing.
                if (::geteuid() != 0) {
                    ASSERT_EQ(::chmod(inbox.c_str(), 0555), 0);
                    break;
                }
                // Root writes past mode bits; a read-only file system stops it too.
                if (::mount("tmpfs", inbox.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV,
                            "size=1m") != 0) {
                    std::printf(
                        "skipped \"%s\": as root, no read-only tmpfs could be mounted: %s\n",
                        c.name, std::strerror(errno));
                    // The case is skipped with a note rather than failed. `count` is unchanged
                    // because no request was sent.
                    continue;
                }
                mounted = true;
                break;
        }
        ServingOptions options = DefaultOptions();
        options.receiveFolder = inbox;
        options.language = c.language;
        // Published while serving, so the next requests are answered in c.language. The inbox
        // stays in its spoiled state.
        controls.Publish(options);

        const std::string putText = (c.language == UiLanguage::German ? "Nicht gespeichert: a.txt\n"
                                                                      : "Not stored: a.txt\n") +
                                    c.why;
        EXPECT_EQ(WithDateNormalised(
                      Exchange(port, "PUT /a.txt HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc")),
                  PlainHead(unusable, putText.size()) + putText);
        // The form is checked in English only, and it adds one more finished connection; that is
        // why count is raised here too.
        if (c.language == UiLanguage::English) {
            // The form's page says the same, with the way back.
            const std::string why = c.why.substr(0, c.why.size() - 1);
            EXPECT_EQ(WithDateNormalised(
                          Exchange(port, FormRequest(FilePart("b.txt", "bcd") + "--b--\r\n"))),
                      FormPage(unusable, kStopped,
                               "<P>" + why + "</P>" + kList + "<LI>No file was stored.</LI>", "/"));
            ++count;
        }
        const std::vector<FinishedConnection> done = WaitForFinished(++count);
        ASSERT_EQ(done.size(), count);
        EXPECT_EQ(done.back().responseCode, unusable);
        // Row `count` of the list is this case's latest connection, and it shows the same code.
        EXPECT_EQ(list.Cell(static_cast<uint32_t>(count), kColumnResponseCode), unusable);

        // Mended, the same upload is stored.
        if (mounted) {
            ASSERT_EQ(::umount2(inbox.c_str(), MNT_DETACH), 0);
        } else if (c.spoil == Spoil::MakeReadOnly) {
            ASSERT_EQ(::chmod(inbox.c_str(), 0755), 0);
        } else {
            ::unlink(inbox.c_str());
            ASSERT_EQ(::mkdir(inbox.c_str(), 0755), 0);
        }
        EXPECT_TRUE(Exchange(port, "PUT /a.txt HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc")
                        .starts_with("HTTP/1.1 201 Created\r\n"));
        WaitForFinished(++count);
        // Exactly a.txt, because the mended inbox is empty.
        EXPECT_EQ(NamesIn(inbox), std::set<std::string>{"a.txt"});
        // Removed so that the next case starts with an empty inbox and a.txt free.
        ASSERT_EQ(::unlink((inbox + "/a.txt").c_str()), 0);
    }
}

// Waiting for the server's disk is no silence of the client's: a slow disk never cuts an
// upload off, however short the time limit.
TEST_F(ReceivingTest, TheTimeLimitCountsOnlyTheClientsSilence) {
    // Each free-space query stalls for 600 ms. One stall is under the 1 s limit, but three parts'
    // stalls add up to well over it.
    inboxSpace = [](const std::string&) {
        std::this_thread::sleep_for(600ms);
        return std::optional<FolderSpace>(
            FolderSpace{.available = uint64_t{1} << 40, .total = uint64_t{1} << 41});
    };
    // A 1 s time limit; the 60 s Exchange below leaves it to the server to end the request.
    StartReceiving(DefaultOptions(), 1000ms);
    std::string form;
    for (int i = 0; i < 3; ++i) {
        // Three parts, all named slow.txt, each of which meets a stall.
        form += "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"slow.txt\"\r\n\r\n" +
                std::to_string(i) + "\r\n";
    }
    form += "--b--\r\n";
    const std::string answer =
        Exchange(port,
                 "POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                 "Content-Length: " +
                     std::to_string(form.size()) + "\r\n\r\n" + form,
                 60000);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    auto done = WaitForFinished(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(StatusText(done[0].end), "Done");
    // Names that are already taken get " (2)" and " (3)" in turn.
    EXPECT_EQ(NamesIn(inbox), (std::set<std::string>{"slow.txt", "slow (2).txt", "slow (3).txt"}));
}

// One address's heavy upload work never holds up another address's listing: forms of many
// small files of one name from 127.0.0.2 while 127.0.0.1 asks for a small listing.
TEST_F(ReceivingTest, UploadsFromOneAddressLeaveAnothersListingsQuick) {
    folder.WriteFile("small/a.txt", "a");
    folder.WriteFile("small/b.txt", "b");
    StartReceiving();
    // 8 forms of 1000 one-byte parts, all named same.txt, so every part also needs a fresh
    // numbered name.
    constexpr int kForms = 8;
    constexpr int kParts = 1000;
    std::string form;
    for (int i = 0; i < kParts; ++i) {
        form +=
            "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"same.txt\"\r\n\r\n"
            "x\r\n";
    }
    form += "--b--\r\n";
    const std::string request =
        "POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
        std::to_string(form.size()) + "\r\n\r\n" + form;
    std::vector<int> senders;
    for (int i = 0; i < kForms; ++i) {
        const int socket = ConnectLoopback(port, FromAddress(0x7F000002));
        ASSERT_GE(socket, 0);
        // Each whole form is sent before the next connection opens.
        SendAll(socket, request);
        senders.push_back(socket);
    }
    // Until the uploads are well under way.
    for (int i = 0; i < 3000 && NamesIn(inbox).size() < 20; ++i) {
        // Waits, for up to 30 s, until at least 20 files have landed.
        std::this_thread::sleep_for(10ms);
    }
    for (int listing = 0; listing < 3; ++listing) {
        SCOPED_TRACE(listing);
        const auto start = std::chrono::steady_clock::now();
        // Gives 60 s to read, so a listing that is held up is measured rather than cut off.
        const std::string page = Exchange(port, "GET /small/ HTTP/1.1\r\n\r\n", 60000);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\n")) << page.substr(0, 200);
        EXPECT_NE(page.find("b.txt"), std::string::npos);
        // Unfair, it takes minutes; fair, well under a second.
        EXPECT_LT(took, 20s);
    }
    // The uploads are still going, or done (some thousands of files on a fast disk).
    EXPECT_LE(NamesIn(inbox).size(), size_t{kForms * kParts});
    // The server goes down while the senders are still connected; their sockets close afterwards.
    server.reset();
    for (int socket : senders) {
        ::close(socket);
    }
}

TEST_F(ReceivingTest, WithAPasswordAnUnauthenticatedExpectGets401AndNoContinue) {
    ServingOptions options = DefaultOptions();
    options.serverName = "realm";
    // The digest is made for the same realm as serverName.
    options.passwordDigest = MakePasswordDigest("realm", "secret");
    StartReceiving(options);
    std::string answer = Exchange(
        port, "PUT /a.txt HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n", 10000);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 401 ")) << answer;
    // No interim 100 comes before the 401, so a client that waits for it never sends its body.
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos);
    auto done = WaitForFinished(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].responseCode.starts_with("401")) << done[0].responseCode;
    EXPECT_EQ(NamesIn(inbox), std::set<std::string>{});
}

TEST_F(ReceivingTest, FormStoresEachFileAndNamesItOnThePage) {
    StartReceiving();
    const std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nignored\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"one.txt\"\r\n"
        "Content-Type: text/plain\r\n\r\nfirst\r\n--XyZ\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"../<b>.txt\"\r\n\r\n"
        "second\r\n--XyZ--\r\n";
    // The third part starts after "--XyZ\r\n" in the body above, so drop the doubled line.
    std::string form = body;
    // 7 is the length of "--XyZ\r\n": one copy of the doubled delimiter line is removed.
    form.erase(form.find("--XyZ\r\n--XyZ"), 7);
    std::string answer =
        Exchange(port,
                 "POST /sub/?N=D HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=XyZ\r\n"
                 "Content-Length: " +
                     std::to_string(form.size()) + "\r\n\r\n" + form);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_NE(answer.find("<LI>one.txt &rarr; stored as <B>one.txt</B></LI>"), std::string::npos)
        << answer;
    // The client's name is HTML-escaped on the page; the name it was stored under is not checked
    // here.
    EXPECT_NE(answer.find("<LI>../&lt;b&gt;.txt &rarr; stored as"), std::string::npos) << answer;
    // The link back is the posted path without its ?N=D query.
    EXPECT_NE(answer.find("<A HREF=\"/sub/\">"), std::string::npos) << answer;
    EXPECT_EQ(ReadWholeFile(inbox + "/one.txt"), "first");
    // The note field stores nothing, so only the two file parts are stored.
    EXPECT_EQ(NamesIn(inbox).size(), 2u);
    auto done = WaitForFinished(1);
    ASSERT_EQ(done.size(), 1u);
    // The first 10 characters: the requested path, its query and the space before the rest of the
    // row's text.
    EXPECT_EQ(done[0].fileRequested.substr(0, 10), "/sub/?N=D ");
}

TEST_F(ReceivingTest, WithPhonePagesTheAnswerPagesFitAPhone) {
    ServingOptions options = DefaultOptions();
    options.phonePages = true;
    options.serverName = "realm";
    options.passwordDigest = MakePasswordDigest("realm", "secret");
    StartReceiving(options);
    const std::string viewport = "<meta name=\"viewport\"";
    std::string refused = Exchange(port, "PUT /a.txt HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 401 ")) << refused;
    // Even the refusal page gets the viewport meta tag.
    EXPECT_NE(refused.find(viewport), std::string::npos) << refused;

    // StartReceiving set the folder only on its own copy of the options, so it is set here again,
    // together with clearing the password.
    options.passwordDigest.clear();
    options.receiveFolder = inbox;
    controls.Publish(options);
    const std::string form =
        "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"p.txt\"\r\n\r\nx\r\n--b--";
    std::string answer =
        Exchange(port,
                 "POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                 "Content-Length: " +
                     std::to_string(form.size()) + "\r\n\r\n" + form);
    // The body starts after the first blank line, 4 bytes past its "\r\n\r\n".
    const size_t bodyStart = answer.find("\r\n\r\n") + 4;
    EXPECT_NE(answer.find(viewport, bodyStart), std::string::npos) << answer;
    // The Content-Length header equals the bytes after the head, so it counts the phone version of
    // the page.
    EXPECT_NE(
        answer.find("\r\nContent-Length: " + std::to_string(answer.size() - bodyStart) + "\r\n"),
        std::string::npos)
        << answer;
}

TEST_F(ReceivingTest, ListingsCarryTheFormInTheServersLanguage) {
    folder.MakeFolder("my docs");
    ServingOptions options = DefaultOptions();
    StartReceiving(options);
    // The form's ACTION keeps the path percent-encoded and drops the ?N=D query.
    std::string page = Get("/my%20docs/?N=D");
    EXPECT_NE(page.find("<FORM ID=\"lf-send\" METHOD=\"POST\" ACTION=\"/my%20docs/\" "
                        "ENCTYPE=\"multipart/form-data\"><B>Send files to this computer</B>"),
              std::string::npos)
        << page;
    // The script follows the form, at the end of the body.
    EXPECT_NE(page.find("</SCRIPT></BODY></HTML>"), std::string::npos);
    options.language = UiLanguage::German;
    // The options here never got the receive folder, so it is set again to keep receiving on.
    options.receiveFolder = inbox;
    controls.Publish(options);
    EXPECT_NE(Get("/").find("<B>Dateien an diesen Computer senden</B>"), std::string::npos);
    // With the folder cleared, receiving is off and the listing carries no form.
    options.receiveFolder.clear();
    controls.Publish(options);
    EXPECT_EQ(Get("/").find("<FORM"), std::string::npos);
}

// An upload that ends before its last byte: the client leaves, is terminated, or falls silent.
TEST_F(ReceivingTest, UnfinishedUploadsLeaveNothing) {
    enum class Ending { ClientCloses, Terminated, TimedOut };
    struct Case {
        const char* name;
        Ending ending;
        const char* status;
        const char* code;
    } cases[] = {
        {"client closes", Ending::ClientCloses, "Done", ""},
        {"terminated", Ending::Terminated, "Terminated", "None"},
        {"timed out", Ending::TimedOut, "Timed out", "None"},
    };
    // 1.5 s is the limit that the timed-out case waits out.
    StartReceiving(DefaultOptions(), 1500ms);
    uint32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        int socket = ConnectLoopback(port);
        ASSERT_GE(socket, 0);
        // A length of 1,000,000 of which 300,000 bytes are sent, so the row shows 30 %.
        SendAll(socket, "PUT /part.bin HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n");
        SendAll(socket, std::string(300000, 'p'));
        for (int i = 0; i < 1000 && list.Cell(number, kColumnTransferred) != FormatByteSize(300000);
             ++i) {
            std::this_thread::sleep_for(10ms);
        }
        // Row `number` is this case's connection, since each case opens exactly one.
        EXPECT_EQ(list.Cell(number, kColumnStatus), "Receiving 30%");
        switch (c.ending) {
            case Ending::ClientCloses:
                ::close(socket);
                socket = -1;
                break;
            case Ending::Terminated:
                // Ends connection `number` from the server's side while its body is still coming.
                server->RequestTermination(number, false);
                break;
            case Ending::TimedOut:
                break;  // the short time limit runs out
        }
        auto done = WaitForFinished(number);
        ASSERT_EQ(done.size(), number);
        EXPECT_EQ(StatusText(done.back().end), c.status);
        // A client that closes ends as Done with an empty code; termination and timeout end with
        // code None.
        EXPECT_EQ(done.back().responseCode, c.code);
        // All 300,000 bytes were counted before the end, yet none is kept.
        EXPECT_EQ(done.back().transferred, 300000u);
        // Only a socket the client case already closed is skipped here.
        if (socket >= 0) {
            ::close(socket);
        }
        EXPECT_EQ(NamesIn(inbox), std::set<std::string>{});
    }
}

// What a run that ended mid-upload left goes as serving starts; a file still being received is
// never listed nor served.
TEST_F(ReceivingTest, FilesBeingReceivedAreNeverShown) {
    // A child that exits at once gives a process id that has ended by the time waitpid returns.
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    inbox = folder.MakeFolder("inbox");
    // Part files carry a process id and a number. `leftover` names the ended process; `receiving`
    // names this test's own process, which is still running.
    const std::string leftover = ".lanternfield-" + std::to_string(ended) + "-1.part";
    const std::string receiving = ".lanternfield-" + std::to_string(::getpid()) + "-7.part";
    folder.WriteFile("inbox/" + leftover, "left");
    folder.WriteFile("inbox/" + receiving, "half");
    folder.WriteFile("inbox/kept.txt", "kept");
    ServingOptions options = DefaultOptions();
    options.receiveFolder = inbox;
    StartServing(options);
    // Waits up to 10 s for the server to remove leftovers, until two names are left.
    for (int i = 0; i < 1000 && NamesIn(inbox).size() > 2; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    // Only the ended process's part file is removed; the running one's stays.
    EXPECT_EQ(NamesIn(inbox), (std::set<std::string>{receiving, "kept.txt"}));
    const std::string page = Get("/inbox/");
    EXPECT_NE(page.find("kept.txt"), std::string::npos) << page;
    // No part file shows in the listing, even one left on disk.
    EXPECT_EQ(page.find(".lanternfield-"), std::string::npos) << page;
    // A part file is not served even when asked for by name.
    EXPECT_TRUE(Get("/inbox/" + receiving).starts_with("HTTP/1.1 404 "))
        << Get("/inbox/" + receiving);
    EXPECT_TRUE(Get("/inbox/kept.txt").starts_with("HTTP/1.1 200 OK\r\n"));
}

TEST_F(ReceivingTest, AServerTakenDownMidBodyLeavesNothing) {
    StartReceiving();
    int socket = ConnectLoopback(port);
    ASSERT_GE(socket, 0);
    SendAll(socket, "PUT /part.bin HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n");
    SendAll(socket, std::string(1000, 'p'));
    // Waits until the row shows the 1000 bytes, so the body is being received when the server goes
    // down.
    WaitUntilReceived(1000);
    // The server goes down with the client still connected and the body incomplete.
    server.reset();
    ::close(socket);
    EXPECT_EQ(NamesIn(inbox), std::set<std::string>{});
}

// Heads that cannot say where their body ends, or that are not what they seem: each is
// refused with its status, at once, and leaves nothing stored.
TEST_F(ReceivingTest, BadlyFramedBodiesAreRefusedAndStoreNothing) {
    StartReceiving();
    std::string longHead = "PUT /long.txt HTTP/1.1\r\nContent-Length: 3\r\nX-Pad: ";
    // 70,000 bytes of padding push the head over its limit.
    longHead.append(70000, 'p').append("\r\n\r\nabc");
    const struct Case {
        const char* why;
        std::string request;
        std::string status;
    } cases[] = {
        {"a space before the colon of the length",
         "PUT /a.txt HTTP/1.1\r\nContent-Length : 5\r\n\r\nhello", "400 Bad Request"},
        {"a space before the colon of the coding",
         "PUT /a.txt HTTP/1.1\r\nTransfer-Encoding : chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "400 Bad Request"},
        {"a header line without a colon", "PUT /a.txt HTTP/1.1\r\nContent-Length\r\n\r\n",
         "400 Bad Request"},
        {"neither length nor chunks", "PUT /a.txt HTTP/1.1\r\n\r\nhello", "411 Length Required"},
        {"a form with neither",
         "POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n\r\n",
         "411 Length Required"},
        {"a head over the limit", longHead, "431 Request Header Fields Too Large"},
        {"a 0 byte in the head",
         std::string("PUT /a.txt HTTP/1.1\r\nX: \0\r\nContent-Length: 1\r\n\r\nz", 49),
         "400 Bad Request"},
        {"two numbers as a chunk size",
         "PUT /a.txt HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5 6\r\nhello\r\n0\r\n\r\n",
         "400 Bad Request"},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Well within the 60 s request time limit a head that never ends would wait for.
        const std::string answer = Exchange(port, c.request, 20000);
        // Only the status line is compared; the rest varies by case.
        EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 " + c.status);
        auto done = WaitForFinished(++count);
        ASSERT_EQ(done.size(), count);
        // The row records the same status that the client was sent.
        EXPECT_EQ(done.back().responseCode, c.status);
        EXPECT_EQ(NamesIn(inbox), std::set<std::string>{});
    }
    // With neither a length nor chunks, the text names the file and both ways of framing it.
    const std::string lengthRequired =
        "Not stored: a.txt\n"
        "A file must be sent with its length (Content-Length) or in chunks "
        "(Transfer-Encoding: chunked).\n";
    EXPECT_EQ(WithDateNormalised(Exchange(port, "PUT /a.txt HTTP/1.1\r\n\r\n")),
              PlainHead("411 Length Required", lengthRequired.size()) + lengthRequired);
}

// A part is stored once the delimiter after it has come whole; the page names every file, stored
// or not, also when the form is refused.
TEST_F(ReceivingTest, FormsStoreOnlyWholePartsAndNameEveryFile) {
    StartReceiving();
    // A complete first part, whose trailing CRLF leads into the next delimiter.
    const std::string one = FilePart("one.txt", "first");
    const std::string oneStored = "<LI>one.txt &rarr; stored as <B>one.txt</B></LI>";
    const std::string badBody =
        "<P>The request's body could not be read: its length or framing is missing or "
        "broken.</P>" +
        std::string(kList);
    const struct Case {
        const char* why;
        std::string body;
        std::string expected;
        std::set<std::string> stored;
    } cases[] = {
        {"the second part cut short",
         one + FilePart("two.txt", "sec").substr(0, 70),
         FormPage("400 Bad Request", kStopped,
                  badBody + oneStored +
                      "<LI>two.txt &rarr; <B>not stored</B>: it did not arrive whole</LI>",
                  "/"),
         {"one.txt"}},
        {"cut in the delimiter after the only part",
         one + "--b",
         FormPage("400 Bad Request", kStopped,
                  badBody + "<LI>one.txt &rarr; <B>not stored</B>: it did not arrive whole</LI>",
                  "/"),
         {}},
        {"whole",
         one + "--b--",
         FormPage("200 OK", kReceived, kList + oneStored, "/"),
         {"one.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(WithDateNormalised(Exchange(port, FormRequest(c.body))), c.expected);
        EXPECT_EQ(NamesIn(inbox), c.stored);
        // Empties the inbox between cases, so names do not move on to " (2)".
        for (const std::string& name : NamesIn(inbox)) {
            ::unlink((inbox + "/" + name).c_str());
        }
    }
}

TEST_F(ReceivingTest, AFormOverTheFileBoundStoresUpToItAndNamesTheRest) {
    StartReceiving();
    std::string body;
    // Two files past the bound: the first one over it and one more.
    const size_t files = kMaxFormFiles + 2;
    for (size_t i = 1; i <= files; ++i) {
        body += FilePart("f" + std::to_string(i) + ".txt", "x");
    }
    body += "--b--";
    // 120 s for a reply that needs a thousand files stored first.
    const std::string answer = Exchange(port, FormRequest(body), 120000);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer.substr(0, 200);
    const std::string last = std::to_string(kMaxFormFiles);
    EXPECT_NE(answer.find("<H1>Not every file was stored</H1>"), std::string::npos);
    // The file at the bound is stored. The next one is listed as not stored with the reason, and
    // the one after that is listed too.
    EXPECT_NE(
        answer.find("<LI>f" + last + ".txt &rarr; stored as <B>f" + last + ".txt</B></LI><LI>f" +
                    std::to_string(kMaxFormFiles + 1) +
                    ".txt &rarr; <B>not stored</B>: a form brings at most 1000 files</LI><LI>f" +
                    std::to_string(kMaxFormFiles + 2) + ".txt &rarr;"),
        std::string::npos);
    std::set<std::string> names = NamesIn(inbox);
    // Exactly kMaxFormFiles names, with f1001 and beyond absent for the bound of 1000.
    EXPECT_EQ(names.size(), kMaxFormFiles);
    EXPECT_EQ(names.count("f" + last + ".txt"), 1u);
    EXPECT_EQ(names.count("f" + std::to_string(kMaxFormFiles + 1) + ".txt"), 0u);
}

// What clients sent is served as theirs: the receive folder lists itself even with an
// index.html in it, and whatever could run scripts is sandboxed.
TEST_F(ReceivingTest, ReceivedFilesNeverActAsTheServersPages) {
    ServingOptions options = DefaultOptions();
    StartReceiving(options);
    // Written outside the inbox, as the server's own page.
    folder.WriteFile("own.html", "<p>own</p>");
    const struct {
        const char* name;
        // Each starts right after a line break. photo.jpg has nosniff followed directly by
        // Accept-Ranges, with no sandbox line in between.
        const char* lines;  // in the head
    } uploads[] = {
        {"index.html", "X-Content-Type-Options: nosniff\r\nContent-Security-Policy: sandbox\r\n"},
        {"pic.SVG", "X-Content-Type-Options: nosniff\r\nContent-Security-Policy: sandbox\r\n"},
        {"doc.xml", "X-Content-Type-Options: nosniff\r\nContent-Security-Policy: sandbox\r\n"},
        {"photo.jpg", "X-Content-Type-Options: nosniff\r\nAccept-Ranges"},
    };
    for (const auto& upload : uploads) {
        SCOPED_TRACE(upload.name);
        // The body "<b/>\n" is exactly the 5 bytes the length gives.
        const std::string put =
            std::string("PUT /") + upload.name + " HTTP/1.1\r\nContent-Length: 5\r\n\r\n<b/>\n";
        EXPECT_TRUE(Exchange(port, put).starts_with("HTTP/1.1 201 Created\r\n"));
        const std::string file = Get(std::string("/inbox/") + upload.name);
        EXPECT_TRUE(file.starts_with("HTTP/1.1 200 OK\r\n")) << file;
        EXPECT_NE(file.find(std::string("\r\n") + upload.lines), std::string::npos) << file;
    }
    const std::string listing = Get("/inbox/");
    // The index.html in the receive folder does not take the listing's place.
    EXPECT_NE(listing.find("<TITLE>Listing of /inbox</TITLE>"), std::string::npos) << listing;
    EXPECT_NE(listing.find("<FORM ID=\"lf-send\""), std::string::npos);
    // The listing itself is the server's page and carries no nosniff.
    EXPECT_EQ(listing.find("nosniff"), std::string::npos);
    const std::string own = Get("/own.html");
    // Files outside the receive folder get neither header.
    EXPECT_EQ(own.find("nosniff"), std::string::npos) << own;
    EXPECT_EQ(own.find("Content-Security-Policy"), std::string::npos) << own;

    // With receiving off the folder is an ordinary one again.
    options.receiveFolder.clear();
    // Published while serving, so the next request sees receiving off.
    controls.Publish(options);
    const std::string served = Get("/inbox/");
    // The folder now answers with its index.html, whose 5-byte body ends the reply.
    EXPECT_TRUE(served.ends_with("\r\n\r\n<b/>\n")) << served;
    EXPECT_EQ(served.find("nosniff"), std::string::npos) << served;
}

// A refusal that comes while the body is still on its way reaches the client whole: the server
// reads on and drops the body for a while before it closes, rather than reset the connection.
TEST_F(ReceivingTest, ARefusedSenderStillReadsTheWholeRefusal) {
    // 1.5 GiB free out of 1 TiB, so the 9e18-byte length is refused from its head.
    inboxSpace = RoomOfATebibyte;
    StartReceiving();
    const std::string tooLarge = std::string("Not stored: big\n") + kNoRoomOfATebibyte;
    const std::string badHead =
        "Not stored: a\n"
        "The request's head could not be read: it holds a 0 byte, ends early or has a malformed "
        "header line.\n";
    const struct Case {
        const char* why;
        std::string head;
        std::string expected;
    } cases[] = {
        {"too large", "PUT /big HTTP/1.1\r\nContent-Length: 9000000000000000000\r\n\r\n",
         PlainHead("413 Request Entity Too Large", tooLarge.size()) + tooLarge},
        {"bad head", "PUT /a HTTP/1.1\r\nContent-Length : 300000\r\n\r\n",
         PlainHead("400 Bad Request", badHead.size()) + badHead},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int socket = ConnectLoopback(port);
        ASSERT_GE(socket, 0);
        SendAll(socket, c.head);
        // The body goes on in pieces after the refusal was sent, as from a sender slower than
        // loopback: a connection closed under it would be reset before it ends.
        const std::string piece(4096, 'b');
        // Stops sending early when SendAll failed, because its ASSERT only left the helper.
        for (int i = 0; i < 50 && !HasFatalFailure(); ++i) {
            SendAll(socket, piece);
            std::this_thread::sleep_for(2ms);
        }
        // The whole refusal arrives even though the body was still being sent after it.
        EXPECT_EQ(WithDateNormalised(ReadUntilClosed(socket, 20000)), c.expected);
        ::close(socket);
        WaitForFinished(++count);
        // Neither refusal left a file in the inbox.
        EXPECT_EQ(NamesIn(inbox), std::set<std::string>{});
    }
}

}  // namespace
}  // namespace lf::test
