/*
 * Chooses the track for the open playlist, downloads its preview to a temporary file and plays it
 * up to the current time limit. Start launches StartUpLoad, which runs GetSong and then LoadSong,
 * and tells the controller only once the clip is set up. Failures after the playlist is found to
 * have tracks end in Abandon, which sends the player back to the menu. From then on playback
 * changes pass through SetPlaying, which raises OnPlayingChanged and starts WatchSnippet to check
 * the limit frame by frame. A pause for lost focus is tracked apart from IsPlaying, in
 * _pausedForFocus.
 */
#include "game/songstreamer.h"

#include "common/utilities.h"
#include "engine/log.h"
#include "game/gamecontroller.h"
#include "music/musicmanager.h"
#include "platform/webrequest.h"
#include "saves/dailyprogresssave.h"
#include "saves/playlistssave.h"
#include "shell/screencontext.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <utility>

namespace game {

namespace {

const QString TRACK_UNAVAILABLE = QStringLiteral(
    "Today's track of this playlist can't be played right now. Please try again later or try another "
    "playlist.");

}  // namespace

SongStreamer::SongStreamer(std::unique_ptr<AudioManager> audioManager, shell::ScreenContext& context,
                           GameController* controller)
    : _audioManager(std::move(audioManager)), _context(context), _controller(controller) {
    Q_ASSERT(_audioManager && _controller);
}

// FNV-1a in 32 bits, taken over UTF-16 units instead of bytes. The result feeds the seed in
// GetSong, so any change here changes which track a playlist draws. The arithmetic is unsigned
// because it is meant to wrap; an empty id gives the start value, -2128831035 as a signed number.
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
    const QString playlistId = _context.GetNavigator().PlaylistId();
    const std::optional<Saves::PlaylistData> entry = _context.Playlists().GetPlaylist(playlistId);
    _playlistData = entry ? entry->PlaylistResponse : nullptr;
    // An unknown playlist, one without a response and one without a length all count as 0, so the
    // branch below handles them together. Past it, tracks is dereferenced without a further check.
    const qsizetype length = _playlistData ? _playlistData->length().value_or(0) : 0;
    if (length == 0) {
        _context.GetDialogs().ShowModalWindow(
            QStringLiteral("No Valid Songs"),
            QStringLiteral(
                "We're sorry but we were unable to find any songs in this playlist with a valid 30 second "
                "preview. Try adding songs to the playlist or try another playlist."),
            nullptr, true, QStringLiteral("Confirm"), 0);
        _context.GetNavigator().LoadMenu();
        engine::Log::Error(QStringLiteral("There are NO valid songs in ") +
                               (_playlistData ? _playlistData->name : QString()),
                           lcGame());
        co_return;
    }
    const QString name = _playlistData->name;
    if (length <= HEADS_UP_TRACKS) {
        _context.GetDialogs().ShowModalWindow(
            QStringLiteral("Heads Up!"),
            QStringLiteral("Looks like only %1 songs in this playlist has a valid 30 second "
                           "preview. For the best experience try adding more songs to the "
                           "playlist.")
                .arg(length),
            nullptr, true, QStringLiteral("Confirm"), 0);
        engine::Log::Info(QStringLiteral("Only %1 valid songs in %2").arg(QString::number(length), name),
                          lcGame());
    }
    // The index answers with positions in this track list, which SearchTracks uses to look tracks
    // up. If the list is ever replaced, the index must be rebuilt with it.
    _searchIndex = TrackSearchIndex(*_playlistData->tracks);
    // Cleared so that the test after GetSong reflects this draw alone: GetSong reports failure
    // just by leaving it empty.
    _selectedTrack.reset();
    GetSong();
    if (!_selectedTrack) {
        // The draw gives the same track all day: drawing again would loop, so the player goes back.
        Abandon(QStringLiteral("Track Unavailable"), TRACK_UNAVAILABLE);
        co_return;
    }
    auto prepare = LoadSong();
    co_await std::move(prepare);
    // LoadSong returns normally after giving up too, so this flag is what tells success from
    // failure.
    if (!_songLoaded) co_return;
    _controller->Loaded();
}

