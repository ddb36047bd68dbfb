#pragma once

#include "common/musicdata.h"
#include "engine/behaviour.h"
#include "engine/routine.h"
#include "engine/ui/sprite.h"
#include "platform/webrequest.h"
#include "saves/playlistdata.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Saves {
class PlaylistsSave;
}

// Shows the one modal dialog (title, body, action, close button, confirm caption, priority) under the
// dialog's priority rule: the shell's ShowModalWindow.
using ShowModalWindow =
    std::function<void(const QString& title, const QString& body, std::function<void()> action,
                       bool closeButton, const QString& confirmButtonText, int priority)>;

// The base of the music catalogue clients and the only road from the rest of the app to a music service.
// Each operation is a routine the caller runs on a host of its own; stopping it, or the host going away,
// abandons the request without a callback. Callbacks may be empty.
class MusicManager : public engine::Behaviour {
    Q_OBJECT

public:
    static constexpr bool SHOW_SUCCESS_LOGS = false;
    // Days after the day of storing during which a cached playlist is used without asking the service.
    static constexpr int EXPIRY_DAYS = 5;

    // One list object per search, shared by its calls.
    using PlaylistList = std::shared_ptr<QList<MusicData::PlaylistPtr>>;
    using PlaylistCallback = std::function<void(const QString& id, MusicData::PlaylistPtr playlist)>;
    using PlaylistsCallback = std::function<void(PlaylistList playlists)>;
    // A null sprite when the download or decoding failed.
    using ImageCallback = std::function<void(engine::ui::Sprite image)>;
    // The clip the audio player plays (the local file it was written to); null on failure.
    using TrackCallback = std::function<void(QString clip)>;

    // What every client needs: the playlist cache it answers from (it never writes it), the transport of
    // its requests and the shell's dialog.
    struct Services {
        Saves::PlaylistsSave* cache = nullptr;
        platform::WebTransport* transport = nullptr;
        ShowModalWindow showModalWindow;
    };

    explicit MusicManager(Services services);

    virtual engine::Routine<> GetPlaylist(QString id, PlaylistCallback callback, bool forced);
    virtual engine::Routine<> LoadImage(QString url, ImageCallback callback);
    // Downloads the audio at `url` into the local file `filePath`, written whole or not at all, and calls
    // back with that path.
    virtual engine::Routine<> LoadTrack(QString url, QString filePath, TrackCallback callback);
    virtual engine::Routine<> GetSearchResults(QString input, int limit, PlaylistsCallback callback);
    // Consumes `playlistIds` during its first step: ids answered from the cache and empty ids are removed, so
    // that it is left holding the ids asked of the service. Pass a copy to keep the list.
    virtual engine::Routine<> GetPlaylists(QStringList& playlistIds, PlaylistsCallback callback, bool forced);

    // Reports a finished request: nothing on success; otherwise an error line and the "Error!" dialog, whose
    // "Retry" runs `retry` (nothing when empty).
    static void LogResult(const platform::WebResponse& request, const ShowModalWindow& showModalWindow,
                          std::function<void()> retry = {});

    // A cache entry whose playlist is not null, stored at most EXPIRY_DAYS days before `today`.
    static bool IsFreshHit(const Saves::PlaylistData& entry, double today);

protected:
    // The cache's entry for the id, when it holds one with a playlist.
    std::optional<Saves::PlaylistData> CachedHit(const QString& id) const;
    void LogResult(const platform::WebResponse& request) const {
        LogResult(request, _services.showModalWindow);
    }
    platform::WebTransport& Transport() const { return *_services.transport; }

private:
    Services _services;
};
