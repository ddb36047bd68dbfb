#pragma once

#include <QtGlobal>

#include <array>

// The subtractive random generator behind the daily draw. Every device must draw the same track for
// the same seed, so seeding, stepping and scaling are fixed to the bit and must never change.
class SeededRandom {
public:
    explicit SeededRandom(qint32 seed);

    // The next value in [0, max): trunc(Sample() * max). max must be >= 0; 0 gives 0.
    int Next(int max);
    // The next value in [0, 1).
    double Sample();

private:
    qint32 InternalSample();

    std::array<qint32, 56> _seedArray{};
    int _inext = 0;
    int _inextp = 21;
};
