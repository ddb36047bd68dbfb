/*
 * Checks how an image becomes a palette: shrinking, reading pixels in many formats, and handing
 * swatches to six targets. The image tests shrink with ScaleTextureDown, quantize with
 * ColorCutQuantizer and compare the resulting swatches, or run the whole path through
 * Palette::Generate. The selection tests build a Palette straight from chosen swatches, so that
 * saturation, lightness, population and list order are exact and no quantizing interferes. The
 * last test covers the swatch itself. The tests share no state and can run in any order.
 */
#include "colour/palette/palette.h"
#include "colour/colorutils.h"
#include "colour/palette/colorcutquantizer.h"
#include "testimages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using Huemark::Palette::ColorCutQuantizer;
using Huemark::Palette::Palette;
using Swatch = Palette::Swatch;

namespace {

// The names of the targets that hold exactly this swatch (colour and population).
std::vector<std::string> Holders(const Palette& palette, const Swatch& swatch) {
    // Matching is by value, not by object, and an empty target is skipped. The names come out in
    // the order of the checks below, which an expected list with several names would have to
    // follow. A swatch the palette derives itself has population 0, so it does not match an input
    // swatch with a population of 1 or more.
    std::vector<std::string> names;
    const auto check = [&](const std::optional<Swatch>& held, const char* name) {
        if (held && *held == swatch) names.emplace_back(name);
    };
    check(palette.VibrantSwatch(), "Vibrant");
    check(palette.LightVibrantSwatch(), "LightVibrant");
    check(palette.DarkVibrantSwatch(), "DarkVibrant");
    check(palette.MutedSwatch(), "Muted");
    check(palette.LightMutedSwatch(), "LightMuted");
    check(palette.DarkMutedSwatch(), "DarkMuted");
    return names;
}

using Names = std::vector<std::string>;

// Builds a one-row image, so no padding between rows has to be considered. The raw copy needs
// FloatColor to be exactly four packed floats in the order red, green, blue, alpha, as one pixel
// of this format is. Values outside 0 to 1 are stored as they are, which the clamping test relies
// on.
QImage FloatImage(const std::vector<FloatColor>& pixels) {
    QImage image(static_cast<int>(pixels.size()), 1, QImage::Format_RGBA32FPx4);
    std::memcpy(image.scanLine(0), pixels.data(), pixels.size() * sizeof(FloatColor));
    return image;
}

}  // namespace

TEST(Palette, Generate_NumColorsBelowOne_Fails) {
    for (int numColors : {0, -1}) {
        try {
            Palette::Generate(testimages::Filled(0xFF336699, 4, 4), numColors);
            // Reached only if Generate returns normally. An exception of another type passes the
            // handler below and is reported by the test framework as a failure too.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "numColors must be 1 or greater");
        }
    }
}

TEST(Palette, ScaleTextureDown_LongerSideToAtMost100_SizesTruncated) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    // The longer side sets the scale for both sides, and fractions are cut off: 640 x 300 gives
    // 300 x 100 / 640 = 46.875, hence 46. The 100 x 40 case has scale 1 and keeps its size.
    const Case cases[] = {
        {640, 640, 100, 100}, {640, 300, 100, 46}, {300, 640, 46, 100},
        {100, 40, 100, 40},   {1000, 5, 100, 1},  // 0.5 would truncate to no row at all: one is kept
        {171, 50, 99, 29},                        // single precision: 100/171 x 171 is just under 100
    };
    for (const auto& c : cases) {
        const QImage scaled = Palette::ScaleTextureDown(testimages::Filled(0xFF204080, c.width, c.height));
        EXPECT_EQ(scaled.size(), QSize(c.expectedWidth, c.expectedHeight)) << c.width << "x" << c.height;
        EXPECT_EQ(scaled.format(), QImage::Format_RGBA8888);
    }

    // With a longer side of 99 the image is returned as it came, including its format, whereas the
    // cases above all end in RGBA8888.
    const QImage small = testimages::SeededImage("noise", 2, 99, 50);
    const QImage kept = Palette::ScaleTextureDown(small);
    EXPECT_EQ(kept.size(), QSize(99, 50));
    EXPECT_EQ(kept.format(), small.format());
    EXPECT_EQ(kept, small);

    // A null image has no side to scale by and must come back null.
    EXPECT_TRUE(Palette::ScaleTextureDown(QImage()).isNull());
}

