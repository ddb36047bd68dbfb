/*
 * Pins ColorUtils and the float and byte colour types to exact values. Tables of expected results
 * cover RGB to HSL, HSL to RGB, the two in a row, and float to byte; further tests cover ties
 * between channels, greys, out-of-range hues, NaN and the bit layout of packed colours. Hue is in
 * degrees and may be negative, saturation and lightness are fractions, and a packed colour is a
 * signed 32-bit ARGB value.
 */
#include "colour/colorutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A literal such as 0xFF000000 doesn't fit a signed 32-bit integer; the cast keeps its bits and
// yields -16777216, the form the packed results are compared in.
constexpr std::int32_t Packed(std::uint32_t argb) {
    return static_cast<std::int32_t>(argb);
}

// Expected values below come from tools/reference/colour_reference.py, which redoes every step in
// single precision on its own; they pin the float32 behaviour (a double intermediate changes many of them).
struct HslCase {
    int r, g, b;
    std::array<float, 3> hsl;
};
// For 200, 30, 100 red is the maximum and the spread is 170: the hue is 60 x (30 - 100) / 170 =
// -24.7, the saturation 170 / 230 = 0.739 and the lightness (200 + 30) / 510 = 0.451. The hue
// isn't wrapped to 335.3.
constexpr HslCase HSL_CASES[] = {
    {255, 0, 0, {0.0f, 1.0f, 0.5f}},
    {0, 255, 0, {120.0f, 1.0f, 0.5f}},
    {0, 0, 255, {240.0f, 1.0f, 0.5f}},
    {255, 0, 255, {-60.0f, 1.0f, 0.5f}},
    {255, 255, 0, {60.0f, 1.0f, 0.5f}},
    {0, 255, 255, {180.0f, 1.0f, 0.5f}},
    {128, 128, 128, {0.0f, 0.0f, 0.501960814f}},
    {0, 0, 0, {0.0f, 0.0f, 0.0f}},
    {255, 255, 255, {0.0f, 0.0f, 1.0f}},
    {200, 30, 100, {-24.705883f, 0.739130437f, 0.450980395f}},
    {200, 100, 30, {24.705883f, 0.739130437f, 0.450980395f}},
    {30, 200, 100, {144.705872f, 0.739130437f, 0.450980395f}},
    {100, 30, 200, {264.705872f, 0.739130437f, 0.450980395f}},
    {12, 34, 56, {210.0f, 0.647058904f, 0.13333334f}},
    {250, 240, 230, {30.0f, 0.666666687f, 0.941176474f}},
    {180, 120, 60, {29.9999981f, 0.50000006f, 0.470588237f}},
    {64, 64, 65, {240.0f, 0.00775193702f, 0.252941191f}},
    {254, 1, 2, {-0.237154156f, 0.992156863f, 0.5f}},
    {1, 2, 254, {239.762848f, 0.992156863f, 0.5f}},
    {90, 180, 91, {120.666664f, 0.37500003f, 0.529411793f}},
    {220, 90, 160, {-32.3076973f, 0.649999976f, 0.607843161f}},
    {17, 200, 17, {120.0f, 0.843317986f, 0.425490201f}},
    {140, 60, 61, {-0.749999821f, 0.400000036f, 0.392156869f}},
    {77, 150, 201, {204.677414f, 0.534482777f, 0.545098066f}},
    {3, 3, 2, {60.0f, 0.200000003f, 0.00980392192f}},
    {240, 120, 200, {-40.0f, 0.800000072f, 0.70588237f}},
    {255, 128, 0, {30.1176491f, 1.0f, 0.5f}},
    {120, 130, 140, {209.999985f, 0.080000028f, 0.509803951f}},
    {10, 250, 140, {152.5f, 0.960000038f, 0.509803951f}},
    {99, 0, 1, {-0.606060624f, 0.99999994f, 0.19411765f}},
};

