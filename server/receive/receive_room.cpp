#include "server/receive/receive_room.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>

namespace lf {

// What the claims on one file system hold together. Shared by them; gone with the last.
struct RoomLedger {
    std::mutex mutex;
    // Promised and not yet on the disk, by every claim: grows under the mutex; a claim that
    // ends gives its share back without waiting for it (a reception thread may end one).
    std::atomic<uint64_t> outstanding{0};
    uint64_t filesBeginning = 0;  // under the mutex
};

namespace {

constexpr uint64_t kMostReservedFiles = 65536;

}  // namespace

namespace {

// One ledger per file system, for as long as a claim on it exists.
std::shared_ptr<RoomLedger> LedgerFor(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return std::make_shared<RoomLedger>();
    }
    static std::mutex mutex;
    static std::map<dev_t, std::weak_ptr<RoomLedger>> ledgers;
    std::lock_guard lock(mutex);
    std::erase_if(ledgers, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<RoomLedger>& known = ledgers[status.st_dev];
    std::shared_ptr<RoomLedger> ledger = known.lock();
    if (!ledger) {
        ledger = std::make_shared<RoomLedger>();
        known = ledger;
    }
    return ledger;
}

}  // namespace

uint64_t ReservedFiles(uint64_t totalFiles) {
    return std::min(kMostReservedFiles, totalFiles / 20);
}

RoomClaim::RoomClaim(std::string folder, FolderSpaceReader spaceReader)
    : folder_(std::move(folder)), spaceReader_(std::move(spaceReader)) {}

RoomClaim::~RoomClaim() {
    if (ledger_) {
        ledger_->outstanding.fetch_sub(promised_ - taken_);
    }
}

RoomLedger& RoomClaim::Ledger() {
    if (!ledger_) {
        ledger_ = LedgerFor(folder_);
    }
    return *ledger_;
}

std::optional<FolderSpace> RoomClaim::Space() {
    std::optional<FolderSpace> space =
        spaceReader_ ? spaceReader_(folder_) : ReadFolderSpace(folder_);
    if (space) {
        blockSize_ = std::max<uint64_t>(space->blockSize, 512);
    }
    return space;
}

uint64_t RoomClaim::Blocks(uint64_t bytes) const {
    const uint64_t blocks = bytes / blockSize_ + (bytes % blockSize_ != 0 ? 1 : 0);
    return blocks > std::numeric_limits<uint64_t>::max() / blockSize_
               ? std::numeric_limits<uint64_t>::max()
               : blocks * blockSize_;
}

bool RoomClaim::Fits(const FolderSpace& space, uint64_t more) const {
    const uint64_t reserve = ReservedBytes(space.total);
    if (space.available < reserve) {
        return false;
    }
    const uint64_t free = space.available - reserve;
    const uint64_t outstanding = ledger_->outstanding.load();
    return free >= outstanding && free - outstanding >= more;
}

RoomClaim::Answer RoomClaim::Promise(uint64_t bytes) {
    std::lock_guard lock(Ledger().mutex);
    std::optional<FolderSpace> space = Space();
    if (!space) {
        return Answer::TooLarge;
    }
    const uint64_t wanted = Blocks(std::max<uint64_t>(bytes, 1));
    const uint64_t reserve = ReservedBytes(space->total);
    if (space->available < reserve || space->available - reserve < wanted) {
        return Answer::TooLarge;
    }
    const uint64_t more = taken_ + wanted > promised_ ? taken_ + wanted - promised_ : 0;
    if (!Fits(*space, more)) {
        return Answer::Short;
    }
    promised_ += more;
    ledger_->outstanding += more;
    return Answer::Granted;
}

bool RoomClaim::BeginFile() {
    std::lock_guard lock(Ledger().mutex);
    std::optional<FolderSpace> space = Space();
    if (!space) {
        return false;
    }
    if (space->totalFiles != 0 &&
        space->freeFiles < ReservedFiles(space->totalFiles) + ledger_->filesBeginning + 1) {
        return false;
    }
    // The file's first block: within what is promised, or on top of it.
    const uint64_t more = taken_ + blockSize_ > promised_ ? taken_ + blockSize_ - promised_ : 0;
    if (!Fits(*space, more)) {
        return false;
    }
    ++ledger_->filesBeginning;
    return true;
}

void RoomClaim::FileBegun() {
    std::lock_guard lock(Ledger().mutex);
    --ledger_->filesBeginning;
}

bool RoomClaim::Write(uint64_t size, uint64_t bytes, const std::function<uint64_t()>& write) {
    std::lock_guard lock(Ledger().mutex);
    std::optional<FolderSpace> space = Space();
    if (!space) {
        return false;
    }
    // A file takes whole blocks: a write into its last block's free end takes none.
    const uint64_t grows = Blocks(size + bytes) - Blocks(size);
    const uint64_t more = taken_ + grows > promised_ ? taken_ + grows - promised_ : 0;
    if (!Fits(*space, more)) {
        return false;
    }
    promised_ += more;
    ledger_->outstanding += more;
    // What the file took is on the disk now: the free space shows it.
    const uint64_t sizeAfter = std::max(write(), size);
    const uint64_t counted = std::min(Blocks(sizeAfter) - Blocks(size), promised_ - taken_);
    taken_ += counted;
    ledger_->outstanding -= counted;
    return true;
}

}  // namespace lf
