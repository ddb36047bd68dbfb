/*
 * Checks how finished games are counted per playlist and kept on disk. Updates go into one store,
 * and a second store on the same helper loads the file, which shows that an update is written
 * without a separate save call.
 */
#include "savetest.h"

#include "saves/recordssave.h"

using namespace Saves;

class Records : public SaveTest {
protected:
    RecordsSave records{helper};
};

TEST_F(Records, FinishedGames_AddUpByOutcome_PerPlaylist) {
    records.Update(QStringLiteral("pl.a"), RecordData(2));
    // The outcome is the index: a win at guess index 2 counts in slot 2, and a loss counts in the
    // last slot, 6.
    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.a")).Results, (std::array{0, 0, 1, 0, 0, 0, 0}));

    records.Update(QStringLiteral("pl.a"), RecordData(RecordData::LOSS));
    records.Update(QStringLiteral("pl.b"), RecordData(0));
    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.a")).Results, (std::array{0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.b")).Results, (std::array{1, 0, 0, 0, 0, 0, 0}));

    RecordsSave reloaded(helper);
    reloaded.Load();
    EXPECT_EQ(reloaded.Get(), records.Get());
}

TEST_F(Records, GetRecord_OfAPlaylistNeverFinished_IsZeros_AndAddsNothing) {
    records.Update(QStringLiteral("pl.a"), RecordData(1));
    const QByteArray before = ReadFile(RecordsSave::FILENAME);

    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.new")), RecordData());
    // A lookup that inserted its zeros would make this 2.
    EXPECT_EQ(records.Get().Size(), 1);
    EXPECT_EQ(ReadFile(RecordsSave::FILENAME), before);
}

TEST_F(Records, Merge_OfAnAbsentRecordOrOfNone_ChangesNothing) {
    RecordData record(4);
    record.Update(std::nullopt);
    EXPECT_EQ(record, RecordData(4));

    RecordData allTime;
    for (const auto& [id, entry] : records.Get()) allTime.Update(entry);
    EXPECT_EQ(allTime, RecordData());
}

TEST_F(Records, OneGameRecord_NeedsAGuessIndexFromZeroToSix) {
    // Seven is the first index past the slots 0 to 6.
    EXPECT_THROW(RecordData(7), std::out_of_range);
    EXPECT_THROW(RecordData(-1), std::out_of_range);
}
