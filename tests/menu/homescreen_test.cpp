/*
 * Runs the app's home screen on a test bed with a fake transport and checks its playlist cards:
 * where their list comes from, when they fetch and let go of artwork, and how they recover from
 * dead links. Start lets seed fill the stores, then sends web requests to Answer, which builds
 * replies from the fixture's fields and logs the urls in sent. Fields that shape the first load
 * must be set before Start; a later change shows in later replies. Tests report card rectangles by
 * hand and then step frames, because a card acts on its position when a frame passes. Two plain
 * tests check the palette colours and the picture fitting without the app.
 */
#include "apptestbed.h"
#include "colour/palette/palette.h"
#include "logcapture.h"
#include "menu/homelist.h"
#include "menu/playlistcard.h"
#include "music/downloads.h"
#include "saves/playlistssave.h"

#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

using Huemark::Palette::Palette;
using menu::Playlist;

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// QString and not move into the unnamed one below. With it a failed comparison prints the text in
// quotes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Answer recognises this address by comparing the whole url, so nothing has to listen there.
const QUrl REMOTE_LIST(QStringLiteral("http://127.0.0.1:1/curated.json"));

// The catalogue's answer for playlists: a few tracks each, named after the id.
QByteArray PlaylistsAnswer(const QStringList& ids, int tracks) {
    QByteArrayList data;
    for (const QString& id : ids) {
        QByteArrayList songs;
        for (int t = 0; t < tracks; ++t) {
            // The first arg fills %1 and the second %2: for pl.a and t = 1 the id is pl.a-1 and
            // the name Song 1. The braces in {w}x{h} are left for the app, which puts in the size
            // it wants.
            songs << QStringLiteral(R"({"id":"%1-%2","attributes":{"name":"Song %2","artistName":"Ana",)"
                                    R"("artwork":{"url":"https://art/{w}x{h}.jpg"},)"
                                    R"("previews":[{"url":"https://preview/%2.wav"}]}})")
                         .arg(id)
                         .arg(t)
                         .toUtf8();
        }
        // arg runs on the head alone, before the songs are joined on, so song text is not searched
        // for place markers. The closing "]}}}" ends the track array, tracks, relationships and
        // the playlist object, in that order.
        data << QStringLiteral(
                    R"({"id":"%1","attributes":{"name":"Playlist %1","description":{"short":"About %1"},)"
                    R"("artwork":{"url":"https://art/%1/{w}x{h}.jpg"}},"relationships":{"tracks":{"data":[)")
                        .arg(id)
                        .toUtf8() +
                    songs.join(',') + "]}}}";
    }
    // With no ids this is still a valid answer with an empty data array, which is what a request
    // for nothing but missing playlists gets.
    return "{\"data\":[" + data.join(',') + "]}";
}

}  // namespace

// Fixture that owns the running app and plays the web for it. One test may start the app several
// times; sent, tracks, missing and seed live on between those starts, so a test that counts
// requests per start clears sent itself.
class HomeScreenTest : public ::testing::Test {
protected:
    // Starts the app with this home configuration; the catalogue answers every id but those in `missing`.
    void Start(app::HomeConfig home, QByteArray remote = {}) {
        // bed is not assigned until make_unique returns, so the setup code has to work through the
        // testbed parameter; using bed there would reach a null pointer or the previous run.
        bed = std::make_unique<testsupport::AppTestbed>(
            [&](testsupport::AppTestbed& testbed, app::CoreServices& services) {
                // Runs before the services are configured and the screens start, so the cards
                // already find what it stores on their first load.
                if (seed) seed(testbed);
                services.home = home;
                services.playlistListUrl = REMOTE_LIST;
                // remote is captured by value because requests keep arriving after Start has
                // returned.
                testbed.transport.AnswerWith(
                    [this, remote](const platform::WebRequest& request) { return Answer(request, remote); });
            });
        bed->Frames(6);
    }
    // Answers one request, by the first branch that fits. The dead port comes first so that audio,
    // pictures and data alike fail there; what is left at the end is taken as a catalogue query
    // for playlists.
    platform::WebResponse Answer(const platform::WebRequest& request, const QByteArray& remote) {
        {
            // Logged before an outcome is chosen, so requests that fail are counted by Requests
            // too.
            sent << request.url;
            // Where an earlier run's catalogue was: nothing listens there now.
            if (request.url.port() == DEAD_PORT) return mocks::FakeTransport::Unreachable();
            if (request.download == platform::WebRequest::Download::AudioFile) {
                QFile file(request.filePath);
                // A file that can't be opened, or is written short, is reported as a failed
                // download, so the app isn't handed a path to a partial file.
                if (!file.open(QIODevice::WriteOnly) ||
                    file.write(bed->previewBody) != bed->previewBody.size())
                    return mocks::FakeTransport::Unreachable();
                platform::WebResponse response = mocks::FakeTransport::Ok(bed->previewBody);
                response.filePath = request.filePath;
                return response;
            }
            // A null byte array stands for a server without the list (404). An empty but non-null
            // one would be sent as a successful, empty answer.
            if (request.url == REMOTE_LIST)
                return remote.isNull() ? mocks::FakeTransport::HttpError(404)
                                       : mocks::FakeTransport::Ok(remote);
            if (request.download == platform::WebRequest::Download::Image) {
                platform::WebResponse response = mocks::FakeTransport::Ok();
                // The picture has the fixture's size, whatever size was asked for. QImage leaves
                // new pixels uninitialised, so the fill is needed to give the card's palette a
                // known red.
                response.image = QImage(artwork, QImage::Format_RGB32);
                response.image.fill(QColor(230, 40, 40));
                return response;
            }
            // Several playlists are asked for as ids=a,b; a request without a query names its one
            // playlist in the last part of the path.
            QStringList ids = QUrlQuery(request.url).queryItemValue(QStringLiteral("ids")).split(u',');
            if (!request.url.hasQuery()) ids = {request.url.path().section(u'/', -1)};
            // A missing playlist is simply left out of a successful answer, so the app sees fewer
            // arrivals than it asked for, not an error.
            ids.removeIf([this](const QString& id) { return missing.contains(id); });
            return mocks::FakeTransport::Ok(PlaylistsAnswer(ids, tracks));
        }
    }
    menu::PlaylistLoader& Home() { return *Screen().home; }
    app::MenuScreen& Screen() { return *bed->runtime.Scenes().FindObjectOfType<app::MenuScreen>(); }
    bool LoadScreenShown() {
        return bed->runtime.Scenes().FindObjectOfType<app::CoreScreen>()->loadScreen->IsShown();
    }
    // Counts logged urls containing this text, across all starts since sent was last cleared.
    int Requests(const QString& pathPart) const {
        return static_cast<int>(std::count_if(
            sent.begin(), sent.end(), [&](const QUrl& url) { return url.toString().contains(pathPart); }));
    }
    QString DialogTitle() {
        return bed->runtime.Scenes().FindObjectOfType<app::CoreScreen>()->modalWindow->TitleText()->GetText();
    }
    // Reports the card's rectangle as its QML would, inside one frame's layout.
    static void Report(Playlist* card, QRectF rect) { card->GetElement()->SetScreenRect(rect); }
    // Puts the card on screen (or off it) and lets the frame that tests it pass.
    void Place(Playlist* card, QRectF rect) {
        // Reporting alone fetches nothing; the frame that follows makes the card test where it is.
        Report(card, rect);
        bed->Frames(1);
    }
    int ArtworkRequests() const { return Requests(QStringLiteral("https://art/pl.")); }

    static constexpr int DEAD_PORT = 9;
    // Runs on the testbed before its screens start.
    std::function<void(testsupport::AppTestbed&)> seed;
    QStringList missing;
    // Read when a request is answered, so changing it between two fetches changes the song count
    // of the second.
    int tracks = 3;
    QSize artwork{640, 480};
    QList<QUrl> sent;
    // Declared last so that it is destroyed first: the transport's callback uses the fields above,
    // which must outlive the app.
    std::unique_ptr<testsupport::AppTestbed> bed;
};

TEST_F(HomeScreenTest, TheRemoteList_GivesTheCards_ADuplicateFillsTheFirstTwice_AndLoadingEnds) {
    app::HomeConfig home;
    home.useServerPlaylists = true;
    // Differs from every id in the remote list, so the names checked below prove that the remote
    // list replaced the built-in one.
    home.playlistIds = {QStringLiteral("pl.builtin")};
    testsupport::LogCapture capture;
    Start(home, R"({"PlaylistIds":["pl.a","pl.b","pl.a"],"Other":1})");
    EXPECT_TRUE(
        capture.Contains(testsupport::LogLevel::Info,
                         QStringLiteral(R"(Received: {"PlaylistIds":["pl.a","pl.b","pl.a"],"Other":1})")));
    const QList<Playlist*>& cards = Home().Playlists();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(Home().Cards()->Count(), 3);
    EXPECT_EQ(cards[0]->PlaylistResponse()->name, QStringLiteral("Playlist pl.a"));
    EXPECT_EQ(cards[1]->PlaylistResponse()->name, QStringLiteral("Playlist pl.b"));
    // The second pl.a gets no playlist of its own, yet it counts as loaded. If it didn't, the
    // count would stop at 2 of 3.
    EXPECT_EQ(cards[2]->PlaylistResponse(), nullptr);
    EXPECT_EQ(Home().LoadedCount(), 3);
    EXPECT_FALSE(LoadScreenShown());
    // Every playlist that came is kept for the game.
    EXPECT_TRUE(bed->stores.playlists.GetPlaylist(QStringLiteral("pl.b")).has_value());
    // A still home screen asks for no frames.
    bed->Frames(30);
    EXPECT_FALSE(bed->runtime.Loop().NeedsFrame());
}

TEST_F(HomeScreenTest, AnEmptyOrMissingRemoteList_FallsBackToTheBuiltInOne) {
    struct Case {
        bool useServer;
        QByteArray remote;
        const char* line;
    };
    // In turn: a valid list with no ids, a 404, JSON of the wrong shape, and the server list
    // switched off. In the last case pl.x is on offer, but the request count of 0 shows that it is
    // never asked for.
    const Case cases[] = {{true, R"({"PlaylistIds":[]})", "Loaded 0 playlists"},
                          {true, QByteArray(), "HTTP Error: HTTP 404"},
                          {true, "[1,2]", "Error: the list is not a JSON object"},
                          {false, R"({"PlaylistIds":["pl.x"]})", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote.toStdString());
        sent.clear();
        app::HomeConfig home;
        home.useServerPlaylists = c.useServer;
        home.playlistIds = {QStringLiteral("pl.one"), QStringLiteral("pl.two")};
        testsupport::LogCapture capture;
        Start(home, c.remote);
        ASSERT_EQ(Home().Playlists().size(), 2);
        EXPECT_EQ(Home().Playlists()[1]->PlaylistId(), QStringLiteral("pl.two"));
        EXPECT_EQ(Requests(QStringLiteral("curated.json")), c.useServer ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error, QString::fromLatin1(c.line)));
        }
        // Ends this run before the next Start, which would otherwise build the new app while the
        // old one is still alive.
        bed.reset();
    }
}

