#pragma once
// Collects one request from a socket that does not block, across as many readiness reports as
// it takes.

#include <string>

#include "platform/socket.h"

namespace lf {

struct ReceivedRequest {
    std::string bytes;
    bool clientClosed = false;  // the last receive returned 0: the request never completed
};

class RequestReader {
public:
    // Receives what the socket has. True when reading is over: the text (up to its first 0
    // byte) holds "\r\n\r\n", the buffer is full, the client closed, or the connection failed
    // (also the effect of a termination request). scratch: the calling thread's buffer of
    // kRequestBufferSize bytes.
    bool ReceiveAvailable(platform::SocketHandle socket, char* scratch);

    ReceivedRequest Take() { return std::move(request_); }

private:
    ReceivedRequest request_;
    size_t textEnd_ = 0;  // first 0 byte, or the size received
};

}  // namespace lf
