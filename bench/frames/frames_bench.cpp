// Frames and CPU while a snippet plays on the game screen, against its anchor in the same run: an empty Qt
// Quick window animating one bar of the play bar's size at the speed of the play bar (388 px in 30 s).
// Each iteration is one second of the event loop; the counters are the window's rendered frames a second,
// the frame loop's steps a second (the game only) and the process's CPU time over the wall time (every
// thread, the render thread too). bench/frames/measure runs it offscreen and on a virtual X display.
#include "app/appshell.h"
#include "app/corescreen.h"
#include "app/stores.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "game/playarea.h"
#include "game/songstreamer.h"
#include "platform/audioplayer.h"
#include "platform/webrequest.h"
#include "shell/screencontext.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tunefox_EnginePlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_ColourPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_GamePlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_MenuPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_UiPlugin)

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

void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        RunEventLoop(5);
    }
    return true;
}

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

// The network as the game screen uses it: the preview written to its file, the artwork a plain picture.
class LocalTransport : public platform::WebTransport {
public:
    std::function<void()> Send(const platform::WebRequest& request,
                               std::function<void(platform::WebResponse)> done) override {
        platform::WebResponse response;
        response.result = platform::RequestResult::ConnectionError;
        response.error = QStringLiteral("Connection refused");
        if (request.download == platform::WebRequest::Download::AudioFile) {
            QFile file(request.filePath);
            if (file.open(QIODevice::WriteOnly) && file.write("RIFF\x24\0\0\0WAVEfmt ", 16) == 16) {
                response = Ok();
                response.filePath = request.filePath;
            }
        } else if (request.download == platform::WebRequest::Download::Image) {
            response = Ok();
            response.image = QImage(300, 300, QImage::Format_RGB32);
            response.image.fill(QColor(200, 60, 40));
        }
        done(std::move(response));
        return [] {};
    }

private:
    static platform::WebResponse Ok() {
        platform::WebResponse response;
        response.result = platform::RequestResult::Success;
        response.statusCode = 200;
        return response;
    }
};

MusicData::PlaylistPtr MakePlaylist() {
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = QStringLiteral("pl.frames");
    playlist->name = QStringLiteral("Frames");
    QList<MusicData::Track> tracks;
    for (int i = 0; i < 40; ++i) {
        MusicData::Track track;
        track.id = QStringLiteral("t%1").arg(i);
        track.name = QStringLiteral("Song %1").arg(i);
        track.artists = QStringList{QStringLiteral("Artist %1").arg(i)};
        track.image = QStringLiteral("https://art/%1.jpg").arg(i);
        track.preview_url = QStringLiteral("https://preview/%1.wav").arg(i);
        tracks.append(track);
    }
    playlist->tracks = tracks;
    return playlist;
}

// The app's window as main() makes it, on the game screen of a cached playlist.
class GameWindow {
public:
    GameWindow() {
        stores.Load();
        stores.player.UpdateSeenHowToPlay();
        app::CoreServices services;
        services.context = &context;
        services.transport = &transport;
        services.catalogue.catalogBase = QUrl(QStringLiteral("http://127.0.0.1:1/v1/catalog/"));
        services.game = game::GameConfig::Bundled();
        shell.Start(services);
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.addImageProvider(engine::ui::SpriteProvider::NAME, new engine::ui::SpriteProvider);
        qml.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
        qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/Main.qml")));
        window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
        if (window) shell.Attach(window);
    }
    ~GameWindow() {
        // Hidden first, so that the scene graph lets go of its textures before the engine goes.
        if (window) window->hide();
        QCoreApplication::processEvents();
    }

    // Opens the game; false when it did not load.
    bool Open() {
        if (!window || !WaitUntil([this] { return window->isExposed() && Booted(); }, 10000)) return false;
        const MusicData::PlaylistPtr playlist = MakePlaylist();
        stores.playlists.Update(playlist->id, playlist);
        context.GetNavigator().LoadGame(playlist);
        return WaitUntil(
            [this] {
                app::GameScreen* screen = Screen();
                return screen && !screen->streamer->IsLoading() && !shell.Core()->loadScreen->IsShown();
            },
            10000);
    }
    // The whole preview, from its start.
    void Play() {
        app::GameScreen* screen = Screen();
        if (!screen) return;
        screen->playArea->SetMaxValue(PREVIEW_SECONDS);
        screen->streamer->SetDuration(PREVIEW_SECONDS);
        if (screen->streamer->GetAudioStatus().IsPlaying) screen->playArea->Play();
        screen->playArea->Play();
    }
    bool Playing() {
        app::GameScreen* screen = Screen();
        return screen && screen->streamer->GetAudioStatus().IsPlaying;
    }
    quint64 Steps() { return shell.Driver().Frames(); }

    QQuickWindow* window = nullptr;

private:
    bool Booted() const { return shell.Core() && !shell.Core()->loadScreen->IsShown(); }
    app::GameScreen* Screen() { return runtime.Scenes().FindObjectOfType<app::GameScreen>(); }

    QTemporaryDir dir;
    app::Stores stores{dir.path(), Saves::SaveHelper::DEFAULT_MAX_FILE_BYTES, QUrl()};
    LocalTransport transport;
    shell::ScreenContext context{
        stores.All(), &stores.analytics, {}, [] { return std::make_unique<ClockPlayer>(); }};
    engine::Runtime runtime;
    app::AppShell shell{runtime};
    QQmlApplicationEngine qml;
};

// The whole preview playing: the play bar moving 388 px in 30 s, its time label, the snippet's limit.
void BM_SnippetPlaying(benchmark::State& state) {
    GameWindow game;
    if (!game.Open()) {
        state.SkipWithError("the game screen did not load");
        return;
    }
    game.Play();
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