TEST_F(HomeScreenTest, LeavingSoon_CountsOnlyWhenShown_AndFewerArrivalsStillEndTheLoadScreen) {
    app::HomeConfig home;
    home.playlistIds = {QStringLiteral("pl.one")};
    home.leavingSoonPlaylistIds = {QStringLiteral("pl.old"), QStringLiteral("pl.older")};
    home.showLeavingSoon = false;
    Start(home);
    // The two leaving-soon ids are left out of the expected number while their section is hidden;
    // counting them would leave the load screen waiting for 3.
    EXPECT_EQ(Home().ExpectedCards(), 1);
    EXPECT_EQ(Home().LeavingSoonCards()->Count(), 0);
    EXPECT_FALSE(LoadScreenShown());
    bed.reset();

    home.showLeavingSoon = true;
    missing = {QStringLiteral("pl.older")};
    testsupport::LogCapture capture;
    Start(home);
    // A card is made for each leaving-soon id, including pl.older, which never arrives. The loaded
    // count of 2 is pl.one and pl.old.
    EXPECT_EQ(Home().LeavingSoonCards()->Count(), 2);
    EXPECT_EQ(Home().LoadedCount(), 2);
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Warning, QStringLiteral("2 of 3 playlists arrived")));
    EXPECT_FALSE(LoadScreenShown());

    Home().ShowLeavingSoonInfo();
    EXPECT_EQ(DialogTitle(), QStringLiteral("Info"));
}

