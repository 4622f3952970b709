#pragma once
// Turns a parsed request into its response, in a fixed order: method check, authentication,
// mapping the decoded target onto the file system under the served folder with its access
// checks, then a redirect, refusal, file or listing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/file.h"
#include "server/http_response.h"
#include "server/request.h"
#include "server/served_path.h"
#include "server/serving_controls.h"

namespace lf {

class DigestAuthenticator;
struct ListingMachine;
class ListingOutlet;

// What the worker hands in besides the request; every part may be left empty.
struct PrepareHooks {
    // Called with the Response code ("200 OK") as soon as the head of a file or listing is
    // composed, before a listing reads its folder, so that the row can show it at once.
    std::function<void(std::string_view responseCode)> headComposed{};
    // What a listing takes from the machine; nullptr: the real one.
    const ListingMachine* listingMachine = nullptr;
    // Asked while a listing is made: true when the client has gone (see ListingRequest).
    std::function<bool()> clientGone{};
    // Where a listing's page goes as it is made; nullptr: into the response's text.
    ListingOutlet* listingOutlet = nullptr;
};

// Prepares the response to a GET or HEAD request (any other method gets 501). Touches the file
// system, never the socket; a file response comes back with its head and an open file. Worker
// thread.
Response PrepareResponse(const Request& request, const ServingOptions& options,
                         const DigestAuthenticator& authenticator, const PrepareHooks& hooks = {});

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
    // Folder: the names and kinds the default-document search read, in the file system's order
    // (none when the folder could not be opened); nothing when no search ran.
    std::optional<std::vector<platform::DirectoryEntry>> folderEntries;
};

// Maps a decoded target. host: the request's Host value for a redirect. Any thread; reads the
// file system, never writes it.
MappedPath MapRequestPath(const DecodedTarget& target, std::string_view host, bool isHead,
                          const ServingOptions& options);

// Where a folder requested without its trailing slash is redirected to: "http://host/path/"
// (or "http://host/" for the served folder itself); the path is not encoded again, but bytes
// that cannot stand in a header value (controls, space, 0x7F, 0x80 and above) are
// percent-encoded. Any thread.
std::string FolderLocation(std::string_view host, const ServedPath& folder);

}  // namespace lf
