#include "server/receive/inbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/ascii.h"
#include "platform/text_template.h"
#include "server/http/server_texts.h"

namespace lf {
namespace {

constexpr size_t kMaxNameBytes = 255;
constexpr uint64_t kMinimumReserve = uint64_t{1} << 30;
// Room is read again after this many bytes: between two looks a file grows by at most this much,
// which every look asks to be free on top of the reserve.
constexpr uint64_t kRoomCheckBytes = uint64_t{8} << 20;
// Names tried before a file is given up: "name", "name (2)" ... "name (9999)".
constexpr int kMaxNameNumber = 9999;

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
void CutToBytes(std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return;
    }
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
}

std::string InFolder(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

std::optional<FolderSpace> FileSystemSpace(const std::string& folder) {
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FolderSpace{uint64_t{status.f_bavail} * status.f_frsize,
                       uint64_t{status.f_blocks} * status.f_frsize};
}

// "photo.jpg" as its `number`th free name: "photo (2).jpg"; the first is the name itself.
std::string NumberedName(const std::string& name, int number) {
    if (number == 1) {
        return name;
    }
    size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos) {
        dot = name.size();
    }
    std::string suffix = " (" + std::to_string(number) + ")" + name.substr(dot);
    std::string stem = name.substr(0, dot);
    CutToBytes(stem, kMaxNameBytes - suffix.size());
    return stem + suffix;
}

enum class Placed { Done, Taken, Failed };

// Gives the temporary file the name unless a file has it: never over an existing file, also on
// file systems without an atomic no-replace rename or without hard links.
Placed PlaceUnder(const std::string& temporary, const std::string& final) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0) {
        return Placed::Done;
    }
    if (errno == EEXIST) {
        return Placed::Taken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return Placed::Failed;
    }
    if (::link(temporary.c_str(), final.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return Placed::Done;
    }
    if (errno == EEXIST) {
        return Placed::Taken;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) {
        return Placed::Failed;
    }
    // Claims the name with an empty file of our own, which the rename then replaces.
    int claim = ::open(final.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0) {
        return errno == EEXIST ? Placed::Taken : Placed::Failed;
    }
    ::close(claim);
    if (::rename(temporary.c_str(), final.c_str()) != 0) {
        ::unlink(final.c_str());
        return Placed::Failed;
    }
    return Placed::Done;
}

void SyncFolder(const std::string& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

std::string CleanReceivedName(std::string_view clientName) {
    size_t lastSeparator = clientName.find_last_of("/\\");
    if (lastSeparator != std::string_view::npos) {
        clientName.remove_prefix(lastSeparator + 1);
    }
    std::string name;
    for (char c : clientName) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            name += c;
        }
    }
    size_t first = 0;
    while (first < name.size() && (name[first] == '.' || IsBlankChar(name[first]))) {
        ++first;
    }
    name.erase(0, first);
    while (!name.empty() && IsBlankChar(name.back())) {
        name.pop_back();
    }
    CutToBytes(name, kMaxNameBytes);
    return name.empty() ? "file" : name;
}

std::optional<std::string> InboxFolderProblem(const std::string& folder, UiLanguage language) {
    namespace texts = server_texts::inbox_problems;
    const Bilingual* problem = nullptr;
    struct stat status {};
    if (folder.empty() || folder.front() != '/') {
        problem = &texts::kNotFullPath;
    } else if (::stat(folder.c_str(), &status) != 0) {
        problem = &texts::kMissing;
    } else if (!S_ISDIR(status.st_mode)) {
        problem = &texts::kNotAFolder;
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        problem = &texts::kNotWritable;
    }
    if (problem == nullptr) {
        return std::nullopt;
    }
    return FillTemplate(problem->In(language), {folder});
}

Inbox::Inbox(std::string folder, FolderSpaceReader spaceReader)
    : folder_(std::move(folder)), spaceReader_(std::move(spaceReader)) {}

bool Inbox::HasRoomFor(uint64_t bytes) const {
    std::optional<FolderSpace> space =
        spaceReader_ ? spaceReader_(folder_) : FileSystemSpace(folder_);
    if (!space) {
        return false;
    }
    uint64_t reserve = std::max(kMinimumReserve, space->total / 20);
    return space->available >= reserve && space->available - reserve >= bytes;
}

std::unique_ptr<InboxFile> Inbox::Begin(std::string_view clientName) const {
    static std::atomic<uint64_t> nextNumber{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary =
            InFolder(folder_, ".lanternfield-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(nextNumber.fetch_add(1)) + ".part");
        // 0666 before the umask: a received file gets the rights any new file of the user's gets.
        int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            return std::make_unique<InboxFile>(*this, CleanReceivedName(clientName),
                                               std::move(temporary), platform::File(descriptor));
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

InboxFile::InboxFile(Inbox inbox, std::string cleanName, std::string temporaryName,
                     platform::File file)
    : inbox_(std::move(inbox)),
      cleanName_(std::move(cleanName)),
      temporaryName_(std::move(temporaryName)),
      file_(std::move(file)) {}

InboxFile::~InboxFile() {
    Discard();
}

InboxFile::Written InboxFile::Write(std::string_view bytes) {
    if (!file_.IsOpen()) {
        return Written::Failed;
    }
    if (size_ == 0 || writtenSinceRoomCheck_ + bytes.size() > kRoomCheckBytes) {
        if (!inbox_.HasRoomFor(kRoomCheckBytes + bytes.size())) {
            return Written::NoRoom;
        }
        writtenSinceRoomCheck_ = 0;
    }
    while (!bytes.empty()) {
        ssize_t count = ::write(file_.Descriptor(), bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno == ENOSPC || errno == EDQUOT ? Written::NoRoom : Written::Failed;
        }
        bytes.remove_prefix(static_cast<size_t>(count));
        size_ += static_cast<uint64_t>(count);
        writtenSinceRoomCheck_ += static_cast<uint64_t>(count);
    }
    return Written::Ok;
}

std::optional<std::string> InboxFile::Keep() {
    if (!file_.IsOpen() || ::fsync(file_.Descriptor()) != 0) {
        Discard();
        return std::nullopt;
    }
    for (int number = 1; number <= kMaxNameNumber; ++number) {
        std::string name = NumberedName(cleanName_, number);
        Placed placed = PlaceUnder(temporaryName_, InFolder(inbox_.Folder(), name));
        if (placed == Placed::Taken) {
            continue;
        }
        if (placed == Placed::Done) {
            file_.Close();
            temporaryName_.clear();
            SyncFolder(inbox_.Folder());
            return name;
        }
        break;
    }
    Discard();
    return std::nullopt;
}

void InboxFile::Discard() {
    file_.Close();
    if (!temporaryName_.empty()) {
        ::unlink(temporaryName_.c_str());
        temporaryName_.clear();
    }
}

}  // namespace lf