TEST_F(HomeScreenTest, TheFeaturedPlaylist_WalksTheListOneStepADay) {
    app::HomeConfig home;
    home.featuredPlaylistIds = {QStringLiteral("pl.f0"), QStringLiteral("pl.f1"), QStringLiteral("pl.f2")};
    Start(home);
    menu::PlaylistFeatured& featured = *Screen().featured;
    // Day 20000: 20000 mod 3 is 2.
    EXPECT_EQ(featured.TodaysPlaylistId(), QStringLiteral("pl.f2"));
    // The step after the last index wraps round to the first.
    EXPECT_EQ(featured.GetNextPlaylistId(), QStringLiteral("pl.f0"));
    Playlist* card = featured.property("card").value<Playlist*>();
    EXPECT_EQ(card->PlaylistResponse()->name, QStringLiteral("Playlist pl.f2"));
    const int before = Requests(QStringLiteral("playlists"));
    featured.Refresh();
    EXPECT_EQ(Requests(QStringLiteral("playlists")), before);  // already today's: nothing asked
    // 20001 mod 3 is 0, so the day after pl.f2 belongs to pl.f0. Moving the clock is not enough by
    // itself; the refresh event raised next makes the card look at the date again.
    engine::Clock::Set(QDate(1970, 1, 1).addDays(20001), QTime(10, 0));
    bed->context.OnUIRefresh.Raise();
    EXPECT_EQ(card->PlaylistId(), QStringLiteral("pl.f0"));
}

