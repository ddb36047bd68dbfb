/*
 * Reduces an image to a few named swatches: the artwork is shrunk and quantized, then six searches
 * choose among the resulting colours by saturation, lightness and population. The constructor does
 * the choosing and owns the state the searches share, namely the swatch list, the highest
 * population and the indices already taken, so the order of the searches settles who gets a
 * contested swatch. A last step derives a missing vibrant or dark vibrant swatch from the other
 * one. The colour getters just read the stored results and fall back to the caller's default.
 */
#include "colour/palette/palette.h"

#include "colour/colorutils.h"
#include "colour/palette/colorcutquantizer.h"
#include "colour/palette/texturereader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Huemark::Palette {

namespace {

// The values index _selectedIndices, so they must stay within 0 to 5 while that array has six
// slots.
enum Target { VIBRANT, LIGHT_VIBRANT, DARK_VIBRANT, MUTED, LIGHT_MUTED, DARK_MUTED };

}  // namespace

// _hsl is computed from the three channel members, which works because they are declared before it
// and are therefore initialised first.
Palette::Swatch::Swatch(std::int32_t color, int population)
    : _red(ColorUtils::Red(color)),
      _green(ColorUtils::Green(color)),
      _blue(ColorUtils::Blue(color)),
      _rgb(color),
      _population(population),
      _hsl(ColorUtils::RGBtoHSL(_red, _green, _blue)) {}

Palette::Swatch::Swatch(int red, int green, int blue, int population)
    : Swatch(ColorUtils::Rgb(red, green, blue), population) {}

FloatColor Palette::Swatch::ToColor() const {
    // Unpacks _rgb because the separate channel members carry no alpha.
    return ColorUtils::Unpack(_rgb).ToFloatColor();
}

Palette Palette::Generate(const QImage& image, int numColors) {
    // Tested before any image work, and under this parameter's name; the quantizer's own message
    // speaks of maxColors.
    if (numColors <= 0) throw std::invalid_argument("numColors must be 1 or greater");
    const QImage scaled = ScaleTextureDown(image);
    // QuantizedColors returns a reference into a temporary quantizer. The constructor takes its
    // vector by value, so the swatches are copied before that temporary is destroyed.
    return Palette(ColorCutQuantizer::FromTexture2D(scaled, numColors).QuantizedColors());
}

QImage Palette::ScaleTextureDown(const QImage& image) {
    const float dimension = static_cast<float>(CALCULATE_TEXTURE_MIN_DIMENSION);
    const float width = static_cast<float>(image.width());
    const float height = static_cast<float>(image.height());
    // The smaller ratio belongs to the longer side: 400 x 200 gives min(0.25, 0.5) = 0.25, hence
    // 100 x 50. A null image has two zero sides, so both ratios are infinite and the test below
    // returns it unchanged.
    const float ratio = std::min(dimension / width, dimension / height);
    if (!(ratio <= 1.0f)) return image;  // both sides below 100, or an empty image
    // Very narrow artwork would truncate to no pixels at all: keep at least one.
    const int newWidth = std::max(1, static_cast<int>(ratio * width));
    const int newHeight = std::max(1, static_cast<int>(ratio * height));
    return TextureReader::ResampleBilinear(image, newWidth, newHeight);
}

// The maximum is read from the member, as the parameter has been moved from by then. This relies
// on mSwatches being declared before mHighestPopulation.
Palette::Palette(std::vector<Swatch> swatches)
    : mSwatches(std::move(swatches)), mHighestPopulation(FindMaxPopulation(mSwatches)) {
    const auto find = [this](Target target, float targetLuma, float minLuma, float maxLuma,
                             float targetSaturation, float minSaturation, float maxSaturation) {
        _selectedIndices[target] =
            FindColor(targetLuma, minLuma, maxLuma, targetSaturation, minSaturation, maxSaturation);
        return Selected(_selectedIndices[target]);
    };
    // In this order, each result stored at once: a swatch taken by an earlier target is skipped later.
    _vibrantSwatch = find(VIBRANT, TARGET_NORMAL_LUMA, MIN_NORMAL_LUMA, MAX_NORMAL_LUMA,
                          TARGET_VIBRANT_SATURATION, MIN_VIBRANT_SATURATION, 1.0f);
    // The lightness ranges overlap: a swatch with saturation 0.8 and lightness 0.6 fits both
    // vibrant (0.3 to 0.7) and light vibrant (0.55 and up), and the vibrant search has first claim
    // on it.
    _lightVibrantSwatch = find(LIGHT_VIBRANT, TARGET_LIGHT_LUMA, MIN_LIGHT_LUMA, 1.0f,
                               TARGET_VIBRANT_SATURATION, MIN_VIBRANT_SATURATION, 1.0f);
    _darkVibrantSwatch = find(DARK_VIBRANT, TARGET_DARK_LUMA, 0.0f, MAX_DARK_LUMA, TARGET_VIBRANT_SATURATION,
                              MIN_VIBRANT_SATURATION, 1.0f);
    _mutedSwatch = find(MUTED, TARGET_NORMAL_LUMA, MIN_NORMAL_LUMA, MAX_NORMAL_LUMA, TARGET_MUTED_SATURATION,
                        0.0f, MAX_MUTED_SATURATION);
    _lightMutedSwatch = find(LIGHT_MUTED, TARGET_LIGHT_LUMA, MIN_LIGHT_LUMA, 1.0f, TARGET_MUTED_SATURATION,
                             0.0f, MAX_MUTED_SATURATION);
    _darkMutedSwatch = find(DARK_MUTED, TARGET_DARK_LUMA, 0.0f, MAX_DARK_LUMA, TARGET_MUTED_SATURATION, 0.0f,
                            MAX_MUTED_SATURATION);
    // Has to follow the searches, because a later search would overwrite a derived swatch with its
    // own result.
    GenerateEmptySwatches();
}

