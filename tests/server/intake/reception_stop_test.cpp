/*
 * Checks that Listener::Stop ends every reception thread waiting on the listening socket, not only
 * the one its shutdown wakes. A Listener on a free loopback port starts twelve reception threads
 * from its join callback and runs on a thread of its own. The test then polls the flag it passed
 * to Run for up to five seconds and joins every thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "server/intake/listener.h"
#include "server/intake/reception.h"

namespace lf {
namespace {

using namespace std::chrono_literals;

class SilentNotifier : public UserNotifier {
public:
    void Show(const Notice&) override {}
};

// The shut-down listening socket wakes only one of the threads waiting on it; the others must
// still leave, or Stop never ends.
TEST(ReceptionStopTest, EveryWaitingReceptionThreadLeavesWhenListeningStops) {
    constexpr int kThreads = 12;
    for (int round = 0; round < 10; ++round) {
        ServingOptions options;
        options.localInterface = "127.0.0.1";
        // Port 0 lets the system pick a free port.
        options.port = 0;
        ServingControls controls(options);
        SilentNotifier notifier;
        ReceptionHandlers handlers{
            [](AcceptedConnection&) { return nullptr; }, [](auto&&...) {}, {}, {}};
        std::vector<std::thread> threads;
        auto listener = std::make_shared<Listener>(
            controls, notifier, nullptr,
            [&](const std::shared_ptr<Listener>& joined) {
                for (int i = 0; i < kThreads; ++i) {
                    threads.emplace_back(PrepareReception(*joined, handlers));
                }
                return true;
            },
            platform::AcceptCall{});
        std::atomic<bool> running{true};
        std::thread run([&] { listener->Run(running); });
        ASSERT_TRUE(listener->WaitUntilListening(5s).has_value());
        std::this_thread::sleep_for(20ms);  // every thread waits in the poll by now
        listener->Stop();
        for (auto deadline = std::chrono::steady_clock::now() + 5s;
             running.load() && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(5ms);
        }
        if (running.load()) {
            ADD_FAILURE() << "listening did not end in round " << round;
            run.detach();  // left blocked; the process ends them
            for (std::thread& thread : threads) {
                thread.detach();
            }
            return;
        }
        run.join();
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
}

}  // namespace
}  // namespace lf
