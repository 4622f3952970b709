#include "app/headless_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>
#include <vector>

namespace lf {
namespace {

using Clock = std::chrono::steady_clock;

// A pipe with a small buffer, which nobody reads until the test says so.
class StalledPipe {
public:
    StalledPipe() {
        std::signal(SIGPIPE, SIG_IGN);
        EXPECT_EQ(::pipe2(ends_, O_CLOEXEC), 0);
        ::fcntl(ends_[1], F_SETPIPE_SZ, 4096);
    }
    ~StalledPipe() {
        CloseReadEnd();
        ::close(ends_[1]);
    }
    int WriteEnd() const { return ends_[1]; }
    // Waits until something was written, without reading it.
    void WaitUntilWritten() const {
        pollfd readable{ends_[0], POLLIN, 0};
        EXPECT_EQ(::poll(&readable, 1, 5000), 1);
    }
    // Everything written until the write end is closed.
    std::vector<std::string> ReadAllLines() {
        std::string text;
        char buffer[65536];
        for (ssize_t count; (count = ::read(ends_[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<size_t>(count));
        }
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    void CloseWriteEnd() {
        ::close(ends_[1]);
        ends_[1] = -1;
    }
    void CloseReadEnd() {
        if (ends_[0] >= 0) {
            ::close(ends_[0]);
            ends_[0] = -1;
        }
    }

private:
    int ends_[2] = {-1, -1};
};

TEST(LinePrinterTest, StalledOutputNeverHoldsTheCallerAndTheMissedLinesAreCounted) {
    StalledPipe pipe;
    constexpr int kLines = 5000;
    std::vector<std::string> printed;
    std::thread reader;
    {
        LinePrinter printer(pipe.WriteEnd());
        const auto line = [](int i) { return "line " + std::to_string(i) + std::string(80, '.'); };
        const Clock::time_point start = Clock::now();
        // The first lines outgrow the pipe, so the printing thread is stuck in its write before
        // the rest come: they fill the queue once, and the lines missed stand last.
        constexpr int kFirstLines = 100;
        for (int i = 0; i < kFirstLines; ++i) {
            printer.Print(line(i));
        }
        pipe.WaitUntilWritten();
        for (int i = kFirstLines; i < kLines; ++i) {
            printer.Print(line(i));
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
        reader = std::thread([&] { printed = pipe.ReadAllLines(); });
        // Output moves again: the waiting lines go out and leave room.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        printer.Print("last");
    }
    pipe.CloseWriteEnd();
    reader.join();

    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed.back(), "last");
    // Every line comes in order, and every gap is counted where it is: a busy machine may leave
    // the printing thread behind more than once.
    size_t next = 0;
    size_t gaps = 0;
    for (size_t i = 0; i + 1 < printed.size(); ++i) {
        const std::string& line = printed[i];
        if (line.ends_with(" lines not printed")) {
            next += std::stoul(line);
            ++gaps;
            continue;
        }
        ASSERT_TRUE(line.starts_with("line " + std::to_string(next) + ".")) << line;
        ++next;
    }
    EXPECT_EQ(next, static_cast<size_t>(kLines));
    EXPECT_GE(gaps, 1u);
    EXPECT_TRUE(printed[printed.size() - 2].ends_with(" lines not printed"));
}

TEST(LinePrinterTest, EndsWithinAboutASecondWhenNobodyEverReads) {
    StalledPipe pipe;
    // The printing thread may outlive the printer in its write, so its descriptor stays open.
    const int heldOpen = ::dup(pipe.WriteEnd());
    const Clock::time_point start = Clock::now();
    {
        LinePrinter printer(heldOpen);
        for (int i = 0; i < 2000; ++i) {
            printer.Print(std::string(100, 'x'));
        }
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));  // a stuck printer never ends
    pipe.CloseReadEnd();  // the hanging write fails, and the printing thread ends
}

}  // namespace
}  // namespace lf
