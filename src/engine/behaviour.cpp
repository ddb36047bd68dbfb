/*
 * Runs a behaviour's hooks from two sides: changes in the element tree arrive through RefreshShown
 * and Teardown, while the frame loop drives RunUpdate and RunFixedUpdate. Flags for shown, started
 * and destroyed decide which hook may run. Routines are kept by the loop with this object as their
 * host, so none can start before AttachTo has set the runtime.
 */
#include "engine/behaviour.h"

#include "engine/element.h"
#include "engine/errorboundary.h"
#include "engine/frameloop.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace engine {

bool Component::IsVisible() const {
    return _element && _element->IsActiveInHierarchy();
}

bool Component::TakesInput() const {
    return IsVisible() && _element->GetRuntime().Scenes().TakesInput(_element->GetScene());
}

Behaviour::Behaviour() = default;

Behaviour::~Behaviour() {
    if (_runtime) {
        _runtime->Loop().StopAll(this);
        _runtime->Loop().Unregister(this);
    }
}

void Behaviour::AttachTo(Runtime& runtime) {
    Q_ASSERT(!_runtime);
    _runtime = &runtime;
    runtime.Loop().Register(this);
}

void Behaviour::Update() {
    _hasUpdate = false;
}

void Behaviour::FixedUpdate() {
    _hasFixedUpdate = false;
}

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    RefreshShown(false);
}

void Behaviour::RefreshShown(bool hierarchyChanged) {
    const bool active = GetElement() && GetElement()->IsActiveInHierarchy();
    const bool shown = !_destroyed && _enabled && active;
    // Comes before the early return because a disabled behaviour is already not shown, yet its
    // routines must stop with the element. SetEnabled passes false, so disabling alone leaves them
    // running.
    if (hierarchyChanged && !active) StopAllRoutines();
    if (shown == _shown) return;
    // Stored before the hooks run, so a SetEnabled call inside one compares against the new state.
    _shown = shown;
    if (shown) {
        if (_runtime && NeedsFrames()) _runtime->Loop().Wake();
        Guard("OnEnable", this, [this] { OnEnable(); });
    } else {
        Guard("OnDisable", this, [this] { OnDisable(); });
    }
}

void Behaviour::Teardown() {
    if (_destroyed) return;
    StopAllRoutines();
    // Set before the hooks, so a StartRoutine or second Teardown from inside them is refused.
    _destroyed = true;
    if (_shown) {
        _shown = false;
        Guard("OnDisable", this, [this] { OnDisable(); });
    }
    Guard("OnDestroy", this, [this] { OnDestroy(); });
}

RoutineHandle Behaviour::StartRoutine(Routine<> routine) {
    if (!_runtime || _destroyed || !GetElement() || !GetElement()->IsActiveInHierarchy()) {
        Log::Warning(QStringLiteral("Routine not started: element '%1' is inactive")
                         .arg(GetElement() ? GetElement()->GetName() : QString()));
        return {};
    }
    return _runtime->Loop().Start(std::move(routine), this);
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    if (_runtime) _runtime->Loop().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (_runtime) _runtime->Loop().StopAll(this);
}

void Behaviour::RunUpdate() {
    if (!_started) {
        _started = true;
        Guard("Start", this, [this] { Start(); });
        // Start may have disabled this behaviour or hidden its element; Update then waits until it
        // is shown again.
        if (!_shown) return;
    }
    if (_hasUpdate) Guard("Update", this, [this] { Update(); });
}

void Behaviour::RunFixedUpdate() {
    // The fixed steps come before the frame's updates: one added since the last frame has its first fixed
    // step after its Start.
    if (!_started) return;
    if (_hasFixedUpdate) Guard("FixedUpdate", this, [this] { FixedUpdate(); });
}

}  // namespace engine
