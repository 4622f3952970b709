#pragma once
// Maps a decoded request target onto the file system under the served folder and applies the
// access checks: the outcome is a prepared answer (redirect, refusal, not found), a file or a
// folder to list.

#include <string>
#include <string_view>

#include "server/percent_decoding.h"
#include "server/response.h"
#include "server/serving_controls.h"

namespace lf {

struct MappedPath {
    enum class Kind {
        Answered,  // `answer` holds the 301, 403 or 404 response
        File,      // a file, or a folder's default document
        Folder,    // a folder without a default document whose contents may be listed
    };
    Kind kind = Kind::Answered;
    Response answer;
    std::string servedFolder;  // engine form: "" (virtual root) or ending in one backslash
    std::string relativePath;  // engine form; a folder's ends in a backslash ("\" for the root)
    std::string queryText;     // from the first "?" on, or empty
};

// The served folder field (a native path) in engine form with exactly one trailing backslash;
// empty stays empty (the virtual root).
std::string ServedFolderFrom(std::string_view nativeFolder);

// True when a path (query removed) must be refused while path hacking is not allowed: it holds
// "..", ":" (except a drive colon as third character), "*", '"', "<", ">" or "|".
bool IsRefusedPath(std::string_view path);

// Maps a decoded target. host: the request's Host value for a redirect. Any thread; reads the
// file system, never writes it.
MappedPath MapRequestPath(const DecodedTarget& target, std::string_view host, bool isHead,
                          const ServingOptions& options);

}  // namespace lf
