#include "engine/runtime.h"

namespace engine {
namespace {
Runtime*& CurrentRuntime() {
    static Runtime* current = nullptr;
    return current;
}
std::vector<std::function<void()>>& ResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

Runtime::Runtime() : _previous(CurrentRuntime()) {
    CurrentRuntime() = this;
    for (const auto& hook : ResetHooks()) hook();
}

Runtime::~Runtime() {
    if (CurrentRuntime() == this) CurrentRuntime() = _previous;
}

Runtime* Runtime::Current() {
    return CurrentRuntime();
}

void Runtime::AddResetHook(std::function<void()> hook) {
    ResetHooks().push_back(std::move(hook));
}

void Runtime::ForEachBehaviour(const std::function<void(Behaviour*)>& visit) {
    QList<Scene*> scenes = _scenes.GetLoaded();
    scenes.append(_scenes.GetPersistent());
    for (Scene* scene : scenes) {
        for (Behaviour* behaviour : scene->FindObjectsOfType<Behaviour>(true)) visit(behaviour);
    }
}

void Runtime::SetApplicationFocus(bool hasFocus) {
    ForEachBehaviour([hasFocus](Behaviour* behaviour) { behaviour->OnApplicationFocus(hasFocus); });
}

void Runtime::Quit() {
    if (_quitting) return;
    _quitting = true;
    ForEachBehaviour([](Behaviour* behaviour) { behaviour->OnApplicationQuit(); });
}

}  // namespace engine