TEST_F(HomeScreenTest, ACard_FetchesItsArtworkOnlyOnScreen_AndTakesItsColoursFromIt) {
    app::HomeConfig home;
    home.playlistIds = {QStringLiteral("pl.one")};
    Start(home);
    Playlist* card = Home().Playlists().first();
    EXPECT_EQ(card->property("songCountText").value<engine::ui::Label*>()->GetText(),
              QStringLiteral("3 songs"));
    EXPECT_EQ(Requests(QStringLiteral("https://art/pl.one")), 0);
    Place(card, QRectF(0, 860, 400, 100));  // touching the bottom edge is not on screen
    EXPECT_EQ(Requests(QStringLiteral("https://art/pl.one")), 0);
    Place(card, QRectF(0, 800, 400, 100));
    EXPECT_EQ(Requests(QStringLiteral("https://art/pl.one/300x300.jpg")), 1);
    EXPECT_EQ(bed->transport.sent.back().imageSize, music::ARTWORK_SIZE);
    EXPECT_TRUE(card->WasVisible());
    auto* image = card->property("playlistImage").value<engine::ui::Image*>();
    EXPECT_TRUE(image->GetSource().startsWith(QStringLiteral("image://sprites/")));
    // A 640 x 480 picture fills its square frame: wider, so its horizontal anchors grow.
    EXPECT_NEAR(image->GetElement()->GetAnchorMin().x(), -1.0 / 6, 1e-4);
    // 640 / 480 is 4/3 of the frame's width; the extra 1/3 is shared by the two sides, 1/6 each.
    EXPECT_NEAR(image->GetElement()->GetAnchorMax().x(), 1 + 1.0 / 6, 1e-4);
    // The colours are worked out on a later frame.
    auto* background = card->property("backgroundImage").value<engine::ui::Image*>();
    // Checked against the layout's own background, so the test fails if the card never took
    // colours from its picture. The high red comes from the solid red that Answer sends.
    bed->Frames(2);
    EXPECT_NE(background->GetColor(), QColor(0x2c, 0x25, 0x45));
    EXPECT_GT(background->GetColor().red(), 150);

    // Far down the list the picture is let go; back on screen it is fetched again.
    Place(card, QRectF(0, 860 + 200, 400, 100));
    // At 1060 the card is below the 860 high screen but less than one more screen away, so it
    // keeps its picture. At 1730 it is past 2 x 860 = 1720 and lets go.
    EXPECT_TRUE(card->HoldsArtwork());
    Place(card, QRectF(0, 2 * 860 + 10, 400, 100));
    EXPECT_FALSE(card->HoldsArtwork());
    EXPECT_EQ(image->GetSource(), QString());
    Place(card, QRectF(0, 300, 400, 100));
    EXPECT_TRUE(card->HoldsArtwork());
    // The second request shows that the picture was really dropped and had to be fetched anew.
    EXPECT_EQ(Requests(QStringLiteral("https://art/pl.one/300x300.jpg")), 2);
}

