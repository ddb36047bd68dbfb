#pragma once

#include "platform/audioplayer_qtmultimedia.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QMediaDevices>
#include <QString>

#include <ostream>

namespace testsupport {

// Why the media player's own output cannot play here; empty when it can. Without a device only GStreamer,
// the default backend, plays (into a null sink): the FFmpeg one crashes.
inline QString WhyNoDeviceOutput() {
    if (!QMediaDevices::audioOutputs().isEmpty()) return {};
    const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
    if (backend.isEmpty() || backend == "gstreamer") return {};
    return QStringLiteral("no audio output device, and the %1 backend cannot play without one")
        .arg(QString::fromLatin1(backend));
}

}  // namespace testsupport

namespace platform {

// Names the test cases run on each choice.
inline void PrintTo(AudioOutputChoice choice, std::ostream* out) {
    *out << (choice == AudioOutputChoice::Auto     ? "Auto"
             : choice == AudioOutputChoice::Device ? "Device"
                                                   : "Clock");
}

}  // namespace platform
