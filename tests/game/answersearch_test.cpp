#include "game/answersearch.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <random>

using game::SearchTracksDirect;
using game::TrackSearchIndex;
using MusicData::Track;

namespace {

Track MakeTrack(const QString& name, std::optional<QStringList> artists) {
    Track track;
    track.name = name;
    track.artists = std::move(artists);
    return track;
}

std::vector<qsizetype> Range(qsizetype first, qsizetype count) {
    std::vector<qsizetype> indices(count);
    std::iota(indices.begin(), indices.end(), first);
    return indices;
}

QString Hex(const QString& text) {
    QString hex;
    for (QChar unit : text) hex += QStringLiteral("%1 ").arg(unit.unicode(), 4, 16, QLatin1Char('0'));
    return hex.trimmed();
}

const QList<Track>& SmallPlaylist() {
    static const QList<Track> tracks = {
        MakeTrack(QStringLiteral("Skyline"), QStringList{QStringLiteral("Ana Lux")}),
        MakeTrack(QStringLiteral("Halo"), QStringList{QStringLiteral("Beyonc\u00E9")}),
        MakeTrack(QStringLiteral("Thunderstruck"), QStringList{QStringLiteral("AC/DC")}),
        MakeTrack(QStringLiteral("Sky"), QStringList{QStringLiteral("Line Up"), QStringLiteral("Lux")}),
        MakeTrack(QStringLiteral("Don\u2019t Stop Me Now"), QStringList{QStringLiteral("Queen")}),
        MakeTrack(QStringLiteral("D\u00E9j\u00E0 Vu"), std::nullopt),
        MakeTrack(QStringLiteral("Mr. Brightside"), QStringList{QStringLiteral("The Killers")}),
        MakeTrack(QStringLiteral("\uFF2C\uFF2F\uFF36\uFF25 Song"), QStringList{}),
        MakeTrack(QStringLiteral("C++ Blues"), QStringList{QStringLiteral("$ign ~ Co")}),
        // A dotted capital I lower-cases to i and a combining dot; small capitals fold to capitals.
        MakeTrack(QStringLiteral("\u0130stanbul"),
                  QStringList{QStringLiteral("\u1D00\u0299\u0299\u1D00 Tribute")}),
        // A fraction slash is a symbol, so it stays and folds to a slash.
        MakeTrack(QStringLiteral("Fraction"), QStringList{QStringLiteral("AC\u2044DC")}),
    };
    return tracks;
}

// 120 tracks, every one but each third a "Night Song".
const QList<Track>& LongPlaylist() {
    static const QList<Track> tracks = [] {
        QList<Track> list;
        for (int i = 0; i < 120; ++i) {
            list.append(i % 3 == 0
                            ? MakeTrack(QStringLiteral("Day %1").arg(i), QStringList{QStringLiteral("Sun")})
                            : MakeTrack(QStringLiteral("Night Song %1").arg(i), std::nullopt));
        }
        return list;
    }();
    return tracks;
}

std::vector<qsizetype> NightSongs(qsizetype count) {
    std::vector<qsizetype> indices;
    for (qsizetype i = 0; i < 120 && qsizetype(indices.size()) < count; ++i) {
        if (i % 3 != 0) indices.push_back(i);
    }
    return indices;
}

std::vector<qsizetype> Days() {
    std::vector<qsizetype> indices;
    for (qsizetype i = 0; i < 120; i += 3) indices.push_back(i);
    return indices;
}

struct SearchCase {
    const char* what;
    const QList<Track>& tracks;
    QString query;
    int limit;
    std::vector<qsizetype> expected;
};

}  // namespace

