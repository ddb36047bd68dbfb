#pragma once

#include "common/musicdata.h"
#include "saves/orderedmap.h"

namespace Saves {

// A cached playlist and the day number on which it was stored. A playlist read from the cache's file keeps
// its tracks as text until they are first read (MusicData::TrackList): building 25,000 tracks is most of a
// cache's load, and the home list needs none of them.
struct PlaylistData {
    MusicData::PlaylistPtr PlaylistResponse;
    double PlaylistResponseExpiry = 0.0;
};

using PlaylistMap = OrderedMap<PlaylistData>;

}  // namespace Saves
