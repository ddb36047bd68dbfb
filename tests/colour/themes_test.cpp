/*
 * Checks how a theme travels from the player's record to what is drawn, and whether the bundled
 * colours are usable. The fixture gives colour changers and theme toggles one shared profile and
 * one refresh event: a toggle stores the choice and raises the event, and shown changers then read
 * the record again. Time moves only when a test steps the loop, so animation scales can be sampled
 * frame by frame. The tests of the bundled data need no fixture and measure contrast, distance
 * between themes and the messages for faulty JSON.
 */
#include "colour/themes.h"

#include "engine/runtime.h"
#include "engine/scene.h"
#include "saves/playersave.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

using colour::ColourChanger;
using colour::ColourDefinition;
using colour::ThemeColours;
using colour::ThemeToggle;

namespace {

// Three clearly different colours, so a mix-up between themes shows up as a failed comparison.
const QColor STANDARD(10, 20, 30);
const QColor PREMIUM(200, 150, 0);
const QColor LIFETIME(0, 180, 120);

FloatColor Float(const QColor& colour) {
    return {static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()),
            static_cast<float>(colour.blueF()), 1.0f};
}

const ColourDefinition COLOURS(Float(STANDARD), Float(PREMIUM), Float(LIFETIME));

// The player's profile, its events, and a screen stepped by the test.
class ThemesTest : public ::testing::Test {
protected:
    // Null theme: no profile at all.
    colour::ThemeServices Services(bool withPlayer = true) {
        // Hands out addresses of fixture members, so whatever keeps them must not outlive the
        // fixture.
        return {withPlayer ? &player : nullptr, &refresh};
    }
    void Store(Theme theme) {
        // Straight into the record: UpdateTheme would send an event, and None is not a theme it stores.
        player.Get().Theme = theme;
    }
    // Puts a new image under the root and attaches a changer to it. White differs from all three
    // theme colours, so an image left untouched cannot pass. The tests read the colour as soon as
    // this returns, without stepping a frame.
    engine::ui::Image* Coloured(Theme forced, bool withPlayer = true, double alpha = 1.0) {
        engine::Element* element = engine::Element::Create(QStringLiteral("Coloured"), root);
        auto* image = element->AddComponent<engine::ui::Image>();
        QColor start(Qt::white);
        start.setAlphaF(static_cast<float>(alpha));
        // Set before the changer is added, so that it meets an image that already has the alpha it
        // has to keep.
        image->SetColor(start);
        element->AddComponent<ColourChanger>(COLOURS, forced, Services(withPlayer));
        return image;
    }
    ThemeToggle* MakeToggle(Theme theme, engine::ui::ToggleGroup* group) {
        engine::Element* element = engine::Element::Create(ThemeName(theme), root);
        // The toggle joins its group before the ThemeToggle is added to the same element. The
        // outline is a child element with nothing on it but its scale to observe.
        element->AddComponent<engine::ui::Toggle>()->SetGroup(group);
        return element->AddComponent<ThemeToggle>(
            theme, engine::Element::Create(QStringLiteral("Outline"), element), Services());
    }
    void Frames(double seconds) {
        // Rounded to the nearest count, because a quotient just below a whole number would lose a
        // frame if cut off. Half a second gives 50 steps; zero gives none.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / FRAME)); ++i) runtime.Loop().Step(FRAME);
    }
    static double Scale(const ThemeToggle* toggle) { return toggle->Outline()->GetScale().x(); }

    static constexpr double FRAME = 0.01;
    // The order of these members matters. They are built from top to bottom, so the folder exists
    // before the save that uses it, and the event and counter before the subscription. They are
    // destroyed in reverse, so the screen and runtime go while the profile and the refresh event
    // that components point to are still alive.
    QTemporaryDir dir;
    QStringList events;
    Saves::PlayerSave player{
        Saves::SaveHelper(dir.path()),
        [this](const QString& name, const platform::AnalyticsParameters& parameters) {
            // Flattens an event to one text such as "themeChange=Premium", so a whole sequence can
            // be compared as a list. Without a theme parameter nothing follows the equals sign.
            events << name + QLatin1Char('=') +
                          std::get<QString>(parameters.value(QStringLiteral("theme"), QString()));
        }};
    engine::Event<> refresh;
    int refreshes = 0;
    engine::Subscription counting = refresh.Subscribe([this] { ++refreshes; });
    engine::Runtime runtime;
    engine::Scene screen{runtime, QStringLiteral("Test")};
    engine::Element* root = engine::Element::CreateRoot(QStringLiteral("root"), &screen);
};

