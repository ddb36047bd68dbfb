// The answer search runs on every keystroke of the answer box, over the whole playlist.
#include "game/answersearch.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A large playlist as a catalogue gives it: two-word titles, some with a version suffix, and one to three
// artists per track, mostly ASCII with some accents and typographic punctuation.
QList<MusicData::Track> Catalogue(int size) {
    const QStringList firstWords = {
        QStringLiteral("Midnight"), QStringLiteral("Golden"),   QStringLiteral("Caf\u00E9"),
        QStringLiteral("Broken"),   QStringLiteral("Electric"), QStringLiteral("Se\u00F1orita"),
        QStringLiteral("Summer"),   QStringLiteral("Lonely"),   QStringLiteral("D\u00E9j\u00E0"),
        QStringLiteral("Wild"),     QStringLiteral("Silent"),   QStringLiteral("\u00DCber"),
        QStringLiteral("Crazy"),    QStringLiteral("Sweet"),    QStringLiteral("Don\u2019t"),
        QStringLiteral("Blue"),     QStringLiteral("Velvet"),   QStringLiteral("Little"),
        QStringLiteral("Dancing"),  QStringLiteral("Burning"),  QStringLiteral("Ni\u00F1a"),
        QStringLiteral("Paper"),    QStringLiteral("Neon"),     QStringLiteral("Fl\u00F6ten"),
        QStringLiteral("Rolling"),  QStringLiteral("Heavy"),    QStringLiteral("Sm\u00E5"),
        QStringLiteral("Last"),     QStringLiteral("Cold"),     QStringLiteral("Mr."),
    };
    const QStringList secondWords = {
        QStringLiteral("Heart"), QStringLiteral("Lights"),      QStringLiteral("Vu"),
        QStringLiteral("River"), QStringLiteral("Dreams"),      QStringLiteral("Bonita"),
        QStringLiteral("Love"),  QStringLiteral("Road"),        QStringLiteral("Wolken"),
        QStringLiteral("Fire"),  QStringLiteral("Queen"),       QStringLiteral("del Mar"),
        QStringLiteral("Stop"),  QStringLiteral("Child"),       QStringLiteral("Ros\u00E9"),
        QStringLiteral("Moon"),  QStringLiteral("Underground"), QStringLiteral("Grodorna"),
        QStringLiteral("Rain"),  QStringLiteral("Sky"),         QStringLiteral("Ca\u00E7\u00E3o"),
        QStringLiteral("City"),  QStringLiteral("Nights"),      QStringLiteral("Brightside"),
        QStringLiteral("Dance"), QStringLiteral("Stone"),       QStringLiteral("Stra\u00DFe"),
        QStringLiteral("Train"), QStringLiteral("Song"),        QStringLiteral("Mountain"),
    };
    // Three of the seven entries are empty, so about 43% of the names carry no suffix; repeating
    // an entry is how its odds are raised.
    const QStringList suffixes = {
        QString(),
        QString(),
        QString(),
        QStringLiteral(" - Remastered 2011"),
        QStringLiteral(" (Live)"),
        QStringLiteral(" (feat. Ros\u00EDa)"),
        QStringLiteral(" \u2014 Radio Edit"),
    };
    const QStringList firstNames = {
        QStringLiteral("Ana"),      QStringLiteral("Jos\u00E9"),   QStringLiteral("Beyonc\u00E9"),
        QStringLiteral("David"),    QStringLiteral("Bj\u00F6rk"),  QStringLiteral("Leonard"),
        QStringLiteral("Dolly"),    QStringLiteral("C\u00E9line"), QStringLiteral("Mark"),
        QStringLiteral("Billie"),   QStringLiteral("Zo\u00EB"),    QStringLiteral("Ed"),
        QStringLiteral("Aretha"),   QStringLiteral("\u00C9dith"),  QStringLiteral("Luis"),
        QStringLiteral("Dua"),      QStringLiteral("Caetano"),     QStringLiteral("Sigur"),
        QStringLiteral("Reinhard"), QStringLiteral("Mariza"),
    };
    const QStringList lastNames = {
        QStringLiteral("Lux"),
        QStringLiteral("Gonz\u00E1lez"),
        QStringLiteral("Knowles"),
        QStringLiteral("Bowie"),
        QStringLiteral("Gu\u00F0mundsd\u00F3ttir"),
        QStringLiteral("Cohen"),
        QStringLiteral("Parton"),
        QStringLiteral("Dion"),
        QStringLiteral("Ronson"),
        QStringLiteral("Eilish"),
        QStringLiteral("Keating"),
        QStringLiteral("Sheeran"),
        QStringLiteral("Franklin"),
        QStringLiteral("Piaf"),
        QStringLiteral("Fonsi"),
        QStringLiteral("Lipa"),
        QStringLiteral("Veloso"),
        QStringLiteral("R\u00F3s"),
        QStringLiteral("Mey"),
        QStringLiteral("O\u2019Brien"),
    };

    // The fixed seed gives the same catalogue on every run of one build. The standard fixes the
    // generator's numbers but not how uniform_int_distribution maps them, so another standard
    // library may build different tracks and find a different number of matches.
    std::mt19937 random(7);
    // Captured by reference, so that every draw advances the one generator. The distribution
    // includes both ends, hence size() - 1, and the list must not be empty.
    auto pick = [&random](const QStringList& list) {
        return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random)];
    };
    QList<MusicData::Track> tracks;
    tracks.reserve(size);
    for (int i = 0; i < size; ++i) {
        MusicData::Track track;
        track.name = pick(firstWords) + QLatin1Char(' ') + pick(secondWords) + pick(suffixes);
        QStringList artists;
        // The count is drawn once, when the loop starts: one to three artists, two on average, or
        // about 20,000 over 10,000 tracks. Names are drawn independently, so a track can list the
        // same artist twice.
        for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n) {
            artists.append(pick(firstNames) + QLatin1Char(' ') + pick(lastNames));
        }
        track.artists = artists;
        tracks.append(track);
    }
    return tracks;
}

