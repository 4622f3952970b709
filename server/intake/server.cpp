#include "server/intake/server.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "connlog/helper_ticker.h"
#include "connlog/reverse_resolver.h"
#include "connlog/value_format.h"
#include "platform/clock.h"
#include "platform/process_limits.h"
#include "server/auth/digest_auth.h"
#include "server/connection/connection_end.h"
#include "server/dispatch/request_dispatch.h"
#include "server/files/listing.h"
#include "server/intake/address_shares.h"
#include "server/intake/listener.h"
#include "server/intake/reception.h"
#include "server/intake/worker_pool.h"
#include "server/receive/inbox.h"
#include "tls/tls_session.h"

namespace lf {

struct Server::Impl {
    explicit Impl(EngineParts engineParts)
        : parts(std::move(engineParts)),
          ticker(parts.list, parts.seams.requestTimeout,
                 [this](const std::shared_ptr<ConnectionRecord>& record) {
                     EndTerminatedAway(workerContext, *record);
                 }),
          resolver(parts.list, parts.seams.lookUpName),
          workerContext{
              .list = parts.list,
              .controls = parts.controls,
              .authenticator = authenticator,
              .notifier = parts.notifier,
              .connectionFinished = parts.connectionFinished,
              .logQueue = parts.logQueue,
              .lookUpName = [this](uint32_t address) { return resolver.NameOf(address); },
              .listingMachine = &listingMachine,
              .archiveWalk = parts.seams.archiveWalk,
              .cachedName = [this](uint32_t address) { return resolver.CachedNameOf(address); },
              .onPool = [this](std::function<void()> job) { pool.Run(std::move(job)); },
              .offerToPool =
                  [this](uint32_t clientAddress, std::function<void()> job) {
                      return pool.Offer(clientAddress, std::move(job));
                  },
              .inboxSpace = parts.seams.inboxSpace,
              .connectionEnded = [this](const ConnectionRecord& record) { Unregister(record); }},
          reception{.admit = [this](AcceptedConnection& client) { return Register(client); },
                    .answer =
                        [this](std::shared_ptr<ConnectionRecord> record, ReceivedRequest received,
                               std::shared_ptr<SendWaiter> waiter) {
                            RunConnectionWorker(workerContext, std::move(record),
                                                std::move(received), std::move(waiter));
                        },
                    .receivingBodies =
                        [this] { return !workerContext.controls.Current()->receiveFolder.empty(); },
                    .descriptorsRanOut = [this] { GiveWay(); }},
          receptionThreads(parts.seams.idleWorkerLifetime, parts.seams.startThread),
          pool(parts.seams.idleWorkerLifetime, parts.seams.startThread, PoolLimit(),
               {kPoolQueue, kPoolQueuePerAddress, PoolLimit() / 2, PoolLimit()}) {
        if (parts.seams.listingRowMemory) {
            listingMachine.rowMemory = parts.seams.listingRowMemory;
        }
    }

    // A reception thread that took a client: its number, record, row and helpers; the record
    // takes over the client's socket. Nothing when the client's address may not have another
    // connection now (its socket closes with the client).
    std::shared_ptr<ConnectionRecord> Register(AcceptedConnection& client);
    void Unregister(const ConnectionRecord& record);
    // Descriptors run short: ends the connection of the address holding the most that has made
    // no progress for longest, if it has made none for a while.
    void GiveWay();
    // Under admissionMutex: that connection's number, marked as giving way.
    std::optional<uint32_t> TakeConnectionToGiveWay();
    // Listener thread: starts the reception threads.
    bool StartReception(const std::shared_ptr<Listener>& listener);
    // Shuts every connection down, and those admitted from now on at once.
    void CutOffConnections();

    EngineParts parts;
    DigestAuthenticator authenticator;
    ListingMachine listingMachine = ListingMachine::Real();
    HelperTicker ticker;
    ReverseResolver resolver;
    WorkerContext workerContext;
    ReceptionHandlers reception;

