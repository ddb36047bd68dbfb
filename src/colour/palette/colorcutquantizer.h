#pragma once

#include "colour/palette/colorhistogram.h"
#include "colour/palette/palette.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Huemark::Palette {

// Median-cut quantizer: drops near-white, near-black and near-red-I-line colours, then cuts the colour
// space into boxes, always the box of largest volume, and averages each box weighted by population.
//
// Translucent pixels: each pixel counts once, whatever its alpha, and a colour's count travels with it
// through every cut instead of being looked up by its packed value. Alpha takes no part in the cuts
// (it only orders two colours that differ in nothing else), so quantization always completes and no
// pixel is lost or counted twice. For opaque colours this is exactly the plain median cut.
class ColorCutQuantizer {
public:
    static constexpr float BLACK_MAX_LIGHTNESS = 0.05f;
    static constexpr float WHITE_MIN_LIGHTNESS = 0.95f;
    static constexpr int COMPONENT_RED = -3;
    static constexpr int COMPONENT_GREEN = -2;
    static constexpr int COMPONENT_BLUE = -1;

    // One entry of the working colour array: a distinct packed colour and its number of pixels.
    struct Entry {
        std::int32_t color;
        int population;
    };

    // A box over the run lowerIndex..upperIndex (inclusive) of the working colour array.
    class Vbox {
    public:
        // Fits the box to its colours.
        Vbox(std::span<Entry> colors, int lowerIndex, int upperIndex);

        int GetVolume() const;
        // At least three colours: a box of two colours is never split.
        bool CanSplit() const { return upperIndex - lowerIndex > 1; }
        int GetColorCount() const { return upperIndex - lowerIndex; }
        void FitBox();
        // Reorders the run, shrinks this box to the lower part and returns the upper part.
        // Throws std::logic_error "Can not split a box with only 1 color" when CanSplit is false.
        Vbox SplitBox();
        int GetLongestColorDimension() const;
        // The index of the last colour of the lower part; leaves each part contiguous in the run.
        int FindSplitPoint();
        int MidPoint(int dimension) const;
        Palette::Swatch GetAverageColor() const;
        int CompareTo(const Vbox& other) const { return GetVolume() - other.GetVolume(); }

        int lowerIndex;
        int upperIndex;
        int minRed = 255, maxRed = 0;
        int minGreen = 255, maxGreen = 0;
        int minBlue = 255, maxBlue = 0;

    private:
        std::span<Entry> _colors;
    };

    // Reads every pixel as float channels, then bytes (rounded half to even), keeping alpha.
    // Throws as the constructor does.
    static ColorCutQuantizer FromTexture2D(const QImage& image, int maxColors);

    // Throws std::invalid_argument "colorHistogram can not be null" for a null histogram, otherwise
    // "maxColors must be 1 or greater" for maxColors <= 0.
    ColorCutQuantizer(const ColorHistogram* colorHistogram, int maxColors);

    const std::vector<Palette::Swatch>& QuantizedColors() const { return _quantizedColors; }

    // Alpha is not looked at.
    static bool ShouldIgnoreColor(std::int32_t color);
    static bool ShouldIgnoreColor(const Palette::Swatch& swatch) { return ShouldIgnoreColor(swatch.Hsl()); }
    static bool ShouldIgnoreColor(const std::array<float, 3>& hsl);
    static bool IsBlack(const std::array<float, 3>& hsl) { return hsl[2] <= BLACK_MAX_LIGHTNESS; }
    static bool IsWhite(const std::array<float, 3>& hsl) { return hsl[2] >= WHITE_MIN_LIGHTNESS; }
    // Hue 10 to 37 and saturation up to 0.82, all inclusive.
    static bool IsNearRedILine(const std::array<float, 3>& hsl) {
        return hsl[0] >= 10.0f && hsl[0] <= 37.0f && hsl[1] <= 0.82f;
    }

private:
    static std::vector<Palette::Swatch> QuantizePixels(std::span<Entry> colors, int maxColorIndex,
                                                       int maxColors);

    std::vector<Palette::Swatch> _quantizedColors;
};

}  // namespace Huemark::Palette