const QList<MusicData::Track>& Tracks() {
    // Built on the first call and kept until the program ends, so the index and the direct search
    // work on the very same tracks and their figures can be set side by side.
    static const QList<MusicData::Track> tracks = Catalogue(10000);
    return tracks;
}

// Matches a few tracks of the catalogue, far fewer than the limit, so no search stops early.
const QString QUERY = QStringLiteral("velvet moon keating");
// The query's words come from the lists above: one title in 900 is Velvet Moon (30 first words
// times 30 second words), about 11 in 10,000 tracks, and roughly a tenth of those list a Keating.
// Changing those lists, the seed or the catalogue's size changes how many tracks match.
constexpr int LIMIT = 50;

void BM_IndexConstruction(benchmark::State& state) {
    // The index is a temporary, so each iteration pays for destroying it as well as for building
    // it.
    for (auto _ : state) benchmark::DoNotOptimize(game::TrackSearchIndex(Tracks()));
}
BENCHMARK(BM_IndexConstruction)->Unit(benchmark::kMillisecond);

void BM_Keystroke_Index(benchmark::State& state) {
    // Built once, ahead of the loop, so the figure is the search alone; BM_IndexConstruction gives
    // the cost left out here.
    const game::TrackSearchIndex index(Tracks());
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<qsizetype> result = index.Search(QUERY, LIMIT);
        found = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    // The number of matches in the last iteration. The direct search reports the same counter for
    // the same tracks, query and limit, so differing values mean that the two searches disagree.
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Keystroke_Index)->Unit(benchmark::kMillisecond);

// The same keystroke with no index prepared. The construction time divided by what the index saves
// per keystroke tells after how many keystrokes it has paid for itself.
void BM_Keystroke_Direct(benchmark::State& state) {
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<qsizetype> result = game::SearchTracksDirect(Tracks(), QUERY, LIMIT);
        found = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Keystroke_Direct)->Unit(benchmark::kMillisecond);

// Typing the query one character at a time: short prefixes match many tracks and stop at the limit.
template <typename Search>
void TypeQuery(benchmark::State& state, Search search) {
    for (auto _ : state) {
        // The query has 19 characters, so one iteration makes 19 searches, from "v" to the whole
        // text. Lengths 7 and 12 end in a space, as they do while a user types.
        for (qsizetype length = 1; length <= QUERY.size(); ++length) {
            // The result is a temporary, and its data pointer is valid until the end of this
            // statement, so it has to be consumed here.
            benchmark::DoNotOptimize(search(QUERY.first(length)).data());
        }
    }
    // The time column covers all 19 searches; this counter divides it down, so an iteration of 3.8
    // ms shows as 0.2 ms per keystroke. It is an average over cheap and costly prefixes alike.
    state.counters["per_keystroke"] =
        benchmark::Counter(static_cast<double>(QUERY.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Typing_Index(benchmark::State& state) {
    const game::TrackSearchIndex index(Tracks());
    // Capturing the index by reference is enough, because TypeQuery runs every search before it
    // returns.
    TypeQuery(state, [&index](const QString& typed) { return index.Search(typed, LIMIT); });
}
BENCHMARK(BM_Typing_Index)->Unit(benchmark::kMillisecond);

void BM_Typing_Direct(benchmark::State& state) {
    TypeQuery(state, [](const QString& typed) { return game::SearchTracksDirect(Tracks(), typed, LIMIT); });
}
BENCHMARK(BM_Typing_Direct)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
