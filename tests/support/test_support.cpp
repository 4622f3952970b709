/*
 * Implements the shared test fixtures: a self-removing temporary folder, file helpers, a scoped
 * file size limit and stat-based queries. TempFolder creates its folder in the constructor and
 * removes the whole tree in the destructor, and WriteFile and MakeFolder resolve paths under it.
 * FileSizeLimit changes the soft limit and the SIGXFSZ handling together and restores both on
 * destruction.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lf::test {

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    // The error_code overload leaves the set empty for an unreadable folder instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TempFolder::TempFolder() {
    // mkdtemp replaces the six X's in place, so the pattern string holds the created path
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "lf-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Errors are swallowed because a destructor must not throw.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::WriteFile(const std::string& relative, const std::string& contents) const {
    std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << contents;
    return full.string();
}

std::string TempFolder::MakeFolder(const std::string& relative) const {
    std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full);
    return full.string();
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process; this is set before the limit is lowered.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previous_ = limit.rlim_cur;
    // Only the soft limit changes; the hard limit is kept, so the old soft value can be restored.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previous_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

unsigned FileMode(const std::string& path) {
    struct stat info {};
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool SetLastWrite(const std::string& path, int64_t seconds) {
    // Access and modification times are both set to the same whole second, with nanoseconds zero.
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

uint64_t BytesTaken(const std::string& folder) {
    uint64_t taken = 0;
    std::set<ino_t> counted;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat status {};
        // Counting each inode once means a file seen under two names adds its blocks a single
        // time; st_blocks counts 512-byte units.
        if (::stat(entry.path().c_str(), &status) == 0 && counted.insert(status.st_ino).second) {
            taken += uint64_t(status.st_blocks) * 512;
        }
    }
    return taken;
}

}  // namespace lf::test
