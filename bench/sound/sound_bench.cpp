// The sound a player hears, measured at the speaker: the app's window on the game screen with its real
// player, on a PulseAudio daemon of the benchmark's own whose null sink's monitor is recorded as it plays.
// - BM_KeyToFirstSound: Ctrl+P to the first sample of the snippet at the speaker (each iteration one press;
//   the figure is the median). Goal: at most 100 ms.
// - BM_HeardLength: each of the six snippets played whole; the counters are how far the heard length was
//   from the configured one, per snippet and at worst. Goal: within 50 ms.
// Run it from a release build: build/release/bench/sound/tunefox_sound_bench (QT_QPA_PLATFORM=offscreen
// where there is no display).
#include "appplugins.h"
#include "game/gamecontroller.h"
#include "gamewindow.h"
#include "platform/audioplayer.h"
#include "soundserver.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using testsupport::SpeakerRecording;

testsupport::SoundServer* sound = nullptr;

// A 30 s preview that sounds all through: a few notes one after the other, at the recording's rate.
QByteArray PreviewWav() {
    constexpr int seconds = 30;
    constexpr int samples = SpeakerRecording::RATE * seconds;
    QByteArray wav;
    auto put = [&wav](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.append(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    wav.append("RIFF", 4);
    put(36 + samples * 2, 4);
    wav.append("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(SpeakerRecording::RATE, 4);
    put(SpeakerRecording::RATE * 2, 4);
    put(2, 2);
    put(16, 2);
    wav.append("data", 4);
    put(samples * 2, 4);
    const double notes[] = {262, 330, 392, 523, 440, 349};
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / SpeakerRecording::RATE;
        const double frequency = notes[static_cast<int>(t * 2) % 6];
        put(static_cast<quint16>(
                static_cast<qint16>(std::lround(8000 * std::sin(2 * std::numbers::pi * frequency * t)))),
            2);
    }
    return wav;
}

// The app's window on the game screen, with the real player.
class GameWindow : public benchsupport::GameWindow {
public:
    GameWindow() : benchsupport::GameWindow([] { return platform::CreateAudioPlayer(); }, PreviewWav()) {}

    bool Open() {
        const bool loaded = benchsupport::GameWindow::Open(QStringLiteral("pl.sound"));
        QTest::qWait(300);
        return loaded;
    }
    double PressPlay() {
        const double now = SpeakerRecording::Now();
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        return now;
    }
    void Skip() { Screen()->controller->property("skipButton").value<engine::ui::Button*>()->click(); }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_KeyToFirstSound(benchmark::State& state) {
    GameWindow game;
    SpeakerRecording recording(sound->Address());
    if (!game.Open() || !recording.Recording()) {
        state.SkipWithError("the game screen or the recording did not start");
        return;
    }
    std::vector<double> delays;
    for (auto _ : state) {
        const qint64 from = recording.Size();
        const double pressed = game.PressPlay();
        if (!QTest::qWaitFor([&] { return !recording.Bursts(from).empty(); }, 3000)) {
            state.SkipWithError("no sound reached the speaker");
            return;
        }
        const double delay = recording.TimeOf(recording.Bursts(from).front().first) - pressed;
        delays.push_back(delay);
        state.SetIterationTime(delay / 1000);
        // The first second ends by itself; then a moment of silence between presses.
        if (!QTest::qWaitFor([&] { return !game.Playing(); }, 3000)) {
            state.SkipWithError("the first second did not end");
            return;
        }
        QTest::qWait(300);
    }
    state.counters["median_ms"] = Median(delays);
    state.counters["max_ms"] = *std::max_element(delays.begin(), delays.end());
}

void BM_HeardLength(benchmark::State& state) {
    const QList<double> durations = game::GameConfig::Bundled().durations;
    double worst = 0;
    for (auto _ : state) {
        GameWindow game;
        SpeakerRecording recording(sound->Address());
        if (!game.Open() || !recording.Recording()) {
            state.SkipWithError("the game screen or the recording did not start");
            return;
        }
        for (const double seconds : durations) {
            const qint64 from = recording.Size();
            game.PressPlay();
            if (!QTest::qWaitFor([&] { return !game.Playing(); }, static_cast<int>(seconds * 1000) + 5000)) {
                state.SkipWithError("the snippet did not end");
                return;
            }
            QTest::qWait(250);
            const auto bursts = recording.Bursts(from);
            if (bursts.size() != 1) {
                state.SkipWithError("the snippet was not heard as one sound");
                return;
            }
            const double off = std::abs(bursts.front().Seconds() - seconds) * 1000;
            state.counters[QStringLiteral("off_ms_%1s").arg(seconds).toStdString()] = off;
            worst = std::max(worst, off);
            game.Skip();
            QTest::qWait(100);
        }
        state.SetIterationTime(1);
    }
    state.counters["worst_off_ms"] = worst;
}

BENCHMARK(BM_KeyToFirstSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HeardLength)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The program finds the audio module beside itself; the benchmark runs from another folder of the build.
    if (qEnvironmentVariableIsEmpty("TUNEFOX_AUDIO_MODULE_DIR"))
        qputenv("TUNEFOX_AUDIO_MODULE_DIR", TUNEFOX_AUDIO_MODULE_BUILD_DIR);
    QGuiApplication application(argc, argv);
    testsupport::SoundServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "tunefox_sound_bench: the PulseAudio daemon did not start\n");
        return 1;
    }
    sound = &server;
    // Before anything in this process speaks to a sound server.
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
