#include "server/connection_worker.h"

#include <string_view>

#include "connlog/client_text.h"
#include "connlog/log_client_name.h"
#include "connlog/log_format.h"
#include "connlog/log_queue.h"
#include "platform/clock.h"
#include "platform/desktop_folders.h"
#include "platform/socket.h"
#include "server/listing.h"
#include "server/listing_outlet.h"
#include "server/request.h"
#include "server/request_handler.h"
#include "server/response_sender.h"
#include "server/served_path.h"
#include "server/upload.h"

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

void FinishSent(const WorkerContext& context, const Connection& connection,
                OutgoingResponse& outgoing, bool onPool, std::optional<uint64_t> received) {
    const uint64_t transferred = received ? *received : TransferredBytes(outgoing);
    outgoing.response.body.file.Close();
    outgoing.response.made.reset();
    Finish(context, connection, transferred, onPool);
}

// Sends a response from where it stands and finishes the connection once it is out; received:
// the body's bytes that count as transferred instead of the response's. onPool: the thread may
// wait.
void SendOutgoing(const WorkerContext& context, const Connection& connection,
                  OutgoingResponse outgoing, bool onPool, std::optional<uint64_t> received) {
    ConnectionRecord& record = *connection.record;
    if (SendResponse(record.socket, outgoing, record) == SendState::Done) {
        FinishSent(context, connection, outgoing, onPool, received);
        return;
    }
    // The client takes the response more slowly than it comes: the reception thread goes on
    // whenever its socket takes more.
    if (onPool) {
        SpillUnsentText(outgoing);
    }
    record.Enter(ConnectionState::WaitingToSend);
    auto rest = std::make_shared<OutgoingResponse>(std::move(outgoing));
    connection.waiter->WaitToSend(record.socket, [&context, connection, rest, received] {
        ConnectionRecord& sending = *connection.record;
        if (SendResponse(sending.socket, *rest, sending) == SendState::WouldWait) {
            return false;
        }
        FinishSent(context, connection, *rest, false, received);
        return true;
    });
}

void SendPrepared(const WorkerContext& context, const Connection& connection, Response response,
                  bool onPool, std::optional<uint64_t> received) {
    SendOutgoing(context, connection, OutgoingResponse{std::move(response)}, onPool, received);
}

// A listing whose page went through the outlet: what the socket did not take waits in the
// outlet's file.
OutgoingResponse OutletRest(Response response, ListingOutlet& outlet) {
    OutgoingResponse outgoing{std::move(response)};
    outgoing.response.text.clear();
    outgoing.response.body = outlet.Rest();
    outgoing.spilledAt = static_cast<size_t>(outlet.SentAhead());
    return outgoing;
}

// Nothing made for the client can reach it any more: it reset or closed the connection, or
// it was terminated or cut off.
bool ClientGone(const ConnectionRecord& record) {
    return record.termination.load() != TerminationKind::None ||
           platform::ConnectionGone(record.socket);
}

// Prepares the response and sends it; onPool: the thread may wait.
void Respond(const WorkerContext& context, const Connection& connection, const Request& request,
             const ServingOptions& options, bool onPool) {
    ConnectionRecord& record = *connection.record;
    // On the pool a listing's page goes out as it is made, and what waits goes to the disk.
    std::optional<ListingOutlet> outlet;
    if (onPool) {
        outlet.emplace(record.socket, platform::TemporaryFolder(), FolderSpaceReader{},
                       [&record] { record.lastProgressTicks.store(platform::ProcessMillis()); });
    }
    // The row shows the code from the moment the head is composed.
    PrepareHooks hooks{[&record](std::string_view code) { record.SetResponseCode(code); },
                       context.listingMachine, [&record] { return ClientGone(record); },
                       outlet ? &*outlet : nullptr};
    Response response = PrepareResponse(request, options, context.authenticator, hooks);
    record.SetResponseCode(response.responseCode);
    // From here a termination is carried out by the sending, which knows what went out.
    record.Enter(ConnectionState::Sending);
    if (response.clientGone) {
        Finish(context, connection, 0, onPool);
        return;
    }
    if (response.allocationFailed) {
        // The row keeps its allocation status and is never finished; the client waits until
        // the message is dismissed.
        context.list.SetCell(record.connectionNumber, kColumnStatus,
                             ListingAllocationStatus(options.language));
        context.notifier.Show(ListingAllocationNotice(options.language));
        Finish(context, connection, 0, onPool, true);
        return;
    }
    if (outlet && outlet->Used()) {
        SendOutgoing(context, connection, OutletRest(std::move(response), *outlet), onPool,
                     std::nullopt);
        return;
    }
    SendPrepared(context, connection, std::move(response), onPool, std::nullopt);
}

