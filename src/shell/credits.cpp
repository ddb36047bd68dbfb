/*
 * Opens the music provider's page when the given button is clicked, reading the address from the
 * settings at each click.
 */
#include "shell/credits.h"

#include "shell/screencontext.h"

namespace shell {

Credits::Credits(engine::ui::Button* providerButton, ScreenContext& context)
    : _providerButton(providerButton), _context(context) {
    Q_ASSERT(_providerButton);
    _click = _providerButton->OnClicked.Subscribe([this] { ProviderLink(); });
}

void Credits::ProviderLink() {
    _context.OpenUrl(_context.GetSettings().MusicProviderUrl());
}

}  // namespace shell
