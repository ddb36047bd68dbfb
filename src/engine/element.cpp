/*
 * Keeps a screen's element tree consistent: an element's place among its siblings or the scene's
 * roots, its parent pointer and its QObject owner are changed together here. Only a root holds the
 * scene pointer, and elements below it find the scene by walking up. Activation changes and
 * teardown go down the tree through one shared walk, which passes them on to the behaviours among
 * the components. Layout and animated values go through setters that signal only real changes, and
 * the tweens call those same setters at each step.
 */
#include "engine/element.h"

#include "engine/errorboundary.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace engine {

Element::Element(const QString& name, Element* parent, Scene* scene, Runtime& runtime)
    : QObject(parent ? static_cast<QObject*>(parent) : static_cast<QObject*>(scene)),
      _name(name),
      _parent(parent),
      _scene(scene),
      _runtime(&runtime) {
    AssertMainThread();
    setObjectName(name);
}

Element* Element::Create(const QString& name, Element* parent) {
    Q_ASSERT(parent);
    auto* element = new Element(name, parent, nullptr, parent->GetRuntime());
    // The constructor sets only the QObject parent, so the child list is filled here, before the
    // signal, and a listener already finds the new child.
    parent->_children.append(element);
    emit parent->childrenChanged();
    return element;
}

Element* Element::CreateRoot(const QString& name, Scene* scene) {
    Q_ASSERT(scene);
    auto* element = new Element(name, nullptr, scene, scene->GetRuntime());
    scene->AddRoot(element);
    return element;
}

// The QObject children are deleted only after this body, so the walk still reaches the whole
// subtree. It marks the descendants destroyed, which keeps their own destructors from running the
// hooks again.
Element::~Element() {
    // Freed without Destroy() (its screen went away): the hooks still run, parents first.
    if (!_destroyed) Teardown();
}

void Element::Teardown() {
    ForEachInTree([](Element* element) {
        // Set before the hooks run, so a hook that calls Destroy() or SetActive() on its own
        // element returns at once.
        element->_destroyed = true;
        for (Component* component : element->_components) {
            if (auto* behaviour = qobject_cast<Behaviour*>(component)) behaviour->Teardown();
        }
    });
}

// Gives null for an element that was destroyed, and for those still below it, because Destroy()
// clears the root's scene.
Scene* Element::GetScene() const {
    const Element* root = this;
    while (root->_parent) root = root->_parent;
    return root->_scene;
}

void Element::SetParent(Element* parent) {
    if (parent == _parent) return;
    Q_ASSERT_X(!parent || &parent->GetRuntime() == _runtime, "engine", "elements of two runtimes");
    // Both values depend on the current parent chain, so they must be read before any link
    // changes. A child's own _scene is null, and the scene it would become a root of can only be
    // found through its old ancestors.
    const bool wasActive = IsActiveInHierarchy();
    Scene* scene = GetScene();
    if (_parent) {
        _parent->_children.removeOne(this);
        emit _parent->childrenChanged();
    } else if (_scene) {
        _scene->RemoveRoot(this);
    }
    _parent = parent;
    if (parent) {
        _scene = nullptr;
        QObject::setParent(parent);
        parent->_children.append(this);
        emit parent->childrenChanged();
    } else {
        _scene = scene;
        QObject::setParent(scene);
        if (scene) scene->AddRoot(this);
    }
    PropagateActive(wasActive);
}

void Element::SetAsLastSibling() {
    // With children A, B, C, moving A gives B, C, A. Roots have no parent list here and stay where
    // they are.
    if (!_parent || _parent->_children.constLast() == this) return;
    _parent->_children.removeOne(this);
    _parent->_children.append(this);
    emit _parent->childrenChanged();
}

void Element::SetActive(bool active) {
    if (_activeSelf == active || _destroyed) return;
    const bool wasActive = IsActiveInHierarchy();
    _activeSelf = active;
    emit activeChanged();
    PropagateActive(wasActive);
}

void Element::PropagateActive(bool wasActiveInHierarchy) {
    // Callers take the old state before they change anything. Deactivating an element under an
    // inactive parent is false before and after, so no behaviour is refreshed; only activeChanged
    // has been emitted.
    if (wasActiveInHierarchy == IsActiveInHierarchy()) return;
    ForEachInTree([this](Element* element) {
        // Descendants that are inactive themselves do not change.
        if (element != this && !element->_activeSelf) return;
        emit element->activeInHierarchyChanged();
        for (Component* component : element->_components) {
            emit component->visibleChanged();
            if (auto* behaviour = qobject_cast<Behaviour*>(component)) behaviour->RefreshShown(true);
        }
    });
}

void Element::Destroy() {
    if (_destroyed) return;
    // Runs while the element is still linked, so the hooks can still reach its parent and scene.
    Teardown();
    if (_parent) {
        _parent->_children.removeOne(this);
        emit _parent->childrenChanged();
        _parent = nullptr;
    } else if (_scene) {
        _scene->RemoveRoot(this);
    }
    _scene = nullptr;
    // Without this the old parent or scene would still own the element and could delete it before
    // the deferred delete does. Descendants keep their QObject parent and are freed along with
    // this element.
    QObject::setParent(nullptr);
    _runtime->Loop().DeferDelete(this);
}

