#pragma once

#include "engine/element.h"
#include "engine/runtime.h"
#include "engine/ui/components.h"
#include "shell/modalwindow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

namespace app {

// What QML reaches of the running app: the objects of the loaded screens it draws.
class AppShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool coreLoaded READ IsCoreLoaded NOTIFY screensChanged)
    Q_PROPERTY(engine::ui::Label* title READ Title NOTIFY screensChanged)
    Q_PROPERTY(engine::ui::Label* tagline READ Tagline NOTIFY screensChanged)
    Q_PROPERTY(engine::Element* dimmer READ Dimmer NOTIFY screensChanged)
    Q_PROPERTY(shell::ModalWindow* modalWindow READ GetModalWindow NOTIFY screensChanged)

public:
    explicit AppShell(engine::Runtime& runtime, QObject* parent = nullptr);
    ~AppShell() override;

    // Loads the core screen and starts ticking the frame loop at 60 Hz.
    void Start();

    static AppShell* create(QQmlEngine*, QJSEngine*);

    bool IsCoreLoaded() const { return _core != nullptr; }
    engine::ui::Label* Title() const;
    engine::ui::Label* Tagline() const;
    engine::Element* Dimmer() const;
    shell::ModalWindow* GetModalWindow() const;

signals:
    void screensChanged();

private:
    // An element of the core screen by its path of names ("CoreCanvas/Title"), or null.
    engine::Element* Find(const QString& path) const;
    template <typename T>
    T* FindComponent(const QString& path) const {
        engine::Element* element = Find(path);
        return element ? element->GetComponent<T>() : nullptr;
    }
    void Tick();

    engine::Runtime& _runtime;
    QPointer<engine::Scene> _core;
    QTimer _ticker;
    QElapsedTimer _clock;
};

}  // namespace app
