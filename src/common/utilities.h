#pragma once

#include "common/guessstatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Stateless helpers whose results must be the same on every device: the day number, the daily draw,
// the share squares and the exact artist comparison.
namespace Utilities {

// 1970-01-01 00:00:00 UTC.
const QDateTime& Epoch();

// Whole days from Epoch to today's local calendar date, the local date taken as if it were a UTC date:
// the day changes at local midnight and does not depend on the time zone (2024-01-01 is 19723).
double DaysSinceEpoch();

// The track-of-the-day draw: a generator seeded with seed + today's day number (wrapping in 32 bits),
// its first value in [0, max). max must be >= 0; 0 gives 0.
int GetSeededRandom(int seed, int max);

// The share square of one guess; any value other than Wrong, Partial and Correct gives the black square.
QString GuessToString(GuessStatus guess);

// Always six squares: one per guess, green after the last one; guesses after the sixth are ignored.
QString GuessesToString(const QList<GuessStatus>& guesses);

// True when both lists hold the same names the same number of times, in any order (exact and
// case-sensitive, no trimming).
bool MatchArtists(const QStringList& artists1, const QStringList& artists2);

}  // namespace Utilities
