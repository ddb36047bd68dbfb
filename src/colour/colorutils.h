#pragma once

#include "colour/color.h"

#include <array>
#include <cstdint>

// Colour conversions on packed colours and HSL triples. A packed colour is a signed 32-bit integer
// holding alpha, red, green and blue from the top byte down; an opaque one is negative.
// An HSL triple is hue in degrees (-60 up to 360, not wrapped), saturation and lightness.
// All arithmetic is single precision, rounding half to even.
class ColorUtils {
public:
    // Each channel is taken modulo 256.
    static constexpr std::int32_t Argb(int a, int r, int g, int b) {
        return static_cast<std::int32_t>(
            (static_cast<std::uint32_t>(a & 0xFF) << 24) | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
            (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF));
    }
    static constexpr std::int32_t Rgb(int r, int g, int b) { return Argb(0xFF, r, g, b); }

    static constexpr int Alpha(std::int32_t color) {
        return static_cast<int>((static_cast<std::uint32_t>(color) >> 24) & 0xFF);
    }
    static constexpr int Red(std::int32_t color) {
        return static_cast<int>((static_cast<std::uint32_t>(color) >> 16) & 0xFF);
    }
    static constexpr int Green(std::int32_t color) {
        return static_cast<int>((static_cast<std::uint32_t>(color) >> 8) & 0xFF);
    }
    static constexpr int Blue(std::int32_t color) {
        return static_cast<int>(static_cast<std::uint32_t>(color) & 0xFF);
    }

    static constexpr std::int32_t Pack(const ByteColor& color) {
        return Argb(color.a, color.r, color.g, color.b);
    }
    static constexpr ByteColor Unpack(std::int32_t color) {
        return {static_cast<std::uint8_t>(Red(color)), static_cast<std::uint8_t>(Green(color)),
                static_cast<std::uint8_t>(Blue(color)), static_cast<std::uint8_t>(Alpha(color))};
    }

    static std::array<float, 3> RGBtoHSL(int r, int g, int b);
    // Always opaque; a hue outside the six segments (or not a number) gives opaque black.
    static std::int32_t HSLtoRGB(const std::array<float, 3>& hsl);
};