TEST_F(HomeScreenTest,
       ALongColumnBeingLaidOut_FetchesOnlyTheArtworkOfTheCardsItLeavesOnScreen_AndDrawsThoseNearIt) {
    app::HomeConfig home;
    for (int i = 0; i < 40; ++i) home.playlistIds << QStringLiteral("pl.c%1").arg(i);
    Start(home);
    const QList<Playlist*>& cards = Home().Playlists();
    ASSERT_EQ(cards.size(), 40);
    // One frame's layout: every card is first reported where the column begins, then where it goes, 110
    // apart; the screen is 860 high.
    for (Playlist* card : cards) Report(card, QRectF(0, 16, 400, 100));
    for (int i = 0; i < cards.size(); ++i) Report(cards[i], QRectF(0, 16 + 110 * i, 400, 100));
    // In the first pass all 40 cards lay on screen at 16. A card that fetched as soon as it was
    // reported would have asked for 40 pictures here.
    EXPECT_EQ(ArtworkRequests(), 0);
    EXPECT_FALSE(cards[0]->IsNearScreen());
    bed->Frames(1);
    // Card 7 starts at 16 + 770 = 786, above the bottom edge at 860; card 8 starts at 896, below
    // it. That leaves cards 0 to 7.
    EXPECT_EQ(ArtworkRequests(), 8);
    for (int i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cards[i]->HoldsArtwork(), i < 8);
        // Drawn in full within a screen's height of the screen: down to 2 x 860.
        EXPECT_EQ(cards[i]->IsNearScreen(), 16 + 110 * i <= 2 * 860);
    }
    // Scrolling by one card brings one more in.
    for (int i = 0; i < cards.size(); ++i) Report(cards[i], QRectF(0, 16 + 110 * (i - 1), 400, 100));
    bed->Frames(1);
    // Card 8 has moved up to 786 and adds one request to the first 8. Card 16 is now at 1666,
    // inside the 1720 limit, where it was at 1776 before.
    EXPECT_EQ(ArtworkRequests(), 9);
    EXPECT_EQ(Requests(QStringLiteral("https://art/pl.c8/")), 1);
    EXPECT_TRUE(cards[16]->IsNearScreen());
    // Once the palettes are done (one a frame), a still list costs no frames.
    bed->Frames(12);
    EXPECT_FALSE(bed->runtime.Loop().NeedsFrame());
}

