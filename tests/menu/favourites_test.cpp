/*
 * Runs the menu's favourites screen in a test app with a fake catalogue and transport, and checks
 * which cards stand there, in what order, and what is asked of the catalogue. A test starts the
 * app with a list of favourites, goes to the screen and away again, and changes the store in
 * between. The transport logs its requests, so the log is cleared before the step to be measured.
 * While the transport is holding, answers wait until Release, which leaves time to change things
 * under a request on its way. Ids() also counts cards still hidden, Shown() only the visible ones.
 */
#include "menu/favouritesloader.h"

#include "menutest.h"
#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playlistssave.h"

#include <QAbstractItemModelTester>
#include <QFile>

using menu::FavouritesLoader;

class FavouritesTest : public MenuTest {
protected:
    void SetUp() override {
        // The catalogue is filled before a test starts the app. The id pl.gone, used further down,
        // is not in it, so no playlist can come for it.
        for (const char* id : {"pl.a", "pl.b", "pl.c", "pl.d"})
            catalogue.Add(QString::fromLatin1(id),
                          QStringLiteral("Playlist %1").arg(QString::fromLatin1(id)));
    }
    // Starts the app with these favourites in the file.
    void StartWith(const QStringList& favourites) {
        // Get reads the file into the store before Update writes the list back. Update toggles, so
        // an id given twice in the list would end up not being a favourite.
        Start([favourites](testsupport::AppTestbed& testbed, app::CoreServices&) {
            testbed.stores.favourites.Get();
            for (const QString& id : favourites) testbed.stores.favourites.Update(id);
        });
    }
    FavouritesLoader& Favourites() { return *Menu().favourites; }
    // Made a favourite (or not) elsewhere: on another screen's heart.
    void Toggle(const QString& id) {
        // The first call reads the file, the second adds the id at the end or takes it out.
        // Toggling an existing favourite twice therefore moves it to the end.
        bed->stores.favourites.Get();
        bed->stores.favourites.Update(id);
    }
    // The catalogue requests sent (answered or still on their way).
    QList<QUrl> Asked() const {
        QList<QUrl> asked;
        for (const platform::WebRequest& request : bed->transport.sent) {
            // Only text downloads count; the artwork of the cards goes through the same transport
            // and would blur the result.
            if (request.download == platform::WebRequest::Download::Text) asked << request.url;
        }
        return asked;
    }
    QStringList AskedIds() const {
        QStringList ids;
        for (const QUrl& url : Asked()) {
            // One request can carry several ids, joined by commas. They are fully decoded before
            // the split, since an encoded comma would not separate them. A request without the
            // parameter would add one empty string.
            ids << QUrlQuery(url).queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded).split(u',');
        }
        return ids;
    }
    // Clears the log only. A request that is being held stays held and can still be released.
    void ClearAsked() { bed->transport.sent.clear(); }
    // The element is looked up by its property's name, so renaming the property would give a null
    // pointer here.
    bool TipShown() { return Favourites().property("tipText").value<engine::Element*>()->IsActiveSelf(); }
    QStringList Shown() { return ShownIds(Favourites().Playlists()); }
    // Changes the stored record and writes it back. Tests that do this with the screen open then
    // press the switch or raise OnUIRefresh before looking at the cards.
    void Finish(const QString& id) {
        const Saves::GameDataPtr game = bed->stores.dailyProgress.GetGame(id);
        game->Complete = true;
        bed->stores.dailyProgress.Update(id, game);
    }
    void ShowFavourites() { Show(menu::BottomBar::Favourite); }
    void Leave() { Show(menu::BottomBar::Main); }
};

