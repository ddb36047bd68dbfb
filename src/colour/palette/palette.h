#pragma once

#include "colour/color.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace Huemark::Palette {

// Up to six named colours of an image (vibrant, light vibrant, dark vibrant, muted, light muted, dark
// muted), picked from the swatches of the median-cut quantizer.
class Palette {
public:
    // A representative colour and the number of pixels it stands for.
    class Swatch {
    public:
        // Channels from bits 16-23, 8-15 and 0-7; the packed colour is kept as given, alpha included.
        Swatch(std::int32_t color, int population);
        // Opaque.
        Swatch(int red, int green, int blue, int population);

        int Red() const { return _red; }
        int Green() const { return _green; }
        int Blue() const { return _blue; }
        std::int32_t Rgb() const { return _rgb; }
        int Population() const { return _population; }
        // RGBtoHSL of the channels. Worked out once, when the swatch is made: the swatch stays immutable.
        const std::array<float, 3>& Hsl() const { return _hsl; }
        // The four bytes of Rgb, alpha included, divided by 255.
        FloatColor ToColor() const;

        friend bool operator==(const Swatch&, const Swatch&) = default;

    private:
        int _red;
        int _green;
        int _blue;
        std::int32_t _rgb;
        int _population;
        std::array<float, 3> _hsl;
    };

    static constexpr int CALCULATE_TEXTURE_MIN_DIMENSION = 100;
    static constexpr int DEFAULT_CALCULATE_NUMBER_COLORS = 16;
    static constexpr float TARGET_DARK_LUMA = 0.26f;
    static constexpr float MAX_DARK_LUMA = 0.45f;
    static constexpr float MIN_LIGHT_LUMA = 0.55f;
    static constexpr float TARGET_LIGHT_LUMA = 0.74f;
    static constexpr float MIN_NORMAL_LUMA = 0.3f;
    static constexpr float TARGET_NORMAL_LUMA = 0.5f;
    static constexpr float MAX_NORMAL_LUMA = 0.7f;
    static constexpr float TARGET_MUTED_SATURATION = 0.3f;
    static constexpr float MAX_MUTED_SATURATION = 0.4f;
    static constexpr float TARGET_VIBRANT_SATURATION = 1.0f;
    static constexpr float MIN_VIBRANT_SATURATION = 0.35f;

    // Shrinks the image (ScaleTextureDown) and quantizes it to at most numColors swatches.
    // Throws std::invalid_argument "numColors must be 1 or greater" for numColors <= 0. Any QImage format
    // is accepted; a null image gives a palette without swatches.
    static Palette Generate(const QImage& image, int numColors = DEFAULT_CALCULATE_NUMBER_COLORS);

    // Picks the six targets from swatches given in the quantizer's order (descending box volume).
    explicit Palette(std::vector<Swatch> swatches);

    // The image itself when both sides are below 100 pixels; otherwise a bilinear resample
    // (Format_RGBA8888) whose sides are 100 / longer side times the originals, truncated, and at least 1.
    static QImage ScaleTextureDown(const QImage& image);

    const std::vector<Swatch>& Swatches() const { return mSwatches; }

    const std::optional<Swatch>& VibrantSwatch() const { return _vibrantSwatch; }
    const std::optional<Swatch>& MutedSwatch() const { return _mutedSwatch; }
    const std::optional<Swatch>& DarkVibrantSwatch() const { return _darkVibrantSwatch; }
    const std::optional<Swatch>& DarkMutedSwatch() const { return _darkMutedSwatch; }
    const std::optional<Swatch>& LightVibrantSwatch() const { return _lightVibrantSwatch; }
    const std::optional<Swatch>& LightMutedSwatch() const { return _lightMutedSwatch; }

    // The swatch's colour when it is present, otherwise defaultColor.
    FloatColor GetVibrantColor(const FloatColor& defaultColor) const;
    FloatColor GetMutedColor(const FloatColor& defaultColor) const;
    FloatColor GetDarkVibrantColor(const FloatColor& defaultColor) const;
    FloatColor GetDarkMutedColor(const FloatColor& defaultColor) const;
    FloatColor GetLightVibrantColor(const FloatColor& defaultColor) const;
    FloatColor GetLightMutedColor(const FloatColor& defaultColor) const;

private:
    static constexpr int NOT_SELECTED = -1;

    static int FindMaxPopulation(const std::vector<Swatch>& swatches);
    // The index in mSwatches of the best swatch inside the bounds (all inclusive), or NOT_SELECTED.
    int FindColor(float targetLuma, float minLuma, float maxLuma, float targetSaturation, float minSaturation,
                  float maxSaturation) const;
    // Whether the swatch at this index of mSwatches already holds one of the six targets.
    bool IsAlreadySelected(int index) const;
    void GenerateEmptySwatches();
    static float CreateComparisonValue(float saturation, float targetSaturation, float luma, float targetLuma,
                                       int population, int highestPopulation);
    static std::array<float, 3> CopyHslValues(const Swatch& swatch) { return swatch.Hsl(); }
    static float InvertDiff(float value, float targetValue);
    static float WeightedMean(std::initializer_list<float> valuesAndWeights);
    std::optional<Swatch> Selected(int index) const;

    std::vector<Swatch> mSwatches;
    int mHighestPopulation = 0;
    std::optional<Swatch> _vibrantSwatch;
    std::optional<Swatch> _mutedSwatch;
    std::optional<Swatch> _darkVibrantSwatch;
    std::optional<Swatch> _darkMutedSwatch;
    std::optional<Swatch> _lightVibrantSwatch;
    std::optional<Swatch> _lightMutedSwatch;
    // Which entries of mSwatches the six searches took: a target is skipped by identity, not by value.
    std::array<int, 6> _selectedIndices{NOT_SELECTED, NOT_SELECTED, NOT_SELECTED,
                                        NOT_SELECTED, NOT_SELECTED, NOT_SELECTED};
};

}  // namespace Huemark::Palette
