#pragma once

#include "platform/audioplayer.h"

#include <memory>

namespace platform {

// Where the desktop player's sound goes.
enum class AudioOutputChoice {
    // The default audio output device when the machine has one, else the clock.
    Auto,
    // Always the default audio output device; one that is missing or fails hands over to the clock.
    Device,
    // Silently, the position timed by a monotonic clock; the preview is still decoded for its length.
    Clock,
};

std::unique_ptr<AudioPlayer> CreateQtAudioPlayer(AudioOutputChoice choice);

}  // namespace platform
