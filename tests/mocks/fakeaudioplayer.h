#pragma once

#include "platform/audioplayer.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace mocks {

// A player whose media is ready at once: the commands take effect inside the call and are kept by name
// ("Setup", "Pause", "Resume", "Stop", "ResetToStart"), in order. The position moves only when the test
// calls Advance().
class FakeAudioPlayer : public platform::AudioPlayer {
public:
    void Setup(const QString& url) override {
        calls << QStringLiteral("Setup");
        urls << url;
        position = 0;
        playing = false;
    }
    void Pause() override {
        calls << QStringLiteral("Pause");
        playing = false;
    }
    void Resume() override {
        calls << QStringLiteral("Resume");
        if (Ended()) position = 0;
        playing = true;
    }
    void Stop() override {
        calls << QStringLiteral("Stop");
        playing = false;
    }
    void ResetToStart() override {
        calls << QStringLiteral("ResetToStart");
        playing = false;
        position = 0;
    }
    int GetCurrentPosition() const override { return position; }
    bool GetIsPlaying() const override { return playing; }
    bool GetIsSilent() const override { return silent; }

    // Moves a playing track on by `ms`; it ends, not playing, at `duration` when that is set.
    void Advance(int ms) {
        if (!playing) return;
        position += ms;
        if (Ended()) {
            position = duration;
            playing = false;
        }
    }

    QStringList calls;
    // The address of every Setup, in order.
    QStringList urls;
    int position = 0;
    bool playing = false;
    bool silent = false;
    // 0: the track has no end.
    int duration = 0;

private:
    bool Ended() const { return duration > 0 && position >= duration; }
};

}  // namespace mocks
