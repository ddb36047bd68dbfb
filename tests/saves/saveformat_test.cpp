/*
 * Pins the JSON that the five stores keep on disk: the exact bytes written, and what a load makes
 * of partial, odd or damaged text. Most tests put a file in the fixture's folder, load a store
 * through the shared helper and compare its state or the bytes it writes back; the later ones call
 * Format::Parse and Format::Serialise directly. The results follow one division: missing keys,
 * unknown keys and some nulls are tolerated, while a value of the wrong kind under a key that is
 * read makes the whole file count as unreadable. Expected dates rely on the fixture's day being 7
 * March 2025.
 */
#include "logcapture.h"
#include "savetest.h"

#include "engine/log.h"
#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/recordssave.h"

#include <nlohmann/json.hpp>

using namespace Saves;

namespace {

// With no seed to fall back on, an unreadable playlist cache shows up as an empty map.
const QString NO_SEED = QStringLiteral(":/no-such-resource");

// The previous streak day is the day before today, and the theme's number 1 is Theme::Standard.
// The text is compared byte for byte, so a new field or another key order changes this constant
// too.
const QByteArray FRESH_PLAYER =
    R"({"Today":"2025-03-07T00:00:00.000","StreakCurrent":0,"StreakBest":0,)"
    R"("StreakPreviousDay":"2025-03-06T00:00:00.000","Theme":1,"SpotifySearchOnly":false,)"
    R"("SeenHowToPlay":false,)"
    R"("GamesStarted":0,"GamesFinished":0,"ConsentHasBeenChecked":false,"HasReviewed":false})";

MusicData::PlaylistPtr SamplePlaylist() {
    MusicData::Track track;
    track.image = QStringLiteral("https://art/t1.jpg");
    track.artists = QStringList{QStringLiteral("Ana"), QStringLiteral("Ben")};
    track.external_url = QStringLiteral("https://music/t1");
    track.id = QStringLiteral("t1");
    track.name = QStringLiteral("Sk\u00fdline \"live\"");
    // A null string, which is written as null; an empty one would be written as "".
    track.preview_url = QString();
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = QStringLiteral("pl.a");
    playlist->image = QStringLiteral("https://art/pl.jpg");
    // Characters of two, three and four UTF-8 bytes, the last one a surrogate pair in the QString.
    playlist->name = QStringLiteral("Caf\u00e9 \u2713 \U0001F3B5");
    playlist->description = QString();
    playlist->official = true;
    playlist->tracks = QList<MusicData::Track>{track};
    return playlist;
}

}  // namespace

class SaveFormat : public SaveTest {};

TEST_F(SaveFormat, FreshPlayer_IsWrittenCompact_InKeyOrder_WithIntegerTheme) {
    PlayerSave player(helper);
    player.Save();
    EXPECT_EQ(ReadFile(PlayerSave::FILENAME), FRESH_PLAYER);
}

TEST_F(SaveFormat, DailyProgress_IsWrittenWithNullSongId_SkipAsDash_AndStatusesAsIntegers) {
    DailyProgressSave progress(helper);
    // The playlist has no game yet, so this gives one with fresh values: no song id, not complete,
    // no plays. The file gets it through the Update below.
    auto game = progress.GetGame(QStringLiteral("pl.a"));
    // The statuses appear in the file as their numbers, 0 for Skip and 2 for Partial.
    game->GuessDatas = {GuessData(QStringLiteral("-"), GuessStatus::Skip),
                        GuessData(QStringLiteral("t2"), GuessStatus::Partial)};
    progress.Update(QStringLiteral("pl.a"), game);
    // Without a playlist id the result goes to the day's own record, here slot 2, and the games
    // stay as they are.
    progress.Update(RecordData(2));
    EXPECT_EQ(ReadFile(DailyProgressSave::FILENAME),
              R"({"Today":"2025-03-07T00:00:00.000","RecordData":{"Results":[0,0,1,0,0,0,0]},)"
              R"("Games":{"pl.a":{"SongId":null,"Complete":false,"Plays":0,)"
              R"("GuessDatas":[{"Id":"-","Status":0},{"Id":"t2","Status":2}]}}})");
}

TEST_F(SaveFormat, RecordsAndFavourites_AreAnObjectByIdAndAnArrayOfIds) {
    RecordsSave records(helper);
    // The later letter goes in first, so output sorted by key would not match: entries keep the
    // order in which they were added.
    records.Update(QStringLiteral("pl.b"), RecordData(6));
    records.Update(QStringLiteral("pl.a"), RecordData(0));
    EXPECT_EQ(ReadFile(RecordsSave::FILENAME),
              R"({"pl.b":{"Results":[0,0,0,0,0,0,1]},"pl.a":{"Results":[1,0,0,0,0,0,0]}})");

    FavouritesSave favourites(helper);
    favourites.Update(QStringLiteral("pl.b"));
    favourites.Update(QStringLiteral("pl.a"));
    EXPECT_EQ(ReadFile(FavouritesSave::FILENAME), R"(["pl.b","pl.a"])");
}

