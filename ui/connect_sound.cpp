/*
 * Plays a chosen wave file through a QSoundEffect made on first use, and falls back to generated
 * tones when the path is blank, is not a file, or the effect reports an error. The tones are
 * synthesised once into a buffer and replayed through a new QAudioSink on each play, after the
 * previous sink is stopped and released. Without multimedia support, Play only records which
 * choice it made.
 */
#include "ui/connect_sound.h"

#include <QBuffer>
#include <QFileInfo>
#include <QUrl>
#include <QtMath>
#include <cstdint>

#ifdef LF_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QSoundEffect>
#endif

namespace lf::ui {

namespace {

constexpr int kToneSampleRate = 22050;
constexpr int kToneMs = 50;
constexpr int kToneFrequencies[] = {900, 950, 1000, 1050};

// Only spaces and tabs count as blank; an empty text is blank as well.
bool IsBlank(const QString& text) {
    for (QChar c : text) {
        if (c != u' ' && c != u'\t') {
            return false;
        }
    }
    return true;
}

}  // namespace

ConnectSound::ConnectSound(QObject* parent) : QObject(parent) {}

ConnectSound::~ConnectSound() {
#ifdef LF_HAVE_MULTIMEDIA
    // Only a sink that reached the audio system is stopped.
    if (sink_ != nullptr && !sink_->isNull()) {
        sink_->stop();
    }
#endif
}

QByteArray ConnectSound::ToneSamples(int sampleRate) {
    // At 22050 Hz, 22050 * 50 / 1000 truncates to 1102 samples per tone, so 4408 samples or 8816
    // bytes in all.
    const int perTone = sampleRate * kToneMs / 1000;
    QByteArray samples;
    samples.reserve(perTone * 4 * 2);
    for (int frequency : kToneFrequencies) {
        for (int i = 0; i < perTone; ++i) {
            // A few samples of fade at both ends keep the tones from clicking.
            double fade = std::min({1.0, i / 64.0, (perTone - i) / 64.0});
            double value = std::sin(2 * M_PI * frequency * i / sampleRate) * fade * 0.4;
            // Four tenths of full scale, written low byte first as 16-bit little-endian samples.
            auto sample = static_cast<int16_t>(value * 32767);
            samples.append(static_cast<char>(sample & 0xFF));
            samples.append(static_cast<char>((sample >> 8) & 0xFF));
        }
    }
    return samples;
}

void ConnectSound::Play(const QString& waveFile) {
    if (IsBlank(waveFile) || !QFileInfo(waveFile).isFile()) {
        PlayTones();
        return;
    }
    lastChoice_ = Choice::File;
#ifdef LF_HAVE_MULTIMEDIA
    const QUrl source = QUrl::fromLocalFile(waveFile);
    if (effect_ == nullptr) {
        effect_ = new QSoundEffect(this);
        // Connected once, when the effect is made, so an error on any later source also falls back
        // to tones.
        connect(effect_, &QSoundEffect::statusChanged, this, [this] {
            if (effect_->status() == QSoundEffect::Error) {
                PlayTones();
            } else if (effect_->status() == QSoundEffect::Ready && playWhenReady_) {
                playWhenReady_ = false;
                effect_->play();
            }
        });
    }
    // An already loaded source replays without reloading, and one already known to fail goes
    // straight to tones.
    if (effect_->source() == source && effect_->status() == QSoundEffect::Ready) {
        effect_->play();
        return;
    }
    if (effect_->source() == source && effect_->status() == QSoundEffect::Error) {
        PlayTones();
        return;
    }
    // Loading is asynchronous: play once it is ready.
    playWhenReady_ = true;
    effect_->setSource(source);
#endif
}

void ConnectSound::PlayTones() {
    lastChoice_ = Choice::Tones;
#ifdef LF_HAVE_MULTIMEDIA
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return;
    }
    QAudioFormat format;
    format.setSampleRate(kToneSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        return;
    }
    // Each play gets a fresh sink, and the old one is stopped and deleted through the event loop.
    if (sink_ != nullptr) {
        if (!sink_->isNull()) {
            sink_->stop();
        }
        sink_->deleteLater();
        sink_ = nullptr;
    }
    if (tones_ == nullptr) {
        tones_ = new QBuffer(this);
        tones_->setData(ToneSamples(kToneSampleRate));
        tones_->open(QIODevice::ReadOnly);
    }
    // Rewinding makes every play start at the first sample of the shared buffer.
    tones_->seek(0);
    sink_ = new QAudioSink(device, format, this);
    if (sink_->isNull()) {
        return;  // the audio system could not be reached: silence, no message
    }
    // The lambda captures this sink rather than sink_, so an older sink's idle signal never stops
    // its replacement; idle means the buffer has drained.
    connect(sink_, &QAudioSink::stateChanged, this, [sink = sink_](QAudio::State state) {
        if (state == QAudio::IdleState) {
            sink->stop();
        }
    });
    sink_->start(tones_);  // without a working output this ends in an error, silently
#endif
}

}  // namespace lf::ui