// A game that already has a SongId gets that same track back, looked up by id; without one, a
// track is drawn from a seed. An id that is no longer in the playlist, or a track that fails
// CheckValidTrack, leaves _selectedTrack empty.
void SongStreamer::GetSong() {
    const QString playlistId = _context.GetNavigator().PlaylistId();
    const Saves::GameDataPtr game = _context.DailyProgress().GetGame(playlistId);
    const QList<MusicData::Track>& tracks = *_playlistData->tracks;
    if (game->SongId.isEmpty()) {
        // Each play shifts the seed by 100. The sum is unsigned so that it wraps where signed
        // overflow would be undefined: a hash of 2147483600 with one play gives -2147483596.
        const qint32 seed = static_cast<qint32>(static_cast<quint32>(PlaylistHash(playlistId)) +
                                                static_cast<quint32>(game->Plays) * 100u);
        const int index = Utilities::GetSeededRandom(seed, static_cast<int>(tracks.size()));
        if (CheckValidTrack(&tracks[index])) {
            _selectedTrack = tracks[index];
        } else {
            engine::Log::Error(QStringLiteral("Invalid Track"), lcGame());
        }
    } else {
        const auto found = std::find_if(tracks.cbegin(), tracks.cend(), [&](const MusicData::Track& track) {
            return track.id == game->SongId;
        });
        if (found != tracks.cend() && CheckValidTrack(&*found)) {
            _selectedTrack = *found;
        } else {
            engine::Log::Error(QStringLiteral("Invalid Track"), lcGame());
        }
    }
    _requestInProgress = false;
}

// More than a test: a track that fails also removes the open playlist from the saved ones. A
// usable track needs both a preview address and an image.
bool SongStreamer::CheckValidTrack(const MusicData::Track* track) {
    auto invalid = [this] {
        _context.Playlists().Remove(_context.GetNavigator().PlaylistId());
        return false;
    };
    if (!track) {
        engine::Log::Error(QStringLiteral("There was an issue loading the track!"), lcGame());
        return invalid();
    }
    const QString firstArtist =
        track->artists && !track->artists->isEmpty() ? track->artists->first() : QString();
    const QString details = firstArtist + QStringLiteral(" - ") + track->name + QStringLiteral(" - ") +
                            track->id + QStringLiteral(" - ") +
                            platform::LoggableAddress(QUrl(track->preview_url));
    if (track->preview_url.isEmpty()) {
        engine::Log::Error(QStringLiteral("There was an issue loading the track! ") + details, lcGame());
        return invalid();
    }
    if (track->image.isEmpty()) {
        engine::Log::Error(QStringLiteral("There was an issue loading the album image! ") + details,
                           lcGame());
        return invalid();
    }
    // Names the answer: not for a player's terminal.
    engine::Log::Debug(details, lcGame());
    return true;
}

// The artwork loads in a routine of its own while this one fetches the audio. Its callback can
// call Abandon during any wait here, which is why _abandoned is tested after each co_await.
engine::Routine<> SongStreamer::LoadSong() {
    _requestInProgress = true;
    MusicManager* music = _context.GetMusicManager();
    if (music) {
        StartRoutine(music->LoadImage(_selectedTrack->image,
                                      [this](engine::ui::Sprite image) { SetAlbumImage(image); }));
    }
    co_await engine::NextFrame();
    if (_abandoned) co_return;
    // Downloaded once through the music service, so that its time limit, size cap and error reporting hold
    // for the preview too, and every rewind plays the same local copy.
    QString clip;
    const QString path = PreviewPath();
    if (music && !path.isEmpty()) {
        // The callback writes to a local by reference. That holds because this routine waits for
        // the download before it goes on, so clip outlives the call.
        auto download = music->LoadTrack(_selectedTrack->preview_url, path,
                                         [&clip](QString file) { clip = std::move(file); });
        co_await std::move(download);
    }
    if (_abandoned) co_return;
    // One test covers a missing music service, a missing folder and a download that delivered no
    // file, since clip stays empty in all three.
    if (clip.isEmpty()) {
        Abandon(QStringLiteral("Track Unavailable"), TRACK_UNAVAILABLE);
        co_return;
    }
    _audioManager->Stop();
    _audioManager->Setup(clip);
    _requestInProgress = false;
    _songLoaded = true;
}

