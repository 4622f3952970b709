#include "server/connection/response_sender.h"

#include <algorithm>
#include <string_view>

#include "platform/desktop_folders.h"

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

bool Terminated(const ConnectionRecord& record) {
    return record.termination.load() != TerminationKind::None;
}

// Sends the file from bodySent on until it is all out, the socket is full or the turn is over
// (WouldWait), the file ends early or the connection fails (failed set).
// The spilled rest of a text shows no progress, as the text never does.
SendState SendBody(platform::SocketHandle socket, const FileBody& body, uint64_t& bodySent,
                   bool& failed, ConnectionRecord& record, bool showsProgress) {
    if (showsProgress) {
        record.transferSize.store(body.size);
    }
    for (int step = 0; bodySent < body.size; ++step) {
        if (step == kStepsPerTurn) {
            return SendState::WouldWait;
        }
        if (Terminated(record)) {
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
        if (showsProgress) {
            record.transferred.store(bodySent);
        }
    }
    return SendState::Done;
}

// Sends a made body from where it stands, like SendBody; a body that cannot go on ends the
// connection short of its length.
SendState SendMadeBody(platform::SocketHandle socket, MadeBody& body, uint64_t& bodySent,
                       bool& failed, ConnectionRecord& record) {
    record.transferSize.store(body.Size());
    uint64_t sentThisTurn = 0;
    while (bodySent < body.Size()) {
        if (sentThisTurn >= kStepsPerTurn * kFileStep) {
            return SendState::WouldWait;
        }
        if (Terminated(record)) {
            failed = true;
            break;
        }
        const std::string_view pending = body.Pending();
        if (pending.empty()) {
            failed = true;
            break;
        }
        const bool moreFollows = bodySent + pending.size() < body.Size();
        long count = platform::SendSome(socket, pending.data(), pending.size(), moreFollows);
        if (count == platform::kWouldWait) {
            return SendState::WouldWait;
        }
        if (count < 0) {
            failed = true;
            break;
        }
        body.Sent(static_cast<size_t>(count));
        bodySent += static_cast<uint64_t>(count);
        sentThisTurn += static_cast<uint64_t>(count);
        record.transferred.store(bodySent);
    }
    return SendState::Done;
}

// Sends the head and the body until all is out, the socket is full or the turn is over.
SendState SendWhatFits(platform::SocketHandle socket, OutgoingResponse& outgoing,
                       ConnectionRecord& record) {
    const std::string& text = outgoing.response.text;
    const FileBody& file = outgoing.response.body;
    MadeBody* made = outgoing.response.made.get();
    const bool hasBody = (file.file.IsOpen() && file.size > 0) || made != nullptr;
    while (outgoing.textSent < text.size() && !outgoing.failed) {
        long count = Terminated(record)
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
    if (made != nullptr) {
        return SendMadeBody(socket, *made, outgoing.bodySent, outgoing.failed, record);
    }
    return SendBody(socket, file, outgoing.bodySent, outgoing.failed, record, !outgoing.spilledAt);
}

}  // namespace

SendState SendResponse(platform::SocketHandle socket, OutgoingResponse& outgoing,
                       ConnectionRecord& record) {
    const uint64_t before = outgoing.textSent + outgoing.bodySent;
    const SendState state = SendWhatFits(socket, outgoing, record);
    if (outgoing.textSent + outgoing.bodySent != before) {
        record.lastProgressTicks.store(platform::ProcessMillis());
    }
    return state;
}

void SpillUnsentText(OutgoingResponse& outgoing) {
    Response& response = outgoing.response;
    const std::string_view unsent = std::string_view(response.text).substr(outgoing.textSent);
    if (outgoing.spilledAt || response.body.file.IsOpen() || unsent.size() <= kMostTextHeld) {
        return;
    }
    platform::File spilled = platform::UnnamedFileHolding(platform::TemporaryFolder(), unsent);
    if (!spilled.IsOpen()) {
        return;
    }
    response.body = FileBody{std::move(spilled), unsent.size(), 0};
    outgoing.spilledAt = outgoing.textSent;
    std::string().swap(response.text);
}

uint64_t TransferredBytes(const OutgoingResponse& outgoing) {
    const Response& response = outgoing.response;
    if (outgoing.spilledAt) {
        const bool textSent = !outgoing.failed || outgoing.bodySent == response.body.size;
        const uint64_t textSize = *outgoing.spilledAt + response.body.size;
        return textSent ? textSize - static_cast<uint64_t>(response.headLength) : 0;
    }
    const bool textSent = !outgoing.failed || outgoing.textSent == response.text.size();
    if (!textSent) {
        return 0;
    }
    // What follows the head: a generated page, a listing's page, or nothing before a file.
    return response.text.size() - static_cast<size_t>(response.headLength) + outgoing.bodySent;
}

}  // namespace lf
