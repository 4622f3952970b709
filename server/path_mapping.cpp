#include "server/path_mapping.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/directory.h"
#include "platform/paths.h"
#include "server/folder_redirect.h"
#include "server/request.h"
#include "server/responses.h"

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

// ASCII letters compared without regard to case, as file names are matched.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// True for a bare drive such as "C:".
bool IsBareDrive(std::string_view text) {
    return text.size() == 2 && text[1] == ':';
}

// What an engine path names on the file system; a path holding a 0 byte names nothing.
Found LookUpEnginePath(const std::string& enginePath) {
    if (enginePath.find('\0') != std::string::npos) {
        return Found::Missing;
    }
    std::optional<std::string> native = platform::NativePath(enginePath);
    std::optional<platform::DirectoryEntry> entry =
        native ? platform::FindEntry(*native) : std::nullopt;
    if (!entry) {
        return Found::Missing;
    }
    return entry->isFolder ? Found::Folder : Found::File;
}

// Looks up the relative path under the served folder; a drive root or the virtual root's top
// counts as a folder even when the look-up finds nothing. Appends a folder's backslash.
Found LookUp(std::string_view servedFolder, std::string& relativePath) {
    std::string folder(servedFolder);
    if (IsBlank(relativePath) && !folder.empty()) {
        folder.pop_back();  // the served folder itself is looked up
    }
    Found found = LookUpEnginePath(folder + relativePath);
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

}  // namespace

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
    Found found = LookUp(mapped.servedFolder, mapped.relativePath);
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

}  // namespace lf
