#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/event.h"
#include "engine/objectlistmodel.h"
#include "engine/ui/components.h"
#include "shell/modalwindow.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace shell {

// The names of the shell's own windows.
namespace windows {
inline const QString STATS = QStringLiteral("Stats");
inline const QString STREAK = QStringLiteral("Streak");
inline const QString CREDITS = QStringLiteral("Credits");
inline const QString HOW_TO_PLAY = QStringLiteral("HowToPlay");
inline const QString REVIEW = QStringLiteral("Review");
}  // namespace windows

// One of the shell's windows over the dimmer: a frame with its title and close button around what the
// window shows, which its own QML file draws from the window's root behaviour (`view`).
class ShellWindow : public engine::Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the core screen's builder")
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(QUrl source READ Source CONSTANT)
    Q_PROPERTY(bool hasContents READ HasContents CONSTANT)
    Q_PROPERTY(QObject* view READ View CONSTANT)
    Q_PROPERTY(engine::ui::Button* closeButton READ CloseButton CONSTANT)
    Q_PROPERTY(QString closeCaption READ CloseCaption CONSTANT)

public:
    struct Info {
        QString name;
        QString title;
        // The caption of the frame's button that closes it.
        QString closeCaption;
        // The QML file of the window's contents; empty for a frame with nothing inside yet.
        QUrl source;
    };
    ShellWindow(Info info, engine::ui::Button* closeButton);

    QString Name() const { return _info.name; }
    QString Title() const { return _info.title; }
    QString CloseCaption() const { return _info.closeCaption; }
    QUrl Source() const { return _info.source; }
    bool HasContents() const { return !_info.source.isEmpty(); }
    QObject* View() const { return _view; }
    void SetView(QObject* view) { _view = view; }
    engine::ui::Button* CloseButton() const { return _closeButton; }

private:
    Info _info;
    QPointer<QObject> _view;
    engine::ui::Button* _closeButton;
};

// The one modal dialog and the shell's windows, over one dimmer that lies under whatever is open. Owned by
// the screen context; the core screen binds its dialog, dimmer and windows when it is built. Without them
// (before the core screen, or after it went at quit) a dialog or window is dropped with a warning.
//
// One thing at a time is open over the dimmer. The dialog goes first: a window asked for while the dialog or
// another window is open waits and opens once they have closed, in the order asked; a dialog that comes
// while a window is open puts the window back at the head of the waiting ones. Among dialogs the priority
// rule decides.
class Dialogs {
public:
    // `checkToday` runs before any window opens.
    explicit Dialogs(std::function<void()> checkToday);
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    void Bind(engine::Element* dimmer, ModalWindow* window);
    void AddWindow(ShellWindow* window);

    // Shows the dialog unless one of higher priority is open (a dropped dialog is not queued); an
    // action shows the confirm button with its caption. Returns whether it is shown.
    bool ShowModalWindow(const QString& title, const QString& body, std::function<void()> action,
                         bool closeButton, const QString& confirmButtonText, int priority);
    // Shows or hides the dialog.
    void ShowModalWindow(bool active);
    void ShowConnectionIssueWindow();
    // Closes the connection dialog if it is the one on screen (the network answered: it says nothing true
    // any more, and its Try Again does nothing beyond closing). Any other dialog stays.
    void CloseConnectionIssueWindow();
    // The dialog for whatever the engine's boundary caught.
    void ShowError(const QString& message);
    // Whether the dialog is on screen.
    bool IsModalWindowShown() const;

    // The daily check, then the window: it opens, or waits its turn behind what is open; closing one that
    // waits takes it out of the queue. An unknown name is a warning.
    void ShowWindow(const QString& name, bool active);
    // Whether it is on screen (not waiting).
    bool IsWindowShown(const QString& name) const;
    bool IsWindowWaiting(const QString& name) const { return _waiting.contains(name); }
    ShellWindow* Window(const QString& name) const;

private:
    void RefreshDimmer();
    bool IsAnyWindowShown() const;
    // Hides the open window, which then waits first in line.
    void PutBackOpenWindow();
    // Opens the first waiting window when nothing is open.
    void ShowNextWindow();

    std::function<void()> _checkToday;
    QPointer<engine::Element> _dimmer;
    QPointer<ModalWindow> _window;
    QList<QPointer<ShellWindow>> _windows;
    // Windows asked for that wait for the dialog or another window to close, first in line first.
    QStringList _waiting;
    // Whether the dialog on screen is the connection dialog.
    bool _connectionIssueShown = false;
    engine::Subscription _closeSubscription;
};

}  // namespace shell
