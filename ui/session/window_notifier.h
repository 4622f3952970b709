#pragma once
// The desktop program's UserNotifier: engine threads' messages become modal boxes owned by the
// main window, shown on the UI thread while the calling thread waits.

#include <QObject>
#include <QPointer>

#include "server/common/user_notifier.h"

namespace lf::ui {

class MainWindow;

class WindowNotifier : public QObject, public UserNotifier {
    Q_OBJECT
public:
    WindowNotifier() = default;

    // UI thread, once the window exists. Before that, and after it is gone, boxes have no owner.
    void SetWindow(MainWindow* window);

    // Any thread. Returns once the box has been closed.
    void Show(const Notice& notice) override;
    // Any thread; the window acts on the UI thread without the caller waiting.
    void FocusPortField() override;
    void ListeningChanged(bool listening) override;

private:
    void ShowHere(const Notice& notice);

    QPointer<MainWindow> window_;
};

}  // namespace lf::ui
