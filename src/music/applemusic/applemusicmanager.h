#pragma once

#include "music/applemusic/applemusicrecords.h"
#include "music/musicmanager.h"

#include <QUrl>

namespace AppleMusic {

// The active music service: playlists, playlist lists and searches from the catalogue, answered from the
// playlist cache while an entry is fresh; artwork and previews downloaded. Every finished request goes
// through LogResult before its answer is used.
class AppleMusicManager : public MusicManager {
    Q_OBJECT

public:
    struct Config {
        // The catalogue's address up to and including "/v1/catalog/".
        QUrl catalogBase;
        // Sent as the bearer credential; never logged.
        QString developerToken;
        // The catalogue refuses more in one request: longer lists go in consecutive requests.
        int maxIdsPerRequest = 25;
        int maxSearchLimit = 25;
    };

    // The catalogue's storefront (country) of every request.
    static inline const QString storefront = QStringLiteral("us");

    AppleMusicManager(Services services, Config config);

    engine::Routine<> GetPlaylist(QString id, PlaylistCallback callback, bool forced) override;
    engine::Routine<> LoadImage(QString url, ImageCallback callback) override;
    engine::Routine<> LoadTrack(QString url, QString filePath, TrackCallback callback) override;
    engine::Routine<> GetSearchResults(QString input, int limit, PlaylistsCallback callback) override;
    engine::Routine<> GetPlaylists(QStringList& playlistIds, PlaylistsCallback callback,
                                   bool forced) override;

    // The artwork template with its size filled in: every "{w}", then every "{h}", becomes "300".
    static QString ArtworkUrl(const QString& templateUrl);
    static MusicData::Track ConvertTrack(const TrackData& track);
    enum class Source { Playlist, List, Search };
    // `id`: the id asked for (GetPlaylist) or the answer's own.
    static MusicData::PlaylistPtr ConvertPlaylist(const PlaylistData& playlist, const QString& id,
                                                  Source source);

private:
    platform::WebRequest CatalogRequest(const QString& pathAndQuery) const;

    Config _config;
};

}  // namespace AppleMusic
