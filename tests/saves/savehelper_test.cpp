/*
 * Checks how the save stores keep their in-memory data and their JSON files in step, above all
 * when a write fails or is cut off. Stores take a SaveHelper, which is bound to a folder and, in
 * some tests, to a writer that runs out of room. A typical test changes a store, then compares its
 * Get() with the bytes on disk or with what a second store loads. The last two tests leave the
 * stores aside for the most part and strain the writing itself, first at each byte count and then
 * by killing a real process.
 */
#include "savetest.h"

#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/recordssave.h"

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <random>

using namespace Saves;

namespace {

// With a path that resolves to nothing, the playlists have no seed to start from, so the first
// test can expect them empty.
const QString NO_SEED = QStringLiteral(":/no-such-resource");

}  // namespace

class SaveStore : public SaveTest {};

TEST_F(SaveStore, WithNoFiles_EveryStoreStartsFresh_AndNoFileIsCreated) {
    PlayerSave player(helper);
    DailyProgressSave progress(helper);
    RecordsSave records(helper);
    FavouritesSave favourites(helper);
    PlaylistsSave playlists(helper, NO_SEED);
    records.Load();
    progress.Load();
    player.Load();
    playlists.Load();

    EXPECT_EQ(player.Get(), PlayerData());
    EXPECT_EQ(progress.Get().Today, Midnight(2025, 3, 7));
    EXPECT_TRUE(records.Get().IsEmpty());
    EXPECT_TRUE(favourites.Get().isEmpty());
    EXPECT_TRUE(playlists.Get().IsEmpty());
    // Checked last, so that it covers the constructors, the loads and the getters above.
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(SaveStore, DeleteThenSave_RecreatesTheFileFromMemory) {
    PlayerSave player(helper);
    player.UpdateGamesStarted();
    // Delete removes the file but leaves the count of 1 in memory, which is what the later Save
    // writes back.
    player.Delete();
    EXPECT_FALSE(Exists(PlayerSave::FILENAME));
    EXPECT_EQ(player.Get().GamesStarted, 1);

    player.Save();
    PlayerSave again(helper);
    again.Load();
    EXPECT_EQ(again.Get().GamesStarted, 1);

    // This store has written nothing, so Delete meets an absent file and must accept that.
    RecordsSave records(helper);
    EXPECT_NO_THROW(records.Delete());
}

TEST_F(SaveStore, ParameterlessUpdate_FailsAsNotImplemented_InEveryStore) {
    PlayerSave player(helper);
    DailyProgressSave progress(helper);
    RecordsSave records(helper);
    FavouritesSave favourites(helper);
    PlaylistsSave playlists(helper, NO_SEED);
    EXPECT_THROW(player.Update(), NotImplementedError);
    EXPECT_THROW(progress.Update(), NotImplementedError);
    EXPECT_THROW(records.Update(), NotImplementedError);
    EXPECT_THROW(favourites.Update(), NotImplementedError);
    EXPECT_THROW(playlists.Update(), NotImplementedError);
}

TEST_F(SaveStore, DataFolder_IsJoinedWithoutADoubleSeparator_AndCreatedAtTheFirstWrite) {
    RecordsSave records(SaveHelper(_dir.path() + QStringLiteral("/new/folder/")));
    // Neither "new" nor "folder" exists yet, so this write has to create both levels.
    records.Update(QStringLiteral("pl.a"), RecordData(0));
    EXPECT_TRUE(QFile::exists(_dir.path() + QStringLiteral("/new/folder/Records.json")));
}

TEST_F(SaveStore, FailedWrite_ReachesTheCaller_KeepsTheChangeInMemory_AndTheOldFileOnDisk) {
    PlayerSave player(helper);
    player.Save();
    PlayerSave failing(SaveHelper(_dir.path(), std::make_shared<LittleRoomWriter>(10)));
    failing.Load();

    EXPECT_THROW(failing.UpdateGamesFinished(), SaveError);
    EXPECT_EQ(failing.Get().GamesFinished, 1);
    EXPECT_EQ(ReadFile(PlayerSave::FILENAME), QByteArray(Format::Serialise(PlayerData())));

    // Even root cannot create a folder under /proc, so this error comes without a substitute
    // writer.
    RecordsSave records(SaveHelper(QStringLiteral("/proc/no-such-folder")));
    try {
        records.Update(QStringLiteral("pl.a"), RecordData(0));
        FAIL() << "no error";
    } catch (const SaveError& error) {
        // The message must name the full path of the file, which EXPECT_THROW alone could not
        // check.
        EXPECT_NE(std::string(error.what()).find("/proc/no-such-folder/Records.json"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(records.GetRecord(QStringLiteral("pl.a")), RecordData(0));
}

TEST_F(SaveStore, WriteInterruptedAtAnyByte_LeavesTheOldFile_AndNoTemporaryFile) {
    RecordsSave records(helper);
    records.Update(QStringLiteral("pl.old"), RecordData(1));
    const QByteArray old = ReadFile(RecordsSave::FILENAME);
    // This is a copy, so the store and its file keep only "pl.old" while the larger content is
    // tried.
    RecordMap changed = records.Get();
    changed.Insert(QStringLiteral("pl.new"), RecordData(2));
    const QByteArray next = Format::Serialise(changed);

    // Each size short of the full content must fail: for 50 bytes, cuts 0 to 49 throw, and the
    // writer with room for exactly 50 succeeds below.
    for (qint64 cut = 0; cut < next.size(); ++cut) {
        SaveHelper cutShort(_dir.path(), std::make_shared<LittleRoomWriter>(cut));
        EXPECT_THROW(cutShort.Save(RecordsSave::FILENAME, changed), SaveError) << cut;
        ASSERT_EQ(ReadFile(RecordsSave::FILENAME), old) << "cut after " << cut << " bytes";
        ASSERT_EQ(Files(), QStringList{QStringLiteral("Records.json")}) << cut;
    }
    SaveHelper whole(_dir.path(), std::make_shared<LittleRoomWriter>(next.size()));
    whole.Save(RecordsSave::FILENAME, changed);
    EXPECT_EQ(ReadFile(RecordsSave::FILENAME), next);
}

TEST_F(SaveStore, WriterKilledAtRandomMoments_LeavesTheOldOrTheNewFile_NeverATornOne) {
    // Two large contents that differ everywhere, written in turn by a child process that is killed at a
    // random moment: the file is always one of them in full.
    const QByteArray first(2 * 1024 * 1024, 'a');
    const QByteArray second(3 * 1024 * 1024, 'b');
    const QString path = Path(QStringLiteral("/Big.json"));
    // Written before the first fork, so a child killed after 0 microseconds still leaves a
    // complete file to read.
    AtomicFileWriter().Write(path, first);

    // The fixed seed repeats the delays from run to run, but scheduling still shifts the point at
    // which the kill lands.
    std::mt19937 random(20250307);
    std::uniform_int_distribution<int> delayMicroseconds(0, 30000);
    int sawFirst = 0, sawSecond = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicFileWriter writer;
            // The loop has no exit of its own, which keeps the child out of the parent's checks
            // below.
            for (;;) {
                writer.Write(path, second);
                writer.Write(path, first);
            }
        }
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        // SIGKILL cannot be caught, so no destructor or handler in the child gets to tidy up a
        // half-done write.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting ensures the child is gone before the file is read, and leaves no zombie behind.
        waitpid(child, &status, 0);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // A plain bool comparison keeps megabytes of content out of a failure message; the size is
        // enough to tell a partial file from 2097152 or 3145728 bytes.
        ASSERT_TRUE(content == first || content == second) << "torn file of " << content.size() << " bytes";
        (content == first ? sawFirst : sawSecond)++;
        // Where the system has no anonymous temporary files, a killed write leaves its named one behind.
        for (const QString& name : Files()) {
            if (name != QStringLiteral("Big.json")) QFile::remove(Path(QLatin1Char('/') + name));
        }
    }
    // The two counts add up to 40 but are only reported, since their split depends on timing.
    RecordProperty("first", sawFirst);
    RecordProperty("second", sawSecond);
}
