/*
 * Runs the whole app inside a benchmark process, with its web transport replaced by one that
 * answers on the spot. Constructing GameWindow loads the stores, starts the shell and loads the
 * QML. Open() must then succeed before Screen(), Playing() and Steps() say anything about a game.
 * Waiting is done by spinning a nested event loop on the calling thread, so frames, timers and
 * loading go on while the caller is blocked.
 */
#pragma once

#include "app/appshell.h"
#include "app/corescreen.h"
#include "app/stores.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "game/songstreamer.h"
#include "platform/webrequest.h"
#include "shell/screencontext.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// The app's window as main() makes it, on the game screen of a cached playlist: what the benchmarks of a
// player's path drive.
namespace benchsupport {

inline void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests the condition before looking at the clock, so one that already holds returns true without
// running the loop, even with `ms` at 0. Otherwise it polls about every 5 ms and may overrun `ms`
// by a little more than one poll.
inline bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        RunEventLoop(5);
    }
    return true;
}

// The network as the game screen uses it: the preview written to its file as `preview`, the artwork a plain
// picture, anything else unreachable.
class LocalTransport : public platform::WebTransport {
public:
    explicit LocalTransport(QByteArray preview) : _preview(std::move(preview)) {}

    // `done` runs before Send returns, so a caller must not expect to hold the cancel function by
    // then. Nothing is left to cancel afterwards, which is why the returned function is empty.
    std::function<void()> Send(const platform::WebRequest& request,
                               std::function<void(platform::WebResponse)> done) override {
        // Starts as a failure, so a file that cannot be opened or is written short reports the
        // same connection error as an unknown request.
        platform::WebResponse response;
        response.result = platform::RequestResult::ConnectionError;
        response.error = QStringLiteral("Connection refused");
        if (request.download == platform::WebRequest::Download::AudioFile) {
            // Scoped to this branch so that the file is flushed and closed before `done` lets the
            // caller open it.
            QFile file(request.filePath);
            if (file.open(QIODevice::WriteOnly) && file.write(_preview) == _preview.size()) {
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

    QByteArray _preview;
};

// Forty playable tracks.
inline MusicData::PlaylistPtr MakePlaylist(const QString& id) {
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = id;
    playlist->name = id;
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

class GameWindow {
public:
    // Its player from `audio`; every preview it downloads is `preview`.
    GameWindow(shell::ScreenContext::AudioPlayerFactory audio, QByteArray preview)
        : transport(std::move(preview)), context(stores.All(), &stores.analytics, {}, std::move(audio)) {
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
        // Has to come before load(): initial properties reach only root objects created
        // afterwards.
        qml.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
        qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/Main.qml")));
        // When the QML fails to load, the root list is empty, value(0) is null and `window` stays
        // null; Open() then returns false.
        window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
        if (window) shell.Attach(window);
    }
    ~GameWindow() {
        // Hidden first, so that the scene graph lets go of its textures before the engine goes.
        if (window) window->hide();
        QCoreApplication::processEvents();
    }
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Opens the game of a cached playlist; false when it did not load.
    bool Open(const QString& playlistId) {
        // Each of the two waits has its own ten seconds, so a failing Open() can block for about
        // twenty.
        if (!window || !WaitUntil([this] { return window->isExposed() && Booted(); }, 10000)) return false;
        const MusicData::PlaylistPtr playlist = MakePlaylist(playlistId);
        stores.playlists.Update(playlist->id, playlist);
        context.GetNavigator().LoadGame(playlist);
        return WaitUntil(
            [this] {
                app::GameScreen* screen = Screen();
                return screen && !screen->streamer->IsLoading() && Booted();
            },
            10000);
    }
    app::GameScreen* Screen() { return runtime.Scenes().FindObjectOfType<app::GameScreen>(); }
    bool Playing() {
        app::GameScreen* screen = Screen();
        return screen && screen->streamer->GetAudioStatus().IsPlaying;
    }
    quint64 Steps() { return shell.Driver().Frames(); }

private:
    bool Booted() const { return shell.Core() && !shell.Core()->loadScreen->IsShown(); }

    // Declaration order matters here: the stores need the folder's path, the context needs the
    // stores, and the shell refers to the runtime. Destruction runs in reverse, so the QML engine
    // goes first, while the shell its root object was given still exists.
    QTemporaryDir dir;
    app::Stores stores{dir.path(), Saves::SaveHelper::DEFAULT_MAX_FILE_BYTES, QUrl()};
    LocalTransport transport;
    shell::ScreenContext context;
    engine::Runtime runtime;
    app::AppShell shell{runtime};
    QQmlApplicationEngine qml;

public:
    QQuickWindow* window = nullptr;
};

}  // namespace benchsupport
