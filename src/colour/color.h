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
    inline ByteColor ToByteColor() const;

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

namespace colordetail {

// Round half to even of a float in 0..2^23 under the default rounding mode: adding 2^23 leaves no bits
// for a fraction, so the addition itself rounds. Much cheaper than nearbyint, which is a library call
// on baseline x86-64.
inline float RoundHalfToEvenSmall(float value) {
    constexpr float SHIFT = 8388608.0f;
    return (value + SHIFT) - SHIFT;
}

inline std::uint8_t UnitToByte(float value) {
    if (!(value > 0.0f)) return 0;  // also NaN
    if (value >= 1.0f) return 255;
    return static_cast<std::uint8_t>(RoundHalfToEvenSmall(value * 255.0f));
}

}  // namespace colordetail

inline ByteColor FloatColor::ToByteColor() const {
    return {colordetail::UnitToByte(r), colordetail::UnitToByte(g), colordetail::UnitToByte(b),
            colordetail::UnitToByte(a)};
}
