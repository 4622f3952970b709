#include "ui/common/connect_sound.h"

#include <QBuffer>
#include <QtMath>
#include <cstdint>

#include "ui/common/wave_file.h"

#ifdef LF_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#endif

namespace lf::ui {

namespace {

constexpr int kToneSampleRate = 22050;
constexpr int kToneMs = 50;
constexpr int kToneFrequencies[] = {900, 950, 1000, 1050};

bool IsBlank(const QString& text) {
    for (QChar c : text) {
        if (c != u' ' && c != u'\t') {
            return false;
        }
    }
    return true;
}

#ifdef LF_HAVE_MULTIMEDIA
QAudioFormat::SampleFormat FormatOf(WaveSound::Samples samples) {
    switch (samples) {
        case WaveSound::Samples::UInt8:
            return QAudioFormat::UInt8;
        case WaveSound::Samples::Int16:
            return QAudioFormat::Int16;
        case WaveSound::Samples::Int32:
            return QAudioFormat::Int32;
        case WaveSound::Samples::Float:
            return QAudioFormat::Float;
    }
    return QAudioFormat::Unknown;
}
#endif

}  // namespace

ConnectSound::ConnectSound(QObject* parent) : QObject(parent) {}

ConnectSound::~ConnectSound() {
#ifdef LF_HAVE_MULTIMEDIA
    if (sink_ != nullptr) {
        sink_->stop();
    }
#endif
}

QByteArray ConnectSound::ToneSamples(int sampleRate) {
    const int perTone = sampleRate * kToneMs / 1000;
    QByteArray samples;
    samples.reserve(perTone * 4 * 2);
    for (int frequency : kToneFrequencies) {
        for (int i = 0; i < perTone; ++i) {
            // A few samples of fade at both ends keep the tones from clicking.
            double fade = std::min({1.0, i / 64.0, (perTone - i) / 64.0});
            double value = std::sin(2 * M_PI * frequency * i / sampleRate) * fade * 0.4;
            auto sample = static_cast<int16_t>(value * 32767);
            samples.append(static_cast<char>(sample & 0xFF));
            samples.append(static_cast<char>((sample >> 8) & 0xFF));
        }
    }
    return samples;
}

void ConnectSound::Play(const QString& waveFile) {
    if (IsBlank(waveFile)) {
        PlayTones();
        return;
    }
    // Read whole before playing, so a file that is not a wave we can play gives the tones.
    const std::optional<WaveSound> sound = ReadWave(waveFile);
    if (!sound || !PlaySamples(*sound)) {
        PlayTones();
        return;
    }
    lastChoice_ = Choice::File;
}

void ConnectSound::PlayTones() {
    lastChoice_ = Choice::Tones;
    // Made once: under a stream of connections the sound starts up to a hundred times a second.
    static const WaveSound tones{WaveSound::Samples::Int16, kToneSampleRate, 1,
                                 ToneSamples(kToneSampleRate)};
    PlaySamples(tones);
}

bool ConnectSound::PlaySamples(const WaveSound& sound) {
#ifdef LF_HAVE_MULTIMEDIA
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return true;  // no audio device: silence, and no tones either
    }
    QAudioFormat format;
    format.setSampleRate(sound.sampleRate);
    format.setChannelCount(sound.channels);
    format.setSampleFormat(FormatOf(sound.samples));
    if (!device.isFormatSupported(format)) {
        return false;
    }
    // A new sound cuts the one still playing short.
    if (sink_ != nullptr) {
        sink_->stop();
        sink_->deleteLater();
        playing_->deleteLater();
    }
    playing_ = new QBuffer(this);
    playing_->setData(sound.data);
    playing_->open(QIODevice::ReadOnly);
    sink_ = new QAudioSink(device, format, this);
    connect(sink_, &QAudioSink::stateChanged, this, [sink = sink_](QAudio::State state) {
        if (state == QAudio::IdleState) {
            sink->stop();
        }
    });
    sink_->start(playing_);  // without a working output this ends in an error, silently
    return true;
#else
    (void)sound;
    return true;
#endif
}

}  // namespace lf::ui
