/*
 * Checks the save of one day's games and its histogram of results, both through the getters and by
 * the bytes of its file. The fixture adds a DailyProgressSave to the shared SaveTest, whose clock
 * starts at 7 March 2025 and whose helper points at the directory that WriteFile and ReadFile use.
 * A test moves the day with SetToday; a file takes effect at Load, and changes reach the disk
 * through Update or PlayAgain.
 */
#include "savetest.h"

#include "saves/dailyprogresssave.h"

using namespace Saves;

namespace {

const QString PLAYLIST = QStringLiteral("pl.a");

// A finished game with two plays and one result at index 1, so that a record carried into another
// day shows up in the checks. Tests give it another date by replacing the text.
const QByteArray YESTERDAY =
    R"({"Today":"2025-03-06T00:00:00.000","RecordData":{"Results":[0,1,0,0,0,0,0]},)"
    R"("Games":{"pl.a":{"SongId":"t1","Complete":true,"Plays":2,"GuessDatas":[{"Id":"t1","Status":3}]}}})";

}  // namespace

class DailyProgress : public SaveTest {
protected:
    DailyProgressSave progress{helper};
};

TEST_F(DailyProgress, FileOfAnotherDay_ReadsFresh_ButStaysOnDiskUntilTheNextWrite) {
    // One file is a day old and the other a day ahead: a date later than today is stale as well.
    const std::vector<QByteArray> otherDays = {YESTERDAY,
                                               QByteArray(YESTERDAY).replace("2025-03-06", "2025-03-08")};
    for (const auto& file : otherDays) {
        WriteFile(DailyProgressSave::FILENAME, file);
        progress.Load();

        EXPECT_FALSE(progress.CheckStarted(PLAYLIST));
        EXPECT_EQ(*progress.GetGame(PLAYLIST), GameData());
        EXPECT_EQ(progress.Get().RecordData, RecordData());
        EXPECT_EQ(progress.Get().Today, Midnight(2025, 3, 7));
        EXPECT_EQ(ReadFile(DailyProgressSave::FILENAME), file);

        // The second round again ends with a single count at index 3, since Load has replaced what
        // the first round added.
        progress.Update(RecordData(3));
        EXPECT_EQ(
            ReadFile(DailyProgressSave::FILENAME),
            R"({"Today":"2025-03-07T00:00:00.000","RecordData":{"Results":[0,0,0,1,0,0,0]},"Games":{}})");
    }
}

TEST_F(DailyProgress, DayCheck_ReplacesTheRecordOnlyWhenTheDayDiffers) {
    EXPECT_FALSE(progress.CheckToday());
    progress.Update(PLAYLIST, std::make_shared<GameData>());
    SetToday(QDate(2025, 3, 8));
    EXPECT_TRUE(progress.CheckToday());
    EXPECT_FALSE(progress.CheckToday());
    EXPECT_FALSE(progress.CheckStarted(PLAYLIST));
}

TEST_F(DailyProgress, GameNotPlayedToday_IsFreshAndNotAdded_UntilUpdated) {
    const GameDataPtr game = progress.GetGame(PLAYLIST);
    EXPECT_TRUE(game->SongId.isNull());
    EXPECT_TRUE(game->GuessDatas.isEmpty());
    EXPECT_FALSE(game->Complete);
    EXPECT_EQ(game->Plays, 0);
    EXPECT_FALSE(progress.CheckStarted(PLAYLIST));
    EXPECT_FALSE(Exists(DailyProgressSave::FILENAME));

    game->SongId = QStringLiteral("t9");
    progress.Update(PLAYLIST, game);
    EXPECT_TRUE(progress.CheckStarted(PLAYLIST));
    EXPECT_FALSE(progress.CheckStarted(QStringLiteral("PL.A"))) << "ids are case-sensitive";
}

TEST_F(DailyProgress, GetGame_HandsOutTheStoredGame_WhoseChangesReachTheNextWrite) {
    progress.Update(PLAYLIST, std::make_shared<GameData>());
    const GameDataPtr held = progress.GetGame(PLAYLIST);
    // Changes the stored game through the shared pointer, with no Update for it. The Update of the
    // histogram below then writes the whole record, this guess included.
    held->GuessDatas.append(GuessData(QStringLiteral("-"), GuessStatus::Skip));

    EXPECT_EQ(progress.GetGame(PLAYLIST), held);
    progress.Update(RecordData(0));
    EXPECT_TRUE(ReadFile(DailyProgressSave::FILENAME).contains(R"("GuessDatas":[{"Id":"-","Status":0}])"));
}

TEST_F(DailyProgress, PlayAgain_OnAFinishedGame_ClearsItForANewTrack_AndWrites) {
    WriteFile(DailyProgressSave::FILENAME, QByteArray(YESTERDAY).replace("2025-03-06", "2025-03-07"));
    progress.Load();

    progress.PlayAgain(PLAYLIST);

    const GameDataPtr game = progress.GetGame(PLAYLIST);
    EXPECT_EQ(game->Plays, 3);
    EXPECT_FALSE(game->Complete);
    EXPECT_TRUE(game->GuessDatas.isEmpty());
    // Empty but not null, so that the file gets an empty string; the SongId of a fresh game is
    // null.
    EXPECT_TRUE(game->SongId.isEmpty() && !game->SongId.isNull());
    EXPECT_TRUE(ReadFile(DailyProgressSave::FILENAME)
                    .contains(R"("pl.a":{"SongId":"","Complete":false,"Plays":3,"GuessDatas":[]})"));
}

TEST_F(DailyProgress, PlayAgain_WithNoGameToday_CreatesItWithOnePlay) {
    progress.PlayAgain(PLAYLIST);
    EXPECT_TRUE(progress.CheckStarted(PLAYLIST));
    EXPECT_EQ(progress.GetGame(PLAYLIST)->Plays, 1);
}

TEST_F(DailyProgress, DaysHistogram_AddsEveryFinishedGame) {
    progress.Update(RecordData(2));
    progress.Update(RecordData(2));
    EXPECT_EQ(progress.Get().RecordData.Results, (std::array{0, 0, 2, 0, 0, 0, 0}));
}
