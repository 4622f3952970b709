#include "server/response_sender.h"

#include <algorithm>

namespace lf {
namespace {

// The most one step asks of sendfile. A socket that does not block takes no more than its
// buffer holds, so a step ends within a few milliseconds whatever the client's pace.
constexpr uint64_t kFileStep = 16 << 20;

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

void PublishProgress(ConnectionActivity& activity, uint64_t sent, uint64_t size) {
    activity.bytesSent.store(sent);
    if (sent < size) {
        double done = static_cast<double>(sent) / static_cast<double>(size);
        activity.percent.store(static_cast<uint32_t>(done * 100.0));
    }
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
    activity.sendingFile.store(true);
    while (outgoing.bodySent < file.size) {
        uint64_t offset = outgoing.bodySent;
        long count = platform::SendFileSome(socket, file.file.Descriptor(), offset,
                                            std::min(file.size - outgoing.bodySent, kFileStep));
        if (count == 0) {
            break;  // the file is shorter than it was: the client gets fewer bytes
        }
        if (!Progressed(count, socket, mayWait, outgoing.failed)) {
            if (!outgoing.failed) {
                return SendState::WouldWait;
            }
            break;
        }
        if (count > 0) {
            outgoing.bodySent = offset;
            PublishProgress(activity, outgoing.bodySent, file.size);
        }
    }
    activity.sendingFile.store(false);
    return SendState::Done;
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