TEST_F(HomeScreenTest, APictureArrivingAfterItsCardScrolledFarAway_IsLetGo) {
    struct Case {
        const char* where = nullptr;
        QRectF rect;
        bool kept = false;
    };
    // The limits are one screen's height from either edge. Below, 1730 is past 1720; above, a card
    // at -970 ends at -870, more than 860 away.
    const Case cases[] = {
        {"still on screen", QRectF(0, 300, 400, 100), true},
        {"just below the screen", QRectF(0, 900, 400, 100), true},
        {"a screen's height below it", QRectF(0, 2 * 860 + 10, 400, 100), false},
        {"a screen's height above it", QRectF(0, -860 - 110, 400, 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        sent.clear();
        app::HomeConfig home;
        home.playlistIds = {QStringLiteral("pl.one")};
        Start(home);
        Playlist* card = Home().Playlists().first();
        auto* image = card->property("playlistImage").value<engine::ui::Image*>();
        const QString placeholder = image->GetSource();
        // Switched on after Start, so the playlist itself has arrived and the one request held
        // back is the card's picture.
        bed->transport.holding = true;
        Place(card, QRectF(0, 300, 400, 100));
        ASSERT_EQ(bed->transport.HeldCount(), 1);
        // The card moves while its picture is still on the way, so the decision to keep it has to
        // be made on arrival, not when it was asked for.
        Place(card, c.rect);
        bed->transport.Release();
        bed->Frames(2);
        EXPECT_EQ(card->HoldsArtwork(), c.kept);
        EXPECT_EQ(image->GetSource() != placeholder, c.kept);
        if (!c.kept) {
            // Back on screen, it is fetched again.
            Place(card, QRectF(0, 300, 400, 100));
            // The transport is still holding, so the new request waits until it is released; the 1
            // returned shows that one was made.
            EXPECT_EQ(bed->transport.Release(), 1);
            bed->Frames(2);
            EXPECT_TRUE(card->HoldsArtwork());
            EXPECT_EQ(ArtworkRequests(), 2);
        }
        bed.reset();
    }
}

TEST_F(HomeScreenTest, ACardWithoutTracks_SaysLoading_AndOffersARefresh_TheHeartKeepsTheCache) {
    app::HomeConfig home;
    home.playlistIds = {QStringLiteral("pl.empty")};
    tracks = 0;
    Start(home);
    Playlist* card = Home().Playlists().first();
    EXPECT_EQ(card->property("songCountText").value<engine::ui::Label*>()->GetText(),
              QStringLiteral("Loading songs"));
    // With no tracks there is nothing to play, so the card opens a dialog instead of a game. Its
    // confirm button fetches the playlist again, and tracks is raised first so that the new answer
    // has songs.
    card->LoadGame();
    EXPECT_EQ(DialogTitle(), QStringLiteral("No Valid Songs"));
    tracks = 4;
    bed->runtime.Scenes().FindObjectOfType<app::CoreScreen>()->modalWindow->ConfirmButton()->click();
    bed->Frames(2);
    EXPECT_EQ(card->property("songCountText").value<engine::ui::Label*>()->GetText(),
              QStringLiteral("4 songs"));

    card->ToggleFavourite();
    EXPECT_TRUE(bed->stores.favourites.Get().contains(QStringLiteral("pl.empty")));
    card->ToggleFavourite();
    // Taking the heart away again must not throw out the cached playlist.
    EXPECT_TRUE(bed->stores.playlists.GetPlaylist(QStringLiteral("pl.empty")).has_value());

    // The card has its 4 songs by now, so the dialog that follows can come from the lost
    // connection alone.
    bed->reachability.reachable = false;
    card->LoadGame();
    EXPECT_EQ(DialogTitle(), QStringLiteral("No Internet Connection"));
}

// A playlist kept from a catalogue that no longer answers where its links point (the demo served on another
// port): its card's artwork, or its game, fails and drops it from the cache. Opened again, the card fetches
// it afresh and the game in progress goes on, rather than the card putting the failing copy back for it to
// fail the same way on every tap.
TEST_F(HomeScreenTest,
       APlaylistWhoseKeptLinksNoLongerAnswer_IsFetchedAfreshWhenOpenedAgain_AndItsGameGoesOn) {
    const QString id = QStringLiteral("pl.kept");
    // Has the form PlaylistsAnswer gives to track ids, so the saved game's song is found in the
    // kept copy and in the freshly fetched one.
    const QString answer = id + QStringLiteral("-1");
    const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(DEAD_PORT);
    const struct {
        const char* what;
        bool cardArtworkAnswers;
    } cases[] = {{"the card's artwork fails first", false}, {"only the game's links fail", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto kept = std::make_shared<MusicData::Playlist>();
        kept->id = id;
        kept->name = QStringLiteral("Playlist pl.kept");
        kept->image = c.cardArtworkAnswers ? QStringLiteral("https://art/pl.kept/300x300.jpg")
                                           : dead + QStringLiteral("/art/pl.kept/300x300.jpg");
        kept->tracks.emplace();
        for (int t = 0; t < tracks; ++t) {
            MusicData::Track track;
            track.id = id + QStringLiteral("-%1").arg(t);
            track.name = QStringLiteral("Song %1").arg(t);
            track.artists = QStringList{QStringLiteral("Ana")};
            track.image = dead + QStringLiteral("/art/300x300.jpg");
            track.preview_url = dead + QStringLiteral("/preview/%1.wav").arg(t);
            kept->tracks->append(track);
        }
        // Today's game of it is under way: one skip on the track drawn.
        seed = [&](testsupport::AppTestbed& testbed) {
            testbed.stores.playlists.Update(id, kept);
            const Saves::GameDataPtr game = testbed.stores.dailyProgress.GetGame(id);
            game->SongId = answer;
            // A single skip marks the game as in progress; finding it again at the end shows that
            // the refetch did not start the game over.
            game->GuessDatas = {Saves::GuessData(QStringLiteral("-"), GuessStatus::Skip)};
            testbed.stores.dailyProgress.Update(id, game);
        };
        app::HomeConfig home;
        home.playlistIds = {id};
        Start(home);
        auto gameScreen = [this] { return bed->runtime.Scenes().FindObjectOfType<app::GameScreen>(); };
        Playlist* card = Home().Playlists().first();
        // Being on screen makes the card ask for its artwork, which in the first case is the
        // request that fails and drops the playlist from the cache.
        Place(card, QRectF(0, 100, 400, 100));
        bed->Frames(2);
        if (!c.cardArtworkAnswers) {
            EXPECT_EQ(DialogTitle(), QStringLiteral("Error!"));
            EXPECT_FALSE(bed->stores.playlists.GetPlaylist(id).has_value());
        } else {
            EXPECT_TRUE(card->HoldsArtwork());
            card->LoadGame();
            bed->Frames(20);
            // The game's links failed, so the player is back on the menu with an error and no game
            // screen is left.
            EXPECT_EQ(gameScreen(), nullptr);
            EXPECT_EQ(DialogTitle(), QStringLiteral("Error!"));
            EXPECT_FALSE(bed->stores.playlists.GetPlaylist(id).has_value());
        }

        // The playlist is gone from the cache in both cases, so this tap has to fetch it, and the
        // fresh links answer.
        card->LoadGame();
        bed->Frames(20);
        app::GameScreen* game = gameScreen();
        ASSERT_NE(game, nullptr) << "back on the menu, with " << DialogTitle().toStdString();
        ASSERT_TRUE(game->controller->GameData()) << "the game never finished loading";
        EXPECT_EQ(game->streamer->SelectedTrack()->id, answer);
        EXPECT_EQ(game->controller->GameData()->GuessDatas.size(), 1);
        // The card, the game and the cache hold the playlist as the catalogue gives it now.
        EXPECT_TRUE(
            game->streamer->SelectedTrack()->preview_url.startsWith(QStringLiteral("https://preview/")));
        EXPECT_TRUE(bed->stores.playlists.GetPlaylist(id)->PlaylistResponse->image.startsWith(
            QStringLiteral("https://art/")));
        EXPECT_TRUE(card->HoldsArtwork());
        bed.reset();
    }
}

TEST(PlaylistCard, PaletteColours) {
    // Calls ExtractColour twice, as a card does. offset carries over from the first call, so the
    // gradient's search goes on from where the background's stopped; the order of the two calls
    // matters.
    auto colours = [](const Palette& palette) {
        int offset = 0;
        const FloatColor background = Playlist::ExtractColour(palette, offset);
        const FloatColor gradient = Playlist::ExtractColour(palette, offset);
        return std::pair{background, gradient};
    };
    const FloatColor none{0, 0, 0, 0};
    // Only a vibrant swatch: its derived dark vibrant goes to the gradient.
    const Palette vibrant({Palette::Swatch(230, 40, 40, 100)});
    ASSERT_TRUE(vibrant.VibrantSwatch() && vibrant.DarkVibrantSwatch() && !vibrant.LightVibrantSwatch());
    EXPECT_EQ(colours(vibrant),
              (std::pair{vibrant.GetVibrantColor(none), vibrant.GetDarkVibrantColor(none)}));
    // Nothing at all: dark grey twice.
    EXPECT_EQ(colours(Palette({})), (std::pair{Playlist::DARK_GREY, Playlist::DARK_GREY}));
    // Only light muted: the gradient's search wraps round to it.
    const Palette lightMuted({Palette::Swatch(200, 190, 185, 100)});
    ASSERT_TRUE(lightMuted.LightMutedSwatch() && !lightMuted.VibrantSwatch() && !lightMuted.MutedSwatch());
    const FloatColor only = lightMuted.GetLightMutedColor(none);
    // One swatch serves both colours: the background takes it, and the second search comes round
    // to the same one instead of falling back to grey.
    EXPECT_EQ(colours(lightMuted), (std::pair{only, only}));
}

TEST(PlaylistCard, FillAnchors) {
    const auto [wideMin, wideMax] = Playlist::FillAnchors(QSize(640, 480), QPointF(0, 0), QPointF(1, 1));
    EXPECT_NEAR(wideMin.x(), -0.1667, 1e-4);
    EXPECT_NEAR(wideMax.x(), 1.1667, 1e-4);
    EXPECT_EQ(wideMin.y(), 0);
    // The picture is twice as tall as its square frame, so one whole extra height is split into
    // 0.5 above and 0.5 below. The width stays as it was.
    const auto [tallMin, tallMax] = Playlist::FillAnchors(QSize(100, 200), QPointF(0, 0), QPointF(1, 1));
    EXPECT_EQ(tallMin, QPointF(0, -0.5));
    EXPECT_EQ(tallMax, QPointF(1, 1.5));
    EXPECT_EQ(Playlist::FillAnchors(QSize(50, 50), QPointF(0, 0), QPointF(1, 1)).second, QPointF(1, 1));
}

// A start on a full cache: the cards show what the cache holds, and no playlist's tracks are built for them
// (most of the cache's memory, and of a start's time); a track list is built when it is read.
TEST_F(HomeScreenTest, CachedPlaylists_FillTheirCards_WithoutTheirTracksBeingBuilt) {
    const QStringList ids = {QStringLiteral("pl.a"), QStringLiteral("pl.b")};
    // Stores both playlists and then loads the store again, because the copies just put in have
    // their track lists already built.
    seed = [&](testsupport::AppTestbed& testbed) {
        for (const QString& id : ids) {
            auto playlist = std::make_shared<MusicData::Playlist>();
            playlist->id = id;
            playlist->name = QStringLiteral("Kept ") + id;
            playlist->tracks.emplace();
            for (int t = 0; t < 5; ++t) {
                MusicData::Track track;
                track.id = id + QString::number(t);
                playlist->tracks->append(track);
            }
            testbed.stores.playlists.Update(id, playlist);
        }
        // As a new start reads it.
        testbed.stores.playlists.Load();
    };
    app::HomeConfig home;
    home.playlistIds = ids;
    Start(home);

    ASSERT_EQ(Home().Playlists().size(), 2);
    // Nothing was asked of the catalogue, so the names and counts on the cards come from the
    // cache.
    EXPECT_EQ(Requests(QStringLiteral("/playlists")), 0);
    for (Playlist* card : Home().Playlists()) {
        EXPECT_EQ(card->property("songCountText").value<engine::ui::Label*>()->GetText(),
                  QStringLiteral("5 songs"));
        const auto entry = bed->stores.playlists.GetPlaylist(card->PlaylistId());
        ASSERT_TRUE(entry && entry->PlaylistResponse);
        // A source that is still there means the list has not been built, though the card already
        // shows its 5 songs. This has to be checked before the next line, which reads a track.
        EXPECT_NE(entry->PlaylistResponse->tracks.Source(), nullptr) << card->PlaylistId().toStdString();
        EXPECT_EQ(card->PlaylistResponse()->tracks->at(4).id, card->PlaylistId() + QStringLiteral("4"));
    }
}
