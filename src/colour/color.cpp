/*
 * Turns byte colours into float ones: 0 becomes 0.0 and 255 exactly 1.0, without rounding to
 * steps.
 */
#include "colour/color.h"

namespace {

float ByteToChannel(std::uint8_t value) {
    return static_cast<float>(value) / 255.0f;
}

}  // namespace

FloatColor FloatColor::FromByteColor(const ByteColor& color) {
    return {ByteToChannel(color.r), ByteToChannel(color.g), ByteToChannel(color.b), ByteToChannel(color.a)};
}
