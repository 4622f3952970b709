#pragma once
// ConnectionWorker: answers one admitted client whose request has been read, and finishes its
// record. It starts on the reception thread that read the request; what may take long (building a
// listing, a name look-up for the log) goes on on a pool thread, and a client slower than its
// response is fed by the reception thread whenever its socket takes more, so that no thread
// ever waits for a client. Work for a client that has gone is dropped, and a big response
// waiting for a slow client waits in a file, not in memory.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "connlog/connection_list.h"
#include "connlog/connection_record.h"
#include "connlog/log_client_name.h"
#include "server/folder_tree_walk.h"
#include "server/http_response.h"
#include "server/inbox.h"
#include "server/request.h"
#include "server/response_sender.h"
#include "server/send_waiter.h"
#include "server/serving_controls.h"
#include "server/user_notifier.h"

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
// body's bytes) instead of the response's page. onPool: the thread may wait.
void SendAndFinish(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                   std::shared_ptr<SendWaiter> waiter, Response response, bool onPool,
                   std::optional<uint64_t> received = std::nullopt);
// Likewise with nothing to send: the client has gone, or was terminated or cut off.
void FinishWithoutAnswer(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                         std::shared_ptr<SendWaiter> waiter, uint64_t received, bool onPool);

// The helper ticker, for a terminated connection away on the pool: finishes it now, since the
// pool may be slow to come back to it (a big folder, a busy pool). Must not wait.
void EndTerminatedAway(const WorkerContext& context, ConnectionRecord& record);

// A reception thread: answers the request (or the connection that ended while it was read),
// sends the response, closes the socket and finishes the connection. What the client does not
// take at once waits with the waiter, which is told when the connection is over.
void RunConnectionWorker(const WorkerContext& context, std::shared_ptr<ConnectionRecord> record,
                         ReceivedRequest received, std::shared_ptr<SendWaiter> waiter);

}  // namespace lf
