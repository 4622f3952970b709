#pragma once
// The small borderless window shown before the installer: it draws its picture step by step
// with the percentage done, then shows the word "Installation".

#include <QWidget>

#include "platform/ui_language.h"

class QTimer;

namespace lf::ui {

class InstallSplash : public QWidget {
    Q_OBJECT
public:
    explicit InstallSplash(UiLanguage language, QWidget* parent = nullptr);

    // Draws to the end, shows "Installation" for a moment and returns; the window then closes.
    void Run();
    int Percent() const { return percent_; }

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Step();

    UiLanguage language_;
    QTimer* timer_;
    int percent_ = 0;
    bool done_ = false;
};

}  // namespace lf::ui
