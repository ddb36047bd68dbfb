#pragma once

#include "common/musicdata.h"
#include "saves/orderedmap.h"

namespace Saves {

// A stored playlist's tracks as read but not yet built: the compact JSON array exactly as the cache writes
// it, and how many tracks it holds. Building 25,000 tracks is most of a cache's load; the home list needs
// none of them.
struct DeferredTracks {
    QByteArray json;
    qsizetype count = 0;
    // The playlist they belong to: a playlist put in its place has its own tracks.
    const MusicData::Playlist* owner = nullptr;
};

// A cached playlist and the day number on which it was stored.
struct PlaylistData {
    MusicData::PlaylistPtr PlaylistResponse;
    double PlaylistResponseExpiry = 0.0;
    // Left by a deferred read (the cache's Load): PlaylistResponse's tracks, built on first use.
    std::shared_ptr<const DeferredTracks> deferredTracks;

    bool HasDeferredTracks() const {
        return deferredTracks && PlaylistResponse && deferredTracks->owner == PlaylistResponse.get() &&
               !PlaylistResponse->tracks;
    }
};

using PlaylistMap = OrderedMap<PlaylistData>;

}  // namespace Saves
