#pragma once
// Where a listing's page goes while it is made on the pool: to the client's socket as far as
// the socket takes it without waiting, and what a slow reader leaves behind into an unnamed
// temporary file, from which the sender goes on once the page is made. So a page is never held
// whole in memory, and a reader that stalls holds disk room, within the free-space rule. Used
// by one thread (a pool thread: writing the file may wait for the disk).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/folder_space.h"
#include "platform/socket.h"
#include "server/http/http_response.h"

namespace lf {

// True when `bytes` more can be written where `space` was read without eating into the room
// kept free (ReservedBytes).
bool WaitingBytesFit(const FolderSpace& space, uint64_t bytes);

class ListingOutlet {
public:
    enum class Ending {
        None,        // still going
        ClientGone,  // the connection failed or was reset
        NoRoom,      // the rest would not fit in the temporary folder's room
    };

    // folder: where the waiting rest goes; spaceReader empty: the file system itself.
    // progressed: called after bytes reached the socket.
    ListingOutlet(platform::SocketHandle socket, std::string folder,
                  FolderSpaceReader spaceReader = {}, std::function<void()> progressed = {});
    ListingOutlet(const ListingOutlet&) = delete;
    ListingOutlet& operator=(const ListingOutlet&) = delete;

    // The next bytes of the response, which go out or into the file at once (hand them over in
    // large pieces); false once it cannot go on (see Ended()).
    bool Take(std::string_view bytes);

    bool Used() const { return used_; }
    Ending Ended() const { return ending_; }
    // The response's bytes that reached the socket; the rest is in Rest().
    uint64_t SentAhead() const { return sentAhead_; }
    // The file holding what is still to be sent (not open when nothing waits).
    FileBody Rest();

private:
    // Sends what waits in the file; true when nothing waits there any more.
    bool DrainFile();
    // Sends the bytes directly; returns how many went out, or fails the outlet.
    size_t SendDirect(std::string_view bytes);
    bool WriteToFile(std::string_view bytes);

    platform::SocketHandle socket_;
    std::string folder_;
    FolderSpaceReader spaceReader_;
    std::function<void()> progressed_;
    platform::File file_;
    uint64_t fileSize_ = 0;  // bytes written into the file
    uint64_t fileSent_ = 0;  // of them, sent
    uint64_t sentAhead_ = 0;
    bool used_ = false;
    Ending ending_ = Ending::None;
};

}  // namespace lf
