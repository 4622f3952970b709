#pragma once
// The sound made when a client connects: a wave file played asynchronously, or four short
// rising tones when no file is set or it cannot be played. Without an audio device it is silent.

#include <QByteArray>
#include <QObject>
#include <QString>

class QAudioSink;
class QBuffer;

namespace lf::ui {

struct WaveSound;

class ConnectSound : public QObject {
    Q_OBJECT
public:
    explicit ConnectSound(QObject* parent = nullptr);
    ~ConnectSound() override;

    // UI thread. Returns at once; the sound plays in the background.
    void Play(const QString& waveFile);

    // 900, 950, 1000 and 1050 Hz, 50 ms each: 16-bit signed mono samples.
    static QByteArray ToneSamples(int sampleRate);

    // What the last Play chose, for tests.
    enum class Choice { None, File, Tones };
    Choice LastChoice() const { return lastChoice_; }

private:
    void PlayTones();
    // False when the audio output cannot take these samples.
    bool PlaySamples(const WaveSound& sound);

    Choice lastChoice_ = Choice::None;
    // Declared with or without sound support, so that every user of this header sees one layout.
    QAudioSink* sink_ = nullptr;
    QBuffer* playing_ = nullptr;
};

}  // namespace lf::ui
