#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lf::platform {

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor_ = other.Release();
    }
    return *this;
}

long File::Read(char* buffer, size_t capacity) {
    for (;;) {
        ssize_t count = ::read(descriptor_, buffer, capacity);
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

int File::Release() {
    int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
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
    opened.status = FileStatus{.size = static_cast<uint64_t>(info.st_size),
                               .lastWriteSeconds = info.st_mtim.tv_sec,
                               .lastWriteNanoseconds = static_cast<uint32_t>(info.st_mtim.tv_nsec),
                               .device = static_cast<uint64_t>(info.st_dev),
                               .inode = static_cast<uint64_t>(info.st_ino)};
    return opened;
}

}  // namespace lf::platform
