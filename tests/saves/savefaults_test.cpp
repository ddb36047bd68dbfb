/*
 * Drives the stores and the atomic writer into failures of the file system: a full disk, a file
 * size limit, paths that are not regular files, and temporaries left by killed writes. The faults
 * come from the kernel itself where possible, through a small mounted tmpfs, a resource limit or a
 * named pipe, and otherwise from a writer with limited room. After a failed write the tests look
 * at three things: the error text names the system's reason, the old file has its old bytes, and
 * no temporary is left beside it.
 */
#include "logcapture.h"
#include "savetest.h"

#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/recordssave.h"

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>

using namespace Saves;

namespace {

// Names no Qt resource, so the playlist cache has no bundled content to start from.
const QString NO_SEED = QStringLiteral(":/no-such-resource");

// A 64 KB file system of its own, as a nearly full disk is; only root may mount one.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : _folder(QFile::encodeName(folder)) {
        // The user check comes first, so without root no mount is tried and the test can skip
        // itself.
        _mounted = ::geteuid() == 0 && ::mount("tmpfs", _folder.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        // A lazy unmount succeeds even while a file inside is still open, so the folder underneath
        // is free again before the fixture removes it.
        if (_mounted) ::umount2(_folder.constData(), MNT_DETACH);
    }
    bool Mounted() const { return _mounted; }

    // Fills what is left with a file of its own; returns its path.
    QString Fill() const {
        QString path = QFile::decodeName(_folder) + QStringLiteral("/filler");
        QFile filler(path);
        // Unbuffered, because a buffered QFile would accept bytes into memory and report them as
        // written although the disk had no room.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return path;
        const QByteArray chunk(1024, 'x');
        while (filler.write(chunk) == chunk.size()) {
        }
        // A last chunk that does not fit ends the loop above with up to 1023 bytes still free;
        // single bytes use those up.
        while (filler.write("x", 1) == 1) {
        }
        return path;
    }

private:
    QByteArray _folder;
    bool _mounted = false;
};

// A limit on the size of the files this process writes, which the kernel enforces as it would a full disk:
// a write is taken in part, the next one fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_old);
        rlimit limit = _old;
        // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can
        // still raise the soft one back in the destructor.
        limit.rlim_cur = bytes;
        _set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        // Without this the process would be killed at the limit.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        // Restored after the limit, so there is no moment when the low limit is in force and the
        // signal's default action could end the process.
        std::signal(SIGXFSZ, _oldHandler);
    }
    bool Set() const { return _set; }

private:
    rlimit _old{};
    bool _set = false;
    void (*_oldHandler)(int) = nullptr;
};

}  // namespace

class SaveFaults : public SaveTest {};

// Every store on a full disk: the write fails naming its cause, and the file on disk stays as it was.
TEST_F(SaveFaults, FullDisk_FailsEveryStoresWrite_AndLeavesItsFileWhole) {
    // Mounted over the fixture's own folder, so the stores' files and the filler compete for the
    // same 64 KB.
    SmallDisk disk(_dir.path());
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a small file system";

    PlayerSave player(helper);
    DailyProgressSave progress(helper);
    RecordsSave records(helper);
    FavouritesSave favourites(helper);
    PlaylistsSave playlists(helper, NO_SEED);
    // One change per store puts a file on disk to compare with later; the games started now stand
    // at 1.
    player.UpdateGamesStarted();
    progress.Update(RecordData(1));
    records.Update(QStringLiteral("pl.a"), RecordData(2));
    favourites.Update(QStringLiteral("pl.a"));
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = QStringLiteral("pl.a");
    playlist->tracks = QList<MusicData::Track>{};
    playlists.Update(QStringLiteral("pl.a"), playlist);

    const QStringList names{PlayerSave::FILENAME, DailyProgressSave::FILENAME, RecordsSave::FILENAME,
                            FavouritesSave::FILENAME, PlaylistsSave::FILENAME};
    QList<QByteArray> before;
    for (const QString& name : names) before << ReadFile(name);
    const QString filler = disk.Fill();

    const std::function<void()> changes[] = {
        [&] { player.UpdateGamesStarted(); },
        [&] { progress.Update(RecordData(0)); },
        [&] { records.Update(QStringLiteral("pl.b"), RecordData(3)); },
        [&] { favourites.Update(QStringLiteral("pl.b")); },
        [&] { playlists.Update(QStringLiteral("pl.b"), playlist); },
    };
    // Names, snapshots and changes are paired by index, so the three lists must keep the same
    // order of stores.
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        try {
            changes[i]();
            ADD_FAILURE() << "the write was reported as done";
        } catch (const SaveError& error) {
            EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(ReadFile(names[i]), before[i]);
    }
    EXPECT_EQ(Files().filter(AtomicFileWriter::TEMP_MARKER), QStringList());

    // Room again: the change still in memory is written.
    QFile::remove(filler);
    player.UpdateGamesStarted();
    PlayerSave reread(helper);
    reread.Load();
    // One before the disk was full, one whose write failed but which stayed in memory, and one
    // now: 3.
    EXPECT_EQ(reread.Get().GamesStarted, 3);
}

