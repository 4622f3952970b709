#pragma once
// The folders that hold desktop entries, for the current user and for every user, and the
// temporary folder. Each may be empty when the machine has no such folder.

#include <string>

namespace lf::platform {

struct DesktopFolders {
    std::string userDesktop;           // the XDG desktop folder, when it exists
    std::string userApplications;      // $XDG_DATA_HOME/applications
    std::string allUsersApplications;  // the local administrator's menu of every user
};

// The folders as the environment names them now. All users' menu entries live in
// /usr/local/share/applications (the folder a distribution leaves to the local administrator);
// LF_ALL_USERS_APPLICATIONS names another, so that tests stay inside a sandbox.
DesktopFolders CurrentDesktopFolders();

// $TMPDIR when it names a folder, else /tmp; without a trailing slash.
std::string TemporaryFolder();

// Whether the running user may create files in the folder, creating it first where allowed.
bool MayWriteInto(const std::string& folder);
// The same question without creating anything: the folder, or the nearest folder above it that
// exists, is writable.
bool MayCreateIn(const std::string& folder);

// Creates every folder along the path, one prefix per slash; failures are ignored, because the
// prefixes that exist (or belong to others) are expected to fail.
void CreateFolderChain(const std::string& folderWithTrailingSlash);

}  // namespace lf::platform
