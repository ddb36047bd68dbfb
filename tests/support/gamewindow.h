#pragma once

#include "appwindow.h"
#include "catalogueserverprocess.h"
#include "devicedoubles.h"
#include "menu/playlistcard.h"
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

// Recording share and link doubles, made before the app that uses them.
struct RecordingDevices {
    mocks::RecordingShare share;
    mocks::RecordingUrlOpener urls;
};

// The app's window as main() makes it, on the local catalogue server, with recording share and link doubles:
// for the tests that play the game screen through the window.
class GameWindowRun : public RecordingDevices, public AppWindow {
public:
    static inline const QString TOKEN = QStringLiteral("gamewindow-token");

    GameWindowRun(const QString& folder, const QString& server)
        : AppWindow(folder, server, {.token = TOKEN, .devices = {.share = &share, .urls = &urls}}) {}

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
        return FindItem(item, match);
    }
    QQuickItem* ByText(const QString& text) const { return testsupport::ByText(window, text); }
    void Type(const QString& text) const { TypeText(window, text); }
};

}  // namespace testsupport
