#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/ascii.h"

namespace lf::platform {
namespace {

DirectoryEntry EntryFromStat(std::string name, const struct stat& info) {
    DirectoryEntry entry;
    entry.name = std::move(name);
    entry.isFolder = S_ISDIR(info.st_mode);
    entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(info.st_size);
    entry.lastWriteSeconds = info.st_mtim.tv_sec;
    return entry;
}

// An entry's own details, or a broken link's.
bool StatIn(int folderFd, const char* name, struct stat& info) {
    return ::fstatat(folderFd, name, &info, 0) == 0 ||
           ::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

std::optional<DirectoryEntry> FindEntry(const std::string& nativePath) {
    struct stat info {};
    if (nativePath.empty() || ::stat(nativePath.c_str(), &info) != 0) {
        return std::nullopt;
    }
    std::string_view path = nativePath;
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    size_t slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    return EntryFromStat(std::move(name), info);
}

bool EnumerateFolder(const std::string& nativeFolder, std::string_view pattern,
                     const std::function<bool(const DirectoryEntry&)>& visit,
                     EntryDetails details) {
    DIR* folder = ::opendir(nativeFolder.empty() ? "." : nativeFolder.c_str());
    if (folder == nullptr) {
        return false;
    }
    int folderFd = ::dirfd(folder);
    while (dirent* item = ::readdir(folder)) {
        std::string_view name = item->d_name;
        if (!WildcardMatch(pattern, name)) {
            continue;
        }
        // The kind the folder itself records spares a stat where nothing else is needed: for
        // every entry when only names are asked, and for folders, whose size shows as 0.
        const bool kindKnown = item->d_type != DT_UNKNOWN && item->d_type != DT_LNK;
        if (kindKnown && (details == EntryDetails::NameAndKind || item->d_type == DT_DIR)) {
            DirectoryEntry entry;
            entry.name = name;
            entry.isFolder = item->d_type == DT_DIR;
            entry.detailsUnread = !entry.isFolder;
            if (!visit(entry)) {
                break;
            }
            continue;
        }
        struct stat info {};
        if (!StatIn(folderFd, item->d_name, info)) {
            continue;
        }
        if (!visit(EntryFromStat(std::string(name), info))) {
            break;
        }
    }
    ::closedir(folder);
    return true;
}

bool FolderUnreadForWantOfResources() {
    return errno == EMFILE || errno == ENFILE || errno == ENOMEM;
}

FolderEntryDetails::FolderEntryDetails(const std::string& nativeFolder)
    : folder_(::open(nativeFolder.empty() ? "." : nativeFolder.c_str(),
                     O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    // Without a descriptor to spare, each entry is found by its path: a listing made while
    // descriptors run short still holds every entry.
    if (folder_ < 0) {
        native_ = nativeFolder.empty() ? "./" : nativeFolder;
        if (!native_.ends_with('/')) {
            native_ += '/';
        }
    }
}

FolderEntryDetails::~FolderEntryDetails() {
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

bool FolderEntryDetails::Complete(DirectoryEntry& entry) const {
    if (!entry.detailsUnread) {
        return true;
    }
    struct stat info {};
    const bool found = folder_ >= 0 ? StatIn(folder_, entry.name.c_str(), info)
                                    : StatIn(AT_FDCWD, (native_ + entry.name).c_str(), info);
    if (!found) {
        return false;
    }
    entry = EntryFromStat(std::move(entry.name), info);
    return true;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") {
        return true;
    }
    // Iterative match with a single backtrack point for the last "*".
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    // A trailing ".*" also matches a name without a dot, as "name.*" does on the original search.
    if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') {
        return true;
    }
    return p == pattern.size();
}

std::vector<std::string> LogicalDrives() {
    return {"C:\\"};
}

}  // namespace lf::platform
