/*
 * Turns a parsed request into a response. Requests other than GET or HEAD are answered first, then
 * authentication runs when a password digest is set. Next comes MapRequestPath, then a file, a
 * folder archive or a listing. MapRequestPath refuses paths when told to, maps the decoded path
 * under the served folder and looks it up. It redirects a folder named without its trailing
 * separator, then looks for a default document and may refuse the contents. A file opened during
 * the look-up is passed on to BuildFileResponse. The names read while looking for a default
 * document are handed to the listing.
 */
#include "server/request_handler.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/ascii.h"
#include "platform/directory.h"
#include "server/digest_auth.h"
#include "server/file_response.h"
#include "server/folder_archive.h"
#include "server/listing.h"
#include "server/phone_page.h"
#include "server/send_files_form.h"

namespace lf {
namespace {

enum class Found { Missing, File, Folder };

// The names are compared ignoring case. Enumeration stops at the first match in the file system's
// order, so this array's order does not rank them.
constexpr std::array<std::string_view, 3> kDefaultDocumentNames = {"index.html", "index.htm",
                                                                   "default.asp"};

// What a native path names. A regular file is kept open in `keep`.
Found LookUpNative(const std::string& native, platform::OpenedFile& keep) {
    platform::OpenedFile opened = platform::OpenRegularFile(native);
    if (opened.outcome == platform::OpenedFile::Outcome::Opened) {
        keep = std::move(opened);
        return Found::File;
    }
    // The open failed but saw a folder: no directory search is needed.
    if (opened.isFolder) {
        return Found::Folder;
    }
    // Files that cannot be opened, and other kinds of entries, are told apart as before.
    std::optional<platform::DirectoryEntry> entry = platform::FindEntry(native);
    // An entry that exists but could not be opened still counts as a File. lookedUpFile then stays
    // closed, and the file response opens the file itself.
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
    // Missing covers both "no native path" and "nothing found"; the two roots are folders either
    // way.
    if (found == Found::Missing && (path.IsDriveRoot() || path.IsVirtualTop())) {
        found = Found::Folder;
    }
    // Every look-up result lands in isFolder, so a file or missing path clears it.
    mapped.path.isFolder = found == Found::Folder;
    return found;
}

bool IsDefaultDocument(const platform::DirectoryEntry& entry) {
    return !entry.isFolder &&
           std::any_of(kDefaultDocumentNames.begin(), kDefaultDocumentNames.end(),
                       [&](std::string_view name) { return EqualsIgnoringCase(name, entry.name); });
}

// Reads the folder's names and kinds in the file system's order, up to the first file named like
// a default document, which becomes the mapped file. Without one, the names read are kept: the
// listing takes them rather than read the folder again.
void FindDefaultDocument(MappedPath& mapped) {
    // With no native folder nothing is read: folderEntries stays unset and the kind stays as it
    // was.
    std::optional<std::string> native = mapped.path.NativeFolder();
    if (!native) {
        return;
    }
    std::vector<platform::DirectoryEntry> entries;
    std::optional<std::string> document;
    platform::EnumerateFolder(
        *native, kAllNamesPattern,
        [&](const platform::DirectoryEntry& entry) {
            if (IsDefaultDocument(entry)) {
                document = entry.name;
                // Returning false stops the enumeration; the entries read so far are dropped.
                return false;
            }
            entries.push_back(entry);
            return true;
        },
        platform::EntryDetails::NameAndKind);
    if (document) {
        // The joined path points at the document; lookedUpFile stays closed, so BuildFileResponse
        // opens the file.
        mapped.path = mapped.path.Joined(*document);
        mapped.kind = MappedPath::Kind::File;
    } else {
        mapped.folderEntries = std::move(entries);
    }
}

// Wraps a finished response as Kind::Answered; path and the other fields stay empty.
MappedPath Answer(Response response) {
    MappedPath mapped;
    mapped.kind = MappedPath::Kind::Answered;
    mapped.answer = std::move(response);
    return mapped;
}

// True for controls and space (0x00 to 0x20) and for 0x7F and above. Example: ' ' is encoded, '!'
// (0x21) is kept.
bool NeedsHeaderEncoding(unsigned char c) {
    return c < 0x21 || c >= 0x7F;
}

// The response as every default page has it.
Response PrepareUnfitted(const Request& request, const ServingOptions& options,
                         const DigestAuthenticator& authenticator, const PrepareHooks& hooks) {
    // Answered before authentication, so other methods get 501 even without credentials.
    if (request.method != Request::Method::Get && request.method != Request::Method::Head) {
        return GeneratedResponse(ResponseKind::NotImplemented, options.language, false);
    }
    std::string authenticationInfo;
    // A blank digest turns authentication off; a refusal is returned as the authenticator built
    // it.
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
            FileRequest file{std::move(mapped.path), request.IsHead(),
                             std::move(authenticationInfo)};
            // Without the byteRanges option the Range lines are ignored and the whole file is
            // sent.
            if (options.byteRanges) {
                file.rangesAllowed = true;
                file.range = request.range;
                file.ifRange = request.ifRange;
            }
            // A folder's default document is opened here; any other file by the look-up.
            Response response =
                mapped.lookedUpFile.file.IsOpen()
                    ? BuildFileResponse(file, options.language, std::move(mapped.lookedUpFile))
                    : BuildFileResponse(file, options.language);
            // Called only when the response has a composed head, that is when headLength is above
            // 0.
            if (response.headLength > 0 && hooks.headComposed) {
                hooks.headComposed(response.responseCode);
            }
            return response;
        }
        case MappedPath::Kind::Folder: {
            if (AsksForArchive(mapped.queryText, mapped.path, options)) {
                Response archive =
                    BuildFolderArchive({std::move(mapped.path), request.IsHead(),
                                        std::move(authenticationInfo), hooks.clientGone});
                if (hooks.headComposed) {
                    hooks.headComposed(archive.responseCode);
                }
                return archive;
            }
            ListingRequest listing{
                std::move(mapped.path),          std::move(mapped.queryText), request.IsHead(),
                std::move(authenticationInfo),   hooks.headComposed,          hooks.clientGone,
                std::move(mapped.folderEntries), hooks.listingOutlet};
            // The form posts to the raw target without its query; the lambda owns copies of the
            // action and language, so it outlives the request.
            if (!options.receiveFolder.empty()) {
                const std::string_view target = request.target;
                listing.pageEnd = [action = target.substr(0, target.find('?')),
                                   language = options.language](std::string& pageEnd) {
                    AddSendFilesForm(pageEnd, action, language);
                };
            }
            return hooks.listingMachine != nullptr
                       ? BuildListing(std::move(listing), options, *hooks.listingMachine)
                       : BuildListing(std::move(listing), options);
        }
    }
    // Only Answered reaches this line: the switch returns for File and Folder.
    return std::move(mapped.answer);
}

}  // namespace

