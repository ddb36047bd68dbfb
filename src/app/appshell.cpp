/*
 * Ties the engine runtime to the Qt application and its window: focus changes and the window's
 * size go into the runtime, and the frame driver is attached to that window. Start registers the
 * screens before it starts loading the core scene on the runtime's loop, so Core() can give null
 * until that load is done.
 */
#include "app/appshell.h"

#include <QQuickWindow>

#include "app/screens.h"
#include "engine/errorboundary.h"

#include <QGuiApplication>

namespace app {

AppShell::AppShell(engine::Runtime& runtime, QObject* parent)
    : QObject(parent), _runtime(runtime), _driver(runtime.Loop()) {
    // Delivered whether or not frames come: they stop while the app is in the background.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Only ApplicationActive counts as focus; inactive, hidden and suspended all pass false.
        engine::Guard("focus change", nullptr,
                      [&] { _runtime.SetApplicationFocus(state == Qt::ApplicationActive); });
    });
}

namespace {
engine::Routine<> LoadCore(engine::SceneManager& scenes, std::function<void(CoreScreen&)> loaded) {
    auto load = scenes.Load(QString::fromLatin1(CORE_SCENE));
    engine::Scene* core = co_await std::move(load);
    // A null scene or a view of another type leaves this null, and `loaded` is then not called.
    auto* view = core ? qobject_cast<CoreScreen*>(core->GetView()) : nullptr;
    if (view && loaded) loaded(*view);
}
}  // namespace

void AppShell::Start(CoreServices services, std::function<void(CoreScreen&)> loaded) {
    RegisterScreens(_runtime.Scenes(), std::move(services));
    _runtime.Loop().Start(LoadCore(_runtime.Scenes(), std::move(loaded)));
}

void AppShell::Attach(QQuickWindow* window) {
    _driver.Attach(window);
    auto size = [this, window] { _runtime.SetScreenSize(QSizeF(window->width(), window->height())); };
    // The signals below report only later changes, so the current size is passed on once here.
    size();
    connect(window, &QWindow::widthChanged, this, size);
    connect(window, &QWindow::heightChanged, this, size);
}

CoreScreen* AppShell::Core() const {
    engine::Scene* core = _runtime.Scenes().FindLoaded(QString::fromLatin1(CORE_SCENE));
    return core ? qobject_cast<CoreScreen*>(core->GetView()) : nullptr;
}

}  // namespace app
