#pragma once

#include <cstdint>
#include <vector>

namespace Huemark::Palette {

// The distinct packed colours of a pixel array, ascending as signed 32-bit integers, with their counts.
class ColorHistogram {
public:
    explicit ColorHistogram(std::vector<std::int32_t> pixels);

    const std::vector<std::int32_t>& Colors() const { return _colors; }
    const std::vector<int>& ColorCounts() const { return _colorCounts; }
    int NumberOfColors() const { return static_cast<int>(_colors.size()); }

private:
    std::vector<std::int32_t> _colors;
    std::vector<int> _colorCounts;
};

}  // namespace Huemark::Palette
