#pragma once
// The end of a connection: what every answer needs to reach its client, and the one finish. The
// response goes out on the thread that made it as far as the client takes it at once; a client
// slower than its response is fed by the reception thread whenever its socket takes more, so
// that no thread ever waits for a client, and a big response waiting for a slow client waits
// in a file, not in memory. Every end (sent, gone, terminated) closes the socket, finishes the
// record once and hands the finished connection to the log and the caller.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "connlog/connection_list.h"
#include "connlog/connection_record.h"
#include "connlog/log_client_name.h"
#include "platform/folder_space.h"
#include "server/common/archive_walk_rules.h"
#include "server/common/serving_controls.h"
#include "server/common/user_notifier.h"
#include "server/connection/response_sender.h"
#include "server/connection/send_waiter.h"
#include "server/http/http_response.h"

namespace lf {

class DigestAuthenticator;
class LogQueue;
struct ListingMachine;

struct WorkerContext {
    ConnectionList& list;
    ServingControls& controls;
    const DigestAuthenticator& authenticator;
    UserNotifier& notifier;
    const std::function<void(const FinishedConnection&)>& connectionFinished;
    LogQueue* logQueue;
    // The client's name for a log entry, looked up (a thread that may wait).
    std::function<std::optional<std::string>(uint32_t)> lookUpName;
    // What listings take from the machine; nullptr: the real one.
    const ListingMachine* listingMachine = nullptr;
    // What a folder archive's walk may take.
    ArchiveWalkRules archiveWalk{};
    // What the name cache knows of the address, without waiting.
    std::function<KnownName(uint32_t)> cachedName;
    // Runs a job on a pool thread, where it may take long; never one that waits for a client.
    std::function<void(std::function<void()>)> onPool;
    // Likewise for a job made for a client (by address), within the pool queue's bounds: false
    // when there is no place for it now (the job is not taken).
    std::function<bool(uint32_t clientAddress, std::function<void()>)> offerToPool;
    // Reads the room left where received files go; empty: the file system itself.
    FolderSpaceReader inboxSpace;
    // Called once the connection is over (socket closed, row finished), on the thread that
    // ended it.
    std::function<void(const ConnectionRecord&)> connectionEnded;
};

// Any thread that holds the connection (an upload's): sends the response, closes the socket and
// finishes the connection; received, when given, is what the Transferred column counts (a
// body's bytes) instead of the response's page. onPool: the thread may wait. bodyPending: the
// client may still be sending a body we will not read; see LingerThenFinish.
void SendAndFinish(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                   std::shared_ptr<SendWaiter> waiter, Response response, bool onPool,
                   std::optional<uint64_t> received = std::nullopt, bool bodyPending = false);
// Likewise for a response partly out already (a listing sent as it was made): `rest` says
// where the sending stands.
void SendRestAndFinish(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                       std::shared_ptr<SendWaiter> waiter, OutgoingResponse rest, bool onPool);
// Likewise with nothing to send: the client has gone, or was terminated or cut off; or a
// listing could not be held in memory (allocationFailed), whose row keeps its status and is
// never finished.
void FinishWithoutAnswer(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                         std::shared_ptr<SendWaiter> waiter, uint64_t received, bool onPool,
                         bool allocationFailed = false);

// The helper ticker, for a terminated connection away on the pool: finishes it now, since the
// pool may be slow to come back to it (a big folder, a busy pool). Must not wait.
void EndTerminatedAway(const WorkerContext& context, ConnectionRecord& record);

}  // namespace lf
