/*
 * Generates a repeatable number sequence from a seed by subtracting entries of a 55-value table
 * held in slots 1 to 55. The constructor fills and mixes the table; each sample then overwrites
 * one entry, so results depend on how many were drawn before.
 */
#include "common/seededrandom.h"

#include <cstdint>
#include <limits>

namespace {
constexpr qint32 MBIG = std::numeric_limits<qint32>::max();
constexpr qint32 MSEED = 161803398;

// The generator relies on 32-bit two's-complement wrapping, which signed arithmetic does not give in C++.
qint32 WrappingSub(qint32 a, qint32 b) {
    return static_cast<qint32>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

qint32 WrappingAdd(qint32 a, qint32 b) {
    return static_cast<qint32>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
}  // namespace

SeededRandom::SeededRandom(qint32 seed) {
    // The lowest 32-bit value has no positive counterpart, so negating it would overflow.
    const qint32 subtraction = seed == std::numeric_limits<qint32>::min() ? MBIG : (seed < 0 ? -seed : seed);
    qint32 mj = MSEED - subtraction;
    _seedArray[55] = mj;
    qint32 mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so slots 1 to 54 are each filled once, in the order 21, 42, 8
        // and so on.
        const int ii = (21 * i) % 55;
        _seedArray[ii] = mk;
        mk = WrappingSub(mj, mk);
        if (mk < 0) mk = WrappingAdd(mk, MBIG);
        mj = _seedArray[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i < 56; ++i) {
            _seedArray[i] = WrappingSub(_seedArray[i], _seedArray[1 + (i + 30) % 55]);
            if (_seedArray[i] < 0) _seedArray[i] = WrappingAdd(_seedArray[i], MBIG);
        }
    }
}

qint32 SeededRandom::InternalSample() {
    if (++_inext >= 56) _inext = 1;
    if (++_inextp >= 56) _inextp = 1;
    qint32 result = WrappingSub(_seedArray[_inext], _seedArray[_inextp]);
    // Keeps the result below MBIG, so Sample stays below 1 and Next never reaches a positive max.
    if (result == MBIG) --result;
    if (result < 0) result = WrappingAdd(result, MBIG);
    _seedArray[_inext] = result;
    return result;
}

double SeededRandom::Sample() {
    return InternalSample() * (1.0 / 2147483647.0);
}

int SeededRandom::Next(int max) {
    Q_ASSERT(max >= 0);
    // The fraction is cut off: a sample of 0.57 with max 10 gives 5.
    return static_cast<int>(Sample() * max);
}
