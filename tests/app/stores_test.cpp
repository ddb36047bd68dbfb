#include "app/stores.h"
#include "saves/savehelper.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Loading the stores again while the first start's playlist cache is still being written (on the thread
// that reads it) must not take that write's temporary for a killed write's: the cache stays whole.
TEST(StoresTest, LoadedAgainWhileTheFirstStartWritesTheCache_KeepsTheWriteWhole) {
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        QTemporaryDir dir;
        app::Stores stores(dir.path(), Saves::SaveHelper::DEFAULT_MAX_FILE_BYTES, QUrl());
        stores.Load();
        ASSERT_NO_THROW(stores.Load());
        ASSERT_NO_THROW(stores.playlists.Count());
        const qsizetype seeded = stores.playlists.Count();
        app::Stores again(dir.path(), Saves::SaveHelper::DEFAULT_MAX_FILE_BYTES, QUrl());
        again.Load();
        EXPECT_EQ(again.playlists.Count(), seeded) << "the cache on disk is the seeded one";
    }
}
