#include "colour/colorutils.h"
#include "colour/palette/colorcutquantizer.h"
#include "colour/palette/colorhistogram.h"
#include "colour/palette/palette.h"
#include "testimages.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <vector>

using Huemark::Palette::ColorCutQuantizer;
using Huemark::Palette::ColorHistogram;
using Huemark::Palette::Palette;
using testimages::Opaque;

namespace {

using Swatches = std::vector<Palette::Swatch>;

Swatches Quantize(const std::vector<std::int32_t>& pixels, int maxColors) {
    const ColorHistogram histogram(pixels);
    return ColorCutQuantizer(&histogram, maxColors).QuantizedColors();
}

// The pixels of each colour, repeated.
std::vector<std::int32_t> Repeat(const std::vector<std::pair<std::int32_t, int>>& colorsAndCounts) {
    std::vector<std::int32_t> pixels;
    for (const auto& [color, count] : colorsAndCounts)
        pixels.insert(pixels.end(), static_cast<std::size_t>(count), color);
    return pixels;
}

template <typename Error>
void ExpectError(const std::function<void()>& action, const char* text) {
    try {
        action();
        ADD_FAILURE() << "no error, expected \"" << text << "\"";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), text);
    }
}

}  // namespace

TEST(ColorHistogram, CountsDistinctColoursInSignedAscendingOrder) {
    const ColorHistogram histogram({Opaque(1, 2, 3), 0x00102030, Opaque(1, 2, 3), 0x7F000001, Opaque(0, 0, 1),
                                    0x00102030, Opaque(1, 2, 3)});
    EXPECT_EQ(histogram.NumberOfColors(), 4);
    EXPECT_EQ(histogram.Colors(),
              (std::vector<std::int32_t>{Opaque(0, 0, 1), Opaque(1, 2, 3), 0x00102030, 0x7F000001}));
    EXPECT_EQ(histogram.ColorCounts(), (std::vector<int>{1, 3, 2, 1}));

    EXPECT_EQ(ColorHistogram({}).NumberOfColors(), 0);
}

TEST(ColorCutQuantizer, Errors_HaveTheirTexts_NullHistogramFirst) {
    const ColorHistogram histogram({Opaque(10, 100, 200)});
    ExpectError<std::invalid_argument>([] { ColorCutQuantizer(nullptr, 0); },
                                       "colorHistogram can not be null");
    ExpectError<std::invalid_argument>([&] { ColorCutQuantizer(&histogram, 0); },
                                       "maxColors must be 1 or greater");
    ExpectError<std::invalid_argument>([&] { ColorCutQuantizer(&histogram, -3); },
                                       "maxColors must be 1 or greater");
    ExpectError<std::invalid_argument>(
        [] { ColorCutQuantizer::FromTexture2D(testimages::Filled(0xFF336699, 4, 4), 0); },
        "maxColors must be 1 or greater");

    std::vector<ColorCutQuantizer::Entry> colors{{Opaque(10, 100, 200), 1}, {Opaque(200, 100, 10), 1}};
    ColorCutQuantizer::Vbox twoColours(colors, 0, 1);
    EXPECT_FALSE(twoColours.CanSplit());
    ExpectError<std::logic_error>([&] { twoColours.SplitBox(); }, "Can not split a box with only 1 color");
}

TEST(ColorCutQuantizer, OneColour_GivesOneSwatchWithEveryPixel) {
    const auto swatches =
        ColorCutQuantizer::FromTexture2D(testimages::Filled(0xFF336699, 7, 5), 16).QuantizedColors();
    ASSERT_EQ(swatches.size(), 1u);
    EXPECT_EQ(swatches[0].Rgb(), Opaque(0x33, 0x66, 0x99));
    EXPECT_EQ(swatches[0].Population(), 35);
}

TEST(ColorCutQuantizer, OnlyIgnoredColours_GiveNoSwatches) {
    const std::vector<std::vector<std::int32_t>> images = {
        {Opaque(255, 255, 255), Opaque(250, 245, 240), Opaque(243, 243, 243)},  // lightness >= 0.95
        {Opaque(0, 0, 0), Opaque(12, 12, 12), Opaque(20, 5, 0)},                // lightness <= 0.05
        {Opaque(182, 60, 18), Opaque(160, 110, 90)},                            // near the red I line
    };
    for (const auto& pixels : images) {
        EXPECT_TRUE(Quantize(pixels, 16).empty());
        EXPECT_TRUE(Quantize(pixels, 1).empty());
    }
}

