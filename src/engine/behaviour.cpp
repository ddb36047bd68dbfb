#include "engine/behaviour.h"

#include "engine/element.h"
#include "engine/frameloop.h"
#include "engine/log.h"

namespace engine {

bool Component::IsVisible() const {
    return _element && _element->IsActiveInHierarchy();
}

Behaviour::Behaviour() {
    if (FrameLoop* loop = FrameLoop::Current()) loop->Register(this);
}

Behaviour::~Behaviour() {
    if (FrameLoop* loop = FrameLoop::Current()) {
        loop->StopAll(this);
        loop->Unregister(this);
    }
}

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    RefreshShown(false);
}

void Behaviour::RefreshShown(bool hierarchyChanged) {
    const bool active = GetElement() && GetElement()->IsActiveInHierarchy();
    const bool shown = !_destroyed && _enabled && active;
    if (hierarchyChanged && !active) StopAllRoutines();
    if (shown == _shown) return;
    _shown = shown;
    if (shown) {
        OnEnable();
    } else {
        OnDisable();
    }
}

void Behaviour::Teardown() {
    if (_destroyed) return;
    StopAllRoutines();
    _destroyed = true;
    if (_shown) {
        _shown = false;
        OnDisable();
    }
    OnDestroy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    FrameLoop* loop = FrameLoop::Current();
    if (!loop || _destroyed || !GetElement() || !GetElement()->IsActiveInHierarchy()) {
        Log::Warning(QStringLiteral("Routine not started: element '%1' is inactive")
                         .arg(GetElement() ? GetElement()->GetName() : QString()));
        return {};
    }
    return loop->Start(std::move(routine), this);
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    if (FrameLoop* loop = FrameLoop::Current()) loop->Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (FrameLoop* loop = FrameLoop::Current()) loop->StopAll(this);
}

void Behaviour::RunUpdate() {
    if (!_started) {
        _started = true;
        Start();
        if (!_shown) return;
    }
    Update();
}

}  // namespace engine
