#pragma once

#include "app/corescreen.h"
#include "app/screens.h"
#include "engine/framedriver.h"
#include "engine/objectlistmodel.h"
#include "engine/runtime.h"

#include <QObject>
#include <QQmlEngine>

#include <functional>

class QQuickWindow;

namespace app {

// What QML reaches of the running app: the loaded screens, each drawn by its own QML file. It also
// drives the runtime from the window's frames and tells it about focus changes.
class AppShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by main() and handed to the window")
    Q_PROPERTY(engine::ObjectListModel* screens READ Screens CONSTANT)

public:
    explicit AppShell(engine::Runtime& runtime, QObject* parent = nullptr);

    // Registers the screens and starts loading the core screen; `loaded` runs once it is there.
    void Start(CoreServices services, std::function<void(CoreScreen&)> loaded = {});
    // Frames come from this window from now on.
    void Attach(QQuickWindow* window);

    engine::ObjectListModel* Screens() { return _runtime.Scenes().Screens(); }
    // The core screen's root, once loaded.
    CoreScreen* Core() const;
    engine::FrameDriver& Driver() { return _driver; }

private:
    engine::Runtime& _runtime;
    engine::FrameDriver _driver;
};

}  // namespace app