void Element::Attach(Component* component) {
    component->_element = this;
    component->setParent(this);
    // Listed before Awake(), so a behaviour can already find itself and earlier components through
    // GetComponent() there. Its element and runtime are set by then too.
    _components.append(component);
    if (auto* behaviour = qobject_cast<Behaviour*>(component)) {
        behaviour->AttachTo(*_runtime);
        behaviour->Awake();
        behaviour->RefreshShown(false);
    }
}

void Element::ForEachInTree(const std::function<void(Element*)>& visit) {
    // Runs before the child list is copied, so children that this visit adds to the element are
    // walked as well, while those a child's visit adds to it later are not.
    visit(this);
    // Copy: a hook may add or remove children while we walk.
    const QList<Element*> children = _children;
    for (Element* child : children) child->ForEachInTree(visit);
}

// Looks at direct children only; when names repeat, the first in sibling order wins.
Element* Element::FindChild(const QString& name) const {
    for (Element* child : _children) {
        if (child->_name == name) return child;
    }
    return nullptr;
}

// The parameter type is taken from the field, so it has to match the declaration in the header.
// Setting an equal value emits nothing, which also stops a two-way binding from echoing a value
// back.
#define TUNEFOX_SETTER(Setter, field, signal)     \
    void Element::Setter(decltype(field) value) { \
        if ((field) == value) return;             \
        (field) = value;                          \
        emit signal();                            \
    }

TUNEFOX_SETTER(SetAnchorMin, _anchorMin, layoutChanged)
TUNEFOX_SETTER(SetAnchorMax, _anchorMax, layoutChanged)
TUNEFOX_SETTER(SetPivot, _pivot, layoutChanged)
TUNEFOX_SETTER(SetAnchoredPosition, _anchoredPosition, layoutChanged)
TUNEFOX_SETTER(SetSizeDelta, _sizeDelta, layoutChanged)
TUNEFOX_SETTER(SetScale, _scale, scaleChanged)
TUNEFOX_SETTER(SetRotation, _rotation, rotationChanged)
TUNEFOX_SETTER(SetAlpha, _alpha, alphaChanged)
TUNEFOX_SETTER(SetPreferredWidth, _preferredWidth, layoutChanged)
TUNEFOX_SETTER(SetPreferredHeight, _preferredHeight, layoutChanged)
TUNEFOX_SETTER(SetScreenRect, _screenRect, screenRectChanged)
#undef TUNEFOX_SETTER

void Element::Tween(double duration, std::function<void(double)> apply, TweenOptions options) {
    _runtime->Loop().AddTween(this, duration, std::move(apply), std::move(options));
}

namespace {
template <typename T>
T Lerp(const T& from, const T& to, double t) {
    // Progress is not clamped: from 1 to 2, a t of 1.1 gives about 2.1.
    return from + (to - from) * static_cast<float>(t);
}
// A plain overload is preferred to the template on an equal match, so doubles are not narrowed
// through float.
double Lerp(double from, double to, double t) {
    return from + (to - from) * t;
}
QPointF Lerp(QPointF from, QPointF to, double t) {
    return from + (to - from) * t;
}
}  // namespace

void Element::TweenScale(QVector3D to, double duration, TweenOptions options) {
    // The start value is fixed at the call, so a scale set before the first step does not shift
    // it.
    const QVector3D from = _scale;
    Tween(
        duration, [this, from, to](double t) { SetScale(Lerp(from, to, t)); }, std::move(options));
}

void Element::TweenScaleX(double to, double duration, TweenOptions options) {
    const double from = _scale.x();
    Tween(
        duration,
        [this, from, to](double t) {
            // Read afresh at each step, so y and z keep changes made while the tween runs; only x
            // is overwritten.
            QVector3D scale = _scale;
            scale.setX(static_cast<float>(Lerp(from, to, t)));
            SetScale(scale);
        },
        std::move(options));
}

void Element::TweenAnchoredPosition(QPointF to, double duration, TweenOptions options) {
    const QPointF from = _anchoredPosition;
    Tween(
        duration, [this, from, to](double t) { SetAnchoredPosition(Lerp(from, to, t)); }, std::move(options));
}

void Element::TweenAlpha(double to, double duration, TweenOptions options) {
    const double from = _alpha;
    Tween(
        duration, [this, from, to](double t) { SetAlpha(Lerp(from, to, t)); }, std::move(options));
}

void Element::TweenRotation(double to, double duration, TweenOptions options) {
    const double from = _rotation;
    Tween(
        duration, [this, from, to](double t) { SetRotation(Lerp(from, to, t)); }, std::move(options));
}

void Element::TweenPreferredSize(QSizeF to, double duration, TweenOptions options) {
    const QSizeF from(_preferredWidth, _preferredHeight);
    Tween(
        duration,
        [this, from, to](double t) {
            // Each setter signals for itself, so a step that changes both sizes emits
            // layoutChanged twice, the first time with the old height still in place.
            SetPreferredWidth(Lerp(from.width(), to.width(), t));
            SetPreferredHeight(Lerp(from.height(), to.height(), t));
        },
        std::move(options));
}

}  // namespace engine
