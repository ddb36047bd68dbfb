/*
 * Fills a HomeConfig from JSON, given as bytes or taken from the bundled resource; both ways go
 * through Read and so need the same five keys.
 */
#include "app/homeconfig.h"

#include "common/bundleddata.h"

namespace app {

namespace {

HomeConfig Read(const BundledData& data) {
    HomeConfig config;
    config.useServerPlaylists = data.Flag("useServerPlaylists");
    config.playlistIds = data.Texts("playlistIds");
    config.showLeavingSoon = data.Flag("showLeavingSoon");
    config.leavingSoonPlaylistIds = data.Texts("leavingSoonPlaylistIds");
    config.featuredPlaylistIds = data.Texts("featuredPlaylistIds");
    return config;
}

}  // namespace

HomeConfig HomeConfig::FromJson(const QByteArray& json) {
    return Read(BundledData("Home data", json));
}

// Builds a new config on every call; none is kept here between calls.
HomeConfig HomeConfig::Bundled() {
    return Read(BundledData::FromResource("Home data", RESOURCE));
}

}  // namespace app
