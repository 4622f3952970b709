#pragma once
// Maps a request's decoded target onto the file system under the served folder, with its access
// checks: a redirect or refusal at once, else the file or the folder to answer with.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/file.h"
#include "server/common/serving_controls.h"
#include "server/http/http_response.h"
#include "server/http/request.h"
#include "server/http/served_path.h"

namespace lf {

struct MappedPath {
    enum class Kind {
        Answered,  // `answer` holds the 301, 403 or 404 response
        File,      // a file, or a folder's default document
        Folder,    // a folder without a default document whose contents may be listed
    };
    Kind kind = Kind::Answered;
    Response answer;
    ServedPath path;        // the file or folder to answer with; the look-up sets isFolder
    std::string queryText;  // from the first "?" on, or empty
    // The file as the look-up opened it, when it is the file the response sends: a file request
    // walks its path and stats the file once.
    platform::OpenedFile lookedUpFile;
    // Folder: the names and kinds the default-document search read, as the folder returned them
    // (none when the folder could not be opened); nothing when no search ran.
    std::optional<std::vector<platform::DirectoryEntry>> folderEntries;
};

// Maps a decoded target. host: the request's Host value for a redirect; encrypted: the request
// came over HTTPS, which a redirect keeps. Any thread; reads the file system, never writes it.
MappedPath MapRequestPath(const DecodedTarget& target, std::string_view host, bool isHead,
                          const ServingOptions& options, bool encrypted = false);

// Where a folder requested without its trailing slash is redirected to: "http://host/path/"
// (or "http://host/" for the served folder itself); the path is not encoded again, but bytes
// that cannot stand in a header value (controls, space, 0x7F, 0x80 and above) are
// percent-encoded; "https://..." for a request that came over HTTPS. Any thread.
std::string FolderLocation(std::string_view host, const ServedPath& folder, bool encrypted = false);

}  // namespace lf
