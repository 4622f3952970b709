/*
 * The fixture's out-of-line members: default options that serve the sandbox on loopback, a start
 * routine that wires the fixture's fields and test seams into the engine and waits until it
 * listens, a wait for finished connections, and a one-shot GET. StartServing has to run before Get
 * and WaitForFinished, since it sets `port` and installs the callback that fills `finished`.
 */
#include "integration/server_fixture.h"

#include <csignal>

#include "integration/loopback_client.h"

namespace lf::test {

ServingOptions ServerFixture::DefaultOptions() const {
    ServingOptions options;
    options.servedFolder = folder.path();
    options.localInterface = "127.0.0.1";
    // Port 0 lets the system choose a free port; StartServing reads the real one back from
    // WaitUntilListening.
    options.port = 0;
    options.connectSound = false;
    options.noReverseResolve = true;
    return options;
}

void ServerFixture::StartServing(ServingOptions options, std::chrono::milliseconds requestTimeout) {
    // As both programs do: a client that goes away mid-file must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Published before the engine is built and started, so these options are already in place when
    // it begins listening.
    controls.Publish(std::move(options));
    EngineParts parts{.list = list,
                      .controls = controls,
                      .notifier = notifier,
                      .filter = &filter,
                      .logQueue = logQueue};
    parts.seams.requestTimeout = requestTimeout;
    parts.seams.idleWorkerLifetime = idleWorkerLifetime;
    parts.seams.startThread = startThread;
    parts.seams.listingRowMemory = listingRowMemory;
    parts.seams.lookUpName = lookUpName;
    parts.seams.acceptCall = acceptCall;
    parts.seams.inboxSpace = inboxSpace;
    parts.seams.archiveWalk = archiveWalk;
    // Called from the engine's threads; each append is made under the mutex and wakes
    // WaitForFinished.
    parts.connectionFinished = [this](const FinishedConnection& connection) {
        std::lock_guard lock(finishedMutex);
        finished.push_back(connection);
        finishedChanged.notify_all();
    };
    server = std::make_unique<Server>(std::move(parts));
    server->Start();
    std::optional<uint16_t> bound = server->WaitUntilListening(std::chrono::seconds(5));
    // On failure the assertion leaves StartServing early and `port` stays 0.
    ASSERT_TRUE(bound.has_value());
    port = *bound;
}

std::vector<FinishedConnection> ServerFixture::WaitForFinished(size_t count) {
    std::unique_lock lock(finishedMutex);
    // Gives up after 10 s even when fewer connections have finished and returns a copy of whatever
    // is there, so callers check the size themselves.
    finishedChanged.wait_for(lock, std::chrono::seconds(10),
                             [&] { return finished.size() >= count; });
    return finished;
}

std::string ServerFixture::Get(const std::string& target, const std::string& extraHeaders) {
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: test\r\n" + extraHeaders + "\r\n");
}

}  // namespace lf::test
