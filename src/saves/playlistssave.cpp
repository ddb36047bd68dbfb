/*
 * Caches whole playlists in memory and brings the file into step, at each change or in one
 * scheduled write for several. A load yields a Loading, made on the caller's thread or another,
 * and operations that use the record first take over one still pending. With a scheduler, changes
 * pass from Changed() to WriteChanges() and TakeChanges(), which skips content equal to the last
 * written; the rest goes to the worker or is written in place. A scheduled write that fails marks
 * the cache changed again.
 */
#include "saves/playlistssave.h"

#include "common/utilities.h"
#include "engine/errorboundary.h"
#include "engine/log.h"
#include "saves/backgroundwriter.h"
#include "saves/saveformat.h"

#include <QFile>

namespace Saves {
namespace {

// A string as the file holds it: null and empty are written apart.
bool SameText(const QString& a, const QString& b) {
    return a.isNull() == b.isNull() && a == b;
}

// Whether two lists are the same without building or comparing them track by track: kept from the same
// text, or sharing their data. Anything else counts as a change.
bool SameTracks(const MusicData::TrackList& a, const MusicData::TrackList& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a.has_value()) return true;
    if (a.Source() || b.Source()) return a.Source() == b.Source();
    // Lists that still share one buffer have the same data pointer; empty lists are equal whatever
    // their pointers.
    return a->size() == b->size() && (a->isEmpty() || a->constData() == b->constData());
}

bool SamePlaylist(const MusicData::PlaylistPtr& a, const MusicData::PlaylistPtr& b) {
    if (!a || !b) return !a && !b;
    return SameText(a->id, b->id) && SameText(a->image, b->image) && SameText(a->name, b->name) &&
           SameText(a->description, b->description) && a->official == b->official &&
           SameTracks(a->tracks, b->tracks);
}

bool SameContent(const PlaylistMap& a, const PlaylistMap& b) {
    // The comparison below reads as many entries from b as a has, so the sizes must agree first.
    // Order counts too.
    if (a.Size() != b.Size()) return false;
    return std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.PlaylistResponseExpiry == y.second.PlaylistResponseExpiry &&
               SamePlaylist(x.second.PlaylistResponse, y.second.PlaylistResponse);
    });
}

}  // namespace

PlaylistsSave::PlaylistsSave(SaveHelper helper, QString seedResource)
    : BaseSave(std::move(helper), FILENAME),
      _seedResource(std::move(seedResource)),
      _parser(std::make_shared<Format::Parser>()) {}

PlaylistsSave::~PlaylistsSave() {
    // The reading thread uses this store's helper and parser, so it has to end before they go. Its
    // result is dropped.
    if (_loading.valid()) _loading.wait();
    // Lets the writes given finish: a write that was started is never cut off by the store going.
    _writer.reset();
}

void PlaylistsSave::Load() {
    FinishLoading();
    // A write still under way has to reach the file first, or the old content would be read.
    WaitForWrites();
    Loaded(Read(false));
}

void PlaylistsSave::LoadInBackground() {
    FinishLoading();
    WaitForWrites();
    // The parser is the reading thread's until the load is finished: lists kept by an earlier load, which
    // may still be built meanwhile, keep theirs.
    if (_parser.use_count() > 1) _parser = std::make_shared<Format::Parser>();
    // An exception from the reading thread is kept in the future and thrown where the load is
    // finished.
    _loading = std::async(std::launch::async, [this] { return Read(true); });
}

PlaylistsSave::Loading PlaylistsSave::Read(bool trim) const {
    Loading loading;
    QString warning;
    const std::optional<QByteArray> text = _helper.ReadText(Filename(), &warning);
    // Collected rather than logged here, because this may run on another thread; Loaded() logs the
    // lines on the caller's.
    if (!warning.isEmpty()) loading.lines.emplace_back(QtWarningMsg, warning);
    if (text && Format::Parse(*text, loading.record, Format::TrackReading::OnFirstUse, _parser) ==
                    Format::ParseResult::Parsed) {
        loading.written = true;
    } else {
        loading.record = {};
    }
    // A file that holds an empty cache gets here too, so removing the last playlist brings the
    // built-in ones back at the next load.
    if (loading.record.IsEmpty()) Seed(loading);
    if (trim) _parser->Trim(KEPT_PARSER_BYTES);
    return loading;
}

