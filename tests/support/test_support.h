#pragma once
// Small fixtures shared by the tests: a temporary folder sandbox.

#include <cstdint>
#include <set>
#include <string>

namespace lf::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file (creating parent folders) relative to the sandbox; returns its full path.
    std::string WriteFile(const std::string& relative, const std::string& contents) const;
    std::string MakeFolder(const std::string& relative) const;

private:
    std::string path_;
};

std::string ReadWholeFile(const std::string& path);

// Every name in a folder, hidden ones included; none when it cannot be read.
std::set<std::string> NamesIn(const std::string& folder);

// What the files in a folder take on the disk, in bytes; a file renamed while the folder is
// read counts once.
uint64_t BytesTaken(const std::string& folder);

inline constexpr int64_t kSunday1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

// Sets a file's last-write (and access) time to whole seconds since 1970; false on failure.
bool SetLastWrite(const std::string& path, int64_t seconds);

// While it lives, no file of this process may grow beyond `bytes`: a write past it fails as on a
// full disk (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long previous_;
    void (*previousHandler_)(int);
};

// The permission bits of a file (0 when it does not exist).
unsigned FileMode(const std::string& path);

}  // namespace lf::test
