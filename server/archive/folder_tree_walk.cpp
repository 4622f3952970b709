#include "server/archive/folder_tree_walk.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <unordered_set>

#include "platform/directory.h"
#include "platform/enumeration_order.h"
#include "platform/pseudo_file_systems.h"
#include "server/common/receiving_names.h"

namespace lf {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What every archive in progress holds together.
std::atomic<uint64_t> gHeldByArchives{0};

// Entries met between two looks at the clock and the client; a look costs a system call.
constexpr unsigned kEntriesPerLook = 64;
constexpr uint64_t kNamesWorthTrimming = 8192;

struct FolderIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

struct FolderIdentityHash {
    size_t operator()(const FolderIdentity& identity) const {
        return std::hash<uint64_t>()(identity.inode * 0x9E3779B97F4A7C15ULL ^ identity.device);
    }
};

FolderIdentity IdentityOf(const platform::FileStatus& status) {
    return {status.device, status.inode};
}

class TreeWalk {
public:
    TreeWalk(const ArchiveWalkRules& rules, const std::function<bool()>& clientGone)
        : rules_(rules),
          clientGone_(clientGone),
          deadline_(SteadyClock::now() + rules.mostWalkTime) {}

    ~TreeWalk() {
        // A large walk that was refused or abandoned leaves its freed pages with the allocator;
        // they go back to the system at once (a walked tree's go with its archive).
        if (names_ >= kNamesWorthTrimming && !entries_.empty()) {
            entries_ = {};
            seen_ = {};
            ::malloc_trim(0);
        }
    }
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    FolderTree Walk(const std::string& nativeFolder, const std::string& top) {
        FolderTree tree;
        const std::optional<platform::FileStatus> status = platform::StatusOf(nativeFolder);
        if (status && IsPseudo(nativeFolder, *status)) {
            tree.outcome = FolderTree::Outcome::SystemFolder;
            return tree;
        }
        if (status) {
            SeeFoldersAbove(nativeFolder);
            Folder(nativeFolder, top, 0, *status);
        }
        if (gone_) {
            tree.outcome = FolderTree::Outcome::ClientGone;
        } else if (stopped_) {
            tree.outcome = FolderTree::Outcome::TooLarge;
        } else {
            tree.entries = std::move(entries_);
            tree.held = std::move(held_);
        }
        return tree;
    }

private:
    // The folder being archived and every folder above it count as seen: a link to any of them
    // would put the tree, or what lies beside it, into the archive again.
    void SeeFoldersAbove(const std::string& nativeFolder) {
        treePath_ = platform::ResolvedPath(nativeFolder);
        if (!treePath_) {
            return;
        }
        std::string above = *treePath_;
        while (above != "/") {
            above.erase(std::max<size_t>(above.find_last_of('/'), 1));
            if (std::optional<platform::FileStatus> status = platform::StatusOf(above)) {
                seen_.insert(IdentityOf(*status));
            }
        }
    }

    // A link into the tree leads to a folder that the walk reaches, or has reached, by its own
    // name; following it would hold that folder twice, or under the link's name only.
    bool LeadsIntoTree(const std::string& linkPath) const {
        if (!treePath_) {
            return false;
        }
        const std::optional<std::string> target = platform::ResolvedPath(linkPath);
        return !target || *treePath_ == "/" || *target == *treePath_ ||
               target->starts_with(*treePath_ + "/");
    }

    bool IsPseudo(const std::string& native, const platform::FileStatus& status) {
        if (rules_.isPseudoFileSystem) {
            return rules_.isPseudoFileSystem(native, status);
        }
        return pseudo_.Holds(native, status);
    }

    // True once the walk is to end: past its time, its client gone, or a bound met before.
    bool Stopped(bool lookNow = false) {
        if (stopped_ || (!lookNow && ++steps_ % kEntriesPerLook != 0)) {
            return stopped_;
        }
        if (clientGone_ && clientGone_()) {
            gone_ = stopped_ = true;
        } else if (SteadyClock::now() >= deadline_) {
            stopped_ = true;
        }
        return stopped_;
    }

