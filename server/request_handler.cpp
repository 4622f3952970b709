#include "server/request_handler.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/ascii.h"
#include "platform/directory.h"
#include "platform/paths.h"
#include "server/byte_range.h"
#include "server/digest_auth.h"
#include "server/file_response.h"
#include "server/listing.h"

namespace lf {
namespace {

enum class Found { Missing, File, Folder };

constexpr std::array<std::string_view, 3> kDefaultDocumentNames = {"index.html", "index.htm",
                                                                   "default.asp"};

// True when the path's third character is a drive colon ("/C:/data").
bool HasDriveColon(std::string_view path) {
    return path.size() > 2 && path[2] == ':';
}

// True when the path ends with neither "/" nor "\"; an empty path has no trailing slash.
bool LacksTrailingSlash(std::string_view path) {
    return path.empty() || (path.back() != '/' && path.back() != '\\');
}

// The path with backslash separators and no leading or trailing backslash.
std::string RelativePathFrom(std::string_view path) {
    std::string relative(path);
    std::replace(relative.begin(), relative.end(), '/', '\\');
    size_t first = relative.find_first_not_of('\\');
    if (first == std::string::npos) {
        return {};
    }
    relative.erase(0, first);
    relative.erase(relative.find_last_not_of('\\') + 1);
    return relative;
}

// The text with all its trailing backslashes removed.
std::string WithoutTrailingBackslashes(std::string_view text) {
    return std::string(text.substr(0, text.find_last_not_of('\\') + 1));
}

// The text without trailing backslashes, one appended again when what is left is not empty.
std::string WithOneTrailingBackslash(std::string_view text) {
    std::string result = WithoutTrailingBackslashes(text);
    return result.empty() ? result : result + '\\';
}

// A non-empty text made to end in exactly one backslash ("\" stays "\"); empty stays empty.
std::string EndingInOneBackslash(std::string_view text) {
    return text.empty() ? std::string() : WithoutTrailingBackslashes(text) + '\\';
}

// True for a bare drive such as "C:".
bool IsBareDrive(std::string_view text) {
    return text.size() == 2 && text[1] == ':';
}

// What an engine path names on the file system; a path holding a 0 byte names nothing. A
// regular file is kept open in `keep`, when given.
Found LookUpEnginePath(const std::string& enginePath, platform::OpenedFile* keep) {
    if (enginePath.find('\0') != std::string::npos) {
        return Found::Missing;
    }
    std::optional<std::string> native = platform::NativePath(enginePath);
    if (!native) {
        return Found::Missing;
    }
    platform::OpenedFile opened = platform::OpenRegularFile(*native);
    if (opened.outcome == platform::OpenedFile::Outcome::Opened) {
        if (keep != nullptr) {
            *keep = std::move(opened);
        }
        return Found::File;
    }
    if (opened.isFolder) {
        return Found::Folder;
    }
    // Files that cannot be opened, and other kinds of entries, are told apart as before.
    std::optional<platform::DirectoryEntry> entry = platform::FindEntry(*native);
    if (!entry) {
        return Found::Missing;
    }
    return entry->isFolder ? Found::Folder : Found::File;
}

// Looks up the relative path under the served folder; a drive root or the virtual root's top
// counts as a folder even when the look-up finds nothing. Appends a folder's backslash.
Found LookUp(MappedPath& mapped) {
    std::string& relativePath = mapped.relativePath;
    std::string_view servedFolder = mapped.servedFolder;
    std::string folder(servedFolder);
    // The served folder itself is looked up without its backslash; a file there is not what the
    // response opens (with the backslash), so it is not kept.
    const bool servedFolderItself = IsBlank(relativePath) && !folder.empty();
    if (servedFolderItself) {
        folder.pop_back();
    }
    Found found = LookUpEnginePath(folder + relativePath,
                                   servedFolderItself ? nullptr : &mapped.lookedUpFile);
    if (found == Found::Folder) {
        relativePath.push_back('\\');
    } else if (found == Found::Missing && (relativePath.empty() || IsBareDrive(relativePath)) &&
               (folder.empty() || IsBareDrive(folder))) {
        found = Found::Folder;
        if (!servedFolder.empty()) {
            relativePath.push_back('\\');
        }
    }
    return found;
}

// The first file of the folder, in the file system's order, named like a default document.
std::optional<std::string> FindDefaultDocument(std::string_view servedFolder,
                                               std::string_view relativePath) {
    std::string folder =
        WithOneTrailingBackslash(std::string(servedFolder) + std::string(relativePath));
    std::optional<std::string> native =
        folder.find('\0') == std::string::npos ? platform::NativePath(folder) : std::nullopt;
    if (!native) {
        return std::nullopt;
    }
    std::optional<std::string> document;
    platform::EnumerateFolder(
        *native, "*.*",
        [&](const platform::DirectoryEntry& entry) {
            bool isDefault = std::any_of(
                kDefaultDocumentNames.begin(), kDefaultDocumentNames.end(),
                [&](std::string_view name) { return EqualsIgnoringCase(name, entry.name); });
            if (!entry.isFolder && isDefault) {
                document = entry.name;
            }
            return !document;
        },
        platform::EntryDetails::NameAndKind);
    return document;
}

MappedPath Answer(Response response) {
    MappedPath mapped;
    mapped.kind = MappedPath::Kind::Answered;
    mapped.answer = std::move(response);
    return mapped;
}

bool NeedsHeaderEncoding(unsigned char c) {
    return c < 0x21 || c >= 0x7F;
}

}  // namespace

Response PrepareResponse(const Request& request, const ServingOptions& options,
                         const DigestAuthenticator& authenticator, const PrepareHooks& hooks) {
    if (request.method == Request::Method::Other) {
        return GeneratedResponse(ResponseKind::NotImplemented, options.language, false);
    }
    std::string authenticationInfo;
    if (!IsBlank(options.passwordDigest)) {
        AuthCheck check = authenticator.Authenticate(request, options);
        if (!check.accepted) {
            return std::move(check.refusal);
        }
        authenticationInfo = std::move(check.authenticationInfo);
    }
    MappedPath mapped = MapRequestPath(request.decoded, request.host, request.IsHead(), options);
    switch (mapped.kind) {
        case MappedPath::Kind::Answered:
            break;
        case MappedPath::Kind::File: {
            FileRequest file{std::move(mapped.servedFolder), std::move(mapped.relativePath),
                             request.IsHead(), std::move(authenticationInfo)};
            if (options.byteRanges) {
                // Read only here: with ranges off no request pays for the look-up.
                file.rangesAllowed = true;
                auto text = [](std::optional<std::string_view> value) {
                    return value ? std::optional<std::string>(*value) : std::nullopt;
                };
                file.range = text(HeaderLineValue(request.text, "range"));
                file.ifRange = text(HeaderLineValue(request.text, "if-range"));
            }
            // A folder's default document is opened here; any other file by the look-up.
            Response response =
                mapped.lookedUpFile.file.IsOpen()
                    ? BuildFileResponse(file, options.language, std::move(mapped.lookedUpFile))
                    : BuildFileResponse(file, options.language);
            if (response.headLength > 0 && hooks.headComposed) {
                hooks.headComposed(response.responseCode);
            }
            return response;
        }
        case MappedPath::Kind::Folder: {
            ListingRequest listing{std::move(mapped.servedFolder), std::move(mapped.relativePath),
                                   std::move(mapped.queryText),    request.IsHead(),
                                   std::move(authenticationInfo),  hooks.headComposed};
            return hooks.listingMachine != nullptr
                       ? BuildListing(listing, options, *hooks.listingMachine)
                       : BuildListing(listing, options);
        }
    }
    return std::move(mapped.answer);
}

std::string ServedFolderFrom(std::string_view nativeFolder) {
    return WithOneTrailingBackslash(platform::EnginePathFromNative(nativeFolder));
}

bool IsRefusedPath(std::string_view path) {
    if (path.find("..") != std::string_view::npos) {
        return true;
    }
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        bool exemptColon = i == 2 && HasDriveColon(path);
        if ((c == ':' && !exemptColon) || c == '*' || c == '"' || c == '<' || c == '>' ||
            c == '|') {
            return true;
        }
    }
    return false;
}

