// Folding runs for every track name and artist of a playlist on each keystroke of the answer box.
#include "common/stringextensions.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Names and artists as playlists hold them (a name and an artist per track): mostly ASCII, some accented,
// a few in other scripts, typographic quotes and dashes.
QStringList TrackNamesAndArtists(qsizetype tracks) {
    const QStringList titles = {
        QStringLiteral("Don\u2019t Stop Me Now"),
        QStringLiteral("Se\u00F1orita"),
        QStringLiteral("D\u00E9j\u00E0 Vu"),
        QStringLiteral("Blinding Lights"),
        QStringLiteral("Bohemian Rhapsody"),
        QStringLiteral("Smells Like Teen Spirit"),
        QStringLiteral("Hej Sokoly"),
        QStringLiteral("Caf\u00E9 del Mar"),
        QStringLiteral("J\u00F3ga"),
        QStringLiteral("Dancing Queen"),
        QStringLiteral("La Vie en rose"),
        QStringLiteral("\u00DCber den Wolken"),
        QStringLiteral("Bailando"),
        QStringLiteral("99 Luftballons"),
        QStringLiteral("\u041A\u0443\u043A\u043B\u0430 \u043A\u043E\u043B\u0434\u0443\u043D\u0430"),
        QStringLiteral("\u7D05\u84EE\u83EF"),
        QStringLiteral("Mr. Brightside"),
        QStringLiteral("Levitating"),
        QStringLiteral("Heroes"),
        QStringLiteral("Rolling in the Deep"),
        QStringLiteral("Desperado"),
        QStringLiteral("Crazy in Love"),
        QStringLiteral("Halo"),
        QStringLiteral("Uptown Funk"),
        QStringLiteral("Hallelujah"),
        QStringLiteral("Ni\u00F1a Bonita"),
        QStringLiteral("A\u00E7a\u00ED"),
        QStringLiteral("Take On Me"),
        QStringLiteral("Wonderwall"),
        QStringLiteral("Sweet Child O\u2019 Mine"),
        QStringLiteral("Hyperballad"),
        QStringLiteral("Pok\u00E9mon Theme"),
        QStringLiteral("Clocks"),
        QStringLiteral("Hotel California"),
        QStringLiteral("Billie Jean"),
        QStringLiteral("Fl\u00F6ten\u00FChr"),
        QStringLiteral("Waterloo"),
        QStringLiteral("\u00C7a plane pour moi"),
        QStringLiteral("Stairway to Heaven"),
        QStringLiteral("Despacito"),
        QStringLiteral("Shape of You"),
        QStringLiteral("Bad Guy"),
        QStringLiteral("Toxic"),
        QStringLiteral("\uFF2C\uFF4F\uFF56\uFF45 Song"),
        QStringLiteral("Africa"),
        QStringLiteral("Jolene"),
        QStringLiteral("Respect"),
        QStringLiteral("Imagine"),
        QStringLiteral("Losing My Religion"),
        QStringLiteral("Sm\u00E5 grodorna"),
    };
    // The empty first entry leaves the first 50 names as bare titles; each later suffix then
    // covers the next 50.
    const QStringList suffixes = {
        QString(),
        QStringLiteral(" - Remastered 2011"),
        QStringLiteral(" (Live)"),
        QStringLiteral(" (feat. Ros\u00EDa)"),
        QStringLiteral(" \u2014 Radio Edit"),
    };
    // The 48 artists share no factor with the step of 7 used below, so the walk reaches every one
    // before any comes round again. With 49 entries the same step would visit just 7 of them.
    const QStringList artists = {
        QStringLiteral("Queen"),
        QStringLiteral("Shawn Mendes, Camila Cabello"),
        QStringLiteral("Beyonc\u00E9"),
        QStringLiteral("The Weeknd"),
        QStringLiteral("Nirvana"),
        QStringLiteral("Sigur R\u00F3s"),
        QStringLiteral("Bj\u00F6rk"),
        QStringLiteral("ABBA"),
        QStringLiteral("\u00C9dith Piaf"),
        QStringLiteral("Reinhard Mey"),
        QStringLiteral("Enrique Iglesias"),
        QStringLiteral("Nena"),
        QStringLiteral("\u041A\u0438\u043D\u043E"),
        QStringLiteral("LiSA"),
        QStringLiteral("The Killers"),
        QStringLiteral("Dua Lipa"),
        QStringLiteral("David Bowie"),
        QStringLiteral("Adele"),
        QStringLiteral("Eagles"),
        QStringLiteral("Jay-Z & Beyonc\u00E9"),
        QStringLiteral("Mark Ronson"),
        QStringLiteral("Leonard Cohen"),
        QStringLiteral("Mot\u00F6rhead"),
        QStringLiteral("M\u00E5neskin"),
        QStringLiteral("a-ha"),
        QStringLiteral("Oasis"),
        QStringLiteral("Guns N\u2019 Roses"),
        QStringLiteral("Ros\u00EDa"),
        QStringLiteral("Coldplay"),
        QStringLiteral("Michael Jackson"),
        QStringLiteral("Plastic Bertrand"),
        QStringLiteral("Led Zeppelin"),
        QStringLiteral("Luis Fonsi"),
        QStringLiteral("Ed Sheeran"),
        QStringLiteral("Billie Eilish"),
        QStringLiteral("Britney Spears"),
        QStringLiteral("Toto"),
        QStringLiteral("Dolly Parton"),
        QStringLiteral("Aretha Franklin"),
        QStringLiteral("John Lennon"),
        QStringLiteral("R.E.M."),
        QStringLiteral("Kraftwerk"),
        QStringLiteral("Mariza"),
        QStringLiteral("Caetano Veloso"),
        QStringLiteral("Jos\u00E9 Gonz\u00E1lez"),
        QStringLiteral("Zo\u00EB Keating"),
        QStringLiteral("Ol\u00E9 Brothers"),
        QStringLiteral("C\u00E9line Dion"),
    };
    QStringList strings;
    // Each round adds one name and one artist, so the list ends at exactly 2 * tracks strings, in
    // alternating order; a count of zero gives an empty list.
    for (int i = 0; strings.size() < 2 * tracks; ++i) {
        // The suffix moves on once per full pass over the titles. Track 53 takes title 3 (53 % 50)
        // with suffix 1 (53 / 50), and artist 35 (371 % 48). Names start again after 250 tracks,
        // pairs of name and artist after 6,000.
        strings.append(titles[i % titles.size()] + suffixes[(i / titles.size()) % suffixes.size()]);
        strings.append(artists[(i * 7) % artists.size()]);
    }
    return strings;
}

