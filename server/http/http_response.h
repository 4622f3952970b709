#pragma once
// Every response head is composed here: generated pages, redirects, the 401 challenge,
// listings and files. Also the HTTP date they carry.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/ui_language.h"

namespace lf {

// An open file that the worker streams after the head; it closes with its owner.
struct FileBody {
    platform::File file;
    uint64_t size = 0;   // the bytes to send
    uint64_t start = 0;  // where in the file they begin (a byte range)
};

// A body made while it is sent (a folder's archive), of a size known before its first byte.
// Used by one thread at a time.
class MadeBody {
public:
    virtual ~MadeBody() = default;
    virtual uint64_t Size() const = 0;
    // The next bytes to send, made when none are waiting; empty when the body cannot go on (a
    // file changed meanwhile), and the connection is to end short of Size().
    virtual std::string_view Pending() = 0;
    // `count` bytes of Pending() went out.
    virtual void Sent(size_t count) = 0;
};

struct Response {
    std::string text;          // status line, headers and, unless the body is omitted, the page
    std::string responseCode;  // text of the Response code column
    // The head's length: a listing or a file counts only what follows it as transferred.
    int64_t headLength = 0;
    FileBody body;                   // open: stream this file after text
    std::unique_ptr<MadeBody> made;  // or this body, made while it is sent
    bool allocationFailed = false;   // a listing ran out of memory: the row keeps that status
    bool clientGone = false;         // the client left while it was made: nothing to send
};

inline constexpr std::string_view kHtmlContentType = "text/html; charset=utf-8";

// The header lines that differ between responses; every head has the status line, Date,
// Server and "Connection: close", and ends with the Content-Type line and a blank line.
struct HeadLines {
    std::string_view afterDate{};    // a whole line without its line end (Authentication-Info,
                                     // WWW-Authenticate), or empty
    std::string_view afterServer{};  // likewise (Last-Modified, Location)
    bool acceptRanges = true;        // "Accept-Ranges: none"; a redirect leaves it out
    bool rangesAccepted = false;     // "Accept-Ranges: bytes" instead
    std::optional<uint64_t> contentLength{};
    std::string_view contentRange{};  // a whole line after Content-Length, or empty
    std::string_view contentType = kHtmlContentType;
    std::string_view encodingLine{};  // "\r\nContent-Encoding: ..." or empty
};

// "HTTP/1.1 <status>" and the headers in the order every client of ours has seen them: Date,
// afterDate, Server, afterServer, Accept-Ranges, Connection, Content-Length, Content-Range,
// Content-Type.
std::string ResponseHead(std::string_view status, const HeadLines& lines);

enum class ResponseKind {
    PathRefused,            // 403, path check
    FolderContentsRefused,  // 403, folder contents not allowed
    ArchiveTooLarge,        // 403, a folder's tree past the archive's bounds
    ArchiveOfSystemFolder,  // 403, a folder on a pseudo file system asked for as an archive
    NotFound,               // 404
    InternalError,          // 500
    NotImplemented,         // 501
};

// The response with its Response code text; the page is omitted for HEAD (not for 501).
Response GeneratedResponse(ResponseKind kind, UiLanguage language, bool isHead);
// The 301 response to a location; keepMethod: the 308 instead, after which a client repeats its
// method and body.
Response RedirectResponse(std::string_view location, bool isHead, bool keepMethod = false);

// "Sun, 06 Nov 1994 08:49:37 GMT" for the current time / a time in seconds since 1970.
std::string HttpDateNow();
std::string HttpDateFrom(int64_t secondsSince1970);

}  // namespace lf
