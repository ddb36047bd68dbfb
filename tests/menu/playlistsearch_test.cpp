/*
 * Drives the playlist search screen of a started app and checks the requests it sends and the
 * cards it shows. Text set in the input box waits out a pause of about a second, then becomes a
 * lookup by id or a text search; a text search first gives cards and then asks for their tracks in
 * a second request. The tests move time on with Wait and read the requests kept by the fake
 * catalogue. Where the order of answers matters, the transport holds them back until the test
 * releases them. The id checks at the top need no app.
 */
#include "menu/playlistsearch.h"

#include "menutest.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"

#include <QAbstractItemModelTester>

using menu::PlaylistSearch;

// The whole-text check is stricter than the extraction: "pl.abc def" is no id, yet "pl.abc" is
// found in it. In the link the first id wins and ends at the question mark, so the later "pl.zzz"
// is left out. For Spotify, 22 letters and digits pass, while 21, 23, a hyphen or a trailing line
// break fail.
TEST(PlaylistIds, TheThreeChecks) {
    const struct {
        const char* text;
        bool appleMusic;
        const char* extracted;  // null: none
        bool spotify;
    } cases[] = {
        {"pl.u-AbC_12", true, "pl.u-AbC_12", false},
        {"pl.a", true, "pl.a", false},
        {"pl.", false, nullptr, false},
        {"PL.abc", false, nullptr, false},
        {"pl.abc def", false, "pl.abc", false},
        // A pasted id often ends in a line break: not an id as a whole, but the id is found in it.
        {"pl.abc\n", false, "pl.abc", false},
        {"https://music.apple.com/us/playlist/cafe/pl.u-AbC_12?l=en&x=pl.zzz", false, "pl.u-AbC_12", false},
        {"see pl.a%2Fb", false, "pl.a", false},
        {"37i9dQZF1DXcBWIGoYBM5M", false, nullptr, true},
        {"37i9dQZF1DXcBWIGoYBM5", false, nullptr, false},
        {"37i9dQZF1DXcBWIGoYBM5MM", false, nullptr, false},
        {"37i9dQZF1DXcBWIGoYBM5M\n", false, nullptr, false},
        {"37i9dQZF1DXc-WIGoYBM5M", false, nullptr, false},
        {"", false, nullptr, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PlaylistSearch::IsValidAppleMusicPlaylistId(text), c.appleMusic);
        EXPECT_EQ(PlaylistSearch::ExtractPlaylistId(text),
                  c.extracted ? std::optional<QString>(QString::fromUtf8(c.extracted)) : std::nullopt);
        EXPECT_EQ(PlaylistSearch::IsValidSpotifyPlaylistId(text), c.spotify);
    }
}

// Names overlap on purpose, so that one text can match several playlists: "cafe" and "jazz" find
// two each, sharing Cafe Jazz.
class PlaylistSearchTest : public MenuTest {
protected:
    void SetUp() override {
        // The last two arguments are the track count and whether the playlist is the service's
        // own. Left out, they stand for 3 tracks and an own playlist, as the tests below expect of
        // pl.cafe.
        catalogue.Add(QStringLiteral("pl.cafe"), QStringLiteral("Cafe Mornings"));
        catalogue.Add(QStringLiteral("pl.cafe-jazz"), QStringLiteral("Cafe Jazz"), 4, false);
        catalogue.Add(QStringLiteral("pl.jazz"), QStringLiteral("Late Jazz"), 5);
        catalogue.Add(QStringLiteral("pl.empty"), QStringLiteral("Nothing Yet"), 0);
        catalogue.Add(QStringLiteral("pl.u-AbC_12"), QStringLiteral("Shared Mix"), 2, false);
        Start();
        Show(menu::BottomBar::Search);
    }

    PlaylistSearch& Search() { return *Menu().search; }
    // Parts of the screen are reached by property name. A name it does not have gives an invalid
    // QVariant and so a null pointer, which means a renamed property has to be renamed here too.
    engine::ui::InputField* Box() { return Search().property("inputField").value<engine::ui::InputField*>(); }
    // As the box does: every change of the text reaches the screen.
    void Type(const QString& text) { Box()->SetText(text); }
    bool TipShown() { return Search().property("tipText").value<engine::Element*>()->IsActiveSelf(); }
    QList<QUrl> Searches() const { return catalogue.RequestsTo(QStringLiteral("/search")); }
    QList<QUrl> Lookups() const { return catalogue.RequestsTo(QStringLiteral("/playlists/")); }
    // Reads the vertical list, whichever layout is on show. A layout not shown since the search
    // has no cards yet, so tests in grid mode read GridCards instead.
    QStringList Cards() { return Ids(Search().CurrentResultsVertical()); }
    QStringList GridCards() { return Ids(Search().CurrentResultsGrid()); }
    void SetOfficialOnly(bool on) { bed->stores.player.UpdateSpotifySearch(on); }
};

