#pragma once

#include "engine/behaviour.h"
#include "engine/frameloop.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector3D>

#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Runtime;
class Scene;

// A scene object: a node of a screen's element tree with the layout values that behaviours read or
// animate, and the components attached to it. QML draws it; C++ never touches a QML item.
class Element : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements are created from C++")
    Q_PROPERTY(QString name READ GetName CONSTANT)
    Q_PROPERTY(bool active READ IsActiveSelf WRITE SetActive NOTIFY activeChanged)
    Q_PROPERTY(bool activeInHierarchy READ IsActiveInHierarchy NOTIFY activeInHierarchyChanged)
    Q_PROPERTY(QPointF anchorMin READ GetAnchorMin WRITE SetAnchorMin NOTIFY layoutChanged)
    Q_PROPERTY(QPointF anchorMax READ GetAnchorMax WRITE SetAnchorMax NOTIFY layoutChanged)
    Q_PROPERTY(QPointF pivot READ GetPivot WRITE SetPivot NOTIFY layoutChanged)
    Q_PROPERTY(
        QPointF anchoredPosition READ GetAnchoredPosition WRITE SetAnchoredPosition NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF sizeDelta READ GetSizeDelta WRITE SetSizeDelta NOTIFY layoutChanged)
    Q_PROPERTY(QVector3D scale READ GetScale WRITE SetScale NOTIFY scaleChanged)
    Q_PROPERTY(double rotation READ GetRotation WRITE SetRotation NOTIFY rotationChanged)
    Q_PROPERTY(double alpha READ GetAlpha WRITE SetAlpha NOTIFY alphaChanged)
    Q_PROPERTY(double preferredWidth READ GetPreferredWidth WRITE SetPreferredWidth NOTIFY layoutChanged)
    Q_PROPERTY(double preferredHeight READ GetPreferredHeight WRITE SetPreferredHeight NOTIFY layoutChanged)
    Q_PROPERTY(QRectF screenRect READ GetScreenRect WRITE SetScreenRect NOTIFY screenRectChanged)
    Q_PROPERTY(QList<engine::Element*> childElements READ GetChildren NOTIFY childrenChanged)

public:
    // A new element under `parent`, or a new root of `scene`. Both belong to the screen's runtime.
    static Element* Create(const QString& name, Element* parent);
    static Element* CreateRoot(const QString& name, Scene* scene);

    ~Element() override;

    QString GetName() const { return _name; }
    Element* GetParent() const { return _parent; }
    const QList<Element*>& GetChildren() const { return _children; }
    Scene* GetScene() const;
    Runtime& GetRuntime() const { return *_runtime; }
    // Moves this element under another parent (null: a root of its scene), keeping its components.
    void SetParent(Element* parent);
    // Moves this element to the last place among its parent's children.
    void SetAsLastSibling();

    bool IsActiveSelf() const { return _activeSelf; }
    bool IsActiveInHierarchy() const { return _activeSelf && (!_parent || _parent->IsActiveInHierarchy()); }
    void SetActive(bool active);

    // Deactivates and detaches the element and its subtree at once (OnDisable, OnDestroy, routines
    // stopped) and frees it at the end of the frame.
    void Destroy();
    bool IsDestroyed() const { return _destroyed; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        T* component = new T(std::forward<Args>(args)...);
        Attach(component);
        return component;
    }

    template <typename T>
    T* GetComponent() const {
        for (Component* component : _components) {
            if (auto* typed = qobject_cast<T*>(component)) return typed;
        }
        return nullptr;
    }

    template <typename T>
    QList<T*> GetComponents() const {
        QList<T*> found;
        for (Component* component : _components) {
            if (auto* typed = qobject_cast<T*>(component)) found.append(typed);
        }
        return found;
    }

    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInHierarchy()) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Element* child : _children) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }

    // Visits this element and every descendant, parents first.
    void ForEachInTree(const std::function<void(Element*)>& visit);
    Element* FindChild(const QString& name) const;

    QPointF GetAnchorMin() const { return _anchorMin; }
    void SetAnchorMin(QPointF value);
    QPointF GetAnchorMax() const { return _anchorMax; }
    void SetAnchorMax(QPointF value);
    QPointF GetPivot() const { return _pivot; }
    void SetPivot(QPointF value);
    QPointF GetAnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(QPointF value);
    QSizeF GetSizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(QSizeF value);
    QVector3D GetScale() const { return _scale; }
    void SetScale(QVector3D value);
    double GetRotation() const { return _rotation; }
    void SetRotation(double degrees);
    double GetAlpha() const { return _alpha; }
    void SetAlpha(double value);
    // -1: no preference.
    double GetPreferredWidth() const { return _preferredWidth; }
    void SetPreferredWidth(double value);
    double GetPreferredHeight() const { return _preferredHeight; }
    void SetPreferredHeight(double value);
    // Where the renderer drew this element, in screen pixels; written by QML once laid out.
    QRectF GetScreenRect() const { return _screenRect; }
    void SetScreenRect(QRectF value);

    // Tweens on the animated values. A new tween does not stop one already running on the same value.
    void TweenScale(QVector3D to, double duration, TweenOptions options = {});
    void TweenScaleX(double to, double duration, TweenOptions options = {});
    void TweenAnchoredPosition(QPointF to, double duration, TweenOptions options = {});
    void TweenAlpha(double to, double duration, TweenOptions options = {});
    void TweenRotation(double to, double duration, TweenOptions options = {});
    void TweenPreferredSize(QSizeF to, double duration, TweenOptions options = {});

signals:
    void activeChanged();
    void activeInHierarchyChanged();
    void layoutChanged();
    void scaleChanged();
    void rotationChanged();
    void alphaChanged();
    void screenRectChanged();
    void childrenChanged();

private:
    Element(const QString& name, Element* parent, Scene* scene, Runtime& runtime);
    void Attach(Component* component);
    void Teardown();
    void PropagateActive(bool wasActiveInHierarchy);
    void Tween(double duration, std::function<void(double)> apply, TweenOptions options);

    QString _name;
    Element* _parent = nullptr;
    Scene* _scene = nullptr;
    Runtime* _runtime;
    QList<Element*> _children;
    QList<Component*> _components;
    bool _activeSelf = true;
    bool _destroyed = false;

    QPointF _anchorMin{0.5, 0.5};
    QPointF _anchorMax{0.5, 0.5};
    QPointF _pivot{0.5, 0.5};
    QPointF _anchoredPosition;
    QSizeF _sizeDelta{100, 100};
    QVector3D _scale{1, 1, 1};
    double _rotation = 0;
    double _alpha = 1;
    double _preferredWidth = -1;
    double _preferredHeight = -1;
    QRectF _screenRect;
};

}  // namespace engine
