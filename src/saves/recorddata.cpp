/*
 * Builds a histogram holding one finished game and adds histograms together, so a single game is
 * counted by merging.
 */
#include "saves/recorddata.h"

#include "saves/counting.h"

#include <stdexcept>
#include <string>

namespace Saves {

RecordData::RecordData(int finalGuessIndex) {
    // Checked before the cast: -1 would become a huge unsigned index and write outside the array.
    if (finalGuessIndex < 0 || finalGuessIndex >= COUNTERS) {
        throw std::out_of_range("A game's final guess index must be 0 to 6, not " +
                                std::to_string(finalGuessIndex));
    }
    Results[static_cast<std::size_t>(finalGuessIndex)] = 1;
}

RecordData& RecordData::Update(const std::optional<RecordData>& other) {
    if (!other) return *this;
    for (std::size_t i = 0; i < Results.size(); ++i)
        Results[i] = SaturatingAdd(Results[i], other->Results[i]);
    return *this;
}

}  // namespace Saves