TEST_F(FavouritesTest, WithNoFavourites_TheTipShows_NothingIsAsked_AndCardsThereGo) {
    StartWith({});
    ShowFavourites();
    EXPECT_TRUE(TipShown());
    EXPECT_TRUE(Asked().isEmpty());
    Leave();

    Toggle(QStringLiteral("pl.a"));
    ShowFavourites();
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("pl.a")});
    Leave();

    Toggle(QStringLiteral("pl.a"));
    // The showing before this asked for pl.a, and that request would otherwise still be in the
    // log.
    ClearAsked();
    ShowFavourites();
    EXPECT_TRUE(TipShown());
    EXPECT_TRUE(Favourites().Playlists().isEmpty());
    EXPECT_EQ(Favourites().Cards()->Count(), 0);
    EXPECT_TRUE(Asked().isEmpty());
}

TEST_F(FavouritesTest, FavouritesChangedElsewhere_OnlyNewOnesAreAsked_AndCardsFollowTheFavouritesOrder) {
    StartWith({QStringLiteral("pl.a"), QStringLiteral("pl.b"), QStringLiteral("pl.c")});
    ShowFavourites();
    EXPECT_EQ(AskedIds(),
              (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b"), QStringLiteral("pl.c")}));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b"), QStringLiteral("pl.c")}));
    Leave();

    // b goes; a is made a favourite again (last now); d comes.
    Toggle(QStringLiteral("pl.b"));
    Toggle(QStringLiteral("pl.a"));
    Toggle(QStringLiteral("pl.a"));
    Toggle(QStringLiteral("pl.d"));
    ClearAsked();
    // With the answer held back, d is seen in its waiting state, while c and a keep what they were
    // given before.
    bed->transport.holding = true;
    ShowFavourites();
    // The new card waits hidden for its playlist, at the end.
    EXPECT_EQ(Ids(Favourites().Playlists()),
              (QStringList{QStringLiteral("pl.c"), QStringLiteral("pl.a"), QStringLiteral("pl.d")}));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.c"), QStringLiteral("pl.a")}));
    EXPECT_EQ(AskedIds(), QStringList{QStringLiteral("pl.d")});
    bed->transport.holding = false;
    bed->transport.Release();
    bed->Frames(1, FRAME);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.c"), QStringLiteral("pl.a"), QStringLiteral("pl.d")}));
    // The model and the container stand in the same order.
    QStringList model;
    for (QObject* card : Favourites().Cards()->Objects())
        model << qobject_cast<menu::Playlist*>(card)->PlaylistId();
    EXPECT_EQ(model, Ids(Favourites().Playlists()));
    QStringList container;
    // The parent of any card is the container. The loop expects a Playlist on every child of it,
    // so a child of another kind would break it.
    for (engine::Element* child : Favourites().Playlists().first()->GetElement()->GetParent()->GetChildren())
        container << child->GetComponent<menu::Playlist>()->PlaylistId();
    EXPECT_EQ(container, Ids(Favourites().Playlists()));
}