TEST_F(PlaylistSearchTest, ThreeQuickKeystrokes_SearchOnce_ForTheWholeText_OnePauseAfterTheLast) {
    EXPECT_TRUE(TipShown());
    Type(QStringLiteral("c"));
    Wait(0.3);
    Type(QStringLiteral("ca"));
    Wait(0.3);
    Type(QStringLiteral("caf"));
    // Now 0.9 s after the last key but 1.5 s after the first. A pause counted from the first key
    // would have ended by now, so the missing request shows that a further key restarts it.
    Wait(0.9);
    EXPECT_TRUE(Searches().isEmpty());
    // The screen counts as searching during the pause already, before a request has gone out.
    EXPECT_TRUE(Search().IsSearching());
    Wait(0.2);
    ASSERT_EQ(Searches().size(), 1);
    EXPECT_EQ(testsupport::FakeCatalogue::Term(Searches().first()), QStringLiteral("caf"));
    EXPECT_EQ(testsupport::FakeCatalogue::Limit(Searches().first()), QStringLiteral("20"));
    EXPECT_EQ(Cards(), (QStringList{QStringLiteral("pl.cafe"), QStringLiteral("pl.cafe-jazz")}));
    EXPECT_FALSE(TipShown());
    EXPECT_FALSE(Search().IsSearching());
    // Long enough for a pause left over from "c" or "ca" to end; neither may add a search.
    Wait(3);
    EXPECT_EQ(Searches().size(), 1);
}

TEST_F(PlaylistSearchTest, EveryChange_DropsTheCardsAtOnce_AndEmptyingTheBoxShowsTheTipWithoutARequest) {
    Type(QStringLiteral("cafe"));
    Wait(1.1);
    ASSERT_EQ(Cards().size(), 2);
    Type(QStringLiteral("cafe j"));
    // The old cards go with the change of text, not with the new answer, so results of "cafe" are
    // not on show under "cafe j" during the pause.
    EXPECT_TRUE(Cards().isEmpty());
    EXPECT_EQ(Search().VerticalCards()->Count(), 0);
    Wait(1.1);
    EXPECT_EQ(Cards(), QStringList{QStringLiteral("pl.cafe-jazz")});

    // The whole request list is counted, not just the searches, so a lookup or a request for
    // tracks would be noticed too.
    const qsizetype before = catalogue.requests.size();
    Type(QString());
    EXPECT_TRUE(Cards().isEmpty());
    EXPECT_TRUE(TipShown());
    Wait(2);
    EXPECT_EQ(catalogue.requests.size(), before);
}

TEST_F(PlaylistSearchTest, ATextOfBlanks_IsSearchedLikeAnyOther) {
    Type(QStringLiteral("   "));
    Wait(1.1);
    ASSERT_EQ(Searches().size(), 1);
    // The text is not trimmed: three blanks are sent as three blanks. It takes an empty box to
    // skip the request.
    EXPECT_EQ(testsupport::FakeCatalogue::Term(Searches().first()), QStringLiteral("   "));
    // Nothing found: the tip again.
    EXPECT_TRUE(TipShown());
}