TEST_F(SaveFormat, PlaylistCache_IsUtf8WithoutBom_WithLengthAndWholeDayNumberAsDouble) {
    PlaylistsSave playlists(helper, NO_SEED);
    playlists.Update(QStringLiteral("pl.a"), SamplePlaylist());
    // The expiry counts days since 1 January 1970. The year 2025 begins at day 20089, and 31 + 28
    // + 6 days more give 20154 for 7 March; being a double, it is written with .0. The length is
    // not a field of the playlist but comes from its one track.
    const QByteArray expected =
        QStringLiteral(R"({"pl.a":{"PlaylistResponse":{"id":"pl.a","image":"https://art/pl.jpg",)"
                       R"("name":"Café ✓ 🎵","description":null,"official":true,)"
                       R"("tracks":[{"image":"https://art/t1.jpg","artists":["Ana","Ben"],)"
                       R"("external_url":"https://music/t1","id":"t1","name":"Skýline \"live\"",)"
                       R"("preview_url":null}],"length":1},"PlaylistResponseExpiry":20154.0}})")
            .toUtf8();
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), expected);
}

TEST_F(SaveFormat, PlaylistCache_NullTracksAndArtists_ReadAbsent_AndWriteBackAsNull) {
    // Something is absent at three depths: fields of a track in pl.a, the track list in pl.b and
    // the whole playlist in pl.c. Where there is no track list the length is null too, not 0.
    const QByteArray file =
        R"({"pl.a":{"PlaylistResponse":{"id":"pl.a","image":null,"name":"A","description":"",)"
        R"("official":false,)"
        R"("tracks":[{"image":null,"artists":null,"external_url":null,"id":"t","name":"","preview_url":""}],)"
        R"("length":1},"PlaylistResponseExpiry":20150.0},)"
        R"("pl.b":{"PlaylistResponse":{"id":"pl.b","image":"i","name":"B","description":"d","official":true,)"
        R"("tracks":null,"length":null},"PlaylistResponseExpiry":20151.0},)"
        R"("pl.c":{"PlaylistResponse":null,"PlaylistResponseExpiry":20152.0}})";
    WriteFile(PlaylistsSave::FILENAME, file);

    PlaylistsSave playlists(helper, NO_SEED);
    playlists.Load();

    const auto a = playlists.GetPlaylist(QStringLiteral("pl.a"));
    ASSERT_TRUE(a && a->PlaylistResponse && a->PlaylistResponse->tracks);
    const MusicData::Track& track = a->PlaylistResponse->tracks->at(0);
    EXPECT_FALSE(track.artists.has_value());
    EXPECT_TRUE(track.image.isNull());
    // Null and empty strings must stay apart in memory, or the write below could not give back
    // null for one and "" for the other.
    EXPECT_FALSE(track.name.isNull());
    EXPECT_TRUE(a->PlaylistResponse->description.isEmpty() && !a->PlaylistResponse->description.isNull());
    EXPECT_FALSE(playlists.GetPlaylist(QStringLiteral("pl.b"))->PlaylistResponse->tracks.has_value());
    EXPECT_EQ(playlists.GetPlaylist(QStringLiteral("pl.c"))->PlaylistResponse, nullptr);

    playlists.Save();
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), file);
}

TEST_F(SaveFormat, Doubles_AreWrittenInTheShortestFormThatReadsBack_WholeOnesWithPointZero) {
    // Pairs of the number as it stands in the file and as it is written back. For example, 1e3
    // comes back as 1000.0, and 0.30000000000000004 keeps its 17 digits because fewer would read
    // back as another double.
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"5", "5.0"},
        {"5.0", "5.0"},
        {"0.1", "0.1"},
        {"20154.25", "20154.25"},
        {"1e3", "1000.0"},
        {"100000", "100000.0"},
        {"0.30000000000000004", "0.30000000000000004"},
        // Very large and very small values keep the plain form, never an exponent.
        {"1e15", "1000000000000000.0"},
        {"1e16", "10000000000000000.0"},
        {"-2.5e17", "-250000000000000000.0"},
        {"1e-4", "0.0001"},
        {"1e-5", "0.00001"},
        {"1.25e-7", "0.000000125"}};
    for (const auto& [in, out] : cases) {
        // The number is spliced in as raw text, so the parser sees exactly this spelling.
        WriteFile(PlaylistsSave::FILENAME,
                  R"({"pl.a":{"PlaylistResponse":null,"PlaylistResponseExpiry":)" + in + "}}");
        PlaylistsSave playlists(helper, NO_SEED);
        playlists.Load();
        playlists.Save();
        EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME),
                  R"({"pl.a":{"PlaylistResponse":null,"PlaylistResponseExpiry":)" + out + "}}")
            << in.toStdString();
    }
}

TEST_F(SaveFormat, Date_OfSeventhMarch_IsWrittenAsLocalMidnight_AndReadsBackTheSame) {
    PlayerSave player(helper);
    player.UpdateStreak(Midnight(2025, 3, 7));
    EXPECT_TRUE(ReadFile(PlayerSave::FILENAME).contains(R"("StreakPreviousDay":"2025-03-07T00:00:00.000")"));

    PlayerSave again(helper);
    again.Load();
    EXPECT_EQ(again.Get().StreakPreviousDay, Midnight(2025, 3, 7));
    // The text carries no offset and has to be taken as local time. Read as UTC and converted, it
    // would show another hour wherever the local offset is not zero.
    EXPECT_EQ(again.Get().StreakPreviousDay.Time(), QTime(0, 0));
}

