#pragma once

#include "platform/audioplayer.h"

#include <memory>

namespace game {

// What is playing, as the streamer sees it; the play bar reads it. Only the streamer writes it.
struct AudioStatus {
    bool IsPlaying = false;
    double _currentTime = 0.0;

    // Seconds; 0 while nothing plays, whatever the player last reported.
    double CurrentTime() const { return IsPlaying ? _currentTime : 0.0; }
    void SetCurrentTime(double seconds) { _currentTime = seconds; }
};

// The device's audio player, one call for each of its operations.
class AndroidAudioPlayer {
public:
    explicit AndroidAudioPlayer(std::unique_ptr<platform::AudioPlayer> player);

    void SetupAudio(const QString& url) { audioPlayer->Setup(url); }
    void PauseAudio() { audioPlayer->Pause(); }
    void ResumeAudio() { audioPlayer->Resume(); }
    void StopAudio() { audioPlayer->Stop(); }
    void ResetAudio() { audioPlayer->ResetToStart(); }
    // Milliseconds from the start of the preview.
    int GetCurrentPosition() { return audioPlayer->GetCurrentPosition(); }
    bool GetIsPlaying() { return audioPlayer->GetIsPlaying(); }
    // The preview plays without sound: no output device, or one that failed.
    bool GetIsSilent() { return audioPlayer->GetIsSilent(); }

private:
    std::unique_ptr<platform::AudioPlayer> audioPlayer;
};

// The game screen's way to the audio player.
class AudioManager {
public:
    explicit AudioManager(std::unique_ptr<platform::AudioPlayer> player)
        : _androidAudioPlayer(std::move(player)) {}

    void Setup(const QString& url) { _androidAudioPlayer.SetupAudio(url); }
    void Pause() { _androidAudioPlayer.PauseAudio(); }
    void Resume() { _androidAudioPlayer.ResumeAudio(); }
    void Stop() { _androidAudioPlayer.StopAudio(); }
    void Reset() { _androidAudioPlayer.ResetAudio(); }
    bool GetIsPlaying() { return _androidAudioPlayer.GetIsPlaying(); }
    int GetCurrentPosition() { return _androidAudioPlayer.GetCurrentPosition(); }
    bool GetIsSilent() { return _androidAudioPlayer.GetIsSilent(); }
    // Seconds.
    double GetPlaybackPosition() { return _androidAudioPlayer.GetCurrentPosition() / 1000.0; }

private:
    AndroidAudioPlayer _androidAudioPlayer;
};

}  // namespace game