TEST_F(PlaylistSearchTest, AnIdOrALinkHoldingOne_AsksForThatPlaylistAlone) {
    const struct {
        const char* text;
        const char* asked;
    } cases[] = {
        {"pl.cafe", "pl.cafe"},
        {"pl.cafe\n", "pl.cafe"},
        {"https://music.apple.com/us/playlist/shared-mix/pl.u-AbC_12?l=en&at=1", "pl.u-AbC_12"},
        {"Listen to this: pl.u-AbC_12 (from a friend)", "pl.u-AbC_12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        catalogue.requests.clear();
        Type(QString::fromUtf8(c.text));
        Wait(1.1);
        // One request in total: the answer to a lookup brings the tracks with it, so no second
        // call follows and the card has its song count straight away.
        ASSERT_EQ(catalogue.requests.size(), 1);
        EXPECT_TRUE(Searches().isEmpty());
        // Only the id reaches the request: no text around it, nothing of the link's query.
        const QUrl asked = catalogue.requests.first();
        EXPECT_EQ(asked.path().section(u'/', -1), QString::fromLatin1(c.asked));
        EXPECT_FALSE(asked.hasQuery());
        ASSERT_EQ(Cards(), QStringList{QString::fromLatin1(c.asked)});
        EXPECT_NE(SongCount(Search().CurrentResultsVertical().first()), QStringLiteral("Loading songs"));
    }
}

// This text passes IsValidSpotifyPlaylistId, yet it causes no lookup: the screen sends it whole as
// a search term.
TEST_F(PlaylistSearchTest, ASpotifyStyleId_IsSearchedAsText) {
    Type(QStringLiteral("37i9dQZF1DXcBWIGoYBM5M"));
    Wait(1.1);
    EXPECT_TRUE(Lookups().isEmpty());
    ASSERT_EQ(Searches().size(), 1);
    EXPECT_EQ(testsupport::FakeCatalogue::Term(Searches().first()), QStringLiteral("37i9dQZF1DXcBWIGoYBM5M"));
}

TEST_F(PlaylistSearchTest, AnIdWithoutTracks_FallsBackToATextSearchForTheId) {
    // Makes the text search for "pl.empty" answer with pl.jazz, so the fallback has something to
    // list once the lookup has found a playlist with 0 tracks.
    catalogue.searchExtras.insert(QStringLiteral("pl.empty"), {QStringLiteral("pl.jazz")});
    for (const bool officialOnly : {false, true}) {
        SCOPED_TRACE(officialOnly);
        catalogue.requests.clear();
        SetOfficialOnly(officialOnly);
        // The leading blank makes the second text differ from the first, so the box has a change
        // to report. The id is extracted from it, so the term is "pl.empty" in both passes.
        Type(officialOnly ? QStringLiteral(" pl.empty") : QStringLiteral("pl.empty"));
        Wait(1.1);
        ASSERT_EQ(Searches().size(), 1);
        EXPECT_EQ(testsupport::FakeCatalogue::Term(Searches().first()), QStringLiteral("pl.empty"));
        // With the flag the fallback asks for 50, twice the 25 of an ordinary official-only
        // search; without it both ask for 20.
        EXPECT_EQ(testsupport::FakeCatalogue::Limit(Searches().first()),
                  officialOnly ? QStringLiteral("50") : QStringLiteral("20"));
        // The empty playlist itself is not listed; what the text search found is.
        EXPECT_EQ(Cards(), QStringList{QStringLiteral("pl.jazz")});
    }
}

TEST_F(PlaylistSearchTest, OfficialOnly_AsksForMore_AndListsOnlyTheServicesOwnPlaylists) {
    for (const bool officialOnly : {false, true}) {
        SCOPED_TRACE(officialOnly);
        catalogue.requests.clear();
        // Set before the text, as the flag has to be in place when the search runs. With it on,
        // pl.cafe-jazz, added as not the service's own, gets no card.
        SetOfficialOnly(officialOnly);
        Type(officialOnly ? QStringLiteral("cafe ") : QStringLiteral("cafe"));
        Wait(1.1);
        ASSERT_EQ(Searches().size(), 1);
        EXPECT_EQ(testsupport::FakeCatalogue::Limit(Searches().first()),
                  officialOnly ? QStringLiteral("25") : QStringLiteral("20"));
        const QStringList listed =
            officialOnly ? QStringList{QStringLiteral("pl.cafe")}
                         : QStringList{QStringLiteral("pl.cafe"), QStringLiteral("pl.cafe-jazz")};
        EXPECT_EQ(Cards(), listed);
    }
}

TEST_F(PlaylistSearchTest, ThePlaylistTwiceInOneAnswer_GivesOneCard) {
    // "late" already matches the name Late Jazz, and this adds the same id again, so the answer
    // holds pl.jazz twice. The repeat has to be dropped from the responses as well as from the
    // cards.
    catalogue.searchExtras.insert(QStringLiteral("late"), {QStringLiteral("pl.jazz")});
    Type(QStringLiteral("late"));
    Wait(1.1);
    EXPECT_EQ(Cards(), QStringList{QStringLiteral("pl.jazz")});
    EXPECT_EQ(Search().CurrentResponses()->size(), 1);
}

TEST_F(PlaylistSearchTest, TheSecondCallBack_RefreshesTheCardsOfBothLayouts_WithTheirTrackCounts) {
    // From here answers wait for Release, which returns how many it let go. That makes the state
    // between the two calls visible: cards are there, but without song counts.
    bed->transport.holding = true;
    Type(QStringLiteral("cafe"));
    Wait(1.1);
    ASSERT_EQ(bed->transport.Release(), 1);  // the search
    bed->Frames(1, FRAME);
    ASSERT_EQ(Cards().size(), 2);
    EXPECT_EQ(SongCount(Search().CurrentResultsVertical().first()), QStringLiteral("Loading songs"));
    // Fills the grid while the tracks are still on their way, so the second answer meets cards in
    // both layouts and has to refresh the hidden ones too.
    Search().SwapLayout();
    ASSERT_EQ(GridCards().size(), 2);
    ASSERT_EQ(bed->transport.Release(), 1);  // their tracks
    bed->Frames(1, FRAME);
    for (const QList<menu::Playlist*>* cards :
         {&Search().CurrentResultsVertical(), &Search().CurrentResultsGrid()}) {
        ASSERT_EQ(cards->size(), 2);
        EXPECT_EQ(SongCount(cards->at(0)), QStringLiteral("3 songs"));
        EXPECT_EQ(SongCount(cards->at(1)), QStringLiteral("4 songs"));
    }
}

TEST_F(PlaylistSearchTest, SwappingLayouts_FillsTheOtherOnce_AndBeforeAnySearchOnlySwitchesContainers) {
    auto* grid = Search().property("gridHolder").value<engine::Element*>();
    auto* vertical = Search().property("verticalHolder").value<engine::Element*>();
    auto* gridButton = Search().property("gridButton").value<engine::ui::Button*>();
    auto* verticalButton = Search().property("verticalButton").value<engine::ui::Button*>();
    EXPECT_FALSE(Search().UseGrid());
    EXPECT_TRUE(vertical->IsActiveSelf());
    // A layout's button is shown while that layout is not, so a click swaps the buttons along with
    // the holders.
    EXPECT_TRUE(gridButton->GetElement()->IsActiveSelf());
    EXPECT_FALSE(verticalButton->GetElement()->IsActiveSelf());

    gridButton->click();
    EXPECT_TRUE(Search().UseGrid());
    EXPECT_TRUE(grid->IsActiveSelf());
    EXPECT_FALSE(vertical->IsActiveSelf());
    EXPECT_FALSE(gridButton->GetElement()->IsActiveSelf());
    EXPECT_TRUE(verticalButton->GetElement()->IsActiveSelf());
    EXPECT_TRUE(GridCards().isEmpty());
    EXPECT_TRUE(Cards().isEmpty());

    Type(QStringLiteral("a"));
    Wait(1.1);
    // Four of the five names contain an "a"; "Nothing Yet" does not.
    const QStringList found{QStringLiteral("pl.cafe"), QStringLiteral("pl.cafe-jazz"),
                            QStringLiteral("pl.jazz"), QStringLiteral("pl.u-AbC_12")};
    ASSERT_EQ(GridCards(), found);
    // Results go to the layout on show. The other one is filled from them when it is first
    // switched to.
    EXPECT_TRUE(Cards().isEmpty());
    verticalButton->click();
    EXPECT_EQ(Cards(), found);
    gridButton->click();
    EXPECT_EQ(GridCards(), found);
    // The grid is on show for the second time and still has 4 rows; adding the results again would
    // make 8.
    EXPECT_EQ(Search().GridCards()->Count(), found.size());
    verticalButton->click();
    EXPECT_EQ(Cards(), found);
}

TEST_F(PlaylistSearchTest, ANewText_WhileTheLastSearchsTracksAreComing_ListsNoneOfTheLastSearch) {
    bed->transport.holding = true;
    Type(QStringLiteral("cafe"));
    Wait(1.1);
    ASSERT_EQ(bed->transport.Release(), 1);
    bed->Frames(1, FRAME);
    ASSERT_EQ(Cards().size(), 2);
    ASSERT_EQ(bed->transport.HeldCount(), 1);  // the cafe playlists' tracks

    // The change itself aborts the request for the cafe tracks, before the new pause has ended.
    // Its answer would belong to cards that are already gone.
    Type(QStringLiteral("late"));
    // Every request of the last search goes with it.
    EXPECT_EQ(bed->transport.HeldCount(), 0);
    EXPECT_EQ(bed->transport.aborts, 1);
    Wait(1.1);
    // Holding ends before the release, so the request for tracks that follows the "late" answer is
    // not held in its turn.
    bed->transport.holding = false;
    bed->transport.Release();
    bed->Frames(2, FRAME);
    EXPECT_EQ(Cards(), QStringList{QStringLiteral("pl.jazz")});
    EXPECT_EQ(Search().CurrentResponses()->size(), 1);
    EXPECT_EQ(SongCount(Search().CurrentResultsVertical().first()), QStringLiteral("5 songs"));
}

TEST_F(PlaylistSearchTest, EnterSearchesAtOnce_WithoutThePause) {
    Type(QStringLiteral("late"));
    // No Wait follows: the search goes out and is answered within this call. It also has to end
    // the pause begun by typing, or the 2 s below would bring a second search.
    Box()->submit();
    ASSERT_EQ(Searches().size(), 1);
    EXPECT_EQ(Cards(), QStringList{QStringLiteral("pl.jazz")});
    Wait(2);
    EXPECT_EQ(Searches().size(), 1);
    // Again, once it is done: the same text is asked again (after a failed search, say).
    Box()->submit();
    EXPECT_EQ(Searches().size(), 2);
    EXPECT_EQ(Cards(), QStringList{QStringLiteral("pl.jazz")});
}

TEST_F(PlaylistSearchTest, WithoutANetwork_TheConnectionDialog_AndNoSearch) {
    bed->reachability.reachable = false;
    Type(QStringLiteral("cafe"));
    // The dialog comes with the change of text, not after the pause, and no search is left waiting
    // for the 2 s that follow.
    EXPECT_EQ(DialogTitle(), QStringLiteral("No Internet Connection"));
    Wait(2);
    EXPECT_TRUE(catalogue.requests.isEmpty());
    EXPECT_TRUE(Cards().isEmpty());
}

TEST_F(PlaylistSearchTest, AFavouriteFoundWithItsTracks_RenewsItsCachedCopy) {
    bed->stores.favourites.Get();
    bed->stores.favourites.Update(QStringLiteral("pl.jazz"));
    // With the cached copy gone, the one found below can only come from the search.
    bed->stores.playlists.Remove(QStringLiteral("pl.jazz"));
    // Finds Cafe Jazz and Late Jazz, both with tracks, so it is being a favourite that decides
    // which one is kept.
    Type(QStringLiteral("jazz"));
    Wait(1.1);
    const auto cached = bed->stores.playlists.GetPlaylist(QStringLiteral("pl.jazz"));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->PlaylistResponse->length(), 5);
    // Not a favourite: not kept.
    EXPECT_FALSE(bed->stores.playlists.GetPlaylist(QStringLiteral("pl.cafe-jazz")).has_value());
}

