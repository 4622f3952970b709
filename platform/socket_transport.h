#pragma once
// A connection's own way of moving bytes (an encrypted session), which the socket calls of
// socket.h use in place of the plain system calls for that one descriptor. The table is empty,
// and costs one load per call, while no connection has one.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/socket.h"

namespace lf::platform {

// Used by the one thread that holds the connection at a time, like the socket itself.
class SocketTransport {
public:
    virtual ~SocketTransport() = default;
    // The contracts of ReceiveSome, SendSome and SendFileSome.
    virtual long Receive(SocketHandle socket, char* buffer, size_t capacity) = 0;
    virtual long Send(SocketHandle socket, const char* data, size_t length, bool moreFollows) = 0;
    virtual long SendFile(SocketHandle socket, int file, uint64_t& offset, size_t count) = 0;
    // Before our sending side is shut: the transport's own last words, if it has any to say.
    virtual void EndSending(SocketHandle socket) = 0;
    // The last call answered kWouldWait because it waits for room to send, not for bytes.
    virtual bool WaitsForRoom() const = 0;
    // Holds received bytes that a receive returns at once, which the socket no longer reports.
    virtual bool HoldsInput() const = 0;
};

// The system calls themselves, with the contracts of ReceiveSome, SendSome and SendFileSome:
// what a transport sends or receives in clear.
long ReceivePlain(SocketHandle socket, char* buffer, size_t capacity);
long SendPlain(SocketHandle socket, const char* data, size_t length, bool moreFollows);
long SendFilePlain(SocketHandle socket, int file, uint64_t& offset, size_t count);
// Looks at the next byte without taking it: 1, or 0 when the peer closed, kWouldWait or -1.
long PeekByte(SocketHandle socket, unsigned char& byte);

// The thread that owns the socket: from now on its calls go through `transport`. A transport
// already attached is replaced. False (and the transport dropped) for a descriptor beyond the
// table, which then must not be served.
bool AttachTransport(SocketHandle socket, std::unique_ptr<SocketTransport> transport);
// The transport of the socket, or nullptr for a plain one. Any thread that holds the connection.
SocketTransport* TransportOf(SocketHandle socket);
// Drops the socket's transport, if any; Socket::Close calls it before the descriptor can be
// taken by another connection.
void DetachTransport(SocketHandle socket);

// What the socket's transport says, false for a plain socket.
bool WaitsForRoom(SocketHandle socket);
bool HoldsInput(SocketHandle socket);

}  // namespace lf::platform
