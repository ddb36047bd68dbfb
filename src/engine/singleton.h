#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"

#include <QPointer>

#include <mutex>

namespace engine {

// Base of scene objects of which one instance is wanted, reached through T::Instance().
// An object of type T found among the loaded screens is used; otherwise one is created on an element
// named "T (Singleton)" that survives screen loads. Once the app has started quitting, Instance() returns
// null (with a warning), so that objects destroyed during shutdown cannot make a fresh one.
//
//   class GameManager : public engine::Singleton<GameManager> { Q_OBJECT ... };
template <typename T>
class Singleton : public Behaviour {
public:
    static T* Instance() {
        if (m_ShuttingDown) {
            Log::Warning(QStringLiteral("[Singleton] Instance '") + TypeName() +
                         QStringLiteral("' already destroyed. Returning null."));
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        EnsureResetHook();
        if (!m_Instance) {
            SceneManager* scenes = SceneManager::Current();
            if (!scenes) return nullptr;
            m_Instance = scenes->FindObjectOfType<T>();
            if (!m_Instance) {
                Element* holder =
                    Element::CreateRoot(TypeName() + QStringLiteral(" (Singleton)"), scenes->GetPersistent());
                m_Instance = holder->AddComponent<T>();
            }
        }
        return m_Instance.data();
    }

    static bool IsShuttingDown() { return m_ShuttingDown; }

    // The type's own name, without namespaces.
    static QString TypeName() {
        const QString name = QString::fromLatin1(T::staticMetaObject.className());
        return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    }

    void OnApplicationQuit() override { m_ShuttingDown = true; }

protected:
    Singleton() { EnsureResetHook(); }

private:
    static void EnsureResetHook() {
        static const bool registered = [] {
            // A new run starts with no instance and the quit flag cleared.
            Runtime::AddResetHook([] {
                m_ShuttingDown = false;
                m_Instance = nullptr;
            });
            return true;
        }();
        (void)registered;
    }

    static inline bool m_ShuttingDown = false;
    static inline std::recursive_mutex m_Lock;
    static inline QPointer<T> m_Instance;
};

}  // namespace engine
