#pragma once
// A folder with all its subfolders as one ZIP download, made while it is sent: the tree is walked
// first (names, sizes, times), which gives the exact length for the head; the bytes are then read
// file by file as the client takes them, a piece at a time. A tree past the walk's bounds is
// refused before any byte is sent.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/archive/folder_tree_walk.h"
#include "server/archive/zip_layout.h"
#include "server/common/serving_controls.h"
#include "server/http/http_response.h"
#include "server/http/served_path.h"

namespace lf {

// The query of a listing's archive link. A query never names a file (the path ends before the
// first "?"), so no file can be mistaken for it.
inline constexpr std::string_view kArchiveQuery = "?zip";

// True when the folder's listing offers it as one archive: the options offer archives, and it
// is a folder (the drive list is not).
bool OffersArchive(const ServedPath& folder, const ServingOptions& options);
// True when the folder is offered as an archive and the query asks for it.
bool AsksForArchive(std::string_view queryText, const ServedPath& folder,
                    const ServingOptions& options);

struct ArchiveRequest {
    ServedPath folder;
    bool isHead = false;
    std::string authenticationInfo;  // the Authentication-Info line, empty when not authenticated
    std::function<bool()> clientGone{};         // asked while the tree is walked; may be empty
    UiLanguage language = UiLanguage::English;  // of a refusal's page
    ArchiveWalkRules walkRules{};
};

// The 200 answer: the head with the archive's length and a download name after the folder, and
// for GET the body that makes the archive; a 403 page when the tree is past the walk's bounds or
// lies on a pseudo file system. Worker thread; reads the file system.
Response BuildFolderArchive(const ArchiveRequest& request, const ZipLimits& limits = {});

// The name the archive downloads as, "photos.zip"; "folder.zip" for a root without a name.
std::string ArchiveFileName(const ServedPath& folder);

// The Content-Disposition line of a download name: a plain ASCII filename for old clients and
// the exact UTF-8 one as filename*.
std::string AttachmentLine(std::string_view fileName);

}  // namespace lf
