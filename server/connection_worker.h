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
struct FinishedConnection;

struct WorkerContext {
    ConnectionList& list;
    ServingControls& controls;
    const DigestAuthenticator& authenticator;
    UserNotifier& notifier;
    const std::function<void(const FinishedConnection&)>& connectionFinished;
    LogQueue* logQueue;
    // The client's name for a log entry, looked up afresh (any worker thread).
    std::function<std::optional<std::string>(uint32_t)> lookUpName;
};

// Runs on a pool thread: reads one request, sends one response, closes the socket and finishes
// the connection's row.
void RunConnectionWorker(const WorkerContext& context,
                         const std::shared_ptr<ConnectionActivity>& activity,
                         uint32_t clientAddress);

}  // namespace lf