Response PrepareResponse(const Request& request, const ServingOptions& options,
                         const DigestAuthenticator& authenticator, const PrepareHooks& hooks) {
    Response response = PrepareUnfitted(request, options, authenticator, hooks);
    // Fitting applies to every response, refusals and redirects included.
    if (options.phonePages) {
        FitResponseForPhones(response);
    }
    return response;
}

MappedPath MapRequestPath(const DecodedTarget& target, std::string_view host, bool isHead,
                          const ServingOptions& options) {
    // The refusal check runs on the decoded path before any file system access.
    if (options.noPathHacking && IsRefusedPath(target.path)) {
        return Answer(GeneratedResponse(ResponseKind::PathRefused, options.language, isHead));
    }
    MappedPath mapped;
    mapped.path = MapServedPath(options.servedFolder, target.path);
    mapped.queryText = target.query;
    Found found = LookUp(mapped);
    if (found == Found::Missing) {
        return Answer(GeneratedResponse(ResponseKind::NotFound, options.language, isHead));
    }
    if (found == Found::File) {
        mapped.kind = MappedPath::Kind::File;
        return mapped;
    }
    // A folder named without its trailing separator is redirected, so default documents are
    // searched only under paths that end in one.
    if (!EndsInSeparator(target.path)) {
        return Answer(RedirectResponse(FolderLocation(host, mapped.path), isHead));
    }
    FindDefaultDocument(mapped);
    if (mapped.kind == MappedPath::Kind::File) {
        return mapped;
    }
    // Listing is refused only when no default document was found; a default document is still
    // served.
    if (options.noFolderContents) {
        return Answer(
            GeneratedResponse(ResponseKind::FolderContentsRefused, options.language, isHead));
    }
    mapped.kind = MappedPath::Kind::Folder;
    return mapped;
}

std::string FolderLocation(std::string_view host, const ServedPath& folder) {
    // The host and the folder text are joined as they are; only bytes that NeedsHeaderEncoding
    // flags, such as a space, are then percent-encoded one by one.
    const std::string location = "http://" + std::string(host) + "/" + folder.FolderText();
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