TEST_F(SaveFormat, ExtraKeys_AreIgnored_AndGoneAfterTheNextWrite) {
    // The records file is a map from id to record, so "Extra" at its top level is an entry like
    // pl.a and not an unknown key. Only "Note", inside a record, is ignored.
    WriteFile(RecordsSave::FILENAME,
              R"({"pl.a":{"Results":[0,1,0,0,0,0,0],"Note":"x"},"Extra":{"Results":[]}})");
    WriteFile(PlayerSave::FILENAME, R"({"Legacy":true,"StreakCurrent":2,"Nested":{"a":[1,2]}})");

    RecordsSave records(helper);
    records.Load();
    records.Update(QStringLiteral("pl.a"), RecordData(1));
    // Slot 1 goes from 1 to 2, and the empty results of "Extra" are written as seven zeros.
    EXPECT_EQ(ReadFile(RecordsSave::FILENAME),
              R"({"pl.a":{"Results":[0,2,0,0,0,0,0]},"Extra":{"Results":[0,0,0,0,0,0,0]}})");

    PlayerSave player(helper);
    player.Load();
    EXPECT_EQ(player.Get().StreakCurrent, 2);
    // Any change that saves will do here: the file is written from the record alone, so keys the
    // record does not hold disappear.
    player.UpdateHasReviewed();
    const QByteArray written = ReadFile(PlayerSave::FILENAME);
    EXPECT_FALSE(written.contains("Legacy"));
    EXPECT_FALSE(written.contains("Nested"));
}

TEST_F(SaveFormat, MissingKeys_TakeTheFreshValues) {
    WriteFile(PlayerSave::FILENAME, R"({"StreakCurrent":4,"StreakBest":9})");
    WriteFile(DailyProgressSave::FILENAME,
              R"({"Today":"2025-03-07T00:00:00.000","Games":{"pl.a":{"Plays":2}}})");

    PlayerSave player(helper);
    player.Load();
    // Fields without a key keep the value of a default-made record, so only the two given ones are
    // set here.
    PlayerData expected;
    expected.StreakCurrent = 4;
    expected.StreakBest = 9;
    EXPECT_EQ(player.Get(), expected);
    EXPECT_EQ(player.Get().Theme, Theme::Standard);

    DailyProgressSave progress(helper);
    progress.Load();
    const auto game = progress.GetGame(QStringLiteral("pl.a"));
    EXPECT_EQ(game->Plays, 2);
    EXPECT_TRUE(game->SongId.isNull());
    EXPECT_FALSE(game->Complete);
    EXPECT_TRUE(game->GuessDatas.isEmpty());
    EXPECT_EQ(progress.Get().RecordData, RecordData());
}

