#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// A PulseAudio daemon of the test's own, in a runtime folder of its own, whose one sink is a null sink: a
// sound card whose output the test records from its monitor. Rewinds are off: a null sink that rewinds
// what it has already passed to its monitor records sound that was never played, and drops some that was.
class SoundServer {
public:
    static constexpr char SINK[] = "tunefox_speaker";

    SoundServer() { Start(); }
    ~SoundServer() { Kill(); }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts it (again); true once it answers.
    bool Start() {
        Kill();
        _process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _folder.path());
        environment.insert(QStringLiteral("HOME"), _folder.path());
        _process->setProcessEnvironment(environment);
        _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process->start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
             QStringLiteral("--load=module-null-sink sink_name=%1 norewinds=1").arg(QLatin1String(SINK)),
             QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(Socket())});
        if (!_process->waitForStarted(10000)) return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000 && _process->state() == QProcess::Running) {
            if (Answers()) return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Gone at once, as a crashing sound server goes.
    void Kill() {
        if (!_process) return;
        _process->kill();
        _process->waitForFinished(5000);
        _process.reset();
        QFile::remove(Socket());
    }

    bool Running() const { return _process && _process->state() == QProcess::Running; }
    // For PULSE_SERVER.
    QString Address() const { return QStringLiteral("unix:") + Socket(); }

private:
    QString Socket() const { return QDir(_folder.path()).filePath(QStringLiteral("native")); }

    bool Answers() const {
        const pa_sample_spec layout{PA_SAMPLE_S16LE, 22050, 1};
        int error = 0;
        pa_simple* probe = pa_simple_new(Address().toUtf8().constData(), "tunefox-tests", PA_STREAM_RECORD,
                                         (QByteArray(SINK) + ".monitor").constData(), "probe", &layout,
                                         nullptr, nullptr, &error);
        if (!probe) return false;
        pa_simple_free(probe);
        return true;
    }

    QTemporaryDir _folder;
    std::unique_ptr<QProcess> _process;
};

// What reaches the speaker: the sink's monitor, recorded as it plays, in mono at RATE, each sample placed on
// the steady clock.
class SpeakerRecording {
public:
    static constexpr int RATE = 22050;
    // A stretch of sound: samples first to last, heard without a gap of GAP_SECONDS or longer.
    struct Burst {
        qint64 first = 0;
        qint64 last = 0;
        double Seconds() const { return static_cast<double>(last - first + 1) / RATE; }
    };
    static constexpr double GAP_SECONDS = 0.03;
    // Quieter than this is silence: what the resamplers leave around the edges of a sound.
    static constexpr int THRESHOLD = 8;

    explicit SpeakerRecording(const QString& server) {
        const pa_sample_spec layout{PA_SAMPLE_S16LE, RATE, 1};
        // Small fragments: each sample comes soon after it was played.
        pa_buffer_attr attributes{};
        attributes.maxlength = std::numeric_limits<uint32_t>::max();
        attributes.fragsize = CHUNK * sizeof(int16_t);
        int error = 0;
        _stream = pa_simple_new(server.toUtf8().constData(), "tunefox-tests", PA_STREAM_RECORD,
                                (QByteArray(SoundServer::SINK) + ".monitor").constData(), "speaker", &layout,
                                nullptr, &attributes, &error);
        if (_stream) _reader = std::thread([this] { Read(); });
    }
    ~SpeakerRecording() {
        _stop = true;
        if (_reader.joinable()) _reader.join();
        if (_stream) pa_simple_free(_stream);
    }
    SpeakerRecording(const SpeakerRecording&) = delete;
    SpeakerRecording& operator=(const SpeakerRecording&) = delete;

    bool Recording() const { return _stream != nullptr; }
    qint64 Size() const {
        const std::lock_guard lock(_mutex);
        return static_cast<qint64>(_samples.size());
    }
    std::vector<int16_t> Samples() const {
        const std::lock_guard lock(_mutex);
        return _samples;
    }
    // Where the sample played, in milliseconds on the steady clock (as Now() gives).
    double TimeOf(qint64 index) const {
        const std::lock_guard lock(_mutex);
        return _start + 1000.0 * static_cast<double>(index) / RATE;
    }
    static double Now() {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The stretches of sound recorded from sample `from` on.
    std::vector<Burst> Bursts(qint64 from = 0) const {
        const std::vector<int16_t> samples = Samples();
        std::vector<Burst> bursts;
        const auto gap = static_cast<qint64>(GAP_SECONDS * RATE);
        for (qint64 i = from; i < static_cast<qint64>(samples.size()); ++i) {
            if (std::abs(samples[static_cast<size_t>(i)]) <= THRESHOLD) continue;
            if (bursts.empty() || i - bursts.back().last >= gap) {
                bursts.push_back({i, i});
            } else {
                bursts.back().last = i;
            }
        }
        return bursts;
    }

private:
    static constexpr size_t CHUNK = RATE / 100;

    void Read() {
        std::vector<int16_t> chunk(CHUNK);
        while (!_stop) {
            int error = 0;
            if (pa_simple_read(_stream, chunk.data(), chunk.size() * sizeof(int16_t), &error) < 0) return;
            const double now = Now();
            const std::lock_guard lock(_mutex);
            _samples.insert(_samples.end(), chunk.begin(), chunk.end());
            // The least delayed chunk places them all: the monitor runs at the sink's real-time pace.
            _start = std::min(_start, now - 1000.0 * static_cast<double>(_samples.size()) / RATE);
        }
    }

    pa_simple* _stream = nullptr;
    std::thread _reader;
    std::atomic<bool> _stop{false};
    mutable std::mutex _mutex;
    std::vector<int16_t> _samples;
    double _start = std::numeric_limits<double>::max();
};

// Where in `preview` (samples at SpeakerRecording::RATE) the `window` heard samples from `first` on come
// from: the offset, searched from `from` to `to`, at which the two agree best (normalised cross-correlation).
inline qint64 OffsetInPreview(const std::vector<int16_t>& preview, const std::vector<int16_t>& samples,
                              qint64 first, qint64 window, qint64 from, qint64 to,
                              double* agreement = nullptr) {
    double heardEnergy = 0;
    for (qint64 i = 0; i < window; ++i) heardEnergy += std::pow(samples[static_cast<size_t>(first + i)], 2);
    qint64 best = from;
    double bestScore = -2;
    for (qint64 offset = from; offset <= to && offset + window <= static_cast<qint64>(preview.size());
         ++offset) {
        double product = 0;
        double energy = 0;
        for (qint64 i = 0; i < window; ++i) {
            const double a = preview[static_cast<size_t>(offset + i)];
            product += a * samples[static_cast<size_t>(first + i)];
            energy += a * a;
        }
        const double score = product / std::sqrt(std::max(1.0, energy * heardEnergy));
        if (score > bestScore) {
            bestScore = score;
            best = offset;
        }
    }
    if (agreement) *agreement = bestScore;
    return best;
}

}  // namespace testsupport
