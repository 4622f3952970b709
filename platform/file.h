#pragma once
// A file descriptor owned by one object (mostly a file opened for reading): it is closed exactly
// once, when the owner goes. Used by one thread at a time; it may be moved to another.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lf::platform {

class File {
public:
    File() = default;
    explicit File(int descriptor) : descriptor_(descriptor) {}
    ~File() { Close(); }
    File(File&& other) noexcept : descriptor_(other.Release()) {}
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }
    // The descriptor, for calls that take one (it stays owned here).
    int Descriptor() const { return descriptor_; }
    // One read; the count, 0 at the end, -1 on failure.
    long Read(char* buffer, size_t capacity);
    // One read at an offset, leaving the file position where it is; as Read.
    long ReadAt(char* buffer, size_t capacity, uint64_t offset);
    void Close();

private:
    int Release();

    int descriptor_ = -1;
};

struct FileStatus {
    uint64_t size = 0;
    int64_t lastWriteSeconds = 0;       // seconds since 1970, UTC
    uint32_t lastWriteNanoseconds = 0;  // within that second
    // Which file it is: two files never share both while they exist.
    uint64_t device = 0;
    uint64_t inode = 0;
};

struct OpenedFile {
    enum class Outcome {
        Opened,       // file and status are valid
        NotOpened,    // missing, no rights, or not a regular file
        SizeUnknown,  // opened, but its size could not be read
    };
    Outcome outcome = Outcome::NotOpened;
    File file;
    FileStatus status;
    bool isFolder = false;  // not opened because the path names a folder
};

// Opens a regular file read-only and reads its size and last-write time with one stat of the
// open file. Anything else (a folder, a device or a pipe, which could block or never end) is
// not opened. A path holding a 0 byte names nothing. Any thread.
OpenedFile OpenRegularFile(const std::string& nativePath);

// The status of whatever a native path names (a folder too), links followed; nothing when it
// cannot be read. Any thread.
std::optional<FileStatus> StatusOf(const std::string& nativePath);

// True when the path names a regular file, links followed: one whose opening cannot wake or
// disturb another process, as opening a FIFO's reading end does. Any thread.
bool IsRegularFile(const std::string& nativePath);

// True when the path's last part is a symbolic link (to anything, or to nothing). Any thread.
bool IsSymbolicLink(const std::string& nativePath);

// The absolute path with every link, "." and ".." resolved and no trailing slash ("/" for the
// root); nothing when a part is missing or cannot be read. Any thread.
std::optional<std::string> ResolvedPath(const std::string& nativePath);

// A new file in the folder that no name leads to, holding the bytes, read from its start; it
// is gone when closed. Not open when it cannot be made or written (no space). Any thread.
File UnnamedFileHolding(const std::string& folder, std::string_view bytes);

}  // namespace lf::platform
