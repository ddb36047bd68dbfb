#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"

#include <mutex>
#include <type_traits>

namespace engine {

// Base of scene objects of which one instance is wanted, reached through T::Instance().
// An object of type T found among the loaded screens is used; otherwise one is created on an element
// named "T (Singleton)" that survives screen loads. Once the app has started quitting, Instance() returns
// null (with a warning), so that objects destroyed during shutdown cannot make a fresh one.
//
// The instance and the quit flag belong to the running runtime (its singleton registry), so a new run
// starts clean and a subclass may override any hook.
//
//   class GameManager : public engine::Singleton<GameManager> { Q_OBJECT ... };
template <typename T>
class Singleton : public Behaviour {
public:
    static T* Instance() {
        Runtime* runtime = Runtime::Current();
        if (!runtime) return nullptr;
        if (runtime->IsQuitting()) {
            Log::Warning(QStringLiteral("[Singleton] Instance '") + TypeName() +
                         QStringLiteral("' already destroyed. Returning null."));
            return nullptr;
        }
        SingletonRegistry& registry = runtime->Singletons();
        std::lock_guard<std::recursive_mutex> lock(registry.Lock());
        auto* instance = static_cast<T*>(registry.Find(&T::staticMetaObject));
        if (!instance) {
            SceneManager& scenes = runtime->Scenes();
            instance = scenes.FindObjectOfType<T>();
            if (!instance) {
                if constexpr (std::is_default_constructible_v<T>) {
                    Element* holder = Element::CreateRoot(TypeName() + QStringLiteral(" (Singleton)"),
                                                          scenes.GetPersistent());
                    instance = holder->AddComponent<T>();
                } else {
                    // Made by its screen's builder only: none on a screen means none yet.
                    return nullptr;
                }
            }
            registry.Set(&T::staticMetaObject, instance);
        }
        return instance;
    }

    static bool IsShuttingDown() {
        const Runtime* runtime = Runtime::Current();
        return runtime && runtime->IsQuitting();
    }

    // The type's own name, without namespaces.
    static QString TypeName() {
        const QString name = QString::fromLatin1(T::staticMetaObject.className());
        return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    }

protected:
    Singleton() = default;
};

}  // namespace engine