TEST(Palette, ScaleTextureDown_ResamplesBilinearly) {
    // A flat colour stays exactly that colour.
    const QImage flat = Palette::ScaleTextureDown(testimages::Filled(0x80123456, 640, 300));
    // A coarse grid over the 100 x 46 result is enough for a flat colour. The alpha of 0x80 shows
    // that translucency survives the resampling as well.
    for (int y = 0; y < flat.height(); y += 9) {
        for (int x = 0; x < flat.width(); x += 7) ASSERT_EQ(flat.pixel(x, y), 0x80123456u);
    }

    // Halving alternate black and white columns samples halfway between them: 127.5 rounds to 128.
    QImage stripes(200, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y) {
        // The scale is one half, so the centre of target column x lies at 2x + 1 in the source, on
        // the border between black column 2x and white column 2x + 1. Both weigh the same, giving
        // (0 + 255) / 2 = 127.5.
        for (int x = 0; x < 200; ++x) stripes.setPixel(x, y, x % 2 == 0 ? 0xFF000000 : 0xFFFFFFFF);
    }
    const QImage halved = Palette::ScaleTextureDown(stripes);
    ASSERT_EQ(halved.size(), QSize(100, 5));
    // All source rows are alike, so one row of the result stands for the others.
    for (int x = 0; x < 100; ++x) EXPECT_EQ(halved.pixel(x, 2), 0xFF808080u) << x;

    // At the same size every sample falls on a source pixel.
    const QImage source = testimages::SeededImage("artwork", 4, 100, 40);
    const QImage same = Palette::ScaleTextureDown(source);
    // The result is RGBA8888, and QImage equality also compares the format, so it is converted
    // before the comparison.
    EXPECT_EQ(same.convertToFormat(QImage::Format_ARGB32), source);
}

TEST(Palette, Generate_AnyImageFormatOfTheSameBytes_GivesTheSameSwatches) {
    // Formats that hold the 8-bit channels exactly, read straight or through floats.
    const QImage::Format formats[] = {QImage::Format_RGB32,
                                      QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGBA8888,
                                      QImage::Format_RGBX8888,
                                      QImage::Format_RGBA8888_Premultiplied,
                                      QImage::Format_RGB888,
                                      QImage::Format_BGR888,
                                      QImage::Format_RGBA64,
                                      QImage::Format_RGBA64_Premultiplied,
                                      QImage::Format_RGBX64,
                                      QImage::Format_Indexed8};
    // The first size is below 100 and is read directly in the converted format; the second is
    // shrunk first, so both ways of reading pixels are covered.
    for (const QSize size : {QSize(90, 70), QSize(160, 120)}) {
        const QImage original = testimages::SeededImage("artwork", 9, size.width(), size.height());
        const auto expected =
            ColorCutQuantizer::FromTexture2D(Palette::ScaleTextureDown(original), 16).QuantizedColors();
        // Guards against a comparison that would hold trivially, for example between two empty
        // lists.
        ASSERT_GE(expected.size(), 10u);
        for (const QImage::Format format : formats) {
            QImage converted = original.convertToFormat(format);
            if (format == QImage::Format_Indexed8) {
                // Few colours, so that the colour table holds them exactly.
                converted =
                    testimages::Filled(0xFF336699, size.width(), size.height()).convertToFormat(format);
                // The artwork's swatches do not apply to this one-colour image, so it is compared
                // with its own unconverted form, through the whole of Generate.
                EXPECT_EQ(Palette::Generate(converted).Swatches(),
                          Palette::Generate(testimages::Filled(0xFF336699, size.width(), size.height()))
                              .Swatches());
                continue;
            }
            const auto actual =
                ColorCutQuantizer::FromTexture2D(Palette::ScaleTextureDown(converted), 16).QuantizedColors();
            EXPECT_EQ(actual, expected)
                << "format " << format << " at " << size.width() << "x" << size.height();
        }
    }

    // Float formats hold their own values (Qt's conversion is not exactly byte / 255), which the shrink
    // interpolates; unshrunk, each value still rounds back to its byte.
    const QImage small = testimages::SeededImage("artwork", 9, 90, 70);
    const auto expected = ColorCutQuantizer::FromTexture2D(small, 16).QuantizedColors();
    for (const QImage::Format format :
         {QImage::Format_RGBA16FPx4, QImage::Format_RGBA32FPx4, QImage::Format_RGBA32FPx4_Premultiplied}) {
        EXPECT_EQ(ColorCutQuantizer::FromTexture2D(small.convertToFormat(format), 16).QuantizedColors(),
                  expected)
            << "format " << format;
    }

    // Going to grey discards the colours, so the grey image is the reference here and the other
    // formats are made from it, not from the coloured artwork.
    const QImage grey =
        testimages::SeededImage("artwork", 9, 160, 120).convertToFormat(QImage::Format_Grayscale8);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale16}) {
        EXPECT_EQ(
            ColorCutQuantizer::FromTexture2D(Palette::ScaleTextureDown(grey), 16).QuantizedColors(),
            ColorCutQuantizer::FromTexture2D(Palette::ScaleTextureDown(grey.convertToFormat(format)), 16)
                .QuantizedColors())
            << "format " << format;
    }
}

