#pragma once
// SIGTERM, SIGINT and SIGHUP (logout, shutdown, a terminal closed, kill) reach the UI thread as
// a signal of this object, so that the program closes as its Exit does instead of dying.

#include <QObject>

class QSocketNotifier;

namespace lf::ui {

// One per process, created on the UI thread before the event loop runs.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    // On the UI thread, once for every signal that arrived.
    void received();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace lf::ui
