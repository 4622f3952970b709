#include "ui/common/wave_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace lf::ui {

namespace {

constexpr qint64 kLargestWave = 64 * 1024 * 1024;  // a connect sound, not a symphony
constexpr quint16 kPcm = 1;
constexpr quint16 kFloat = 3;
constexpr quint16 kExtensible = 0xFFFE;

quint16 Word(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 Long(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The sample kind for a format tag and sample width; nothing for what we cannot play.
std::optional<WaveSound::Samples> SampleKind(quint16 tag, quint16 bits) {
    if (tag == kPcm) {
        switch (bits) {
            case 8:
                return WaveSound::Samples::UInt8;
            case 16:
                return WaveSound::Samples::Int16;
            case 32:
                return WaveSound::Samples::Int32;
            default:
                return std::nullopt;
        }
    }
    if (tag == kFloat && bits == 32) {
        return WaveSound::Samples::Float;
    }
    return std::nullopt;
}

}  // namespace

std::optional<WaveSound> ParseWave(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::optional<WaveSound::Samples> kind;
    WaveSound sound;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = Long(bytes, at + 4);
        const qsizetype body = at + 8;
        if (body + size > bytes.size()) {
            return std::nullopt;  // cut short
        }
        if (id == "fmt " && size >= 16) {
            quint16 tag = Word(bytes, body);
            if (tag == kExtensible && size >= 26) {
                tag = Word(bytes, body + 24);  // the sub-format's first two bytes
            }
            sound.channels = Word(bytes, body + 2);
            sound.sampleRate = static_cast<int>(Long(bytes, body + 4));
            kind = SampleKind(tag, Word(bytes, body + 14));
        } else if (id == "data") {
            sound.data = bytes.mid(body, size);
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    const bool sane = sound.channels >= 1 && sound.channels <= 8 && sound.sampleRate >= 1000 &&
                      sound.sampleRate <= 384000;
    if (!kind || !sane || sound.data.isEmpty()) {
        return std::nullopt;
    }
    sound.samples = *kind;
    return sound;
}

std::optional<WaveSound> ReadWave(const QString& path) {
    // A FIFO, a device or a huge file would hold the UI thread on open or read.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kLargestWave) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Bounded even when the file was swapped after the look at it.
    return ParseWave(file.read(kLargestWave + 1));
}

}  // namespace lf::ui
