#include "app/startupmeter.h"

#include "app/appshell.h"
#include "app/processclock.h"
#include "engine/scene.h"
#include "shell/navigator.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <cstdio>
#include <string>

namespace app {

namespace {

// The line printed, in the thread that has the figures; printed and quit on the main thread.
void Finish(const std::string& line, int status) {
    QMetaObject::invokeMethod(
        qApp,
        [line, status] {
            std::fputs(line.c_str(), stdout);
            std::fflush(stdout);
            QCoreApplication::exit(status);
        },
        Qt::QueuedConnection);
}

}  // namespace

StartupMeter::StartupMeter(AppShell& shell, engine::SceneManager& scenes, QQuickWindow& window,
                           QObject* parent)
    : QObject(parent), _shell(shell), _scenes(scenes), _window(window) {
    connect(&_scenes, &engine::SceneManager::loadedChanged, this, &StartupMeter::Check);
    // A frame whose scene was taken after the home list loaded is the first to show it; one taken
    // before may still be on its way to the screen.
    connect(
        &_window, &QQuickWindow::afterSynchronizing, this,
        [state = _state] {
            int loaded = LOADED;
            state->stage.compare_exchange_strong(loaded, SYNCED);
        },
        Qt::DirectConnection);
    connect(
        &_window, &QQuickWindow::frameSwapped, this,
        [state = _state] {
            int synced = SYNCED;
            if (state->stage.compare_exchange_strong(synced, DONE))
                Finish(StartupLine("first home frame"), 0);
        },
        Qt::DirectConnection);
    _limit.setSingleShot(true);
    connect(&_limit, &QTimer::timeout, this, [state = _state] {
        if (state->stage.exchange(DONE) == DONE) return;
        char line[120];
        std::snprintf(line, sizeof line, "startup: no home frame within %d s, peak RSS %.1f MB\n",
                      TIME_LIMIT_MS / 1000, PeakRssMb());
        Finish(line, 1);
    });
    _limit.start(TIME_LIMIT_MS);
    Check();
}

void StartupMeter::Check() {
    if (_state->stage.load() != WAITING) return;
    CoreScreen* core = _shell.Core();
    if (!core || !core->loadScreen) return;
    if (!_watchingLoadScreen) {
        _watchingLoadScreen = true;
        connect(core->loadScreen->GetElement(), &engine::Element::activeInHierarchyChanged, this,
                &StartupMeter::Check);
    }
    // A screen is listed while it is built: only with its view is it loaded and drawn.
    const engine::Scene* menu = _scenes.FindLoaded(shell::Navigator::MENU_SCENE);
    if (core->loadScreen->GetElement()->IsActiveInHierarchy() || !menu || !menu->GetView()) return;
    _state->stage.store(LOADED);
    _window.update();
}

}  // namespace app