// A write that the disk takes only in part: the error is the system's reason, not a short count.
TEST_F(SaveFaults, WriteLargerThanTheRoomLeft_FailsNamingTheSystemsReason_AndLeavesTheOldFile) {
    const QString path = Path(QStringLiteral("/Big.json"));
    const QByteArray old = "old";
    const QByteArray content(64 * 1024, 'x');
    struct Case {
        const char* name;
        std::function<void()> write;
        int error;
    };
    // The content is 65536 bytes, so the limited writers have room for 0, 1, 32768 and 65535 of
    // them. The last case uses the real writer under a 4096-byte limit and expects EFBIG instead
    // of ENOSPC.
    const Case cases[] = {
        {"no room", [&] { LittleRoomWriter(0).Write(path, content); }, ENOSPC},
        {"room for one byte", [&] { LittleRoomWriter(1).Write(path, content); }, ENOSPC},
        {"room for half", [&] { LittleRoomWriter(content.size() / 2).Write(path, content); }, ENOSPC},
        {"room for all but one byte", [&] { LittleRoomWriter(content.size() - 1).Write(path, content); },
         ENOSPC},
        {"a file size limit",
         [&] {
             // Lives only inside the lambda, so the limit is lifted again before the checks and
             // the next case's first write.
             const FileSizeLimit limit(4096);
             ASSERT_TRUE(limit.Set());
             AtomicFileWriter().Write(path, content);
         },
         EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicFileWriter().Write(path, old);
        try {
            c.write();
            ADD_FAILURE() << "the write was reported as done";
        } catch (const SaveError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find(std::strerror(c.error)), std::string::npos) << what;
            EXPECT_NE(what.find(path.toStdString()), std::string::npos) << what;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        EXPECT_EQ(Files(), QStringList{QStringLiteral("Big.json")});
    }
}

TEST_F(SaveFaults, NotARegularFile_OrTooLarge_IsReadAsAFreshRecord_WithAWarning) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        qint64 cap;
    };
    // Opening a pipe that has no writer can block, and /dev/zero never ends, so a plain open and
    // read would hang on these. The last file is 18 bytes long against a cap of 10.
    const Case cases[] = {
        {"a pipe",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         SaveHelper::DEFAULT_MAX_FILE_BYTES},
        {"a link to an endless device",
         [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         SaveHelper::DEFAULT_MAX_FILE_BYTES},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
         SaveHelper::DEFAULT_MAX_FILE_BYTES},
        {"past the size cap",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(R"({"GamesStarted":5})");
         },
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(PlayerSave::FILENAME);
        // The first call removes the pipe, link or file of the case before; a folder needs the
        // recursive removal.
        QFile::remove(path);
        QDir(path).removeRecursively();
        c.make(path);
        // A new capture for each case, so that the single warning counted below belongs to this
        // load.
        testsupport::LogCapture capture;
        PlayerSave player(SaveHelper(_dir.path(), nullptr, c.cap));
        player.Load();  // must return at once, and not read without end
        EXPECT_EQ(player.Get().GamesStarted, 0);
        EXPECT_EQ(capture.Count(testsupport::LogLevel::Warning), 1);
    }
}

TEST_F(SaveFaults, StaleTemporariesOfKilledWrites_AreRemovedAtStart_OthersStay) {
    // Shaped like the writer's temporaries: a dot, the target's name, the marker and six more
    // characters.
    WriteFile(QStringLiteral("/.Player.json") + AtomicFileWriter::TEMP_MARKER + QStringLiteral("a1B2c3"),
              "{");
    WriteFile(QStringLiteral("/.Playlists.json") + AtomicFileWriter::TEMP_MARKER + QStringLiteral("zzzzzz"),
              "{");
    WriteFile(QStringLiteral("/Player.json"), "{}");
    WriteFile(QStringLiteral("/notes.txt"), "mine");
    helper.RemoveStaleTemporaries();
    QStringList left = Files();
    left.sort();
    EXPECT_EQ(left, (QStringList{"Player.json", "notes.txt"}));
}
