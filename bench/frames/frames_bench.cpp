// Frames and CPU while a snippet plays on the game screen, against its anchor in the same run: an empty Qt
// Quick window animating one bar of the play bar's size at the speed of the play bar (388 px in 30 s).
// Each iteration is one second of the event loop; the counters are the window's rendered frames a second,
// the frame loop's steps a second (the game only) and the process's CPU time over the wall time (every
// thread, the render thread too). bench/frames/measure runs it offscreen and on a virtual X display.
#include "appplugins.h"
#include "game/playarea.h"
#include "gamewindow.h"
#include "platform/audioplayer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr int WARM_UP_MS = 1000;
constexpr int MEASURE_MS = 1000;
// The whole preview, as at the end of a game: the bar's maximum and the snippet's limit.
constexpr double PREVIEW_SECONDS = 30.0;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

using benchsupport::RunEventLoop;
using benchsupport::WaitUntil;

// What one benchmark measured, for the comparison at the end.
struct Figures {
    double renderedPerSecond = 0;
    double stepsPerSecond = 0;
    double cpu = 0;
};
Figures emptyWindow;
Figures snippetPlaying;

// Measures `window` one second an iteration; `steps` reads the frame loop's steps (null: none).
Figures Measure(benchmark::State& state, QQuickWindow& window, const std::function<quint64()>& steps) {
    quint64 rendered = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&rendered] { ++rendered; });
    RunEventLoop(WARM_UP_MS);
    double wall = 0;
    double cpu = 0;
    quint64 frames = 0;
    quint64 stepped = 0;
    for (auto _ : state) {
        const quint64 renderedBefore = rendered;
        const quint64 stepsBefore = steps ? steps() : 0;
        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        RunEventLoop(MEASURE_MS);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += ProcessCpuSeconds() - cpuBefore;
        frames += rendered - renderedBefore;
        stepped += (steps ? steps() : 0) - stepsBefore;
    }
    QObject::disconnect(counting);
    const Figures figures{static_cast<double>(frames) / wall, static_cast<double>(stepped) / wall,
                          cpu / wall};
    state.counters["rendered/s"] = figures.renderedPerSecond;
    if (steps) state.counters["steps/s"] = figures.stepsPerSecond;
    state.counters["cpu"] = figures.cpu;
    return figures;
}

// The anchor: one bar, as wide and as rounded as the play bar, growing by 388 px in 30 s through Qt's own
// animation, which asks for a frame at every tick of Qt's animation timer.
void BM_EmptyWindow_OneBarAnimating(benchmark::State& state) {
    QQmlApplicationEngine qml;
    qml.loadData(R"(
        import QtQuick
        Window {
            width: 420; height: 860; visible: true; color: "#121212"
            Rectangle {
                x: 16; y: 700; height: 14; radius: 7; color: "#1db954"
                NumberAnimation on width { from: 0; to: 388; duration: 30000; loops: Animation.Infinite }
            }
        })");
    auto* window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
    if (!window || !WaitUntil([window] { return window->isExposed(); }, 5000)) {
        state.SkipWithError("the window did not open");
        return;
    }
    emptyWindow = Measure(state, *window, {});
}

// The device's player as far as frames go: the position moves with the wall clock while it plays, and the
// track ends at the preview's length.
class ClockPlayer : public platform::AudioPlayer {
public:
    void Setup(const QString&) override { ResetToStart(); }
    void Pause() override { Halt(); }
    void Resume() override {
        if (_playing) return;
        if (Position() >= End()) _kept = 0;
        _playing = true;
        _since.start();
    }
    void Stop() override { Halt(); }
    void ResetToStart() override {
        _playing = false;
        _kept = 0;
    }
    int GetCurrentPosition() const override { return Position(); }
    bool GetIsPlaying() const override { return _playing && Position() < End(); }
    bool GetIsSilent() const override { return true; }

private:
    static int End() { return static_cast<int>(PREVIEW_SECONDS * 1000); }
    int Position() const {
        return std::min(End(), _kept + (_playing ? static_cast<int>(_since.elapsed()) : 0));
    }
    void Halt() {
        _kept = Position();
        _playing = false;
    }
    bool _playing = false;
    int _kept = 0;
    QElapsedTimer _since;
};

// The whole preview, from its start.
void PlayWholePreview(benchsupport::GameWindow& game) {
    app::GameScreen* screen = game.Screen();
    if (!screen) return;
    screen->playArea->SetMaxValue(PREVIEW_SECONDS);
    screen->streamer->SetDuration(PREVIEW_SECONDS);
    if (screen->streamer->GetAudioStatus().IsPlaying) screen->playArea->Play();
    screen->playArea->Play();
}

// The whole preview playing: the play bar moving 388 px in 30 s, its time label, the snippet's limit.
void BM_SnippetPlaying(benchmark::State& state) {
    // The frames alone: a player on the clock, and a preview that only has to look like one.
    benchsupport::GameWindow game([] { return std::make_unique<ClockPlayer>(); },
                                  QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
    if (!game.Open(QStringLiteral("pl.frames"))) {
        state.SkipWithError("the game screen did not load");
        return;
    }
    PlayWholePreview(game);
    snippetPlaying = Measure(state, *game.window, [&game] { return game.Steps(); });
    if (!game.Playing()) state.SkipWithError("the snippet stopped before the measure ended");
}

BENCHMARK(BM_EmptyWindow_OneBarAnimating)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SnippetPlaying)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double refresh = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60.0;
    if (emptyWindow.cpu > 0 && snippetPlaying.cpu > 0) {
        std::printf(
            "%s, display %.0f Hz: snippet playing %.1f rendered frames/s, %.1f loop steps/s, CPU %.3f; empty "
            "window %.1f rendered frames/s, CPU %.3f; CPU ratio %.2fx\n",
            qPrintable(QGuiApplication::platformName()), refresh, snippetPlaying.renderedPerSecond,
            snippetPlaying.stepsPerSecond, snippetPlaying.cpu, emptyWindow.renderedPerSecond, emptyWindow.cpu,
            snippetPlaying.cpu / emptyWindow.cpu);
    }
    return 0;
}