void PlaylistsSave::Loaded(Loading loading) {
    for (const auto& [type, line] : loading.lines) {
        if (type == QtWarningMsg) {
            engine::Log::Warning(line, lcSaves());
        } else {
            engine::Log::Error(line, lcSaves());
        }
    }
    _record = std::move(loading.record);
    _written.reset();
    if (loading.written) _written = Snapshot();
    // Thrown last, so that a seed whose write failed is still in the record and usable.
    if (loading.error) std::rethrow_exception(loading.error);
}

void PlaylistsSave::FinishLoading() {
    // get() leaves the future invalid, so a load is taken over once, even when Loaded() throws.
    if (_loading.valid()) Loaded(_loading.get());
}

PlaylistMap& PlaylistsSave::Get() {
    FinishLoading();
    return _record;
}

qsizetype PlaylistsSave::Count() {
    FinishLoading();
    return _record.Size();
}

std::optional<PlaylistData> PlaylistsSave::GetPlaylist(const QString& playlistId) {
    FinishLoading();
    const PlaylistData* entry = _record.Find(playlistId);
    if (!entry) return std::nullopt;
    return *entry;
}

void PlaylistsSave::Update(const QString& playlistId, MusicData::PlaylistPtr playlist) {
    FinishLoading();
    PlaylistData* entry = _record.Find(playlistId);
    // An existing id keeps its place in the order. The pointer holds only until the next Insert()
    // or Remove(), which can move entries.
    if (!entry) entry = &_record.Insert(playlistId, PlaylistData{});
    entry->PlaylistResponse = std::move(playlist);
    entry->PlaylistResponseExpiry = Utilities::DaysSinceEpoch();
    Changed();
}

void PlaylistsSave::Remove(const QString& playlistId) {
    FinishLoading();
    _record.Remove(playlistId);
    Changed();
}

void PlaylistsSave::Save() {
    FinishLoading();
    WaitForWrites();
    PlaylistMap content = Snapshot();
    _helper.Save(Filename(), content);
    // Reached only after a successful write; a throw leaves the dirty mark and the last written
    // content as they were.
    _written = std::move(content);
    _dirty = false;
}

void PlaylistsSave::Delete() {
    FinishLoading();
    WaitForWrites();
    BaseSave::Delete();
    // Forgotten so that the next write is not skipped as equal to a file that has been deleted.
    _written.reset();
}

void PlaylistsSave::SetWriteScheduler(WriteScheduler scheduler, WriteThread thread) {
    WaitForWrites();
    _scheduler = std::move(scheduler);
    _thread = thread;
    // A writer once made stays for the store's life; _thread decides whether scheduled writes use
    // it.
    if (thread != WriteThread::Worker || _writer) return;
    _reports = std::make_unique<QObject>();
    _writer = std::make_unique<BackgroundWriter>([reports = _reports.get(), this](std::exception_ptr error) {
        // The store outlives the writer's thread (its destructor joins it) and so the receiver.
        QMetaObject::invokeMethod(
            reports, [this, error] { Failed(error); }, Qt::QueuedConnection);
    });
}

void PlaylistsSave::Changed() {
    if (!_scheduler) {
        Save();
        return;
    }
    _dirty = true;
    // Ten updates in one frame mark the cache ten times but schedule one write.
    if (_scheduled) return;
    _scheduled = true;
    _scheduler([this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired()) return;
        // Cleared before writing, so that a throw does not keep later changes from being
        // scheduled.
        _scheduled = false;
        WriteChanges();
    });
}

