#pragma once
// Sends a prepared response: the text, then for a file its bytes straight from the file, in as
// many steps as the client's pace needs, publishing the file's progress after each step. It
// never waits: a client slower than its response is resumed when its socket takes more.

#include <cstdint>

#include "connlog/connection_activity.h"
#include "platform/socket.h"
#include "server/http_response.h"

namespace lf {

struct OutgoingResponse {
    Response response;
    size_t textSent = 0;
    uint64_t bodySent = 0;  // the file's bytes, which alone count as transferred for a file
    bool failed = false;
};

enum class SendState { Done, WouldWait };

// Sends what the socket takes, without waiting. WouldWait: call again once the socket can take
// more (it is full, or this turn's share went out, so that one fast client does not keep the
// thread from the others). Done: all sent, the file ended early, or the connection failed or
// was terminated (outgoing.failed). Any thread, one at a time per response.
SendState SendResponse(platform::SocketHandle socket, OutgoingResponse& outgoing,
                       ConnectionActivity& activity);

// The share of a file sent, in whole percent, truncated: 64-bit integers, so that no rounding
// shows 28 where 29 is due.
uint32_t PercentSent(uint64_t sent, uint64_t size);

// Bytes for the Transferred column once sending is over: what followed the head (a page, or a
// file's bytes sent); nothing when the text did not go out whole.
uint64_t TransferredBytes(const OutgoingResponse& outgoing);

}  // namespace lf
