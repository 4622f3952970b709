#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace lf::platform {
namespace {

// A sibling's name no other writer in this or another process picks at the same time.
std::string SiblingName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
           ".tmp";
}

// Non-blocking, so that a named pipe in the file's place cannot hold the caller.
bool WriteInPlace(const std::string& path, std::string_view bytes) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    bool written = WriteAllBytes(descriptor, bytes);
    return ::close(descriptor) == 0 && written;
}

}  // namespace

bool WriteAllBytes(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool ReplaceFileContents(const std::string& named, std::string_view bytes, mode_t mode) {
    struct stat info {};
    if (::stat(named.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return WriteInPlace(named, bytes);  // a device or a pipe is never replaced by a file
    }
    // A link stays a link: the file it names is replaced.
    std::string path = named;
    if (char* resolved = ::realpath(named.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    std::string sibling;
    int descriptor = -1;
    for (int attempt = 0; attempt < 8 && descriptor < 0; ++attempt) {
        sibling = SiblingName(path);
        descriptor = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        return errno == EACCES && WriteInPlace(path, bytes);
    }
    bool written = WriteAllBytes(descriptor, bytes) && ::fsync(descriptor) == 0;
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(sibling.c_str(), path.c_str()) != 0) {
        ::unlink(sibling.c_str());
        return false;
    }
    return true;
}

}  // namespace lf::platform