    // One more name met, of so many bytes in the archive: false once past a bound.
    bool Count(size_t nameBytes) {
        ++names_;
        nameBytes_ += nameBytes;
        if (names_ >= rules_.mostEntries || nameBytes_ > rules_.mostNameBytes ||
            !held_.Take(nameBytes + sizeof(ZipEntry), rules_.mostHeldTogether)) {
            stopped_ = true;
        }
        return !Stopped();
    }

    void Folder(const std::string& native, const std::string& name, int64_t modified,
                const platform::FileStatus& status) {
        if (Stopped(true) || !seen_.insert(IdentityOf(status)).second ||
            (!entries_.empty() && IsPseudo(native, status))) {
            return;
        }
        entries_.push_back(ZipEntry{name, 0, modified ? modified : status.lastWriteSeconds, true});
        std::vector<platform::DirectoryEntry> found;
        platform::EnumerateFolder(native, "*", [&](const platform::DirectoryEntry& entry) {
            // A file still being received is no file yet: its bytes are partial and growing.
            if (entry.name == "." || entry.name == ".." || IsReceivingName(entry.name)) {
                return true;
            }
            found.push_back(entry);
            return Count(name.size() + entry.name.size() + (entry.isFolder ? 1 : 0));
        });
        const std::vector<uint32_t> order = platform::EnumerationOrder(
            found.size(), [&](uint32_t i) -> std::string_view { return found[i].name; });
        for (uint32_t index : order) {
            const platform::DirectoryEntry& entry = found[index];
            if (Stopped()) {
                return;
            }
            const std::string path = native + entry.name;
            if (!entry.isFolder) {
                File(path, name + entry.name);
                continue;
            }
            if (platform::IsSymbolicLink(path) && LeadsIntoTree(path)) {
                continue;
            }
            if (std::optional<platform::FileStatus> inner = platform::StatusOf(path)) {
                Folder(path + "/", name + entry.name + "/", entry.lastWriteSeconds, *inner);
            }
        }
    }

    // Only regular files that open now: devices, pipes and unreadable files are left out, and
    // are not even opened.
    void File(const std::string& native, const std::string& name) {
        if (!platform::IsRegularFile(native)) {
            return;
        }
        platform::OpenedFile opened = platform::OpenRegularFile(native);
        if (opened.outcome == platform::OpenedFile::Outcome::Opened &&
            !IsPseudo(native, opened.status)) {
            entries_.push_back(
                ZipEntry{name, opened.status.size, opened.status.lastWriteSeconds, false});
        }
    }

    const ArchiveWalkRules& rules_;
    const std::function<bool()>& clientGone_;
    const SteadyClock::time_point deadline_;
    platform::PseudoFileSystems pseudo_;
    std::optional<std::string> treePath_;  // the folder's own path, links resolved
    std::unordered_set<FolderIdentity, FolderIdentityHash> seen_;
    std::vector<ZipEntry> entries_;
    HeldArchiveShare held_;
    uint64_t names_ = 0;
    uint64_t nameBytes_ = 0;
    unsigned steps_ = 0;
    bool stopped_ = false;
    bool gone_ = false;
};

}  // namespace

HeldArchiveShare::~HeldArchiveShare() {
    gHeldByArchives.fetch_sub(bytes_, std::memory_order_relaxed);
}

HeldArchiveShare& HeldArchiveShare::operator=(HeldArchiveShare&& other) noexcept {
    if (this != &other) {
        gHeldByArchives.fetch_sub(bytes_, std::memory_order_relaxed);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

bool HeldArchiveShare::Take(uint64_t bytes, uint64_t most) {
    uint64_t held = gHeldByArchives.load(std::memory_order_relaxed);
    do {
        if (held + bytes > most) {
            return false;
        }
    } while (!gHeldByArchives.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    bytes_ += bytes;
    return true;
}

FolderTree WalkFolderTree(const std::string& nativeFolder, const std::string& top,
                          const ArchiveWalkRules& rules, const std::function<bool()>& clientGone) {
    return TreeWalk(rules, clientGone).Walk(nativeFolder, top);
}

}  // namespace lf
