#pragma once
// The one door every request enters, in one fixed order: the method, the password (Digest),
// then the answer's kind: a body to receive (PUT, POST), or the target mapped onto the file
// system and answered with a file, a folder's archive or its listing. A rule for every request
// goes here, once.

#include <functional>
#include <memory>
#include <string_view>

#include "connlog/connection_record.h"
#include "server/auth/digest_auth.h"
#include "server/common/archive_walk_rules.h"
#include "server/common/serving_controls.h"
#include "server/connection/connection_end.h"
#include "server/connection/send_waiter.h"
#include "server/http/http_response.h"
#include "server/http/request.h"

namespace lf {

struct ListingMachine;
class ListingOutlet;

// What the worker hands in besides the request; every part may be left empty.
struct PrepareHooks {
    // Called with the Response code ("200 OK") as soon as the head of a file or listing is
    // composed, before a listing reads its folder, so that the row can show it at once.
    std::function<void(std::string_view responseCode)> headComposed{};
    // What a listing takes from the machine; nullptr: the real one.
    const ListingMachine* listingMachine = nullptr;
    // Asked while a listing or an archive's walk is made: true when the client has gone (see
    // ListingRequest).
    std::function<bool()> clientGone{};
    // What a folder archive's walk may take.
    ArchiveWalkRules archiveWalk{};
    // Where a listing's page goes as it is made; nullptr: into the response's text.
    ListingOutlet* listingOutlet = nullptr;
};

// What the door makes of a request.
struct Decision {
    Response response;     // the answer to send; empty when `receive`
    bool receive = false;  // a PUT or POST let in: the connection receives its body
};

// The door: GET and HEAD, and PUT and POST while a receive folder is set, are let in (any other
// method gets 501); then the password; then a body to receive, or the mapping and a file,
// archive or listing. Touches the file system, never the socket; a file response comes back
// with its head and an open file. Worker thread.
Decision Decide(const Request& request, const ServingOptions& options,
                const DigestAuthenticator& authenticator, const PrepareHooks& hooks = {});

// A reception thread: answers the request (or the connection that ended while it was read)
// through the door, sends the response, closes the socket and finishes the connection. What
// may take long (a listing) goes on on a pool thread; what the client does not take at once
// waits with the waiter, which is told when the connection is over.
void RunConnectionWorker(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                         ReceivedRequest received, std::shared_ptr<SendWaiter> waiter);

}  // namespace lf
