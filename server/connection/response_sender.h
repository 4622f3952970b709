#pragma once
// Sends a prepared response: the text, then for a file its bytes straight from the file, in as
// many steps as the client's pace needs, publishing the file's progress after each step. It
// never waits: a client slower than its response is resumed when its socket takes more.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "connlog/connection_record.h"
#include "platform/socket.h"
#include "server/http/http_response.h"

namespace lf {

struct OutgoingResponse {
    Response response;
    size_t textSent = 0;
    // The file's bytes, which alone count as transferred for a file; or the spilled text's.
    uint64_t bodySent = 0;
    bool failed = false;
    // Where the text went on into the body's file (SpillUnsentText); no text is held then.
    std::optional<size_t> spilledAt{};
};

enum class SendState { Done, WouldWait };

// Sends what the socket takes, without waiting. WouldWait: call again once the socket can take
// more (it is full, or this turn's share went out, so that one fast client does not keep the
// thread from the others). Done: all sent, the file ended early, or the connection failed or
// was terminated (outgoing.failed). Any thread, one at a time per response.
SendState SendResponse(platform::SocketHandle socket, OutgoingResponse& outgoing,
                       ConnectionRecord& record);

// The most unsent text a response keeps in memory while its client is slow.
inline constexpr size_t kMostTextHeld = 256 * 1024;

// Moves a text response's unsent text, when longer than kMostTextHeld, into an unnamed
// temporary file that is then sent like a file (without a file's progress), so that a client
// that reads slowly or never holds a descriptor rather than the page. Left in memory when no
// such file can be written. A thread that may wait for the disk.
void SpillUnsentText(OutgoingResponse& outgoing);

// Bytes for the Transferred column once sending is over: what followed the head (a page, or a
// file's bytes sent); nothing when the text did not go out whole.
uint64_t TransferredBytes(const OutgoingResponse& outgoing);

}  // namespace lf
