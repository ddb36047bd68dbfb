// The playlist cache is written whole on every fetch: 50 playlists of 500 tracks, about 10 MB. Each hot path
// runs beside its anchor: a store's time on the calling thread beside the bare serialise of the same records
// (ours and simdjson's), the load beside simdjson's parse of the same bytes with a parser kept warm.
#include "engine/clock.h"
#include "saves/playlistssave.h"
#include "saves/saveformat.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int PLAYLISTS = 50;
constexpr int TRACKS = 500;

MusicData::PlaylistPtr MakePlaylist(int p) {
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = QStringLiteral("pl.u-%1bcdefghijklmnopqrstuv").arg(p, 4, 10, QLatin1Char('0'));
    playlist->image =
        QStringLiteral("https://is1-ssl.mzstatic.com/image/thumb/Features/v4/%1/{w}x{h}SC.jpg").arg(p);
    playlist->name = QStringLiteral("Caf\u00e9 Hits %1").arg(p);
    playlist->description = QStringLiteral("The songs everyone is playing right now, updated every Friday.");
    playlist->official = true;
    QList<MusicData::Track> tracks;
    tracks.reserve(TRACKS);
    for (int t = 0; t < TRACKS; ++t) {
        MusicData::Track track;
        const QString id = QString::number(1400000000 + p * TRACKS + t);
        track.image = QStringLiteral(
                          "https://is1-ssl.mzstatic.com/image/thumb/Music116/v4/"
                          "abcdef01-2345-6789-abcd-ef01234567%1/{w}x{h}bb.jpg")
                          .arg(t % 100, 2, 10, QLatin1Char('0'));
        track.artists = QStringList{QStringLiteral("Artist %1").arg(t), QStringLiteral("Feat. S\u00f8ren")};
        track.external_url = QStringLiteral("https://music.apple.com/us/album/song-title/1500000000?i=") + id;
        track.id = id;
        track.name = QStringLiteral("Song Title Number %1").arg(t);
        track.preview_url =
            QStringLiteral(
                "https://audio-ssl.itunes.apple.com/itunes-assets/AudioPreview116/v4/12/34/56/"
                "mzaf_%1.plus.aac.p.m4a")
                .arg(id);
        tracks.append(std::move(track));
    }
    playlist->tracks = std::move(tracks);
    return playlist;
}

struct Cache {
    Cache() : helper(dir.path()), playlists(helper, QStringLiteral(":/none")) {
        for (int p = 0; p < PLAYLISTS; ++p) {
            auto playlist = MakePlaylist(p);
            playlists.Update(playlist->id, playlist);
        }
        size = QFile(helper.FullPath(Saves::PlaylistsSave::FILENAME)).size();
    }

    // The cache's age check reads the day; pinned so every run measures the same path.
    struct PinnedClock {
        PinnedClock() { engine::Clock::Set(QDate(2025, 3, 7)); }
        ~PinnedClock() { engine::Clock::Reset(); }
    } clock;
    QTemporaryDir dir;
    Saves::SaveHelper helper;
    Saves::PlaylistsSave playlists;
    qint64 size = 0;
};

Cache& SharedCache() {
    static Cache cache;
    return cache;
}

// One fetched playlist stored in the full cache, as the app stores it: the change, then the end of the frame,
// which hands what the cache holds to the worker (Arg 1) or writes it there and then (Arg 0, the write on
// the frame's thread). Only the calling thread's time counts: the worker's write runs outside the timing.
void BM_PlaylistCacheStore(benchmark::State& state) {
    Cache& cache = SharedCache();
    const bool worker = state.range(0) != 0;
    Saves::PlaylistsSave store(cache.helper, QStringLiteral(":/none"));
    store.Load();
    std::vector<std::function<void()>> frame;
    store.SetWriteScheduler(
        [&](std::function<void()> work) { frame.push_back(std::move(work)); },
        worker ? Saves::PlaylistsSave::WriteThread::Worker : Saves::PlaylistsSave::WriteThread::Scheduler);
    // As fetched: a playlist of its own with tracks of its own (nothing shared with what the cache holds),
    // each time another one, made outside the timing.
    const MusicData::PlaylistPtr fetched[] = {MakePlaylist(PLAYLISTS), MakePlaylist(PLAYLISTS + 1)};
    auto fresh = [&](int i) {
        auto playlist = std::make_shared<MusicData::Playlist>(*fetched[i % 2]);
        playlist->tracks->detach();
        return playlist;
    };
    int i = 0;
    MusicData::PlaylistPtr next = fresh(i);
    for (auto _ : state) {
        store.Update(next->id, next);
        for (auto& work : std::exchange(frame, {})) work();
        state.PauseTiming();
        store.Flush();
        next = fresh(++i);
        state.ResumeTiming();
    }
    state.SetLabel(worker ? "written on the worker" : "written on the calling thread");
}
// A fixed count: each store waits, untimed, for its write to finish before the next.
BENCHMARK(BM_PlaylistCacheStore)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlaylistCacheSave(benchmark::State& state) {
    Cache& cache = SharedCache();
    for (auto _ : state) cache.playlists.Save();
    state.SetBytesProcessed(state.iterations() * cache.size);
    state.counters["file_MB"] = static_cast<double>(cache.size) / 1e6;
}
BENCHMARK(BM_PlaylistCacheSave)->Unit(benchmark::kMillisecond);

