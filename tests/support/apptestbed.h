#pragma once

#include "app/corescreen.h"
#include "app/screens.h"
#include "app/stores.h"
#include "devicedoubles.h"
#include "engagement/analyticsmanager.h"
#include "engine/runtime.h"
#include "faketransport.h"
#include "recordinganalyticsservice.h"
#include "recordingnotifications.h"
#include "scopedclock.h"
#include "shell/screencontext.h"

#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testsupport {

// The device's player as the game sees it: answers at once; the test sets the position and whether it plays.
class ScriptedAudioPlayer : public platform::AudioPlayer {
public:
    struct State {
        QStringList calls;
        QString url;
        int position = 0;
        bool playing = false;
        bool silent = false;
    };
    explicit ScriptedAudioPlayer(std::shared_ptr<State> state) : _state(std::move(state)) {}

    void Setup(const QString& url) override {
        _state->calls << QStringLiteral("setup");
        _state->url = url;
        _state->position = 0;
        _state->playing = false;
    }
    void Pause() override {
        _state->calls << QStringLiteral("pause");
        _state->playing = false;
    }
    void Resume() override {
        _state->calls << QStringLiteral("resume");
        _state->playing = true;
    }
    void Stop() override {
        _state->calls << QStringLiteral("stop");
        _state->playing = false;
    }
    void ResetToStart() override {
        _state->calls << QStringLiteral("resetToStart");
        _state->playing = false;
        _state->position = 0;
    }
    int GetCurrentPosition() const override { return _state->position; }
    bool GetIsPlaying() const override { return _state->playing; }
    bool GetIsSilent() const override { return _state->silent; }

private:
    std::shared_ptr<State> _state;
};

// The app's screens as main() registers them, on test doubles and a temporary data folder, with a pinned
// clock and a stepped frame loop. Artwork downloads answer with a plain picture of `artworkSize`, downloads
// into a file write `previewBody` there; every other request fails as unreachable unless the test answers
// it.
class AppTestbed {
public:
    static constexpr int DAY = 20000;

    // `configure` may change the services and the doubles before anything starts; `environment` holds
    // settings as TUNEFOX_ variables.
    explicit AppTestbed(const std::function<void(AppTestbed&, app::CoreServices&)>& configure = {},
                        const QProcessEnvironment& environment = QProcessEnvironment())
        : settings(platform::Settings::Load(nullptr, environment, QString())) {
        transport.AnswerWith([this](const platform::WebRequest& request) {
            if (request.download == platform::WebRequest::Download::AudioFile && previewWorks) {
                QFile file(request.filePath);
                if (!file.open(QIODevice::WriteOnly) || file.write(previewBody) != previewBody.size())
                    return mocks::FakeTransport::Unreachable();
                platform::WebResponse response = mocks::FakeTransport::Ok(previewBody);
                response.filePath = request.filePath;
                return response;
            }
            if (request.download != platform::WebRequest::Download::Image || !artworkWorks)
                return mocks::FakeTransport::Unreachable();
            platform::WebResponse response = mocks::FakeTransport::Ok();
            response.image = QImage(artworkSize, QImage::Format_RGB32);
            response.image.fill(artworkColour);
            return response;
        });
        app::CoreServices services;
        services.context = &context;
        services.transport = &transport;
        services.catalogue.catalogBase = QUrl(QStringLiteral("http://127.0.0.1:1/v1/catalog/"));
        services.game = game::GameConfig::Bundled();
        services.notificationChannel = engagement::GameNotificationChannel::Bundled();
        services.dataFolder = dir.path();
        if (configure) configure(*this, services);
        durations = services.game.durations;
        app::RegisterScreens(runtime.Scenes(), services);
        runtime.SetScreenSize(QSizeF(420, 860));
        runtime.Loop().Start(runtime.Scenes().Load(QString::fromLatin1(app::CORE_SCENE)));
        Frames(3);
    }

    void Frames(int count, double dt = 1.0 / 60) {
        for (int i = 0; i < count; ++i) runtime.Loop().Step(dt);
    }
    shell::Navigator& Navigator() { return context.GetNavigator(); }
    int Count(const QString& event) const {
        return static_cast<int>(std::count_if(events.events.begin(), events.events.end(),
                                              [&](const auto& e) { return e.name == event; }));
    }

    ScopedClock clock{QDate(1970, 1, 1).addDays(DAY), QTime(10, 0)};
    QTemporaryDir dir;
    app::Stores stores{dir.path(), Saves::SaveHelper::DEFAULT_MAX_FILE_BYTES, QUrl()};
    mocks::RecordingAnalyticsService events;
    bool loaded = (stores.Load(), stores.analytics.Connect(&stores.player, &events), true);
    mocks::FakeTransport transport;
    mocks::RecordingShare share;
    mocks::RecordingUrlOpener urls;
    mocks::SettableReachability reachability;
    mocks::ScriptedProbe probe;
    mocks::RecordingNotifications notifications;
    std::shared_ptr<ScriptedAudioPlayer::State> audio = std::make_shared<ScriptedAudioPlayer::State>();
    // What the app reads from the context's settings: the defaults, but for what `environment` sets.
    platform::Settings settings;
    // Before the runtime: it outlives the screens.
    shell::ScreenContext context{stores.All(),
                                 &stores.analytics,
                                 {&share, &urls, &reachability, &probe, {}, &notifications},
                                 [this] { return std::make_unique<ScriptedAudioPlayer>(audio); },
                                 settings};
    bool artworkWorks = true;
    bool previewWorks = true;
    QByteArray previewBody = QByteArrayLiteral("RIFF\x24\0\0\0WAVEfmt ");
    QSize artworkSize{8, 8};
    QColor artworkColour = Qt::darkCyan;
    QList<double> durations;
    engine::Runtime runtime;
};

}  // namespace testsupport