TEST_F(PlaylistSearchTest, ASearchCutShortByLeavingTheScreen_RunsAgainOnReturn) {
    Type(QStringLiteral("late"));
    // About half of the pause, so the screen is left before the search has gone out. The time
    // spent elsewhere must not set it off.
    Wait(0.5);
    Show(menu::BottomBar::Main);
    Wait(2);
    EXPECT_TRUE(Searches().isEmpty());
    Show(menu::BottomBar::Search);
    ASSERT_EQ(Searches().size(), 1);
    EXPECT_EQ(Cards(), QStringList{QStringLiteral("pl.jazz")});
    // Left once it was done: nothing more to do on return.
    Show(menu::BottomBar::Main);
    Show(menu::BottomBar::Search);
    EXPECT_EQ(Searches().size(), 1);
}

TEST_F(PlaylistSearchTest, BothCardLists_AreSoundModels) {
    // The testers are attached while both models are empty, so they watch the rows come and go
    // during both searches and the layout swap. In fatal mode a broken model rule ends the test
    // program instead of failing one expectation.
    QAbstractItemModelTester vertical(Search().VerticalCards(),
                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester grid(Search().GridCards(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
    Type(QStringLiteral("a"));
    Wait(1.1);
    Search().SwapLayout();
    Type(QStringLiteral("jazz"));
    Wait(1.1);
    EXPECT_EQ(GridCards().size(), 2);
}
