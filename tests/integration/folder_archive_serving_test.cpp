// A folder's archive over loopback: the exact length it announces, the row it leaves, the
// listing's refusals, every byte as before while archives are off, and the bounds of a tree
// that has no end or no reader.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "connlog/value_format.h"
#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "platform/program_identity.h"
#include "server/common/receiving_names.h"
#include "server/http/generated_pages.h"
#include "server/http/phone_page.h"
#include "support/response_text.h"

namespace lf::test {
namespace {

// The listing's build time differs from request to request.
std::string WithTimesNormalised(const std::string& response) {
    // The pattern takes any run of non-blanks as the figure, so two listings built at different
    // speeds compare equal once both have also had their dates normalised.
    static const std::regex elapsed("created in [^ ]+ milliseconds");
    return std::regex_replace(WithDateNormalised(response), elapsed, "created in # milliseconds");
}

// Returns everything after the first blank line that ends the head. A response with no such line,
// such as an empty one from a connection closed without an answer, yields an empty body instead of
// throwing.
std::string BodyOf(const std::string& response) {
    const size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

// Reads the first Content-Length header that sits between two CRLFs. A missing header yields 0,
// the same as an announced length of zero, so callers check the status line first.
uint64_t ContentLengthOf(const std::string& response) {
    static const std::regex length("\r\nContent-Length: ([0-9]+)\r\n");
    std::smatch found;
    return std::regex_search(response, found, length) ? std::stoull(found[1]) : 0;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under AddressSanitizer or ThreadSanitizer the process figures include the sanitizer's own
// overhead, so the memory bound in the tree test is only checked in plain builds.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A field of /proc/self/status in KiB.
long ProcessKb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            // stol skips the blanks after the field name and stops at the unit. For example,
            // "VmHWM:\t  2048 kB" with field "VmHWM:" gives 2048. A field that never appears gives
            // 0.
            return std::stol(line.substr(field.size()));
        }
    }
    return 0;
}

// The response's first bytes, at most `limit`: an archive that should have been refused is
// not read whole.
std::string FirstBytes(uint16_t port, const std::string& request, size_t limit, int timeoutMs) {
    const int fd = ConnectLoopback(port);
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    // The deadline bounds the whole read, so a server that keeps the connection open without
    // sending ends the loop after timeoutMs instead of blocking the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[16384];
    // Whole recv results are appended, so the text may exceed limit by up to one buffer. For
    // example, a limit of 1 MiB can end with up to 16384 bytes more.
    while (received.size() < limit && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{fd, POLLIN, 0};
        // Polling in 100 ms slices rechecks both the limit and the deadline at least that often,
        // even while nothing arrives.
        if (::poll(&wait, 1, 100) == 0) {
            continue;
        }
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the server closed its side and a negative count is an error. Either ends the
        // read with whatever has arrived.
        if (count <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return received;
}

// Every test starts with album holding a five-byte file, a 300000-byte file one folder down and an
// empty folder, so an archive covers a file, a nested file and an empty folder.
class FolderArchiveServingTest : public ServerFixture {
protected:
    void SetUp() override {
        folder.WriteFile("album/one.txt", "first");
        folder.WriteFile("album/sub/two.txt", std::string(300000, 't'));
        folder.MakeFolder("album/empty");
    }
    // These are the defaults with only folder archives switched on. Tests that must match the
    // build without archives call DefaultOptions directly instead.
    ServingOptions ArchivesOn() {
        ServingOptions options = DefaultOptions();
        options.folderArchives = true;
        return options;
    }
};

// With archives off, the listing must carry no archive link, and a ?zip request must be treated
// like any other query on a folder.
TEST_F(FolderArchiveServingTest, WhileOffTheArchiveQueryGetsTheListingAsAlways) {
    folder.WriteFile("files/a.txt", "a");
    StartServing(DefaultOptions());
    std::string plain = Get("/files/");
    EXPECT_EQ(plain.find("?zip"), std::string::npos);
    // As with any query: the folder links carry it along, and nothing else changes.
    for (const char* link : {"\"./\"", "\"../\""}) {
        const size_t at = plain.find(link);
        ASSERT_NE(at, std::string::npos);
        // Puts "?zip" just before the closing quote of each link, so "./" becomes "./?zip". That
        // is how the plain listing should read when it is requested with that query.
        plain.insert(at + std::string_view(link).size() - 1, "?zip");
    }
    // Both responses are normalised because the date and the listing's build time differ between
    // the two requests.
    EXPECT_EQ(WithTimesNormalised(Get("/files/?zip")), WithTimesNormalised(plain));
}

TEST_F(FolderArchiveServingTest, ListingLinksTheArchiveWhichComesWithItsExactLength) {
    StartServing(ArchivesOn());
    const std::string listing = Get("/album/");
    EXPECT_NE(listing.find(R"(<A HREF="?zip" DOWNLOAD>Download this folder as one .zip file</A>)"),
              std::string::npos);
    const std::string archive = Get("/album/?zip");
    // rfind with position 0 only matches at the start, so this checks the status line. The first
    // 300 bytes are printed on failure.
    ASSERT_EQ(archive.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << archive.substr(0, 300);
    const std::string body = BodyOf(archive);
    // The announced length must equal the bytes received before the close, so the server has to
    // know the archive's full size before it sends the first body byte.
    EXPECT_EQ(ContentLengthOf(archive), body.size());
    // The body must open with the zip local file header signature.
    EXPECT_EQ(body.rfind("PK\x03\x04", 0), 0u);
    // Two finished connections are expected: the listing fetched just before, and the archive.
    auto done = WaitForFinished(2);
    ASSERT_EQ(done.size(), 2u);
    // The client has both answers once each socket closes; the records may finish in either
    // order after that.
    const auto zip = std::find_if(done.begin(), done.end(), [](const FinishedConnection& f) {
        return f.fileRequested == "/album/?zip";
    });
    ASSERT_NE(zip, done.end());
    EXPECT_EQ(zip->responseCode, "200 OK");
    // The recorded count is the body alone, the same figure as Content-Length.
    EXPECT_EQ(zip->transferred, body.size());
    // Only the exact query asks for the archive; anything else is the listing's.
    EXPECT_NE(Get("/album/?zip?N=A").find("<HTML>"), std::string::npos);
}

// A file being received under its hidden name is left out of the archive as out of the
// listing: its bytes are partial, and as it grows it would cut the archive short.
TEST_F(FolderArchiveServingTest, FilesBeingReceivedAreLeftOut) {
    // One hidden name is built from this process's id and the other from fixed numbers one folder
    // deeper, so both the top level and a subfolder are covered.
    const std::string hidden = ReceivingName(::getpid(), 7);
    folder.WriteFile("album/" + hidden, "partial");
    folder.WriteFile("album/sub/" + ReceivingName(1, 2), "partial");
    StartServing(ArchivesOn());
    const std::string archive = Get("/album/?zip");
    ASSERT_EQ(archive.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << archive.substr(0, 300);
    // Leaving files out must still keep the announced length equal to what is sent.
    EXPECT_EQ(ContentLengthOf(archive), BodyOf(archive).size());
    EXPECT_NE(archive.find("album/one.txt"), std::string::npos);
    // The whole response, head and body, is searched, so the string must appear nowhere in it.
    EXPECT_EQ(archive.find(".lanternfield-"), std::string::npos);
}

// Each refusal is compared byte for byte with the listing's own answer, so asking for the archive
// shows nothing that the listing would not.
TEST_F(FolderArchiveServingTest, RefusedWhereTheListingIsWithTheSameAnswer) {
    folder.WriteFile("site/index.html", "<p>home</p>");
    struct Case {
        const char* name;
        bool noFolderContents;
        std::string listed, archived;
    } cases[] = {
        {"folder contents not allowed", true, "/album/", "/album/?zip"},
        {"path hacking", false, "/album/../album/", "/album/../album/?zip"},
        {"a default document", false, "/site/", "/site/?zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServingOptions options = ArchivesOn();
        options.noFolderContents = c.noFolderContents;
        StartServing(options);
        // Dates are normalised because the two requests may fall in different seconds.
        EXPECT_EQ(WithDateNormalised(Get(c.archived)), WithDateNormalised(Get(c.listed)));
        // Dropping the server lets the next case start one with its own options.
        server.reset();
    }
    // The password case only checks that the answer begins with a 401. It does not compare the
    // answer with the listing's.
    ServingOptions options = ArchivesOn();
    options.passwordDigest = "secret";
    StartServing(options);
    EXPECT_EQ(Get("/album/?zip").rfind("HTTP/1.1 401 ", 0), 0u);
}

TEST_F(FolderArchiveServingTest, TreesWithoutEndAreRefusedOrWalkedOnceInBoundedMemory) {
    folder.WriteFile("loop/file.txt", "loop");
    folder.WriteFile("loop/a/a.txt", "a");
    folder.WriteFile("loop/b/b.txt", "b");
    for (const auto& [target, link] :
         std::initializer_list<std::pair<const char*, const char*>>{{"/", "everything"},
                                                                    {"..", "loop/up"},
                                                                    {".", "loop/self"},
                                                                    {"../..", "loop/a/back"},
                                                                    {"../b", "loop/a/again"}}) {
        // The links point to the file system root, to the served folder above loop, to loop
        // itself, two levels up from loop/a, and sideways from loop/a into loop/b. Only the last
        // leads to content that is already under loop.
        ASSERT_EQ(::symlink(target, (folder.path() + "/" + link).c_str()), 0) << link;
    }
    struct Case {
        const char* name;
        std::string target;
        std::string status;
    } cases[] = {
        // Everything but /proc, /sys and /dev, far more than one archive may hold.
        {"a link to the top of the file system", "/everything/?zip", "403 Forbidden"},
        {"a tree with links back up and into itself", "/loop/?zip", "200 OK"},
    };
    StartServing(ArchivesOn());
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const long before = ProcessKb("VmRSS:");
        // At most 1 MiB (1 << 20) is read within two minutes, so an archive that should have been
        // refused would not be read whole.
        const std::string response = FirstBytes(
            port, "GET " + c.target + " HTTP/1.1\r\nHost: test\r\n\r\n", 1 << 20, 120000);
        // The growth is the peak since the reset minus the resident size before the request. Both
        // are in KiB.
        const long grownKb = ProcessKb("VmHWM:") - before;
        std::printf("[figures] %s: peak RSS grew %ld KiB\n", c.name, grownKb);
        if (!kSanitized) {
            // 64 * 1024 KiB is a bound of 64 MiB on the peak's growth during one request.
            EXPECT_LT(grownKb, 64 * 1024);
        }
        ASSERT_EQ(response.rfind("HTTP/1.1 " + c.status + "\r\n", 0), 0u)
            << response.substr(0, 300);
        // count grows by one per case, so the n-th wait expects n records in all, and back() is
        // the latest one.
        const auto done = WaitForFinished(++count);
        ASSERT_EQ(done.size(), count);
        EXPECT_EQ(done.back().responseCode, c.status);
        if (c.status == "200 OK") {
            const std::string body = BodyOf(response);
            EXPECT_EQ(ContentLengthOf(response), body.size());
            // Each real file that can be reached without following a link back must appear by its
            // path.
            for (const char* name : {"loop/file.txt", "loop/a/a.txt", "loop/b/b.txt"}) {
                EXPECT_NE(body.find(name), std::string::npos) << name;
            }
            // No link may appear as a folder, and nothing reached through one may appear either,
            // such as album or the root link.
            for (const char* name : {"loop/up/", "loop/self/", "loop/a/back/", "loop/a/again/",
                                     "album", "everything"}) {
                EXPECT_EQ(body.find(name), std::string::npos) << name;
            }
        } else {
            // The body of the 403 is the English too-large page, which shows the walk of the root
            // was refused for its size and not cut off.
            EXPECT_EQ(BodyOf(response), generated_pages::kArchiveTooLargePage.english);
        }
    }
}

TEST_F(FolderArchiveServingTest, RefusalIsAPageLikeTheOthers) {
    // A limit of two entries, fewer than album holds, makes every case below a refusal.
    archiveWalk.mostEntries = 2;
    struct Case {
        const char* name;
        UiLanguage language;
        bool phonePages;
        const char* method;
        // page is the whole expected body. It is empty for HEAD, which gets only the head.
        std::string status, page;
    } cases[] = {
        {"English", UiLanguage::English, false, "GET", "403 Forbidden",
         std::string(generated_pages::kArchiveTooLargePage.english)},
        {"German", UiLanguage::German, false, "GET", "403 Verboten",
         std::string(generated_pages::kArchiveTooLargePage.german)},
        {"fitted for phones", UiLanguage::English, true, "GET", "403 Forbidden",
         PageForPhones(generated_pages::kArchiveTooLargePage.english)},
        {"HEAD", UiLanguage::English, false, "HEAD", "403 Forbidden", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServingOptions options = ArchivesOn();
        options.language = c.language;
        options.phonePages = c.phonePages;
        StartServing(options);
        const std::string response =
            Exchange(port, std::string(c.method) + " /album/?zip HTTP/1.1\r\nHost: test\r\n\r\n");
        // The whole response is compared. The status text follows the language, and the head has
        // Connection: close and no Content-Length.
        EXPECT_EQ(WithDateNormalised(response),
                  "HTTP/1.1 " + c.status +
                      "\r\nDate: <date>\r\nServer: " + std::string(kServerHeaderValue) +
                      "\r\nAccept-Ranges: none\r\nConnection: close\r\nContent-Type: "
                      "text/html; charset=utf-8\r\n\r\n" +
                      c.page);
        server.reset();
    }
}

TEST_F(FolderArchiveServingTest, AClientThatClosesMidWalkEndsIt) {
    // A tree on a slow disk: without its client the walk would go on for a minute.
    constexpr int kFolders = 300;
    for (int i = 0; i < kFolders; ++i) {
        folder.MakeFolder("slow/f" + std::to_string(i));
    }
    std::atomic<int> looks{0};
    // The hook counts each call and sleeps 200 ms. It returns false, so the walk goes on, and 300
    // folders take about 300 × 200 ms = 60 s.
    archiveWalk.isPseudoFileSystem = [&looks](const std::string&, const platform::FileStatus&) {
        looks.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return false;
    };
    StartServing(ArchivesOn());
    const int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    const std::string request = "GET /slow/?zip HTTP/1.1\r\nHost: test\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits up to 60 s for three looks, which shows the walk is under way before the client
    // leaves.
    while (looks.load() < 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(looks.load(), 3) << "the walk never began";
    ::close(fd);  // nothing unread: a FIN, no reset
    // The count is taken right after the close. The bound below allows three more looks, about 600
    // ms of walking, before the walk notices the close.
    const int looksAtClose = looks.load();
    const auto done = WaitForFinished(1);
    ASSERT_EQ(done.size(), 1u) << "the walk went on after its client closed";
    // No byte reached the client: the walk ended before any response was sent.
    EXPECT_EQ(done[0].transferred, 0u);
    // It ended at the next folder, not at the end of the tree.
    EXPECT_LE(looks.load() - looksAtClose, 3);
}

// Archive walks on a slow disk from several addresses, enough to hold every pool thread a
// machine of any size has: another address's listing is still made at once, not after a walk.
TEST_F(FolderArchiveServingTest, SlowWalksOfSomeAddressesLeaveAnotherServed) {
    // 400 folders at 150 ms a look take 60 s per walk.
    constexpr int kFolders = 400;  // a walk of a minute
    for (int i = 0; i < kFolders; ++i) {
        folder.MakeFolder("slow/f" + std::to_string(i));
    }
    folder.WriteFile("small/a.txt", "hello");
    std::atomic<int> looks{0};
    archiveWalk.isPseudoFileSystem = [&looks](const std::string&, const platform::FileStatus&) {
        looks.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return false;
    };
    StartServing(ArchivesOn());
    // 8 source addresses with 16 walks each gives 128 walks held at once.
    constexpr uint32_t kAddresses = 8;
    constexpr int kWalksPerAddress = 16;
    const std::string walk = "GET /slow/?zip HTTP/1.1\r\nHost: test\r\n\r\n";
    std::vector<int> walkers;
    for (uint32_t a = 0; a < kAddresses; ++a) {
        for (int i = 0; i < kWalksPerAddress; ++i) {
            // Each value of a gives its own loopback source address, one step above the base per
            // a.
            const int fd = ConnectLoopback(port, FromAddress(0x7F000002 + a));
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::send(fd, walk.data(), walk.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(walk.size()));
            walkers.push_back(fd);
        }
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits up to 30 s until 64 looks have happened, so many walks are running when the listing is
    // asked for.
    while (looks.load() < 64 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto asked = std::chrono::steady_clock::now();
    // The listing comes from yet another source address and may take up to 60 s to arrive. Only
    // the 15 s bound below decides whether the test passes.
    const std::string response = Exchange(port, "GET /small/ HTTP/1.1\r\nHost: test\r\n\r\n", 60000,
                                          FromAddress(0x7F000001));
    const auto waited = std::chrono::steady_clock::now() - asked;
    // The walkers are closed only after the timing, so every walk was still running while the
    // listing was made.
    for (int fd : walkers) {
        ::close(fd);
    }
    EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\n")) << response.substr(0, 200);
    EXPECT_NE(response.find("a.txt"), std::string::npos);
    // 15 s is a quarter of one walk's minute.
    EXPECT_LT(waited, std::chrono::seconds(15));
}

TEST_F(FolderArchiveServingTest, AClientThatStoppedSendingGetsAFileButNoListingOrArchive) {
    folder.WriteFile("a.txt", "hello");
    struct Case {
        const char* name;
        std::string target;
        bool answered;
    } cases[] = {
        {"a file", "/a.txt", true},
        {"a listing", "/album/", false},
        {"an archive", "/album/?zip", false},
    };
    StartServing(ArchivesOn());
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Corked, the request and the FIN leave in one segment: the server finds the request
        // and the closed side together, whatever its pace.
        const int fd = ConnectLoopback(port, [](int socket) {
            int on = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
        });
        ASSERT_GE(fd, 0);
        const std::string request = "GET " + c.target + " HTTP/1.1\r\nHost: test\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        // Reads until the server closes, for at most 10 s.
        const std::string response = ReadUntilClosed(fd, 10000);
        ::close(fd);
        if (c.answered) {
            EXPECT_TRUE(response.ends_with("\r\n\r\nhello")) << response;
        } else {
            // After the client has stopped sending, a listing or archive gets no reply at all,
            // while a file is still sent in full.
            EXPECT_EQ(response, "");
        }
        const auto done = WaitForFinished(++count);
        ASSERT_EQ(done.size(), count);
        // 5 is the length of "hello". The unanswered cases record 0 bytes.
        EXPECT_EQ(done.back().transferred, c.answered ? 5u : 0u);
    }
}

}  // namespace
}  // namespace lf::test