TEST(AnswerSearch, FindsTheTracksWhoseEntriesHoldEveryTerm) {
    const std::vector<SearchCase> cases = {
        {"accents fold", SmallPlaylist(), QStringLiteral("beyonce"), 50, {1}},
        {"case and accents", SmallPlaylist(), QStringLiteral("BEYONC\u00C9"), 50, {1}},
        {"punctuation goes", SmallPlaylist(), QStringLiteral("AC/DC"), 50, {2}},
        {"terms in one entry", SmallPlaylist(), QStringLiteral("ac dc"), 50, {2, 10}},
        {"blank runs are one blank", SmallPlaylist(), QStringLiteral("sky  line"), 50, {0, 3}},
        {"terms in different fields", SmallPlaylist(), QStringLiteral("lux sky"), 50, {0, 3}},
        {"no term across entries", SmallPlaylist(), QStringLiteral("skyline"), 50, {0}},
        {"no term across entries of a track", SmallPlaylist(), QStringLiteral("upLux"), 50, {}},
        {"apostrophes go", SmallPlaylist(), QStringLiteral("don't stop"), 50, {4}},
        {"curly apostrophes go", SmallPlaylist(), QStringLiteral("DON\u2019T"), 50, {4}},
        {"full stop goes", SmallPlaylist(), QStringLiteral("mr. bright"), 50, {6}},
        {"no-break space separates", SmallPlaylist(), QStringLiteral("deja\u00A0vu"), 50, {5}},
        {"ideographic space separates", SmallPlaylist(), QStringLiteral("vu\u3000deja"), 50, {5}},
        {"full-width letters fold", SmallPlaylist(), QStringLiteral("love so"), 50, {7}},
        {"symbols stay", SmallPlaylist(), QStringLiteral("c++"), 50, {8}},
        {"symbols must match", SmallPlaylist(), QStringLiteral("sign"), 50, {}},
        {"tilde stays", SmallPlaylist(), QStringLiteral("$ign ~"), 50, {8}},
        {"dotted capital keeps its dot", SmallPlaylist(), QStringLiteral("istanbul"), 50, {}},
        {"after the dot", SmallPlaylist(), QStringLiteral("stanbul"), 50, {9}},
        {"small capitals fold upper", SmallPlaylist(), QStringLiteral("abba"), 50, {}},
        {"typed small capitals fold lower",
         SmallPlaylist(),
         QStringLiteral("\u1D00\u0299\u0299\u1D00"),
         50,
         {}},
        {"fraction slash stays", SmallPlaylist(), QStringLiteral("ac\u2044dc"), 50, {10}},
        {"nothing", SmallPlaylist(), QStringLiteral("zz"), 50, {}},
        {"limit stops early", LongPlaylist(), QStringLiteral("night"), 50, NightSongs(50)},
        {"no limit", LongPlaylist(), QStringLiteral("night"), 0, NightSongs(80)},
        {"negative limit", LongPlaylist(), QStringLiteral("song night"), -1, NightSongs(80)},
        {"only punctuation", LongPlaylist(), QStringLiteral("!!!"), 50, Range(0, 50)},
        {"a lone blank", LongPlaylist(), QStringLiteral(" "), 50, Range(0, 50)},
        {"empty", LongPlaylist(), QString(), 0, Range(0, 120)},
        {"leading and trailing blanks", LongPlaylist(), QStringLiteral(" sun "), 0, Days()},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrackSearchIndex(c.tracks).Search(c.query, c.limit), c.expected);
        EXPECT_EQ(SearchTracksDirect(c.tracks, c.query, c.limit), c.expected);
    }
}

TEST(AnswerSearch, EmptyIndexFindsNothing) {
    EXPECT_TRUE(TrackSearchIndex().Search(QString(), 50).empty());
    EXPECT_TRUE(TrackSearchIndex(QList<Track>{}).Search(QStringLiteral("x"), 50).empty());
    EXPECT_TRUE(SearchTracksDirect({}, QString(), 0).empty());
}

TEST(AnswerSearch, EmptyEntriesHoldOnlyTheEmptyTerm) {
    const QList<Track> tracks = {MakeTrack(QString(), std::nullopt),
                                 MakeTrack(QStringLiteral("!?"), QStringList{})};
    for (const QString& query :
         {QString(), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("? !")}) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(TrackSearchIndex(tracks).Search(query, 0), SearchTracksDirect(tracks, query, 0));
    }
    EXPECT_EQ(TrackSearchIndex(tracks).Search(QStringLiteral(" "), 0), Range(0, 2));
}

