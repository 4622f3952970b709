#include "platform/desktop_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"

namespace lf::platform {
namespace {

std::string FirstDataDir() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
    std::string first = list.substr(0, list.find(':'));
    while (first.size() > 1 && first.back() == '/') {
        first.pop_back();
    }
    return first.empty() || first[0] != '/' ? std::string("/usr/local/share") : first;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

DesktopFolders CurrentDesktopFolders() {
    DesktopFolders folders;
    folders.userDesktop = DesktopFolder();
    const std::string dataHome = DataHome();
    if (!dataHome.empty()) {
        folders.userApplications = dataHome + "/applications";
    }
    const char* allUsersDesktop = std::getenv("LF_ALL_USERS_DESKTOP");
    folders.allUsersDesktop = allUsersDesktop != nullptr && *allUsersDesktop == '/'
                                  ? std::string(allUsersDesktop)
                                  : std::string("/etc/skel/Desktop");
    folders.allUsersApplications = FirstDataDir() + "/applications";
    return folders;
}

std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && *tmp == '/' && IsFolder(tmp) ? tmp : "/tmp";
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

void CreateFolderChain(const std::string& folderWithTrailingSlash) {
    for (size_t slash = folderWithTrailingSlash.find('/', 1); slash != std::string::npos;
         slash = folderWithTrailingSlash.find('/', slash + 1)) {
        ::mkdir(folderWithTrailingSlash.substr(0, slash).c_str(), 0755);
    }
}

}  // namespace lf::platform
