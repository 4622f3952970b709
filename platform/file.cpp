/*
 * Owns descriptors and inspects paths through POSIX calls. OpenRegularFile opens first and then
 * checks the open descriptor with fstat, so the type, size and times it reports belong to the file
 * actually opened, while the path-only helpers stat, lstat or resolve without opening.
 * UnnamedFileHolding makes a nameless file, fills it through WriteAllBytes and rewinds it for
 * reading. The path functions refuse a path holding a 0 byte, since c_str would cut it short there
 * and name another file.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/file_replace.h"

namespace lf::platform {

File& File::operator=(File&& other) noexcept {
    // Without this check, assigning an object to itself would close the descriptor it is about to
    // take.
    if (this != &other) {
        Close();
        descriptor_ = other.Release();
    }
    return *this;
}

long File::Read(char* buffer, size_t capacity) {
    for (;;) {
        ssize_t count = ::read(descriptor_, buffer, capacity);
        // A read cut short by a signal is retried; any other failure returns -1 with errno set.
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

long File::ReadAt(char* buffer, size_t capacity, uint64_t offset) {
    for (;;) {
        ssize_t count = ::pread(descriptor_, buffer, capacity, static_cast<off_t>(offset));
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

void File::Close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

// Leaves -1 behind so this object's destructor no longer closes the descriptor handed on.
int File::Release() {
    int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

namespace {

FileStatus StatusFrom(const struct stat& info) {
    // A negative st_size is clamped to 0 rather than wrapping to a huge unsigned size.
    return FileStatus{.size = static_cast<uint64_t>(std::max<off_t>(info.st_size, 0)),
                      .lastWriteSeconds = info.st_mtim.tv_sec,
                      .lastWriteNanoseconds = static_cast<uint32_t>(info.st_mtim.tv_nsec),
                      .device = static_cast<uint64_t>(info.st_dev),
                      .inode = static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::string& nativePath) {
    struct stat info {};
    if (nativePath.find('\0') != std::string::npos || ::stat(nativePath.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return StatusFrom(info);
}

bool IsRegularFile(const std::string& nativePath) {
    struct stat info {};
    return nativePath.find('\0') == std::string::npos && ::stat(nativePath.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

bool IsSymbolicLink(const std::string& nativePath) {
    struct stat info {};
    return nativePath.find('\0') == std::string::npos && ::lstat(nativePath.c_str(), &info) == 0 &&
           S_ISLNK(info.st_mode);
}

std::optional<std::string> ResolvedPath(const std::string& nativePath) {
    if (nativePath.empty() || nativePath.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // realpath with a null buffer allocates the result with malloc; the unique_ptr hands it to
    // free on every way out.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(nativePath.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

OpenedFile OpenRegularFile(const std::string& nativePath) {
    OpenedFile opened;
    if (nativePath.empty() || nativePath.find('\0') != std::string::npos) {
        return opened;
    }
    // Not blocking while opening, so that a FIFO cannot hold the worker before the check. The
    // flag stays: a regular file ignores it.
    File file(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.IsOpen()) {
        return opened;
    }
    struct stat info {};
    // Type and size come from the open descriptor, so a path replaced in between cannot mislead; a
    // failed fstat or a negative size gives SizeUnknown, and the local File closes the descriptor.
    if (::fstat(file.Descriptor(), &info) != 0 || info.st_size < 0) {
        opened.outcome = OpenedFile::Outcome::SizeUnknown;
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        opened.isFolder = S_ISDIR(info.st_mode);
        return opened;
    }
    opened.outcome = OpenedFile::Outcome::Opened;
    opened.file = std::move(file);
    opened.status = StatusFrom(info);
    return opened;
}

namespace {

// A file of its own in the folder, already without a name; -1 when none can be had.
int CreateUnnamed(const std::string& folder) {
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Success, or a failure other than lacking unnamed-file support (a missing folder, no rights),
    // is returned as is; only EOPNOTSUPP and EISDIR try the named route.
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) {
        return descriptor;
    }
    // File systems without unnamed files: a unique name, removed at once.
    std::string path = folder + "/.lf-spill-XXXXXX";
    // mkostemp replaces the XXXXXX with unique characters and creates the file exclusively;
    // unlinking it at once leaves the descriptor the only way in.
    descriptor = ::mkostemp(path.data(), O_CLOEXEC);
    if (descriptor >= 0) {
        ::unlink(path.c_str());
    }
    return descriptor;
}

}  // namespace

File UnnamedFileHolding(const std::string& folder, std::string_view bytes) {
    File file(CreateUnnamed(folder));
    if (!file.IsOpen() || !WriteAllBytes(file.Descriptor(), bytes) ||
        ::lseek(file.Descriptor(), 0, SEEK_SET) != 0) {
        return File();
    }
    return file;
}

}  // namespace lf::platform
