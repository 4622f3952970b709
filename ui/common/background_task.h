#pragma once
// Work that may block (name look-ups) runs on a thread of its own; its result comes back to the
// UI thread, where it is used only if the window that asked still exists.

#include <QApplication>
#include <QPointer>
#include <functional>
#include <thread>

namespace lf::ui {

// Called on the UI thread; `done` runs there later, never when `owner` is gone by then.
template <typename Result>
void RunInBackground(QObject* owner, std::function<Result()> work,
                     std::function<void(const Result&)> done) {
    QPointer<QObject> guard(owner);
    std::thread([guard, work = std::move(work), done = std::move(done)] {
        Result result = work();
        QMetaObject::invokeMethod(
            qApp,
            [guard, done, result] {
                if (guard != nullptr) {
                    done(result);
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace lf::ui
