#include "game/songstreamer.h"

#include "common/utilities.h"
#include "engine/log.h"
#include "game/gamecontroller.h"
#include "music/musicmanager.h"
#include "platform/webrequest.h"
#include "saves/dailyprogresssave.h"
#include "saves/playlistssave.h"
#include "shell/gamemanager.h"

namespace game {

SongStreamer::SongStreamer(std::unique_ptr<AudioManager> audioManager, shell::GameManager* manager,
                           GameController* controller)
    : _audioManager(std::move(audioManager)), _manager(manager), _controller(controller) {
    Q_ASSERT(_audioManager && _manager && _controller);
}

qint32 SongStreamer::PlaylistHash(const QString& playlistId) {
    quint32 hash = 2166136261u;
    for (const QChar unit : playlistId) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return static_cast<qint32>(hash);
}

void SongStreamer::Start() {
    StartRoutine(StartUpLoad());
}

engine::Routine<> SongStreamer::StartUpLoad() {
    _requestInProgress = true;
    _songLoaded = false;
    const QString playlistId = _manager->PlaylistId();
    const std::optional<Saves::PlaylistData> entry = shell::GameManager::Playlists().GetPlaylist(playlistId);
    _playlistData = entry ? entry->PlaylistResponse : nullptr;
    const qsizetype length = _playlistData ? _playlistData->length().value_or(0) : 0;
    if (length == 0) {
        _manager->ShowModalWindow(
            QStringLiteral("No Valid Songs"),
            QStringLiteral(
                "We're sorry but we were unable to find any songs in this playlist with a valid 30 second "
                "preview. Try adding songs to the playlist or try another playlist."),
            nullptr, true, QStringLiteral("Confirm"), 0);
        _manager->LoadMenu();
        engine::Log::Error(QStringLiteral("There are NO valid songs in ") +
                           (_playlistData ? _playlistData->name : QString()));
        co_return;
    }
    const QString name = _playlistData->name;
    if (length <= HEADS_UP_TRACKS) {
        _manager->ShowModalWindow(
            QStringLiteral("Heads Up!"),
            QStringLiteral("Looks like only %1 songs in this playlist has a valid 30 second "
                           "preview. For the best experience try adding more songs to the "
                           "playlist.")
                .arg(length),
            nullptr, true, QStringLiteral("Confirm"), 0);
        engine::Log::Info(QStringLiteral("Only %1 valid songs in %2").arg(QString::number(length), name));
    }
    _searchIndex = TrackSearchIndex(*_playlistData->tracks);
    _selectedTrack.reset();
    GetSong();
    if (!_selectedTrack) {
        // The draw gives the same track all day: drawing again would loop, so the player goes back.
        Abandon(
            QStringLiteral("Track Unavailable"),
            QStringLiteral("Today's track of this playlist can't be played right now. Please try again later "
                           "or try another playlist."));
        co_return;
    }
    auto prepare = LoadSong();
    co_await std::move(prepare);
    _controller->Loaded();
}

void SongStreamer::GetSong() {
    const QString playlistId = _manager->PlaylistId();
    const Saves::GameDataPtr game = shell::GameManager::DailyProgress().GetGame(playlistId);
    const QList<MusicData::Track>& tracks = *_playlistData->tracks;
    if (game->SongId.isEmpty()) {
        const qint32 seed = static_cast<qint32>(static_cast<quint32>(PlaylistHash(playlistId)) +
                                                static_cast<quint32>(game->Plays) * 100u);
        const int index = Utilities::GetSeededRandom(seed, static_cast<int>(tracks.size()));
        if (CheckValidTrack(&tracks[index])) {
            _selectedTrack = tracks[index];
        } else {
            engine::Log::Error(QStringLiteral("Invalid Track"));
        }
    } else {
        const auto found = std::find_if(tracks.cbegin(), tracks.cend(), [&](const MusicData::Track& track) {
            return track.id == game->SongId;
        });
        if (found != tracks.cend() && CheckValidTrack(&*found)) {
            _selectedTrack = *found;
        } else {
            engine::Log::Error(QStringLiteral("Invalid Track"));
        }
    }
    _requestInProgress = false;
}

bool SongStreamer::CheckValidTrack(const MusicData::Track* track) {
    auto invalid = [] {
        if (auto* manager = shell::GameManager::Instance())
            shell::GameManager::Playlists().Remove(manager->PlaylistId());
        return false;
    };
    if (!track) {
        engine::Log::Error(QStringLiteral("There was an issue loading the track!"));
        return invalid();
    }
    const QString firstArtist =
        track->artists && !track->artists->isEmpty() ? track->artists->first() : QString();
    const QString details = firstArtist + QStringLiteral(" - ") + track->name + QStringLiteral(" - ") +
                            track->id + QStringLiteral(" - ") +
                            platform::LoggableAddress(QUrl(track->preview_url));
    if (track->preview_url.isEmpty()) {
        engine::Log::Error(QStringLiteral("There was an issue loading the track! ") + details);
        return invalid();
    }
    if (track->image.isEmpty()) {
        engine::Log::Error(QStringLiteral("There was an issue loading the album image! ") + details);
        return invalid();
    }
    engine::Log::Info(details);
    return true;
}

engine::Routine<> SongStreamer::LoadSong() {
    _requestInProgress = true;
    if (MusicManager* music = _manager->GetMusicManager()) {
        StartRoutine(music->LoadImage(_selectedTrack->image,
                                      [this](engine::ui::Sprite image) { SetAlbumImage(image); }));
    }
    co_await engine::NextFrame();
    _audioManager->Stop();
    _audioManager->Setup(_selectedTrack->preview_url);
    _requestInProgress = false;
    _songLoaded = true;
}

void SongStreamer::SetAlbumImage(const engine::ui::Sprite& image) {
    if (image.IsNull()) {
        Abandon(QStringLiteral("Issue Loading Album"),
                QStringLiteral("An error occured when loading today's track. Please try again."));
        return;
    }
    _albumSprite = image;
    _controller->UpdateAlbumArt(image);
}

void SongStreamer::Abandon(const QString& title, const QString& body) {
    shell::GameManager::Playlists().Remove(_manager->PlaylistId());
    _manager->ShowModalWindow(title, body, nullptr, true, QStringLiteral("Confirm"), 0);
    Stop();
    _manager->LoadMenu();
}

void SongStreamer::SetPlaying(bool playing) {
    if (_audioStatus.IsPlaying == playing) return;
    _audioStatus.IsPlaying = playing;
    if (playing && !_watching.IsRunning()) _watching = StartRoutine(WatchSnippet());
    OnPlayingChanged.Raise(playing);
}

void SongStreamer::Play() {
    if (IsLoading()) return;
    if (_audioStatus.IsPlaying) {
        _audioManager->Reset();
        SetPlaying(false);
    } else {
        _audioManager->Resume();
        SetPlaying(true);
    }
}

void SongStreamer::PlayIfNotPlaying() {
    if (IsLoading() || _audioStatus.IsPlaying) return;
    _audioManager->Resume();
    SetPlaying(true);
}

void SongStreamer::Stop() {
    if (IsLoading() || !_audioStatus.IsPlaying) return;
    _audioManager->Stop();
    SetPlaying(false);
}

std::optional<MusicData::Track> SongStreamer::SearchById(const QString& id) const {
    if (!_playlistData || !_playlistData->tracks) return std::nullopt;
    for (const MusicData::Track& track : *_playlistData->tracks) {
        if (track.id == id) return track;
    }
    return std::nullopt;
}

QList<MusicData::Track> SongStreamer::SearchTracks(const QString& input, int limit) const {
    QList<MusicData::Track> found;
    if (!_playlistData || !_playlistData->tracks) return found;
    const QList<MusicData::Track>& tracks = *_playlistData->tracks;
    for (const qsizetype index : _searchIndex.Search(input, limit)) found.append(tracks[index]);
    return found;
}

void SongStreamer::PlayAgain() {
    shell::GameManager::DailyProgress().PlayAgain(_manager->PlaylistId());
    _manager->LoadGame(_manager->Playlist());
}

engine::Routine<> SongStreamer::WatchSnippet() {
    while (_audioStatus.IsPlaying) {
        co_await engine::NextFrame();
        CheckSnippetLimit();
    }
}

void SongStreamer::CheckSnippetLimit() {
    if (!_audioStatus.IsPlaying) return;
    _audioStatus.SetCurrentTime(_audioManager->GetCurrentPosition() / 1000.0);
    if (_currentDuration <= _audioStatus._currentTime || !_audioManager->GetIsPlaying()) {
        _audioManager->Reset();
        SetPlaying(false);
    }
}

void SongStreamer::OnApplicationFocus(bool hasFocus) {
    if (!_audioStatus.IsPlaying) return;
    if (!hasFocus) {
        if (_audioManager->GetIsPlaying()) _audioManager->Pause();
    } else if (!_audioManager->GetIsPlaying()) {
        _audioManager->Resume();
    }
}

}  // namespace game
