#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/event.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

namespace shell {
class ScreenContext;
}

namespace menu {

// The menu's top bar: the player's streak, greyed by an overlay until it has been extended today, and the
// buttons that open the statistics and streak windows. Redrawn when shown and on every refresh while shown.
class TopBar : public engine::Behaviour {
    Q_OBJECT
    // MenuTopBar: TopBar.qml draws it.
    QML_NAMED_ELEMENT(MenuTopBar)
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(engine::Element* streakOverlay MEMBER _streakOverlay CONSTANT)
    Q_PROPERTY(engine::ui::Label* streakText MEMBER _streakText CONSTANT)
    Q_PROPERTY(engine::ui::Button* statsButton MEMBER _statsButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* streakButton MEMBER _streakButton CONSTANT)

public:
    struct Layout {
        engine::Element* streakOverlay = nullptr;
        engine::ui::Label* streakText = nullptr;
        engine::ui::Button* statsButton = nullptr;
        engine::ui::Button* streakButton = nullptr;
    };

    TopBar(const Layout& layout, shell::ScreenContext& context);

    void ShowStats();
    void ShowStreak();
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Element* _streakOverlay;
    engine::ui::Label* _streakText;
    engine::ui::Button* _statsButton;
    engine::ui::Button* _streakButton;
    shell::ScreenContext& _context;
    engine::Subscription _refresh;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace menu
