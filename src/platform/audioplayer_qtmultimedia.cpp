#include "platform/audioplayer_qtmultimedia.h"

#include "engine/errorboundary.h"
#include "engine/log.h"
#include "platform/webrequest.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

// How long a playing device may keep its position still before the clock takes over.
constexpr int STILL_LIMIT_MS = 2000;
constexpr int WATCH_INTERVAL_MS = 250;

enum class Sound { Device, Clock };

// Played on the clock, a preview's sound goes nowhere, yet GStreamer's sink still tries the sound server for
// every preview it loads, and the media player logs each refusal as a warning ("Failed to connect: Connection
// refused") that reads like the catalogue failing. Those warnings are turned off while the clock plays; the
// rules of QT_LOGGING_RULES apply first, so nothing else of the category changes.
constexpr char MEDIA_PLAYER_CATEGORY[] = "qt.multimedia.player";
std::atomic<bool> quietMediaPlayer{false};
QLoggingCategory::CategoryFilter rulesFilter = nullptr;

void MediaPlayerFilter(QLoggingCategory* category) {
    if (rulesFilter) rulesFilter(category);
    if (quietMediaPlayer && qstrcmp(category->categoryName(), MEDIA_PLAYER_CATEGORY) == 0)
        category->setEnabled(QtWarningMsg, false);
}

void QuietMediaPlayerWarnings(bool quiet) {
    static const bool installed = [] {
        rulesFilter = QLoggingCategory::installFilter(MediaPlayerFilter);
        return true;
    }();
    Q_UNUSED(installed);
    if (quietMediaPlayer.exchange(quiet) == quiet) return;
    // Installing again runs the filter over every category there is.
    QLoggingCategory::installFilter(MediaPlayerFilter);
}

bool IsReady(QMediaPlayer::MediaStatus status) {
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
           status == QMediaPlayer::BufferedMedia;
}

bool IsRemote(const QUrl& url) {
    return url.scheme() == u"http" || url.scheme() == u"https";
}

QUrl SourceUrl(const QString& url) {
    QUrl parsed(url);
    if (IsRemote(parsed) || parsed.scheme() == u"file" || parsed.scheme() == u"qrc") return parsed;
    // Anything else is a path, a Windows drive letter included.
    return QUrl::fromLocalFile(url);
}

// One preview in a media player of its own, so that no late signal of an earlier track reaches the next.
// With Sound::Clock the media is loaded, for its duration and to know it plays, but never played.
class Track {
public:
    Track(const QUrl& source, Sound sound) : _source(source), _sound(sound) {
        // GStreamer cannot load an audio-only file for a player without an output, even one never played.
        _player.setAudioOutput(&_output);
        QObject::connect(&_player, &QMediaPlayer::mediaStatusChanged, &_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             engine::Guard("audio status", nullptr, [&] { OnStatus(status); });
                         });
        QObject::connect(&_player, &QMediaPlayer::durationChanged, &_player,
                         [this](qint64 duration) { _duration = duration; });
        QObject::connect(&_player, &QMediaPlayer::errorOccurred, &_player,
                         [this](QMediaPlayer::Error, const QString& text) {
                             engine::Guard("audio error", nullptr, [&] { OnError(text); });
                         });
        if (_sound == Sound::Device) {
            QObject::connect(&_watch, &QTimer::timeout, &_watch,
                             [this] { engine::Guard("audio watch", nullptr, [&] { Watch(); }); });
            _watch.start(WATCH_INTERVAL_MS);
            _still.start();
        }
        _player.setSource(_source);
        OnStatus(_player.mediaStatus());
    }
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    void Pause() {
        if (_sound == Sound::Device) {
            // Pausing a player at its end would rewind it.
            if (_player.playbackState() == QMediaPlayer::PlayingState) _player.pause();
            return;
        }
        _resumeWhenReady = false;
        if (_running.isValid()) {
            _clockBase = ClockPosition();
            _running.invalidate();
        }
    }

    void Resume() {
        if (_failed) return;
        if (_sound == Sound::Device) {
            // Rewound here rather than left to the backend, which may not do it on play.
            if (_player.mediaStatus() == QMediaPlayer::EndOfMedia) {
                _player.setPosition(0);
                _floor = 0;
            }
            // Before the media is loaded the player starts once it is.
            if (_player.playbackState() != QMediaPlayer::PlayingState) _player.play();
            return;
        }
        if (!_ready) {
            _resumeWhenReady = true;
            return;
        }
        if (ClockEnded()) {
            _clockBase = 0;
            _running.invalidate();
        }
        if (!_running.isValid()) _running.start();
    }

    void ResetToStart() {
        if (_sound == Sound::Device) {
            if (_player.playbackState() == QMediaPlayer::PlayingState) _player.pause();
            // A stop would not rewind a player at its end; a seek does.
            if (_ready) _player.setPosition(0);
            _floor = 0;
            return;
        }
        _resumeWhenReady = false;
        _running.invalidate();
        _clockBase = 0;
    }

    qint64 Position() const {
        if (_sound == Sound::Clock) return ClockPosition();
        qint64 position = _player.position();
        if (_duration > 0) position = std::min(position, _duration);
        // A backend's position may step back a little around seeks and buffering.
        _floor = std::max(_floor, position);
        return _floor;
    }

    // A resume that waits for the media counts as playing: the game takes "not playing" for the end.
    bool IsPlaying() const {
        if (_failed) return false;
        if (_sound == Sound::Clock) return _resumeWhenReady || (_running.isValid() && !ClockEnded());
        return _player.playbackState() == QMediaPlayer::PlayingState &&
               _player.mediaStatus() != QMediaPlayer::EndOfMedia;
    }