// Returns an empty string when the folder can't be made, which LoadSong treats as a failed
// download. QTemporaryDir deletes its folder when destroyed, so the clip lasts as long as the
// member that holds it.
QString SongStreamer::PreviewPath() {
    if (!_previewFolder) _previewFolder = std::make_unique<QTemporaryDir>();
    if (!_previewFolder->isValid()) {
        engine::Log::Error(QStringLiteral("No folder for the preview: ") + _previewFolder->errorString(),
                           lcGame());
        return QString();
    }
    // The address's extension, for players that go by the file's name.
    const QString suffix = QFileInfo(QUrl(_selectedTrack->preview_url).path()).suffix();
    // The suffix comes from outside, so it is kept only if short and plain: "song.mp3" gives
    // "preview.mp3", while "song.download" or a name with no suffix gives "preview".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    return _previewFolder->filePath(plain.match(suffix).hasMatch() ? QStringLiteral("preview.") + suffix
                                                                   : QStringLiteral("preview"));
}

// A null image ends the game even if the audio arrives.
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
    // Audio and artwork can both fail for the same track; the first failure shows its dialog and
    // later calls do nothing.
    if (std::exchange(_abandoned, true)) return;
    _context.Playlists().Remove(_context.GetNavigator().PlaylistId());
    _context.GetDialogs().ShowModalWindow(title, body, nullptr, true, QStringLiteral("Confirm"), 0);
    Stop();
    _context.GetNavigator().LoadMenu();
}

// An explicit play or stop also ends a focus pause, so regained focus won't restart a snippet the
// player stopped meanwhile. IsPlaying is set before WatchSnippet starts, as its loop tests it, and
// before the event, so that listeners read the new state.
void SongStreamer::SetPlaying(bool playing) {
    if (_audioStatus.IsPlaying == playing) return;
    _pausedForFocus = false;
    _audioStatus.IsPlaying = playing;
    if (playing && !_watching.IsRunning()) _watching = StartRoutine(WatchSnippet());
    OnPlayingChanged.Raise(playing);
}

// A toggle: pressed during a snippet, it resets the audio instead of pausing it.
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
    _context.DailyProgress().PlayAgain(_context.GetNavigator().PlaylistId());
    _context.GetNavigator().PlayAgain();
}

// Ends on a focus pause as well as on a stop. If focus returns before the next frame, this routine
// is still waiting and simply carries on, hence the IsRunning tests where it is started.
engine::Routine<> SongStreamer::WatchSnippet() {
    while (_audioStatus.IsPlaying && !_pausedForFocus) {
        co_await engine::NextFrame();
        CheckSnippetLimit();
    }
}

void SongStreamer::CheckSnippetLimit() {
    // A paused player reports that it is not playing, which is no end of the snippet.
    if (!_audioStatus.IsPlaying || _pausedForFocus) return;
    CheckSound();
    _audioStatus.SetCurrentTime(_audioManager->GetCurrentPosition() / 1000.0);
    // Two ways to end: the limit is reached, or the player has stopped by itself, as with a clip
    // shorter than the limit. The position is in milliseconds and the limit in seconds: a reading
    // of 1016 ms ends a 1.0 s snippet, so the end can fall slightly late, at the first frame past
    // the limit.
    if (_currentDuration <= _audioStatus._currentTime || !_audioManager->GetIsPlaying()) {
        _audioManager->Reset();
        SetPlaying(false);
    }
}

// A device can fail at any time, mid-snippet included; the player is told once, and the game goes on.
void SongStreamer::CheckSound() {
    if (_toldSilent || !_audioManager->GetIsSilent()) return;
    // Set before the event, so a listener that leads back here can't raise it again.
    _toldSilent = true;
    engine::Log::Info(QStringLiteral("The snippet plays silently"), lcGame());
    OnSilent.Raise();
}

void SongStreamer::OnApplicationFocus(bool hasFocus) {
    if (!_audioStatus.IsPlaying) return;
    if (!hasFocus) {
        // A player that has already stopped is not marked as paused, which leaves
        // CheckSnippetLimit free to end the snippet.
        if (_pausedForFocus || !_audioManager->GetIsPlaying()) return;
        // IsPlaying stays: the snippet goes on from here. Until then nothing moves, so nothing follows it.
        // Marked first: a device may run the event loop, frames included, while it halts.
        _pausedForFocus = true;
        _audioManager->Pause();
        OnPlayingChanged.Raise(false);
    } else if (_pausedForFocus) {
        // Cleared before the watcher starts, because WatchSnippet would otherwise leave its loop
        // at once and the limit would go unchecked.
        _pausedForFocus = false;
        _audioManager->Resume();
        if (!_watching.IsRunning()) _watching = StartRoutine(WatchSnippet());
        OnPlayingChanged.Raise(true);
    }
}

}  // namespace game
