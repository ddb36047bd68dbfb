#pragma once

#include "engine/routine.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace engine {

class Element;
class FrameLoop;
class Runtime;
}  // namespace engine
Q_MOC_INCLUDE("engine/element.h")
namespace engine {

// Anything attached to an element: ui components and behaviours. Owned by its element.
class Component : public QObject {
    Q_OBJECT
    // EngineComponent: QML's own Component would be shadowed.
    QML_NAMED_ELEMENT(EngineComponent)
    QML_UNCREATABLE("Components are added to elements from C++")
    Q_PROPERTY(engine::Element* element READ GetElement CONSTANT)
    Q_PROPERTY(bool visible READ IsVisible NOTIFY visibleChanged)

public:
    Element* GetElement() const { return _element; }
    // Its element is active in the hierarchy.
    bool IsVisible() const;
    // Visible, and not on a screen that another covers for now (the load screen).
    bool TakesInput() const;

signals:
    void visibleChanged();

protected:
    Component() = default;

private:
    friend class Element;
    Element* _element = nullptr;
};

// Base of every scene object with behaviour. Hooks, in the order they come:
// Awake (when added), OnEnable (each time it becomes shown), Start (before its first Update),
// Update / FixedUpdate (each frame / fixed step while shown), OnDisable (each time it stops being
// shown), OnDestroy. Shown = enabled and its element active in the hierarchy. Every hook the frame loop
// calls runs behind the error boundary.
//
// A behaviour that does not override Update (or FixedUpdate) costs no frames: the loop notices on the
// first call and stops asking, so an idle screen lets the app sleep. Overrides never call the base.
// The base named in full for Qt 6.4's type registrar (as in ui/components.h).
class Behaviour : public engine::Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Behaviours are added to elements from C++")

public:
    ~Behaviour() override;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsShown() const { return _shown; }

    // The runtime of the screen it belongs to; null until it is added to an element.
    Runtime* GetRuntime() const { return _runtime; }

    // Starts a routine hosted by this behaviour. Refused (with a warning) while its element is inactive:
    // routines of an element stop when it is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine<> routine);
    template <typename T>
    RoutineHandle StartRoutine(Routine<T> routine) {
        return StartRoutine(DiscardResult(std::move(routine)));
    }
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationQuit() {}

protected:
    Behaviour();
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void FixedUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Element;
    friend class FrameLoop;
    void AttachTo(Runtime& runtime);
    void RunUpdate();
    void RunFixedUpdate();
    bool NeedsFrames() const { return _shown && (!_started || _hasUpdate || _hasFixedUpdate); }
    // Brings `_shown` in line with the element tree, firing OnEnable / OnDisable on a change.
    void RefreshShown(bool hierarchyChanged);
    // Stops its routines and runs OnDisable (if shown) and OnDestroy, once.
    void Teardown();

    Runtime* _runtime = nullptr;
    bool _enabled = true;
    bool _shown = false;
    bool _started = false;
    bool _destroyed = false;
    // Cleared when the base hook runs: the behaviour has no per-frame work of that kind.
    bool _hasUpdate = true;
    bool _hasFixedUpdate = true;
};

}  // namespace engine
