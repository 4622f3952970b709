// The engine serving HTTPS on loopback: the first byte of a connection decides between a TLS
// session and the redirect a plain request gets; files, ranges, listings, Digest and uploads
// over TLS with real clients; clients that stall or send garbage in a handshake.

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "integration/tls_test_client.h"
#include "server/auth/digest_auth.h"
#include "support/response_text.h"
#include "support/test_identity.h"

namespace lf::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer the flood test is skipped.
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

std::string RedirectPage(const std::string& status, const std::string& location) {
    // The status reads like "301 Moved Permanently". substr(4) drops the code and its blank, so
    // the H1 reads "Moved Permanently" while the title keeps the whole status.
    const std::string title = status.substr(4);
    return "<HTML><HEAD><TITLE>" + status + "</TITLE></HEAD><BODY><H1>" + title +
           "</H1>The document has moved <A HREF=\"" + location + "\">here</A>.<P></BODY></HTML>";
}

// Sends the bytes in pieces of `piece`, each on its own, then reads the answer.
std::string ExchangeInPieces(uint16_t port, std::string_view request, size_t piece) {
    const int socket = ConnectLoopback(port);
    if (socket < 0) {
        return "(connect failed)";
    }
    // A 40-byte request with a piece of 1 goes out in 40 sends, each followed by a 2 ms pause, so
    // the server sees the request split over many reads.
    for (size_t at = 0; at < request.size(); at += piece) {
        const std::string_view part = request.substr(at, piece);
        // A short or failed send stops sending, but whatever answer has arrived is still read.
        if (::send(socket, part.data(), part.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(part.size())) {
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    // Reads until the server closes, for at most 10 s.
    std::string answer = ReadUntilClosed(socket, 10000);
    ::close(socket);
    return answer;
}

class HttpsServingTest : public ServerFixture {
protected:
    void SetUp() override {
        // Each test gets a fresh identity. Its PEM chain is also written to a file for external
        // clients that take a CA file.
        identity = MakeTestIdentity();
        ASSERT_FALSE(identity->certificateChainPem.empty());
        certificateFile = folder.WriteFile("cert/server.pem", identity->certificateChainPem);
        folder.WriteFile("a.txt", "hello over tls");
        folder.WriteFile("docs/readme.txt", "readme");
    }

    // Byte ranges are on, which the curl range request relies on.
    ServingOptions HttpsOptions() {
        ServingOptions options = DefaultOptions();
        options.https = identity;
        options.byteRanges = true;
        return options;
    }

    // The Host header carries the port, so redirects built from it name the address the client
    // used.
    TlsExchangeResult Fetch(const std::string& target, TlsExchangeOptions exchange = {}) {
        return TlsExchange(
            port, identity->certificateChainPem,
            "GET " + target + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n",
            exchange);
    }

    // curl trusting the test's certificate, with localhost at 127.0.0.1; the URL follows.
    std::string CurlCommand() const {
        // timeout 60 bounds the whole process and --max-time 30 bounds the transfer. --resolve
        // sends localhost at this port to loopback without DNS. The trailing blank lets options or
        // the URL be appended.
        return "timeout 60 curl -sS --max-time 30 --cacert " + certificateFile +
               " --resolve localhost:" + std::to_string(port) + ":127.0.0.1 ";
    }
    std::string HttpsBase() const { return "https://localhost:" + std::to_string(port); }

    // command -v exits with 0 only when the program is found. Its output is discarded.
    static bool Installed(const std::string& program) {
        int exitCode = 0;
        RunCommand("command -v " + program + " >/dev/null", exitCode);
        return exitCode == 0;
    }

    std::shared_ptr<const tls::TlsIdentity> identity;
    std::string certificateFile;
};

TEST_F(HttpsServingTest, PlainRequestsGetOnlyTheRedirectToTheirHttpsAddress) {
    ServingOptions options = HttpsOptions();
    const std::string inbox = folder.MakeFolder("inbox");
    options.receiveFolder = inbox;
    StartServing(options);
    const std::string host = "localhost:" + std::to_string(port);
    const std::string ownAddress = "127.0.0.1:" + std::to_string(port);
    struct Row {
        const char* description;
        std::string request;
        size_t piece;
        std::string status;
        std::string location;
        bool page;
    };
    // GET and HEAD get 301, while PUT, POST and an unknown method get 308, which makes a client
    // repeat the same method and body at the new address. POST without a Host gets the server's
    // own address and port in its location.
    const Row rows[] = {
        {"GET with its query", "GET /a.txt?x=1 HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 4096,
         "301 Moved Permanently", "https://" + host + "/a.txt?x=1", true},
        {"HEAD of a folder", "HEAD /docs HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 4096,
         "301 Moved Permanently", "https://" + host + "/docs", false},
        {"GET one byte at a time", "GET /docs/ HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 1,
         "301 Moved Permanently", "https://" + host + "/docs/", true},
        {"PUT with a body",
         "PUT /up.txt HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 5\r\n\r\nabcde", 4096,
         "308 Permanent Redirect", "https://" + host + "/up.txt", true},
        {"POST without a Host", "POST /inbox/ HTTP/1.0\r\nContent-Length: 0\r\n\r\n", 4096,
         "308 Permanent Redirect", "https://" + ownAddress + "/inbox/", true},
        {"an unknown method, a target with blanks encoded",
         "DELETE /a\x01.txt HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 4096, "308 Permanent Redirect",
         "https://" + host + "/a%01.txt", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        const std::string answer = ExchangeInPieces(port, row.request, row.piece);
        // The expected head has the Location after the Server line and no Accept-Ranges. Only rows
        // with a page get the HTML body, so HEAD's answer is the head alone.
        std::string expected = GoldenHead(
            row.status, {.afterServer = "Location: " + row.location, .acceptRanges = false});
        if (row.page) {
            expected += RedirectPage(row.status, row.location);
        }
        EXPECT_EQ(WithDateNormalised(answer), expected);
    }
    // Nothing was received in clear.
    EXPECT_EQ(NamesIn(inbox), std::set<std::string>{});
    // Each exchange is read to its close before the next begins, so the records follow the order
    // of rows: index 0 is the GET and index 3 is the PUT.
    const std::vector<FinishedConnection> done = WaitForFinished(std::size(rows));
    ASSERT_EQ(done.size(), std::size(rows));
    EXPECT_EQ(done[0].responseCode, "301 Moved Permanently");
    EXPECT_EQ(done[3].responseCode, "308 Permanent Redirect");
}

TEST_F(HttpsServingTest, EncryptedRequestsAreServedHoweverTheHandshakeArrives) {
    StartServing(HttpsOptions());
    struct Row {
        const char* description;
        TlsExchangeOptions exchange;
    };
    // One-byte sends with 1 ms pauses, and seven-byte sends, make the server assemble the
    // handshake from many partial reads.
    const Row rows[] = {
        {"whole", {}},
        {"one byte at a time", {.bytesPerSend = 1, .pauseBetweenSends = 1ms}},
        {"in pieces of seven", {.bytesPerSend = 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        TlsExchangeResult result = Fetch("/a.txt", row.exchange);
        ASSERT_TRUE(result.handshakeDone);
        // Every way of sending must still negotiate TLS 1.3.
        EXPECT_EQ(result.protocol, "TLSv1.3");
        EXPECT_TRUE(result.response.starts_with("HTTP/1.1 200 OK\r\n")) << result.response;
        EXPECT_TRUE(result.response.ends_with("\r\n\r\nhello over tls")) << result.response;
    }
    // The server's own redirect keeps the scheme.
    TlsExchangeResult folderWithoutSlash = Fetch("/docs");
    EXPECT_NE(folderWithoutSlash.response.find(
                  "\r\nLocation: https://localhost:" + std::to_string(port) + "/docs/\r\n"),
              std::string::npos)
        << folderWithoutSlash.response;
}

TEST_F(HttpsServingTest, ASlowReaderGetsEveryByteOfFilesAndListings) {
    // 2 MiB plus 5 bytes of seeded random data. The size fits no buffer evenly, and any lost or
    // repeated chunk changes the content.
    std::string big(2 * 1024 * 1024 + 5, '\0');
    std::mt19937 random(3);
    std::generate(big.begin(), big.end(), [&] { return static_cast<char>(random()); });
    folder.WriteFile("big.bin", big);
    // 2000 files with long names make a listing many times larger than the 8192-byte receive
    // buffer.
    for (int i = 0; i < 2000; ++i) {
        folder.WriteFile("many/file-with-a-long-name-" + std::to_string(i) + ".txt", "x");
    }
    StartServing(HttpsOptions());
    // A small receive buffer read in small steps: the server's sends stop short over and over.
    const TlsExchangeOptions slow{.pauseBetweenReads = 1ms,
                                  .bytesPerRead = 16 * 1024,
                                  .timeout = 120s,
                                  .beforeConnect = [](int socket) {
                                      int small = 8192;
                                      ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &small,
                                                   sizeof small);
                                  }};
    const TlsExchangeResult file = Fetch("/big.bin", slow);
    const size_t bodyAt = file.response.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos);
    // The comparison sits inside EXPECT_TRUE so that a failure prints only the response size, not
    // 2 MiB of bytes.
    EXPECT_TRUE(file.response.substr(bodyAt + 4) == big) << file.response.size();
    const TlsExchangeResult listing = Fetch("/many/", slow);
    // The listing must end with its closing tag and still name the last file, so it was not cut
    // short.
    EXPECT_TRUE(listing.response.ends_with("</HTML>")) << listing.response.size();
    EXPECT_NE(listing.response.find("file-with-a-long-name-1999.txt"), std::string::npos);
}

TEST_F(HttpsServingTest, ANewIdentityServesTheConnectionsThatComeAfterIt) {
    ServingOptions options = HttpsOptions();
    StartServing(options);
    ASSERT_TRUE(Fetch("/a.txt").handshakeDone);
    std::shared_ptr<const tls::TlsIdentity> renewed = MakeTestIdentity();
    options.https = renewed;
    // Publishing the changed options swaps the identity for connections accepted after this point.
    controls.Publish(options);
    const std::string request = "GET /a.txt HTTP/1.1\r\nHost: localhost\r\n\r\n";
    EXPECT_TRUE(TlsExchange(port, renewed->certificateChainPem, request)
                    .response.ends_with("hello over tls"));
    // A client that trusts only the old certificate now fails its handshake, so the old identity
    // is no longer offered.
    EXPECT_FALSE(TlsExchange(port, identity->certificateChainPem, request).handshakeDone);
}

TEST_F(HttpsServingTest, PlainServerIsUnchanged) {
    StartServing(DefaultOptions());
    const std::string answer = Get("/docs");
    // Without HTTPS the folder redirect keeps http and the Host header's value.
    EXPECT_NE(answer.find("\r\nLocation: http://test/docs/\r\n"), std::string::npos) << answer;
    EXPECT_TRUE(Get("/a.txt").ends_with("\r\n\r\nhello over tls"));
    // A handshake gets no TLS answer: the bytes are a request of an unknown method.
    EXPECT_FALSE(Fetch("/a.txt", {.timeout = 1s}).handshakeDone);
}

TEST_F(HttpsServingTest, SilentAndStalledClientsEndByTheRequestTimeLimit) {
    // The second argument of 2 s is the time limit that ends both idle clients.
    StartServing(HttpsOptions(), 2s);
    const int silent = ConnectLoopback(port);
    const int stalled = ConnectLoopback(port);
    ASSERT_GE(silent, 0);
    ASSERT_GE(stalled, 0);
    // The stalled client sends only these first three bytes of a handshake and never more.
    const char handshakeStart[] = {0x16, 0x03, 0x01};
    ASSERT_EQ(::send(stalled, handshakeStart, sizeof handshakeStart, MSG_NOSIGNAL), 3);
    // Another client is served meanwhile.
    EXPECT_TRUE(Fetch("/a.txt").response.ends_with("hello over tls"));
    // Both are ended, without an answer in clear.
    EXPECT_EQ(ReadUntilClosed(silent, 60000), "");
    // Neither socket gets a plain-text error page. Each is only closed.
    EXPECT_EQ(ReadUntilClosed(stalled, 60000), "");
    ::close(silent);
    ::close(stalled);
    // Three records: the silent client, the stalled client and the fetch served meanwhile.
    EXPECT_EQ(WaitForFinished(3).size(), 3u);
}

TEST_F(HttpsServingTest, CurlGetsFilesRangesListingsArchivesAndUploads) {
    if (!Installed("curl")) {
        GTEST_SKIP() << "curl is not installed";
    }
    int exitCode = 0;
    ServingOptions options = HttpsOptions();
    const std::string inbox = folder.MakeFolder("inbox");
    options.receiveFolder = inbox;
    options.folderArchives = true;
    // 3 MiB plus 17 bytes of seeded data, used both for the download and for the upload.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    std::mt19937 random(7);
    std::generate(big.begin(), big.end(), [&] { return static_cast<char>(random()); });
    folder.WriteFile("big.bin", big);
    StartServing(options);

    const std::string curl = CurlCommand();
    const std::string base = HttpsBase();
    EXPECT_EQ(RunCommand(curl + base + "/a.txt", exitCode), "hello over tls");
    EXPECT_EQ(exitCode, 0);
    // The range 6-9 includes both ends, so bytes 6 to 9 of "hello over tls" give "over".
    EXPECT_EQ(RunCommand(curl + "-r 6-9 " + base + "/a.txt", exitCode), "over");
    const std::string bigCopy = RunCommand(curl + base + "/big.bin", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(bigCopy == big) << bigCopy.size();
    const std::string listing = RunCommand(curl + base + "/docs/", exitCode);
    EXPECT_NE(listing.find("readme.txt"), std::string::npos) << listing;
    // A plain address arrives through the redirect at the same bytes.
    const std::string redirected =
        RunCommand(curl + "-L http://localhost:" + std::to_string(port) + "/a.txt", exitCode);
    EXPECT_EQ(redirected, "hello over tls");
    // An upload, announced with Expect: 100-continue.
    folder.WriteFile("upload-source.bin", big);
    // The source file holds exactly big, so the saved upload can be compared byte for byte.
    RunCommand(curl + "-H 'Expect: 100-continue' -T " + folder.path() + "/upload-source.bin " +
                   base + "/inbox/up.bin",
               exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(ReadWholeFile(inbox + "/up.bin") == big);
    // The listing's form, and a body of unknown length from a pipe.
    RunCommand(curl + "-F a=@" + folder.path() + "/docs/readme.txt " + base + "/inbox/", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ReadWholeFile(inbox + "/readme.txt"), "readme");
    // -T - reads from standard input, so curl cannot announce a length in advance.
    RunCommand("printf piped | " + curl + "-T - " + base + "/inbox/piped.txt", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ReadWholeFile(inbox + "/piped.txt"), "piped");
    // A folder as one archive, which Python's zipfile reads back.
    const std::string zip = folder.path() + "/docs.zip";
    // The quotes keep the shell from reading the ? in the URL as a pattern.
    RunCommand(curl + "-o " + zip + " '" + base + "/docs/?zip'", exitCode);
    EXPECT_EQ(exitCode, 0);
    // The script prints every entry that is not a folder, with its decoded contents, on one line.
    // Folder entries ending in "/" are left out.
    const std::string names = RunCommand(
        "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "print(*((n, z.read(n).decode()) for n in z.namelist() if not n.endswith(\"/\")))' " +
            zip + " 2>&1",
        exitCode);
    EXPECT_EQ(names, "('docs/readme.txt', 'readme')\n");
}

TEST_F(HttpsServingTest, PinnedKeysAndWgetReachTheSameBytes) {
    if (!Installed("curl") || !Installed("wget")) {
        GTEST_SKIP() << "curl or wget is not installed";
    }
    StartServing(HttpsOptions());
    int exitCode = 0;
    // Only the key is trusted: no CA file, the certificate nobody signed is taken for its key.
    const std::string pinned =
        "timeout 60 curl -sS -k --max-time 30 --resolve localhost:" + std::to_string(port) +
        ":127.0.0.1 --pinnedpubkey sha256//";
    // The pin of the served certificate's key is appended to the sha256// prefix.
    EXPECT_EQ(RunCommand(pinned + PinnedKeyOf(identity->certificateChainPem) + " " + HttpsBase() +
                             "/a.txt",
                         exitCode),
              "hello over tls");
    EXPECT_EQ(exitCode, 0);
    // A freshly made identity has another key, so this pin must fail, with empty output and a
    // nonzero exit.
    const std::string otherKey = PinnedKeyOf(MakeTestIdentity()->certificateChainPem);
    EXPECT_EQ(RunCommand(pinned + otherKey + " " + HttpsBase() + "/a.txt 2>/dev/null", exitCode),
              "");
    EXPECT_NE(exitCode, 0);
    // wget trusts the certificate file as its CA, with no pinning.
    EXPECT_EQ(RunCommand("timeout 60 wget -q -O - --ca-certificate=" + certificateFile + " " +
                             HttpsBase() + "/a.txt",
                         exitCode),
              "hello over tls");
    EXPECT_EQ(exitCode, 0);
}

TEST_F(HttpsServingTest, CurlAnswersTheDigestChallengeOverTls) {
    if (!Installed("curl")) {
        GTEST_SKIP() << "curl is not installed";
    }
    ServingOptions options = HttpsOptions();
    options.serverName = "realm";
    // "realm" is both the server name and the realm the digest is made for.
    options.passwordDigest = MakePasswordDigest("realm", "secret");
    StartServing(options);
    struct Row {
        const char* description;
        std::string password;
        std::string expected;
    };
    const Row rows[] = {{"the password", "secret", "200 hello over tls"},
                        {"a wrong one", "wrong", "401 "}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        int exitCode = 0;
        // Two curl runs per row. The first prints only the status code and a blank and discards
        // the body. The second prints the body, so success reads "200 hello over tls". Both use an
        // empty user name.
        const std::string answer = RunCommand(
            CurlCommand() + "--digest -u :" + row.password + " -w '%{http_code} ' -o /dev/null " +
                HttpsBase() + "/a.txt; " + CurlCommand() + "--digest -u :" + row.password + " " +
                HttpsBase() + "/a.txt",
            exitCode);
        EXPECT_TRUE(answer.starts_with(row.expected)) << answer;
    }
}

TEST_F(HttpsServingTest, OpensslNegotiatesTls13AndIsRefusedTls11) {
    if (!Installed("openssl")) {
        GTEST_SKIP() << "openssl is not installed";
    }
    StartServing(HttpsOptions());
    // -verify_return_error makes openssl fail when the certificate does not verify against the CA
    // file.
    const std::string client =
        "timeout 30 openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
        " -servername localhost -CAfile " + certificateFile + " -verify_return_error";
    int exitCode = 0;
    // The first run sends the request and prints the raw response. The second gets no input and,
    // with -brief, prints the negotiated protocol, which 2>&1 merges into the output.
    const std::string modern =
        RunCommand("printf 'GET /a.txt HTTP/1.1\\r\\nHost: localhost\\r\\n\\r\\n' | " + client +
                       " -quiet 2>/dev/null; " + client + " -brief </dev/null 2>&1",
                   exitCode);
    EXPECT_NE(modern.find("\r\n\r\nhello over tls"), std::string::npos) << modern;
    EXPECT_NE(modern.find("Protocol version: TLSv1.3"), std::string::npos) << modern;
    const std::string old =
        RunCommand(client + " -tls1_1 -cipher DEFAULT@SECLEVEL=0 </dev/null 2>&1", exitCode);
    EXPECT_NE(exitCode, 0) << old;
    EXPECT_EQ(old.find("Protocol version: TLSv1.1"), std::string::npos) << old;
    // An alert in the output shows the handshake was rejected.
    EXPECT_NE(old.find("alert"), std::string::npos) << old;
}

TEST_F(HttpsServingTest, PythonSslClientGetsTheFile) {
    if (!Installed("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    StartServing(HttpsOptions());
    // The script reads until the server closes, then prints the TLS version and the body after the
    // head.
    const std::string script =
        "import socket, ssl, sys\n"
        "context = ssl.create_default_context(cafile=sys.argv[1])\n"
        "with socket.create_connection(('127.0.0.1', int(sys.argv[2]))) as raw:\n"
        "    with context.wrap_socket(raw, server_hostname='localhost') as tls:\n"
        "        tls.sendall(b'GET /a.txt HTTP/1.1\\r\\nHost: localhost\\r\\n\\r\\n')\n"
        "        data = b''\n"
        "        while chunk := tls.recv(65536):\n"
        "            data += chunk\n"
        "        print(tls.version(), data.split(b'\\r\\n\\r\\n', 1)[1].decode())\n";
    const std::string scriptFile = folder.WriteFile("client.py", script);
    int exitCode = 0;
    const std::string answer = RunCommand(
        "timeout 30 python3 " + scriptFile + " " + certificateFile + " " + std::to_string(port),
        exitCode);
    EXPECT_EQ(answer, "TLSv1.3 hello over tls\n");
    EXPECT_EQ(exitCode, 0);
}

// Parses the Threads: line of /proc/self/status. stoi skips the tab after the 8-character label.
// It gives 0 when the line is missing.
int ThreadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) {
            return std::stoi(line.substr(8));
        }
    }
    return 0;
}

// Resident set size in KiB from the VmRSS: line, or 0 when the line is missing.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

TEST_F(HttpsServingTest, StalledAndGarbledHandshakesLeaveOtherClientsServed) {
    if (kThreadSanitizer) {
        GTEST_SKIP() << "a flood is too heavy under ThreadSanitizer";
    }
    StartServing(HttpsOptions());
    // A first fetch before measuring means the baseline already includes whatever the first TLS
    // connection set up.
    ASSERT_TRUE(Fetch("/a.txt").handshakeDone);
    const int threadsBefore = ThreadCount();
    const long residentBefore = ResidentKb();
    // From addresses of their own: each holds a share below its cap, as a crowd would.
    constexpr int kEach = 500;
    std::mt19937 random(11);
    std::vector<int> abusers;
    for (int i = 0; i < 2 * kEach; ++i) {
        // 1000 connections over 16 source addresses picked by i % 16, so each address holds 62 or
        // 63 of them.
        const int socket = ConnectLoopback(port, FromAddress(0x7F000010 + (i % 16)));
        if (socket < 0) {
            break;
        }
        abusers.push_back(socket);
        std::string bytes;
        if (i % 2 == 0) {
            bytes = std::string("\x16\x03\x01\x02\x00\x01", 6);  // a hello that never ends
        } else {
            // The odd-numbered connections send the handshake's first byte followed by 300 seeded
            // random bytes.
            bytes = "\x16";
            for (int j = 0; j < 300; ++j) {
                bytes += static_cast<char>(random());
            }
        }
        (void)::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Every one of the 1000 connects must have succeeded, or the flood was smaller than intended.
    EXPECT_EQ(abusers.size(), size_t{2 * kEach});
    const auto start = Clock::now();
    const TlsExchangeResult served = Fetch("/a.txt", {.timeout = 60s});
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_TRUE(served.response.ends_with("hello over tls")) << served.response;
    const int threadsAfter = ThreadCount();
    const long residentAfter = ResidentKb();
    std::printf("[figures] served in %lld ms; threads %d -> %d; RSS %ld -> %ld KiB\n",
                static_cast<long long>(took.count()), threadsBefore, threadsAfter, residentBefore,
                residentAfter);
    // Faults show as minutes and as a thread per connection, not as these margins.
    EXPECT_LT(took, 30s);
    // At most 8 more threads for 1000 held connections.
    EXPECT_LE(threadsAfter, threadsBefore + 8);
    // 512L * 1024 KiB is a bound of 512 MiB on resident growth.
    EXPECT_LT(residentAfter - residentBefore, 512L * 1024);
    for (int socket : abusers) {
        ::close(socket);
    }
}

}  // namespace
}  // namespace lf::test