struct RgbCase {
    std::array<float, 3> hsl;
    std::uint32_t argb;
};
// The hue limits are met from both sides: -59.5 still gives a red and -60 black, 419.9 gives
// magenta and 420 black. A saturation of 1.2 at hue 150 overshoots the channel range and has to
// end at 0 and 255, as a saturation of 1 would.
constexpr RgbCase RGB_CASES[] = {
    {{0.0f, 1.0f, 0.5f}, 0xFFFF0000},
    {{-60.0f, 1.0f, 0.5f}, 0xFF000000},
    {{-30.0f, 1.0f, 0.5f}, 0xFFFF0000},
    {{-59.5f, 0.800000012f, 0.400000006f}, 0xFFB80014},
    {{360.0f, 1.0f, 0.5f}, 0xFFFF0000},
    {{359.899994f, 0.5f, 0.5f}, 0xFFBF4040},
    {{420.0f, 1.0f, 0.5f}, 0xFF000000},
    {{419.899994f, 1.0f, 0.5f}, 0xFFFF00FF},
    {{60.0f, 1.0f, 0.5f}, 0xFFFFFF00},
    {{120.0f, 0.5f, 0.25f}, 0xFF206020},
    {{180.0f, 0.300000012f, 0.75f}, 0xFFACD2D2},
    {{240.0f, 1.0f, 0.25999999f}, 0xFF000085},
    {{300.0f, 1.0f, 0.5f}, 0xFFFF00FF},
    {{30.5f, 0.819999993f, 0.600000024f}, 0xFFED9A45},
    {{200.0f, 0.0f, 0.5f}, 0xFF808080},
    {{37.0f, 0.400000006f, 0.300000012f}, 0xFF6B542E},
    {{10.0f, 1.0f, 0.74000001f}, 0xFFFF917A},
    {{-1.0f, 1.0f, 0.5f}, 0xFFFF0000},
    {{299.98999f, 0.699999988f, 0.449999988f}, 0xFFC322C3},
    {{150.0f, 1.20000005f, 0.5f}, 0xFF00FF80},
    {{0.0f, 0.0f, 0.5f}, 0xFF808080},
    {{90.0f, 0.0f, 0.496078432f}, 0xFF7E7E7E},
    {{45.0f, 0.0f, 0.00980392192f}, 0xFF020202},
};

struct RoundTripCase {
    int r, g, b;
    std::uint32_t argb;
};
// Rows with a negative hue don't come back unchanged. 200, 30, 100 returns as 200, 0, 30: blue
// gets the minimum, 30, and green would be 30 - 70 = -40, which ends at 0. The other rows return
// their input.
constexpr RoundTripCase ROUND_TRIP_CASES[] = {
    {255, 0, 0, 0xFFFF0000},     {0, 255, 0, 0xFF00FF00},     {0, 0, 255, 0xFF0000FF},
    {255, 0, 255, 0xFF000000},   {255, 255, 0, 0xFFFFFF00},   {0, 255, 255, 0xFF00FFFF},
    {128, 128, 128, 0xFF808080}, {0, 0, 0, 0xFF000000},       {255, 255, 255, 0xFFFFFFFF},
    {200, 30, 100, 0xFFC8001E},  {200, 100, 30, 0xFFC8641E},  {30, 200, 100, 0xFF1EC864},
    {100, 30, 200, 0xFF641EC8},  {12, 34, 56, 0xFF0C2238},    {250, 240, 230, 0xFFFAF0E6},
    {180, 120, 60, 0xFFB4783C},  {64, 64, 65, 0xFF404041},    {254, 1, 2, 0xFFFE0001},
    {1, 2, 254, 0xFF0102FE},     {90, 180, 91, 0xFF5AB45B},   {220, 90, 160, 0xFFDC145A},
    {17, 200, 17, 0xFF11C811},   {140, 60, 61, 0xFF8C3B3C},   {77, 150, 201, 0xFF4D96C9},
    {3, 3, 2, 0xFF030302},       {240, 120, 200, 0xFFF02878}, {255, 128, 0, 0xFFFF8000},
    {120, 130, 140, 0xFF78828C}, {10, 250, 140, 0xFF0AFA8C},  {99, 0, 1, 0xFF630000},
};

struct ByteCase {
    float value;
    int byte;
};
// Several values land on a half once multiplied by 255: 0.5 gives 127.5 and goes to 128,
// 0.496078432 gives 126.5 and goes to 126. Values above 1 end at 255, those below 0 at 0.
constexpr ByteCase BYTE_CASES[] = {
    {0.00196078443f, 0}, {0.00588235306f, 2}, {0.00980392192f, 2}, {0.0137254903f, 4},  {0.496078432f, 126},
    {0.5f, 128},         {0.503921568f, 128}, {0.998039186f, 254}, {1.0f, 255},         {1.5f, 255},
    {-0.25f, 0},         {0.999000013f, 255}, {0.00209999993f, 1}, {0.998000026f, 254}, {0.699999988f, 178},
};

}  // namespace

