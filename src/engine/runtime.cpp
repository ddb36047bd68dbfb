/*
 * Sets up and ends one run of the engine, and passes application-wide events on to its behaviours.
 * Live runtimes form a chain: each remembers the one that was current when it was made and
 * restores it on destruction. Focus and quit notices go to the loaded screens first, then to the
 * persistent one, with a separate Guard call around each hook. Reported errors are logged, then
 * raised on the current runtime.
 */
#include "engine/runtime.h"

#include "engine/errorboundary.h"
#include "engine/log.h"

namespace engine {
namespace {
Runtime*& CurrentRuntime() {
    static Runtime* current = nullptr;
    return current;
}
}  // namespace

Runtime::Runtime() : _scenes(std::make_unique<SceneManager>(*this)), _previous(CurrentRuntime()) {
    AssertMainThread();
    CurrentRuntime() = this;
}

Runtime::~Runtime() {
    Q_ASSERT_X(CurrentRuntime() == this, "engine", "runtimes must end in the reverse order of their making");
    // Routines first (their frames may point into screens), then the screens, then what they left.
    _loop.StopEverything();
    _scenes.reset();
    _loop.StopEverything();
    if (CurrentRuntime() == this) CurrentRuntime() = _previous;
}

Runtime* Runtime::Current() {
    return CurrentRuntime();
}

void Runtime::ForEachBehaviour(const std::function<void(Behaviour*)>& visit) {
    // A local copy, so appending the persistent scene leaves the manager's own list alone.
    QList<Scene*> scenes = _scenes->GetLoaded();
    scenes.append(_scenes->GetPersistent());
    for (Scene* scene : scenes) {
        for (Behaviour* behaviour : scene->FindObjectsOfType<Behaviour>(true)) visit(behaviour);
    }
}

void Runtime::SetApplicationFocus(bool hasFocus) {
    AssertMainThread();
    ForEachBehaviour([hasFocus](Behaviour* behaviour) {
        Guard("OnApplicationFocus", behaviour, [&] { behaviour->OnApplicationFocus(hasFocus); });
    });
}

void Runtime::Quit() {
    AssertMainThread();
    if (_quitting) return;
    // Set before the hooks run, so they already see IsQuitting() as true and a nested Quit()
    // returns at once.
    _quitting = true;
    ForEachBehaviour([](Behaviour* behaviour) {
        Guard("OnApplicationQuit", behaviour, [&] { behaviour->OnApplicationQuit(); });
    });
}

void ReportUnhandledError(const char* place, const QObject* source, const QString& message) {
    QString where = QString::fromLatin1(place);
    if (source) {
        QString type = QString::fromLatin1(source->metaObject()->className());
        // Drops the namespace: "engine::Foo" becomes "Foo". Without a colon lastIndexOf gives -1,
        // so mid(0) keeps the whole name.
        type = type.mid(type.lastIndexOf(QLatin1Char(':')) + 1);
        where = type + QLatin1Char('.') + where;
    }
    Log::Error(QStringLiteral("Unhandled error in %1: %2").arg(where, message));
    Runtime* runtime = Runtime::Current();
    // An error inside the error's own handlers is logged only.
    if (!runtime || runtime->_reporting) return;
    runtime->_reporting = true;
    runtime->OnUnhandledError.Raise(where, message);
    runtime->_reporting = false;
}

}  // namespace engine
