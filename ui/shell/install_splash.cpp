/*
 * Shows a borderless, centred splash that fills in a night picture while counting a percentage up
 * to 100, then shows one large word and signals that it is finished. The constructor wires a
 * repeating timer to Step. Run shows the window, starts that timer and blocks in a nested event
 * loop until finished is emitted. Step raises percent_ and then sets done_, and paintEvent draws
 * from those two fields alone, so every repaint reflects the current step.
 */
#include "ui/shell/install_splash.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include "ui/common/application_icon.h"
#include "ui/shell/shell_texts.h"

namespace lf::ui {
namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 240;
// At 5 percent per 25 ms tick, 20 ticks reach 100 and the 21st stops the timer, so drawing takes
// about 525 ms before the word shows for 900 ms.
constexpr int kStepPercent = 5;
constexpr int kStepMs = 25;
constexpr int kWordMs = 900;

}  // namespace

InstallSplash::InstallSplash(UiLanguage language, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      language_(language),
      timer_(new QTimer(this)) {
    setFixedSize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // rect() is in local coordinates, so subtracting its centre from the screen's centre puts
        // the window's centre on the screen's centre; with no primary screen the position is left
        // to Qt.
        move(screen->geometry().center() - rect().center());
    }
    timer_->setInterval(kStepMs);
    connect(timer_, &QTimer::timeout, this, &InstallSplash::Step);
}

void InstallSplash::Run() {
    QEventLoop loop;
    // finished comes from a single-shot timer that Step starts only after exec is running, so the
    // loop cannot miss the signal.
    connect(this, &InstallSplash::finished, &loop, &QEventLoop::quit);
    show();
    timer_->start();
    loop.exec();
    close();
}

void InstallSplash::Step() {
    if (percent_ < 100) {
        percent_ = qMin(100, percent_ + kStepPercent);
        update();
        return;
    }
    timer_->stop();
    done_ = true;
    update();
    QTimer::singleShot(kWordMs, this, &InstallSplash::finished);
}

void InstallSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A night field: the sky fills in from the top as the picture is rendered.
    painter.fillRect(rect(), QColor(12, 22, 40));
    // The sky's height follows the percentage, for example 240 * 40 / 100 = 96 pixels at 40
    // percent.
    const int drawn = kHeight * percent_ / 100;
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, QColor(20, 40, 90));
    sky.setColorAt(0.7, QColor(60, 70, 120));
    sky.setColorAt(1.0, QColor(0, 80, 0));
    painter.fillRect(0, 0, kWidth, drawn, sky);
    // One light per 4 percent, so 25 at 100 percent; the positions come from fixed multipliers, so
    // light i stays put between repaints, for example i = 5 gives x = 485 % 420 = 65 and y = 200 -
    // 265 % 90 = 115.
    for (int i = 0; i < percent_ / 4; ++i) {
        const int x = (i * 97) % kWidth;
        const int y = kHeight - 40 - (i * 53) % 90;
        QRadialGradient glow(x, y, 10);
        glow.setColorAt(0, QColor(255, 220, 120, 220));
        glow.setColorAt(1, QColor(255, 220, 120, 0));
        painter.setBrush(glow);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(x, y), 10, 10);
    }
    painter.drawPixmap(kWidth / 2 - 32, 24, ApplicationIcon().pixmap(64, 64));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // Once done, only the big word is drawn and the percentage text is skipped.
    if (done_) {
        font.setPointSize(26);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 100, kWidth, 80), Qt::AlignCenter,
                         Text(texts::kInstallation, language_));
        return;
    }
    font.setPointSize(11);
    painter.setFont(font);
    painter.drawText(QRect(0, 110, kWidth, 60), Qt::AlignCenter,
                     Text(texts::kRendering, language_).arg(percent_));
}

}  // namespace lf::ui
