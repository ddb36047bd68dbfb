#pragma once

#include "democontent.h"
#include "http.h"

#include <QHash>

#include <chrono>

namespace catalogueserver {

// The second service's token endpoint: client credentials in, short-lived bearer tokens out.
class Accounts {
public:
    using Clock = std::chrono::steady_clock;

    Accounts(HeaderList clients, int lifetimeSeconds)
        : clients_(std::move(clients)), lifetime_(lifetimeSeconds) {}

    // POST /api/token with "Authorization: Basic base64(id:secret)" and grant_type=client_credentials.
    Reply Token(const QByteArray& authorization, const QByteArray& form);

    enum class Check { Valid, Missing, Unknown, Expired };
    Check Verify(const QByteArray& token) const;

private:
    HeaderList clients_;
    int lifetime_;
    QHash<QByteArray, Clock::time_point> issued_;
};

// Track lookup, playlist search and playlists in the second service's shapes.
class SecondApi {
public:
    static constexpr int kMaxSearchLimit = 50;
    static constexpr int kMaxTracksLimit = 100;

    explicit SecondApi(const DemoCatalogue& demo) : demo_(demo) {}

    Reply Track(const std::string& origin, const std::string& id) const;
    Reply Search(const std::string& origin, const Query& query) const;
    Reply Playlist(const std::string& origin, const std::string& id) const;
    Reply PlaylistTracks(const std::string& origin, const std::string& id, const Query& query) const;

    static Reply Refused(Accounts::Check check);

private:
    Json TrackObject(const DemoTrack& track, const std::string& origin) const;
    Json PlaylistObject(const DemoPlaylist& playlist, const std::string& origin) const;
    Json TracksPage(const DemoPlaylist& playlist, const std::string& origin, int offset, int limit) const;

    const DemoCatalogue& demo_;
};

}  // namespace catalogueserver
