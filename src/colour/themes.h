#pragma once

#include "colour/color.h"
#include "common/theme.h"
#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/event.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QColor>
#include <QString>

#include <map>

namespace Saves {
class PlayerSave;
}

namespace colour {

// One colour per theme.
class ColourDefinition {
public:
    ColourDefinition() = default;
    ColourDefinition(FloatColor standard, FloatColor premium, FloatColor lifetime)
        : _standard(standard), _premium(premium), _lifetime(lifetime) {}

    FloatColor Standard() const { return _standard; }
    FloatColor Premium() const { return _premium; }
    FloatColor Lifetime() const { return _lifetime; }
    // Lifetime's for Lifetime, Premium's for Premium, Standard's for anything else (None too).
    FloatColor For(Theme theme) const;

    friend bool operator==(const ColourDefinition&, const ColourDefinition&) = default;

private:
    FloatColor _standard;
    FloatColor _premium;
    FloatColor _lifetime;
};

// What themes read and raise: the player's stored theme, and the refresh that redraws the shown views.
struct ThemeServices {
    // Null: no profile, which reads as Standard.
    Saves::PlayerSave* player = nullptr;
    engine::Event<>* refresh = nullptr;
};

// The themed colours the screens are drawn in, one colour set per role. Bundled with the app
// (":/config/themes.json").
struct ThemeColours {
    // The roles every theme must give.
    static inline const QStringList ROLES = {
        QStringLiteral("background"), QStringLiteral("backgroundLight"), QStringLiteral("surface"),
        QStringLiteral("accent"),     QStringLiteral("onAccent"),        QStringLiteral("text"),
        QStringLiteral("textDim"),
    };
    static inline const QString RESOURCE = QStringLiteral(":/config/themes.json");

    std::map<QString, ColourDefinition> roles;

    const ColourDefinition& Role(const QString& role) const;

    // Throws std::runtime_error naming what is missing or malformed.
    static ThemeColours FromJson(const QByteArray& json);
    static ThemeColours Bundled();
};

// Recolours the image on its element from its colour set: in the forced theme, or else the player's. Keeps
// the image's own alpha. While shown, it follows every refresh.
class ColourChanger : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")

public:
    // The element must have an image already.
    ColourChanger(const ColourDefinition& colours, Theme forcedTheme, ThemeServices services);

    void RefreshColour();
    // The theme it draws in now.
    Theme CurrentTheme() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    ColourDefinition _colourDefinition;
    Theme _forcedTheme;
    ThemeServices _services;
    engine::ui::Image* _image = nullptr;
    engine::Subscription _refresh;
};

// The themed roles as colours, each an element with its image and changer (all following the player's theme,
// or all one forced theme): what QML's Theme draws in, and what a theme's sample shows.
class ThemePalette : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(QColor background READ Background NOTIFY coloursChanged)
    Q_PROPERTY(QColor backgroundLight READ BackgroundLight NOTIFY coloursChanged)
    Q_PROPERTY(QColor surface READ Surface NOTIFY coloursChanged)
    Q_PROPERTY(QColor accent READ Accent NOTIFY coloursChanged)
    Q_PROPERTY(QColor onAccent READ OnAccent NOTIFY coloursChanged)
    Q_PROPERTY(QColor text READ Text NOTIFY coloursChanged)
    Q_PROPERTY(QColor textDim READ TextDim NOTIFY coloursChanged)

public:
    ThemePalette(const ThemeColours& colours, Theme forcedTheme, ThemeServices services);

    QColor Colour(const QString& role) const;
    QColor Background() const { return Colour(QStringLiteral("background")); }
    QColor BackgroundLight() const { return Colour(QStringLiteral("backgroundLight")); }
    QColor Surface() const { return Colour(QStringLiteral("surface")); }
    QColor Accent() const { return Colour(QStringLiteral("accent")); }
    QColor OnAccent() const { return Colour(QStringLiteral("onAccent")); }
    QColor Text() const { return Colour(QStringLiteral("text")); }
    QColor TextDim() const { return Colour(QStringLiteral("textDim")); }

signals:
    void coloursChanged();

protected:
    void Awake() override;

private:
    ThemeColours _colours;
    Theme _forcedTheme;
    ThemeServices _services;
    std::map<QString, engine::ui::Image*> _images;
};

// One theme's toggle in the settings: on, it stores its theme and refreshes every shown view; its outline
// grows past its size and settles when it comes on, and shrinks away when it goes off. The row's toggles
// share one group.
class ThemeToggle : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(int theme READ GetTheme CONSTANT)
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(engine::Element* outline MEMBER _outline CONSTANT)
    Q_PROPERTY(engine::ui::Toggle* toggle MEMBER _toggle CONSTANT)

public:
    static constexpr double GROW_SECONDS = 0.15;
    static constexpr double SETTLE_SECONDS = 0.1;
    static constexpr double OVERSHOOT = 1.1;

    // The element must have its toggle already.
    ThemeToggle(Theme theme, engine::Element* outline, ThemeServices services);

    void OnToggle(bool active);

    int GetTheme() const { return static_cast<int>(_theme); }
    QString Name() const { return ThemeName(_theme); }
    engine::ui::Toggle* GetToggle() const { return _toggle; }
    engine::Element* Outline() const { return _outline; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    Theme _theme;
    engine::Element* _outline;
    ThemeServices _services;
    engine::ui::Toggle* _toggle = nullptr;
    engine::Subscription _changed;
};

}  // namespace colour