// The reception thread: hands the making of the response to the pool, or drops it when the
// client has gone; false when the pool has no place for it now.
bool OfferToPool(const WorkerContext& context, const Connection& connection,
                 const std::shared_ptr<const Request>& request,
                 const std::shared_ptr<const ServingOptions>& options) {
    if (ClientGone(*connection.record)) {
        Finish(context, connection, 0, false);
        return true;
    }
    return context.offerToPool(connection.record->clientAddress,
                               [&context, connection, request, options] {
                                   // It may have waited in the queue for long.
                                   if (ClientGone(*connection.record)) {
                                       Finish(context, connection, 0, true);
                                       return;
                                   }
                                   Respond(context, connection, *request, *options, true);
                               });
}

}  // namespace

void SendAndFinish(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                   std::shared_ptr<SendWaiter> waiter, Response response, bool onPool,
                   std::optional<uint64_t> received) {
    record->SetResponseCode(response.responseCode);
    record->Enter(ConnectionState::Sending);
    SendPrepared(context, Connection{std::move(record), std::move(waiter)}, std::move(response),
                 onPool, received);
}

void FinishWithoutAnswer(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                         std::shared_ptr<SendWaiter> waiter, uint64_t received, bool onPool) {
    Finish(context, Connection{std::move(record), std::move(waiter)}, received, onPool);
}

void EndTerminatedAway(const WorkerContext& context, ConnectionRecord& record) {
    if (std::optional<FinishedConnection> finished = record.Finish(0, platform::ProcessMillis())) {
        Conclude(context, std::move(*finished), true, [] {});
    }
}

void RunConnectionWorker(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                         ReceivedRequest received, std::shared_ptr<SendWaiter> waiter) {
    Connection connection{std::move(record), std::move(waiter)};
    ConnectionRecord& current = *connection.record;
    // Read: the request time limit no longer applies.
    current.Enter(ConnectionState::Sending);

    Request request = ParseRequest(received.bytes, current.clientAddress);
    std::shared_ptr<const ServingOptions> options = context.controls.Current();
    // With receiving off, the methods that bring a body are as unknown as any other.
    if (request.HasBody() && options->receiveFolder.empty()) {
        request.method = Request::Method::Other;
    }
    // A termination shuts the socket down, which ends the receive like a closing client; the
    // connection still counts as terminated, not as closed by its client.
    const bool clientClosed =
        received.clientClosed && current.termination.load() == TerminationKind::None;
    const bool requestRead = request.method != Request::Method::Other && !clientClosed;
    current.SetRequestTexts(requestRead ? ClientCellText(request.target) : std::string(),
                            ClientCellText(request.userAgent), ClientCellText(request.referer));
    if (clientClosed) {
        Finish(context, connection, 0, false);
        return;
    }
    if (request.method == Request::Method::Other &&
        current.termination.load() != TerminationKind::None) {
        current.SetResponseCode("None");
        Finish(context, connection, 0, false);
        return;
    }
    if (request.HasBody()) {
        ReceiveUpload(context, std::move(connection.record), std::move(connection.waiter),
                      std::move(request), std::move(options));
        return;
    }
    // A listing takes long for a big folder: it is made on the pool. While the pool's queue
    // is full, the request waits with its reception thread.
    if (request.method != Request::Method::Other && MayNameAFolder(request.decoded.path)) {
        current.Enter(ConnectionState::Preparing);
        std::function<bool()> offer =
            [&context, connection, shared = std::make_shared<const Request>(std::move(request)),
             options] { return OfferToPool(context, connection, shared, options); };
        if (!offer()) {
            connection.waiter->WaitForPlace(std::move(offer));
        }
        return;
    }
    Respond(context, connection, request, *options, false);
}

}  // namespace lf
