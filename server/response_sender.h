#pragma once
// Sends a prepared response: the text, then for a file its bytes straight from the file, in as
// many steps as the client's pace needs, publishing the file's progress after each step.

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

// Sends what the socket takes. mayWait: wait for a slow client (a pool thread); otherwise
// return WouldWait as soon as the socket is full (a reception thread, which must not wait).
// Done also when the connection failed (outgoing.failed) or the file ended early.
SendState SendResponse(platform::SocketHandle socket, OutgoingResponse& outgoing,
                       ConnectionActivity& activity, bool mayWait);

// The share of a file sent, in whole percent, truncated: 64-bit integers, so that no rounding
// shows 28 where 29 is due.
uint32_t PercentSent(uint64_t sent, uint64_t size);

// Sends the file's bytes after its head, waiting for the client where it must, publishing the
// bytes and the percentage sent after every step, the last one (100) included. Returns the
// body bytes sent. A thread that may wait.
uint64_t SendFileBody(platform::SocketHandle socket, FileBody& body, ConnectionActivity& activity);

// Bytes for the Transferred column once sending is over: what followed the head (a page, or a
// file's bytes sent); nothing when the text did not go out whole.
uint64_t TransferredBytes(const OutgoingResponse& outgoing);

}  // namespace lf
