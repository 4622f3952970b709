#include "server/files/request_mapping.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/ascii.h"
#include "platform/directory.h"
#include "platform/enumeration_order.h"
#include "server/common/receiving_names.h"
#include "server/files/listing.h"
#include "server/files/listing_query.h"
#include "server/files/received_files.h"
#include "server/http/html_encoding.h"

namespace lf {
namespace {

enum class Found { Missing, File, Folder };

constexpr std::array<std::string_view, 3> kDefaultDocumentNames = {"index.html", "index.htm",
                                                                   "default.asp"};

// What a native path names. A regular file is kept open in `keep`.
Found LookUpNative(const std::string& native, platform::OpenedFile& keep) {
    platform::OpenedFile opened = platform::OpenRegularFile(native);
    if (opened.outcome == platform::OpenedFile::Outcome::Opened) {
        keep = std::move(opened);
        return Found::File;
    }
    if (opened.isFolder) {
        return Found::Folder;
    }
    // Files that cannot be opened, and other kinds of entries, are told apart as before.
    std::optional<platform::DirectoryEntry> entry = platform::FindEntry(native);
    if (!entry) {
        return Found::Missing;
    }
    return entry->isFolder ? Found::Folder : Found::File;
}

// Looks the path up; a drive root or the virtual root's top counts as a folder even when the
// look-up finds nothing. A file it opens is the one the response sends.
Found LookUp(MappedPath& mapped) {
    const ServedPath& path = mapped.path;
    std::optional<std::string> native = path.Native();
    Found found = native ? LookUpNative(*native, mapped.lookedUpFile) : Found::Missing;
    if (found == Found::Missing && (path.IsDriveRoot() || path.IsVirtualTop())) {
        found = Found::Folder;
    }
    mapped.path.isFolder = found == Found::Folder;
    return found;
}

bool IsDefaultDocument(const platform::DirectoryEntry& entry) {
    return !entry.isFolder &&
           std::any_of(kDefaultDocumentNames.begin(), kDefaultDocumentNames.end(),
                       [&](std::string_view name) { return EqualsIgnoringCase(name, entry.name); });
}

// Reads the folder's names and kinds; of the files named like a default document (when documents
// count), the first in the enumeration order becomes the mapped file. Without one, the names read
// are kept: the listing takes them rather than read the folder again. False when the folder could
// not be read for want of descriptors or memory: neither the document nor the listing can be told
// then.
bool ReadFolderFirst(MappedPath& mapped, bool documents) {
    std::optional<std::string> native = mapped.path.NativeFolder();
    if (!native) {
        return true;
    }
    std::vector<platform::DirectoryEntry> entries;
    std::optional<std::string> document;
    const bool read = platform::EnumerateFolder(
        *native, kAllNamesPattern,
        [&](const platform::DirectoryEntry& entry) {
            if (documents && IsDefaultDocument(entry)) {
                if (!document || platform::EnumeratedBefore(entry.name, *document)) {
                    document = entry.name;
                }
            } else if (!document && !IsReceivingName(entry.name)) {
                entries.push_back(entry);
            }
            return true;
        },
        platform::EntryDetails::NameAndKind);
    if (!read) {
        return !platform::FolderUnreadForWantOfResources();
    }
    if (document) {
        mapped.path = mapped.path.Joined(*document);
        mapped.kind = MappedPath::Kind::File;
    } else {
        mapped.folderEntries = std::move(entries);
    }
    return true;
}

MappedPath Answer(Response response) {
    MappedPath mapped;
    mapped.kind = MappedPath::Kind::Answered;
    mapped.answer = std::move(response);
    return mapped;
}

}  // namespace

MappedPath MapRequestPath(const DecodedTarget& target, std::string_view host, bool isHead,
                          const ServingOptions& options, bool encrypted) {
    if (options.noPathHacking && IsRefusedPath(target.path)) {
        return Answer(GeneratedResponse(ResponseKind::PathRefused, options.language, isHead));
    }
    MappedPath mapped;
    mapped.path = MapServedPath(options.servedFolder, target.path);
    mapped.queryText = target.query;
    Found found = LookUp(mapped);
    // A file still being received is no file yet.
    if (found == Found::Missing ||
        (found == Found::File &&
         IsReceivingName(
             std::string_view(mapped.path.relative).substr(mapped.path.relative.rfind('/') + 1)))) {
        return Answer(GeneratedResponse(ResponseKind::NotFound, options.language, isHead));
    }
    if (found == Found::File) {
        mapped.kind = MappedPath::Kind::File;
        return mapped;
    }
    if (!EndsInSeparator(target.path)) {
        return Answer(RedirectResponse(FolderLocation(host, mapped.path, encrypted), isHead));
    }
    // What clients sent never stands in for the receive folder's listing and its form.
    std::optional<std::string> nativeFolder = mapped.path.NativeFolder();
    const bool documents = !nativeFolder || !IsReceiveFolder(options.receiveFolder, *nativeFolder);
    if (!ReadFolderFirst(mapped, documents)) {
        // An honest failure rather than a listing in place of the page, or one left empty.
        return Answer(GeneratedResponse(ResponseKind::InternalError, options.language, isHead));
    }
    if (mapped.kind == MappedPath::Kind::File) {
        return mapped;
    }
    if (options.noFolderContents) {
        return Answer(
            GeneratedResponse(ResponseKind::FolderContentsRefused, options.language, isHead));
    }
    mapped.kind = MappedPath::Kind::Folder;
    return mapped;
}

std::string FolderLocation(std::string_view host, const ServedPath& folder, bool encrypted) {
    return EncodeHeaderUrl((encrypted ? "https://" : "http://") + std::string(host) + "/" +
                           folder.FolderText());
}

}  // namespace lf