TEST(ColorUtils, RGBtoHSL_MatchesSinglePrecisionReference) {
    for (const auto& c : HSL_CASES) {
        const auto hsl = ColorUtils::RGBtoHSL(c.r, c.g, c.b);
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        // Exact: the reference performs the same single-precision operations.
        EXPECT_EQ(hsl[0], c.hsl[0]);
        EXPECT_EQ(hsl[1], c.hsl[1]);
        EXPECT_EQ(hsl[2], c.hsl[2]);
    }
}

// Magenta is the tie that shows the order: red's formula gives 60 x (0 - 255) / 255 = -60, blue's
// would give 300. Yellow and cyan come to 60 and 180 from either of their two maxima.
TEST(ColorUtils, RGBtoHSL_EqualMaximaTakeRedThenGreen_AndHueStaysNegative) {
    const std::array<float, 3> magenta{-60.0f, 1.0f, 0.5f};
    EXPECT_EQ(ColorUtils::RGBtoHSL(255, 0, 255), magenta);
    EXPECT_EQ(ColorUtils::RGBtoHSL(255, 255, 0)[0], 60.0f);
    EXPECT_EQ(ColorUtils::RGBtoHSL(0, 255, 255)[0], 180.0f);
    EXPECT_LT(ColorUtils::RGBtoHSL(200, 30, 100)[0], 0.0f);
}

// With equal channels the spread is 0, and dividing 0 by it would give NaN, which EXPECT_EQ never
// finds equal.
TEST(ColorUtils, RGBtoHSL_GreyHasZeroHueAndSaturation) {
    for (int v : {0, 1, 77, 128, 254, 255}) {
        const auto hsl = ColorUtils::RGBtoHSL(v, v, v);
        EXPECT_EQ(hsl[0], 0.0f);
        EXPECT_EQ(hsl[1], 0.0f);
        EXPECT_EQ(hsl[2], static_cast<float>(v) / 255.0f);
    }
}

TEST(ColorUtils, HSLtoRGB_MatchesSinglePrecisionReference) {
    for (const auto& c : RGB_CASES) {
        SCOPED_TRACE(testing::Message() << c.hsl[0] << "," << c.hsl[1] << "," << c.hsl[2]);
        EXPECT_EQ(ColorUtils::HSLtoRGB(c.hsl), Packed(c.argb));
    }
}

// A segment is the hue divided by 60 and cut towards zero, so -59.9 gives 0 but -60 gives -1, and
// 420 gives 7.
TEST(ColorUtils, HSLtoRGB_SegmentsOutsideZeroToSixGiveOpaqueBlack) {
    const auto black = Packed(0xFF000000);
    EXPECT_EQ(ColorUtils::HSLtoRGB({-60.0f, 1.0f, 0.5f}), black);
    EXPECT_EQ(ColorUtils::HSLtoRGB({-59.9f, 1.0f, 0.5f}), Packed(0xFFFF0000));  // still segment 0
    EXPECT_EQ(ColorUtils::HSLtoRGB({420.0f, 1.0f, 0.5f}), black);
    // Converting a float to an integer type that can't hold it, NaN included, is undefined in C++,
    // so a fixed result here needs the range settled before such a conversion.
    EXPECT_EQ(ColorUtils::HSLtoRGB({1e30f, 1.0f, 0.5f}), black);
    EXPECT_EQ(ColorUtils::HSLtoRGB({-1e30f, 1.0f, 0.5f}), black);
    EXPECT_EQ(ColorUtils::HSLtoRGB({std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.5f}), black);
    EXPECT_EQ(ColorUtils::HSLtoRGB({std::numeric_limits<float>::infinity(), 1.0f, 0.5f}), black);
}

// 360 / 60 is segment 6, which has to yield the channels of segment 0 instead of joining the black
// cases.
TEST(ColorUtils, HSLtoRGB_HueOf360GivesTheColourOfHueZero) {
    EXPECT_EQ(ColorUtils::HSLtoRGB({360.0f, 1.0f, 0.5f}), ColorUtils::HSLtoRGB({0.0f, 1.0f, 0.5f}));
    EXPECT_EQ(ColorUtils::HSLtoRGB({360.0f, 0.6f, 0.3f}), ColorUtils::HSLtoRGB({0.0f, 0.6f, 0.3f}));
}