TEST_F(FavouritesTest, AFileWithOtherIds_ShowsOnlyTheCatalogueOnes) {
    Start([](testsupport::AppTestbed& testbed, app::CoreServices&) {
        // Written past the store, which would toggle the repeated pl.a away. The file is closed
        // when the lambda ends, before the screen reads the favourites. Of the five entries two
        // remain: ids beginning with "pl.", each once.
        QFile file(testbed.dir.filePath(QStringLiteral("Favourites.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(["pl.a","37i9dQZF1DXcBWIGoYBM5M","pl.b","p.library","pl.a"])");
    });
    ShowFavourites();
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
}

TEST_F(FavouritesTest, HideCompleted_HidesWhatWasPlayedToday_AndTheSwitchShowsItAgain) {
    StartWith({QStringLiteral("pl.a"), QStringLiteral("pl.b")});
    // Finished before the first showing: with the switch off, a completed playlist is still shown.
    Finish(QStringLiteral("pl.a"));
    ShowFavourites();
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    auto* button = Favourites().property("hideCompletedButton").value<engine::ui::Button*>();
    colour::ToggleButton* toggle = Favourites().property("toggleButton").value<colour::ToggleButton*>();
    auto* knob = toggle->property("toggleHandle").value<engine::Element*>();
    const double off = knob->GetAnchoredPosition().x();
    EXPECT_LT(off, 0);

    EXPECT_EQ(Favourites().ShownCount(), 2);
    button->click();
    EXPECT_TRUE(Favourites().HideCompleted());
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("pl.b")});
    EXPECT_EQ(Favourites().ShownCount(), 1);
    // The switch slides over.
    Wait(0.5);
    EXPECT_TRUE(toggle->IsActive());
    // The knob's two places mirror each other around zero.
    EXPECT_DOUBLE_EQ(knob->GetAnchoredPosition().x(), -off);

    // Still on when the screen comes back; a new day reopens the game.
    Leave();
    ShowFavourites();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("pl.b")});
    // Five past midnight on the next day. CheckToday lets the app notice the date, and though the
    // switch is still on, a is shown again because its game was finished the day before.
    engine::Clock::Set(QDate(1970, 1, 1).addDays(testsupport::AppTestbed::DAY + 1), QTime(0, 5));
    bed->context.CheckToday();
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    Finish(QStringLiteral("pl.b"));
    // This press turns the switch off, so both show although b is finished; the next one turns it
    // on again and leaves only a.
    button->click();
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    button->click();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("pl.a")});
    Finish(QStringLiteral("pl.a"));
    // The screen stays open here, so the refresh event alone has to make the filter run again.
    bed->context.OnUIRefresh.Raise();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Favourites().ShownCount(), 0);
}

