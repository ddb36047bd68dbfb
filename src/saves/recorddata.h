#pragma once

#include "saves/orderedmap.h"

#include <array>
#include <optional>

namespace Saves {

// A histogram of finished games: Results[0..5] count games won on guess 1 to 6, Results[6] games lost.
struct RecordData {
    static constexpr int COUNTERS = 7;
    static constexpr int LOSS = 6;

    std::array<int, COUNTERS> Results{};

    // Seven zeros.
    RecordData() = default;
    // One finished game: 1 at the game's final guess index (0 to 5 for a win, 6 for a loss).
    explicit RecordData(int finalGuessIndex);

    // Adds `other` counter by counter; an absent `other` changes nothing.
    RecordData& Update(const std::optional<RecordData>& other);

    friend bool operator==(const RecordData&, const RecordData&) = default;
};

// Records by playlist id.
using RecordMap = OrderedMap<RecordData>;

}  // namespace Saves
