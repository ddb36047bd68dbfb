#pragma once

#include "music/musicmanager.h"
#include "music/spotify/spotifyrecords.h"
#include "platform/settings.h"

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Spotify {

// A client of the second catalogue service. It holds one application token, obtained with the client
// credentials grant and shared by every request; at most one token request is in flight, and requests
// that need a token wait for it. When the service throttles (HTTP 429), the error dialog's "Retry"
// retires the credential pair in use, so that the next token comes from another pair. It is not the
// active music service.
//
// Its routines refer to the manager: run them on hosts that end before it does.
class SpotifyManager : public engine::Behaviour {
    Q_OBJECT

public:
    struct Config {
        // The Web API's address before its "v1/" paths.
        QUrl apiBase;
        // The token endpoint (".../api/token").
        QUrl tokenUrl;
        // The credential pairs, in their configured order; duplicates of an id are dropped.
        QList<platform::ClientCredential> clients;
    };
    struct Services {
        platform::WebTransport* transport = nullptr;
        ShowModalWindow showModalWindow;
        // An index from 0 to `count` - 1, drawn uniformly; the system's generator when empty.
        std::function<int(int count)> randomIndex;
    };

    using TrackCallback = std::function<void(MusicData::Track track)>;
    using SearchCallback = std::function<void(SearchResponse response)>;
    using PlaylistCallback = std::function<void(const QString& id, PlaylistResponse playlist)>;
    using TrackListCallback = std::function<void(PlaylistTracksResponse response)>;

    SpotifyManager(Services services, Config config);
    ~SpotifyManager() override;

    // Calls back with the track read key by key, or an empty track when the request failed.
    engine::Routine<> GetTrack(QString trackId, TrackCallback callback);
    // Calls back with the answer, or a response without `playlists` when the request failed.
    engine::Routine<> GetSearchResults(QString input, int limit, SearchCallback callback);
    // Downloads without a token: the playable local file, or null on failure.
    engine::Routine<> LoadTrack(QString url, MusicManager::TrackCallback callback);
    // Downloads without a token: the picture, or a null sprite on failure.
    engine::Routine<> LoadImage(QString url, MusicManager::ImageCallback callback);
    // Only wait for the token: they send nothing and never call back.
    engine::Routine<> GetPlaylist(QString playlistId, PlaylistCallback callback, QString fields, bool forced);
    engine::Routine<> GetTrackList(QString playlistId, TrackListCallback callback);

    // Reports a finished request like every catalogue client; "Retry" after a 429 retires the current pair.
    void LogResult(const platform::WebResponse& request);

    // For inspection.
    const QList<platform::ClientCredential>& ClientData() const { return _clientData; }
    const std::optional<AuthToken>& CurrentToken() const { return _authToken; }
    const platform::ClientCredential& CurrentCredentials() const { return _currentCredentials; }

private:
    // One token step, shared by the requests that wait for it.
    struct TokenStep {
        bool finished = false;
        std::vector<engine::Completer<void>> waiting;
    };

    // Waits for the shared token step; true when a token is held afterwards.
    engine::Routine<bool> WaitForToken();
    engine::Routine<> RunTokenStep(std::shared_ptr<TokenStep> step);
    bool HasValidToken() const;
    platform::WebRequest ApiRequest(const QString& pathAndQuery) const;
    // "Retry" on the error dialog of a request that ended with `statusCode`.
    void Retry(int statusCode);

    Services _services;
    Config _config;
    // CLIENT_DATA: what is left of the configured pairs.
    QList<platform::ClientCredential> _clientData;
    platform::ClientCredential _currentCredentials;
    std::optional<AuthToken> _authToken;
    QDateTime _expiryTime;
    std::shared_ptr<TokenStep> _authRequestInProgress;
    // Cleared when the manager goes, so that a token step ending with it wakes nobody.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Spotify
