/*
 * Collects the user's desktop and application folders, the all-users application folder and the
 * temporary folder from the environment. It also answers whether the running user may write into a
 * folder or could create one. MayWriteInto first builds the path with CreateFolderChain and then
 * checks access, while MayCreateIn only looks upward for the nearest existing folder.
 */
#include "platform/desktop_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"

namespace lf::platform {

DesktopFolders CurrentDesktopFolders() {
    DesktopFolders folders;
    folders.userDesktop = DesktopFolder();
    const std::string dataHome = DataHome();
    if (!dataHome.empty()) {
        folders.userApplications = dataHome + "/applications";
    }
    const char* allUsers = std::getenv("LF_ALL_USERS_APPLICATIONS");
    // Only an absolute path is taken from the variable; an empty or relative value falls back to
    // the fixed folder.
    folders.allUsersApplications = allUsers != nullptr && *allUsers == '/'
                                       ? std::string(allUsers)
                                       : std::string("/usr/local/share/applications");
    return folders;
}

std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && *tmp == '/' && IsFolder(tmp) ? tmp : "/tmp";
    // A lone "/" is kept, so "/tmp//" becomes "/tmp".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool MayWriteInto(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    CreateFolderChain(folder + "/");
    return IsFolder(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool MayCreateIn(const std::string& folder) {
    std::string existing = folder;
    while (!existing.empty() && !IsFolder(existing)) {
        struct stat info {};
        if (::lstat(existing.c_str(), &info) == 0) {
            return false;  // a file stands in the way
        }
        // Walks up one component per pass, so "/a/b/c" tries "/a/b" and then "/a".
        existing = existing.substr(0, existing.rfind('/'));
    }
    return !existing.empty() && ::access(existing.c_str(), W_OK | X_OK) == 0;
}

void CreateFolderChain(const std::string& folderWithTrailingSlash) {
    // Starts at index 1 so that a leading slash yields no empty prefix; for "/x/y/", mkdir gets
    // "/x" and then "/x/y".
    for (size_t slash = folderWithTrailingSlash.find('/', 1); slash != std::string::npos;
         slash = folderWithTrailingSlash.find('/', slash + 1)) {
        ::mkdir(folderWithTrailingSlash.substr(0, slash).c_str(), 0755);
    }
}

}  // namespace lf::platform
