#include "server/response_sender.h"

#include <algorithm>

#include "platform/clock.h"

namespace lf {
namespace {

// The most one step asks of sendfile. A socket that does not block takes no more than its
// buffer holds, so a step ends within a few milliseconds whatever the client's pace. Steps of
// 0.5 to 4 MiB measured alike here; 16 MiB steps made loopback downloads about 40 % slower.
constexpr uint64_t kFileStep = 2 << 20;
// Steps per turn for a client that takes everything at once: a few milliseconds on loopback,
// after which the thread's other connections get their turn.
constexpr int kStepsPerTurn = 4;

bool Terminated(const ConnectionActivity& activity) {
    return activity.termination.load() != TerminationKind::None;
}

// Sends the file from bodySent on until it is all out, the socket is full or the turn is over
// (WouldWait), the file ends early or the connection fails (failed set).
SendState SendBody(platform::SocketHandle socket, const FileBody& body, uint64_t& bodySent,
                   bool& failed, ConnectionActivity& activity) {
    activity.sendingFile.store(true);
    for (int step = 0; bodySent < body.size; ++step) {
        if (step == kStepsPerTurn) {
            return SendState::WouldWait;
        }
        if (Terminated(activity)) {
            failed = true;
            break;
        }
        uint64_t offset = body.start + bodySent;
        long count = platform::SendFileSome(socket, body.file.Descriptor(), offset,
                                            std::min(body.size - bodySent, kFileStep));
        if (count == platform::kWouldWait) {
            return SendState::WouldWait;
        }
        if (count == 0) {
            break;  // the file is shorter than it was: the client gets fewer bytes
        }
        if (count < 0) {
            failed = true;
            break;
        }
        bodySent = offset - body.start;
        activity.bytesSent.store(bodySent);
        activity.percent.store(PercentSent(bodySent, body.size));
    }
    activity.sendingFile.store(false);
    return SendState::Done;
}

// Sends the head and the body until all is out, the socket is full or the turn is over.
SendState SendWhatFits(platform::SocketHandle socket, OutgoingResponse& outgoing,
                       ConnectionActivity& activity) {
    const std::string& text = outgoing.response.text;
    const FileBody& file = outgoing.response.body;
    const bool hasBody = file.file.IsOpen() && file.size > 0;
    while (outgoing.textSent < text.size() && !outgoing.failed) {
        long count = Terminated(activity)
                         ? -1
                         : platform::SendSome(socket, text.data() + outgoing.textSent,
                                              text.size() - outgoing.textSent, hasBody);
        if (count == platform::kWouldWait) {
            return SendState::WouldWait;
        }
        outgoing.failed = count < 0;
        outgoing.textSent += static_cast<size_t>(std::max(count, 0L));
    }
    if (!hasBody || outgoing.failed) {
        return SendState::Done;
    }
    return SendBody(socket, file, outgoing.bodySent, outgoing.failed, activity);
}

}  // namespace

SendState SendResponse(platform::SocketHandle socket, OutgoingResponse& outgoing,
                       ConnectionActivity& activity) {
    const uint64_t before = outgoing.textSent + outgoing.bodySent;
    const SendState state = SendWhatFits(socket, outgoing, activity);
    if (outgoing.textSent + outgoing.bodySent != before) {
        activity.lastProgressTicks.store(platform::ProcessMillis());
    }
    return state;
}

uint32_t PercentSent(uint64_t sent, uint64_t size) {
    return size == 0 ? 0 : static_cast<uint32_t>(sent * 100 / size);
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
