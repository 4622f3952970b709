/*
 * Chooses how a file is announced and builds its response. The content type comes from the
 * lower-cased extension: the computer's list is asked first and then the built-in table, and .gz
 * or .z adds an encoding. BuildFileResponse takes an opened file and derives Last-Modified, an
 * entity tag and the file's age from one stat. It lets ChosenRange pick the bytes (200, 206 or
 * 416) and ChosenContentType peek at a plain-text file, and only then moves the file into the
 * body, which a HEAD request leaves out.
 */
#include "server/files/file_response.h"

#include <utility>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/utf8.h"
#include "server/files/received_files.h"
#include "server/http/byte_range.h"

namespace lf {
namespace {

// PlainTextType returns one of these two, so the view it returns never points into the block that
// was read.
constexpr std::string_view kPlainText = "text/plain";
constexpr std::string_view kUtf8PlainText = "text/plain; charset=utf-8";

// Matched exactly and case-sensitively against a lower-case extension with its dot; the first
// match wins, and an extension that is absent yields an empty type.
constexpr std::pair<std::string_view, std::string_view> kMimeTable[] = {
    {".txt", "text/plain"},
    {".html", "text/html"},
    {".htm", "text/html"},
    {".asp", "text/plain"},
    {".css", "text/css"},
    {".xml", "text/xml"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".gif", "image/gif"},
    {".bmp", "image/x-xbitmap"},
    {".png", "image/png"},
    {".exe", "application/octet-stream"},
    {".zip", "application/zip"},
    {".dll", "application/octet-stream"},
    {".swf", "application/x-shockwave-flash"},
    {".js", "application/x-javascript"},
    {".doc", "application/msword"},
    {".rtf", "application/rtf"},
    {".avi", "video/x-msvideo"},
    {".mpeg", "video/mpeg"},
    {".mpg", "video/mpeg"},
    {".mov", "video/mov"},
    {".wmv", "video/wmv"},
    {".ram", "video/ram"},
    {".rm", "video/rm"},
    {".wav", "audio/x-wav"},
    {".mid", "audio/midi"},
    {".midi", "audio/midi"},
    {".mp3", "audio/mpeg"},
    {".mp2", "audio/mpeg"},
    {".it", "audio/it"},
    {".s3m", "audio/s3m"},
    {".mod", "audio/mod"},
};

// From the last dot to the end, ".txt" when there is no dot.
std::string_view ExtensionOf(std::string_view lowerPath) {
    // rfind runs over the whole path, so for "dir.v2\readme" the extension is ".v2\readme", which
    // no table holds.
    size_t dot = lowerPath.rfind('.');
    return dot == std::string_view::npos ? std::string_view(".txt") : lowerPath.substr(dot);
}

constexpr std::string_view kPartialContent = "206 Partial Content";
constexpr std::string_view kRangeNotSatisfiable = "416 Range Not Satisfiable";

// What the file's head says: its status, the bytes it announces and their place in the file.
struct FilePart {
    std::string_view status = "200 OK";
    uint64_t length = 0;
    std::string contentRange{};
};

// Last-Modified, and the entity tag while ranges are on (If-Range may name either).
std::string FileHead(const FileRequest& request, const FileValidators& validators,
                     const FilePart& part, const ContentTypeChoice& type) {
    // Last-Modified is always sent; the ETag only while ranges are allowed, since only then was
    // one computed.
    std::string validatorLines = "Last-Modified: " + std::string(validators.lastModified);
    if (request.rangesAllowed) {
        validatorLines.append("\r\nETag: ").append(validators.entityTag);
    }
    if (request.received) {
        validatorLines.append("\r\n").append(ReceivedFileLines(request.path.relative));
    }
    return ResponseHead(part.status, {.afterDate = request.authenticationInfo,
                                      .afterServer = validatorLines,
                                      .rangesAccepted = request.rangesAllowed,
                                      .contentLength = part.length,
                                      .contentRange = part.contentRange,
                                      .contentType = type.contentType,
                                      .encodingLine = type.encodingLine});
}

// The Range asked for, or the whole file when none was asked for, or an If-Range validator
// does not name this version of the file.
RangeChoice ChosenRange(const FileRequest& request, const FileValidators& validators,
                        uint64_t size) {
    if (!request.rangesAllowed || !request.range ||
        (request.ifRange && !IfRangeNamesVersion(*request.ifRange, validators))) {
        return {};
    }
    return ChooseRange(*request.range, size);
}

// The type the file's head announces; a text/plain file's first block is read for its
// charset while the computer's list is in use.
ContentTypeChoice ChosenContentType(const FileRequest& request, platform::File& file,
                                    uint64_t size) {
    ContentTypeChoice type = ContentTypeFor(
        request.path.relative, request.systemFileTypes ? request.systemFileTypeList : nullptr);
    // Without the computer's list, for any other type, or for an empty file there is nothing to
    // peek at, and the first choice stands.
    if (!request.systemFileTypes || type.contentType != kPlainText || size == 0) {
        return type;
    }
    char block[kPlainTextPeekBytes];
    // Reads at most kPlainTextPeekBytes from offset 0; a failed or empty read keeps plain
    // text/plain.
    const long count = file.ReadAt(block, sizeof block, 0);
    if (count > 0) {
        type.contentType = PlainTextType(std::string_view(block, static_cast<size_t>(count)), size);
    }
    return type;
}

}  // namespace

std::string_view ContentTypeOfExtension(std::string_view extension) {
    for (const auto& [known, contentType] : kMimeTable) {
        if (known == extension) {
            return contentType;
        }
    }
    return {};
}

std::string_view PlainTextType(std::string_view firstBlock, uint64_t fileSize) {
    // Example: a 4096-byte block of a 10000-byte file passes true; a 300-byte file read whole
    // passes false.
    return platform::HoldsMultiByteUtf8(firstBlock, firstBlock.size() < fileSize) ? kUtf8PlainText
                                                                                  : kPlainText;
}

ContentTypeChoice ContentTypeFor(std::string_view relativePath, const FileTypeList* systemTypes) {
    std::string lower = LowerCase(relativePath);
    std::string_view path = lower;
    ContentTypeChoice choice;
    std::string_view extension = ExtensionOf(path);
    // Example: "Notes.TXT.GZ" becomes "notes.txt.gz", gets the x-gzip line, loses ".gz" and is
    // typed by ".txt" as text/plain. Only one such suffix is stripped, so "a.gz.gz" is typed by
    // ".gz", which the table lacks.
    if (extension == ".gz" || extension == ".z") {
        choice.encodingLine = extension == ".gz" ? "\r\nContent-Encoding: x-gzip"
                                                 : "\r\nContent-Encoding: x-compress";
        path.remove_suffix(extension.size());
        extension = ExtensionOf(path);
    }
    if (systemTypes != nullptr) {
        choice.contentType = systemTypes->TypeOf(extension);
    }
    // An empty answer from the computer's list falls back to the table, so a type the list lacks
    // still gets one when the table knows it.
    if (choice.contentType.empty()) {
        choice.contentType = ContentTypeOfExtension(extension);
    }
    return choice;
}

Response BuildFileResponse(const FileRequest& request, UiLanguage language,
                           const FileOpener& open) {
    // A path with no native form is not opened; a default-constructed OpenedFile goes on in its
    // place.
    std::optional<std::string> native = request.path.Native();
    return BuildFileResponse(request, language, native ? open(*native) : platform::OpenedFile{});
}

Response BuildFileResponse(const FileRequest& request, UiLanguage language,
                           platform::OpenedFile opened) {
    switch (opened.outcome) {
        case platform::OpenedFile::Outcome::NotOpened:
            return GeneratedResponse(ResponseKind::NotFound, language, request.isHead);
        case platform::OpenedFile::Outcome::SizeUnknown:
            return GeneratedResponse(ResponseKind::InternalError, language, request.isHead);
        case platform::OpenedFile::Outcome::Opened:
            break;
    }
    const platform::FileStatus& status = opened.status;
    const uint64_t size = status.size;
    const std::string lastModified = HttpDateFrom(status.lastWriteSeconds);
    // Computed only while ranges are allowed; otherwise it stays empty and is never written.
    const std::string entityTag = request.rangesAllowed ? StrongEntityTag(status) : std::string();
    constexpr int64_t kSecond = 1'000'000'000;
    // The third field is the file's age in nanoseconds: now minus the last write time, so a write
    // 2.5 s ago gives 2,500,000,000.
    const FileValidators validators{
        entityTag, lastModified,
        platform::NanosecondsSince1970() -
            (status.lastWriteSeconds * kSecond + status.lastWriteNanoseconds)};
    const RangeChoice range = ChosenRange(request, validators, size);
    FilePart part{.length = size};
    // The content type must be chosen here, while opened.file is still held, because the next line
    // moves the file into the body.
    const ContentTypeChoice type = ChosenContentType(request, opened.file, size);
    FileBody body{std::move(opened.file), size};
    switch (range.kind) {
        case RangeChoice::Kind::Whole:
            break;
        case RangeChoice::Kind::Part:
            // Example: first 100 and length 50 of a 1000-byte file give "bytes 100-149/1000" and a
            // body of 50 bytes starting at byte 100.
            part = {kPartialContent, range.length,
                    "Content-Range: bytes " + std::to_string(range.first) + "-" +
                        std::to_string(range.first + range.length - 1) + "/" +
                        std::to_string(size)};
            body.size = range.length;
            body.start = range.first;
            break;
        case RangeChoice::Kind::Unsatisfiable:
            // A 416 announces no bytes and names the full size; the body is reset, so the file
            // moved into it is not sent.
            part = {kRangeNotSatisfiable, 0, "Content-Range: bytes */" + std::to_string(size)};
            body = {};
            break;
    }
    Response response;
    response.text = FileHead(request, validators, part, type);
    response.headLength = static_cast<int64_t>(response.text.size());
    response.responseCode = part.status;
    // For HEAD the body, and the file in it, is not moved into the response; the head still
    // carries the length a GET would send.
    if (!request.isHead) {
        response.body = std::move(body);
    }
    return response;
}

}  // namespace lf
