/*
 * Checks the parsing layer under the server: percent decoding, splitting the query off a target
 * before decoding, reading a request's head, and gathering a request from a socket. ParseRequest
 * takes the raw bytes and a client address and fills in the method, target, header values, body
 * framing and a head fault. Most header values are found by searching for their key anywhere below
 * the request line, while Range, If-Range and the body headers must match a whole header name.
 * RequestReader is fed from a nonblocking socket pair and tells when its reading of a head is
 * over, either at the size limit or, for bodies, at a 0 byte.
 */
#include "server/http/request.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

namespace lf {
namespace {

TEST(PercentDecodeTest, DecodesEachEscapeOnce) {
    struct Case {
        const char* why;
        std::string text, decoded;
    };
    // Each escape is decoded once: %2541 gives %41, not A, and in %%41 the first percent stays
    // while %41 gives A. %00 is dropped instead of becoming a byte. A percent without two hex
    // digits after it stays as written.
    const Case cases[] = {
        {"nothing to decode", "/docs/a.txt", "/docs/a.txt"},
        {"empty", "", ""},
        {"space", "/my%20docs/", "/my docs/"},
        {"both cases of hex digits", "%2e%2E%2f", "../"},
        {"plus signs stay", "/a+b%2B", "/a+b+"},
        {"a decoded percent stays a percent", "%2541", "%41"},
        {"an encoded question mark is part of the name", "/a%3Fb", "/a?b"},
        {"byte 0 gives nothing", "a%00b", "ab"},
        {"two-byte UTF-8", "/%C3%A4", "/\xC3\xA4"},
        {"high byte", "%FF", "\xFF"},
        {"lone percent stays", "%", "%"},
        {"percent at the end stays", "/50%", "/50%"},
        {"one hex digit at the end stays", "/%4", "/%4"},
        {"one hex digit before another byte stays", "%4G", "%4G"},
        {"percent before a non-hex digit stays", "%G1", "%G1"},
        {"literal percent, then an escape", "%%41", "%A"},
        {"many percents", std::string(65534, '%'), std::string(65534, '%')},
    };
    // The run of 65534 lone percents must come back unchanged, with none of them taken as the
    // start of an escape.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PercentDecode(c.text), c.decoded);
    }
}

TEST(PercentDecodeTest, QueryIsSplitOffBeforeDecoding) {
    struct Case {
        const char* why;
        std::string target, path, query;
    };
    // Only a literal ? splits the target: %3F decodes into the path after the split. The query
    // keeps its leading ? and is decoded too, so %2A becomes *.
    const Case cases[] = {
        {"no query", "/a%20b", "/a b", ""},
        {"query decoded too", "/dir/?Filter=%2A.txt", "/dir/", "?Filter=*.txt"},
        {"first question mark splits", "/a?N=A?S=D", "/a", "?N=A?S=D"},
        {"encoded question mark does not split", "/what%3F.txt", "/what?.txt", ""},
        {"empty query", "/a?", "/a", "?"},
        {"empty target", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DecodedTarget decoded = DecodeTarget(c.target);
        EXPECT_EQ(decoded.path, c.path);
        EXPECT_EQ(decoded.query, c.query);
    }
}

TEST(ParseRequestTest, HeaderValuesComeFromTheHeaderLinesOnly) {
    struct Case {
        const char* why;
        std::string text;
        Request::Method method;
        std::string target, userAgent, referer, host, authorization;
    };
    using M = Request::Method;
    // A key counts anywhere in the head below the request line, so X-Referer: a gives Referer the
    // value a, because it comes first. Text in the target never counts, even when the head has no
    // header lines. Only upper-case GET, HEAD, POST and PUT are known methods, and other methods
    // keep no target.
    const Case cases[] = {
        {"plain GET", "GET /a.txt HTTP/1.1\r\nHost: h\r\nUser-Agent: ua\r\n\r\n", M::Get, "/a.txt",
         "ua", "", "h", ""},
        {"HEAD, keys in any case, blanks skipped",
         "HEAD /x HTTP/1.0\r\nhOsT:  \tserver\r\nREFERER: r\r\n\r\n", M::Head, "/x", "", "r",
         "server", ""},
        {"other methods have no target", "OPTIONS /form HTTP/1.1\r\nHost: h\r\n\r\n", M::Other, "",
         "", "", "h", ""},
        {"POST is told apart", "POST /form HTTP/1.1\r\nHost: h\r\n\r\n", M::Post, "/form", "", "",
         "h", ""},
        {"PUT is told apart", "PUT /f HTTP/1.1\r\n\r\n", M::Put, "/f", "", "", "", ""},
        {"a method in lower case is another", "put /f HTTP/1.1\r\n\r\n", M::Other, "", "", "", "",
         ""},
        {"a host key in the target is no Host line",
         "GET /docs?host:evil.example/ HTTP/1.1\r\nHost: good.example\r\n\r\n", M::Get,
         "/docs?host:evil.example/", "", "", "good.example", ""},
        {"nor when the request has no Host line",
         "GET /docs?host:evil.example/ HTTP/1.1\r\nAccept: */*\r\n\r\n", M::Get,
         "/docs?host:evil.example/", "", "", "", ""},
        {"every key is searched after the request line only",
         "GET /?user-agent:u?referer:r?authorization:a HTTP/1.1\r\n\r\n", M::Get,
         "/?user-agent:u?referer:r?authorization:a", "", "", "", ""},
        {"a request line alone has no headers", "GET /?host:evil.example/ HTTP/1.1", M::Get,
         "/?host:evil.example/", "", "", "", ""},
        {"bare LF ends the request line too", "GET /?host:x HTTP/1.1\nHost: y\n\n", M::Get,
         "/?host:x", "", "", "y", ""},
        {"the first occurrence in the headers counts",
         "GET / HTTP/1.1\r\nX-Referer: a\r\nReferer: b\r\n\r\n", M::Get, "/", "", "a", "", ""},
        {"a value ends at the line end",
         "GET / HTTP/1.1\r\nAuthorization: Digest uri=\"/\"\r\nHost: h\r\n\r\n", M::Get, "/", "",
         "", "h", "Digest uri=\"/\""},
        {"text after a 0 byte is not read", std::string("GET / HTTP/1.1\r\n\0Host: h\r\n\r\n", 28),
         M::Get, "/", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The address passed in is stored unchanged, as the check on clientAddress below shows.
        Request request = ParseRequest(c.text, 0x7F000001);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.userAgent, c.userAgent);
        EXPECT_EQ(request.referer, c.referer);
        EXPECT_EQ(request.host, c.host);
        EXPECT_EQ(request.authorization, c.authorization);
        EXPECT_EQ(request.clientAddress, 0x7F000001u);
    }
}

// Range and If-Range come from whole header lines, unlike the other headers.
TEST(ParseRequestTest, RangeHeadersNeedTheirWholeName) {
    // rAnGe matches in any case and wins as the first Range line, with its blanks trimmed.
    // X-Range, the target and the text after the blank line do not count.
    const std::string_view request =
        "GET /range:x HTTP/1.1\r\nIf-Range: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
        "X-Range: bytes=7-8\r\nrAnGe:  bytes=1-2 \r\nRange: bytes=3-4\r\n\r\nRange: late";
    EXPECT_EQ(ParseRequest(request, 0).range, "bytes=1-2");
    EXPECT_EQ(ParseRequest(request, 0).ifRange, "Sun, 06 Nov 1994 08:49:37 GMT");
    // If-Range contains Range inside its name, yet it is not a Range line.
    EXPECT_FALSE(ParseRequest("GET / HTTP/1.1\r\nIf-Range: x\r\n\r\n", 0).range);
    // Header-like text after the blank line is body, so it gives no Range.
    EXPECT_FALSE(ParseRequest("GET /\r\n\r\nRange: bytes=0-1\r\n", 0).range);
    EXPECT_FALSE(ParseRequest("Range: bytes=0-1", 0).range);  // the request line is no header
}

// What says how long a body is, and where it begins.
TEST(ParseRequestTest, BodyLinesNeedTheirWholeName) {
    struct Case {
        const char* why;
        std::string text;
        std::optional<uint64_t> length;
        bool badLength, chunked, otherEncoding, expectContinue;
        std::string contentType, bodyStart;
    };
    // A Content-Length value is trimmed. A second length that agrees is accepted, while one that
    // differs keeps the first and sets badLength. A non-number, or one past 64 bits, sets
    // badLength and gives no length. Transfer-Encoding counts as chunked only when chunked is its
    // sole coding, written in any case; any other list sets otherEncoding. A GET keeps no
    // bodyStart even with a length.
    const Case cases[] = {
        {"length and body", "PUT /a HTTP/1.1\r\ncontent-length:  12 \r\n\r\nhello", 12, false,
         false, false, false, "", "hello"},
        {"a look-alike name does not count",
         "PUT /a HTTP/1.1\r\nX-Content-Length: 5\r\nX-Expect: 100-continue\r\n\r\n",
         {},
         false,
         false,
         false,
         false,
         "",
         ""},
        {"not a number",
         "PUT /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
         {},
         true,
         false,
         false,
         false,
         "",
         ""},
        {"too many digits",
         "PUT /a HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
         {},
         true,
         false,
         false,
         false,
         "",
         ""},
        {"two lengths that agree",
         "PUT /a HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n", 2, false, false,
         false, false, "", ""},
        {"two that differ", "PUT /a HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n", 2,
         true, false, false, false, "", ""},
        {"chunked, expecting 100",
         "PUT /a HTTP/1.1\r\nTransfer-Encoding: Chunked\r\nExpect: "
         "100-Continue\r\n\r\n",
         {},
         false,
         true,
         false,
         true,
         "",
         ""},
        {"another coding",
         "PUT /a HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
         {},
         false,
         false,
         true,
         false,
         "",
         ""},
        {"form type, body with a 0 byte",
         std::string("POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=x\r\n\r\n"
                     "a\0b",
                     69),
         {},
         false,
         false,
         false,
         false,
         "multipart/form-data; boundary=x",
         std::string("a\0b", 3)},
        {"a GET keeps no body", "GET / HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", 1, false, false,
         false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Request request = ParseRequest(c.text, 0);
        EXPECT_EQ(request.contentLength, c.length);
        EXPECT_EQ(request.badLength, c.badLength);
        EXPECT_EQ(request.chunked, c.chunked);
        EXPECT_EQ(request.otherEncoding, c.otherEncoding);
        EXPECT_EQ(request.expectContinue, c.expectContinue);
        EXPECT_EQ(request.contentType, c.contentType);
        EXPECT_EQ(request.bodyStart, c.bodyStart);
    }
}

TEST(ParseRequestTest, HeadsOfBodiesAreJudgedStrictly) {
    using Fault = Request::HeadFault;
    // Padding to exactly kMaxRequestBytes with no blank line gives a head that cannot end within
    // the limit.
    std::string tooLong = "PUT /a HTTP/1.1\r\nX: ";
    tooLong.resize(kMaxRequestBytes, 'a');
    // Only heads of PUT and POST are judged. A blank or tab before the colon, a folded line, or a
    // line without a colon or without a name is BadLine. A 0 byte in the head is ZeroByte. A GET
    // with the same faults gets None.
    const struct Case {
        const char* why;
        std::string text;
        Fault fault;
    } cases[] = {
        {"a plain head", "PUT /a HTTP/1.1\r\nContent-Length: 3\r\nX-Odd: a : b\r\n\r\nabc",
         Fault::None},
        {"a 0 byte in the body", std::string("PUT /a HTTP/1.1\r\n\r\na\0b", 22), Fault::None},
        {"a space before the colon", "PUT /a HTTP/1.1\r\nContent-Length : 5\r\n\r\nhello",
         Fault::BadLine},
        {"a tab before the colon", "POST / HTTP/1.1\r\nTransfer-Encoding\t: chunked\r\n\r\n",
         Fault::BadLine},
        {"a folded line", "PUT /a HTTP/1.1\r\nX: a\r\n Content-Length: 5\r\n\r\n", Fault::BadLine},
        {"no colon", "PUT /a HTTP/1.1\r\nContent-Length\r\n\r\n", Fault::BadLine},
        {"no name", "PUT /a HTTP/1.1\r\n: 5\r\n\r\n", Fault::BadLine},
        {"a 0 byte in the head",
         std::string("PUT /a HTTP/1.1\r\nX: a\0b\r\nContent-Length: 0\r\n\r\n", 46),
         Fault::ZeroByte},
        {"no end within the buffer", tooLong, Fault::TooLong},
        {"no end before the connection failed", "PUT /a HTTP/1.1\r\nX: a", Fault::Unfinished},
        {"a GET keeps its rules", std::string("GET / HTTP/1.1\r\nX : a\0\r\n\r\n", 26),
         Fault::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ParseRequest(c.text, 0).headFault, c.fault);
    }
}

// A 0 byte in a head ends its reading at once only for a request that brings a body while
// bodies are received; any other keeps waiting for the head's end.
TEST(RequestReaderTest, AZeroByteEndsOnlyTheHeadOfABodyWhileReceiving) {
    // In each case the head has no end, so over is true only where the 0 byte ends reading early:
    // for PUT or POST, and only when the callback says bodies are being received.
    const struct Case {
        const char* why;
        std::string bytes;
        bool receiving;
        bool over;
    } cases[] = {
        {"PUT while receiving", std::string("PUT /a HTTP/1.1\r\nX: \0", 21), true, true},
        {"POST while receiving", std::string("POST / HTTP/1.1\r\nX: \0", 21), true, true},
        {"PUT while not receiving", std::string("PUT /a HTTP/1.1\r\nX: \0", 21), false, false},
        {"GET while receiving", std::string("GET / HTTP/1.1\r\nX: \0", 20), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int pair[2];
        // A nonblocking pair lets ReceiveAvailable read what was sent and return instead of
        // waiting for more.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
        platform::Socket server(pair[0]);
        platform::Socket client(pair[1]);
        // ReceiveAvailable reads through this buffer, which the caller owns, sized
        // kRequestBufferSize.
        std::vector<char> scratch(kRequestBufferSize);
        RequestReader reader;
        ASSERT_EQ(::send(client.Handle(), c.bytes.data(), c.bytes.size(), 0),
                  static_cast<ssize_t>(c.bytes.size()));
        const bool receiving = c.receiving;
        // The lambda is how the reader asks whether bodies are being received at the moment it
        // meets the 0 byte.
        EXPECT_EQ(reader.ReceiveAvailable(server.Handle(), scratch.data(),
                                          [receiving] { return receiving; }),
                  c.over);
    }
}

// A request that comes in many pieces, up to the limit, never holds more than the limit.
TEST(RequestReaderTest, RequestInPiecesHoldsNoMoreThanTheLimit) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    platform::Socket server(pair[0]);
    platform::Socket client(pair[1]);
    std::vector<char> scratch(kRequestBufferSize);
    RequestReader reader;
    const std::string piece(1000, 'x');
    bool over = false;
    // Sends 1000-byte pieces until the reader reports over, giving up at twice the limit so a
    // reader that never does cannot keep the loop going.
    for (size_t sent = 0; !over && sent < 2 * kMaxRequestBytes; sent += piece.size()) {
        ASSERT_EQ(::send(client.Handle(), piece.data(), piece.size(), 0),
                  static_cast<ssize_t>(piece.size()));
        // Called without the receiving callback; the head holds no 0 byte, so only the size limit
        // can end reading.
        over = reader.ReceiveAvailable(server.Handle(), scratch.data());
    }
    ASSERT_TRUE(over);
    ReceivedRequest received = reader.Take();
    // Exactly kMaxRequestBytes are kept, though the last piece pushed past the limit, and the
    // storage never grew beyond that size.
    EXPECT_EQ(received.bytes.size(), kMaxRequestBytes);
    EXPECT_LE(received.bytes.capacity(), kMaxRequestBytes);
}

}  // namespace
}  // namespace lf
