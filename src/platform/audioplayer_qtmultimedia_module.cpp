// The entry of the module that holds the desktop audio player, loaded on the first game (platform::
// CreateAudioPlayer): Qt Multimedia and the sound libraries it brings are not loaded before then.
#include "platform/audioplayer_qtmultimedia.h"

extern "C" Q_DECL_EXPORT platform::AudioPlayer* TunefoxCreateAudioPlayer() {
    return platform::CreateQtAudioPlayer(platform::AudioOutputChoice::Auto).release();
}
