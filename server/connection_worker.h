#pragma once
// ConnectionWorker: serves one admitted client from its first byte to its closed socket.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "connlog/connection_activity.h"
#include "connlog/connection_list.h"
#include "server/serving_controls.h"
#include "server/user_notifier.h"

namespace lf {

class DigestAuthenticator;
class LogQueue;
struct FileBody;
struct FinishedConnection;
struct ListingMachine;

struct WorkerContext {
    ConnectionList& list;
    ServingControls& controls;
    const DigestAuthenticator& authenticator;
    UserNotifier& notifier;
    const std::function<void(const FinishedConnection&)>& connectionFinished;
    LogQueue* logQueue;
    // The client's name for a log entry, looked up afresh (any worker thread).
    std::function<std::optional<std::string>(uint32_t)> lookUpName;
    // What listings take from the machine; nullptr: the real one.
    const ListingMachine* listingMachine = nullptr;
};

// The share of a file sent, in whole percent, truncated: 64-bit integers, so that no rounding
// shows 28 where 29 is due.
uint32_t PercentSent(uint64_t sent, uint64_t size);

// Streams the file in blocks after its head, publishing the bytes and the percentage sent
// after every block, the last one (100) included. Returns the body bytes sent. Worker thread.
uint64_t SendFileBody(platform::SocketHandle socket, FileBody& body, ConnectionActivity& activity);

// Runs on a pool thread: reads one request, sends one response, closes the socket and finishes
// the connection's row.
void RunConnectionWorker(const WorkerContext& context,
                         const std::shared_ptr<ConnectionActivity>& activity,
                         uint32_t clientAddress);

}  // namespace lf
