#pragma once

#include "democontent.h"
#include "http.h"

namespace catalogueserver {

// The catalogue's playlist and search requests. `origin` ("http://host:port") is where the artwork and
// preview links point; hrefs stay relative, as the catalogue gives them.
class CatalogueApi {
public:
    static constexpr int kMaxIds = 25;
    static constexpr int kMaxLimit = 25;

    explicit CatalogueApi(const DemoCatalogue& demo) : demo_(demo) {}

    Reply Playlist(const std::string& origin, const std::string& storefront, const std::string& id) const;
    Reply Playlists(const std::string& origin, const std::string& storefront, const Query& query) const;
    Reply Search(const std::string& origin, const std::string& storefront, const Query& query) const;

    static Reply Unauthorized();

private:
    Json PlaylistResource(const DemoPlaylist& playlist, const std::string& origin,
                          const std::string& storefront, bool withRelationships) const;

    const DemoCatalogue& demo_;
};

}  // namespace catalogueserver