namespace {

// Pieces of titles and artists that stress the normal forms: accents, scripts with context-dependent case,
// ligatures, full-width and small-capital letters, punctuation and symbols that folding makes or keeps,
// every kind of white space, supplementary characters and broken surrogates.
const QStringList& Fragments() {
    static const QStringList fragments = {
        QStringLiteral("love"),
        QStringLiteral("Night"),
        QStringLiteral("caf\u00E9"),
        QStringLiteral("Beyonc\u00E9"),
        QStringLiteral("e\u0301t\u00E9"),
        QStringLiteral("\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3"),
        QStringLiteral("\u0130zmir"),
        QStringLiteral("I\u0131"),
        QStringLiteral("Stra\u00DFe"),
        QStringLiteral("\u1E9E"),
        QStringLiteral("\uFF2C\uFF4F\uFF56\uFF45"),
        QStringLiteral("\uFB01re"),
        QStringLiteral("\u1D00\u0299\u0299\u1D00"),
        QStringLiteral("\u01C4\u01C5\u01C6"),
        QStringLiteral("AC\u2044DC"),
        QStringLiteral("AC/DC"),
        QStringLiteral("\u2474\u2488"),
        QStringLiteral("\u00BD"),
        QStringLiteral("\u2039x\u203A"),
        QStringLiteral("\u00ABLive\u00BB"),
        QStringLiteral("don\u2019t"),
        QStringLiteral("rock\u2019n\u2019roll"),
        QStringLiteral("\u207D\u00B2\u207E\u207A"),
        QStringLiteral("\u2052\u2053\u2038"),
        QStringLiteral("\u203C\u2047"),
        QStringLiteral("\uFF01\uFF20"),
        QStringLiteral("C++"),
        QStringLiteral("$=^`|~<>"),
        QStringLiteral("\u24B6\u24D1"),
        QStringLiteral("\u041A\u0438\u043D\u043E"),
        QStringLiteral("\u7D05\u84EE"),
        QStringLiteral("\U0001D401\U0001D428"),
        QStringLiteral("\U0001F600"),
        QStringLiteral("a\U00010100b"),
        QStringLiteral("x") + QChar(0xD800),
        QChar(0xDC00) + QStringLiteral("y"),
        QStringLiteral("!"),
        QStringLiteral("?"),
        QStringLiteral(". "),
        QStringLiteral("-"),
        QStringLiteral("\u2013"),
        QStringLiteral("\u2014"),
        QStringLiteral("&"),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("\""),
        QStringLiteral("\u2026"),
        QStringLiteral(" "),
        QStringLiteral("  "),
        QStringLiteral("\t"),
        QStringLiteral("\u00A0"),
        QStringLiteral("\u2003"),
        QStringLiteral("\u3000"),
        QStringLiteral("\u180E"),
        QStringLiteral("\u2028"),
        QStringLiteral("\u0085"),
        QStringLiteral("\u200B"),
    };
    return fragments;
}

QString RandomText(std::mt19937& random, int maxFragments) {
    const QStringList& fragments = Fragments();
    std::uniform_int_distribution<int> count(0, maxFragments);
    std::uniform_int_distribution<qsizetype> pick(0, fragments.size() - 1);
    QString text;
    for (int n = count(random); n > 0; --n) text += fragments[pick(random)];
    return text;
}

QList<Track> Catalogue(std::mt19937& random, int size) {
    QList<Track> tracks;
    std::uniform_int_distribution<int> artistCount(-1, 3);
    for (int i = 0; i < size; ++i) {
        std::optional<QStringList> artists;
        if (const int n = artistCount(random); n >= 0) {
            artists.emplace();
            for (int a = 0; a < n; ++a) artists->append(RandomText(random, 3));
        }
        tracks.append(MakeTrack(RandomText(random, 5), std::move(artists)));
    }
    return tracks;
}

}  // namespace

TEST(AnswerSearch, IndexGivesWhatTheDirectSearchGives) {
    std::mt19937 random(20240611);
    const QList<Track> tracks = Catalogue(random, 250);
    const TrackSearchIndex index(tracks);

    QStringList queries = Fragments();
    for (int i = 0; i < 150; ++i) queries.append(RandomText(random, 3));
    for (const QString& typed : {QStringLiteral("Beyonc\u00E9 love"), QStringLiteral(" don't  NIGHT "),
                                 QStringLiteral("\uFF2C\uFF4F\uFF56\uFF45\u00A0\uFB01re"),
                                 QStringLiteral("ac/dc \u2474 (1)"), QStringLiteral("\u03C3\u03B9\u03C3")}) {
        for (qsizetype length = 1; length <= typed.size(); ++length) queries.append(typed.first(length));
    }

    for (const QString& query : queries) {
        SCOPED_TRACE(Hex(query).toStdString());
        EXPECT_EQ(game::NormaliseQuery(query), game::NormaliseQueryDirect(query));
        for (int limit : {0, 1, 7}) {
            SCOPED_TRACE(limit);
            EXPECT_EQ(index.Search(query, limit), SearchTracksDirect(tracks, query, limit));
        }
    }
    for (const Track& track : tracks) {
        EXPECT_EQ(game::NormaliseTrackText(track.name), game::NormaliseTrackTextDirect(track.name))
            << Hex(track.name).toStdString();
    }
}

TEST(AnswerSearch, NormalFormsAgreeWithThePatternsOnEveryCodeUnit) {
    QStringList differences;
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const QChar c(static_cast<char16_t>(unit));
        // Alone, and between blanks, where a white-space unit joins their run and punctuation must not split
        // it.
        for (const QString& text : {QString(c), QStringLiteral("x ") + c + QStringLiteral(" ")}) {
            if (game::NormaliseQuery(text) != game::NormaliseQueryDirect(text) ||
                game::NormaliseTrackText(text) != game::NormaliseTrackTextDirect(text)) {
                differences.append(Hex(text));
            }
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QStringLiteral(", ")).toStdString();
}

TEST(AnswerSearch, NormalFormsAgreeWithThePatternsOnSupplementaryCharacters) {
    for (char32_t first = 0x10000; first < 0x110000; first += 0x1000) {
        QString text;
        for (char32_t c = first; c < first + 0x1000; ++c) text += QString::fromUcs4(&c, 1) + QLatin1Char(' ');
        SCOPED_TRACE(static_cast<unsigned>(first));
        EXPECT_EQ(game::NormaliseQuery(text), game::NormaliseQueryDirect(text));
        EXPECT_EQ(game::NormaliseTrackText(text), game::NormaliseTrackTextDirect(text));
    }
}
