#include "server/connection_worker.h"

#include <array>
#include <string_view>

#include "connlog/log_client_name.h"
#include "connlog/log_format.h"
#include "connlog/log_queue.h"
#include "connlog/value_format.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "server/listing.h"
#include "server/request.h"
#include "server/request_handler.h"
#include "server/server.h"

namespace lf {
namespace {

constexpr size_t kBlockSize = 4096;

}  // namespace

uint32_t PercentSent(uint64_t sent, uint64_t size) {
    return size == 0 ? 0 : static_cast<uint32_t>(sent * 100 / size);
}

uint64_t SendFileBody(platform::SocketHandle socket, FileBody& body, ConnectionActivity& activity) {
    std::array<char, kBlockSize> block;
    uint64_t remaining = body.size;
    uint64_t sent = 0;
    activity.sendingFile.store(true);
    while (remaining > 0) {
        long count = body.file.Read(block.data(), std::min<uint64_t>(remaining, kBlockSize));
        if (count <= 0 || !platform::SendAll(socket, block.data(), static_cast<size_t>(count))) {
            break;
        }
        sent += static_cast<uint64_t>(count);
        activity.bytesSent.store(sent);
        activity.percent.store(PercentSent(sent, body.size));
        remaining -= static_cast<uint64_t>(count);
    }
    activity.sendingFile.store(false);
    return sent;
}

namespace {

struct Outcome {
    std::string responseCode;
    uint64_t bytesSent = 0;
};

Outcome SendResponse(platform::SocketHandle socket, Response& response,
                     ConnectionActivity& activity) {
    Outcome outcome{response.responseCode, 0};
    if (response.body.file.IsOpen()) {
        if (platform::SendAll(socket, response.text)) {
            outcome.bytesSent = SendFileBody(socket, response.body, activity);
        }
        response.body.file.Close();
        return outcome;
    }
    if (platform::SendAll(socket, response.text)) {
        outcome.bytesSent = response.text.size() - static_cast<size_t>(response.headLength);
    }
    return outcome;
}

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

void FinishConnection(const WorkerContext& context, ConnectionActivity& activity,
                      uint32_t clientAddress, const Outcome& outcome) {
    activity.finished.store(true);
    FinishedConnection finished;
    finished.connectionNumber = activity.connectionNumber;
    finished.clientAddress = clientAddress;
    finished.responseCode = outcome.responseCode;
    finished.elapsed = FormatDuration(platform::ProcessMillis() - activity.startTicks);
    finished.transferred = FormatByteSize(outcome.bytesSent);
    finished.status = FinalStatus(activity.termination.load());
    std::shared_ptr<const ServingOptions> options = context.controls.Current();
    finished.row =
        context.list.FinishRow(activity.connectionNumber, finished.elapsed, finished.transferred,
                               finished.responseCode, finished.status, options->autoClearFinished);
    if (options->automaticLogging && context.logQueue != nullptr) {
        std::string name = LogClientName(clientAddress, options->noReverseResolve,
                                         options->language, context.lookUpName);
        context.logQueue->Add(FormatLogEntry(options->logLineFormat, LogFieldsOf(finished, name)));
    }
    if (context.connectionFinished) {
        context.connectionFinished(finished);
    }
}

}  // namespace

void RunConnectionWorker(const WorkerContext& context,
                         const std::shared_ptr<ConnectionActivity>& activity,
                         uint32_t clientAddress) {
    const platform::SocketHandle socket = activity->socket;
    const uint32_t number = activity->connectionNumber;
    ReceivedRequest received = ReceiveRequest(socket);
    activity->waitingForRequest.store(false);

    Request request = ParseRequest(received.bytes, clientAddress);
    context.list.SetCell(number, kColumnUserAgent, request.userAgent);
    context.list.SetCell(number, kColumnReferrer, request.referer);

    // A termination shuts the socket down, which ends the receive like a closing client; the
    // connection still counts as terminated, not as closed by its client.
    bool clientClosed =
        received.clientClosed && activity->termination.load() == TerminationKind::None;
    Outcome outcome;
    if (!clientClosed) {
        std::shared_ptr<const ServingOptions> options = context.controls.Current();
        if (request.method == Request::Method::Other &&
            activity->termination.load() != TerminationKind::None) {
            outcome.responseCode = "None";
        } else {
            if (request.method != Request::Method::Other) {
                context.list.SetCell(number, kColumnFileRequested, request.target);
            }
            // The row shows the code from the moment the head is composed.
            PrepareHooks hooks{[&](std::string_view code) {
                                   context.list.SetCell(number, kColumnResponseCode, code);
                               },
                               context.listingMachine};
            Response response = PrepareResponse(request, *options, context.authenticator, hooks);
            if (response.allocationFailed) {
                // The row keeps its allocation status and is never finished; the client waits
                // until the message is dismissed.
                context.list.SetCell(number, kColumnStatus,
                                     ListingAllocationStatus(options->language));
                context.notifier.Show(ListingAllocationNotice(options->language));
                activity->CloseSocket();
                activity->finished.store(true);
                return;
            }
            outcome = SendResponse(socket, response, *activity);
        }
    }
    activity->CloseSocket();
    FinishConnection(context, *activity, clientAddress, outcome);
}

}  // namespace lf
