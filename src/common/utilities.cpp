#include "common/utilities.h"

#include "common/seededrandom.h"
#include "engine/clock.h"

#include <algorithm>
#include <cstdint>

namespace Utilities {

const QDateTime& Epoch() {
    static const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch;
}

double DaysSinceEpoch() {
    // A plain calendar difference: no time zone conversion of today's date.
    return static_cast<double>(Epoch().date().daysTo(engine::Clock::Today()));
}

int GetSeededRandom(int seed, int max) {
    // Day numbers are whole and far inside 64 bits; the sum wraps like 32-bit two's complement.
    const auto days = static_cast<std::uint32_t>(static_cast<qint64>(DaysSinceEpoch()));
    const auto wrapped = static_cast<qint32>(static_cast<std::uint32_t>(seed) + days);
    return SeededRandom(wrapped).Next(max);
}

QString GuessToString(GuessStatus guess) {
    switch (guess) {
        case GuessStatus::Wrong:
            return QStringLiteral("\U0001F7E5");
        case GuessStatus::Partial:
            return QStringLiteral("\U0001F7E8");
        case GuessStatus::Correct:
            return QStringLiteral("\U0001F7E9");
        case GuessStatus::Skip:
            break;
    }
    return QStringLiteral("\u2B1B");
}

QString GuessesToString(const QList<GuessStatus>& guesses) {
    constexpr qsizetype SQUARES = 6;
    QString squares;
    squares.reserve(2 * SQUARES);
    for (qsizetype i = 0; i < SQUARES; ++i)
        squares += i < guesses.size() ? GuessToString(guesses[i]) : GuessToString(GuessStatus::Correct);
    return squares;
}

bool MatchArtists(const QStringList& artists1, const QStringList& artists2) {
    if (artists1.size() != artists2.size()) return false;
    // Ordinal order: a locale-aware order may place names that collate as equal differently in the two
    // copies and report a false mismatch.
    QStringList sorted1 = artists1;
    QStringList sorted2 = artists2;
    std::sort(sorted1.begin(), sorted1.end());
    std::sort(sorted2.begin(), sorted2.end());
    return sorted1 == sorted2;
}

}  // namespace Utilities
