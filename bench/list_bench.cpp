// The connection log on its own: bytes per kept row (engine and view together), how late the UI
// thread gets while writer threads record requests as fast as they can, and how long a header
// click and "Clear the finished" take. Prints figures; never fails on a time.
//
// lf-list-bench rows N | load SECONDS (RATE: rows per second, default 30000). One measurement per
// process, so that memory freed by another measurement cannot hide what the rows take.

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "connlog/connection_list.h"
#include "ui/main_window/connection_view.h"

namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// What a worker writes for one short request that ends at once.
void RecordRequest(lf::ConnectionList& list, uint32_t number, bool autoClear) {
    list.InsertRow("127.0.0.1", number, "13.12.2026 08:28:17");
    list.SetCell(number, lf::kColumnUserAgent, "wrk");
    list.SetCell(number, lf::kColumnReferrer, "");
    list.SetCell(number, lf::kColumnFileRequested, "/file4k.bin");
    list.SetCell(number, lf::kColumnReverseResolved, "localhost");
    list.FinishRow(number, "0.000", "4.00 KB", "200 OK", "Done", autoClear);
}

// Lets the view catch up: the model's drain, the relayout and one paint.
void Settle(lf::ui::ConnectionView& view) {
    view.Model().Drain();
    QApplication::processEvents();
    view.viewport()->repaint();
}

double Milliseconds(QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void MeasureRows(uint32_t rows) {
    lf::ConnectionList list;
    lf::ui::ConnectionView view(list);
    view.resize(1000, 500);
    view.show();
    Settle(view);
    const long before = ResidentKiB();
    for (uint32_t number = 1; number <= rows; ++number) {
        RecordRequest(list, number, false);
        if (number % 5000 == 0) {
            Settle(view);  // drained as the timer would, so the journal never overflows
        }
    }
    Settle(view);
    const long after = ResidentKiB();
    std::printf("%-44s%12.0f\n", ("bytes per kept row at " + std::to_string(rows)).c_str(),
                static_cast<double>(after - before) * 1024.0 / rows);

    QElapsedTimer timer;
    for (int column : {lf::kColumnUserAgent, lf::kColumnTransferred, lf::kColumnAddress}) {
        timer.start();
        emit view.horizontalHeader()->sectionClicked(column);
        Settle(view);
        std::printf("%-44s%12.1f\n",
                    ("header click sorts " + std::to_string(rows) + " rows, column " +
                     std::to_string(column) + ", ms")
                        .c_str(),
                    Milliseconds(timer));
    }
    timer.start();
    list.ClearFinished();
    Settle(view);
    std::printf("%-44s%12.1f\n",
                ("\"Clear the finished\" on " + std::to_string(rows) + " rows, ms").c_str(),
                Milliseconds(timer));
}

// Two writer threads record requests at a steady rate (above what the desktop program serves)
// while a 10 ms timer on the UI thread notes how late it fires; the view follows the new rows as
// it does when the window shows the end of the list.
void MeasureLateness(int seconds, int rate) {
    lf::ConnectionList list;
    lf::ui::ConnectionView view(list);
    view.resize(1000, 500);
    view.show();
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> next{1};
    std::vector<std::thread> writers;
    for (int i = 0; i < 2; ++i) {
        writers.emplace_back([&, rate] {
            // Each writer records its half of the rate, a millisecond's worth at a time.
            auto due = std::chrono::steady_clock::now();
            const int perMillisecond = std::max(1, rate / 2000);
            while (!stop.load(std::memory_order_relaxed)) {
                for (int n = 0; n < perMillisecond; ++n) {
                    RecordRequest(list, next.fetch_add(1), false);
                }
                due += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(due);
            }
        });
    }
    std::vector<double> lateness;
    QElapsedTimer clock;
    clock.start();
    qint64 expected = 10;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        qint64 now = clock.elapsed();
        lateness.push_back(static_cast<double>(std::max<qint64>(0, now - expected)));
        expected = now + 10;
        if (now >= seconds * 1000) {
            QApplication::quit();
        }
    });
    probe.start(10);
    QApplication::exec();
    stop = true;
    for (auto& writer : writers) {
        writer.join();
    }
    std::sort(lateness.begin(), lateness.end());
    auto at = [&](double share) {
        return lateness.empty() ? 0.0
                                : lateness[static_cast<size_t>(share * (lateness.size() - 1))];
    };
    std::printf("%-44s%12u\n", "rows recorded under load", next.load() - 1);
    std::printf("%-44s%12zu\n", "rows shown at the end",
                static_cast<size_t>(view.Model().rowCount()));
    std::printf("%-44s%12.1f\n", "UI timer lateness under load, median ms", at(0.5));
    std::printf("%-44s%12.1f\n", "UI timer lateness under load, 99th pct ms", at(0.99));
    std::printf("%-44s%12.1f\n", "UI timer lateness under load, worst ms", at(1.0));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string what = argc == 3 ? argv[1] : "";
    const int amount = argc == 3 ? std::atoi(argv[2]) : 0;
    if (what == "rows" && amount > 0) {
        MeasureRows(static_cast<uint32_t>(amount));
    } else if (what == "load" && amount > 0) {
        const char* rate = std::getenv("RATE");
        MeasureLateness(amount, rate != nullptr ? std::atoi(rate) : 30000);
    } else {
        std::fprintf(stderr, "usage: %s rows N | load SECONDS\n", argv[0]);
        return 2;
    }
    return 0;
}
