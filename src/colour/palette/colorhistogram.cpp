#include "colour/palette/colorhistogram.h"

namespace Huemark::Palette {

namespace {

// One stable counting pass on the digit of `bits` bits at `shift`; skipped when every value shares it.
void RadixPass(std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& scratch, int shift, int bits,
               std::vector<std::uint32_t>& counts) {
    const std::uint32_t mask = (1u << bits) - 1u;
    counts.assign(std::size_t{1} << bits, 0);
    for (std::uint32_t key : keys) ++counts[(key >> shift) & mask];
    if (counts[(keys[0] >> shift) & mask] == keys.size()) return;
    std::uint32_t offset = 0;
    for (std::uint32_t& count : counts) {
        const std::uint32_t size = count;
        count = offset;
        offset += size;
    }
    for (std::uint32_t key : keys) scratch[counts[(key >> shift) & mask]++] = key;
    keys.swap(scratch);
}

// Ascending signed order by a least-significant-digit radix sort (the sign bit flipped, so that
// unsigned order is signed order). When every pixel has the same alpha, as in opaque artwork, two
// passes over the 24 colour bits do.
void SortSigned(std::vector<std::int32_t>& values) {
    if (values.empty()) return;
    std::vector<std::uint32_t> keys(values.size()), scratch(values.size()), counts;
    bool sameAlpha = true;
    const std::uint32_t alpha = static_cast<std::uint32_t>(values[0]) >> 24;
    for (std::size_t i = 0; i < values.size(); ++i) {
        keys[i] = static_cast<std::uint32_t>(values[i]) ^ 0x80000000u;
        sameAlpha = sameAlpha && (static_cast<std::uint32_t>(values[i]) >> 24) == alpha;
    }
    if (sameAlpha) {
        RadixPass(keys, scratch, 0, 12, counts);
        RadixPass(keys, scratch, 12, 12, counts);
    } else {
        for (int shift = 0; shift < 32; shift += 8) RadixPass(keys, scratch, shift, 8, counts);
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::int32_t>(keys[i] ^ 0x80000000u);
}

}  // namespace

ColorHistogram::ColorHistogram(std::vector<std::int32_t> pixels) {
    SortSigned(pixels);
    std::size_t distinct = pixels.empty() ? 0 : 1;
    for (std::size_t i = 1; i < pixels.size(); ++i) distinct += pixels[i] != pixels[i - 1];
    _colors.reserve(distinct);
    _colorCounts.reserve(distinct);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i > 0 && pixels[i] == pixels[i - 1]) {
            ++_colorCounts.back();
        } else {
            _colors.push_back(pixels[i]);
            _colorCounts.push_back(1);
        }
    }
}

}  // namespace Huemark::Palette