int Palette::FindMaxPopulation(const std::vector<Swatch>& swatches) {
    int population = 0;
    for (const Swatch& swatch : swatches) population = std::max(population, swatch.Population());
    return population;
}

int Palette::FindColor(float targetLuma, float minLuma, float maxLuma, float targetSaturation,
                       float minSaturation, float maxSaturation) const {
    int best = NOT_SELECTED;
    float bestValue = 0.0f;
    for (int i = 0; i < static_cast<int>(mSwatches.size()); ++i) {
        const Swatch& swatch = mSwatches[static_cast<std::size_t>(i)];
        const float saturation = swatch.Hsl()[1];
        const float luma = swatch.Hsl()[2];
        if (!(saturation >= minSaturation && saturation <= maxSaturation && luma >= minLuma &&
              luma <= maxLuma))
            continue;
        if (IsAlreadySelected(i)) continue;
        const float value = CreateComparisonValue(saturation, targetSaturation, luma, targetLuma,
                                                  swatch.Population(), mHighestPopulation);
        // The first eligible swatch is taken whatever its value. After that the strict comparison
        // keeps the earlier swatch on a tie, which in the quantizer's order is the one whose box
        // is at least as large.
        if (best == NOT_SELECTED || value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

// FindColor passes indices from 0 up, so slots still holding NOT_SELECTED (-1) cannot match.
bool Palette::IsAlreadySelected(int index) const {
    return std::find(_selectedIndices.begin(), _selectedIndices.end(), index) != _selectedIndices.end();
}

std::optional<Palette::Swatch> Palette::Selected(int index) const {
    if (index == NOT_SELECTED) return std::nullopt;
    return mSwatches[static_cast<std::size_t>(index)];
}

// Keeps hue and saturation and replaces the lightness with the missing target's own. At most one
// branch runs, since the first needs a dark vibrant swatch and the second needs none; with both
// missing, both stay empty. Population 0 tells a derived swatch from one that stands for pixels,
// and it is not added to mSwatches.
void Palette::GenerateEmptySwatches() {
    if (!_vibrantSwatch && _darkVibrantSwatch) {
        auto hsl = CopyHslValues(*_darkVibrantSwatch);
        hsl[2] = TARGET_NORMAL_LUMA;
        _vibrantSwatch = Swatch(ColorUtils::HSLtoRGB(hsl), 0);
    }
    if (!_darkVibrantSwatch && _vibrantSwatch) {
        auto hsl = CopyHslValues(*_vibrantSwatch);
        hsl[2] = TARGET_DARK_LUMA;
        _darkVibrantSwatch = Swatch(ColorUtils::HSLtoRGB(hsl), 0);
    }
}

// The weights add up to 10, with lightness counting most. For the vibrant target (saturation 1,
// lightness 0.5), a swatch with saturation 0.8, lightness 0.6 and 50 of at most 200 pixels scores
// (0.8 * 3 + 0.9 * 6.5 + 0.25 * 0.5) / 10 = 0.8375.
float Palette::CreateComparisonValue(float saturation, float targetSaturation, float luma, float targetLuma,
                                     int population, int highestPopulation) {
    return WeightedMean({InvertDiff(saturation, targetSaturation), 3.0f, InvertDiff(luma, targetLuma), 6.5f,
                         static_cast<float>(population) / static_cast<float>(highestPopulation), 0.5f});
}

float Palette::InvertDiff(float value, float targetValue) {
    return 1.0f - std::abs(value - targetValue);
}

// The list alternates value and weight, so the order of the arguments matters.
float Palette::WeightedMean(std::initializer_list<float> valuesAndWeights) {
    float sum = 0.0f;
    float sumWeight = 0.0f;
    for (auto it = valuesAndWeights.begin(); it + 1 < valuesAndWeights.end(); it += 2) {
        sum += it[0] * it[1];
        sumWeight += it[1];
    }
    return sum / sumWeight;
}

// A derived swatch counts as present, so the default appears here only when the vibrant and dark
// vibrant searches both found nothing.
FloatColor Palette::GetVibrantColor(const FloatColor& defaultColor) const {
    return _vibrantSwatch ? _vibrantSwatch->ToColor() : defaultColor;
}
// Muted targets get no derived swatch: the default is used whenever their own search found
// nothing.
FloatColor Palette::GetMutedColor(const FloatColor& defaultColor) const {
    return _mutedSwatch ? _mutedSwatch->ToColor() : defaultColor;
}
FloatColor Palette::GetDarkVibrantColor(const FloatColor& defaultColor) const {
    return _darkVibrantSwatch ? _darkVibrantSwatch->ToColor() : defaultColor;
}
FloatColor Palette::GetDarkMutedColor(const FloatColor& defaultColor) const {
    return _darkMutedSwatch ? _darkMutedSwatch->ToColor() : defaultColor;
}
FloatColor Palette::GetLightVibrantColor(const FloatColor& defaultColor) const {
    return _lightVibrantSwatch ? _lightVibrantSwatch->ToColor() : defaultColor;
}
FloatColor Palette::GetLightMutedColor(const FloatColor& defaultColor) const {
    return _lightMutedSwatch ? _lightMutedSwatch->ToColor() : defaultColor;
}

}  // namespace Huemark::Palette
