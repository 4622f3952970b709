/*
 * Runs the serving engine. Start puts a Listener on its own thread. Each connection it accepts
 * goes through Admit, which numbers it, adds its row to the connection list, records it in the
 * active map and hands it to the worker pool, where RunConnectionWorker serves it. Each entry
 * stays in the active map until its own job removes it, so the destructor can shut down every
 * socket still open before the pool waits for its workers. The UI thread polls the connect-sound
 * flag and the active count.
 */
#include "server/server.h"

#include <thread>
#include <unordered_map>

#include "connlog/helper_ticker.h"
#include "connlog/reverse_resolver.h"
#include "connlog/value_format.h"
#include "platform/clock.h"
#include "server/connection_worker.h"
#include "server/digest_auth.h"
#include "server/listener.h"
#include "server/worker_pool.h"

namespace lf {

struct Server::Impl {
    // Members are built in declaration order. So parts exists before the ticker and resolver are
    // given its list, and authenticator exists before workerContext is given it. lookUpName
    // reaches the resolver through this, so the context must not be used after the Impl is gone.
    explicit Impl(EngineParts engineParts)
        : parts(std::move(engineParts)),
          ticker(parts.list, parts.requestTimeout),
          resolver(parts.list),
          workerContext{
              .list = parts.list,
              .controls = parts.controls,
              .authenticator = authenticator,
              .notifier = parts.notifier,
              .connectionFinished = parts.connectionFinished,
              .logQueue = parts.logQueue,
              .lookUpName = [this](uint32_t address) { return resolver.NameOf(address); }} {}

    void Admit(AcceptedConnection client);
    void CutOffConnections();

    EngineParts parts;
    DigestAuthenticator authenticator;
    HelperTicker ticker;
    ReverseResolver resolver;
    WorkerContext workerContext;

    std::atomic<bool> serverRunning{false};
    std::atomic<bool> connectSoundPending{false};
    uint32_t nextConnectionNumber = 1;  // the listener thread alone counts

    std::mutex activeMutex;
    // Holds connections by number from Admit until their worker job returns; CutOffConnections
    // walks it to shut their sockets.
    std::unordered_map<uint32_t, std::shared_ptr<ConnectionActivity>> active;

    std::unique_ptr<Listener> listener;  // replaced by Start, on the UI thread only
    std::thread listenerThread;
    // Declared last: destroyed first, so running workers end before what they use.
    WorkerPool pool;
};

void Server::Impl::Admit(AcceptedConnection client) {
    const ServingOptions& options = *client.options;
    if (options.connectSound) {
        connectSoundPending.store(true);
    }
    // The counter is advanced only at the end, for refused connections as well, so no two rows
    // share a number.
    uint32_t number = nextConnectionNumber;
    parts.list.InsertRow(platform::FormatDottedIPv4(client.clientAddress), number,
                         FormatDateTimeNow(options.dateTimeFormat));
    auto activity =
        std::make_shared<ConnectionActivity>(number, platform::ProcessMillis(), client.socket);
    {
        // The entry goes in before the job can start, so the job's erase always finds what it
        // removes, and a cut-off during shutdown reaches this socket.
        std::lock_guard lock(activeMutex);
        active.emplace(number, activity);
    }
    ticker.Watch(activity);
    uint32_t address = client.clientAddress;
    // The job holds the activity by shared pointer, so it lives as long as the worker needs it.
    // The erase after the worker limits the active count to connections still being served.
    bool started = pool.Run([this, activity, address] {
        RunConnectionWorker(workerContext, activity, address);
        std::lock_guard lock(activeMutex);
        active.erase(activity->connectionNumber);
    });
    if (!started) {
        // No thread to serve it: the client is turned away and the row ends at once.
        activity->CloseSocket();
        activity->finished.store(true);
        std::lock_guard lock(activeMutex);
        active.erase(number);
    } else if (!options.noReverseResolve) {
        // Asked only for a connection that got a worker, keyed by the row's number.
        resolver.Resolve(number, address, options.language);
    }
    ++nextConnectionNumber;
}

// Holds activeMutex so no finishing job erases an entry during the walk. Shutting a socket down
// makes blocked reads and writes on it return, so the workers can end.
void Server::Impl::CutOffConnections() {
    std::lock_guard lock(activeMutex);
    for (auto& [number, activity] : active) {
        activity->ShutDownSocket();
    }
}

// Copies the finished connection's row and results into a log record; the client name is supplied
// by the caller.
LogFields LogFieldsOf(const FinishedConnection& finished, std::string clientName) {
    LogFields fields;
    fields.dateTime = finished.row.dateTime;
    fields.clientAddress = finished.row.address;
    fields.clientName = std::move(clientName);
    fields.responseCode = finished.responseCode;
    fields.fileRequested = finished.row.fileRequested;
    fields.userAgent = finished.row.userAgent;
    fields.referrer = finished.row.referrer;
    fields.elapsed = finished.elapsed;
    fields.transferred = finished.transferred;
    return fields;
}

Server::Server(EngineParts parts) : impl_(std::make_unique<Impl>(std::move(parts))) {}

// The order matters. Stop asks the listener to end, and the join waits for it, so no Admit can add
// a connection. Only then are the remaining sockets cut off. The pool, destroyed first among the
// members, then waits for its workers.
Server::~Server() {
    Stop();
    if (impl_->listenerThread.joinable()) {
        impl_->listenerThread.join();
    }
    impl_->CutOffConnections();
}

void Server::Start() {
    // A second Start while serving does nothing.
    if (impl_->serverRunning.load()) {
        return;
    }
    impl_->serverRunning.store(true);
    // Joining before the listener is replaced keeps the old thread from running on a destroyed
    // Listener.
    if (impl_->listenerThread.joinable()) {
        impl_->listenerThread.join();  // the previous listener has ended: it cleared the flag
    }
    impl_->listener = std::make_unique<Listener>(
        impl_->parts.controls, impl_->parts.notifier, impl_->parts.filter,
        [impl = impl_.get()](AcceptedConnection client) { impl->Admit(std::move(client)); });
    // The thread gets raw pointers to objects owned by Impl; the destructor's join keeps them
    // alive for the whole run.
    impl_->listenerThread =
        std::thread([listener = impl_->listener.get(), &running = impl_->serverRunning] {
            listener->Run(running);
        });
}

// Only asks the listener to stop and returns at once; Running stays true until the listener's Run
// has cleared the flag.
void Server::Stop() {
    if (impl_->listener) {
        impl_->listener->Stop();
    }
}

bool Server::Running() const {
    return impl_->serverRunning.load();
}

std::optional<uint16_t> Server::WaitUntilListening(std::chrono::milliseconds timeout) const {
    // Before the first Start there is no listener to wait for.
    if (!impl_->listener) {
        return std::nullopt;
    }
    return impl_->listener->WaitUntilListening(timeout);
}

void Server::RequestTermination(uint32_t connectionNumber, bool timedOut) {
    impl_->ticker.RequestTermination(connectionNumber, timedOut);
}

// The exchange clears the flag in the same step that reads it. So several connections since the
// last call give one sound, and one arriving during the call is not lost.
bool Server::TakeConnectSoundPending() {
    return impl_->connectSoundPending.exchange(false);
}

std::optional<std::string> Server::ReverseResolveName(uint32_t clientAddress) {
    return impl_->resolver.NameOf(clientAddress);
}

// Counts connections admitted whose worker job has not yet returned.
size_t Server::ActiveConnections() const {
    std::lock_guard lock(impl_->activeMutex);
    return impl_->active.size();
}

}  // namespace lf
