#include "colour/palette/colorcutquantizer.h"

#include "colour/colorutils.h"
#include "colour/palette/texturereader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Huemark::Palette {

namespace {

using Entry = ColorCutQuantizer::Entry;
using Vbox = ColorCutQuantizer::Vbox;

// The order of a run sorted along a cut: the cut's channel first, then the other two in the cut's
// order (blue: green, red; green: red, blue; red: green, blue), then alpha. For opaque colours this is
// the order of the packed values with the cut's channel made the most significant; alpha only
// separates colours that differ in nothing else.
std::uint32_t SignificantOctetKey(int dimension, std::int32_t color) {
    const auto r = static_cast<std::uint32_t>(ColorUtils::Red(color));
    const auto g = static_cast<std::uint32_t>(ColorUtils::Green(color));
    const auto b = static_cast<std::uint32_t>(ColorUtils::Blue(color));
    const auto a = static_cast<std::uint32_t>(ColorUtils::Alpha(color));
    switch (dimension) {
        case ColorCutQuantizer::COMPONENT_BLUE:
            return b << 24 | g << 16 | r << 8 | a;
        case ColorCutQuantizer::COMPONENT_GREEN:
            return g << 24 | r << 16 | b << 8 | a;
        default:
            return r << 24 | g << 16 | b << 8 | a;
    }
}

// Boxes in ascending order of volume, never two of the same volume.
class BoxSet {
public:
    // A box whose volume is already held is dropped.
    void Add(const Vbox& box) {
        const int volume = box.GetVolume();
        auto at = std::lower_bound(_boxes.begin(), _boxes.end(), volume,
                                   [](const Vbox& held, int v) { return held.GetVolume() < v; });
        if (at != _boxes.end() && at->GetVolume() == volume) return;
        _boxes.insert(at, box);
    }
    bool Empty() const { return _boxes.empty(); }
    int Count() const { return static_cast<int>(_boxes.size()); }
    Vbox TakeLargest() {
        Vbox largest = _boxes.back();
        _boxes.pop_back();
        return largest;
    }

private:
    std::vector<Vbox> _boxes;
};

void SplitBoxes(BoxSet& set, int maxSize) {
    while (set.Count() < maxSize) {
        if (set.Empty()) return;
        Vbox box = set.TakeLargest();
        if (!box.CanSplit()) return;  // the box is not put back
        set.Add(box.SplitBox());
        set.Add(box);
    }
}

std::vector<Palette::Swatch> GenerateAverageColors(BoxSet& set) {
    std::vector<Palette::Swatch> colors;
    while (!set.Empty()) {
        const Palette::Swatch swatch = set.TakeLargest().GetAverageColor();
        if (!ColorCutQuantizer::ShouldIgnoreColor(swatch)) colors.push_back(swatch);
    }
    return colors;
}

}  // namespace

ColorCutQuantizer::Vbox::Vbox(std::span<Entry> colors, int lower, int upper)
    : lowerIndex(lower), upperIndex(upper), _colors(colors) {
    FitBox();
}

int ColorCutQuantizer::Vbox::GetVolume() const {
    return (maxRed - minRed + 1) * (maxGreen - minGreen + 1) * (maxBlue - minBlue + 1);
}

void ColorCutQuantizer::Vbox::FitBox() {
    // Locals, not the members, in the loop: the compiler cannot tell the members from the colours.
    int rMin = 255, rMax = 0, gMin = 255, gMax = 0, bMin = 255, bMax = 0;
    for (int i = lowerIndex; i <= upperIndex; ++i) {
        const std::int32_t color = _colors[static_cast<std::size_t>(i)].color;
        const int r = ColorUtils::Red(color);
        const int g = ColorUtils::Green(color);
        const int b = ColorUtils::Blue(color);
        rMin = std::min(rMin, r);
        rMax = std::max(rMax, r);
        gMin = std::min(gMin, g);
        gMax = std::max(gMax, g);
        bMin = std::min(bMin, b);
        bMax = std::max(bMax, b);
    }
    minRed = rMin, maxRed = rMax, minGreen = gMin, maxGreen = gMax, minBlue = bMin, maxBlue = bMax;
}

ColorCutQuantizer::Vbox ColorCutQuantizer::Vbox::SplitBox() {
    if (!CanSplit()) throw std::logic_error("Can not split a box with only 1 color");
    const int split = FindSplitPoint();
    Vbox upper(_colors, split + 1, upperIndex);
    upperIndex = split;
    FitBox();
    return upper;
}

int ColorCutQuantizer::Vbox::GetLongestColorDimension() const {
    const int red = maxRed - minRed;
    const int green = maxGreen - minGreen;
    const int blue = maxBlue - minBlue;
    if (red >= green && red >= blue) return COMPONENT_RED;
    if (green >= red && green >= blue) return COMPONENT_GREEN;
    return COMPONENT_BLUE;
}

int ColorCutQuantizer::Vbox::MidPoint(int dimension) const {
    switch (dimension) {
        case COMPONENT_BLUE:
            return (minBlue + maxBlue) / 2;
        case COMPONENT_GREEN:
            return (minGreen + maxGreen) / 2;
        default:
            return (minRed + maxRed) / 2;
    }
}

