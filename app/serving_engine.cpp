/*
 * Builds the engine's parts in declaration order: list, controls, filter, profile flag, log queue,
 * writer, optional clock, then the server. Each part is built after the parts it refers to. The
 * writer's callbacks read the published controls at every call, so a later publish changes whether
 * and where it writes.
 */
#include "app/serving_engine.h"

#include "filter/filter_setup.h"

namespace lf {

ServingEngine::ServingEngine(ServingEngineSetup setup, ServingObserver observer, EngineSeams seams)
    : list_(setup.keepJournal),
      controls_(setup.options),
      filterProfileLoaded_(ApplyCurrentProfileSilently(setup.filterProfilePath, filter_)),
      logWriter_(logQueue_,
                 LogWriterSettings{[this] { return controls_.Current()->automaticLogging; },
                                   [this] { return controls_.Current()->logFilePath; }}) {
    // Turning logging on later takes effect at the next start, as the interval does.
    if (setup.options.automaticLogging) {
        // The clock exists only when logging was on at construction, and its period is fixed then.
        releaseClock_.emplace(logQueue_, LogReleasePeriod(setup.logIntervalSeconds));
    }
    EngineParts parts{.list = list_,
                      .controls = controls_,
                      .notifier = observer.notices,
                      .filter = &filter_,
                      .logQueue = &logQueue_,
                      .connectionFinished = std::move(observer.connectionFinished),
                      .seams = std::move(seams)};
    // The server is built last, after every part it is handed.
    server_ = std::make_unique<Server>(std::move(parts));
}

ServingEngine::~ServingEngine() {
    // The server, which holds the list, queue and filter, goes first; then the clock's thread is
    // joined. The remaining members, the writer among them, are destroyed after this body in
    // reverse declaration order.
    server_.reset();
    releaseClock_.reset();
}

}  // namespace lf
