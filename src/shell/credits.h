#pragma once

#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>

namespace shell {

class ScreenContext;

// The credits window: where the playlists, artwork and previews come from, with a link to the music
// provider's web page (its address a setting).
class Credits : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built with the core screen's windows")
    Q_PROPERTY(engine::ui::Button* providerButton MEMBER _providerButton CONSTANT)

public:
    Credits(engine::ui::Button* providerButton, ScreenContext& context);

    // Opens the provider's page in the browser.
    void ProviderLink();

private:
    engine::ui::Button* _providerButton;
    ScreenContext& _context;
    engine::Subscription _click;
};

}  // namespace shell
