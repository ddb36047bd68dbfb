/*
 * Takes over the device player and throws on null, so the forwarding methods need no check.
 */
#include "game/audio.h"

#include <stdexcept>

namespace game {

AndroidAudioPlayer::AndroidAudioPlayer(std::unique_ptr<platform::AudioPlayer> player)
    : audioPlayer(std::move(player)) {
    if (!audioPlayer) throw std::invalid_argument("The game screen needs an audio player");
}

}  // namespace game
