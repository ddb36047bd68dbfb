#include "menu/cardcolours.h"
#include "colour/palette/palette.h"
#include "democontent.h"
#include "engine/ui/sprite.h"
#include "media.h"
#include "menu/playlistcard.h"

#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

using menu::CardColours;
using menu::ContrastRatio;

namespace {

QColor FromFloat(const FloatColor& colour) {
    return QColor::fromRgbF(colour.r, colour.g, colour.b, colour.a);
}

// Every text of a card, the ink and the dim ink, over every point of what the card draws.
void ExpectReadable(const CardColours& colours) {
    EXPECT_GE(CardColours::LowestContrast(colours.ink, colours.background, colours.gradient),
              CardColours::MIN_CONTRAST)
        << "ink " << colours.ink.name().toStdString();
    EXPECT_GE(CardColours::LowestContrast(colours.inkDim, colours.background, colours.gradient),
              CardColours::MIN_CONTRAST)
        << "dim ink " << colours.inkDim.name().toStdString();
    EXPECT_NE(colours.inkDim, QColor()) << "a dim ink is always picked";
}

}  // namespace

TEST(CardColours, ContrastRatio_FollowsTheWcagFormula) {
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(QColor(0x3a, 0x50, 0x70), QColor(0x3a, 0x50, 0x70)), 1.0);
    // The grey that just passes on white, and the one just under it.
    EXPECT_NEAR(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    // The order of the two does not matter.
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, QColor(0x14, 0xb8, 0xa6)),
                     ContrastRatio(QColor(0x14, 0xb8, 0xa6), Qt::white));
}

TEST(CardColours, TheLowestContrast_IsFoundInsideTheGradientToo) {
    // Red to green is darker on the way (blended channel by channel) than at either end.
    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);
    double sampled = 21.0;
    for (int i = 0; i <= 1000; ++i)
        sampled = std::min(sampled, ContrastRatio(Qt::black, CardColours::Blend(red, green, i / 1000.0)));
    const double atEnds = std::min(ContrastRatio(Qt::black, red), ContrastRatio(Qt::black, green));
    ASSERT_LT(sampled, atEnds - 1.0);
    EXPECT_NEAR(CardColours::LowestContrast(Qt::black, red, green), sampled, 0.001);
    // An ink whose luminance the gradient passes through has no contrast somewhere.
    EXPECT_DOUBLE_EQ(CardColours::LowestContrast(QColor(128, 128, 128), Qt::black, Qt::white), 1.0);
}

// Cards whose colours are not from a picture: before the palette comes (the layout's own colours, also kept
// after a failed download), a palette with no swatch, and a colour that lets the window show through.
TEST(CardColours, TheFallbacks_KeepTheirColours_AndEveryTextIsReadable) {
    struct Case {
        const char* name = nullptr;
        QColor background;
        QColor gradient;
    };
    const QColor grey = FromFloat(menu::Playlist::DARK_GREY);
    const Case cases[] = {
        {"layout", QColor(0x2c, 0x25, 0x45), QColor(0x24, 0x1d, 0x3a)},
        {"no swatch", grey, grey},
        {"see-through", QColor(0, 0, 0, 0), QColor(255, 255, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CardColours colours = CardColours::For(c.background, c.gradient);
        ExpectReadable(colours);
        EXPECT_EQ(colours.ink, CardColours::LIGHT_INK);
    }
    const CardColours layout = CardColours::For(cases[0].background, cases[0].gradient);
    EXPECT_EQ(layout.background, cases[0].background);
    EXPECT_EQ(layout.gradient, cases[0].gradient);
    EXPECT_EQ(CardColours::For(cases[2].background, cases[2].gradient).background, CardColours::BEHIND);
}

// What the old rule (light ink unless the background's luma passed 0.62) got wrong: a mid teal and a light
// end under light text, and a light gradient end where the count stood.
TEST(CardColours, LightArtworkColours_GetTheDarkInk_AndKeepTheirColours) {
    struct Case {
        QColor background;
        QColor gradient;
    };
    const Case cases[] = {
        {QColor(0x14, 0xb8, 0xa6), QColor(0x0d, 0x94, 0x88)},  // teal, title once at 2.6:1
        {QColor(0xf4, 0xe9, 0x9b), QColor(0x6f, 0xe3, 0x4a)},  // pale yellow to light green
        {QColor(0x9f, 0xd6, 0xf5), QColor(0x2d, 0x9c, 0xf0)},  // light blue to mid blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background.name().toStdString());
        const CardColours colours = CardColours::For(c.background, c.gradient);
        EXPECT_EQ(colours.ink, CardColours::DARK_INK);
        ExpectReadable(colours);
        EXPECT_EQ(colours.background, c.background);
        EXPECT_EQ(colours.gradient, c.gradient);
    }
}

// A light end and a dark end: no ink holds over both, so the ends move until one does.
TEST(CardColours, AGradientFromLightToDark_IsDrawnSoThatItsTextHolds) {
    const CardColours colours = CardColours::For(QColor(0xf0, 0xf0, 0xf0), QColor(0x10, 0x10, 0x40));
    ExpectReadable(colours);
    // The end that already held keeps its colour.
    EXPECT_TRUE(colours.background == QColor(0xf0, 0xf0, 0xf0) ||
                colours.gradient == QColor(0x10, 0x10, 0x40));
}

// Whatever two colours a palette gives, every text holds.
TEST(CardColours, EveryPairOfColours_GivesReadableText) {
    const int levels[] = {0, 85, 170, 255};
    QList<QColor> colours;
    for (const int r : levels) {
        for (const int g : levels) {
            for (const int b : levels) colours << QColor(r, g, b);
        }
    }
    for (const QColor& background : colours) {
        for (const QColor& gradient : colours) {
            SCOPED_TRACE(background.name().toStdString() + " to " + gradient.name().toStdString());
            ExpectReadable(CardColours::For(background, gradient));
        }
    }
}

// The demo catalogue's artwork, as the card colours itself from it: the picture the server sends at the size
// the app asks for, its palette, and the first two colours the card takes.
TEST(CardColours, TheDemoArtwork_GivesReadableText) {
    const catalogueserver::DemoCatalogue catalogue;
    ASSERT_FALSE(catalogue.Playlists().empty());
    int darkInk = 0;
    for (const catalogueserver::DemoPlaylist& playlist : catalogue.Playlists()) {
        SCOPED_TRACE(playlist.name);
        const QByteArray bytes = catalogueserver::Artwork(playlist.id, {300, 300, false});
        const QImage image = engine::ui::DecodePicture(bytes, QSize(300, 300));
        ASSERT_FALSE(image.isNull());
        const auto palette = Huemark::Palette::Palette::Generate(image, 16);
        int offset = 0;
        const QColor background = FromFloat(menu::Playlist::ExtractColour(palette, offset));
        const QColor gradient = FromFloat(menu::Playlist::ExtractColour(palette, offset));
        const CardColours colours = CardColours::For(background, gradient);
        ExpectReadable(colours);
        darkInk += colours.ink == CardColours::DARK_INK ? 1 : 0;
    }
    // The demo has light artwork (pale greens, teals, pinks) as well as dark.
    EXPECT_GT(darkInk, 0);
}
