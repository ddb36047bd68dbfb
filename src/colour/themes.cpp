/*
 * Loads one colour set per role from JSON and keeps images painted in the theme in force. The
 * palette builds a child element per role, whose changer writes the image's colour, and passes the
 * image's change signal on as its own. A toggle that comes on stores its theme with the player and
 * then raises the shared refresh, on which subscribed changers read the theme again. Awake finds
 * the image or toggle that OnEnable uses, so it must run first.
 */
#include "colour/themes.h"

#include "common/bundleddata.h"
#include "saves/playersave.h"

#include <QPointer>

#include <stdexcept>

namespace colour {
namespace {

FloatColor ToFloat(const QColor& colour) {
    return {static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()),
            static_cast<float>(colour.blueF()), static_cast<float>(colour.alphaF())};
}

ThemeColours Read(const BundledData& data) {
    ThemeColours colours;
    const BundledData roles = data.Object("roles");
    // Driven by the fixed role list, not by the file: a role missing from the JSON throws, and an
    // extra one is ignored.
    for (const QString& role : ThemeColours::ROLES) {
        // Held in a named variable because constData points into it and is used on the next line.
        const QByteArray key = role.toLatin1();
        const BundledData set = roles.Object(key.constData());
        colours.roles[role] = ColourDefinition(
            ToFloat(set.Colour("Standard")), ToFloat(set.Colour("Premium")), ToFloat(set.Colour("Lifetime")));
    }
    return colours;
}

}  // namespace

FloatColor ColourDefinition::For(Theme theme) const {
    switch (theme) {
        case Theme::Lifetime:
            return _lifetime;
        case Theme::Premium:
            return _premium;
        default:
            return _standard;
    }
}

// Throws for an unknown role, where ThemePalette::Colour gives an invalid colour instead.
const ColourDefinition& ThemeColours::Role(const QString& role) const {
    const auto found = roles.find(role);
    if (found == roles.end()) throw std::out_of_range("No themed colour named " + role.toStdString());
    return found->second;
}

ThemeColours ThemeColours::FromJson(const QByteArray& json) {
    return Read(BundledData("Theme data", json));
}

ThemeColours ThemeColours::Bundled() {
    return Read(BundledData::FromResource("Theme data", RESOURCE));
}

ColourChanger::ColourChanger(const ColourDefinition& colours, Theme forcedTheme, ThemeServices services)
    : _colourDefinition(colours), _forcedTheme(forcedTheme), _services(services) {}

void ColourChanger::Awake() {
    _image = GetElement()->GetComponent<engine::ui::Image>();
    Q_ASSERT(_image);
}

void ColourChanger::OnEnable() {
    // Repaints before subscribing, as refreshes raised while it was disabled were not heard.
    RefreshColour();
    if (_services.refresh) _refresh = _services.refresh->Subscribe([this] { RefreshColour(); });
}

void ColourChanger::OnDisable() {
    _refresh = {};
}

Theme ColourChanger::CurrentTheme() const {
    if (_forcedTheme != Theme::None) return _forcedTheme;
    return _services.player ? _services.player->Get().Theme : Theme::Standard;
}

void ColourChanger::RefreshColour() {
    const FloatColor colour = _colourDefinition.For(CurrentTheme());
    // Only red, green and blue come from the definition; its alpha is dropped. An image at alpha
    // 0.5 stays at 0.5 even if the theme's colour is opaque.
    _image->SetColor(QColor::fromRgbF(colour.r, colour.g, colour.b, _image->GetColor().alphaF()));
}

ThemePalette::ThemePalette(const ThemeColours& colours, Theme forcedTheme, ThemeServices services)
    : _colours(colours), _forcedTheme(forcedTheme), _services(services) {}

void ThemePalette::Awake() {
    for (const auto& [role, definition] : _colours.roles) {
        engine::Element* element = engine::Element::Create(role, GetElement());
        // Added before the changer, whose Awake looks for an image on the same element.
        auto* image = element->AddComponent<engine::ui::Image>();
        // Opaque: the changer keeps the image's alpha.
        image->SetColor(Qt::black);
        element->AddComponent<ColourChanger>(definition, _forcedTheme, _services);
        connect(image, &engine::ui::Image::colorChanged, this, &ThemePalette::coloursChanged);
        _images[role] = image;
    }
}

QColor ThemePalette::Colour(const QString& role) const {
    // An unknown role, or a call before Awake has filled the map, gives an invalid QColor.
    const auto found = _images.find(role);
    return found == _images.end() ? QColor() : found->second->GetColor();
}

ThemeToggle::ThemeToggle(Theme theme, engine::Element* outline, ThemeServices services)
    : _theme(theme), _outline(outline), _services(services) {
    Q_ASSERT(_outline);
}

void ThemeToggle::Awake() {
    _toggle = GetElement()->GetComponent<engine::ui::Toggle>();
    Q_ASSERT(_toggle);
    _changed = _toggle->OnValueChanged.Subscribe([this](bool active) { OnToggle(active); });
}

void ThemeToggle::OnEnable() {
    const bool chosen = _services.player && _services.player->Get().Theme == _theme;
    // Shown as stored, with nothing stored or raised, and the outline at rest.
    _toggle->SetIsOnWithoutNotify(chosen);
    const double scale = chosen ? 1.0 : 0.0;
    _outline->SetScale(QVector3D(scale, scale, scale));
    _toggle->SetInteractable(true);
}

void ThemeToggle::OnToggle(bool active) {
    if (_theme == Theme::None) return;
    if (active) {
        // Stored before the refresh is raised, since the changers read the player's theme while
        // handling it.
        if (_services.player) _services.player->UpdateTheme(_theme);
        if (_services.refresh) _services.refresh->Raise();
    }
    const double to = active ? OVERSHOOT : 0.0;
    _outline->TweenScale(QVector3D(to, to, to), GROW_SECONDS,
                         {.onComplete = [toggle = QPointer<engine::ui::Toggle>(_toggle), outline = _outline] {
                             // Checked when the first tween ends: a toggle still on settles from
                             // 1.1 to 1, while one switched off meanwhile, or just shrunk to 0, is
                             // left alone.
                             if (toggle && toggle->IsOn())
                                 outline->TweenScale(QVector3D(1, 1, 1), SETTLE_SECONDS);
                         }});
}

}  // namespace colour
