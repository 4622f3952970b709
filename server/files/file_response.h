#pragma once
// The 200 answer for a file: its content type, its head, and for GET the open file the worker
// streams after it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/ui_language.h"
#include "server/common/file_type_list.h"
#include "server/http/http_response.h"
#include "server/http/served_path.h"

namespace lf {

struct ContentTypeChoice {
    std::string_view contentType;   // empty when the extension is not in the table
    std::string_view encodingLine;  // "\r\nContent-Encoding: ..." for .gz and .z, else empty
};

// The content type of a lower-case extension with its dot (".html"); empty when unknown.
// Any thread.
std::string_view ContentTypeOfExtension(std::string_view extension);

// Chooses by the extension of the whole relative path (a dot in a folder name counts when the
// file name has none); no dot means ".txt"; ".gz" and ".z" add an encoding and the extension
// before them decides the type. With a computer's list, that list is asked first and the
// built-in table for what it lacks. Any thread.
ContentTypeChoice ContentTypeFor(std::string_view relativePath,
                                 const FileTypeList* systemTypes = nullptr);

// What a text/plain file is announced as while the computer's list of file types is in use:
// with "; charset=utf-8" when its first block holds a character of several bytes and nothing
// that is not UTF-8. fileSize tells whether the block ends inside the file, where a character
// cut at the block's end is no fault.
std::string_view PlainTextType(std::string_view firstBlock, uint64_t fileSize);
// How much of a text/plain file is looked at for that.
inline constexpr size_t kPlainTextPeekBytes = 4096;

struct FileRequest {
    ServedPath path;  // the file
    bool isHead = false;
    std::string authenticationInfo;  // the Authentication-Info line, empty when not authenticated
    // While byte ranges are on: the request's Range and If-Range values, when it sent them.
    bool rangesAllowed = false;
    std::optional<std::string> range{};
    std::optional<std::string> ifRange{};
    // The file is in the receive folder: its head says how far a browser may trust it.
    bool received = false;
    // While this computer's list of file types is in use: that list (null where the computer
    // has none); a text/plain file's first block is then read to tell its charset.
    bool systemFileTypes = false;
    const FileTypeList* systemFileTypeList = nullptr;
};

// How a file is opened; tests replace it to reach the failures between look-up and open.
using FileOpener = std::function<platform::OpenedFile(const std::string& nativePath)>;

// Opens a regular file read-only, stat-ed once, and prepares its 200 head (the head is not
// counted as transferred). GET: Response.body holds the open file and its size; HEAD: the head
// alone. A file that cannot be opened gets 404, one whose size is unknown 500. While ranges are
// allowed, the head carries a strong ETag, and one satisfiable Range (with an If-Range that
// names this version, if any) gets 206 and only its bytes, an unsatisfiable one 416. Any thread;
// touches the file system only.
Response BuildFileResponse(const FileRequest& request, UiLanguage language,
                           const FileOpener& open = platform::OpenRegularFile);
// The same for a file the path look-up has already opened.
Response BuildFileResponse(const FileRequest& request, UiLanguage language,
                           platform::OpenedFile opened);

}  // namespace lf
