#pragma once

#include "engine/element.h"
#include "engine/objectlistmodel.h"
#include "engine/routine.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace engine {

class Runtime;

// One screen: a named set of root elements, with the typed root behaviour (its view) that QML draws
// from, and the QML file that draws it.
class Scene : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are loaded by the scene manager")
    Q_PROPERTY(QString name READ GetName CONSTANT)
    Q_PROPERTY(QList<engine::Element*> roots READ GetRoots NOTIFY rootsChanged)
    Q_PROPERTY(QObject* view READ GetView CONSTANT)
    Q_PROPERTY(QUrl source READ GetSource CONSTANT)
    Q_PROPERTY(int sortOrder READ GetSortOrder CONSTANT)

public:
    Scene(Runtime& runtime, const QString& name, QObject* parent = nullptr);
    ~Scene() override;

    Runtime& GetRuntime() const { return *_runtime; }
    QString GetName() const { return _name; }
    const QList<Element*>& GetRoots() const { return _roots; }
    Element* FindRoot(const QString& name) const;

    QObject* GetView() const { return _view; }
    QUrl GetSource() const { return _source; }
    int GetSortOrder() const { return _sortOrder; }
    // True until the first frame after it was built, in which its behaviours start.
    bool IsNew() const;

    // Components of type T on elements of this screen, in tree order.
    template <typename T>
    QList<T*> FindObjectsOfType(bool includeInactive = false) const {
        QList<T*> found;
        for (Element* root : _roots) {
            root->ForEachInTree([&](Element* element) {
                if (!includeInactive && !element->IsActiveInHierarchy()) return;
                found.append(element->GetComponents<T>());
            });
        }
        return found;
    }

signals:
    void rootsChanged();

private:
    friend class Element;
    friend class SceneManager;
    void AddRoot(Element* root);
    void RemoveRoot(Element* root);

    Runtime* _runtime;
    QString _name;
    QList<Element*> _roots;
    QPointer<QObject> _view;
    QUrl _source;
    int _sortOrder = 0;
    quint64 _builtOnFrame = 0;
};

// How a screen is made. `build` creates its elements and returns its root behaviour (the view QML binds
// to; null for a screen QML does not draw). `source` is the QML file that draws it; screens are stacked
// by `sortOrder`, the highest on top.
struct ScreenInfo {
    std::function<Behaviour*(Scene&)> build;
    QUrl source;
    int sortOrder = 0;
};

// Named screens, built by registered builders and loaded side by side. Loading and unloading are
// routines that finish on a later frame, as they would on a device. The loaded screens are a list model
// QML draws from: a screen's QML is created when it is loaded and dropped when it is unloaded.
class SceneManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The scene manager belongs to the runtime")
    Q_PROPERTY(engine::ObjectListModel* screens READ Screens CONSTANT)
    Q_PROPERTY(engine::Scene* activeScreen READ GetActive NOTIFY activeChanged)

public:
    explicit SceneManager(Runtime& runtime);
    ~SceneManager() override;

    void Register(const QString& name, ScreenInfo info);
    bool IsRegistered(const QString& name) const { return _screens.contains(name); }

    // Loads `name` beside the loaded screens and yields it. An unknown name, or a builder that throws,
    // logs an error and loads nothing (yields null): no half-built screen stays behind.
    Routine<Scene*> Load(QString name);
    // Unloads a loaded screen: QML drops it, then its elements are destroyed.
    Routine<> Unload(Scene* scene);

    const QList<Scene*>& GetLoaded() const { return _loaded; }
    Scene* FindLoaded(const QString& name) const;
    Scene* GetActive() const { return _active; }
    void SetActive(Scene* scene);
    ObjectListModel* Screens() { return &_model; }

    // While a screen covers the others (the load screen), input to screens drawn below `sortOrder` is
    // dropped. It takes hold from the next frame on: what the player pressed in this frame was aimed at
    // what was drawn before the cover came.
    void BlockInputBelow(int sortOrder);
    void UnblockInput();
    // Whether presses and submits may reach components on this screen now.
    bool TakesInput(const Scene* scene) const;

    // Holds the objects that survive screen loads (singletons created on demand). Not in the loaded list.
    Scene* GetPersistent() const { return _persistent; }

    // Components of type T on active elements of every loaded screen and of the persistent one.
    template <typename T>
    T* FindObjectOfType() const {
        for (Scene* scene : _loaded) {
            if (auto found = scene->FindObjectsOfType<T>(); !found.isEmpty()) return found.first();
        }
        if (auto found = _persistent->FindObjectsOfType<T>(); !found.isEmpty()) return found.first();
        return nullptr;
    }

signals:
    void loadedChanged();
    void activeChanged();
    void screenLoaded(engine::Scene* scene);

private:
    void Remove(Scene* scene);

    Runtime& _runtime;
    QHash<QString, ScreenInfo> _screens;
    QList<Scene*> _loaded;
    ObjectListModel _model;
    Scene* _active = nullptr;
    Scene* _persistent = nullptr;
    std::optional<int> _inputFloor;
    quint64 _inputFloorFrom = 0;
};

}  // namespace engine