TEST(ColorUtils, HSLtoRGB_NoSaturationGivesGreyOfRoundedLightness) {
    for (int v = 0; v <= 255; ++v) {
        // The hue of 123 must have no effect, and v / 255 x 255 must round back to v for each of
        // the 256 greys.
        const float l = static_cast<float>(v) / 255.0f;
        EXPECT_EQ(ColorUtils::HSLtoRGB({123.0f, 0.0f, l}), ColorUtils::Rgb(v, v, v)) << v;
    }
    // 255 x l on a half rounds to even.
    EXPECT_EQ(ColorUtils::HSLtoRGB({0.0f, 0.0f, 0.5f}), ColorUtils::Rgb(128, 128, 128));
    EXPECT_EQ(ColorUtils::HSLtoRGB({0.0f, 0.0f, 126.5f / 255.0f}), ColorUtils::Rgb(126, 126, 126));
}

TEST(ColorUtils, HSLtoRGB_NotANumberChannelBecomesZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A saturation of NaN spoils the channel arithmetic; the colour channels have to end at 0
    // while alpha stays 0xFF.
    EXPECT_EQ(ColorUtils::HSLtoRGB({120.0f, nan, 0.5f}), Packed(0xFF000000));
}

TEST(ColorUtils, RoundTrip_MatchesReference) {
    for (const auto& c : ROUND_TRIP_CASES) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(ColorUtils::HSLtoRGB(ColorUtils::RGBtoHSL(c.r, c.g, c.b)), Packed(c.argb));
    }
}

TEST(ColorUtils, RoundTrip_RestoresEveryColourWithANonNegativeHue) {
    // The steps of 5, 3 and 7 visit 52 x 86 x 37 = 165,464 colours. Counting guards the skip
    // below: if all hues came out negative, the loop would compare nothing and still pass.
    int checked = 0;
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 7) {
                const auto hsl = ColorUtils::RGBtoHSL(r, g, b);
                if (hsl[0] < 0.0f) continue;
                ASSERT_EQ(ColorUtils::HSLtoRGB(hsl), ColorUtils::Rgb(r, g, b)) << r << "," << g << "," << b;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST(ColorUtils, Packing_PutsAlphaRedGreenBlueFromTheTopByteDown) {
    const ByteColor color{0x12, 0x34, 0x56, 0xFF};
    const std::int32_t packed = ColorUtils::Pack(color);
    EXPECT_EQ(packed, Packed(0xFF123456));
    EXPECT_LT(packed, 0);
    EXPECT_EQ(ColorUtils::Unpack(packed), color);
    // Alpha 0xFF sets the sign bit, and an arithmetic shift of this negative value by 24 gives -1,
    // so getting 0xFF takes a mask or an unsigned shift.
    EXPECT_EQ(ColorUtils::Alpha(packed), 0xFF);
    EXPECT_EQ(ColorUtils::Red(packed), 0x12);
    EXPECT_EQ(ColorUtils::Green(packed), 0x34);
    EXPECT_EQ(ColorUtils::Blue(packed), 0x56);
    EXPECT_EQ(ColorUtils::Argb(0x7F, 1, 2, 3), 0x7F010203);
    EXPECT_EQ(ColorUtils::Rgb(0, 0, 0), Packed(0xFF000000));
}

TEST(ColorConversion, FloatToByte_ClampsScalesAndRoundsHalfToEven) {
    for (const auto& c : BYTE_CASES) {
        const FloatColor color{c.value, c.value, c.value, c.value};
        const ByteColor expected{static_cast<std::uint8_t>(c.byte), static_cast<std::uint8_t>(c.byte),
                                 static_cast<std::uint8_t>(c.byte), static_cast<std::uint8_t>(c.byte)};
        EXPECT_EQ(color.ToByteColor(), expected) << c.value;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.25 x 255 = 63.75 rounds to 64. The outer parentheses keep the preprocessor from splitting
    // the macro's arguments at the commas inside the braces.
    EXPECT_EQ((FloatColor{nan, 2.0f, -1.0f, 0.25f}.ToByteColor()), (ByteColor{0, 255, 0, 64}));
}

TEST(ColorConversion, ByteToFloatAndBack_IsExactForEveryByte) {
    for (int v = 0; v <= 255; ++v) {
        const auto byte = static_cast<std::uint8_t>(v);
        const ByteColor color{byte, byte, byte, byte};
        const FloatColor asFloat = color.ToFloatColor();
        EXPECT_EQ(asFloat.r, static_cast<float>(v) / 255.0f);
        EXPECT_EQ(asFloat.ToByteColor(), color);
    }
    // Four different channels, so a swap between them shows, which the equal channels of the loop
    // can't reveal.
    EXPECT_EQ((ByteColor{0, 51, 255, 128}.ToFloatColor()), (FloatColor{0.0f, 0.2f, 1.0f, 128.0f / 255.0f}));
}
