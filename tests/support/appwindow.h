#pragma once

#include "app/appshell.h"
#include "app/corescreen.h"
#include "app/stores.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "platform/audioplayer.h"
#include "platform/networktransport.h"

#include <QtQuickTest/quicktest.h>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// How a test's run of the app differs from main(): the catalogue's token, the device services, the audio
// player, and anything else about the services before the shell starts.
struct AppWindowSetup {
    QString token;
    shell::ScreenContext::Devices devices;
    shell::ScreenContext::AudioPlayerFactory audio = [] { return platform::CreateAudioPlayer(); };
    std::function<void(app::CoreServices&)> configure;
};

// The first visible item under `item` (itself included) that matches.
inline QQuickItem* FindItem(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
    if (!item->isVisible()) return nullptr;
    if (match(item)) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = FindItem(child, match)) return found;
    }
    return nullptr;
}

// The app's window as main() makes it: its stores on `folder`, its catalogue the server at `server`.
class AppWindow {
public:
    AppWindow(const QString& folder, const QString& server, const AppWindowSetup& setup)
        : stores(folder, Saves::SaveHelper::DEFAULT_MAX_FILE_BYTES, QUrl()),
          context(stores.All(), &stores.analytics, setup.devices, setup.audio) {
        stores.Load();
        app::CoreServices services;
        services.context = &context;
        services.transport = &transport;
        services.catalogue = {QUrl(server + QStringLiteral("/v1/catalog/")), setup.token, 25, 25};
        services.game = game::GameConfig::Bundled();
        services.home = app::HomeConfig::Bundled();
        if (setup.configure) setup.configure(services);
        shell.Start(services);
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.addImageProvider(engine::ui::SpriteProvider::NAME, new engine::ui::SpriteProvider);
        qml.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
        qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/Main.qml")));
        window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
        if (window) shell.Attach(window);
    }
    ~AppWindow() {
        stores.playlists.Flush();
        // Hidden first, so that the scene graph lets go of its textures before the engine goes.
        if (window) window->hide();
        QCoreApplication::processEvents();
    }
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Until the frame loop has been still for two looks in a row with no picture still decoding, or 0.8 s
    // at most (a playing preview moves its bar on every frame), and the window is polished: a loaded
    // machine can be frames behind a fixed wait.
    void WaitUntilStill();

    app::Stores stores;
    // The app's own limit: a loaded machine (the whole suite in parallel) can be slow to answer.
    platform::NetworkTransport transport{{.timeoutMs = 15000}};
    shell::ScreenContext context;
    engine::Runtime runtime;
    app::AppShell shell{runtime};
    QQmlApplicationEngine qml;
    QQuickWindow* window = nullptr;
};

inline void AppWindow::WaitUntilStill() {
    QElapsedTimer waited;
    waited.start();
    quint64 frames = shell.Driver().Frames();
    int still = 0;
    while (still < 2 && waited.elapsed() < 800) {
        QTest::qWait(40);
        const bool decoding =
            FindItem(window->contentItem(), [](QQuickItem* item) {
                return item->inherits("QQuickImage") && item->property("status").toInt() == 2;
            }) != nullptr;
        still = shell.Driver().Frames() == frames && !decoding ? still + 1 : 0;
        frames = shell.Driver().Frames();
    }
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
}

inline QQuickItem* ByText(QQuickWindow* window, const QString& text) {
    return FindItem(window->contentItem(),
                    [&](QQuickItem* item) { return item->property("text").toString() == text; });
}

// Typed as a keyboard would, a character at a time (accents included).
inline void TypeText(QQuickWindow* window, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(window, &press);
        QCoreApplication::sendEvent(window, &release);
    }
}

// A click at the item's centre.
inline void ClickItem(QQuickWindow* window, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

}  // namespace testsupport
