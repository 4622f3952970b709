/*
 * Checks that once a transport is attached to a socket handle, every receive, send, file send,
 * shutdown and capability query goes to the transport instead of the socket. It also checks that
 * closing the socket destroys and detaches the transport. MarkingTransport adds a mark to a shared
 * log for each call and for its own destruction, so the order of the log shows which calls reached
 * it.
 */
#include "platform/socket_transport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace lf::platform {
namespace {

// Answers every call with a mark of its own, and counts its end.
class MarkingTransport : public SocketTransport {
public:
    explicit MarkingTransport(std::string& log) : log_(log) {}
    ~MarkingTransport() override { log_ += "gone;"; }
    // Ignores the length and always writes one byte, so callers must pass a buffer of at least one
    // byte.
    long Receive(SocketHandle, char* buffer, size_t) override {
        buffer[0] = 'r';
        return 1;
    }
    long Send(SocketHandle, const char*, size_t length, bool) override {
        log_ += "send " + std::to_string(length) + ";";
        return static_cast<long>(length);
    }
    // Advances the caller's offset by the full count, as a complete file send would, so the test
    // can check 10 + 5 = 15.
    long SendFile(SocketHandle, int, uint64_t& offset, size_t count) override {
        offset += count;
        log_ += "file;";
        return static_cast<long>(count);
    }
    void EndSending(SocketHandle) override { log_ += "end;"; }
    bool WaitsForRoom() const override { return true; }
    bool HoldsInput() const override { return true; }

private:
    std::string& log_;
};

TEST(SocketTransportTest, ASocketWithATransportUsesItUntilItCloses) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
    Socket socket(ends[0]);
    const SocketHandle handle = socket.Handle();
    // A plain socket reports neither, which is the opposite of what MarkingTransport reports.
    EXPECT_FALSE(WaitsForRoom(handle));
    EXPECT_FALSE(HoldsInput(handle));

    std::string log;
    ASSERT_TRUE(AttachTransport(handle, std::make_unique<MarkingTransport>(log)));
    char byte = 0;
    EXPECT_EQ(ReceiveSome(handle, &byte, 1), 1);
    EXPECT_EQ(byte, 'r');
    EXPECT_EQ(SendSome(handle, "abc", 3), 3);
    uint64_t offset = 10;
    EXPECT_EQ(SendFileSome(handle, -1, offset, 5), 5);
    EXPECT_EQ(offset, 15u);
    ShutdownSending(handle);
    EXPECT_TRUE(WaitsForRoom(handle));
    EXPECT_TRUE(HoldsInput(handle));
    // Nothing went through the socket itself.
    char peer[8];
    // Both ends are non-blocking, so any bytes written to the socket would be returned here; a
    // zero shows the peer saw only the end of sending.
    EXPECT_EQ(::recv(ends[1], peer, sizeof peer, 0), 0);  // only our sending side's end
    socket.Close();
    EXPECT_EQ(log, "send 3;file;end;gone;");
    EXPECT_EQ(TransportOf(handle), nullptr);
    ::close(ends[1]);
}

TEST(SocketTransportTest, PlainSocketsAndDescriptorsBeyondTheTableHaveNone) {
    EXPECT_EQ(TransportOf(-1), nullptr);
    std::string log;
    // The handle lies beyond the table, so attaching fails, and the transport handed over by
    // unique_ptr is destroyed at once, as the single "gone;" shows.
    EXPECT_FALSE(AttachTransport(1 << 30, std::make_unique<MarkingTransport>(log)));
    EXPECT_EQ(log, "gone;");
    EXPECT_EQ(TransportOf(1 << 30), nullptr);
}

}  // namespace
}  // namespace lf::platform
