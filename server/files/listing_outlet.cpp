/*
 * Sends a listing page to the socket as far as it takes bytes without waiting, and parks the
 * overflow in an unnamed file under the given folder. Take handles each piece: it drains the file
 * first, then sends the new bytes directly, then appends whatever is left to the file. fileSent_
 * and fileSize_ track the file's sent and written bytes. ending_ latches the first failure, and
 * Take refuses everything after it.
 */
#include "server/files/listing_outlet.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace lf {
namespace {

bool WriteAt(int descriptor, std::string_view bytes, uint64_t offset) {
    while (!bytes.empty()) {
        const ssize_t count =
            ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        // An interrupted write is retried. A zero count counts as failure, so the loop cannot
        // spin.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(count));
        offset += static_cast<uint64_t>(count);
    }
    return true;
}

}  // namespace

bool WaitingBytesFit(const FolderSpace& space, uint64_t bytes) {
    const uint64_t kept = ReservedBytes(space.total);
    // Two comparisons keep the subtraction from wrapping when available is below the kept room.
    // For example, with 100 kept and 150 available, 50 bytes fit but 51 do not.
    return space.available >= kept && space.available - kept >= bytes;
}

ListingOutlet::ListingOutlet(platform::SocketHandle socket, std::string folder,
                             FolderSpaceReader spaceReader, std::function<void()> progressed)
    : socket_(socket),
      folder_(std::move(folder)),
      spaceReader_(std::move(spaceReader)),
      progressed_(std::move(progressed)) {}

bool ListingOutlet::Take(std::string_view bytes) {
    if (ending_ != Ending::None) {
        return false;
    }
    used_ = true;
    // The bytes already waiting must go out first, or the new bytes would overtake them on the
    // socket.
    if (DrainFile()) {
        bytes.remove_prefix(SendDirect(bytes));
    }
    return ending_ == Ending::None && (bytes.empty() || WriteToFile(bytes));
}

FileBody ListingOutlet::Rest() {
    if (!file_.IsOpen() || fileSent_ == fileSize_) {
        return FileBody{};
    }
    // The file moves into the body, so the outlet no longer holds it.
    return FileBody{std::move(file_), fileSize_ - fileSent_, fileSent_};
}

bool ListingOutlet::DrainFile() {
    while (ending_ == Ending::None && fileSent_ < fileSize_) {
        uint64_t offset = fileSent_;
        const long count =
            platform::SendFileSome(socket_, file_.Descriptor(), offset, fileSize_ - fileSent_);
        // The socket is full, so the rest stays in the file and Take appends the new bytes behind
        // it.
        if (count == platform::kWouldWait) {
            return false;
        }
        if (count <= 0) {
            ending_ = Ending::ClientGone;
            return false;
        }
        // SendFileSome moves offset past what it sent.
        sentAhead_ += offset - fileSent_;
        fileSent_ = offset;
        if (progressed_) {
            progressed_();
        }
    }
    if (file_.IsOpen() && fileSize_ > 0 && ending_ == Ending::None) {
        // All of it went out: its room is given back, and the file starts again.
        if (::ftruncate(file_.Descriptor(), 0) != 0) {
            // If it cannot be emptied, the file is dropped and the next WriteToFile opens a new
            // one.
            file_.Close();
        }
        fileSize_ = fileSent_ = 0;
    }
    return ending_ == Ending::None;
}

size_t ListingOutlet::SendDirect(std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const long count = platform::SendSome(socket_, bytes.data() + sent, bytes.size() - sent);
        if (count == platform::kWouldWait) {
            break;
        }
        if (count < 0) {
            ending_ = Ending::ClientGone;
            break;
        }
        sent += static_cast<size_t>(count);
    }
    sentAhead_ += sent;
    if (sent > 0 && progressed_) {
        progressed_();
    }
    return sent;
}

bool ListingOutlet::WriteToFile(std::string_view bytes) {
    const std::optional<FolderSpace> space =
        spaceReader_ ? spaceReader_(folder_) : ReadFolderSpace(folder_);
    if (!space || !WaitingBytesFit(*space, bytes.size())) {
        ending_ = Ending::NoRoom;
        return false;
    }
    if (!file_.IsOpen()) {
        file_ = platform::UnnamedFileHolding(folder_, {});
    }
    if (!file_.IsOpen() || !WriteAt(file_.Descriptor(), bytes, fileSize_)) {
        ending_ = Ending::NoRoom;
        return false;
    }
    fileSize_ += bytes.size();
    return true;
}

}  // namespace lf
