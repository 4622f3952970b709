#include "server/connection/connection_end.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>

#include "connlog/log_client_name.h"
#include "connlog/log_format.h"
#include "connlog/log_queue.h"
#include "platform/clock.h"
#include "platform/desktop_folders.h"
#include "platform/socket.h"
#include "server/connection/response_sender.h"

namespace lf {
namespace {

struct Connection {
    std::shared_ptr<ConnectionRecord> record;
    std::shared_ptr<SendWaiter> waiter;
};

// A thread that may wait.
std::string LookedUpName(const WorkerContext& context, const ServingOptions& options,
                         uint32_t clientAddress) {
    return LogClientName(clientAddress, options.noReverseResolve, options.language,
                         context.lookUpName);
}

// Hands the finished connection, with its client's name, to the log and the caller.
void ReportFinished(const WorkerContext& context, const ServingOptions& options,
                    const FinishedConnection& finished) {
    if (options.automaticLogging && context.logQueue != nullptr) {
        context.logQueue->Add(FormatLogEntry(options.logLineFormat, LogFieldsOf(finished)));
    }
    if (context.connectionFinished) {
        context.connectionFinished(finished);
    }
}

// The client's name for the log entry and the caller when it needs no look-up: empty when
// nobody wants it or reverse resolution is off, else what the cache knows. Nothing: a look-up
// is due, which may wait.
std::optional<std::string> NameAtHand(const WorkerContext& context, const ServingOptions& options,
                                      uint32_t clientAddress) {
    bool wantsName = (options.automaticLogging && context.logQueue != nullptr) ||
                     static_cast<bool>(context.connectionFinished);
    if (!wantsName || options.noReverseResolve) {
        return std::string();
    }
    if (KnownName known = context.cachedName(clientAddress)) {
        return LogClientNameOf(*known, options.language);
    }
    return std::nullopt;
}

// Shows the finished connection in its row, then reports it with its client's name and runs
// `then`. The name is taken here, once: from the cache on the spot, or looked up on a pool
// thread when the calling thread must not wait (after the row is finished, so that a slow
// resolver never shows in Elapsed, nor holds up a row while the pool is busy).
template <typename Then>
void Conclude(const WorkerContext& context, FinishedConnection finished, bool mustNotWait,
              Then then) {
    std::shared_ptr<const ServingOptions> options = context.controls.Current();
    context.list.Finish(finished, options->autoClearFinished);
    if (finished.end == ConnectionEnd::ListingAllocationFailed) {
        then();
        return;
    }
    std::optional<std::string> name = NameAtHand(context, *options, finished.clientAddress);
    if (!name && mustNotWait) {
        context.onPool([&context, options = std::move(options), finished = std::move(finished),
                        then = std::move(then)]() mutable {
            finished.clientName = LookedUpName(context, *options, finished.clientAddress);
            ReportFinished(context, *options, finished);
            then();
        });
        return;
    }
    finished.clientName =
        name ? std::move(*name) : LookedUpName(context, *options, finished.clientAddress);
    ReportFinished(context, *options, finished);
    then();
}

// Every end of a connection comes here: closes the socket and finishes the record, unless it
// was finished already (a termination while it was away on the pool); onPool: the thread may
// wait.
void Finish(const WorkerContext& context, const Connection& connection, uint64_t transferredBytes,
            bool onPool, bool allocationFailed = false) {
    ConnectionRecord& record = *connection.record;
    record.CloseSocket();
    std::optional<FinishedConnection> finished =
        record.Finish(transferredBytes, platform::ProcessMillis(), allocationFailed);
    auto ended = [&context, connection] {
        context.connectionEnded(*connection.record);
        connection.waiter->Ended();
    };
    if (!finished) {
        ended();
    } else {
        Conclude(context, std::move(*finished), !onPool, std::move(ended));
    }
}

// A refusal sent while the client still sends its body: closing now, with its bytes unread,
// would reset the connection, and a reset can overtake the answer in the client's hands. So the
// sending side is shut (the client reads the answer to its end) and what still comes is read
// and dropped, on the reception thread's poll like any body, until the client closes, or for
// at most this long and this much (a client that keeps sending is not waited for).
constexpr std::chrono::seconds kLingerTime{3};
constexpr uint64_t kLingerBytes = 512 * 1024;

void LingerThenFinish(const WorkerContext& context, const Connection& connection,
                      uint64_t transferred) {
    const platform::SocketHandle socket = connection.record->socket;
    platform::ShutdownSending(socket);
    auto left = std::make_shared<uint64_t>(kLingerBytes);
    const auto deadline = std::chrono::steady_clock::now() + kLingerTime;
    connection.waiter->WaitToReceiveUntil(
        socket, deadline, [&context, connection, transferred, left, deadline] {
            static thread_local std::array<char, 64 * 1024> dropped;
            for (;;) {
                const long count = platform::ReceiveSome(
                    connection.record->socket, dropped.data(),
                    static_cast<size_t>(std::min<uint64_t>(*left, dropped.size())));
                if (count == platform::kWouldWait && std::chrono::steady_clock::now() < deadline) {
                    return false;
                }
                if (count < 1 || (*left -= static_cast<uint64_t>(count)) == 0) {
                    break;
                }
            }
            Finish(context, connection, transferred, false);
            return true;
        });
}

void FinishSent(const WorkerContext& context, const Connection& connection,
                OutgoingResponse& outgoing, bool onPool, std::optional<uint64_t> received,
                bool bodyPending) {
    const uint64_t transferred = received ? *received : TransferredBytes(outgoing);
    outgoing.response.body.file.Close();
    outgoing.response.made.reset();
    if (bodyPending && connection.record->termination.load() == TerminationKind::None) {
        LingerThenFinish(context, connection, transferred);
        return;
    }
    Finish(context, connection, transferred, onPool);
}

// Sends a response from where it stands and finishes the connection once it is out; received:
// the body's bytes that count as transferred instead of the response's. onPool: the thread may
// wait.
void SendOutgoing(const WorkerContext& context, const Connection& connection,
                  OutgoingResponse outgoing, bool onPool, std::optional<uint64_t> received,
                  bool bodyPending = false) {
    ConnectionRecord& record = *connection.record;
    if (SendResponse(record.socket, outgoing, record) == SendState::Done) {
        FinishSent(context, connection, outgoing, onPool, received, bodyPending);
        return;
    }
    // The client takes the response more slowly than it comes: the reception thread goes on
    // whenever its socket takes more.
    if (onPool) {
        SpillUnsentText(outgoing);
    }
    record.Enter(ConnectionState::WaitingToSend);
    auto rest = std::make_shared<OutgoingResponse>(std::move(outgoing));
    connection.waiter->WaitToSend(
        record.socket, [&context, connection, rest, received, bodyPending] {
            ConnectionRecord& sending = *connection.record;
            if (SendResponse(sending.socket, *rest, sending) == SendState::WouldWait) {
                return false;
            }
            FinishSent(context, connection, *rest, false, received, bodyPending);
            return true;
        });
}

void SendPrepared(const WorkerContext& context, const Connection& connection, Response response,
                  bool onPool, std::optional<uint64_t> received, bool bodyPending = false) {
    SendOutgoing(context, connection, OutgoingResponse{std::move(response)}, onPool, received,
                 bodyPending);
}

}  // namespace

void SendAndFinish(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                   std::shared_ptr<SendWaiter> waiter, Response response, bool onPool,
                   std::optional<uint64_t> received, bool bodyPending) {
    record->SetResponseCode(response.responseCode);
    record->Enter(ConnectionState::Sending);
    SendPrepared(context, Connection{std::move(record), std::move(waiter)}, std::move(response),
                 onPool, received, bodyPending);
}

void SendRestAndFinish(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                       std::shared_ptr<SendWaiter> waiter, OutgoingResponse rest, bool onPool) {
    record->SetResponseCode(rest.response.responseCode);
    record->Enter(ConnectionState::Sending);
    SendOutgoing(context, Connection{std::move(record), std::move(waiter)}, std::move(rest), onPool,
                 std::nullopt);
}

void FinishWithoutAnswer(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                         std::shared_ptr<SendWaiter> waiter, uint64_t received, bool onPool,
                         bool allocationFailed) {
    Finish(context, Connection{std::move(record), std::move(waiter)}, received, onPool,
           allocationFailed);
}

void EndTerminatedAway(const WorkerContext& context, ConnectionRecord& record) {
    if (std::optional<FinishedConnection> finished = record.Finish(0, platform::ProcessMillis())) {
        Conclude(context, std::move(*finished), true, [] {});
    }
}

}  // namespace lf
