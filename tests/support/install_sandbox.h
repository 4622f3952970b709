#pragma once
// A home of its own for installer tests: HOME, the XDG folders, the all-users folders and the
// temporary folder all point into a fresh sandbox, and are restored afterwards, so that no test
// touches the real home or a system folder.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/test_support.h"

namespace lf::test {

// Whether anything, a dangling link included, stands at the path.
inline bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// A process id that no process holds any more, for an uninstall script to wait on.
inline pid_t EndedProcess() {
    pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

class InstallSandbox {
public:
    InstallSandbox() {
        Set("HOME", root.MakeFolder("home"));
        Set("XDG_DATA_HOME", root.MakeFolder("home/data"));
        Set("XDG_CONFIG_HOME", root.MakeFolder("home/config"));
        Set("XDG_DATA_DIRS", root.path() + "/system/share");
        Set("LF_ALL_USERS_APPLICATIONS", root.path() + "/system/share/applications");
        Set("TMPDIR", root.MakeFolder("tmp"));
        root.MakeFolder("home/Desktop");
    }
    ~InstallSandbox() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    std::string Path(const std::string& relative) const { return root.path() + "/" + relative; }

    TempFolder root;

private:
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace lf::test
