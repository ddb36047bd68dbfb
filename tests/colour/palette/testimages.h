/*
 * Builds repeatable images for the palette tests. A small seeded generator feeds the pixel
 * recipes, which pack opaque ARGB integers in row order, and those rows are then copied into a
 * QImage. The order in which numbers are drawn is part of each recipe, so moving one draw changes
 * the pixels after it. The same kind, seed and size give the same image on each run.
 */
#pragma once

#include "colour/palette/palette.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

namespace Huemark::Palette {

// Readable failure messages: packed colour and population.
inline void PrintTo(const Palette::Swatch& swatch, std::ostream* out) {
    *out << "{0x" << std::hex << static_cast<std::uint32_t>(swatch.Rgb()) << std::dec << ", "
         << swatch.Population() << "}";
}

}  // namespace Huemark::Palette

namespace testimages {

// Packed ARGB pixels, row by row, as an ARGB32 image.
inline QImage FromPixels(const std::vector<std::int32_t>& pixels, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        // Rows are copied one at a time so that the image's own line stride decides where each
        // begins. The vector must hold at least width * height values, since its size is not
        // checked.
        std::memcpy(image.scanLine(y),
                    pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                    static_cast<std::size_t>(width) * sizeof(std::int32_t));
    }
    return image;
}

inline QImage Filled(QRgb argb, int width, int height, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(width, height, format);
    image.fill(QColor::fromRgba(argb));
    return image;
}

class XorShift {
public:
    // Zero maps to itself under these shifts and would repeat for ever, so seed 0 shares the
    // sequence of seed 1.
    explicit XorShift(std::uint32_t seed) : _state(seed == 0 ? 1 : seed) {}
    std::uint32_t Next() {
        // Unsigned arithmetic drops the bits shifted out. From state 1 the steps give 8193, 8193
        // and 270369.
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return _state;
    }
    // The remainder is taken unsigned, so the result lies in 0 to n - 1; n must be positive. After
    // seed 1, Below(256) first gives 270369 % 256 = 33.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t _state;
};

inline int ClampByte(int v) {
    return std::clamp(v, 0, 255);
}

// Each channel must already be in 0 to 255, or its bits spill into its neighbour. The full alpha
// makes the signed result negative.
inline std::int32_t Opaque(int r, int g, int b) {
    return static_cast<std::int32_t>(0xFF000000u | static_cast<std::uint32_t>(r) << 16 |
                                     static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b));
}

// The same recipes as tools/reference/palette_reference.py: "noise", "clusters" or "artwork"
// (two gradients with noise).
inline std::vector<std::int32_t> SeededPixels(std::string_view kind, std::uint32_t seed, int width,
                                              int height) {
    XorShift rng(seed);
    std::vector<std::int32_t> pixels;
    const int count = width * height;
    if (kind == "noise") {
        for (int i = 0; i < count; ++i) {
            // Separate statements fix the order of the draws; as arguments of one call their order
            // would be unspecified.
            const int r = rng.Below(256);
            const int g = rng.Below(256);
            const int b = rng.Below(256);
            pixels.push_back(Opaque(r, g, b));
        }
    } else if (kind == "clusters") {
        int centres[6][3];
        // All six centres are drawn before the first pixel, taking 18 numbers from the generator.
        for (auto& centre : centres) {
            for (int& channel : centre) channel = rng.Below(256);
        }
        for (int i = 0; i < count; ++i) {
            const int* centre = centres[rng.Below(6)];
            // The offset runs from -20 to 20, and a sum such as 250 + 15 is held at 255.
            const int r = ClampByte(centre[0] + rng.Below(41) - 20);
            const int g = ClampByte(centre[1] + rng.Below(41) - 20);
            const int b = ClampByte(centre[2] + rng.Below(41) - 20);
            pixels.push_back(Opaque(r, g, b));
        }
    } else {
        // Any other kind ends up here. Red rises across, green down and blue along the diagonal,
        // each with noise of -15 to 15. With width 5, x = 2 gives red 2 * 255 / 4 = 127 before
        // noise. The max calls keep a side of one pixel from dividing by zero.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int r = ClampByte(x * 255 / std::max(1, width - 1) + rng.Below(31) - 15);
                const int g = ClampByte(y * 200 / std::max(1, height - 1) + 30 + rng.Below(31) - 15);
                const int b =
                    ClampByte((x + y) * 160 / std::max(1, width + height - 2) + 60 + rng.Below(31) - 15);
                pixels.push_back(Opaque(r, g, b));
            }
        }
    }
    return pixels;
}

inline QImage SeededImage(std::string_view kind, std::uint32_t seed, int width, int height) {
    return FromPixels(SeededPixels(kind, seed, width, height), width, height);
}

}  // namespace testimages
