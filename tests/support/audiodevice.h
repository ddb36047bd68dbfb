#pragma once

#include "platform/audioplayer_qtmultimedia.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QString>

#include <ostream>

namespace testsupport {

// Why the device's output cannot be tried here; empty when it can. scripts/test starts a sound server with a
// null sink for the tests, so only a run outside it skips.
inline QString WhyNoDeviceOutput() {
    if (!QMediaDevices::audioOutputs().isEmpty()) return {};
    return QStringLiteral("no audio output device (no sound server: run the tests through scripts/test)");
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
