#include "server/response_sender.h"

#include <algorithm>

namespace lf {
namespace {

// The most one step asks of sendfile. A socket that does not block takes no more than its
// buffer holds, so a step ends within a few milliseconds whatever the client's pace. Steps of
// 0.5 to 4 MiB measured alike here; 16 MiB steps made loopback downloads about 40 % slower.
constexpr uint64_t kFileStep = 2 << 20;

// One send that may wait: false when the caller must come back later or give up (failed set).
bool Progressed(long result, platform::SocketHandle socket, bool mayWait, bool& failed) {
    if (result >= 0) {
        return true;
    }
    if (result == platform::kWouldWait && mayWait && platform::WaitUntilWritable(socket)) {
        return true;
    }
    failed = result != platform::kWouldWait || mayWait;
    return false;
}

// Sends the file from bodySent on until it is all out, the socket is full (WouldWait, only
// when the thread must not wait), the file ends early or the connection fails (failed set).
SendState SendBody(platform::SocketHandle socket, const FileBody& body, uint64_t& bodySent,
                   bool& failed, ConnectionActivity& activity, bool mayWait) {
    activity.sendingFile.store(true);
    while (bodySent < body.size) {
        uint64_t offset = bodySent;
        long count = platform::SendFileSome(socket, body.file.Descriptor(), offset,
                                            std::min(body.size - bodySent, kFileStep));
        if (count == 0) {
            break;  // the file is shorter than it was: the client gets fewer bytes
        }
        if (!Progressed(count, socket, mayWait, failed)) {
            if (!failed) {
                return SendState::WouldWait;
            }
            break;
        }
        if (count > 0) {
            bodySent = offset;
            activity.bytesSent.store(bodySent);
            activity.percent.store(PercentSent(bodySent, body.size));
        }
    }
    activity.sendingFile.store(false);
    return SendState::Done;
}

}  // namespace

SendState SendResponse(platform::SocketHandle socket, OutgoingResponse& outgoing,
                       ConnectionActivity& activity, bool mayWait) {
    const std::string& text = outgoing.response.text;
    const FileBody& file = outgoing.response.body;
    const bool hasBody = file.file.IsOpen() && file.size > 0;
    while (outgoing.textSent < text.size() && !outgoing.failed) {
        long count = platform::SendSome(socket, text.data() + outgoing.textSent,
                                        text.size() - outgoing.textSent, hasBody);
        if (!Progressed(count, socket, mayWait, outgoing.failed)) {
            return outgoing.failed ? SendState::Done : SendState::WouldWait;
        }
        outgoing.textSent += static_cast<size_t>(std::max(count, 0L));
    }
    if (!hasBody || outgoing.failed) {
        return SendState::Done;
    }
    return SendBody(socket, file, outgoing.bodySent, outgoing.failed, activity, mayWait);
}

uint32_t PercentSent(uint64_t sent, uint64_t size) {
    return size == 0 ? 0 : static_cast<uint32_t>(sent * 100 / size);
}

uint64_t SendFileBody(platform::SocketHandle socket, FileBody& body, ConnectionActivity& activity) {
    uint64_t sent = 0;
    bool failed = false;
    SendBody(socket, body, sent, failed, activity, true);
    return sent;
}

uint64_t TransferredBytes(const OutgoingResponse& outgoing) {
    const Response& response = outgoing.response;
    const bool textSent = !outgoing.failed || outgoing.textSent == response.text.size();
    if (!textSent) {
        return 0;
    }
    // What follows the head: a generated page, a listing's page, or nothing before a file.
    return response.text.size() - static_cast<size_t>(response.headLength) + outgoing.bodySent;
}

}  // namespace lf
