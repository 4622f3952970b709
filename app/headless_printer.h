#pragma once
// The headless program's standard output: lines printed by one thread of its own, so that an
// output nobody reads (a paused pager, a full pipe, Ctrl-S) never holds a thread that serves.

#include <cstddef>
#include <memory>
#include <string>

namespace lf {

class LinePrinter {
public:
    static constexpr size_t kMaxWaitingLines = 1024;

    // Prints to the descriptor (standard output in the program), which it does not own.
    explicit LinePrinter(int descriptor);
    // Prints what waits; gives up after about a second when nobody reads.
    ~LinePrinter();
    LinePrinter(const LinePrinter&) = delete;
    LinePrinter& operator=(const LinePrinter&) = delete;

    // Any thread; never waits for the output. The line (without its line end) is dropped when
    // kMaxWaitingLines wait already; once output moves again, "N lines not printed" stands
    // where they were missed.
    void Print(std::string line);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace lf
