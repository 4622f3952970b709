// The main window's timers: what runs once after opening, its placement, and the connect sound.

#include <QTimer>

#include "ui/common/connect_sound.h"
#include "ui/common/message_box.h"
#include "ui/common/texts.h"
#include "ui/main_window/connection_view.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/window_placement.h"

namespace lf::ui {

namespace {

constexpr int kOnceDelayMs = 10;
constexpr int kSoundPollMs = 10;
// Polls without a sound to play before the poll rests until the list changes again.
constexpr int kSoundPollsBeforeRest = 100;

}  // namespace

void MainWindow::SetUpSound() {
    sound_ = new ConnectSound(this);
    soundPoll_ = new QTimer(this);
    connect(soundPoll_, &QTimer::timeout, this, &MainWindow::PollConnectSound);
    server_.TakeConnectSoundPending();  // a fresh start: nothing is pending
    soundPoll_->start(kSoundPollMs);
    // A client's row reaches the list right after its sound is asked for.
    connect(&list_->Model(), &ConnectionModel::changed, this, &MainWindow::WakeSoundPoll);
}

void MainWindow::ArmStartupTimers() {
    QTimer::singleShot(kOnceDelayMs, this, &MainWindow::RestoreWindow);
    if (settings_.autoStart != 0 || flags_.autoStart) {
        QTimer::singleShot(kOnceDelayMs, this, [this] {
            startingAutomatically_ = true;
            PressStart();
            startingAutomatically_ = false;
        });
    }
    if (settings_.firstRunDone == 0) {
        settings_.firstRunDone = 1;
        if (!flags_.anyOptionGiven || flags_.calledFromInstaller) {
            QTimer::singleShot(kOnceDelayMs, this, &MainWindow::ShowImportantNotice);
        }
    }
    // Armed last, so it fires after the others.
    QTimer::singleShot(kOnceDelayMs, this, [this] { openingDone_ = true; });
}

void MainWindow::RestoreWindow() {
    // The designed size is the smallest the window may become.
    setMinimumSize(size());
    // The stored rectangle includes the frame, whose size is known only once it is on.
    WhenFramed(*this, [this] { PlaceRestoredWindow(); });
}

void MainWindow::PlaceRestoredWindow() {
    placement_.MoveToStoredRect(*this, settings_.windowRect);
    if (settings_.windowMaximized != 0) {
        showMaximized();
    }
    layoutReady_ = true;
    // The list's scroll range follows its width, which is known once the window has its size.
    QTimer::singleShot(0, this, [this] {
        list_->SetHorizontalScrollPosition(static_cast<int>(settings_.logListScrollPosition));
    });
    if (settings_.startMinimized != 0 || flags_.startMinimized) {
        Minimise();
    }
}

void MainWindow::ShowImportantNotice() {
    ShowBox(this, {QMessageBox::Information, Text(texts::kImportantNoticeTitle, Language()),
                   Text(texts::kImportantNotice, Language()), QMessageBox::Ok});
}

void MainWindow::PollConnectSound() {
    if (server_.TakeConnectSoundPending()) {
        sound_->Play(QString::fromStdString(settings_.soundFile));
        soundIdlePolls_ = 0;
    } else if (++soundIdlePolls_ >= kSoundPollsBeforeRest) {
        soundPoll_->stop();  // an idle window should not wake a hundred times a second
    }
}

void MainWindow::WakeSoundPoll() {
    soundIdlePolls_ = 0;
    if (!soundPoll_->isActive()) {
        soundPoll_->start(kSoundPollMs);
        PollConnectSound();
    }
}

}  // namespace lf::ui