TEST(Palette, TranslucentPremultipliedPixels_AreReadUnpremultiplied) {
    QImage straight(1, 1, QImage::Format_ARGB32);
    straight.setPixel(0, 0, qRgba(40, 120, 200, 128));
    const auto expected = ColorCutQuantizer::FromTexture2D(straight, 16).QuantizedColors();
    ASSERT_EQ(expected.size(), 1u);
    // 128, 40, 120 and 200 are 0x80, 0x28, 0x78 and 0xC8. A single colour is within the limit of
    // 16, so it is not averaged and keeps its alpha.
    EXPECT_EQ(static_cast<std::uint32_t>(expected[0].Rgb()), 0x802878C8u);
    // Premultiplied storage loses a little precision, but keeps the colour within one step.
    const auto premultiplied =
        ColorCutQuantizer::FromTexture2D(straight.convertToFormat(QImage::Format_ARGB32_Premultiplied), 16)
            .QuantizedColors();
    ASSERT_EQ(premultiplied.size(), 1u);
    // Blue shows the loss: 200 x 128 / 255 = 100.4 is stored as 100, which reads back as 100 x 255
    // / 128 = 199.2. Without dividing by alpha, it would be near 100 and far outside the
    // tolerance.
    EXPECT_NEAR(premultiplied[0].Red(), 40, 1);
    EXPECT_NEAR(premultiplied[0].Green(), 120, 1);
    EXPECT_NEAR(premultiplied[0].Blue(), 200, 1);
    EXPECT_EQ(ColorUtils::Alpha(premultiplied[0].Rgb()), 128);
}

TEST(Palette, FloatPixels_AreClampedScaledAndRoundedHalfToEven) {
    const QImage image =
        FloatImage({{127.5f / 255.0f, 0.2f, 0.8f, 1.0f}, {126.5f / 255.0f, 1.5f, -0.2f, 1.0f}});
    const auto swatches = ColorCutQuantizer::FromTexture2D(image, 16).QuantizedColors();
    ASSERT_EQ(swatches.size(), 2u);
    // The swatches come in packed order, so the second pixel is first. Its red of 126.5 goes to
    // the even 126, while 127.5 goes to 128; rounding halves up would give 127 and 128. Green 1.5
    // is clamped to 255 and blue -0.2 to 0.
    EXPECT_EQ(swatches[0].Rgb(), ColorUtils::Rgb(126, 255, 0));
    EXPECT_EQ(swatches[1].Rgb(), ColorUtils::Rgb(128, 51, 204));
}

