#pragma once

#include <QSizeF>

#include "engine/event.h"
#include "engine/frameloop.h"
#include "engine/scene.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>
#include <mutex>

struct QMetaObject;

namespace engine {

// The instances of the scene singletons of one run.
class SingletonRegistry {
public:
    Behaviour* Find(const QMetaObject* type) const { return _instances.value(type).data(); }
    void Set(const QMetaObject* type, Behaviour* instance) { _instances.insert(type, instance); }
    // Guards the lookup and creation of an instance; all callers are on the main thread, so it never
    // waits in practice.
    std::recursive_mutex& Lock() { return _lock; }

private:
    QHash<const QMetaObject*, QPointer<Behaviour>> _instances;
    std::recursive_mutex _lock;
};

// Everything one run of the app shares, owned in one place: the frame loop, the screens and the
// singletons. The app makes one; each test makes its own. Every element and behaviour belongs to the
// runtime of its screen.
//
// Runtime::Current() is the one engine global, for what the Parts reach without an owner (a singleton's
// Instance, the error boundary of an event handler): the newest live runtime. Runtimes must end in the
// reverse order of their making (asserted).
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();

    FrameLoop& Loop() { return _loop; }
    SceneManager& Scenes() { return *_scenes; }
    SingletonRegistry& Singletons() { return _singletons; }

    // Tells every behaviour about focus changes.
    void SetApplicationFocus(bool hasFocus);
    // Starts quitting: from now on singletons are not made any more, and every behaviour hears
    // OnApplicationQuit.
    void Quit();
    bool IsQuitting() const { return _quitting; }

    // The window's size in the pixels of Element::screenRect (what "on screen" means); empty until known.
    QSizeF ScreenSize() const { return _screenSize; }
    void SetScreenSize(QSizeF size) { _screenSize = size; }

    // Raised (place, message) for every error the error boundary caught; the shell shows it.
    Event<const QString&, const QString&> OnUnhandledError;

private:
    friend void ReportUnhandledError(const char*, const QObject*, const QString&);
    void ForEachBehaviour(const std::function<void(Behaviour*)>& visit);

    FrameLoop _loop;
    SingletonRegistry _singletons;
    std::unique_ptr<SceneManager> _scenes;
    bool _quitting = false;
    bool _reporting = false;
    QSizeF _screenSize;
    Runtime* _previous = nullptr;
};

}  // namespace engine
