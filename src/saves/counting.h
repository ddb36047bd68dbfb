#pragma once

#include <limits>

namespace Saves {

// Counters read from a file may hold any int; adding to one must not overflow.
inline int SaturatingAdd(int a, int b) {
    if (b > 0 && a > std::numeric_limits<int>::max() - b) return std::numeric_limits<int>::max();
    if (b < 0 && a < std::numeric_limits<int>::min() - b) return std::numeric_limits<int>::min();
    return a + b;
}

}  // namespace Saves
