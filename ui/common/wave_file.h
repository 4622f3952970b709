#pragma once
// Reads a RIFF wave file (PCM 8, 16 or 32 bits, or 32-bit float) into samples the audio output
// plays as they are. Anything else is not playable here.

#include <QByteArray>
#include <QString>
#include <optional>

namespace lf::ui {

struct WaveSound {
    enum class Samples { UInt8, Int16, Int32, Float };
    Samples samples = Samples::Int16;
    int sampleRate = 0;
    int channels = 0;
    QByteArray data;
};

// Parses the bytes of a wave file; nothing when they are not a playable one.
std::optional<WaveSound> ParseWave(const QByteArray& bytes);
// Reads and parses a file (Qt resource paths included).
std::optional<WaveSound> ReadWave(const QString& path);

}  // namespace lf::ui
