#pragma once

#include "engine/behaviour.h"
#include "engine/ui/components.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace shell {

// The one modal dialog. The shell fills it through Show (which applies the priority rule); its buttons
// ask the shell to close it.
class ModalWindow : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the core screen")
    Q_PROPERTY(engine::ui::Label* titleText READ TitleText CONSTANT)
    Q_PROPERTY(engine::ui::Label* bodyText READ BodyText CONSTANT)
    Q_PROPERTY(engine::ui::Button* confirmButton READ ConfirmButton CONSTANT)
    Q_PROPERTY(engine::ui::Label* confirmButtonText READ ConfirmButtonText CONSTANT)
    Q_PROPERTY(engine::ui::Button* closeButton READ CloseButton CONSTANT)

public:
    struct Layout {
        engine::ui::Label* titleText = nullptr;
        engine::ui::Label* bodyText = nullptr;
        engine::ui::Button* confirmButton = nullptr;
        engine::ui::Label* confirmButtonText = nullptr;
        engine::ui::Button* closeButton = nullptr;
    };

    explicit ModalWindow(const Layout& layout);

    // The priority of the dialog on screen, or -1 while it is hidden.
    int Priority() const;

    // Fills the dialog. An action shows the confirm button and replaces the earlier dialogs' action.
    void Setup(const QString& title, const QString& body, std::function<void()> action, bool closeButton,
               const QString& confirmButtonText, int priority);

    // Raised when a button asks for the dialog (and the dimmer) to close.
    engine::Event<> OnCloseRequested;

    engine::ui::Label* TitleText() const { return _titleText; }
    engine::ui::Label* BodyText() const { return _bodyText; }
    engine::ui::Button* ConfirmButton() const { return _confirmButton; }
    engine::ui::Label* ConfirmButtonText() const { return _confirmButtonText; }
    engine::ui::Button* CloseButton() const { return _closeButton; }

private:
    void Confirm();

    engine::ui::Label* _titleText;
    engine::ui::Label* _bodyText;
    engine::ui::Button* _confirmButton;
    engine::ui::Label* _confirmButtonText;
    engine::ui::Button* _closeButton;
    int _priority = -1;
    std::function<void()> _action;
};

}  // namespace shell
