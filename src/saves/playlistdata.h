#pragma once

#include "common/musicdata.h"
#include "saves/orderedmap.h"

namespace Saves {

// A cached playlist and the day number on which it was stored.
struct PlaylistData {
    MusicData::PlaylistPtr PlaylistResponse;
    double PlaylistResponseExpiry = 0.0;
};

using PlaylistMap = OrderedMap<PlaylistData>;

}  // namespace Saves
