/*
 * Fills one reusable dialog and turns its clicks into close requests. Setup writes the texts, the
 * button visibility, the action and the priority; Confirm later runs the stored action, while the
 * close button only raises the event. The stored priority counts only while the element is active
 * in the hierarchy, so hiding the dialog is enough to give up its rank.
 */
#include "shell/modalwindow.h"

#include "engine/element.h"
#include "engine/log.h"

namespace shell {

ModalWindow::ModalWindow(const Layout& layout)
    : _titleText(layout.titleText),
      _bodyText(layout.bodyText),
      _confirmButton(layout.confirmButton),
      _confirmButtonText(layout.confirmButtonText),
      _closeButton(layout.closeButton) {
    Q_ASSERT(_titleText && _bodyText && _confirmButton && _confirmButtonText && _closeButton);
    _titleText->SetRichText(true);
    _bodyText->SetRichText(true);
    _confirmButton->OnClicked.Subscribe(this, [this] { Confirm(); });
    _closeButton->OnClicked.Subscribe(this, [this] { OnCloseRequested.Raise(); });
}

int ModalWindow::Priority() const {
    return GetElement() && GetElement()->IsActiveInHierarchy() ? _priority : -1;
}

void ModalWindow::Setup(const QString& title, const QString& body, std::function<void()> action,
                        bool closeButton, const QString& confirmButtonText, int priority) {
    _titleText->SetText(title);
    _bodyText->SetText(body);
    _closeButton->GetElement()->SetActive(closeButton);
    const bool hasAction = static_cast<bool>(action);
    _confirmButton->GetElement()->SetActive(hasAction);
    _confirmButtonText->SetText(confirmButtonText);
    if (hasAction) _action = std::move(action);
    _priority = priority;
}

void ModalWindow::Confirm() {
    // Close first: the action may open the next dialog.
    OnCloseRequested.Raise();
    if (_action) {
        // The copy keeps the callable alive while it runs, since an action that opens another
        // dialog can replace _action in mid-call.
        auto action = _action;
        action();
    }
}

}  // namespace shell