int ColorCutQuantizer::Vbox::FindSplitPoint() {
    const int dimension = GetLongestColorDimension();
    const int mid = MidPoint(dimension);
    const int shift = dimension == COMPONENT_RED ? 16 : dimension == COMPONENT_GREEN ? 8 : 0;
    // Red and green qualify from the midpoint on, blue only above it.
    const int threshold = dimension == COMPONENT_BLUE ? mid + 1 : mid;
    const auto qualifies = [shift, threshold](const Entry& entry) {
        return ((static_cast<std::uint32_t>(entry.color) >> shift) & 0xFF) >=
               static_cast<std::uint32_t>(threshold);
    };

    // Sorted along the cut, the run holds the colours that do not qualify, then those that do; the split
    // is the first that qualifies, or the first colour when at most the last one qualifies. Only which
    // colours fall on each side matters later (every box refits and re-cuts its own run), so a linear
    // partition with the same two sides replaces the sort.
    const auto begin = _colors.begin() + lowerIndex;
    const auto end = _colors.begin() + upperIndex + 1;
    const auto firstQualifying = std::partition(begin, end, [&](const Entry& e) { return !qualifies(e); });
    const auto firstAlongCut = [dimension](auto from, auto to) {
        auto first = from;
        std::uint32_t firstKey = SignificantOctetKey(dimension, from->color);
        for (auto it = from + 1; it != to; ++it) {
            const std::uint32_t key = SignificantOctetKey(dimension, it->color);
            if (key < firstKey) first = it, firstKey = key;
        }
        return first;
    };
    if (end - firstQualifying >= 2) {
        std::iter_swap(firstQualifying, firstAlongCut(firstQualifying, end));
        return lowerIndex + static_cast<int>(firstQualifying - begin);
    }
    std::iter_swap(begin, firstAlongCut(begin, end));
    return lowerIndex;
}

Palette::Swatch ColorCutQuantizer::Vbox::GetAverageColor() const {
    // 64-bit sums: the same values as 32-bit ones for the palette's 100 x 100 images, without overflow
    // for a histogram of a large image.
    std::int64_t redSum = 0, greenSum = 0, blueSum = 0, total = 0;
    for (int i = lowerIndex; i <= upperIndex; ++i) {
        const Entry& entry = _colors[static_cast<std::size_t>(i)];
        redSum += std::int64_t{entry.population} * ColorUtils::Red(entry.color);
        greenSum += std::int64_t{entry.population} * ColorUtils::Green(entry.color);
        blueSum += std::int64_t{entry.population} * ColorUtils::Blue(entry.color);
        total += entry.population;
    }
    if (total <= 0) return Palette::Swatch(0, 0, 0, 0);  // only a hand-made box can weigh nothing
    const auto average = [total](std::int64_t sum) {
        return static_cast<int>(std::nearbyint(static_cast<float>(sum) / static_cast<float>(total)));
    };
    return Palette::Swatch(average(redSum), average(greenSum), average(blueSum), static_cast<int>(total));
}

ColorCutQuantizer ColorCutQuantizer::FromTexture2D(const QImage& image, int maxColors) {
    const ColorHistogram histogram(TextureReader::ReadPackedPixels(image));
    return ColorCutQuantizer(&histogram, maxColors);
}

ColorCutQuantizer::ColorCutQuantizer(const ColorHistogram* colorHistogram, int maxColors) {
    if (colorHistogram == nullptr) throw std::invalid_argument("colorHistogram can not be null");
    if (maxColors <= 0) throw std::invalid_argument("maxColors must be 1 or greater");

    const auto& histogramColors = colorHistogram->Colors();
    const auto& counts = colorHistogram->ColorCounts();
    std::vector<Entry> colors;
    colors.reserve(histogramColors.size());
    for (std::size_t i = 0; i < histogramColors.size(); ++i) {
        if (!ShouldIgnoreColor(histogramColors[i])) colors.push_back({histogramColors[i], counts[i]});
    }
    const int validColorCount = static_cast<int>(colors.size());

    if (validColorCount > maxColors) {
        _quantizedColors = QuantizePixels(colors, validColorCount - 1, maxColors);
    } else {
        _quantizedColors.reserve(colors.size());
        for (const Entry& entry : colors) _quantizedColors.emplace_back(entry.color, entry.population);
    }
}

std::vector<Palette::Swatch> ColorCutQuantizer::QuantizePixels(std::span<Entry> colors, int maxColorIndex,
                                                               int maxColors) {
    BoxSet set;
    set.Add(Vbox(colors, 0, maxColorIndex));
    SplitBoxes(set, maxColors);
    return GenerateAverageColors(set);
}

bool ColorCutQuantizer::ShouldIgnoreColor(std::int32_t color) {
    // The same single-precision steps as RGBtoHSL, taken only as far as the answer needs: most
    // colours are decided by their lightness or by not having red as their largest channel.
    static const auto UNIT = [] {
        std::array<float, 256> unit{};
        for (int i = 0; i < 256; ++i) unit[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.0f;
        return unit;
    }();
    const float rf = UNIT[static_cast<std::size_t>(ColorUtils::Red(color))];
    const float gf = UNIT[static_cast<std::size_t>(ColorUtils::Green(color))];
    const float bf = UNIT[static_cast<std::size_t>(ColorUtils::Blue(color))];
    const float max = std::max(rf, std::max(gf, bf));
    const float min = std::min(rf, std::min(gf, bf));
    const float l = (max + min) * 0.5f;
    if (l >= WHITE_MIN_LIGHTNESS || l <= BLACK_MAX_LIGHTNESS) return true;
    // A grey has hue 0; with green or blue largest the hue is 60 or more.
    if (max == min || max != rf) return false;
    const float delta = max - min;
    // |gf - bf| <= delta, so both remainders in RGBtoHSL leave their dividends unchanged here.
    const float hue = ((gf - bf) / delta) * 60.0f;
    if (!(hue >= 10.0f && hue <= 37.0f)) return false;
    const float s = delta / (1.0f - std::abs(2.0f * l - 1.0f));
    return s <= 0.82f;
}

bool ColorCutQuantizer::ShouldIgnoreColor(const std::array<float, 3>& hsl) {
    return IsWhite(hsl) || IsBlack(hsl) || IsNearRedILine(hsl);
}

}  // namespace Huemark::Palette
