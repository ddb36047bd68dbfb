#pragma once

#include "colour/themes.h"
#include "colour/toggles.h"
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>
#include <QString>

#include <array>
#include <vector>

namespace shell {

class ScreenContext;

// The menu's settings screen: the switch for the music service's own playlists, the theme row, the credits,
// the questions players ask, how to play, the privacy policy, the contact link, clearing the favourites and
// the analytics notice with its opt-out. Each button calls one operation; the screen keeps no data.
class Settings : public engine::Behaviour {
    Q_OBJECT
    // ShellSettings: QtCore has a Settings type.
    QML_NAMED_ELEMENT(ShellSettings)
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(colour::ToggleButton* spotifyToggle MEMBER _spotifyToggle CONSTANT)
    Q_PROPERTY(engine::ui::Button* spotifyButton MEMBER _spotifyButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* creditsButton MEMBER _creditsButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* faqButton MEMBER _faqButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* howToPlayButton MEMBER _howToPlayButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* privacyPolicyButton MEMBER _privacyPolicyButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* contactButton MEMBER _contactButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* clearFavouritesButton MEMBER _clearFavouritesButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* optOutButton MEMBER _optOutButton CONSTANT)
    Q_PROPERTY(colour::ThemeToggle* standardTheme READ StandardTheme CONSTANT)
    Q_PROPERTY(colour::ThemeToggle* premiumTheme READ PremiumTheme CONSTANT)
    Q_PROPERTY(colour::ThemeToggle* lifetimeTheme READ LifetimeTheme CONSTANT)
    Q_PROPERTY(colour::ThemePalette* standardSample READ StandardSample CONSTANT)
    Q_PROPERTY(colour::ThemePalette* premiumSample READ PremiumSample CONSTANT)
    Q_PROPERTY(colour::ThemePalette* lifetimeSample READ LifetimeSample CONSTANT)

public:
    static inline const QString FAQ_TITLE = QStringLiteral("FAQ");
    static inline const QString CLEAR_FAVOURITES_TITLE = QStringLiteral("Are You Sure?");
    static inline const QString ANALYTICS_TITLE = QStringLiteral("Analytics");

    struct Layout {
        colour::ToggleButton* spotifyToggle = nullptr;
        // The switch's own button: a press flips it.
        engine::ui::Button* spotifyButton = nullptr;
        engine::ui::Button* creditsButton = nullptr;
        engine::ui::Button* faqButton = nullptr;
        engine::ui::Button* howToPlayButton = nullptr;
        engine::ui::Button* privacyPolicyButton = nullptr;
        engine::ui::Button* contactButton = nullptr;
        engine::ui::Button* clearFavouritesButton = nullptr;
        // Shown while the player has not opted out.
        engine::ui::Button* optOutButton = nullptr;
        // Standard, Premium, Lifetime; each with a sample of its theme.
        std::array<colour::ThemeToggle*, 3> themeToggles{};
        std::array<colour::ThemePalette*, 3> themeSamples{};
    };

    Settings(const Layout& layout, ScreenContext& context);

    void ToggleSpotify();
    void ShowCredits();
    void ShowFaq();
    void ShowHowToPlay();
    void PrivacyPolicyLink();
    void ContactUsLink();
    void ClearFavourites();
    void ShowAnalytics();
    void AnalyticsOptOut();

    // The dialogs' bodies.
    static QString FaqBody();
    static QString AnalyticsBody();

    colour::ThemeToggle* StandardTheme() const { return _themeToggles[0]; }
    colour::ThemeToggle* PremiumTheme() const { return _themeToggles[1]; }
    colour::ThemeToggle* LifetimeTheme() const { return _themeToggles[2]; }
    colour::ThemePalette* StandardSample() const { return _themeSamples[0]; }
    colour::ThemePalette* PremiumSample() const { return _themeSamples[1]; }
    colour::ThemePalette* LifetimeSample() const { return _themeSamples[2]; }

protected:
    void OnEnable() override;

private:
    void ShowDialog(const QString& title, const QString& body, std::function<void()> action,
                    const QString& confirm);

    colour::ToggleButton* _spotifyToggle;
    engine::ui::Button* _spotifyButton;
    engine::ui::Button* _creditsButton;
    engine::ui::Button* _faqButton;
    engine::ui::Button* _howToPlayButton;
    engine::ui::Button* _privacyPolicyButton;
    engine::ui::Button* _contactButton;
    engine::ui::Button* _clearFavouritesButton;
    engine::ui::Button* _optOutButton;
    std::array<colour::ThemeToggle*, 3> _themeToggles;
    std::array<colour::ThemePalette*, 3> _themeSamples;
    ScreenContext& _context;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace shell