MappedPath MapRequestPath(const DecodedTarget& target, std::string_view host, bool isHead,
                          const ServingOptions& options) {
    if (options.noPathHacking && IsRefusedPath(target.path)) {
        return Answer(GeneratedResponse(ResponseKind::PathRefused, options.language, isHead));
    }
    MappedPath mapped;
    mapped.servedFolder = ServedFolderFrom(options.servedFolder);
    mapped.queryText = target.query;
    mapped.relativePath = RelativePathFrom(target.path);
    Found found = LookUp(mapped);
    if (found == Found::Missing) {
        return Answer(GeneratedResponse(ResponseKind::NotFound, options.language, isHead));
    }
    if (found == Found::File) {
        mapped.kind = MappedPath::Kind::File;
        return mapped;
    }
    if (LacksTrailingSlash(target.path)) {
        return Answer(RedirectResponse(FolderLocation(host, mapped.relativePath), isHead));
    }
    if (auto document = FindDefaultDocument(mapped.servedFolder, mapped.relativePath)) {
        mapped.relativePath = EndingInOneBackslash(mapped.relativePath) + *document;
        mapped.kind = MappedPath::Kind::File;
        return mapped;
    }
    if (options.noFolderContents) {
        return Answer(
            GeneratedResponse(ResponseKind::FolderContentsRefused, options.language, isHead));
    }
    mapped.kind = MappedPath::Kind::Folder;
    return mapped;
}

std::string FolderLocation(std::string_view host, std::string_view relativePath) {
    std::string path(relativePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    size_t first = path.find_first_not_of('/');
    path = first == std::string::npos ? std::string() : path.substr(first);
    path.erase(path.find_last_not_of('/') + 1);
    std::string location = "http://" + std::string(host) + "/";
    if (!path.empty()) {
        location += path + "/";
    }
    std::string encoded;
    encoded.reserve(location.size());
    for (char c : location) {
        if (NeedsHeaderEncoding(static_cast<unsigned char>(c))) {
            AppendPercentEncoded(encoded, static_cast<unsigned char>(c));
        } else {
            encoded += c;
        }
    }
    return encoded;
}

}  // namespace lf
