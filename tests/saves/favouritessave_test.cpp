/*
 * Checks the list of favourite playlist ids: what a read lets through, what a toggle writes and
 * which analytics events it sends. Get reads the file into memory. Update adds an absent id to
 * that list or removes a present one, then writes it, and Recorder gathers the events in the
 * fixture's events.
 */
#include "savetest.h"

#include "saves/favouritessave.h"

using namespace Saves;

class Favourites : public SaveTest {
protected:
    FavouritesSave favourites{helper, Recorder()};
};

TEST_F(Favourites, Get_KeepsOnlyAppleMusicIds_ButTheFileKeepsTheRestUntilTheNextToggle) {
    // An id without the pl. prefix, a null and a repeat of pl.a: of five entries two come out, in
    // file order.
    const QByteArray file = R"(["pl.a","4uLU6hMCjMI75M1A2tKUQC",null,"pl.b","pl.a"])";
    WriteFile(FavouritesSave::FILENAME, file);

    EXPECT_EQ(favourites.Get(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    EXPECT_EQ(ReadFile(FavouritesSave::FILENAME), file);

    favourites.Update(QStringLiteral("pl.c"));
    EXPECT_EQ(ReadFile(FavouritesSave::FILENAME), R"(["pl.a","pl.b","pl.c"])");
}

TEST_F(Favourites, ToggleTwice_AddsThenRemoves_WithTheirEvents) {
    favourites.Get();
    EXPECT_TRUE(favourites.Update(QStringLiteral("pl.a")));
    EXPECT_EQ(favourites.Get(), QStringList{QStringLiteral("pl.a")});
    EXPECT_FALSE(favourites.Update(QStringLiteral("pl.a")));
    EXPECT_TRUE(favourites.Get().isEmpty());

    ASSERT_EQ(events.size(), 2u);
    const platform::AnalyticsParameters id{{QStringLiteral("playlistId"), QStringLiteral("pl.a")}};
    EXPECT_EQ(events[0].name, QStringLiteral("favouriteAdded"));
    EXPECT_EQ(events[0].parameters, id);
    EXPECT_EQ(events[1].name, QStringLiteral("favouriteRemoved"));
    EXPECT_EQ(events[1].parameters, id);
}

TEST_F(Favourites, Toggle_WorksOnTheListAsTheLastGetReadIt) {
    WriteFile(FavouritesSave::FILENAME, R"(["pl.a"])");
    favourites.Get();
    // Update does not read the file again, so pl.x is overwritten by the list that Get read
    // before.
    WriteFile(FavouritesSave::FILENAME, R"(["pl.x"])");

    favourites.Update(QStringLiteral("pl.b"));
    EXPECT_EQ(ReadFile(FavouritesSave::FILENAME), R"(["pl.a","pl.b"])");
}

TEST_F(Favourites, Delete_ClearsAllFavourites) {
    favourites.Update(QStringLiteral("pl.a"));
    favourites.Delete();
    EXPECT_TRUE(favourites.Get().isEmpty());
    EXPECT_FALSE(Exists(FavouritesSave::FILENAME));
}
