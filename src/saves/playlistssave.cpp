#include "saves/playlistssave.h"

#include "common/utilities.h"
#include "engine/log.h"
#include "saves/saveformat.h"

#include <QFile>

namespace Saves {

PlaylistsSave::PlaylistsSave(SaveHelper helper, QString seedResource)
    : BaseSave(std::move(helper), FILENAME),
      _seedResource(std::move(seedResource)),
      _parser(std::make_shared<Format::Parser>()) {}

void PlaylistsSave::Load() {
    _record = _helper.Load<PlaylistMap>(Filename(), Format::TrackReading::OnFirstUse, _parser);
    if (_record.IsEmpty()) Seed();
}

std::optional<PlaylistData> PlaylistsSave::GetPlaylist(const QString& playlistId) {
    const PlaylistData* entry = _record.Find(playlistId);
    if (!entry) return std::nullopt;
    return *entry;
}

void PlaylistsSave::Update(const QString& playlistId, MusicData::PlaylistPtr playlist) {
    PlaylistData* entry = _record.Find(playlistId);
    if (!entry) entry = &_record.Insert(playlistId, PlaylistData{});
    entry->PlaylistResponse = std::move(playlist);
    entry->PlaylistResponseExpiry = Utilities::DaysSinceEpoch();
    Changed();
}

void PlaylistsSave::Remove(const QString& playlistId) {
    _record.Remove(playlistId);
    Changed();
}

void PlaylistsSave::Changed() {
    if (!_scheduler) {
        Save();
        return;
    }
    _dirty = true;
    if (_scheduled) return;
    _scheduled = true;
    _scheduler([this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired()) return;
        _scheduled = false;
        Flush();
    });
}

void PlaylistsSave::Flush() {
    if (!_dirty) return;
    Save();
    // Only once written: a failed write is tried again with the next change or flush.
    _dirty = false;
}

void PlaylistsSave::Seed() {
    QFile resource(_seedResource);
    if (!resource.exists()) return;
    if (!resource.open(QIODevice::ReadOnly)) {
        engine::Log::Error(QStringLiteral("Could not open the built-in playlists: ") + resource.errorString(),
                           lcSaves());
        return;
    }
    PlaylistMap seed;
    switch (Format::Parse(resource.readAll(), seed, Format::TrackReading::OnFirstUse, _parser)) {
        case Format::ParseResult::Null:
            seed = {};
            break;
        case Format::ParseResult::Unreadable:
            engine::Log::Error(QStringLiteral("The built-in playlists are not a playlist cache"), lcSaves());
            return;
        case Format::ParseResult::Parsed:
            break;
    }
    const double today = Utilities::DaysSinceEpoch();
    for (auto& [id, entry] : seed) entry.PlaylistResponseExpiry = today;
    _record = std::move(seed);
    Save();
}

}  // namespace Saves