    std::atomic<bool> serverRunning{false};
    std::atomic<bool> connectSoundPending{false};
    std::mutex admissionMutex;
    uint32_t nextConnectionNumber = 1;                                       // under admissionMutex
    std::unordered_map<uint32_t, std::shared_ptr<ConnectionRecord>> active;  // likewise
    AddressShares shares;                                                    // likewise
    std::unordered_set<uint32_t> givingWay;  // likewise: asked to end for others, not yet ended
    bool cuttingOff = false;                 // likewise

    // Replaced by Start, on the UI thread only; reception threads keep the one they take
    // clients from.
    std::shared_ptr<Listener> listener;
    std::thread listenerThread;
    uint32_t listenersStarted = 0;  // UI thread only, like the two above
    // Declared last: destroyed first, so running workers end before what they use. Reception
    // threads never wait but for their sockets; the pool's threads only for the disk or a name
    // look-up, so a few per core keep it busy.
    WorkerPool receptionThreads;
    WorkerPool pool;

    static size_t PoolLimit() {
        return std::clamp(4 * std::thread::hardware_concurrency(), 8u, 64u);
    }
    // Pool threads taken when listening starts and kept: pool work always has a thread, and
    // never runs on a reception thread, whatever the system gives later. The pool never
    // refuses a job then (Run), and offered ones wait in its queue when no more can be had.
    static constexpr size_t kKeptPoolThreads = 2;
    // Requests waiting for a pool thread: each holds its request (up to 64 KiB); one address
    // never takes the whole queue. Beyond, requests wait with their reception thread.
    static constexpr size_t kPoolQueue = 64;
    // One address's jobs (listings, archive walks, upload writes) hold at most half the
    // threads, and as many again are spare for addresses that run none: an address finds a
    // thread however slow the others' jobs are.
    static constexpr size_t kPoolQueuePerAddress = 16;
};

std::shared_ptr<ConnectionRecord> Server::Impl::Register(AcceptedConnection& client) {
    const bool descriptorsShort =
        DescriptorsRunShort(client.socket.Handle(), platform::DescriptorLimit());
    const ServingOptions& options = *client.options;
    // Over HTTPS every byte goes through the connection's session from the first on.
    if (options.https && !tls::StartSession(client.socket.Handle(), options.https)) {
        return nullptr;
    }
    std::string address = platform::FormatDottedIPv4(client.clientAddress);
    std::string date = FormatDateTimeNow(options.dateTimeFormat);
    std::shared_ptr<ConnectionRecord> record;
    std::optional<uint32_t> givingWayNow;
    {
        // Numbers are handed out, and rows appended, in the order clients were taken.
        std::lock_guard lock(admissionMutex);
        auto giveWay = [&] {
            givingWayNow = TakeConnectionToGiveWay();
            return givingWayNow.has_value();
        };
        if (!shares.MayTake(client.clientAddress, descriptorsShort, giveWay)) {
            return nullptr;
        }
        shares.Taken(client.clientAddress);
        uint32_t number = nextConnectionNumber++;
        parts.list.InsertRow(address, number, date);
        record = std::make_shared<ConnectionRecord>(number, platform::ProcessMillis(),
                                                    std::move(client.socket), client.clientAddress,
                                                    std::move(date));
        active.emplace(number, record);
        if (cuttingOff) {
            record->ShutDownSocket();
        }
    }
    if (givingWayNow) {
        ticker.RequestTermination(*givingWayNow, true);
    }
    if (options.connectSound) {
        connectSoundPending.store(true);
    }
    ticker.Watch(record);
    if (!options.noReverseResolve) {
        resolver.Resolve(record->connectionNumber, client.clientAddress, options.language);
    }
    return record;
}

void Server::Impl::Unregister(const ConnectionRecord& record) {
    std::lock_guard lock(admissionMutex);
    if (active.erase(record.connectionNumber) > 0) {
        shares.Ended(record.clientAddress);
    }
    givingWay.erase(record.connectionNumber);
}

void Server::Impl::GiveWay() {
    std::optional<uint32_t> number;
    {
        std::lock_guard lock(admissionMutex);
        number = TakeConnectionToGiveWay();
    }
    if (number) {
        ticker.RequestTermination(*number, true);
    }
}

std::optional<uint32_t> Server::Impl::TakeConnectionToGiveWay() {
    // A client that takes its bytes now and then stays; one that took none for this long is
    // not reading (or never sent its request).
    constexpr uint32_t kNoProgressMillis = 5000;
    std::optional<uint32_t> largest = shares.LargestHolder();
    if (!largest) {
        return std::nullopt;
    }
    const uint32_t now = platform::ProcessMillis();
    std::optional<uint32_t> chosen;
    uint32_t longest = 0;
    for (const auto& [number, record] : active) {
        const uint32_t still = now - record->lastProgressTicks.load();
        if (record->clientAddress == *largest && still >= kNoProgressMillis &&
            (!chosen || still > longest) && !givingWay.contains(number)) {
            chosen = number;
            longest = still;
        }
    }
    if (chosen) {
        givingWay.insert(*chosen);
    }
    return chosen;
}

bool Server::Impl::StartReception(const std::shared_ptr<Listener>& listener) {
    if (!pool.KeepThreads(kKeptPoolThreads)) {
        return false;
    }
    // What a run that ended mid-upload left in the receive folder goes as serving starts.
    if (std::string inbox = parts.controls.Current()->receiveFolder; !inbox.empty()) {
        pool.Run([inbox = std::move(inbox)] { RemoveLeftoverParts(inbox); });
    }
    // As many as there are cores: they never wait for anything but their sockets.
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned i = 0; i < count; ++i) {
        std::function<void()> loop = PrepareReception(*listener, reception);
        if (!receptionThreads.RunNow([listener, loop] { loop(); })) {
            return false;
        }
    }
    return true;
}

