/*
 * Converts between byte RGB channels and HSL triples in single precision. RGBtoHSL scales the
 * channels to 0..1 and derives hue from the largest one; HSLtoRGB picks a 60-degree hue segment,
 * rebuilds the channels and packs them. Nothing is stored between calls.
 */
#include "colour/colorutils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t OPAQUE_BLACK = ColorUtils::Rgb(0, 0, 0);

// Rounds before clamping, so results just outside 0..1 still give a valid byte.
int ChannelFromUnit(float value) {
    const float scaled = std::nearbyint(255.0f * value);
    if (!(scaled > 0.0f)) return 0;  // also NaN
    return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}

}  // namespace

std::array<float, 3> ColorUtils::RGBtoHSL(int r, int g, int b) {
    const float rf = static_cast<float>(r) / 255.0f;
    const float gf = static_cast<float>(g) / 255.0f;
    const float bf = static_cast<float>(b) / 255.0f;
    const float max = std::max(rf, std::max(gf, bf));
    const float min = std::min(rf, std::min(gf, bf));
    const float l = (max + min) * 0.5f;
    // Greys leave here, as a zero delta would divide by zero below.
    if (max == min) return {0.0f, 0.0f, l};

    const float delta = max - min;
    float h;
    // The order of the tests decides equal maxima: red first, then green.
    if (max == rf) {
        // fmod keeps the sign, so a red with more blue than green gets a negative hue: (255, 0,
        // 51) gives -12.
        h = std::fmod((gf - bf) / delta, 6.0f);
    } else if (max == gf) {
        h = (bf - rf) / delta + 2.0f;
    } else {
        h = (rf - gf) / delta + 4.0f;
    }
    // Unequal channels keep l strictly between 0 and 1, so the divisor is not zero.
    const float s = delta / (1.0f - std::abs(2.0f * l - 1.0f));
    return {std::fmod(h * 60.0f, 360.0f), s, l};
}

std::int32_t ColorUtils::HSLtoRGB(const std::array<float, 3>& hsl) {
    const float h = hsl[0];
    const float s = hsl[1];
    const float l = hsl[2];
    // Any hue outside this range lands outside segments 0..6; checking first keeps the conversion to int
    // defined.
    if (!(h > -61.0f && h < 421.0f)) return OPAQUE_BLACK;
    const int segment = static_cast<int>(h) / 60;
    if (segment < 0 || segment > 6) return OPAQUE_BLACK;

    // c is the spread between largest and smallest channel, m the smallest, x the middle one's
    // height above m. For hue 90, s 1, l 0.5: c = 1, m = 0, x = 0.5, giving (128, 255, 0).
    const float c = (1.0f - std::abs(2.0f * l - 1.0f)) * s;
    const float m = l - 0.5f * c;
    const float x = c * (1.0f - std::abs(std::fmod(h / 60.0f, 2.0f) - 1.0f));

    float red, green, blue;
    switch (segment) {
        case 0:
            red = c + m, green = x + m, blue = m;
            break;
        case 1:
            red = x + m, green = c + m, blue = m;
            break;
        case 2:
            red = m, green = c + m, blue = x + m;
            break;
        case 3:
            red = m, green = x + m, blue = c + m;
            break;
        case 4:
            red = x + m, green = m, blue = c + m;
            break;
        default:  // 5, and 6 for a hue of 360 and above
            red = c + m, green = m, blue = x + m;
            break;
    }
    return Rgb(ChannelFromUnit(red), ChannelFromUnit(green), ChannelFromUnit(blue));
}
