#include "server/receive/inbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/ascii.h"
#include "platform/text_template.h"
#include "server/common/receiving_names.h"
#include "server/http/server_texts.h"
#include "server/receive/free_name_hints.h"

namespace lf {
namespace {

constexpr size_t kMaxNameBytes = 255;
// The longest extension a cut name keeps whole; a longer one is no extension a program reads.
constexpr size_t kMaxKeptExtension = 32;
// Numbered names tried before a file is given up; the hints make the first one right but for
// names others create in the same moment.
constexpr int kMaxNameTries = 64;

// The length of the well-formed UTF-8 character at the start of `text`; 0 when it is not one
// (a stray byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t Utf8CharLength(std::string_view text) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// A character a request path may not hold, so that a stored file could not be fetched.
bool IsRefusedInPath(char c) {
    return c == ':' || c == '"' || c == '<' || c == '>' || c == '|' || c == '*';
}

// Cuts a name to the longest a file system takes, keeping its extension when it has one.
void CutName(std::string& name) {
    if (name.size() <= kMaxNameBytes) {
        return;
    }
    const size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos || name.size() - dot > kMaxKeptExtension) {
        CutUtf8ToBytes(name, kMaxNameBytes);
        return;
    }
    std::string extension = name.substr(dot);
    name.resize(dot);
    CutUtf8ToBytes(name, kMaxNameBytes - extension.size());
    name += extension;
}

std::string InFolder(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// Removes the leftovers of ended runs the first time this run uses a folder.
void RemoveLeftoversOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    {
        std::lock_guard lock(mutex);
        if (cleaned.size() > 64) {
            cleaned.clear();
        }
        if (!cleaned.insert(folder).second) {
            return;
        }
    }
    RemoveLeftoverParts(folder);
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
    while (!clientName.empty()) {
        const size_t length = Utf8CharLength(clientName);
        const auto byte = static_cast<unsigned char>(clientName.front());
        if (length == 0) {
            name += '_';
        } else if (length > 1) {
            name.append(clientName.substr(0, length));
        } else if (byte < 0x20 || byte == 0x7F) {
            // dropped
        } else if (IsRefusedInPath(clientName.front())) {
            name += '_';
        } else if (byte != '.' || name.empty() || name.back() != '.') {
            name += clientName.front();
        }
        clientName.remove_prefix(std::max<size_t>(length, 1));
    }
    size_t first = 0;
    while (first < name.size() && (name[first] == '.' || IsBlankChar(name[first]))) {
        ++first;
    }
    name.erase(0, first);
    while (!name.empty() && IsBlankChar(name.back())) {
        name.pop_back();
    }
    CutName(name);
    return name.empty() ? "file" : name;
}

size_t RemoveLeftoverParts(const std::string& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return 0;
    }
    size_t removed = 0;
    while (const dirent* entry = ::readdir(directory)) {
        std::optional<pid_t> run = ReceivingNameRun(entry->d_name);
        // A run that still goes may be receiving into it (this one, or another on the folder).
        if (!run || *run == ::getpid() || ::kill(*run, 0) == 0 || errno != ESRCH) {
            continue;
        }
        if (::unlinkat(::dirfd(directory), entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    ::closedir(directory);
    return removed;
}

InboxFolderFault FindInboxFolderFault(const std::string& folder) {
    struct stat status {};
    if (folder.empty() || folder.front() != '/') {
        return InboxFolderFault::NotFullPath;
    }
    if (::stat(folder.c_str(), &status) != 0) {
        return InboxFolderFault::Missing;
    }
    if (!S_ISDIR(status.st_mode)) {
        return InboxFolderFault::NotAFolder;
    }
    // access() also says EROFS for a read-only file system, where mode bits do not tell.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return InboxFolderFault::NotWritable;
    }
    return InboxFolderFault::None;
}

std::optional<std::string> InboxFolderProblem(const std::string& folder, UiLanguage language) {
    namespace texts = server_texts::inbox_problems;
    const Bilingual* problem = nullptr;
    switch (FindInboxFolderFault(folder)) {
        case InboxFolderFault::None:
            return std::nullopt;
        case InboxFolderFault::NotFullPath:
            problem = &texts::kNotFullPath;
            break;
        case InboxFolderFault::Missing:
            problem = &texts::kMissing;
            break;
        case InboxFolderFault::NotAFolder:
            problem = &texts::kNotAFolder;
            break;
        case InboxFolderFault::NotWritable:
            problem = &texts::kNotWritable;
            break;
    }
    return FillTemplate(problem->In(language), {folder});
}

Inbox::Inbox(std::string folder, FolderSpaceReader spaceReader)
    : folder_(std::move(folder)),
      claim_(std::make_shared<RoomClaim>(folder_, std::move(spaceReader))) {}

RoomClaim::Answer Inbox::Promise(uint64_t bytes) const {
    return claim_->Promise(bytes);
}

std::unique_ptr<InboxFile> Inbox::Begin(std::string_view clientName, bool* noRoom) const {
    static std::atomic<uint64_t> nextNumber{0};
    RemoveLeftoversOnce(folder_);
    if (!claim_->BeginFile()) {
        if (noRoom != nullptr) {
            *noRoom = true;
        }
        return nullptr;
    }
    std::unique_ptr<InboxFile> made;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        std::string temporary =
            InFolder(folder_, ReceivingName(::getpid(), nextNumber.fetch_add(1)));
        // 0666 before the umask: a received file gets the rights any new file of the user's gets.
        int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            made = std::make_unique<InboxFile>(*this, CleanReceivedName(clientName),
                                               std::move(temporary), platform::File(descriptor));
        } else if (errno != EEXIST) {
            break;
        }
    }
    claim_->FileBegun();
    return made;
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
    Written written = Written::Ok;
    const bool roomWasThere = inbox_.claim_->Write(size_, bytes.size(), [&] {
        while (!bytes.empty()) {
            ssize_t count = ::write(file_.Descriptor(), bytes.data(), bytes.size());
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                written = errno == ENOSPC || errno == EDQUOT ? Written::NoRoom : Written::Failed;
                break;
            }
            bytes.remove_prefix(static_cast<size_t>(count));
            size_ += static_cast<uint64_t>(count);
        }
        return size_;
    });
    return roomWasThere ? written : Written::NoRoom;
}

std::optional<std::string> InboxFile::Keep() {
    if (!file_.IsOpen() || ::fsync(file_.Descriptor()) != 0) {
        Discard();
        return std::nullopt;
    }
    const std::string& folder = inbox_.Folder();
    FreeNameHints& hints = FreeNameHints::Shared();
    std::string name = cleanName_;
    Placed placed = PlaceUnder(temporaryName_, InFolder(folder, name));
    if (placed == Placed::Done) {
        hints.Forget(folder, cleanName_);
    }
    // The hint's number is taken only when someone else made names since: one fresh scan, then
    // the numbers after it.
    for (int attempt = 0; placed == Placed::Taken && attempt < kMaxNameTries; ++attempt) {
        name = NumberedName(cleanName_, hints.Next(folder, cleanName_, attempt == 1));
        placed = PlaceUnder(temporaryName_, InFolder(folder, name));
    }
    if (placed != Placed::Done) {
        Discard();
        return std::nullopt;
    }
    file_.Close();
    temporaryName_.clear();
    SyncFolder(folder);
    return name;
}

void InboxFile::Discard() {
    file_.Close();
    if (!temporaryName_.empty()) {
        ::unlink(temporaryName_.c_str());
        temporaryName_.clear();
    }
}

}  // namespace lf
