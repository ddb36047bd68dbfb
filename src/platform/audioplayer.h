#pragma once

#include <QString>

#include <memory>

namespace platform {

// Plays one track's preview at a time, for the game's audio bridge. Main thread only.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    // Takes the preview in the local file at `url` (a path or a file: address) as the track, at the start
    // and not playing; replaces any earlier track. Previews are downloaded through the web requests first:
    // an http(s) address is refused, with a warning, and leaves no track.
    virtual void Setup(const QString& url) = 0;
    // Halts playback; the position is kept.
    virtual void Pause() = 0;
    // Starts playback, or continues from the kept position; after the end it plays again from the start.
    // Before the media is ready, playback starts once it is.
    virtual void Resume() = 0;
    // Halts playback, as before a new Setup or when leaving the game screen; the position is kept.
    virtual void Stop() = 0;
    // Halts playback and returns to the start: the position reads 0 and the next Resume plays from there.
    virtual void ResetToStart() = 0;
    // Milliseconds from the start of the track; it only moves forward until ResetToStart or a new Setup.
    virtual int GetCurrentPosition() const = 0;
    // True while sound is being played, or is to be as soon as the media is ready; false while halted, after
    // the end, and when the media cannot be played.
    virtual bool GetIsPlaying() const = 0;
    // True when the track plays without sound: there is no output device, or the one it played on failed.
    // The position still moves at real time.
    virtual bool GetIsSilent() const = 0;
};

// The player of the platform the app was built for. A machine without an audio output device still plays:
// silently (GetIsSilent), with the position moving at real time.
std::unique_ptr<AudioPlayer> CreateAudioPlayer();

}  // namespace platform