// Takes a finished list, so building the strings stays out of the timing. One iteration folds the
// whole list, which makes the reported time that of a full pass and not of one string.
void FoldAll(benchmark::State& state, const QStringList& strings) {
    for (auto _ : state) {
        for (const QString& text : strings) benchmark::DoNotOptimize(StringExtensions::FoldToASCII(text));
    }
    state.SetItemsProcessed(state.iterations() * strings.size());
    // The rate is strings times iterations over the elapsed time, and kInvert turns it into
    // seconds per string: a pass of 1 ms over 500 strings shows as 2 microseconds. This figure can
    // be compared between the two list sizes, unlike the time of a pass.
    state.counters["per_string"] =
        benchmark::Counter(static_cast<double>(strings.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FoldToASCII_TrackNamesAndArtists(benchmark::State& state) {
    // 250 tracks make 500 strings and use each pairing of title and suffix exactly once.
    FoldAll(state, TrackNamesAndArtists(250));
}
BENCHMARK(BM_FoldToASCII_TrackNamesAndArtists);

// Every name and artist of a 10,000-track catalogue.
void BM_FoldToASCII_Catalogue(benchmark::State& state) {
    // 20,000 strings, 40 times the smaller list, so the time of a pass grows with it while
    // per_string should stay close if folding costs the same per string at both sizes.
    FoldAll(state, TrackNamesAndArtists(10000));
}
BENCHMARK(BM_FoldToASCII_Catalogue);

}  // namespace

BENCHMARK_MAIN();
