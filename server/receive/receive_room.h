#pragma once
// The room every upload in progress shares on a file system. The file system keeps a reserve
// free, min(1 GiB, 5 %) of its size, and in inodes min(65536, 5 %) of its inodes; what uploads
// in progress have promised (an announced length not yet written) counts as taken. Every
// upload asks before each write, so that together they never eat into the reserve, however
// many there are.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/folder_space.h"

namespace lf {

// The inodes kept free: min(65536, 5 %).
uint64_t ReservedFiles(uint64_t totalFiles);

struct RoomLedger;

// One upload's share of its file system's room: what it promised and what its files take. Used
// by one thread at a time; claims of several uploads on the same file system see each other.
// Destroying it gives back what is promised and not yet written.
class RoomClaim {
public:
    enum class Answer {
        Granted,
        TooLarge,  // more than the file system has to give, even alone
        Short,     // uploads in progress hold the room now
    };

    // spaceReader: where the room is read from; empty: the file system itself. Touches no disk:
    // the file system is looked up at the first call.
    RoomClaim(std::string folder, FolderSpaceReader spaceReader);
    ~RoomClaim();
    RoomClaim(const RoomClaim&) = delete;
    RoomClaim& operator=(const RoomClaim&) = delete;

    // The body's announced length, before its first byte.
    Answer Promise(uint64_t bytes);
    // Before a new file is made: its inode and its first block. False: no room.
    bool BeginFile();
    // After that file was made (or could not be).
    void FileBegun();
    // Grows a file of `size` bytes by `bytes` with `write`, which returns the file's size after
    // it, once the room is there; false: the reserve would be touched (nothing is written).
    // Writes on one file system go one at a time, so that no byte is counted both as promised
    // and as on the disk, nor as neither.
    bool Write(uint64_t size, uint64_t bytes, const std::function<uint64_t()>& write);

private:
    uint64_t Blocks(uint64_t bytes) const;
    RoomLedger& Ledger();
    std::optional<FolderSpace> Space();
    // Under the ledger's lock: whether `more` bytes beyond what every claim holds still leave
    // the reserve free.
    bool Fits(const FolderSpace& space, uint64_t more) const;

    std::string folder_;
    FolderSpaceReader spaceReader_;
    std::shared_ptr<RoomLedger> ledger_;
    uint64_t blockSize_ = 4096;
    // Under the ledger's lock: bytes promised (at least what the files take) and taken.
    uint64_t promised_ = 0;
    uint64_t taken_ = 0;
};

}  // namespace lf
