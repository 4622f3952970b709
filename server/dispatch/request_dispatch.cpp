#include "server/dispatch/request_dispatch.h"

#include <optional>
#include <string>

#include "connlog/client_text.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/desktop_folders.h"
#include "platform/socket.h"
#include "server/archive/folder_archive.h"
#include "server/files/file_response.h"
#include "server/files/listing.h"
#include "server/files/listing_outlet.h"
#include "server/files/received_files.h"
#include "server/files/request_mapping.h"
#include "server/files/send_files_form.h"
#include "server/http/generated_pages.h"
#include "server/http/phone_page.h"
#include "server/http/scheme_redirect.h"
#include "server/http/served_path.h"
#include "server/receive/upload.h"
#include "tls/tls_session.h"

namespace lf {
namespace {

struct Connection {
    std::shared_ptr<ConnectionRecord> record;
    std::shared_ptr<SendWaiter> waiter;
};

bool LetIn(const Request& request, const ServingOptions& options) {
    switch (request.method) {
        case Request::Method::Get:
        case Request::Method::Head:
            return true;
        case Request::Method::Put:
        case Request::Method::Post:
            return !options.receiveFolder.empty();
        case Request::Method::Other:
            break;
    }
    return false;
}

// A file or a folder: the mapping, then the file, the folder's archive or its listing.
Response AnswerFromFiles(const Request& request, const ServingOptions& options,
                         std::string authenticationInfo, const PrepareHooks& hooks) {
    MappedPath mapped =
        MapRequestPath(request.decoded, request.host, request.IsHead(), options, request.encrypted);
    switch (mapped.kind) {
        case MappedPath::Kind::Answered:
            break;
        case MappedPath::Kind::File: {
            FileRequest file{std::move(mapped.path), request.IsHead(),
                             std::move(authenticationInfo)};
            if (options.byteRanges) {
                file.rangesAllowed = true;
                file.range = request.range;
                file.ifRange = request.ifRange;
            }
            file.received = InReceiveFolder(file.path, options);
            file.systemFileTypes = options.systemFileTypes;
            file.systemFileTypeList = options.systemFileTypeList.get();
            // A folder's default document is opened here; any other file by the look-up.
            Response response =
                mapped.lookedUpFile.file.IsOpen()
                    ? BuildFileResponse(file, options.language, std::move(mapped.lookedUpFile))
                    : BuildFileResponse(file, options.language);
            if (response.headLength > 0 && hooks.headComposed) {
                hooks.headComposed(response.responseCode);
            }
            return response;
        }
        case MappedPath::Kind::Folder: {
            if (AsksForArchive(mapped.queryText, mapped.path, options)) {
                Response archive = BuildFolderArchive(
                    {std::move(mapped.path), request.IsHead(), std::move(authenticationInfo),
                     hooks.clientGone, options.language, hooks.archiveWalk});
                if (hooks.headComposed) {
                    hooks.headComposed(archive.responseCode);
                }
                return archive;
            }
            ListingRequest listing{
                std::move(mapped.path),          std::move(mapped.queryText), request.IsHead(),
                std::move(authenticationInfo),   hooks.headComposed,          hooks.clientGone,
                std::move(mapped.folderEntries), hooks.listingOutlet};
            if (!options.receiveFolder.empty()) {
                const std::string_view target = request.target;
                listing.pageEnd = [action = target.substr(0, target.find('?')),
                                   language = options.language](std::string& pageEnd) {
                    AddSendFilesForm(pageEnd, action, language);
                };
                if (options.phonePages) {
                    listing.longListingTop =
                        generated_pages::kListingSendJumpRow.In(options.language);
                }
            }
            return hooks.listingMachine != nullptr
                       ? BuildListing(std::move(listing), options, *hooks.listingMachine)
                       : BuildListing(std::move(listing), options);
        }
    }
    return std::move(mapped.answer);
}

// The decision as every default page has it.
Decision DecideUnfitted(const Request& request, const ServingOptions& options,
                        const DigestAuthenticator& authenticator, const PrepareHooks& hooks) {
    if (!LetIn(request, options)) {
        return {GeneratedResponse(ResponseKind::NotImplemented, options.language, false)};
    }
    std::string authenticationInfo;
    if (!IsBlank(options.passwordDigest)) {
        AuthCheck check = authenticator.Authenticate(request, options);
        if (!check.accepted) {
            // Before any byte of a body is read: no "100 Continue", the client never sends it.
            return {std::move(check.refusal)};
        }
        authenticationInfo = std::move(check.authenticationInfo);
    }
    if (request.HasBody()) {
        return {Response{}, true};
    }
    return {AnswerFromFiles(request, options, std::move(authenticationInfo), hooks)};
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

// While a listing or an archive is made for a request read whole: the client has gone, or has
// closed its sending side, which a browser or a download tool does only when it leaves. Such work
// stops at once rather than finish for nobody; a file, which costs nothing to start, is still
// sent to a client that half-closed and reads on.
bool ClientLeft(const ConnectionRecord& record) {
    return record.termination.load() != TerminationKind::None ||
           platform::PeerStoppedSending(record.socket);
}

void FinishUnanswered(const WorkerContext& context, const Connection& connection, bool onPool,
                      bool allocationFailed = false) {
    FinishWithoutAnswer(context, connection.record, connection.waiter, 0, onPool, allocationFailed);
}

// Takes the request through the door, then sends the answer or receives the body (the request
// is moved from then); onPool: the thread may wait.
void Respond(const WorkerContext& context, const Connection& connection, Request& request,
             std::shared_ptr<const ServingOptions> options, bool onPool) {
    ConnectionRecord& record = *connection.record;
    // On the pool a listing's page goes out as it is made, and what waits goes to the disk.
    std::optional<ListingOutlet> outlet;
    if (onPool) {
        outlet.emplace(record.socket, platform::TemporaryFolder(), FolderSpaceReader{},
                       [&record] { record.lastProgressTicks.store(platform::ProcessMillis()); });
    }
    // The row shows the code from the moment the head is composed.
    PrepareHooks hooks{[&record](std::string_view code) { record.SetResponseCode(code); },
                       context.listingMachine, [&record] { return ClientLeft(record); },
                       context.archiveWalk, outlet ? &*outlet : nullptr};
    Decision decision = Decide(request, *options, context.authenticator, hooks);
    if (decision.receive) {
        ReceiveUpload(context, connection.record, connection.waiter, std::move(request),
                      std::move(options));
        return;
    }
    Response& response = decision.response;
    record.SetResponseCode(response.responseCode);
    // From here a termination is carried out by the sending, which knows what went out.
    record.Enter(ConnectionState::Sending);
    if (response.clientGone) {
        FinishUnanswered(context, connection, onPool);
        return;
    }
    if (response.allocationFailed) {
        // The row keeps its allocation status and is never finished; the client waits until
        // the message is dismissed.
        context.list.SetCell(record.connectionNumber, kColumnStatus,
                             ListingAllocationStatus(options->language));
        context.notifier.Show(ListingAllocationNotice(options->language));
        FinishUnanswered(context, connection, onPool, true);
        return;
    }
    if (outlet && outlet->Used()) {
        SendRestAndFinish(context, connection.record, connection.waiter,
                          OutletRest(std::move(response), *outlet), onPool);
        return;
    }
    // A body refused unread counts as none transferred, not as the page sent back.
    const std::optional<uint64_t> received =
        request.HasBody() ? std::optional<uint64_t>(0) : std::nullopt;
    SendAndFinish(context, connection.record, connection.waiter, std::move(response), onPool,
                  received);
}

// A request sent in clear to a server that speaks HTTPS: the redirect to its https address,
// and nothing else. A body the client sends meanwhile is read and dropped.
void RedirectToHttps(const WorkerContext& context, const Connection& connection,
                     const Request& request) {
    ConnectionRecord& record = *connection.record;
    std::string fallbackHost;
    if (std::optional<platform::LocalEndpoint> local = platform::LocalEndpointOf(record.socket)) {
        fallbackHost = HttpsHostText(local->address, local->port);
    }
    Response response = HttpsRedirectResponse(request, fallbackHost);
    record.SetResponseCode(response.responseCode);
    const bool bodyPending =
        request.chunked || request.badLength || request.contentLength.value_or(0) > 0;
    SendAndFinish(context, connection.record, connection.waiter, std::move(response), false,
                  bodyPending ? std::optional<uint64_t>(0) : std::nullopt, bodyPending);
}

// The reception thread: hands the making of the response to the pool, or drops it when the
// client has gone; false when the pool has no place for it now.
bool OfferToPool(const WorkerContext& context, const Connection& connection,
                 const std::shared_ptr<Request>& request,
                 const std::shared_ptr<const ServingOptions>& options) {
    if (ClientGone(*connection.record)) {
        FinishUnanswered(context, connection, false);
        return true;
    }
    return context.offerToPool(connection.record->clientAddress,
                               [&context, connection, request, options] {
                                   // It may have waited in the queue for long.
                                   if (ClientGone(*connection.record)) {
                                       FinishUnanswered(context, connection, true);
                                       return;
                                   }
                                   Respond(context, connection, *request, options, true);
                               });
}

}  // namespace

Decision Decide(const Request& request, const ServingOptions& options,
                const DigestAuthenticator& authenticator, const PrepareHooks& hooks) {
    Decision decision = DecideUnfitted(request, options, authenticator, hooks);
    if (options.phonePages) {
        FitResponseForPhones(decision.response);
    }
    return decision;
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
        FinishUnanswered(context, connection, false);
        return;
    }
    if (request.method == Request::Method::Other &&
        current.termination.load() != TerminationKind::None) {
        current.SetResponseCode("None");
        FinishUnanswered(context, connection, false);
        return;
    }
    // A server that speaks HTTPS answers nothing in clear but the redirect.
    if (std::optional<tls::Scheme> scheme = tls::SchemeOf(current.socket)) {
        if (*scheme == tls::Scheme::Clear) {
            RedirectToHttps(context, connection, request);
            return;
        }
        if (*scheme != tls::Scheme::Encrypted) {
            FinishUnanswered(context, connection, false);
            return;
        }
        request.encrypted = true;
    }
    // A listing takes long for a big folder: it is made on the pool. While the pool's queue
    // is full, the request waits with its reception thread. A body is received from here.
    if (!request.HasBody() && request.method != Request::Method::Other &&
        MayNameAFolder(request.decoded.path)) {
        current.Enter(ConnectionState::Preparing);
        std::function<bool()> offer =
            [&context, connection, shared = std::make_shared<Request>(std::move(request)),
             options] { return OfferToPool(context, connection, shared, options); };
        if (!offer()) {
            connection.waiter->WaitForPlace(std::move(offer));
        }
        return;
    }
    Respond(context, connection, request, std::move(options), false);
}

}  // namespace lf
