/*
 * Sets up the core screen from the parts its layout hands over and, from Awake on, shows unhandled
 * runtime errors in a modal dialog.
 */
#include "app/corescreen.h"

#include "engine/runtime.h"

namespace app {

CoreScreen::CoreScreen(const Layout& layout)
    : _title(layout.title),
      _tagline(layout.tagline),
      _dimmer(layout.dimmer),
      _modalWindow(layout.modalWindow),
      _dialogs(std::make_unique<shell::ModalDialogs>(layout.modalWindow, layout.dimmer)) {
    // The layout must supply all four parts; debug builds stop here on a null.
    Q_ASSERT(_title && _tagline && _dimmer && _modalWindow);
}

void CoreScreen::Awake() {
    _errors = GetRuntime()->OnUnhandledError.Subscribe([this](const QString&, const QString& message) {
        _dialogs->Show(ERROR_TITLE, message, nullptr, true, QString(), 0);
    });
}

}  // namespace app
