#include "app/headless_printer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/file_replace.h"

namespace lf {
namespace {

constexpr auto kGatherTime = std::chrono::milliseconds(5);
// A burst prints at once, long before the queue is full and lines would be dropped.
constexpr size_t kEnoughToPrint = LinePrinter::kMaxWaitingLines / 4;

struct WaitingLine {
    std::string text;
    size_t droppedBefore = 0;  // lines dropped between the one before and this one
};

std::string NotPrintedNotice(size_t count) {
    return std::to_string(count) + " lines not printed\n";
}

std::string BatchText(const std::deque<WaitingLine>& batch) {
    std::string text;
    for (const WaitingLine& line : batch) {
        if (line.droppedBefore > 0) {
            text.append(NotPrintedNotice(line.droppedBefore));
        }
        text.append(line.text).push_back('\n');
    }
    return text;
}

}  // namespace

// Shared with the printing thread, which may outlive the printer while a write hangs.
struct LinePrinter::State {
    int descriptor;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<WaitingLine> waiting;
    size_t dropped = 0;  // since the last line that got a place
    bool stopping = false;
    bool done = false;
    bool outputGone = false;  // the printing thread's own

    void Run();
};

void LinePrinter::State::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !waiting.empty(); });
        if (waiting.empty()) {
            break;
        }
        // Lines gather for a moment, so a busy server wakes this thread a few hundred times a
        // second instead of once per connection.
        changed.wait_for(lock, kGatherTime,
                         [this] { return stopping || waiting.size() >= kEnoughToPrint; });
        std::deque<WaitingLine> batch;
        batch.swap(waiting);
        lock.unlock();
        // Once nobody reads any more, the lines are lost and the descriptor is left alone.
        outputGone = outputGone || !platform::WriteAllBytes(descriptor, BatchText(batch));
        lock.lock();
    }
    if (const size_t missed = dropped; missed > 0 && !outputGone) {
        lock.unlock();
        platform::WriteAllBytes(descriptor, NotPrintedNotice(missed));
        lock.lock();
    }
    done = true;
    changed.notify_all();
}

LinePrinter::LinePrinter(int descriptor) : state_(std::make_shared<State>()) {
    state_->descriptor = descriptor;
    std::thread([state = state_] { state->Run(); }).detach();
}

LinePrinter::~LinePrinter() {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
    // A write that hangs keeps the thread, and the state it shares, until the process ends.
    state_->changed.wait_for(lock, std::chrono::seconds(1), [this] { return state_->done; });
}

void LinePrinter::Print(std::string line) {
    std::lock_guard lock(state_->mutex);
    if (state_->waiting.size() >= kMaxWaitingLines) {
        ++state_->dropped;
        return;
    }
    const bool wasEmpty = state_->waiting.empty();
    state_->waiting.push_back(WaitingLine{std::move(line), state_->dropped});
    state_->dropped = 0;
    // The printing thread sleeps on an empty queue, or gathers until enough wait.
    if (wasEmpty || state_->waiting.size() == kEnoughToPrint) {
        state_->changed.notify_all();
    }
}

}  // namespace lf
