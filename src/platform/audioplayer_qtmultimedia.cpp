#include "platform/audioplayer_qtmultimedia.h"

#include "platform/audiodevicestream.h"

#include "engine/errorboundary.h"
#include "engine/log.h"
#include "platform/webrequest.h"

#include <QAudioDecoder>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>

namespace platform {
namespace {

// How long a playing device may keep its position still before the clock takes over.
constexpr int STILL_LIMIT_MS = 2000;
constexpr int WATCH_INTERVAL_MS = 250;
// What the device is given ahead of what it plays. It is fed from the UI thread, and a frame that
// builds a screen (the results at the end of a game) can hold it for a fifth of a second: a device that runs
// dry skips what came late. A halt discards what it holds, so a large one costs nothing.
constexpr qint64 DEVICE_BUFFER_US = 500000;
// At the end, how often to look whether the device has played out its buffer, and how long to wait for it.
constexpr int DRAIN_CHECK_MS = 10;
// How often the device is topped up: a small part of its buffer.
constexpr int FEED_MS = 20;
constexpr int DRAIN_MARGIN_MS = 100;
constexpr int DRAIN_LIMIT_MS = 1500;

enum class Sound { Device, Clock };

bool IsRemote(const QUrl& url) {
    return url.scheme() == u"http" || url.scheme() == u"https";
}

QUrl SourceUrl(const QString& url) {
    QUrl parsed(url);
    if (IsRemote(parsed) || parsed.scheme() == u"file" || parsed.scheme() == u"qrc") return parsed;
    // Anything else is a path, a Windows drive letter included.
    return QUrl::fromLocalFile(url);
}

// One preview, decoded whole into memory (a preview is short) and played from there: on the audio device by a
// stream of its own for each stretch of playing, or silently on a clock.
//
// The media player is not used: its GStreamer pipeline runs the sound server's sink slaved to the system
// clock, and a first play that comes seconds after the load (as when the player listens before pressing
// play) gives a moment of sound, then stalls silent with its position still. A sink fed from memory has no
// clock of its own to fall out with, and reports what it has played.
class Track {
public:
    Track(const QUrl& source, Sound sound, QAudioDevice device)
        : _source(source), _sound(sound), _device(std::move(device)) {
        QObject::connect(&_decoder, &QAudioDecoder::bufferReady, &_decoder,
                         [this] { engine::Guard("audio decoding", nullptr, [&] { TakeDecoded(); }); });
        QObject::connect(&_decoder, &QAudioDecoder::finished, &_decoder,
                         [this] { engine::Guard("audio decoded", nullptr, [&] { OnDecoded(); }); });
        QObject::connect(&_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &_decoder,
                         [this](QAudioDecoder::Error) {
                             engine::Guard("audio decoding error", nullptr,
                                           [&] { Fail(_decoder.errorString()); });
                         });
        QObject::connect(&_watch, &QTimer::timeout, &_watch,
                         [this] { engine::Guard("audio watch", nullptr, [&] { Watch(); }); });
        _feeding.setTimerType(Qt::PreciseTimer);
        _feeding.setInterval(FEED_MS);
        QObject::connect(&_feeding, &QTimer::timeout, &_feeding,
                         [this] { engine::Guard("audio feed", nullptr, [&] { Feed(); }); });
        _drain.setInterval(DRAIN_CHECK_MS);
        QObject::connect(&_drain, &QTimer::timeout, &_drain, [this] {
            engine::Guard("audio end", nullptr, [&] {
                const bool played =
                    _stream && Position() >= _duration - 1 && _draining.elapsed() >= DRAIN_MARGIN_MS;
                if (_stream && !played && _draining.elapsed() < DRAIN_LIMIT_MS) return;
                _kept = _duration;
                Halt();
            });
        });
        _decoder.setSource(_source);
        _decoder.start();
    }
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;
    ~Track() { CloseSink(); }

    // A halt gives the device's stream back, dropping what it held unplayed; the next play opens one of its
    // own at the kept position.
    void Pause() {
        _resumeWhenReady = false;
        if (!_playing) return;
        _kept = Position();
        Halt();
    }

    void Resume() {
        if (_failed) return;
        // Held until the preview is decoded: its length and its sound come with it.
        if (!_ready) {
            _resumeWhenReady = true;
            return;
        }
        if (Position() >= _duration) {
            // After the end, from the start again.
            Halt();
            _kept = 0;
        } else if (_playing) {
            return;
        }
        _playing = true;
        if (_sound == Sound::Clock) {
            _running.start();
        } else {
            OpenSink();
        }
    }

    void ResetToStart() {
        _resumeWhenReady = false;
        Halt();
        _kept = 0;
    }

    qint64 Position() const {
        qint64 position = _kept;
        if (_stream) {
            // What the device has played of it, latency included.
            _heard = std::max(_heard, _sinkStart + _stream->PlayedUs() / 1000);
            position = _heard;
        } else if (_running.isValid()) {
            position = _kept + _running.elapsed();
        }
        // Not at the end before the device has played out what it holds.
        if (_drain.isActive()) position = std::min(position, _duration - 1);
        return _ready ? std::min(position, _duration) : position;
    }

    bool IsSilent() const { return _sound == Sound::Clock; }

    // A resume that waits for the preview counts as playing: the game takes "not playing" for the end.
    bool IsPlaying() const {
        if (_failed) return false;
        return _resumeWhenReady || (_playing && Position() < _duration);
    }

private:
    void Halt() {
        _playing = false;
        CloseSink();
        _running.invalidate();
    }

