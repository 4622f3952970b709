// The connect sound heard through an audio server: started by with_pulse.sh, which gives the
// program a PulseAudio null sink (LF_PULSE_SINK) whose monitor this test records. Without one
// only the choices are checked.

#include <sys/stat.h>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <functional>

#include "app/settings_record.h"
#include "ui/common/connect_sound.h"
#include "ui/common/wave_file.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

QString Sink() {
    return QString::fromLocal8Bit(qgetenv("LF_PULSE_SINK"));
}

// The sample formats of the playback streams the audio server had while `play` ran and for a
// while after ("s16le 1ch 22050Hz"): each one is a sound that was really played.
QSet<QString> StreamsWhile(const std::function<void()>& play, int watchMs = 800) {
    QSet<QString> seen;
    play();
    QElapsedTimer watching;
    watching.start();
    while (watching.elapsed() < watchMs) {
        QProcess list;
        list.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                             QStringLiteral("sink-inputs")});
        list.waitForFinished(2000);
        for (const QString& line :
             QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n')) {
            const QStringList fields = line.split('\t');
            if (fields.size() >= 5) {
                seen.insert(fields[4]);
            }
        }
        QTest::qWait(10);
    }
    return seen;
}

const QString kToneStream = QStringLiteral("s16le 1ch 22050Hz");

}  // namespace

class ConnectSoundTest : public QObject {
    Q_OBJECT
private slots:
    void tonesAreFourRisingFiftyMillisecondTones();
    void blankAndUnplayableGiveTheTones_data();
    void blankAndUnplayableGiveTheTones();
    void aWaveFilePlaysWithoutBlocking();
    void theBuiltInDefaultPlays();
    void waveParsing();

private:
    test::Sandbox sandbox_;
};

void ConnectSoundTest::tonesAreFourRisingFiftyMillisecondTones() {
    const QByteArray samples = ConnectSound::ToneSamples(8000);
    QCOMPARE(samples.size(), 4 * 400 * 2);  // four tones of 50 ms, 16-bit
    // Zero crossings per tone rise with the frequency: 900, 950, 1000, 1050 Hz.
    int previous = 0;
    for (int tone = 0; tone < 4; ++tone) {
        int crossings = 0;
        for (int i = 1; i < 400; ++i) {
            auto at = [&](int n) {
                const int offset = (tone * 400 + n) * 2;
                return static_cast<int16_t>(static_cast<uint8_t>(samples[offset]) |
                                            (static_cast<uint8_t>(samples[offset + 1]) << 8));
            };
            crossings += (at(i - 1) < 0) != (at(i) < 0);
        }
        QVERIFY2(crossings >= previous, qPrintable(QString::number(tone)));
        QVERIFY(std::abs(crossings - (900 + 50 * tone) / 10) <= 3);
        previous = crossings;
    }
}

void ConnectSoundTest::blankAndUnplayableGiveTheTones_data() {
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<QString>("name");
    QTest::newRow("blank path") << QByteArray() << QString(" \t");
    QTest::newRow("missing file") << QByteArray() << QString("missing.wav");
    QTest::newRow("text named .wav") << QByteArray("not a sound") << QString("text.wav");
    QTest::newRow("truncated wave")
        << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << QString("short.wav");
    QTest::newRow("a format of its own")
        << QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0", 14) << QString("sound.oga");
    // Files that would hold the UI thread on open or read.
    QTest::newRow("a FIFO nobody writes to") << QByteArray("fifo") << QString("pipe.wav");
    QTest::newRow("an endless device") << QByteArray() << QString("/dev/zero");
    QTest::newRow("larger than the largest wave") << QByteArray("huge") << QString("huge.wav");
}

