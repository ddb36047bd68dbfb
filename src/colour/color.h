#pragma once

#include <cstdint>

struct ByteColor;

// A colour with four float channels, nominally 0 to 1: the colour type of every user-interface colour.
struct FloatColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // Each channel divided by 255.
    static FloatColor FromByteColor(const ByteColor& color);
    // Each channel clamped to 0..1, times 255, rounded half to even; NaN becomes 0.
    ByteColor ToByteColor() const;

    friend bool operator==(const FloatColor&, const FloatColor&) = default;
};

struct ByteColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static ByteColor FromFloatColor(const FloatColor& color) { return color.ToByteColor(); }
    FloatColor ToFloatColor() const { return FloatColor::FromByteColor(*this); }

    friend bool operator==(const ByteColor&, const ByteColor&) = default;
};
