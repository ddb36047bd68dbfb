#pragma once

#include "platform/audioplayer.h"

#include <memory>

namespace platform {

// Where the desktop player's sound goes.
enum class AudioOutputChoice {
    // The audio output device when the machine has one, else the clock.
    Auto,
    // Always the media player's audio output; GStreamer plays into a null sink when there is no device.
    Device,
    // Silently, the position timed by a monotonic clock; the media is still loaded for its duration.
    Clock,
};

std::unique_ptr<AudioPlayer> CreateQtAudioPlayer(AudioOutputChoice choice);

}  // namespace platform