void ConnectSoundTest::blankAndUnplayableGiveTheTones() {
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QString path = name;
    if (content == "fifo") {
        path = sandbox_.Path() + "/" + name;
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (content == "huge") {
        path = sandbox_.Path() + "/" + name;
        QVERIFY(test::WriteToneWave(path));
        QVERIFY(QFile::resize(path, qint64{65} * 1024 * 1024));  // sparse: no disk is spent
    } else if (!name.trimmed().isEmpty() && !name.startsWith('/')) {
        path = sandbox_.Path() + "/" + name;
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
    }
    ConnectSound sound;
    if (Sink().isEmpty()) {
        sound.Play(path);
        QCOMPARE(sound.LastChoice(), ConnectSound::Choice::Tones);
        return;
    }
    const QSet<QString> streams = StreamsWhile([&] { sound.Play(path); });
    QCOMPARE(sound.LastChoice(), ConnectSound::Choice::Tones);
    QCOMPARE(streams, QSet<QString>{kToneStream});
}

void ConnectSoundTest::aWaveFilePlaysWithoutBlocking() {
    const QString wave = sandbox_.Path() + "/tones.wav";
    QVERIFY(test::WriteToneWave(wave, 16000, 2, 25));  // 5 s of sound
    ConnectSound sound;
    QElapsedTimer call;
    qint64 callMs = 0;
    auto play = [&] {
        call.start();
        sound.Play(wave);
        callMs = call.elapsed();
    };
    if (Sink().isEmpty()) {
        play();
    } else {
        // The file's own format: the file itself is played, not the tones.
        QCOMPARE(StreamsWhile(play), QSet<QString>{QStringLiteral("s16le 2ch 16000Hz")});
    }
    // A Play that waited for the sound would take its 5 s. The first Play also starts the audio
    // back-end, which under a sanitizer on a busy machine has taken most of a second.
    QVERIFY2(callMs < 2500, qPrintable(QString::number(callMs)));
    QCOMPARE(sound.LastChoice(), ConnectSound::Choice::File);
}

void ConnectSoundTest::theBuiltInDefaultPlays() {
    ConnectSound sound;
    const QString builtIn = QString::fromLatin1(kBuiltInSoundFile);
    if (Sink().isEmpty()) {
        sound.Play(builtIn);
    } else {
        QCOMPARE(StreamsWhile([&] { sound.Play(builtIn); }),
                 QSet<QString>{QStringLiteral("s16le 1ch 44100Hz")});
    }
    QCOMPARE(sound.LastChoice(), ConnectSound::Choice::File);
}

namespace {

// A wave file's bytes: a format chunk with these fields, then a data chunk.
QByteArray Wave(quint16 tag, quint16 channels, quint32 rate, quint16 bits, QByteArray data,
                quint32 fmtSize = 16) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF\0\0\0\0WAVEfmt ", 16);
    out << fmtSize << quint16(fmtSize > 16 ? 0xFFFE : tag) << channels << rate
        << quint32(rate * channels * bits / 8) << quint16(channels * bits / 8) << bits;
    if (fmtSize > 16) {
        out << quint16(fmtSize - 18) << bits << quint32(0) << tag;
        out.writeRawData(QByteArray(fmtSize - 26, 0).constData(), int(fmtSize - 26));
    }
    out.writeRawData("LIST\x03\0\0\0abc\0", 12);  // odd-sized chunk, padded
    out.writeRawData("data", 4);
    out << quint32(data.size());
    out.writeRawData(data.constData(), int(data.size()));
    return bytes;
}

}  // namespace

void ConnectSoundTest::waveParsing() {
    const QByteArray four(4, 1);
    struct Case {
        const char* description;
        QByteArray bytes;
        bool playable;
        WaveSound::Samples samples;
    };
    const Case cases[] = {
        {"16-bit PCM", Wave(1, 2, 44100, 16, four), true, WaveSound::Samples::Int16},
        {"8-bit PCM", Wave(1, 1, 8000, 8, four), true, WaveSound::Samples::UInt8},
        {"32-bit float", Wave(3, 1, 48000, 32, four), true, WaveSound::Samples::Float},
        {"extensible 16-bit", Wave(1, 2, 44100, 16, four, 40), true, WaveSound::Samples::Int16},
        {"24-bit PCM", Wave(1, 2, 44100, 24, QByteArray(6, 1)), false, {}},
        {"compressed", Wave(2, 1, 8000, 4, four), false, {}},
        {"no samples", Wave(1, 1, 8000, 16, QByteArray()), false, {}},
        {"no channels", Wave(1, 0, 8000, 16, four), false, {}},
        {"cut short", Wave(1, 1, 8000, 16, four).chopped(2), false, {}},
        {"not RIFF", QByteArray("OggS").repeated(20), false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<WaveSound> sound = ParseWave(c.bytes);
        QVERIFY2(sound.has_value() == c.playable, c.description);
        if (sound) {
            QVERIFY2(sound->samples == c.samples, c.description);
            QCOMPARE(sound->data, four);
        }
    }
}

QTEST_MAIN(ConnectSoundTest)
#include "connect_sound_test.moc"
