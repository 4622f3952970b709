#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        if (details == EntryDetails::NameAndKind && item->d_type != DT_UNKNOWN &&
            item->d_type != DT_LNK) {
            DirectoryEntry entry;
            entry.name = name;
            entry.isFolder = item->d_type == DT_DIR;
            if (!visit(entry)) {
                break;
            }
            continue;
        }
        struct stat info {};
        if (::fstatat(folderFd, item->d_name, &info, 0) != 0 &&
            ::fstatat(folderFd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (!visit(EntryFromStat(std::string(name), info))) {
            break;
        }
    }
    ::closedir(folder);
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
