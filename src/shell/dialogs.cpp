/*
 * Decides what is open over the dimmer: the modal dialog, one shell window, or nothing. Requests
 * pass through the ShowModalWindow overloads and ShowWindow, which change the active flags of the
 * elements, move names in and out of the waiting list, and end by refreshing the dimmer. What is
 * open is read from those flags each time, not kept separately. Closing either kind hands over to
 * ShowNextWindow, which opens the next waiting window once nothing else is up.
 */
#include "shell/dialogs.h"

#include "engine/log.h"

#include <algorithm>
#include <utility>

namespace shell {

ShellWindow::ShellWindow(Info info, engine::ui::Button* closeButton)
    : _info(std::move(info)), _closeButton(closeButton) {
    Q_ASSERT(_closeButton);
}

Dialogs::Dialogs(std::function<void()> checkToday) : _checkToday(std::move(checkToday)) {}

void Dialogs::Bind(engine::Element* dimmer, ModalWindow* window) {
    _dimmer = dimmer;
    _window = window;
    _closeSubscription = {};
    if (window) _closeSubscription = window->OnCloseRequested.Subscribe([this] { ShowModalWindow(false); });
    RefreshDimmer();
}

void Dialogs::AddWindow(ShellWindow* window) {
    Q_ASSERT(window && !Window(window->Name()));
    _windows.append(window);
    // The close button takes the same path as any other close, so the next waiting window opens
    // and the dimmer follows.
    window->CloseButton()->OnClicked.Subscribe(window,
                                               [this, name = window->Name()] { ShowWindow(name, false); });
}

bool Dialogs::ShowModalWindow(const QString& title, const QString& body, std::function<void()> action,
                              bool closeButton, const QString& confirmButtonText, int priority) {
    ModalWindow* window = _window.data();
    if (!window) {
        engine::Log::Warning(QStringLiteral("Dialog '%1' dropped: no dialog window").arg(title), lcShell());
        return false;
    }
    // Equal priority replaces: when the dialog holds priority 1, a request with 0 is dropped and
    // one with 1 takes over.
    if (window->Priority() > priority) return false;
    PutBackOpenWindow();
    window->GetElement()->SetActive(true);
    window->Setup(title, body, std::move(action), closeButton, confirmButtonText, priority);
    // Each dialog that gets through clears the mark; ShowConnectionIssueWindow sets it again
    // afterwards from the returned result.
    _connectionIssueShown = false;
    RefreshDimmer();
    return true;
}

void Dialogs::ShowModalWindow(bool active) {
    if (ModalWindow* window = _window.data()) {
        if (active) PutBackOpenWindow();
        window->GetElement()->SetActive(active);
    }
    if (!active) {
        _connectionIssueShown = false;
        // This must follow the hiding above, because ShowNextWindow does nothing while the dialog
        // is still active.
        ShowNextWindow();
    }
    RefreshDimmer();
}

void Dialogs::ShowConnectionIssueWindow() {
    // The empty action is deliberate: a null one would mean a dialog without its confirm button.
    // If a dialog of higher priority stays up, the result is false and the mark stays off.
    _connectionIssueShown = ShowModalWindow(
        QStringLiteral("No Internet Connection"),
        QStringLiteral("Looks like there is an issue with your internet connection"), [] {}, false,
        QStringLiteral("Try Again"), 0);
}

void Dialogs::CloseConnectionIssueWindow() {
    if (_connectionIssueShown && IsModalWindowShown()) ShowModalWindow(false);
}

void Dialogs::ShowError(const QString& message) {
    ShowModalWindow(QStringLiteral("Something Went Wrong"), message, nullptr, true, QString(), 0);
}

bool Dialogs::IsModalWindowShown() const {
    return _window && _window->GetElement()->IsActiveSelf();
}

void Dialogs::ShowWindow(const QString& name, bool active) {
    // The check runs on closing and for unknown names too, before the window is looked up.
    if (_checkToday) _checkToday();
    ShellWindow* window = Window(name);
    if (!window) {
        engine::Log::Warning(QStringLiteral("Window '%1' is not there").arg(name), lcShell());
        return;
    }
    if (!active) {
        // The window may be waiting instead of open, so its name leaves the queue as well. If
        // something else is open, ShowNextWindow then changes nothing.
        _waiting.removeAll(name);
        window->GetElement()->SetActive(false);
        ShowNextWindow();
    } else if (!window->GetElement()->IsActiveSelf()) {
        if (IsModalWindowShown() || IsAnyWindowShown()) {
            // A name waits at most once, so asking again keeps its first place in line.
            if (!_waiting.contains(name)) _waiting.append(name);
        } else {
            window->GetElement()->SetActive(true);
        }
    }
    RefreshDimmer();
}

bool Dialogs::IsWindowShown(const QString& name) const {
    ShellWindow* window = Window(name);
    return window && window->GetElement()->IsActiveSelf();
}

bool Dialogs::IsAnyWindowShown() const {
    return std::any_of(_windows.begin(), _windows.end(), [](const QPointer<ShellWindow>& window) {
        return window && window->GetElement()->IsActiveSelf();
    });
}

void Dialogs::PutBackOpenWindow() {
    for (const QPointer<ShellWindow>& window : _windows) {
        if (!window || !window->GetElement()->IsActiveSelf()) continue;
        window->GetElement()->SetActive(false);
        // Removing the name first avoids a duplicate: with Credits open and Stats waiting, the
        // queue becomes Credits, Stats.
        _waiting.removeAll(window->Name());
        _waiting.prepend(window->Name());
    }
}

void Dialogs::ShowNextWindow() {
    if (IsModalWindowShown() || IsAnyWindowShown()) return;
    while (!_waiting.isEmpty()) {
        // Each name is taken out before its window is looked up, so names whose window has been
        // destroyed are skipped and the loop ends.
        if (ShellWindow* window = Window(_waiting.takeFirst())) {
            window->GetElement()->SetActive(true);
            return;
        }
    }
}

ShellWindow* Dialogs::Window(const QString& name) const {
    for (const QPointer<ShellWindow>& window : _windows) {
        // The pointers of destroyed windows stay in the list as null, hence the test before the
        // name is read.
        if (window && window->Name() == name) return window.data();
    }
    return nullptr;
}

void Dialogs::RefreshDimmer() {
    engine::Element* dimmer = _dimmer.data();
    if (!dimmer) return;
    dimmer->SetActive(IsModalWindowShown() || IsAnyWindowShown());
}

}  // namespace shell