TEST_F(FavouritesTest, Refresh_AsksForAllOfThemWithACopy_SoTheFavouritesStayWhole_AndTheIconTurns) {
    StartWith({QStringLiteral("pl.a"), QStringLiteral("pl.b")});
    // a is in the cache, fresh: the service answers it without asking.
    MusicData::PlaylistPtr cached = std::make_shared<MusicData::Playlist>();
    cached->id = QStringLiteral("pl.a");
    // The catalogue calls it "Playlist pl.a", so this other name shows at the end that the card
    // was filled from the cache.
    cached->name = QStringLiteral("Cached a");
    cached->tracks = QList<MusicData::Track>{MusicData::Track{}};
    bed->stores.playlists.Update(cached->id, cached);
    ShowFavourites();
    ClearAsked();

    auto* refresh = Favourites().property("refreshButton").value<engine::ui::Button*>();
    auto* icon = Favourites().property("refreshIcon").value<engine::Element*>();
    bed->transport.holding = true;
    refresh->click();
    // Both are refreshed, but only b needs a request, as a comes from the cache.
    EXPECT_EQ(AskedIds(), QStringList{QStringLiteral("pl.b")});
    EXPECT_EQ(Favourites().PlaylistIds(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    // While the answer is on its way, a heart elsewhere makes another favourite (it writes the list as the
    // store holds it, with no read of the file first).
    bed->stores.favourites.Update(QStringLiteral("pl.c"));
    EXPECT_EQ(bed->stores.favourites.Get(),
              (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b"), QStringLiteral("pl.c")}));
    bed->transport.holding = false;
    bed->transport.Release();
    // A clockwise turn in 0.15 s, then ready to turn again.
    bed->Frames(1, 0.075);
    EXPECT_LT(icon->GetRotation(), -90);
    EXPECT_GT(icon->GetRotation(), -360);
    // Now 0.225 s have passed, more than the turn takes, and the angle is back at 0 rather than
    // left at -360.
    bed->Frames(2, 0.075);
    EXPECT_EQ(icon->GetRotation(), 0);
    EXPECT_EQ(Favourites().Playlists().first()->PlaylistResponse()->name, QStringLiteral("Cached a"));
    // The new favourite c has no card yet: the refresh works on the cards that were there when it
    // began.
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
}

// An answer that comes after the player moved away and back fills the card that has its id then; a card
// gone meanwhile is never touched, and an id no longer a favourite gets no card.
TEST_F(FavouritesTest, ALateAnswer_FillsTheCardThatHasItsIdThen_AndNeverACardThatWent) {
    StartWith({QStringLiteral("pl.a")});
    ShowFavourites();
    Leave();
    Toggle(QStringLiteral("pl.b"));
    Toggle(QStringLiteral("pl.c"));
    bed->transport.holding = true;
    ShowFavourites();
    // One request holds both new ids, b and c.
    ASSERT_EQ(bed->transport.HeldCount(), 1);
    EXPECT_EQ(AskedIds().last(), QStringLiteral("pl.c"));

    // Away and back while it is on its way: it goes on, and nothing is asked twice.
    Leave();
    Wait(1);
    ClearAsked();
    Toggle(QStringLiteral("pl.c"));
    ShowFavourites();
    // b still has no answer, but its request is on its way and is not sent again.
    EXPECT_TRUE(Asked().isEmpty());
    EXPECT_EQ(Ids(Favourites().Playlists()), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    bed->Frames(1, FRAME);  // the gone card is freed

    bed->transport.holding = false;
    // The answer still brings c, whose card no longer exists. It has to be matched to the cards by
    // id at this moment, not through cards remembered from when it was sent.
    EXPECT_EQ(bed->transport.Release(), 1);
    bed->Frames(1, FRAME);
    EXPECT_EQ(Ids(Favourites().Playlists()), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    EXPECT_EQ(Favourites().Cards()->Count(), 2);
}

TEST_F(FavouritesTest, ARequestStoppedByAGame_IsAskedAgainAtTheNextShowing) {
    StartWith({QStringLiteral("pl.a"), QStringLiteral("pl.b")});
    bed->transport.holding = true;
    ShowFavourites();
    ASSERT_EQ(bed->transport.HeldCount(), 1);
    // A game hides the whole menu (as the navigator does): what it was waiting for is dropped.
    engine::Element* canvas = Menu().GetElement();
    // Unlike going to another tab, which lets a request go on, switching off the whole menu aborts
    // it.
    canvas->SetActive(false);
    EXPECT_EQ(bed->transport.HeldCount(), 0);
    EXPECT_EQ(bed->transport.aborts, 1);
    // Answers come at once from here on, so showing the menu both asks again and fills the cards.
    bed->transport.holding = false;
    ClearAsked();
    canvas->SetActive(true);
    EXPECT_EQ(AskedIds(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));

    // Answered: not asked again.
    ClearAsked();
    Leave();
    ShowFavourites();
    EXPECT_TRUE(Asked().isEmpty());
}

TEST_F(FavouritesTest, AFavouriteTheServiceCannotDeliver_StaysHidden_AndIsNotAskedAgainOnEveryShowing) {
    StartWith({QStringLiteral("pl.a"), QStringLiteral("pl.gone")});
    ShowFavourites();
    EXPECT_EQ(Ids(Favourites().Playlists()),
              (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.gone")}));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("pl.a")});
    // The first showing did ask for pl.gone. An answer without the playlist counts as an answer,
    // unlike the aborted request in the test above, so it is not repeated.
    ClearAsked();
    Leave();
    ShowFavourites();
    EXPECT_TRUE(Asked().isEmpty());
}

TEST_F(FavouritesTest, TheCardList_IsASoundModel) {
    StartWith({QStringLiteral("pl.a"), QStringLiteral("pl.b"), QStringLiteral("pl.c")});
    // The tester checks the model at every change it signals, and in Fatal mode a broken rule ends
    // the whole test program. It is attached before the first showing, to follow the cards being
    // added, removed and put in a new order.
    QAbstractItemModelTester tester(Favourites().Cards(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ShowFavourites();
    Leave();
    Toggle(QStringLiteral("pl.b"));
    Toggle(QStringLiteral("pl.a"));
    Toggle(QStringLiteral("pl.a"));
    Toggle(QStringLiteral("pl.d"));
    ShowFavourites();
    EXPECT_EQ(Ids(Favourites().Playlists()),
              (QStringList{QStringLiteral("pl.c"), QStringLiteral("pl.a"), QStringLiteral("pl.d")}));
}