void PlaylistsSave::WriteChanges() {
    std::optional<PlaylistMap> content = TakeChanges();
    if (!content) return;
    if (_thread == WriteThread::Worker && _writer) {
        // The job owns its helper and content and does not touch the store's members from the
        // worker.
        _writer->Submit(
            [helper = _helper, content = std::move(*content)] { helper.Save(FILENAME, content); });
        return;
    }
    WriteNow(*content);
}

std::optional<PlaylistMap> PlaylistsSave::TakeChanges() {
    if (!_dirty) return std::nullopt;
    _dirty = false;
    PlaylistMap content = Snapshot();
    // A playlist added and removed again within a frame ends here, with the mark cleared and
    // nothing written.
    if (_written && SameContent(content, *_written)) return std::nullopt;
    // Noted before the write has run, so every path on which it fails must reset _written, or the
    // retry would be skipped as equal.
    _written = content;
    return content;
}

void PlaylistsSave::WriteNow(const PlaylistMap& content) {
    try {
        _helper.Save(Filename(), content);
    } catch (...) {
        // Tried again with the next change or flush.
        _dirty = true;
        _written.reset();
        throw;
    }
}

void PlaylistsSave::Failed(std::exception_ptr error) {
    _dirty = true;
    _written.reset();
    // No write is scheduled here. The error is thrown inside scheduled work, where a write in
    // place would have thrown it.
    engine::Guard("writing the playlist cache", nullptr, [&] {
        if (!_scheduler) std::rethrow_exception(error);
        _scheduler([error] { std::rethrow_exception(error); });
    });
}

void PlaylistsSave::Flush() {
    FinishLoading();
    if (_writer) {
        _writer->Wait();
        // The failure report may still wait in the event queue, so the writer is asked directly;
        // the retry then runs on this thread.
        if (_writer->LastFailed()) {
            _dirty = true;
            _written.reset();
        }
    }
    if (std::optional<PlaylistMap> content = TakeChanges()) WriteNow(*content);
}

PlaylistMap PlaylistsSave::Snapshot() const {
    // Copying the map copies only pointers. Without playlists of its own, a snapshot would follow
    // later changes made in place, and the comparison with _written would miss them.
    PlaylistMap copy = _record;
    for (auto& [id, entry] : copy) {
        if (entry.PlaylistResponse)
            entry.PlaylistResponse = std::make_shared<MusicData::Playlist>(*entry.PlaylistResponse);
    }
    return copy;
}

void PlaylistsSave::WaitForWrites() {
    if (_writer) _writer->Wait();
}

void PlaylistsSave::Seed(Loading& loading) const {
    QFile resource(_seedResource);
    if (!resource.exists()) return;
    if (!resource.open(QIODevice::ReadOnly)) {
        loading.lines.emplace_back(QtCriticalMsg, QStringLiteral("Could not open the built-in playlists: ") +
                                                      resource.errorString());
        return;
    }
    PlaylistMap seed;
    switch (Format::Parse(resource.readAll(), seed, Format::TrackReading::OnFirstUse, _parser)) {
        case Format::ParseResult::Null:
            seed = {};
            break;
        case Format::ParseResult::Unreadable:
            loading.lines.emplace_back(QtCriticalMsg,
                                       QStringLiteral("The built-in playlists are not a playlist cache"));
            return;
        case Format::ParseResult::Parsed:
            break;
    }
    const double today = Utilities::DaysSinceEpoch();
    // The day numbers in the seed are replaced, so its playlists count as stored today.
    for (auto& [id, entry] : seed) entry.PlaylistResponseExpiry = today;
    loading.record = std::move(seed);
    // At once, also when the file is read on another thread: a first start leaves the cache on disk.
    try {
        _helper.Save(Filename(), loading.record);
        loading.written = true;
    } catch (...) {
        loading.written = false;
        // Kept rather than thrown, so that Loaded() can take over the seed first.
        loading.error = std::current_exception();
    }
}

}  // namespace Saves
