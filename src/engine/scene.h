#pragma once

#include "engine/element.h"
#include "engine/routine.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace engine {

// One screen: a named set of root elements.
class Scene : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are loaded by the scene manager")
    Q_PROPERTY(QString name READ GetName CONSTANT)
    Q_PROPERTY(QList<engine::Element*> roots READ GetRoots NOTIFY rootsChanged)

public:
    explicit Scene(const QString& name, QObject* parent = nullptr);
    ~Scene() override;

    QString GetName() const { return _name; }
    const QList<Element*>& GetRoots() const { return _roots; }
    Element* FindRoot(const QString& name) const;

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
    void AddRoot(Element* root);
    void RemoveRoot(Element* root);

    QString _name;
    QList<Element*> _roots;
};

// Named screens, built by registered builders and loaded side by side. Loading and unloading are
// routines that finish on a later frame, as they would on a device.
class SceneManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The scene manager belongs to the runtime")
    Q_PROPERTY(QList<engine::Scene*> loadedScreens READ GetLoaded NOTIFY loadedChanged)
    Q_PROPERTY(engine::Scene* activeScreen READ GetActive NOTIFY activeChanged)

public:
    using Builder = std::function<void(Scene&)>;

    SceneManager();
    ~SceneManager() override;

    static SceneManager* Current();

    void Register(const QString& name, Builder builder);
    bool IsRegistered(const QString& name) const { return _builders.contains(name); }

    // Loads `name` beside the loaded screens. An unknown name logs an error and loads nothing.
    Routine Load(QString name);
    // Unloads a loaded screen: its elements are destroyed.
    Routine Unload(Scene* scene);

    const QList<Scene*>& GetLoaded() const { return _loaded; }
    Scene* FindLoaded(const QString& name) const;
    Scene* GetActive() const { return _active; }
    void SetActive(Scene* scene);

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
    QHash<QString, Builder> _builders;
    QList<Scene*> _loaded;
    Scene* _active = nullptr;
    Scene* _persistent = nullptr;
    SceneManager* _previous = nullptr;
};

}  // namespace engine
