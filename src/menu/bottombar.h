#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/event.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>

#include <array>
#include <vector>

namespace shell {
class ScreenContext;
}

namespace menu {

// The menu's bottom bar: four buttons that switch between the home, favourites, search and settings screens,
// and an underline that slides to the pressed button, growing wider half-way and back.
//
// The buttons' anchored positions are where the layout put them, relative to the bar's centre (QML writes
// them once laid out); the underline rests under the current button, and follows it when the bar is laid out
// again.
class BottomBar : public engine::Behaviour {
    Q_OBJECT
    // MenuBottomBar: BottomBar.qml draws it.
    QML_NAMED_ELEMENT(MenuBottomBar)
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(engine::Element* mainScreen READ MainScreen CONSTANT)
    Q_PROPERTY(engine::Element* favouriteScreen READ FavouriteScreen CONSTANT)
    Q_PROPERTY(engine::Element* searchScreen READ SearchScreen CONSTANT)
    Q_PROPERTY(engine::Element* settingsScreen READ SettingsScreen CONSTANT)
    Q_PROPERTY(engine::Element* underline MEMBER _underline CONSTANT)
    Q_PROPERTY(engine::ui::Button* homeButton READ HomeButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* favouriteButton READ FavouriteButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* searchButton READ SearchButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* settingsButton READ SettingsButton CONSTANT)
    // The Screen shown.
    Q_PROPERTY(int current READ Current NOTIFY currentChanged)

public:
    enum Screen { None = 0, Main = 1, Favourite = 2, Search = 3, Settings = 4, Count = 5 };
    Q_ENUM(Screen)

    static constexpr double DEFAULT_TRANSITION_TIME = 0.3;
    static constexpr double DEFAULT_SCALE_MULTIPLIER = 1.6;

    struct Layout {
        // In the order home, favourites, search, settings.
        std::array<engine::Element*, 4> screens{};
        std::array<engine::ui::Button*, 4> buttons{};
        engine::Element* underline = nullptr;
        double transitionTime = DEFAULT_TRANSITION_TIME;
        double transitionScaleMultiplier = DEFAULT_SCALE_MULTIPLIER;
    };

    BottomBar(const Layout& layout, shell::ScreenContext& context);

    // Shows the screen of that number: 2 favourites, 3 search, 4 settings, any other the home screen.
    void SwapScreen(int screen);

    int Current() const { return _current; }
    double StartScale() const { return _startScale; }
    engine::Element* MainScreen() const { return _screens[0]; }
    engine::Element* FavouriteScreen() const { return _screens[1]; }
    engine::Element* SearchScreen() const { return _screens[2]; }
    engine::Element* SettingsScreen() const { return _screens[3]; }
    engine::ui::Button* HomeButton() const { return _buttons[0]; }
    engine::ui::Button* FavouriteButton() const { return _buttons[1]; }
    engine::ui::Button* SearchButton() const { return _buttons[2]; }
    engine::ui::Button* SettingsButton() const { return _buttons[3]; }

signals:
    void currentChanged();

protected:
    void Start() override;

private:
    static int SlotOf(int screen);
    void MoveUnderline(engine::Element* button);
    void FollowLayout();

    std::array<engine::Element*, 4> _screens;
    std::array<engine::ui::Button*, 4> _buttons;
    engine::Element* _underline;
    double _transitionTime;
    double _transitionScaleMultiplier;
    double _startScale = 1.0;
    shell::ScreenContext& _context;

    int _current = Main;
    // Counts slides: only the latest one's end puts the underline where the current button is now.
    int _slide = 0;
    bool _sliding = false;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace menu