// Relative luminance as WCAG defines it: the sRGB curve is undone for each channel before the
// weighted sum. The weights add up to 1, so black gives 0 and white 1.
double Luminance(const QColor& colour) {
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// Lighter over darker, so the order of the arguments does not matter. The result runs from 1 for
// equal luminance to 1.05 / 0.05 = 21 for white on black, and the added 0.05 keeps black from
// dividing by zero.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The alpha is left out, since the contrast is measured between opaque colours. The channels have
// to be in 0 to 1.
QColor ToQColor(const FloatColor& colour) {
    return QColor::fromRgbF(colour.r, colour.g, colour.b);
}

}  // namespace

TEST_F(ThemesTest, AChanger_DrawsItsForcedThemeOrElseThePlayers_StandardForNoneOrNoProfile_KeepingItsAlpha) {
    const struct {
        const char* name = nullptr;
        Theme forced = Theme::None;
        std::optional<Theme> stored;  // none: no profile
        QColor expected;
    } cases[] = {
        {"the player's", Theme::None, Theme::Lifetime, LIFETIME},
        {"the player's premium", Theme::None, Theme::Premium, PREMIUM},
        {"forced premium over the player's", Theme::Premium, Theme::Lifetime, PREMIUM},
        {"forced premium over a stored none", Theme::Premium, Theme::None, PREMIUM},
        {"forced lifetime with no profile", Theme::Lifetime, std::nullopt, LIFETIME},
        {"a stored none", Theme::None, Theme::None, STANDARD},
        {"no profile", Theme::None, std::nullopt, STANDARD},
        {"a stored value outside the themes", Theme::None, static_cast<Theme>(7), STANDARD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Without a profile the record still holds the theme of an
        // earlier case, but the changer is given a null player and cannot see it.
        if (c.stored) Store(*c.stored);
        engine::ui::Image* image = Coloured(c.forced, c.stored.has_value(), 0.4);
        const QColor shown = image->GetColor();
        // QColor::rgb() reports full alpha whatever the colour holds, so this compares the three
        // channels alone and the alpha needs its own check.
        EXPECT_EQ(shown.rgb(), c.expected.rgb());
        EXPECT_NEAR(shown.alphaF(), 0.4, 1e-6);
    }
}

TEST_F(ThemesTest, AChanger_FollowsTheRefreshWhileShown_NotWhileHidden_AndCatchesUpWhenShownAgain) {
    Store(Theme::Standard);
    engine::ui::Image* image = Coloured(Theme::None);
    engine::ui::Image* forced = Coloured(Theme::Premium);
    Store(Theme::Lifetime);
    // Storing a theme does not recolour anything by itself; the image changes only at the raise
    // that follows.
    EXPECT_EQ(image->GetColor().rgb(), STANDARD.rgb());
    refresh.Raise();
    EXPECT_EQ(image->GetColor().rgb(), LIFETIME.rgb());
    EXPECT_EQ(forced->GetColor().rgb(), PREMIUM.rgb());

    // The hidden image misses this raise and keeps the Lifetime colour. Showing it again is enough
    // to bring the Premium colour, with no further raise.
    image->GetElement()->SetActive(false);
    Store(Theme::Premium);
    refresh.Raise();
    EXPECT_EQ(image->GetColor().rgb(), LIFETIME.rgb());
    image->GetElement()->SetActive(true);
    EXPECT_EQ(image->GetColor().rgb(), PREMIUM.rgb());
}

TEST_F(ThemesTest, ChoosingATheme_StoresIt_SendsOneEvent_AndRefreshes_TheStoredOneOnlyRefreshes) {
    Store(Theme::Standard);
    auto* group = root->AddComponent<engine::ui::ToggleGroup>();
    ThemeToggle* standard = MakeToggle(Theme::Standard, group);
    ThemeToggle* premium = MakeToggle(Theme::Premium, group);
    ThemeToggle* lifetime = MakeToggle(Theme::Lifetime, group);
    engine::ui::Image* image = Coloured(Theme::None);
    // Shown as stored, with nothing sent or raised.
    EXPECT_TRUE(standard->GetToggle()->IsOn());
    EXPECT_FALSE(premium->GetToggle()->IsOn());
    EXPECT_DOUBLE_EQ(Scale(standard), 1.0);
    EXPECT_DOUBLE_EQ(Scale(premium), 0.0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(refreshes, 0);

    // A real click goes through the toggle and its group, so this covers the whole path: record,
    // event, refresh and recoloured image.
    premium->GetToggle()->click();
    EXPECT_EQ(events, QStringList{"themeChange=Premium"});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(player.Get().Theme, Theme::Premium);
    EXPECT_EQ(image->GetColor().rgb(), PREMIUM.rgb());
    // One group: the one that was on goes off.
    EXPECT_FALSE(standard->GetToggle()->IsOn());
    EXPECT_FALSE(lifetime->GetToggle()->IsOn());
    // A second save over the same folder starts from what is on disk, which shows that the choice
    // was written and not just held in memory.
    Saves::PlayerSave stored{Saves::SaveHelper(dir.path())};
    stored.Load();
    EXPECT_EQ(stored.Get().Theme, Theme::Premium);

    // The stored one again.
    premium->OnToggle(true);
    EXPECT_EQ(events, QStringList{"themeChange=Premium"});
    EXPECT_EQ(refreshes, 2);
}

TEST_F(ThemesTest, TheOutline_OvershootsTo1Point1AndSettlesTo1WhenOn_AndShrinksAwayWhenOff) {
    Store(Theme::Standard);
    auto* group = root->AddComponent<engine::ui::ToggleGroup>();
    ThemeToggle* standard = MakeToggle(Theme::Standard, group);
    ThemeToggle* premium = MakeToggle(Theme::Premium, group);
    premium->GetToggle()->click();
    const struct {
        double at = 0;  // seconds since the click
        double premium = 0;
        double standard = 0;
    } steps[] = {
        {ThemeToggle::GROW_SECONDS, ThemeToggle::OVERSHOOT, 0.0},
        {ThemeToggle::GROW_SECONDS + ThemeToggle::SETTLE_SECONDS + 0.02, 1.0, 0.0},
        {1.0, 1.0, 0.0},
    };
    double now = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        // Steps only the time since the previous row, because the animation carries on from row to
        // row.
        Frames(step.at - now);
        now = step.at;
        // The growing outline gets a tolerance because it is seen only at whole frames. The
        // shrinking one must already be gone when the growth ends, so its tolerance is close to
        // zero.
        EXPECT_NEAR(Scale(premium), step.premium, 0.02);
        EXPECT_NEAR(Scale(standard), step.standard, 1e-9);
    }
    // Between the two: past 1 on the way up, back down after.
    double peak = 0;
    standard->GetToggle()->click();
    // Sampled after each of 30 frames, 0.3 seconds in all, because the highest scale falls in
    // between and a single look at the end would miss it.
    for (int i = 0; i < 30; ++i) {
        Frames(FRAME);
        peak = std::max(peak, Scale(standard));
    }
    EXPECT_NEAR(peak, ThemeToggle::OVERSHOOT, 0.02);
    EXPECT_DOUBLE_EQ(Scale(standard), 1.0);
}

TEST_F(ThemesTest, AToggleForNone_DoesNothing) {
    Store(Theme::Standard);
    auto* group = root->AddComponent<engine::ui::ToggleGroup>();
    ThemeToggle* none = MakeToggle(Theme::None, group);
    none->OnToggle(true);
    // Gives an animation half a second to show itself before the outline is checked to be still at
    // scale 0.
    Frames(0.5);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(player.Get().Theme, Theme::Standard);
    EXPECT_DOUBLE_EQ(Scale(none), 0.0);
}

TEST(BundledThemes, EveryTheme_GivesEveryRole_ReadableText_AndLooksApart) {
    const ThemeColours themes = ThemeColours::Bundled();
    const Theme all[] = {Theme::Standard, Theme::Premium, Theme::Lifetime};
    // What is read over what: the ink, the ground it is drawn on.
    const struct {
        const char* ink = nullptr;
        const char* ground = nullptr;
    } pairs[] = {
        {"text", "background"},    {"text", "backgroundLight"},    {"text", "surface"},
        {"textDim", "background"}, {"textDim", "backgroundLight"}, {"textDim", "surface"},
        {"accent", "background"},  {"accent", "backgroundLight"},  {"accent", "surface"},
        {"onAccent", "accent"},
    };
    // The questions' answers in the FAQ dialog come in this grey over the dialog's surface.
    const QColor faqAnswer(0xCF, 0xCF, 0xCF);
    for (const Theme theme : all) {
        SCOPED_TRACE(ThemeName(theme).toStdString());
        for (const auto& pair : pairs) {
            SCOPED_TRACE(std::string(pair.ink) + " on " + pair.ground);
            // The role is looked up by name first, and the theme then picks one of its colours.
            const QColor ink = ToQColor(themes.Role(QString::fromLatin1(pair.ink)).For(theme));
            const QColor ground = ToQColor(themes.Role(QString::fromLatin1(pair.ground)).For(theme));
            // WCAG asks for at least 4.5 to 1 for text of normal size at level AA.
            EXPECT_GE(Contrast(ink, ground), 4.5);
        }
        EXPECT_GE(Contrast(faqAnswer, ToQColor(themes.Role(QStringLiteral("surface")).For(theme))), 4.5);
    }
    // Apart at a glance: the grounds and the accents differ between every two themes.
    for (const char* role : {"background", "accent"}) {
        const ColourDefinition& colours = themes.Role(QString::fromLatin1(role));
        for (std::size_t i = 0; i < std::size(all); ++i) {
            // Starting at i + 1 visits each pair once: Standard with Premium, Standard with
            // Lifetime, then Premium with Lifetime.
            for (std::size_t j = i + 1; j < std::size(all); ++j) {
                const FloatColor a = colours.For(all[i]);
                const FloatColor b = colours.For(all[j]);
                // Straight-line distance in RGB with channels from 0 to 1. A difference of 0.2 in
                // each channel gives about 0.35, enough for accents.
                const double distance = std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
                // Accents have to lie much further apart than grounds. The std::string makes this
                // a comparison of the text and not of two pointers.
                EXPECT_GT(distance, role == std::string("accent") ? 0.3 : 0.05)
                    << role << ' ' << ThemeName(all[i]).toStdString() << ' '
                    << ThemeName(all[j]).toStdString();
            }
        }
    }
}

TEST(BundledThemes, AMissingRoleOrColour_IsAFaultNamingIt) {
    // One fault for each level: a role that is absent, a theme absent from its role, and a value
    // that cannot be read as a colour.
    const struct {
        const char* json = nullptr;
        const char* message = nullptr;
    } cases[] = {
        {R"({"roles": {}})", "\"background\" is missing"},
        {R"({"roles": {"background": {"Standard": "#000", "Premium": "#000"}}})", "\"Lifetime\" is missing"},
        {R"({"roles": {"background": {"Standard": "#000", "Premium": "dark", "Lifetime": "#000"}}})",
         "\"Premium\" is not a colour"},
    };
    for (const auto& c : cases) {
        try {
            ThemeColours::FromJson(c.json);
            ADD_FAILURE() << c.json;
        } catch (const std::runtime_error& error) {
            // A search and not an equality, so the message may carry other text around the part
            // that names the fault.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}