TEST_F(SaveFormat, NullForStringsListsMapsAndRecords_ReadsAsAbsent_KeepingTheRest) {
    // A null record entry and a null list element are dropped, while a null string, list or day
    // record inside something that exists leaves that field at its fresh value.
    WriteFile(DailyProgressSave::FILENAME,
              R"({"Today":"2025-03-07T00:00:00.000","RecordData":null,"Games":{"pl.a":{"SongId":null,)"
              R"("Complete":true,"Plays":1,"GuessDatas":null},"pl.b":null,"pl.c":{"GuessDatas":[null,)"
              R"({"Id":null,"Status":3}]}}})");
    DailyProgressSave progress(helper);
    progress.Load();

    EXPECT_EQ(progress.Get().RecordData, RecordData());
    // pl.b was null and is gone, and the order of the other two is kept.
    EXPECT_EQ(progress.Get().Games.Keys(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.c")}));
    const auto a = progress.GetGame(QStringLiteral("pl.a"));
    EXPECT_TRUE(a->SongId.isNull());
    EXPECT_TRUE(a->Complete);
    EXPECT_TRUE(a->GuessDatas.isEmpty());
    const auto c = progress.GetGame(QStringLiteral("pl.c"));
    // Two elements were in the list; the null one is left out rather than becoming an empty guess.
    ASSERT_EQ(c->GuessDatas.size(), 1);
    EXPECT_TRUE(c->GuessDatas[0].Id.isNull());
    EXPECT_EQ(c->GuessDatas[0].Status, GuessStatus::Correct);

    WriteFile(RecordsSave::FILENAME, R"({"pl.a":{"Results":null},"pl.b":null})");
    RecordsSave records(helper);
    records.Load();
    // A record whose results are null still exists and counts zeros; an entry that is null itself
    // does not.
    EXPECT_EQ(records.Get().Keys(), QStringList{QStringLiteral("pl.a")});
    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.a")), RecordData());
}

TEST_F(SaveFormat, NullForNumbersBoolsAndDates_MakesTheFileUnreadable) {
    // A sound streak of 7 stands before the null in each text. Comparing with a fresh record below
    // shows that fields read before the bad one are not kept.
    const std::vector<QByteArray> players = {
        R"({"StreakCurrent":7,"Today":null})", R"({"StreakCurrent":7,"StreakBest":null})",
        R"({"StreakCurrent":7,"SeenHowToPlay":null})", R"({"StreakCurrent":7,"Theme":null})"};
    for (const auto& file : players) {
        WriteFile(PlayerSave::FILENAME, file);
        PlayerSave player(helper);
        player.Load();
        EXPECT_EQ(player.Get(), PlayerData()) << file.toStdString();
    }
    WriteFile(PlaylistsSave::FILENAME, R"({"pl.a":{"PlaylistResponse":null,"PlaylistResponseExpiry":null}})");
    PlaylistsSave playlists(helper, NO_SEED);
    playlists.Load();
    // One bad expiry empties the whole cache; the entry is not merely skipped.
    EXPECT_TRUE(playlists.Get().IsEmpty());
}

TEST_F(SaveFormat, DamagedFiles_YieldFreshRecords_Silently) {
    // The same texts go to the five stores, so a text may be wrong for one and only lack known
    // keys for another; both end in a fresh record. Besides broken syntax there are sound JSON
    // values that do not fit their field: a fraction or a number beyond 32 bits for a count, 30
    // February, a date without a time, one with a zone. The last group hides the damage in or
    // beside an ignored key, where skipping must still check the syntax.
    const std::vector<QByteArray> damaged = {
        "",
        "null",
        "{",
        "   ",
        "\xEF\xBB\xBF",
        "{} {}",
        "[]",
        "7",
        R"({"StreakCurrent":"abc"})",
        R"({"StreakCurrent":1.5})",
        R"({"StreakCurrent":99999999999})",
        R"({"SeenHowToPlay":1})",
        R"({"Today":"2025-02-30T00:00:00.000"})",
        R"({"Today":"2025-03-07"})",
        R"({"Today":"2025-03-07T00:00:00.000Z"})",
        R"({"Today":20154})",
        R"({"Today":"2025-03-07T00:00:00.000","Games":{"pl.a":{"GuessDatas":[{"Status":"3"}]}}})",
        R"({"Today":"2025-03-07T00:00:00.000","Games":[]})",
        R"({"Today":"2025-03-07T00:00:00.000","RecordData":{"Results":[1,null]}})",
        "{\"Today\":\"2025-03-07T00:00:00.000\",\"Games\":{\"pl.\xC3\x28\":{}}}",
        // Damage beside or inside a value that the reader would skip.
        R"({"Extra":18446744073709551616,"StreakCurrent":1,})",
        R"({"Extra":18446744073709551616 "StreakCurrent":1})",
        R"({"Extra":1e400,"StreakCurrent":1)",
        R"({"Extra":-01e400,"StreakCurrent":1})",
        R"({"Extra":[1e400,"\u12"],"StreakCurrent":1})",
        "{\"Extra\":" + QByteArray(2000, '[') + "tru" + QByteArray(2000, ']') + ",\"StreakCurrent\":1}",
        "{\"Extra\":" + QByteArray(2000, '[') + "\"\xC3\x28\"" + QByteArray(2000, ']') +
            ",\"StreakCurrent\":1}",
        "{\"Extra\":" + QByteArray(2000, '[') + QByteArray(1999, ']') + "},\"StreakCurrent\":1}",
    };
    // One capture spans the whole loop, so a single line logged by any of these loads fails the
    // check at the end.
    testsupport::LogCapture log;
    for (const auto& file : damaged) {
        WriteFile(PlayerSave::FILENAME, file);
        WriteFile(DailyProgressSave::FILENAME, file);
        WriteFile(RecordsSave::FILENAME, file);
        // An empty array is a sound file for the favourites, so they get an array holding a
        // number, which is no id.
        WriteFile(FavouritesSave::FILENAME, file == "[]" ? QByteArray("[1]") : file);
        WriteFile(PlaylistsSave::FILENAME, file);

        PlayerSave player(helper);
        player.Load();
        DailyProgressSave progress(helper);
        progress.Load();
        RecordsSave records(helper);
        records.Load();
        FavouritesSave favourites(helper);
        // The favourites have no Load call before this: Get shows the file's content without one.
        PlaylistsSave playlists(helper, NO_SEED);
        playlists.Load();

        const std::string what = file.toStdString();
        EXPECT_EQ(player.Get(), PlayerData()) << what;
        EXPECT_TRUE(progress.Get().Games.IsEmpty()) << what;
        EXPECT_EQ(progress.Get().RecordData, RecordData()) << what;
        EXPECT_TRUE(records.Get().IsEmpty()) << what;
        EXPECT_TRUE(favourites.Get().isEmpty()) << what;
        EXPECT_TRUE(playlists.Get().IsEmpty()) << what;
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SaveFormat, ResultsOfAnotherLengthThanSeven_KeepTheirCounts_PaddedOrCut) {
    // Three counts are filled up with zeros to seven, and of nine the first seven stay, so the 8
    // and 9 are dropped.
    WriteFile(RecordsSave::FILENAME,
              R"({"pl.short":{"Results":[1,2,3]},"pl.long":{"Results":[1,2,3,4,5,6,7,8,9]},)"
              R"("pl.empty":{"Results":[]},"pl.ok":{"Results":[0,0,0,0,0,0,4]}})");
    RecordsSave records(helper);
    records.Load();

    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.short")).Results, (std::array{1, 2, 3, 0, 0, 0, 0}));
    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.long")).Results, (std::array{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.empty")).Results, (std::array{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.ok")).Results, (std::array{0, 0, 0, 0, 0, 0, 4}));

    records.Update(QStringLiteral("pl.short"), RecordData(6));
    // The padded form reaches the disk with the next update: 1, 2, 3 stay in place and the new
    // loss makes slot 6 a 1.
    EXPECT_TRUE(ReadFile(RecordsSave::FILENAME).startsWith(R"({"pl.short":{"Results":[1,2,3,0,0,0,1]})"));
}

TEST_F(SaveFormat, EnumerationsOutsideTheirRange_FallBackToTheFreshValue_KeepingTheRecord) {
    // The theme and the status are integers as expected, only outside the known values. That costs
    // just the one field, unlike a value of the wrong type, which costs the whole file.
    WriteFile(PlayerSave::FILENAME, R"({"StreakCurrent":3,"Theme":9})");
    WriteFile(
        DailyProgressSave::FILENAME,
        R"({"Today":"2025-03-07T00:00:00.000","Games":{"pl.a":{"GuessDatas":[{"Id":"t","Status":-1}]}}})");
    PlayerSave player(helper);
    player.Load();
    DailyProgressSave progress(helper);
    progress.Load();

    EXPECT_EQ(player.Get().StreakCurrent, 3);
    EXPECT_EQ(player.Get().Theme, Theme::Standard);
    EXPECT_EQ(progress.GetGame(QStringLiteral("pl.a"))->GuessDatas.at(0),
              GuessData(QStringLiteral("t"), GuessStatus::Skip));
}

TEST_F(SaveFormat, WrittenText_IsTheCanonicalCompactJson_ForAwkwardStrings_AndReadsBack) {
    // Together these need the different escapes: none at all, quote and backslash, control
    // characters with and without a short form, characters of two to four UTF-8 bytes, and null in
    // place of a string.
    const QStringList texts = {QStringLiteral(""), QStringLiteral("quote \" backslash \\ slash / end"),
                               QString::fromUtf8("\x01\x1f\x7f \b\f\n\r\t"),
                               QStringLiteral("caf\u00e9 \u2713 \u0800 \U0001F3B5 \uFFFF"), QString()};
    PlaylistMap map;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto playlist = std::make_shared<MusicData::Playlist>();
        playlist->name = texts[i];
        MusicData::Track track;
        // Pairs each text with the next one and wraps round, so the null text at the end is
        // followed by the empty one at the start.
        track.artists = QStringList{texts[i], texts[(i + 1) % texts.size()]};
        track.id = texts[i];
        playlist->tracks = QList<MusicData::Track>{track};
        // The text is part of the key as well, so keys are escaped like values. The leading number
        // keeps the keys of the empty and the null text apart. Quarters in the expiry are exact in
        // binary, so they can be compared for equality below.
        map.Insert(QStringLiteral("pl.%1 \"%2\"").arg(i).arg(texts[i]),
                   PlaylistData{playlist, 20154.0 + i / 4.0});
    }
    const QByteArray text = Format::Serialise(map);

    // An independent library parses the text and writes it compactly. ordered_json keeps the keys
    // in file order; the plain json type would sort them, and the comparison would fail for that
    // alone.
    EXPECT_EQ(QByteArray::fromStdString(nlohmann::ordered_json::parse(text.toStdString()).dump()), text);
    PlaylistMap read;
    ASSERT_EQ(Format::Parse(text, read), Format::ParseResult::Parsed);
    EXPECT_EQ(read.Keys(), map.Keys());
    for (const auto& [key, entry] : map) {
        const PlaylistData* back = read.Find(key);
        ASSERT_TRUE(back && back->PlaylistResponse);
        // The pointers differ after a read, so the playlists behind them are compared.
        EXPECT_EQ(*back->PlaylistResponse, *entry.PlaylistResponse);
        EXPECT_EQ(back->PlaylistResponseExpiry, entry.PlaylistResponseExpiry);
    }
}

TEST_F(SaveFormat, LoneSurrogates_AreWrittenAsReplacementCharacters) {
    // A high surrogate followed by a letter and a low one with nothing before it: neither forms a
    // pair, so neither has a UTF-8 form of its own.
    const QString broken = QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00);
    const QByteArray text = Format::Serialise(QStringList{broken});
    // EF BF BD is U+FFFD. The literal is split before the letter a, because a hex escape takes in
    // as many hex digits as follow and would swallow it.
    EXPECT_EQ(text,
              "[\"\xEF\xBF\xBD"
              "a\xEF\xBF\xBD\"]");
    QStringList read;
    EXPECT_EQ(Format::Parse(text, read), Format::ParseResult::Parsed);
}

TEST_F(SaveFormat, ByteOrderMarks_InsideKeysAndIds_AreKept_AndOneAtTheFileStartIsReadPast) {
    // Two different keys that differ only by a leading byte-order mark, and an id that starts with one.
    WriteFile(RecordsSave::FILENAME,
              "{\"\xEF\xBB\xBFpl.a\":{\"Results\":[1,0,0,0,0,0,0]},"
              "\"pl.a\":{\"Results\":[2,0,0,0,0,0,0]}}");
    RecordsSave records(helper);
    records.Load();
    // Stripping the mark from keys would make both the same and leave one entry.
    EXPECT_EQ(records.Get().Size(), 2);
    EXPECT_EQ(records.GetRecord(QStringLiteral("\uFEFFpl.a")).Results[0], 1);
    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.a")).Results[0], 2);
    const QByteArray before = ReadFile(RecordsSave::FILENAME);
    records.Save();
    EXPECT_EQ(ReadFile(RecordsSave::FILENAME), before);

    // Here the mark stands before the JSON itself and is passed over. With nothing after it, the
    // file counts as damaged.
    WriteFile(FavouritesSave::FILENAME, "\xEF\xBB\xBF[\"pl.b\",\"pl.c\"]");
    FavouritesSave favourites(helper);
    EXPECT_EQ(favourites.Get(), (QStringList{QStringLiteral("pl.b"), QStringLiteral("pl.c")}));
}

// Map-shaped files load in time linear in their size (a quadratic read took minutes at this size).
TEST_F(SaveFormat, AMapOfAHundredThousandEntries_LoadsWhole) {
    RecordMap many;
    // The remainder keeps the guess index within 0 to 6, since RecordData throws for anything
    // else.
    for (int i = 0; i < 100000; ++i) many.Insert(QStringLiteral("pl.%1").arg(i), RecordData(i % 7));
    // Serialised once and put on disk directly; going through Update would write the growing file
    // for each entry.
    WriteFile(RecordsSave::FILENAME, Format::Serialise(many));
    RecordsSave records(helper);
    records.Load();
    EXPECT_EQ(records.Get(), many);
}

namespace {

// The last two stand for the same file, read with its tracks parsed at once or only on first use.
enum class Store { Player, DailyProgress, Records, Favourites, Playlists, PlaylistsDeferred };

// Reduces a text to what the record kept of it, so two inputs can be compared by their output
// bytes. The options are handed on to Parse and are empty for the types that take none.
template <typename T, typename... Options>
std::optional<QByteArray> Reread(const QByteArray& text, Options... options) {
    T record{};
    if (Format::Parse(text, record, options...) != Format::ParseResult::Parsed) return std::nullopt;
    return Format::Serialise(record);
}

// The record read from `text` written out again; nothing when the text is unreadable.
std::optional<QByteArray> Reread(Store store, const QByteArray& text) {
    switch (store) {
        case Store::Player:
            return Reread<PlayerData>(text);
        case Store::DailyProgress:
            return Reread<DailyProgressData>(text);
        case Store::Records:
            return Reread<RecordMap>(text);
        case Store::Favourites:
            return Reread<QStringList>(text);
        case Store::Playlists:
            return Reread<PlaylistMap>(text, Format::TrackReading::Now);
        case Store::PlaylistsDeferred:
            return Reread<PlaylistMap>(text, Format::TrackReading::OnFirstUse);
    }
    // Reached only by a value outside the enumeration, as each named store returns above.
    return std::nullopt;
}

}  // namespace

// A value the parser cannot hold: under a key that the record does not read it is skipped like any other
// there and every other field is kept; under a key that it reads, the file is unreadable as before.
TEST_F(SaveFormat, ValuesTheParserCannotHold_AreSkippedUnderKeysNotRead_AndUnreadableUnderKeysRead) {
    const qsizetype depth = static_cast<qsizetype>(Format::MAX_DEPTH);
    // The enclosing object counts as a level, so arrays nested to the limit come to one more than
    // allowed. The numbers lie just outside what 64-bit integers hold, or at 1e400, beyond the
    // largest double of about 1.8e308; 1 followed by 400 zeros is that same number written out.
    const std::pair<const char*, QByteArray> values[] = {
        // Under the top-level object: one level past the limit.
        {"arrays nested past the limit", QByteArray(depth, '[') + "0" + QByteArray(depth, ']')},
        // In an array, so that it is no record, whose unknown keys are skipped at any depth.
        {"objects nested past the limit",
         "[" + QByteArray(R"({"a":)").repeated(depth - 1) + "null" + QByteArray(depth - 1, '}') + "]"},
        {"empty arrays nested past the limit", QByteArray(depth + 1, '[') + QByteArray(depth + 1, ']')},
        {"arrays nested far past the limit", QByteArray(100 * depth, '[') + QByteArray(100 * depth, ']')},
        {"2^64", "18446744073709551616"},
        {"-2^63-1", "-9223372036854775809"},
        {"1e400", "1e400"},
        {"-1E+400", "-1E+400"},
        {"a 401-digit number with .0", "1" + QByteArray(400, '0') + ".0"},
        {"big numbers in a small array", R"([1,18446744073709551616,{"x":1e400}])"},
    };
    struct Case {
        const char* where;
        std::vector<Store> stores;
        QByteArray text;  // "%1" is where the value goes
    };
    // Both ways of reading the cache must agree on what is skipped and what is refused.
    const std::vector<Store> playlists = {Store::Playlists, Store::PlaylistsDeferred};
    // Places where the value's key is not read. The playlist's length is among them, because it is
    // worked out from the tracks. One text may hold the placeholder several times, and the
    // replacement fills them together.
    const Case notRead[] = {
        {"player, top level", {Store::Player}, R"({"StreakCurrent":3,"Extra":%1,"HasReviewed":true})"},
        {"player, first key", {Store::Player}, R"({"Extra":%1,"StreakBest":4})"},
        {"daily progress, in every nested record",
         {Store::DailyProgress},
         R"({"Today":"2025-03-07T00:00:00.000","RecordData":{"Results":[1,2,3,4,5,6,7],"Extra":%1},)"
         R"("Games":{"pl.a":{"SongId":"t1","Extra":%1,"Plays":2,)"
         R"("GuessDatas":[{"Id":"t1","Status":3,"Extra":%1}]}},"Extra":%1})"},
        {"records, in a record",
         {Store::Records},
         R"({"pl.a":{"Results":[0,1,0,0,0,0,0],"Note":%1},"pl.b":{"Results":[2]}})"},
        {"playlist cache, in every nested record and the derived length", playlists,
         R"({"pl.a":{"PlaylistResponse":{"id":"pl.a","name":"A","Extra":%1,"official":true,)"
         R"("tracks":[{"id":"t1","name":"One","artists":["Ana"],"Extra":%1}],"length":%1},)"
         R"("PlaylistResponseExpiry":20154.0,"Extra":%1}})"},
        // Strings that are one control character each: the value's stand-in must be none of them.
        {"playlist cache, beside one-character control strings", playlists,
         R"({"pl.a":{"PlaylistResponse":{"id":"pl.a","name":"\u0000","Extra":%1,)"
         R"("tracks":[{"id":"\u0001","artists":["\u0002","\u0003","\b","\t","\n","\u001F"],)"
         R"("name":"\u0004\u0005"}]},"PlaylistResponseExpiry":20154.0}})"},
    };
    // Places where the value belongs to a field, an entry or a list element that is read. Several
    // texts carry a sound neighbour, such as a best streak of 4, which must not be rescued on its
    // own.
    const Case read[] = {
        {"player, a number", {Store::Player}, R"({"StreakCurrent":%1,"StreakBest":4})"},
        {"player, the theme", {Store::Player}, R"({"Theme":%1,"StreakBest":4})"},
        {"player, a date", {Store::Player}, R"({"Today":%1,"StreakBest":4})"},
        {"daily progress, a song id",
         {Store::DailyProgress},
         R"({"Today":"2025-03-07T00:00:00.000","Games":{"pl.a":{"SongId":%1,"Plays":2}}})"},
        {"daily progress, a guess's status",
         {Store::DailyProgress},
         R"({"Today":"2025-03-07T00:00:00.000","Games":{"pl.a":{"GuessDatas":[{"Id":"t","Status":%1}]}}})"},
        {"daily progress, a game",
         {Store::DailyProgress},
         R"({"Today":"2025-03-07T00:00:00.000","Games":{"pl.b":{"Plays":1},"pl.a":%1}})"},
        {"daily progress, a count",
         {Store::DailyProgress},
         R"({"Today":"2025-03-07T00:00:00.000","RecordData":{"Results":[1,%1]}})"},
        {"records, a count", {Store::Records}, R"({"pl.b":{"Results":[2]},"pl.a":{"Results":[%1]}})"},
        {"records, a record", {Store::Records}, R"({"pl.b":{"Results":[2]},"pl.a":%1})"},
        {"favourites, an id", {Store::Favourites}, R"(["pl.a",%1])"},
        {"playlist cache, the expiry", playlists,
         R"({"pl.a":{"PlaylistResponse":null,"PlaylistResponseExpiry":%1}})"},
        {"playlist cache, a playlist's id", playlists,
         R"({"pl.a":{"PlaylistResponse":{"id":%1,"tracks":[]},"PlaylistResponseExpiry":1.0}})"},
        {"playlist cache, a track", playlists,
         R"({"pl.a":{"PlaylistResponse":{"id":"pl.a","tracks":[%1]},"PlaylistResponseExpiry":1.0}})"},
        {"playlist cache, a track's name", playlists,
         R"({"pl.a":{"PlaylistResponse":{"id":"pl.a","tracks":[{"id":"t","name":%1}]},)"
         R"("PlaylistResponseExpiry":1.0}})"},
        {"playlist cache, an artist", playlists,
         R"({"pl.a":{"PlaylistResponse":{"id":"pl.a","tracks":[{"id":"t","artists":["Ana",%1]}]},)"
         R"("PlaylistResponseExpiry":1.0}})"},
    };

    for (const auto& [valueName, value] : values) {
        for (const Case& c : notRead) {
            for (Store store : c.stores) {
                SCOPED_TRACE(std::string(c.where) + ", " + valueName);
                const std::optional<QByteArray> plain = Reread(store, QByteArray(c.text).replace("%1", "0"));
                // Guards the comparison after it: if the text were unreadable even with a plain 0,
                // both sides would be empty and would pass as equal.
                ASSERT_TRUE(plain.has_value());
                EXPECT_EQ(Reread(store, QByteArray(c.text).replace("%1", value)), plain);
            }
        }
        for (const Case& c : read) {
            for (Store store : c.stores) {
                SCOPED_TRACE(std::string(c.where) + ", " + valueName);
                EXPECT_EQ(Reread(store, QByteArray(c.text).replace("%1", value)), std::nullopt);
            }
        }
    }
}

// A cache file in the written form keeps each track list as the file's own bytes, without writing it anew;
// a list in any other form is kept as the written form made from it. Either way the cache writes back byte
// for byte what reading every track would give.
TEST_F(SaveFormat, KeptTrackLists_AreTheFilesOwnBytesInTheWrittenForm_AndTheWrittenFormOtherwise) {
    // Holds strings that need escaping or many bytes, so the kept text is compared over the hard
    // parts of the written form and not just over plain letters.
    MusicData::Track awkward;
    awkward.image = QStringLiteral("quote \" backslash \\ slash / end");
    awkward.artists =
        QStringList{QString::fromUtf8("\x01\x1f\x7f \b\f\n\r\t"), QString(), QStringLiteral("")};
    awkward.external_url = QStringLiteral("caf\u00e9 \u2713 \u0800 \U0001F3B5 \uFFFF");
    awkward.id = QStringLiteral("\uFEFFt1");
    awkward.name = QStringLiteral("Sk\u00fdline");
    MusicData::Track plain;
    plain.id = QStringLiteral("t2");
    PlaylistMap map;
    auto first = SamplePlaylist();
    first->id = QStringLiteral("pl.1");
    first->tracks = QList<MusicData::Track>{awkward, plain};
    map.Insert(QStringLiteral("pl.1"), PlaylistData{first, 20154.0});
    auto empty = SamplePlaylist();
    empty->id = QStringLiteral("pl.2");
    empty->tracks = QList<MusicData::Track>{};
    map.Insert(QStringLiteral("pl.2"), PlaylistData{empty, 20153.5});
    auto none = SamplePlaylist();
    none->tracks = std::nullopt;
    map.Insert(QStringLiteral("pl.3"), PlaylistData{none, 1.0});
    // The four entries cover a list with tracks, an empty list, no list and no playlist at all.
    map.Insert(QStringLiteral("pl.4"), PlaylistData{nullptr, 2.0});
    const QByteArray written = Format::Serialise(map);
    const QByteArray firstList = R"("tracks":[{"image":"quote \" backslash)";
    // Shows that the first list really opens with the escaped text before the cases are derived
    // from it.
    ASSERT_TRUE(written.contains(firstList));

    struct Case {
        const char* name;
        QByteArray file;
        // Whether pl.1's list is the file's own bytes.
        bool ownBytes;
    };
    // Makes a file that differs from the written form in one respect. The check matters because a
    // pattern that matches nothing would return the file unchanged, and the case would test the
    // written form again.
    auto changed = [&](const QByteArray& from, const QByteArray& to) {
        EXPECT_TRUE(written.contains(from)) << from.toStdString();
        return QByteArray(written).replace(from, to);
    };
    // One small departure is enough to lose the file's own bytes, even outside the list itself, as
    // with the length or the expiry of the same entry. What the list means stays the basis of the
    // comparison in each case.
    const Case cases[] = {
        {"as written", written, true},
        {"after a byte-order mark", "\xEF\xBB\xBF" + written, true},
        {"a space between tokens", changed(R"("tracks":[{)", R"("tracks": [{)"), false},
        {"an escaped slash", changed("slash / end", R"(slash \/ end)"), false},
        {"a letter escaped", changed("Sk\xC3\xBDline", R"(Sk\u00fdline)"), false},
        {"a control escaped in capitals", changed(R"(\u001f)", R"(\u001F)"), false},
        {"a newline escaped by its code", changed(R"(\n)", R"(\u000a)"), false},
        {"a null track", changed(R"("tracks":[{)", R"("tracks":[null,{)"), false},
        {"a track's keys in another order",
         changed(R"({"image":null,"artists":null,"external_url":null,"id":"t2")",
                 R"({"artists":null,"image":null,"external_url":null,"id":"t2")"),
         false},
        {"a key no track has", changed(R"("id":"t2")", R"("id":"t2","extra":1)"), false},
        {"a second track list, which wins", changed(R"("length":2})", R"("length":2,"tracks":[]})"), false},
        {"a length other than the count", changed(R"("length":2})", R"("length":3})"), false},
        {"a whole day without .0",
         changed(R"("PlaylistResponseExpiry":20154.0)", R"("PlaylistResponseExpiry":20154)"), false},
        {"an entry twice, the later one winning",
         changed(R"("pl.2":)", R"("pl.1":{"PlaylistResponse":null,"PlaylistResponseExpiry":3.0},"pl.2":)"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistMap now;
        PlaylistMap kept;
        ASSERT_EQ(Format::Parse(c.file, now), Format::ParseResult::Parsed);
        ASSERT_EQ(Format::Parse(c.file, kept, Format::TrackReading::OnFirstUse), Format::ParseResult::Parsed);

        // Writing both out must give the same bytes, whether the tracks were parsed or their text
        // was kept.
        EXPECT_EQ(Format::Serialise(kept), Format::Serialise(now));
        const PlaylistData* entry = kept.Find(QStringLiteral("pl.1"));
        ASSERT_TRUE(entry);
        // In the last case the later pl.1 has a null playlist and wins, so there is no list to
        // look at.
        if (!entry->PlaylistResponse) continue;
        const QByteArrayView text = Format::KeptText(entry->PlaylistResponse->tracks);
        // Decided by address and not by content, since a list written anew could have equal bytes.
        // The text is the file's own when it starts inside that buffer; constData is used because
        // it does not detach a shared array.
        const bool ownBytes =
            text.data() >= c.file.constData() && text.data() < c.file.constData() + c.file.size();
        EXPECT_EQ(ownBytes, c.ownBytes);
        // Comes after the look at the kept text, because this comparison needs the tracks
        // themselves.
        EXPECT_EQ(*entry->PlaylistResponse, *now.Find(QStringLiteral("pl.1"))->PlaylistResponse);
    }

    // As written, every list is the file's own, the empty one as well; no list, none kept.
    PlaylistMap kept;
    ASSERT_EQ(Format::Parse(written, kept, Format::TrackReading::OnFirstUse), Format::ParseResult::Parsed);
    EXPECT_EQ(Format::KeptText(kept.Find(QStringLiteral("pl.2"))->PlaylistResponse->tracks), "[]");
    // The search pattern starts at the opening bracket of pl.2's list, so the kept text has to
    // begin at exactly that byte of the file.
    EXPECT_EQ(Format::KeptText(kept.Find(QStringLiteral("pl.2"))->PlaylistResponse->tracks).data(),
              written.constData() + written.indexOf(R"([],"length":0)"));
    EXPECT_FALSE(kept.Find(QStringLiteral("pl.3"))->PlaylistResponse->tracks);
    EXPECT_EQ(Format::Serialise(kept), written);
}