TEST(ColorCutQuantizer, IgnoreBounds_AreInclusive) {
    struct Case {
        std::array<float, 3> hsl;
        bool ignored;
    };
    const Case cases[] = {
        {{10.0f, 0.82f, 0.5f}, true},  {{37.0f, 0.82f, 0.5f}, true},     {{23.0f, 0.83f, 0.5f}, false},
        {{9.99f, 0.5f, 0.5f}, false},  {{37.01f, 0.5f, 0.5f}, false},    {{200.0f, 1.0f, 0.95f}, true},
        {{200.0f, 1.0f, 0.05f}, true}, {{200.0f, 1.0f, 0.9499f}, false}, {{200.0f, 1.0f, 0.0501f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorCutQuantizer::ShouldIgnoreColor(c.hsl), c.ignored) << c.hsl[0];

    // Real colours on the bounds: hue exactly 10 and 37, saturation exactly 0.82 and just above.
    EXPECT_TRUE(ColorCutQuantizer::ShouldIgnoreColor(Opaque(22, 17, 16)));
    EXPECT_TRUE(ColorCutQuantizer::ShouldIgnoreColor(Opaque(67, 44, 7)));
    EXPECT_TRUE(ColorCutQuantizer::ShouldIgnoreColor(Opaque(182, 60, 18)));
    EXPECT_FALSE(ColorCutQuantizer::ShouldIgnoreColor(Opaque(183, 60, 18)));
    EXPECT_FALSE(ColorCutQuantizer::ShouldIgnoreColor(Opaque(120, 50, 40)));  // hue 7.5
    // Alpha plays no part.
    EXPECT_TRUE(ColorCutQuantizer::ShouldIgnoreColor(0x10FFFFFF));
    EXPECT_FALSE(ColorCutQuantizer::ShouldIgnoreColor(0x00336699));
}

TEST(ColorCutQuantizer, IgnoringAPackedColour_AgreesWithItsHslTriple) {
    // The packed-colour test stops early where it can; it must agree with the full conversion. Every
    // colour whose largest channel is red (where hue and saturation decide), a sample of the others.
    int mismatches = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                if ((r < g || r < b) && b % 5 != 0) continue;
                mismatches += ColorCutQuantizer::ShouldIgnoreColor(ColorUtils::Rgb(r, g, b)) !=
                              ColorCutQuantizer::ShouldIgnoreColor(ColorUtils::RGBtoHSL(r, g, b));
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ColorCutQuantizer, UpToMaxColoursKept_EachIsItsOwnSwatchInPackedOrder) {
    const std::int32_t translucent = 0x40336699;
    const auto pixels = Repeat({{Opaque(200, 40, 90), 3},
                                {Opaque(30, 90, 200), 5},
                                {Opaque(255, 255, 255), 9},  // ignored
                                {translucent, 2},
                                {Opaque(30, 90, 201), 1}});
    for (int maxColors : {4, 5, 16}) {
        const auto swatches = Quantize(pixels, maxColors);
        ASSERT_EQ(swatches.size(), 4u);
        EXPECT_EQ(swatches[0], Palette::Swatch(Opaque(30, 90, 200), 5));
        EXPECT_EQ(swatches[1], Palette::Swatch(Opaque(30, 90, 201), 1));
        EXPECT_EQ(swatches[2], Palette::Swatch(Opaque(200, 40, 90), 3));
        EXPECT_EQ(swatches[3].Rgb(), translucent);  // kept as given, alpha included
        EXPECT_EQ(swatches[3].Population(), 2);
        EXPECT_FLOAT_EQ(swatches[3].ToColor().a, 0x40 / 255.0f);
    }
}

TEST(ColorCutQuantizer, Average_IsPopulationWeighted_AndRoundsHalfToEven) {
    // One box, never cut: the average of all kept colours.
    EXPECT_EQ(Quantize(Repeat({{Opaque(100, 60, 160), 4}, {Opaque(101, 60, 160), 4}}), 1),
              Swatches{Palette::Swatch(100, 60, 160, 8)});
    EXPECT_EQ(Quantize(Repeat({{Opaque(101, 60, 160), 4}, {Opaque(102, 60, 160), 4}}), 1),
              Swatches{Palette::Swatch(102, 60, 160, 8)});
    EXPECT_EQ(Quantize(Repeat({{Opaque(100, 60, 160), 1}, {Opaque(104, 60, 160), 3}}), 1),
              Swatches{Palette::Swatch(103, 60, 160, 4)});
    const auto average = Quantize(Repeat({{Opaque(100, 60, 160), 1}, {Opaque(101, 60, 170), 2}}), 1);
    ASSERT_EQ(average.size(), 1u);
    EXPECT_EQ(average[0].Rgb(), Opaque(101, 60, 167));  // 166.67 rounds up
    EXPECT_EQ(ColorUtils::Alpha(average[0].Rgb()), 0xFF);
}

TEST(ColorCutQuantizer, TwoColourBoxIsNeverSplit_AndIsNotPutBack) {
    // The cut along red leaves {X, Y} (volume 161 x 161) and {Z, W}. Asked for a third box, the run
    // takes the two-colour {X, Y}, cannot cut it and ends without it.
    const std::vector<std::int32_t> pixels{Opaque(40, 60, 200), Opaque(200, 60, 40), Opaque(210, 60, 40),
                                           Opaque(220, 60, 40)};
    EXPECT_EQ(Quantize(pixels, 2),
              (Swatches{Palette::Swatch(120, 60, 120, 2), Palette::Swatch(215, 60, 40, 2)}));
    EXPECT_EQ(Quantize(pixels, 3), Swatches{Palette::Swatch(215, 60, 40, 2)});
}

TEST(ColorCutQuantizer, BoxOfAVolumeAlreadyHeld_IsDroppedWithItsColours) {
    // The first cut (red, mid 125) leaves {A, B, C} and {D, F, E}, both of volume 161: the lower box,
    // added second, is dropped. The upper one is then cut along green.
    const std::int32_t a = Opaque(40, 50, 100), b = Opaque(50, 50, 100), c = Opaque(200, 50, 100);
    const std::int32_t d = Opaque(210, 50, 100), e = Opaque(210, 210, 100), f = Opaque(210, 180, 100);
    const auto swatches = Quantize({a, b, c, d, e, f}, 2);
    EXPECT_EQ(swatches, (Swatches{Palette::Swatch(210, 115, 100, 2), Palette::Swatch(210, 210, 100, 1)}));
}

TEST(ColorCutQuantizer, LongestSideTies_CutRedBeforeGreenBeforeBlue) {
    // Red and green ranges both 140: a red cut leaves R alone, a green cut would leave Q alone.
    const auto redFirst =
        Quantize({Opaque(60, 60, 150), Opaque(60, 200, 150), Opaque(200, 60, 150), Opaque(150, 150, 150)}, 2);
    ASSERT_EQ(redFirst.size(), 2u);
    EXPECT_EQ(redFirst[1], Palette::Swatch(200, 60, 150, 1));

    // Green and blue ranges both 140: a green cut leaves Q alone, a blue cut would leave R alone.
    const auto greenFirst =
        Quantize({Opaque(100, 60, 60), Opaque(100, 200, 60), Opaque(100, 60, 200), Opaque(100, 150, 150)}, 2);
    ASSERT_EQ(greenFirst.size(), 2u);
    EXPECT_EQ(greenFirst[1], Palette::Swatch(100, 200, 60, 1));
}

TEST(ColorCutQuantizerVbox, FindSplitPoint_RedAndGreenTakeTheMidpoint_BlueOnlyAbove) {
    // Along the cut, the lower part runs up to and including the first colour that reaches the
    // midpoint (blue: exceeds it), or is the first colour alone when only the last one or none does.
    struct Case {
        std::vector<std::int32_t> colors;
        int split;
        std::set<std::int32_t> lower;
    };
    const Case cases[] = {
        {{Opaque(150, 0, 0), Opaque(100, 0, 0), Opaque(200, 0, 0)},
         1,
         {Opaque(100, 0, 0), Opaque(150, 0, 0)}},
        {{Opaque(0, 200, 0), Opaque(0, 150, 0), Opaque(0, 100, 0)},
         1,
         {Opaque(0, 100, 0), Opaque(0, 150, 0)}},
        {{Opaque(0, 0, 150), Opaque(0, 0, 100), Opaque(0, 0, 200)}, 0, {Opaque(0, 0, 100)}},
        {{Opaque(0, 0, 151), Opaque(0, 0, 100), Opaque(0, 0, 200), Opaque(0, 0, 199)},
         1,
         {Opaque(0, 0, 100), Opaque(0, 0, 151)}},
        {{Opaque(10, 0, 0), Opaque(11, 0, 0), Opaque(12, 0, 0)}, 1, {Opaque(10, 0, 0), Opaque(11, 0, 0)}},
        // Of the qualifying colours, the first along the cut (red, then green) joins the lower part.
        {{Opaque(150, 50, 0), Opaque(200, 0, 0), Opaque(150, 10, 0), Opaque(100, 0, 0)},
         1,
         {Opaque(100, 0, 0), Opaque(150, 10, 0)}},
        // Only the last colour along blue qualifies: the first along blue (then green, then red) is alone.
        {{Opaque(5, 0, 10), Opaque(0, 0, 30), Opaque(1, 0, 10)}, 0, {Opaque(1, 0, 10)}},
    };
    for (const auto& c : cases) {
        std::vector<ColorCutQuantizer::Entry> entries;
        for (std::int32_t color : c.colors) entries.push_back({color, 1});
        ColorCutQuantizer::Vbox box(entries, 0, static_cast<int>(entries.size()) - 1);
        const int split = box.FindSplitPoint();
        EXPECT_EQ(split, c.split);
        std::set<std::int32_t> lower;
        for (int i = 0; i <= split; ++i) lower.insert(entries[static_cast<std::size_t>(i)].color);
        EXPECT_EQ(lower, c.lower) << "split " << split;
    }
}

TEST(ColorCutQuantizerVbox, VolumeAndFit_CoverTheRunInclusive) {
    std::vector<ColorCutQuantizer::Entry> entries{
        {Opaque(10, 20, 30), 1}, {Opaque(15, 25, 31), 4}, {Opaque(12, 200, 30), 1}, {Opaque(99, 99, 99), 1}};
    const ColorCutQuantizer::Vbox box(entries, 0, 2);
    EXPECT_EQ(box.GetVolume(), 6 * 181 * 2);
    EXPECT_EQ(box.GetColorCount(), 2);
    EXPECT_TRUE(box.CanSplit());
    EXPECT_EQ(box.GetLongestColorDimension(), ColorCutQuantizer::COMPONENT_GREEN);
    EXPECT_EQ(box.MidPoint(ColorCutQuantizer::COMPONENT_GREEN), 110);
    EXPECT_EQ(box.GetAverageColor(), Palette::Swatch(14, 53, 31, 6));
}

TEST(ColorCutQuantizer, TranslucentPixels_CountOnceLikeOpaqueOnes) {
    // Distinct colours, so that alpha only changes the packed values; cuts along every channel happen.
    auto opaque = testimages::SeededPixels("noise", 1, 40, 30);
    std::set<std::int32_t> distinct(opaque.begin(), opaque.end());
    ASSERT_EQ(distinct.size(), opaque.size());
    auto translucent = opaque;
    for (std::size_t i = 0; i < translucent.size(); ++i) {
        const auto alpha = static_cast<std::uint32_t>((i * 37) % 256);
        translucent[i] =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(translucent[i]) & 0xFFFFFFu) | alpha << 24);
    }
    for (int maxColors : {1, 5, 16, 64}) {
        EXPECT_EQ(Quantize(translucent, maxColors), Quantize(opaque, maxColors)) << maxColors;
    }

    // Colours that differ only in alpha stay apart but lose no pixel: here the cut along red puts the
    // translucent one alone in the lower box.
    const auto mixed = Repeat(
        {{Opaque(30, 90, 200), 3}, {static_cast<std::int32_t>(0x801E5AC8), 2}, {Opaque(60, 90, 200), 1}});
    EXPECT_EQ(Quantize(mixed, 1), Swatches{Palette::Swatch(35, 90, 200, 6)});
    EXPECT_EQ(Quantize(mixed, 2),
              (Swatches{Palette::Swatch(38, 90, 200, 4), Palette::Swatch(30, 90, 200, 2)}));
}