TEST(Palette, Generate_WithoutUsableColours_HasNoSwatchesAndGettersGiveTheDefault) {
    const FloatColor fallback{0.1f, 0.2f, 0.3f, 1.0f};
    // The three ways to end with nothing: no pixels, white that is shrunk first, and black that is
    // not. The transparent pixels drop out for their lightness of 0, not for their alpha.
    for (const QImage& image :
         {QImage(), testimages::Filled(0xFFFFFFFF, 640, 480), testimages::Filled(0x00000000, 30, 30)}) {
        const Palette palette = Palette::Generate(image);
        EXPECT_TRUE(palette.Swatches().empty());
        EXPECT_FALSE(palette.VibrantSwatch() || palette.LightVibrantSwatch() || palette.DarkVibrantSwatch() ||
                     palette.MutedSwatch() || palette.LightMutedSwatch() || palette.DarkMutedSwatch());
        EXPECT_EQ(palette.GetVibrantColor(fallback), fallback);
        EXPECT_EQ(palette.GetLightVibrantColor(fallback), fallback);
        EXPECT_EQ(palette.GetDarkVibrantColor(fallback), fallback);
        EXPECT_EQ(palette.GetMutedColor(fallback), fallback);
        EXPECT_EQ(palette.GetLightMutedColor(fallback), fallback);
        EXPECT_EQ(palette.GetDarkMutedColor(fallback), fallback);
    }
}

TEST(Palette, Getters_GiveTheSwatchColour) {
    const Swatch muted(84, 69, 69, 3);
    const Palette palette({muted});
    const FloatColor fallback{0.1f, 0.2f, 0.3f, 1.0f};
    // The three-channel constructor makes an opaque swatch, hence the alpha of 1. Vibrant has
    // neither a swatch of its own nor a dark vibrant one to derive from, so the next line gets the
    // fallback.
    EXPECT_EQ(palette.GetMutedColor(fallback), (FloatColor{84 / 255.0f, 69 / 255.0f, 69 / 255.0f, 1.0f}));
    EXPECT_EQ(palette.GetVibrantColor(fallback), fallback);
}

