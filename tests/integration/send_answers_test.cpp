// What a person sending files sees afterwards: a send that ran out of room on a real disk names
// both files' fates and the free space; a long listing on a phone links down to its form.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "connlog/value_format.h"
#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "support/response_text.h"

namespace lf::test {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kMiB = 1 << 20;

// Sends while the server may stop reading: a refused body is dropped, not an error here.
void SendQuietly(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

std::string FileHead(const std::string& name) {
    return "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
           "\"\r\n\r\n";
}

std::string Chunk(std::string_view bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + std::string(bytes) + "\r\n";
}

bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 3000; ++i) {
        if (::access(path.c_str(), F_OK) == 0) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

uint64_t FreeBytes(const std::string& folder) {
    struct statvfs status {};
    EXPECT_EQ(::statvfs(folder.c_str(), &status), 0);
    return uint64_t{status.f_bavail} * status.f_frsize;
}

class SendAnswersTest : public ServerFixture {};

// Two files sent from the listing's form onto a 16 MiB disk: the first is stored whole, the
// disk fills during the second, and the 507 page names both, the reserve rule and the free
// space. The disk fills either by another program while the form (with its length) is on its
// way, or by the second file itself (a form sent in chunks, whose length nobody promised).
TEST_F(SendAnswersTest, ADiskFillingOnTheSecondFileNamesBothOutcomes) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string disk = folder.MakeFolder("disk");
    if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m") != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted: " << std::strerror(errno);
    }
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string inbox = disk + "/inbox";
    ASSERT_EQ(::mkdir(inbox.c_str(), 0700), 0);
    ServingOptions options = DefaultOptions();
    options.receiveFolder = inbox;
    StartServing(options);

    const std::string one(kMiB, '1');
    const std::string filler = disk + "/filler";
    const struct Case {
        const char* how;
        bool chunked;
        size_t secondSize;
    } cases[] = {
        {"another program fills the disk", false, 4 * kMiB},
        {"the second file fills the disk", true, 20 * kMiB},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string second(c.secondSize, '2');
        // The first file and a start of the second: more than the server gathers before it
        // writes, so that the first is stored before the rest comes.
        const size_t start = 512 * 1024;
        const std::string firstPart =
            FileHead("one.bin") + one + "\r\n" + FileHead("two.bin") + second.substr(0, start);
        const std::string rest = second.substr(start) + "\r\n--b--\r\n";
        const int socket = ConnectLoopback(port);
        ASSERT_GE(socket, 0);
        std::string head =
            "POST /sub/ HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n";
        head += c.chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                          : "Content-Length: " + std::to_string(firstPart.size() + rest.size()) +
                                "\r\n\r\n";
        SendQuietly(socket, head + (c.chunked ? Chunk(firstPart) : firstPart));
        if (!WaitForFile(inbox + "/one.bin")) {
            ::close(socket);
            FAIL() << "the first file was not stored";
        }
        if (!c.chunked) {
            std::ofstream(filler) << std::string(12 * kMiB, 'f');
        }
        std::thread sender([&] {
            if (!c.chunked) {
                SendQuietly(socket, rest);
                return;
            }
            for (size_t at = 0; at < rest.size(); at += 256 * 1024) {
                SendQuietly(socket, Chunk(std::string_view(rest).substr(at, 256 * 1024)));
            }
            SendQuietly(socket, "0\r\n\r\n");
        });
        const std::string answer = WithDateNormalised(ReadUntilClosed(socket, 60000));
        sender.join();
        ::close(socket);
        WaitForFinished(++count);

        // The free space as the page read it: with the second file's part removed.
        const uint64_t total = uint64_t{16} * kMiB;
        const std::string page =
            "<!DOCTYPE html><HTML><HEAD><META CHARSET=\"utf-8\"><TITLE>Sending "
            "stopped</TITLE></HEAD><BODY><H1>Sending stopped</H1><P>There is not enough free "
            "space. The receive folder's file system has " +
            FormatByteSize(FreeBytes(inbox)) +
            " free; this computer always keeps min(1 GiB, 5 % of the file system's size) of it "
            "free, here " +
            FormatByteSize(total / 20) +
            ", with every file being received counted together.</P><UL "
            "STYLE=\"overflow-wrap:anywhere;word-break:break-word\"><LI>one.bin &rarr; stored as "
            "<B>one.bin</B></LI><LI>two.bin &rarr; <B>not stored</B>: not enough free "
            "space</LI></UL><P><A HREF=\"/sub/\">Back to the folder</A></P></BODY></HTML>";
        EXPECT_EQ(answer, GoldenHead("507 Insufficient Storage",
                                     {.contentLength = std::to_string(page.size())}) +
                              page);
        EXPECT_EQ(NamesIn(inbox), std::set<std::string>{"one.bin"});
        EXPECT_TRUE(ReadWholeFile(inbox + "/one.bin") == one);
        ::unlink((inbox + "/one.bin").c_str());
        ::unlink(filler.c_str());
    }
}

// With phone pages and the form offered, a listing longer than a phone's screen starts with a
// link down to the form; otherwise the listing is as it was.
TEST_F(SendAnswersTest, LongListingsOnPhonesLinkDownToTheForm) {
    const std::string shortFolder = folder.MakeFolder("short");
    const std::string longFolder = folder.MakeFolder("long");
    // With "." and "..", 20 entries and 21.
    for (int i = 0; i < 18; ++i) {
        folder.WriteFile("short/f" + std::to_string(i), "x");
        folder.WriteFile("long/f" + std::to_string(i), "x");
    }
    folder.WriteFile("long/f18", "x");
    const std::string inbox = folder.MakeFolder("inbox");
    const std::string jump =
        "<TR><TD COLSPAN=3><A HREF=\"#lf-send\">Send files to this computer &darr;</A></TD></TR>";
    const std::string jumpGerman =
        "<TR><TD COLSPAN=3><A HREF=\"#lf-send\">Dateien an diesen Computer senden "
        "&darr;</A></TD></TR>";
    const struct Case {
        const char* what;
        const char* target;
        bool phonePages, receiving;
        UiLanguage language;
        std::string expected;  // empty: no link
    } cases[] = {
        {"long, on a phone", "/long/", true, true, UiLanguage::English, jump},
        {"long, on a phone, German", "/long/", true, true, UiLanguage::German, jumpGerman},
        {"short", "/short/", true, true, UiLanguage::English, ""},
        {"no phone pages", "/long/", false, true, UiLanguage::English, ""},
        {"no form", "/long/", true, false, UiLanguage::English, ""},
    };
    StartServing(DefaultOptions());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServingOptions options = DefaultOptions();
        options.phonePages = c.phonePages;
        options.receiveFolder = c.receiving ? inbox : "";
        options.language = c.language;
        controls.Publish(options);
        const std::string page = Get(c.target);
        const size_t link = page.find("#lf-send");
        if (c.expected.empty()) {
            EXPECT_EQ(link, std::string::npos) << page;
            continue;
        }
        // Right under the column headers, before the first row.
        const size_t at = page.find(c.expected);
        ASSERT_NE(at, std::string::npos) << page;
        EXPECT_EQ(page.rfind("</TR>", at) + 5, at);
        EXPECT_LT(at, page.find("<TR><TD><A HREF=\"./"));
        EXPECT_NE(page.find("<FORM ID=\"lf-send\""), std::string::npos);
    }
}

}  // namespace
}  // namespace lf::test
