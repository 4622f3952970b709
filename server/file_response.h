#pragma once
// The 200 answer for a file: its header, and for GET the open file the worker streams after it.

#include <string>
#include <string_view>

#include "platform/ui_language.h"
#include "server/response.h"

namespace lf {

struct FileRequest {
    std::string servedFolder;  // engine form: "" (virtual root) or a folder path
    std::string relativePath;  // engine form: the file's path under the served folder
    bool isHead = false;
    std::string authenticationInfo;  // the Authentication-Info line, empty when not authenticated
};

// The file's engine path: served folder and relative path joined by one backslash; under the
// virtual root the relative path alone, so that a drive path keeps its drive in front.
std::string FileEnginePath(std::string_view servedFolder, std::string_view relativePath);

// Opens a regular file read-only and prepares its 200 header (the header is not counted as
// transferred). GET: Response.file holds the open file and its size, and the caller closes
// it; HEAD: the header alone. A file that cannot be opened gets 404, one whose size is
// unknown 500. Any thread; touches the file system only.
Response BuildFileResponse(const FileRequest& request, UiLanguage language);

}  // namespace lf
