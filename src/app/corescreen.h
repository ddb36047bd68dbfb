#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/event.h"
#include "engine/ui/components.h"
#include "shell/modalwindow.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace app {

// The typed root of the "Core" screen: the views its QML draws, as constant properties, and the dialog
// rule behind the dimmer. Errors the engine's boundary catches come up as the error dialog.
class CoreScreen : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the Core screen's builder")
    Q_PROPERTY(engine::ui::Label* title READ Title CONSTANT)
    Q_PROPERTY(engine::ui::Label* tagline READ Tagline CONSTANT)
    Q_PROPERTY(engine::Element* dimmer READ Dimmer CONSTANT)
    Q_PROPERTY(shell::ModalWindow* modalWindow READ GetModalWindow CONSTANT)

public:
    struct Layout {
        engine::ui::Label* title = nullptr;
        engine::ui::Label* tagline = nullptr;
        engine::Element* dimmer = nullptr;
        shell::ModalWindow* modalWindow = nullptr;
    };

    static inline const QString ERROR_TITLE = QStringLiteral("Something Went Wrong");

    explicit CoreScreen(const Layout& layout);

    engine::ui::Label* Title() const { return _title; }
    engine::ui::Label* Tagline() const { return _tagline; }
    engine::Element* Dimmer() const { return _dimmer; }
    shell::ModalWindow* GetModalWindow() const { return _modalWindow; }
    shell::ModalDialogs& Dialogs() { return *_dialogs; }

protected:
    void Awake() override;

private:
    engine::ui::Label* _title;
    engine::ui::Label* _tagline;
    engine::Element* _dimmer;
    shell::ModalWindow* _modalWindow;
    std::unique_ptr<shell::ModalDialogs> _dialogs;
    engine::Subscription _errors;
};

}  // namespace app