TEST(Palette, Bands_AreInclusive) {
    struct Case {
        Swatch swatch;
        Names holders;
    };
    // For these reds, lightness is (max + min) / 510 and, up to a lightness of 0.5, saturation is
    // (max - min) / (max + min). So 162, 78, 78 has saturation 84 / 240 = 0.35, and 232, 125, 125
    // has lightness 357 / 510 = 0.7.
    const Case cases[] = {
        {Swatch(162, 78, 78, 1), {"Vibrant"}},         // saturation exactly 0.35
        {Swatch(161, 79, 79, 1), {"Muted"}},           // saturation 0.342
        {Swatch(232, 125, 125, 1), {"Vibrant"}},       // lightness exactly 0.7
        {Swatch(233, 125, 125, 1), {"LightVibrant"}},  // lightness 0.702
        {Swatch(84, 69, 69, 1), {"Muted"}},            // lightness exactly 0.3
        {Swatch(84, 68, 68, 1), {"DarkMuted"}},        // lightness 0.298
        {Swatch(60, 60, 70, 1), {"DarkMuted"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Holders(Palette({c.swatch}), c.swatch), c.holders)
            << c.swatch.Red() << "," << c.swatch.Green();
    }

    // Saturation exactly 0.4 is muted, once a better dark vibrant swatch has been taken.
    const Swatch darkVibrant(0, 0, 133, 1), darkMuted(56, 24, 24, 1);
    const Palette palette({darkMuted, darkVibrant});
    EXPECT_EQ(Holders(palette, darkVibrant), Names{"DarkVibrant"});
    EXPECT_EQ(Holders(palette, darkMuted), Names{"DarkMuted"});
}

TEST(Palette, SwatchSuitingTwoTargets_GoesToTheEarlier_TheLaterTakesItsNextBest) {
    const Swatch both(220, 120, 120, 1);     // lightness 0.667: normal and light
    // Lightness 490 / 510 = 0.961 is above the normal band's 0.7, so this one cannot compete for
    // vibrant.
    const Swatch lighter(250, 240, 240, 1);  // a worse light vibrant swatch
    EXPECT_EQ(Holders(Palette({both}), both), Names{"Vibrant"});
    EXPECT_FALSE(Palette({both}).LightVibrantSwatch());

    // The lighter swatch comes first, so list order cannot be what gives vibrant to the other one.
    const Palette palette({lighter, both});
    EXPECT_EQ(palette.VibrantSwatch(), both);
    EXPECT_EQ(palette.LightVibrantSwatch(), lighter);

    // Two swatches of equal value: the taken one is skipped as an object, so its twin is still free.
    const Palette twins({both, both});
    EXPECT_EQ(twins.VibrantSwatch(), both);
    EXPECT_EQ(twins.LightVibrantSwatch(), both);
}

TEST(Palette, EqualScores_TheEarlierSwatchWins) {
    // Both have saturation 150 / 250 = 0.6 and lightness 250 / 510 = 0.49, with equal populations.
    // Only the hue differs; swapping the list below must therefore swap the winner.
    const Swatch red(200, 50, 50, 5), green(50, 200, 50, 5);
    ASSERT_EQ(red.Hsl()[1], green.Hsl()[1]);
    ASSERT_EQ(red.Hsl()[2], green.Hsl()[2]);
    EXPECT_EQ(Palette({red, green}).VibrantSwatch(), red);
    EXPECT_EQ(Palette({green, red}).VibrantSwatch(), green);
    // The population counts for a twentieth of the score.
    EXPECT_EQ(Palette({red, Swatch(50, 200, 50, 6)}).VibrantSwatch(), Swatch(50, 200, 50, 6));
}

TEST(Palette, MissingVibrantOrDarkVibrant_IsDerivedFromTheOther) {
    // Only a dark vibrant swatch: vibrant takes its hue and saturation at lightness 0.5.
    const Swatch darkBlue(0, 0, 133, 7);
    const Palette fromDark({darkBlue});
    EXPECT_EQ(fromDark.DarkVibrantSwatch(), darkBlue);
    // The population of 0 marks a colour that no pixel was counted for.
    EXPECT_EQ(fromDark.VibrantSwatch(), Swatch(static_cast<std::int32_t>(0xFF0000FF), 0));

    // Only a vibrant swatch: dark vibrant at lightness 0.26.
    const Swatch red(255, 0, 0, 7);
    const Palette fromVibrant({red});
    EXPECT_EQ(fromVibrant.VibrantSwatch(), red);
    // At full saturation and lightness 0.26 the red channel is 2 x 0.26 x 255 = 132.6, which
    // rounds to 133, or 0x85.
    EXPECT_EQ(fromVibrant.DarkVibrantSwatch(), Swatch(static_cast<std::int32_t>(0xFF850000), 0));

    // Neither: both stay empty; muted and light swatches are never derived.
    const Palette mutedOnly({Swatch(84, 69, 69, 1)});
    EXPECT_FALSE(mutedOnly.VibrantSwatch());
    EXPECT_FALSE(mutedOnly.DarkVibrantSwatch());
    EXPECT_FALSE(mutedOnly.LightVibrantSwatch());

    // A hue of -60 derives opaque black.
    const Swatch darkMagenta(100, 20, 100, 2);
    // Red is a largest channel, so the hue is 60 x (20 - 100) / (100 - 20) = -60. The exact value
    // is asserted first because the black expected below depends on it.
    ASSERT_EQ(darkMagenta.Hsl()[0], -60.0f);
    const Palette fromMagenta({darkMagenta});
    EXPECT_EQ(fromMagenta.DarkVibrantSwatch(), darkMagenta);
    EXPECT_EQ(fromMagenta.VibrantSwatch(), Swatch(static_cast<std::int32_t>(0xFF000000), 0));
}

TEST(PaletteSwatch, Constructors_SplitAndPackChannels) {
    // With an alpha of 0x7F the top bit is clear and the packed value is positive, so the plain
    // literal can be compared with Rgb(). Values with alpha 0xFF are negative as signed integers
    // and need the cast.
    const Swatch packed(static_cast<std::int32_t>(0x7F102030), 4);
    EXPECT_EQ(packed.Red(), 0x10);
    EXPECT_EQ(packed.Green(), 0x20);
    EXPECT_EQ(packed.Blue(), 0x30);
    EXPECT_EQ(packed.Rgb(), 0x7F102030);
    EXPECT_EQ(packed.Population(), 4);
    EXPECT_EQ(packed.ToColor(), (FloatColor{16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 127 / 255.0f}));
    // The HSL triple is computed from the three colour channels only; alpha does not enter it.
    EXPECT_EQ(packed.Hsl(), ColorUtils::RGBtoHSL(0x10, 0x20, 0x30));

    const Swatch channels(0x10, 0x20, 0x30, 4);
    EXPECT_EQ(channels.Rgb(), static_cast<std::int32_t>(0xFF102030));
    EXPECT_EQ(channels.ToColor().a, 1.0f);
}
