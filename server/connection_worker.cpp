#include "server/connection_worker.h"

#include <string_view>

#include "connlog/client_text.h"
#include "connlog/log_client_name.h"
#include "connlog/log_format.h"
#include "connlog/log_queue.h"
#include "connlog/value_format.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "server/listing.h"
#include "server/request.h"
#include "server/request_handler.h"
#include "server/response_sender.h"
#include "server/served_path.h"

namespace lf {
namespace {

struct Connection {
    std::shared_ptr<ConnectionActivity> activity;
    uint32_t clientAddress = 0;
    std::shared_ptr<SendWaiter> waiter;
};

struct Outcome {
    std::string responseCode;
    uint64_t bytesSent = 0;
};

std::string_view FinalStatus(TerminationKind termination) {
    switch (termination) {
        case TerminationKind::Terminated:
            return kStatusTerminated;
        case TerminationKind::TimedOut:
            return kStatusTimedOut;
        case TerminationKind::None:
            break;
    }
    return kStatusDone;
}

// A thread that may wait.
std::string LookedUpName(const WorkerContext& context, const ServingOptions& options,
                         uint32_t clientAddress) {
    return LogClientName(clientAddress, options.noReverseResolve, options.language,
                         context.lookUpName);
}

// Ends the connection's row (Elapsed, Transferred, Response code, Status); nothing when it
// was ended already (a termination while the connection was away on the pool).
std::optional<FinishedConnection> FinishConnectionRow(const WorkerContext& context,
                                                      const ServingOptions& options,
                                                      ConnectionActivity& activity,
                                                      uint32_t clientAddress,
                                                      const Outcome& outcome) {
    if (activity.finished.exchange(true)) {
        return std::nullopt;
    }
    FinishedConnection finished;
    finished.connectionNumber = activity.connectionNumber;
    finished.clientAddress = clientAddress;
    finished.responseCode = outcome.responseCode;
    finished.elapsed = FormatDuration(platform::ProcessMillis() - activity.startTicks);
    finished.transferred = FormatByteSize(outcome.bytesSent);
    finished.status = FinalStatus(activity.termination.load());
    finished.row =
        context.list.FinishRow(activity.connectionNumber, finished.elapsed, finished.transferred,
                               finished.responseCode, finished.status, options.autoClearFinished);
    return finished;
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

// Reports a finished connection with its client's name, then runs `then`; on a pool thread when
// the name must be looked up and the calling thread must not wait.
template <typename Then>
void Report(const WorkerContext& context, std::shared_ptr<const ServingOptions> options,
            FinishedConnection finished, bool mustNotWait, Then then) {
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

// Closes the socket and finishes the row at once; onPool: the thread may wait. The client's
// name is taken here, once: from the cache on the spot, or looked up on a pool thread (after
// the row is finished, so that a slow resolver never shows in Elapsed, nor holds up a row while
// the pool is busy).
void Finish(const WorkerContext& context, const Connection& connection, const Outcome& outcome,
            bool onPool) {
    ConnectionActivity& activity = *connection.activity;
    activity.CloseSocket();
    std::shared_ptr<const ServingOptions> options = context.controls.Current();
    std::optional<FinishedConnection> finished =
        FinishConnectionRow(context, *options, activity, connection.clientAddress, outcome);
    auto ended = [&context, connection] {
        context.connectionEnded(*connection.activity);
        connection.waiter->Ended();
    };
    if (!finished) {
        ended();
    } else {
        Report(context, std::move(options), std::move(*finished), !onPool, std::move(ended));
    }
}

void FinishSent(const WorkerContext& context, const Connection& connection,
                OutgoingResponse& outgoing, bool onPool) {
    Outcome outcome{outgoing.response.responseCode, TransferredBytes(outgoing)};
    outgoing.response.body.file.Close();
    Finish(context, connection, std::move(outcome), onPool);
}

// Nothing made for the client can reach it any more: it reset or closed the connection, or
// it was terminated or cut off.
bool ClientGone(const ConnectionActivity& activity) {
    return activity.termination.load() != TerminationKind::None ||
           platform::ConnectionGone(activity.socket);
}

// Prepares the response and sends it; onPool: the thread may wait.
void Respond(const WorkerContext& context, const Connection& connection, const Request& request,
             const ServingOptions& options, bool onPool) {
    ConnectionActivity& activity = *connection.activity;
    const uint32_t number = activity.connectionNumber;
    // The row shows the code from the moment the head is composed.
    PrepareHooks hooks{
        [&](std::string_view code) { context.list.SetCell(number, kColumnResponseCode, code); },
        context.listingMachine, [&activity] { return ClientGone(activity); }};
    Response response = PrepareResponse(request, options, context.authenticator, hooks);
    // From here a termination is carried out by the sending, which knows what went out.
    activity.away.store(false);
    if (response.clientGone) {
        Finish(context, connection, Outcome{response.responseCode, 0}, onPool);
        return;
    }
    if (response.allocationFailed) {
        // The row keeps its allocation status and is never finished; the client waits until
        // the message is dismissed.
        context.list.SetCell(number, kColumnStatus, ListingAllocationStatus(options.language));
        context.notifier.Show(ListingAllocationNotice(options.language));
        activity.CloseSocket();
        activity.finished.store(true);
        context.connectionEnded(activity);
        connection.waiter->Ended();
        return;
    }
    OutgoingResponse outgoing{std::move(response)};
    if (SendResponse(activity.socket, outgoing, activity) == SendState::Done) {
        FinishSent(context, connection, outgoing, onPool);
        return;
    }
    // The client takes the response more slowly than it comes: the reception thread goes on
    // whenever its socket takes more.
    if (onPool) {
        SpillUnsentText(outgoing);
    }
    auto rest = std::make_shared<OutgoingResponse>(std::move(outgoing));
    connection.waiter->WaitToSend(activity.socket, [&context, connection, rest] {
        ConnectionActivity& sending = *connection.activity;
        if (SendResponse(sending.socket, *rest, sending) == SendState::WouldWait) {
            return false;
        }
        FinishSent(context, connection, *rest, false);
        return true;
    });
}

// The reception thread: hands the making of the response to the pool, or drops it when the
// client has gone; false when the pool has no place for it now.
bool OfferToPool(const WorkerContext& context, const Connection& connection,
                 const std::shared_ptr<const Request>& request,
                 const std::shared_ptr<const ServingOptions>& options) {
    if (ClientGone(*connection.activity)) {
        Finish(context, connection, Outcome{}, false);
        return true;
    }
    return context.offerToPool(connection.clientAddress, [&context, connection, request, options] {
        // It may have waited in the queue for long.
        if (ClientGone(*connection.activity)) {
            Finish(context, connection, Outcome{}, true);
            return;
        }
        Respond(context, connection, *request, *options, true);
    });
}

}  // namespace

void EndTerminatedAway(const WorkerContext& context, ConnectionActivity& activity) {
    const uint32_t number = activity.connectionNumber;
    Outcome outcome{context.list.Cell(number, kColumnResponseCode).value_or(""), 0};
    std::shared_ptr<const ServingOptions> options = context.controls.Current();
    if (std::optional<FinishedConnection> finished =
            FinishConnectionRow(context, *options, activity, activity.clientAddress, outcome)) {
        Report(context, std::move(options), std::move(*finished), true, [] {});
    }
}

void RunConnectionWorker(const WorkerContext& context, std::shared_ptr<ConnectionActivity> activity,
                         uint32_t clientAddress, ReceivedRequest received,
                         std::shared_ptr<SendWaiter> waiter) {
    activity->waitingForRequest.store(false);
    const uint32_t number = activity->connectionNumber;
    Connection connection{std::move(activity), clientAddress, std::move(waiter)};
    ConnectionActivity& current = *connection.activity;

    Request request = ParseRequest(received.bytes, clientAddress);
    // A termination shuts the socket down, which ends the receive like a closing client; the
    // connection still counts as terminated, not as closed by its client.
    const bool clientClosed =
        received.clientClosed && current.termination.load() == TerminationKind::None;
    if (request.method != Request::Method::Other && !clientClosed) {
        context.list.SetCells(number, {{kColumnUserAgent, ClientCellText(request.userAgent)},
                                       {kColumnReferrer, ClientCellText(request.referer)},
                                       {kColumnFileRequested, ClientCellText(request.target)}});
    } else {
        context.list.SetCells(number, {{kColumnUserAgent, ClientCellText(request.userAgent)},
                                       {kColumnReferrer, ClientCellText(request.referer)}});
    }
    if (clientClosed) {
        Finish(context, connection, Outcome{}, false);
        return;
    }
    if (request.method == Request::Method::Other &&
        current.termination.load() != TerminationKind::None) {
        Finish(context, connection, Outcome{"None", 0}, false);
        return;
    }
    std::shared_ptr<const ServingOptions> options = context.controls.Current();
    // A listing takes long for a big folder: it is made on the pool. While the pool's queue
    // is full, the request waits with its reception thread.
    if (request.method != Request::Method::Other && MayNameAFolder(request.decoded.path)) {
        current.away.store(true);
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
