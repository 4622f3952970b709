#pragma once
// The sound made when a client connects: a wave file played asynchronously, or four short
// rising tones when no file is set or it cannot be played. Without an audio device it is silent.

#include <QByteArray>
#include <QObject>
#include <QString>

class QAudioSink;
class QBuffer;
class QSoundEffect;

namespace lf::ui {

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

    Choice lastChoice_ = Choice::None;
    // Declared with or without sound support, so that every user of this header sees one layout.
    QSoundEffect* effect_ = nullptr;
    QAudioSink* sink_ = nullptr;
    QBuffer* tones_ = nullptr;
    bool playWhenReady_ = false;
};

}  // namespace lf::ui
