#pragma once

#include "app/appshell.h"
#include "app/corescreen.h"
#include "app/stores.h"
#include "catalogueserverprocess.h"
#include "devicedoubles.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "menu/playlistcard.h"
#include "platform/audioplayer.h"
#include "platform/networktransport.h"
#include "qmlwarnings.h"
#include "shell/gamemanager.h"
#include "testdata.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

// What QML's Accessible attached to the item, if anything did.
inline const QObject* AccessibleOf(const QQuickItem* item) {
    for (const QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) return child;
    }
    return nullptr;
}

inline QString AccessibleName(const QQuickItem* item) {
    const QObject* accessible = item ? AccessibleOf(item) : nullptr;
    return accessible ? accessible->property("name").toString() : QString();
}

// The app's window as main() makes it, on the local catalogue server, with recording share and link doubles:
// for the tests that play the game screen through the window.
class GameWindowRun {
public:
    static inline const QString TOKEN = QStringLiteral("gamewindow-token");

    GameWindowRun(const QString& folder, const QString& server)
        : stores(folder, Saves::SaveHelper::DEFAULT_MAX_FILE_BYTES, QUrl()) {
        stores.Load();
        app::CoreServices services;
        services.context = &context;
        services.transport = &transport;
        services.catalogue = {QUrl(server + QStringLiteral("/v1/catalog/")), TOKEN, 25, 25};
        services.game = game::GameConfig::Bundled();
        services.home = app::HomeConfig::Bundled();
        shell.Start(services);
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.addImageProvider(engine::ui::SpriteProvider::NAME, new engine::ui::SpriteProvider);
        qml.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
        qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/Main.qml")));
        window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
        if (window) shell.Attach(window);
    }
    ~GameWindowRun() {
        stores.playlists.Flush();
        // Hidden first, so that the scene graph lets go of its textures before the engine goes.
        if (window) window->hide();
        QCoreApplication::processEvents();
    }
    GameWindowRun(const GameWindowRun&) = delete;
    GameWindowRun& operator=(const GameWindowRun&) = delete;

    // Up, booted and the home list filled with `playlist`'s card.
    bool WaitForHome(const QString& playlist) {
        if (!window || !QTest::qWaitForWindowExposed(window)) return false;
        if (!QTest::qWaitFor([&] { return shell.Core() && !shell.Core()->loadScreen->IsShown(); }, 10000))
            return false;
        return QTest::qWaitFor([&] { return Card(playlist) != nullptr; }, 10000);
    }
    menu::Playlist* Card(const QString& playlist) {
        for (engine::Scene* scene : runtime.Scenes().GetLoaded()) {
            for (menu::Playlist* card : scene->FindObjectsOfType<menu::Playlist>()) {
                if (card->PlaylistId() == playlist) return card;
            }
        }
        return nullptr;
    }
    app::GameScreen* Game() { return runtime.Scenes().FindObjectOfType<app::GameScreen>(); }
    // The game is open and has finished loading.
    bool WaitForGame() {
        return QTest::qWaitFor(
            [&] { return Game() && Game()->controller->GameData() && !shell.Core()->loadScreen->IsShown(); },
            10000);
    }
    // The QML item that draws the game screen.
    QQuickItem* GameItem() {
        app::GameScreen* game = Game();
        return game ? Find(window->contentItem(),
                           [game](QQuickItem* item) {
                               return item->property("screen").value<QObject*>() == game;
                           })
                    : nullptr;
    }

    static QQuickItem* Find(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
        if (item->isVisible() && match(item)) return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = Find(child, match)) return found;
        }
        return nullptr;
    }
    QQuickItem* ByText(const QString& text) const {
        return Find(window->contentItem(),
                    [&](QQuickItem* item) { return item->property("text").toString() == text; });
    }
    // Typed as a keyboard would, a character at a time (accents included).
    void Type(const QString& text) const {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(window, &press);
            QCoreApplication::sendEvent(window, &release);
        }
    }

    app::Stores stores;
    mocks::RecordingShare share;
    mocks::RecordingUrlOpener urls;
    // The app's own limit: a loaded machine (the whole suite in parallel) can be slow to answer.
    platform::NetworkTransport transport{{.timeoutMs = 15000}};
    shell::ScreenContext context{stores.All(), &stores.analytics, {&share, &urls, nullptr, nullptr, {}}, [] {
                                     return platform::CreateAudioPlayer();
                                 }};
    engine::Runtime runtime;
    app::AppShell shell{runtime};
    QQmlApplicationEngine qml;
    QQuickWindow* window = nullptr;
};

}  // namespace testsupport
