/*
 * Holds what the catalogue clients share: the report of a finished request and two tests of cached
 * playlists. LogResult only logs for a request in progress or successful, and brings up the dialog
 * for the other results. CachedHit finds a stored playlist of whatever age, and IsFreshHit judges
 * the age.
 */
#include "music/musicmanager.h"

#include "common/utilities.h"
#include "engine/log.h"
#include "saves/playlistssave.h"

MusicManager::MusicManager(Services services) : _services(std::move(services)) {
    Q_ASSERT(_services.cache && _services.transport);
}

// The base versions wait a frame and call nothing: every client overrides them.
engine::Routine<> MusicManager::GetPlaylist(QString, PlaylistCallback, bool) {
    co_await engine::NextFrame();
}
engine::Routine<> MusicManager::LoadImage(QString, ImageCallback) {
    co_await engine::NextFrame();
}
engine::Routine<> MusicManager::LoadTrack(QString, QString, TrackCallback) {
    co_await engine::NextFrame();
}
engine::Routine<> MusicManager::GetSearchResults(QString, int, PlaylistsCallback) {
    co_await engine::NextFrame();
}
engine::Routine<> MusicManager::GetPlaylists(QStringList&, PlaylistsCallback, bool) {
    co_await engine::NextFrame();
}

void MusicManager::LogResult(const platform::WebResponse& request, const ShowModalWindow& showModalWindow,
                             std::function<void()> retry) {
    const QString name = platform::RequestResultName(request.result);
    switch (request.result) {
        case platform::RequestResult::InProgress:
            engine::Log::Warning(QStringLiteral("%1 - %2").arg(name, request.error), lcMusic());
            return;
        case platform::RequestResult::Success:
            if (SHOW_SUCCESS_LOGS) engine::Log::Info(name, lcMusic());
            return;
        default:
            break;
    }
    // The header's value goes into the log line only; the dialog shows just the result's name and
    // error.
    const QString retryAfter = request.Header(QStringLiteral("Retry-After"));
    engine::Log::Error(QStringLiteral("%1 - %2 + %3").arg(name, request.error, retryAfter), lcMusic());
    if (showModalWindow) {
        showModalWindow(
            QStringLiteral("Error!"),
            QStringLiteral("Oh no! An error appears to have occured, please try again.\n\n%1 - %2")
                .arg(name, request.error),
            retry ? std::move(retry) : std::function<void()>([] {}), false, QStringLiteral("Retry"), 99);
    }
}

// The last day counts as fresh: with a stored day of 100 and EXPIRY_DAYS at 5, day 105 is still a
// hit and day 106 is not.
bool MusicManager::IsFreshHit(const Saves::PlaylistData& entry, double today) {
    return entry.PlaylistResponse && today <= entry.PlaylistResponseExpiry + EXPIRY_DAYS;
}

// An entry past its days is returned too, so a caller that needs a recent one must also ask
// IsFreshHit.
std::optional<Saves::PlaylistData> MusicManager::CachedHit(const QString& id) const {
    std::optional<Saves::PlaylistData> entry = _services.cache->GetPlaylist(id);
    if (!entry || !entry->PlaylistResponse) return std::nullopt;
    return entry;
}
