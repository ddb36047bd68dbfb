#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace testsupport {

// Writes `seconds` of 16-bit mono PCM silence as a WAV file at `path`; false when it could not. Silent, so
// that a machine with speakers stays quiet while the tests play it.
inline bool WriteSilentWav(const QString& path, double seconds, int sampleRate = 22050) {
    const auto samples = static_cast<quint32>(seconds * sampleRate);
    const quint32 dataBytes = samples * 2;
    QByteArray wav;
    auto put16 = [&](quint16 value) {
        const quint16 little = qToLittleEndian(value);
        wav.append(reinterpret_cast<const char*>(&little), 2);
    };
    auto put32 = [&](quint32 value) {
        const quint32 little = qToLittleEndian(value);
        wav.append(reinterpret_cast<const char*>(&little), 4);
    };
    wav.append("RIFF", 4);
    put32(36 + dataBytes);
    wav.append("WAVEfmt ", 8);
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<quint32>(sampleRate));
    put32(static_cast<quint32>(sampleRate) * 2);
    put16(2);
    put16(16);
    wav.append("data", 4);
    put32(dataBytes);
    wav.append(QByteArray(static_cast<qsizetype>(dataBytes), '\0'));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

}  // namespace testsupport
