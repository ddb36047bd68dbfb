#include "colour/color.h"

#include <cmath>

namespace {

std::uint8_t ChannelToByte(float value) {
    if (!(value > 0.0f)) return 0;  // also NaN
    if (value >= 1.0f) return 255;
    // Under the default rounding mode nearbyint rounds half to even, as the colour maths requires.
    return static_cast<std::uint8_t>(std::nearbyint(value * 255.0f));
}

float ByteToChannel(std::uint8_t value) {
    return static_cast<float>(value) / 255.0f;
}

}  // namespace

FloatColor FloatColor::FromByteColor(const ByteColor& color) {
    return {ByteToChannel(color.r), ByteToChannel(color.g), ByteToChannel(color.b), ByteToChannel(color.a)};
}

ByteColor FloatColor::ToByteColor() const {
    return {ChannelToByte(r), ChannelToByte(g), ChannelToByte(b), ChannelToByte(a)};
}