void BM_PlaylistCacheLoad(benchmark::State& state) {
    Cache& cache = SharedCache();
    Saves::PlaylistsSave loaded(cache.helper, QStringLiteral(":/none"));
    for (auto _ : state) {
        loaded.Load();
        benchmark::DoNotOptimize(loaded.Count());
    }
    if (loaded.Count() != PLAYLISTS) state.SkipWithError("the cache did not read back");
    state.SetBytesProcessed(state.iterations() * cache.size);
}
BENCHMARK(BM_PlaylistCacheLoad)->Unit(benchmark::kMillisecond);

// A load followed by every playlist's tracks: what a start costs when the whole cache is used at once.
void BM_PlaylistCacheLoadAndBuildAll(benchmark::State& state) {
    Cache& cache = SharedCache();
    Saves::PlaylistsSave loaded(cache.helper, QStringLiteral(":/none"));
    for (auto _ : state) {
        loaded.Load();
        qsizetype tracks = 0;
        for (const auto& [id, entry] : loaded.Get()) tracks += entry.PlaylistResponse->tracks->size();
        benchmark::DoNotOptimize(tracks);
    }
    state.SetBytesProcessed(state.iterations() * cache.size);
}
BENCHMARK(BM_PlaylistCacheLoadAndBuildAll)->Unit(benchmark::kMillisecond);

// The same without the disk: text only, from records built (the anchor of a store).
void BM_PlaylistCacheSerialise(benchmark::State& state) {
    Cache& cache = SharedCache();
    for (auto _ : state) benchmark::DoNotOptimize(Saves::Format::Serialise(cache.playlists.Get()));
    state.SetBytesProcessed(state.iterations() * cache.size);
}
BENCHMARK(BM_PlaylistCacheSerialise)->Unit(benchmark::kMillisecond);

// simdjson's own writer of the same records, from its parsed tree: the other anchor of a store.
void BM_PlaylistCacheSimdjsonSerialise(benchmark::State& state) {
    Cache& cache = SharedCache();
    const QByteArray text = Saves::Format::Serialise(cache.playlists.Get());
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (parser.parse(text.constData(), static_cast<std::size_t>(text.size())).get(document)) {
        state.SkipWithError("not JSON");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(simdjson::minify(document));
    state.SetBytesProcessed(state.iterations() * cache.size);
}
BENCHMARK(BM_PlaylistCacheSimdjsonSerialise)->Unit(benchmark::kMillisecond);

void BM_PlaylistCacheParse(benchmark::State& state) {
    Cache& cache = SharedCache();
    const QByteArray text = Saves::Format::Serialise(cache.playlists.Get());
    for (auto _ : state) {
        Saves::PlaylistMap map;
        benchmark::DoNotOptimize(Saves::Format::Parse(text, map));
    }
    state.SetBytesProcessed(state.iterations() * cache.size);
}
BENCHMARK(BM_PlaylistCacheParse)->Unit(benchmark::kMillisecond);

// The floor for a load: simdjson's bare parse of the same bytes, nothing built from it. Arg 0: a parser made
// for each parse; 1: one parser kept warm (the anchor of a load); 2: kept warm, and the text read with the
// room the parser wants behind it, so that it is parsed in place (as the cache's load reads it).
void BM_PlaylistCacheBareParse(benchmark::State& state) {
    Cache& cache = SharedCache();
    const QByteArray written = Saves::Format::Serialise(cache.playlists.Get());
    QByteArray text(written.size() + Saves::Format::PARSE_PADDING, ' ');
    text.truncate(written.size());
    std::memcpy(text.data(), written.constData(), static_cast<std::size_t>(written.size()));
    const bool warm = state.range(0) != 0;
    const bool inPlace = state.range(0) == 2;
    simdjson::dom::parser kept;
    for (auto _ : state) {
        simdjson::dom::parser fresh;
        simdjson::dom::parser& parser = warm ? kept : fresh;
        simdjson::dom::element document;
        if (parser.parse(text.constData(), static_cast<std::size_t>(text.size()), !inPlace).get(document)) {
            state.SkipWithError("not JSON");
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * cache.size);
    state.SetLabel(std::string(simdjson::get_active_implementation()->name()) +
                   (inPlace ? ", warm parser, in place"
                    : warm  ? ", warm parser"
                            : ""));
}
BENCHMARK(BM_PlaylistCacheBareParse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A records file of many entries: the load must stay linear.
void BM_RecordsLoad(benchmark::State& state) {
    Saves::RecordMap many;
    for (int i = 0; i < state.range(0); ++i)
        many.Insert(QStringLiteral("pl.%1").arg(i), Saves::RecordData(i % 7));
    const QByteArray text = Saves::Format::Serialise(many);
    for (auto _ : state) {
        Saves::RecordMap read;
        benchmark::DoNotOptimize(Saves::Format::Parse(text, read));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RecordsLoad)
    ->RangeMultiplier(4)
    ->Range(10000, 160000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