    void TakeDecoded() {
        const QAudioBuffer buffer = _decoder.read();
        if (!buffer.isValid()) return;
        _format = buffer.format();
        _pcm.append(buffer.constData<char>(), buffer.byteCount());
    }

    void OnDecoded() {
        if (_failed) return;
        if (_pcm.isEmpty() || !_format.isValid()) {
            Fail(QStringLiteral("no sound in it"));
            return;
        }
        _ready = true;
        _duration = _format.durationForBytes(static_cast<qint32>(_pcm.size())) / 1000;
        if (_sound == Sound::Device && !_device.isFormatSupported(_format)) {
            FallBackToClock(QStringLiteral("the device cannot play %1 Hz in %2 channels")
                                .arg(_format.sampleRate())
                                .arg(_format.channelCount()));
        }
        if (std::exchange(_resumeWhenReady, false)) Resume();
    }

    // Fed here rather than left to pull from a buffer: its first fill goes in at once, so a frame that holds
    // the UI thread just after a play (the results, at the end of a game) cannot make it start dry and skip
    // what came late.
    void OpenSink() {
        CloseSink();
        _sinkStart = _kept;
        _heard = _kept;
        // Whole frames: a start in the middle of one would swap the channels or the bytes of a sample.
        const qint64 frame = std::max(1, _format.bytesPerFrame());
        _written = _format.bytesForDuration(_kept * 1000) / frame * frame;
        QString failure;
        _stream = OpenDeviceStream(_device, _format, DEVICE_BUFFER_US, failure);
        if (!_stream) {
            FallBackToClock(QStringLiteral("the device would not open: %1").arg(failure));
            return;
        }
        Feed();
        _feeding.start();
        StartWatching();
    }

    void Feed() {
        if (!_stream) return;
        if (const QString failure = _stream->Failure(); !failure.isEmpty()) {
            FallBackToClock(failure);
            return;
        }
        const qint64 room = std::min(_stream->Writable(), _pcm.size() - _written);
        if (room > 0) _written += _stream->Write(_pcm.constData() + _written, room);
        if (_written >= _pcm.size() && !_drain.isActive()) {
            // All of it given to the device, which still has its buffer to play.
            _feeding.stop();
            _draining.start();
            _drain.start();
        }
    }

    void CloseSink() {
        _watch.stop();
        _drain.stop();
        _feeding.stop();
        _stream.reset();
    }

    void StartWatching() {
        _watchedPosition = -1;
        _still.start();
        _watch.start(WATCH_INTERVAL_MS);
    }

    // A device whose position stands still while it plays gives no sound either: a sound server that hangs.
    void Watch() {
        if (!_stream) return;
        const qint64 position = Position();
        if (position != _watchedPosition || position >= _duration) {
            _watchedPosition = position;
            _still.restart();
        } else if (_still.elapsed() >= STILL_LIMIT_MS) {
            FallBackToClock(QStringLiteral("the position stood still"));
        }
    }

    // The rest of the preview plays silently, from where the device stopped.
    void FallBackToClock(const QString& reason) {
        if (_sound == Sound::Clock) return;
        _kept = Position();
        _sound = Sound::Clock;
        CloseSink();
        if (_playing) _running.start();
        engine::Log::Warning(
            QStringLiteral("Audio playback failed (%1); the preview goes on silently").arg(reason),
            lcPlatform());
    }

    void Fail(const QString& text) {
        if (_failed) return;
        _failed = true;
        _resumeWhenReady = false;
        Halt();
        // The backend's text may quote the address, query and all.
        engine::Log::Warning(
            QStringLiteral("The audio preview %1 could not be loaded: %2")
                .arg(LoggableAddress(_source),
                     text.isEmpty() ? QStringLiteral("invalid media") : WithoutAddressSecrets(text, _source)),
            lcPlatform());
    }

    QUrl _source;
    Sound _sound;
    QAudioDevice _device;
    QAudioDecoder _decoder;
    QByteArray _pcm;
    QAudioFormat _format;
    bool _ready = false;
    bool _failed = false;
    qint64 _duration = 0;
    bool _resumeWhenReady = false;
    bool _playing = false;
    // The position while halted, in milliseconds.
    qint64 _kept = 0;

    std::unique_ptr<DeviceStream> _stream;
    // How much of the preview has gone to the device, in bytes.
    qint64 _written = 0;
    QTimer _feeding;
    // Where the sink started playing: its processed time counts from there.
    qint64 _sinkStart = 0;
    mutable qint64 _heard = 0;
    QTimer _watch;
    QTimer _drain;
    QElapsedTimer _draining;
    QElapsedTimer _still;
    qint64 _watchedPosition = -1;

    // The clock: the position is _kept plus the time since _running started, while it runs.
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
        QAudioDevice device;
        const Sound sound = ChooseSound(device);
        _track = std::make_unique<Track>(source, sound, device);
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

    bool GetIsSilent() const override { return _track && _track->IsSilent(); }

private:
    // Asked again for each track: a headset, or a sound server, may come or go between them.
    Sound ChooseSound(QAudioDevice& device) {
        if (_choice == AudioOutputChoice::Clock) return Sound::Clock;
        device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull() || _choice == AudioOutputChoice::Device) {
            _toldNoDevice = false;
            return Sound::Device;
        }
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