void Server::Impl::CutOffConnections() {
    std::lock_guard lock(admissionMutex);
    cuttingOff = true;
    for (auto& [number, record] : active) {
        record->ShutDownSocket();
    }
}

Server::Server(EngineParts parts) : impl_(std::make_unique<Impl>(std::move(parts))) {}

Server::~Server() {
    Stop();
    // First: reception threads and the pool end only once their connections are over, and a
    // client need not end its own.
    impl_->CutOffConnections();
    if (impl_->listenerThread.joinable()) {
        impl_->listenerThread.join();
    }
}

void Server::Start() {
    if (impl_->serverRunning.load()) {
        return;
    }
    impl_->serverRunning.store(true);
    ++impl_->listenersStarted;
    if (impl_->listenerThread.joinable()) {
        impl_->listenerThread.join();  // the previous listener has ended: it cleared the flag
    }
    impl_->listener = std::make_shared<Listener>(
        impl_->parts.controls, impl_->parts.notifier, impl_->parts.filter,
        [impl = impl_.get()](const std::shared_ptr<Listener>& listener) {
            return impl->StartReception(listener);
        },
        impl_->parts.seams.acceptCall);
    try {
        impl_->listenerThread =
            std::thread([listener = impl_->listener, &running = impl_->serverRunning] {
                listener->Run(running);
            });
    } catch (const std::system_error&) {
        impl_->serverRunning.store(false);
        impl_->listener->RunWithoutThread();
    }
}

void Server::Stop() {
    if (impl_->listener) {
        impl_->listener->Stop();
    }
}

bool Server::Running() const {
    return impl_->serverRunning.load();
}

uint32_t Server::ListenersStarted() const {
    return impl_->listenersStarted;
}

std::optional<uint16_t> Server::WaitUntilListening(std::chrono::milliseconds timeout) const {
    if (!impl_->listener) {
        return std::nullopt;
    }
    return impl_->listener->WaitUntilListening(timeout);
}

void Server::RequestTermination(uint32_t connectionNumber, bool timedOut) {
    impl_->ticker.RequestTermination(connectionNumber, timedOut);
}

size_t Server::ConnectionsWatched() const {
    return impl_->ticker.Watching();
}

bool Server::TakeConnectSoundPending() {
    return impl_->connectSoundPending.exchange(false);
}

}  // namespace lf