private:
    qint64 ClockPosition() const {
        const qint64 position = _clockBase + (_running.isValid() ? _running.elapsed() : 0);
        // An unknown duration (0) has no end.
        return _duration > 0 ? std::min(position, _duration) : position;
    }
    bool ClockEnded() const { return _duration > 0 && ClockPosition() >= _duration; }

    void OnStatus(QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) {
            OnError(_player.errorString());
            return;
        }
        if (_ready || _failed || !IsReady(status)) return;
        _ready = true;
        _duration = std::max(_duration, _player.duration());
        if (_resumeWhenReady) {
            _resumeWhenReady = false;
            _running.start();
        }
    }

    void OnError(const QString& text) {
        if (!_ready) {
            Fail(text);
        } else if (_sound == Sound::Device) {
            // The media loaded, so most likely the way out failed: a device gone, a sink that would not open.
            FallBackToClock(text);
        }
    }

    void Fail(const QString& text) {
        if (_failed) return;
        _failed = true;
        _resumeWhenReady = false;
        _running.invalidate();
        // The backend's text may quote the address, query and all.
        engine::Log::Warning(
            QStringLiteral("The audio preview %1 could not be loaded: %2")
                .arg(LoggableAddress(_source),
                     text.isEmpty() ? QStringLiteral("invalid media") : WithoutAddressSecrets(text, _source)),
            lcPlatform());
    }

    // A device that plays without moving its position gives no sound either: some backends wait forever
    // for an output that is not there.
    void Watch() {
        const qint64 position = _player.position();
        const QMediaPlayer::MediaStatus status = _player.mediaStatus();
        const bool shouldMove =
            _player.playbackState() == QMediaPlayer::PlayingState &&
            (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia);
        if (!shouldMove || position != _watchedPosition) {
            _watchedPosition = position;
            _still.restart();
        } else if (_still.elapsed() >= STILL_LIMIT_MS) {
            FallBackToClock(QStringLiteral("the position stood still"));
        }
    }

    void FallBackToClock(const QString& reason) {
        if (_sound == Sound::Clock) return;
        const bool playing = _player.playbackState() == QMediaPlayer::PlayingState;
        _clockBase = Position();
        // Switched first: stopping a broken output may report more errors.
        _sound = Sound::Clock;
        _watch.stop();
        _player.stop();
        if (playing) _running.start();
        engine::Log::Warning(
            QStringLiteral("Audio playback failed (%1); the preview goes on silently").arg(reason),
            lcPlatform());
    }

    QUrl _source;
    Sound _sound;
    // Declared before the player, which refers to it until it goes.
    QAudioOutput _output;
    QMediaPlayer _player;
    QTimer _watch;
    QElapsedTimer _still;
    qint64 _watchedPosition = -1;

    bool _ready = false;
    bool _failed = false;
    qint64 _duration = 0;
    mutable qint64 _floor = 0;

    // The clock: the position is _clockBase plus the time since _running started, while it runs.
    bool _resumeWhenReady = false;
    qint64 _clockBase = 0;
    QElapsedTimer _running;
};

class QtAudioPlayer final : public AudioPlayer {
public:
    explicit QtAudioPlayer(AudioOutputChoice choice) : _choice(choice) {}

    void Setup(const QString& url) override {
        engine::AssertMainThread();
        _track.reset();
        if (url.isEmpty()) {
            engine::Log::Warning(QStringLiteral("Audio setup without a preview address"), lcPlatform());
            return;
        }
        const QUrl source = SourceUrl(url);
        // The media backend's own downloads would escape the web requests' limits and logging, and it may
        // fetch the whole stream again at every rewind.
        if (IsRemote(source)) {
            engine::Log::Warning(
                QStringLiteral("Audio setup with the remote address %1: previews play from a local file")
                    .arg(LoggableAddress(source)),
                lcPlatform());
            return;
        }
        const Sound sound = ChooseSound();
        QuietMediaPlayerWarnings(sound == Sound::Clock);
        _track = std::make_unique<Track>(source, sound);
    }

    void Pause() override {
        engine::AssertMainThread();
        if (_track) _track->Pause();
    }

    void Resume() override {
        engine::AssertMainThread();
        if (_track) _track->Resume();
    }

    // The same halt as Pause: nothing here holds resources worth giving back between tracks.
    void Stop() override {
        engine::AssertMainThread();
        if (_track) _track->Pause();
    }

    void ResetToStart() override {
        engine::AssertMainThread();
        if (_track) _track->ResetToStart();
    }

    int GetCurrentPosition() const override { return _track ? static_cast<int>(_track->Position()) : 0; }

    bool GetIsPlaying() const override { return _track && _track->IsPlaying(); }

private:
    // Asked again for each track: a headset may come or go between them.
    Sound ChooseSound() {
        if (_choice == AudioOutputChoice::Device) return Sound::Device;
        if (_choice == AudioOutputChoice::Clock) return Sound::Clock;
        if (!QMediaDevices::audioOutputs().isEmpty()) return Sound::Device;
        // Not handed to the backend: the FFmpeg one crashes playing without a device.
        if (!_toldNoDevice) {
            _toldNoDevice = true;
            engine::Log::Info(QStringLiteral("No audio output device; previews play silently"), lcPlatform());
        }
        return Sound::Clock;
    }

    AudioOutputChoice _choice;
    bool _toldNoDevice = false;
    std::unique_ptr<Track> _track;
};

}  // namespace

std::unique_ptr<AudioPlayer> CreateQtAudioPlayer(AudioOutputChoice choice) {
    return std::make_unique<QtAudioPlayer>(choice);
}

}  // namespace platform
