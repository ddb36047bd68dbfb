#pragma once

#include "common/musicdata.h"
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "engine/ui/sprite.h"
#include "game/answersearch.h"
#include "game/audio.h"

#include <QtQml/qqmlregistration.h>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace shell {
class ScreenContext;
}

namespace game {

class GameController;

// Today's track of the chosen playlist and its snippet: draws (or restores) the track when the game screen
// opens, fetches its artwork, gives the preview to the audio player, then hands over to the controller.
// While the game runs it plays the preview from its start and stops it at the current snippet's length.
class SongStreamer : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the game screen's builder")

public:
    // The snippet of the first guess.
    static constexpr double INITIAL_DURATION = 1.0;
    static constexpr int HEADS_UP_TRACKS = 20;

    SongStreamer(std::unique_ptr<AudioManager> audioManager, shell::ScreenContext& context,
                 GameController* controller);

    const std::optional<MusicData::Track>& SelectedTrack() const { return _selectedTrack; }
    const engine::ui::Sprite& AlbumSprite() const { return _albumSprite; }
    const AudioStatus& GetAudioStatus() const { return _audioStatus; }

    void Play();
    void PlayIfNotPlaying();
    void Stop();
    void SetDuration(double newDuration) { _currentDuration = newDuration; }
    double CurrentDuration() const { return _currentDuration; }
    std::optional<MusicData::Track> SearchById(const QString& id) const;
    QList<MusicData::Track> SearchTracks(const QString& input, int limit) const;
    void PlayAgain();
    bool IsLoading() const { return _requestInProgress || !_songLoaded; }

    // Whether the track can be played and shown; when not, the playlist's cache entry is dropped so that the
    // next opening fetches it afresh.
    bool CheckValidTrack(const MusicData::Track* track);
    // The draw's seed of a playlist id: 32-bit FNV-1a over its UTF-16 code units (offset basis 2166136261,
    // prime 16777619), as a signed value. The same on every device and in every run.
    static qint32 PlaylistHash(const QString& playlistId);

    // Raised when the snippet starts or stops playing, and when it pauses for lost focus (false) and goes
    // on again (true).
    engine::Event<bool> OnPlayingChanged;
    // Raised once a game, the first time its snippet plays without sound.
    engine::Event<> OnSilent;

protected:
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    engine::Routine<> StartUpLoad();
    void GetSong();
    engine::Routine<> LoadSong();
    // Where the preview is downloaded to; empty when there is no folder for it.
    QString PreviewPath();
    void SetAlbumImage(const engine::ui::Sprite& image);
    void Abandon(const QString& title, const QString& body);
    void SetPlaying(bool playing);
    // The snippet limit, every frame while the snippet plays; a still screen needs no frames.
    engine::Routine<> WatchSnippet();
    void CheckSnippetLimit();
    void CheckSound();

    AudioStatus _audioStatus;
    // The downloaded preview's folder, removed with the screen; declared before the player, which may hold
    // the file open until it goes.
    std::unique_ptr<QTemporaryDir> _previewFolder;
    std::unique_ptr<AudioManager> _audioManager;
    shell::ScreenContext& _context;
    GameController* _controller;
    std::optional<MusicData::Track> _selectedTrack;
    MusicData::PlaylistPtr _playlistData;
    TrackSearchIndex _searchIndex;
    // Set while the start-up load or the audio preparation runs: playing is refused.
    bool _requestInProgress = false;
    bool _songLoaded = false;
    // The screen is on its way back to the menu: the load goes no further.
    bool _abandoned = false;
    // The player was paused because the application lost focus; the snippet still counts as playing.
    bool _pausedForFocus = false;
    bool _toldSilent = false;
    engine::RoutineHandle _watching;
    engine::ui::Sprite _albumSprite;
    double _currentDuration = INITIAL_DURATION;
};

}  // namespace game
