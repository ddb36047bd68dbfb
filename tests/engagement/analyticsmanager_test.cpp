/*
 * Checks that game events reach an analytics service in order, carrying the counters of games
 * started and finished, and that a send first brings the player's day up to date. The stores take
 * their sender from the manager before it knows them; Connect then hands it the player and the
 * service. Events sent directly and events raised by store updates meet in one recording service,
 * which the tests read. The pinned clock decides what today is, so moving it starts a new day.
 */
#include "engagement/analyticsmanager.h"
#include "logcapture.h"
#include "scopedclock.h"

#include "engine/clock.h"
#include "engine/log.h"
#include "recordinganalyticsservice.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::AnalyticsParameters;

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in QString's own global
// namespace; in the anonymous one below it would be passed over.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A writer that always fails, as a full disk would.
class FullDisk : public Saves::FileWriter {
public:
    void Write(const QString& path, const QByteArray&) override {
        throw Saves::SaveError("No space left on device: " + path.toStdString());
    }
};

}  // namespace

// Members are built in the order they are declared, and that order carries the setup: the clock is
// pinned before a store can ask for the day, the directory exists before the helper takes its
// path, and the manager exists before the stores ask it for a sender.
class Analytics : public ::testing::Test {
protected:
    testsupport::ScopedClock clock{QDate(2025, 3, 7)};
    QTemporaryDir dir;
    Saves::SaveHelper helper{dir.path()};
    AnalyticsManager analytics;
    Saves::PlayerSave player{helper, analytics.Sender()};
    Saves::FavouritesSave favourites{helper, analytics.Sender()};
    mocks::RecordingAnalyticsService service;
    // The comma expression runs Connect as part of member initialisation and stores true. It has
    // to stay last, because it hands over player and service, which must be built by then.
    bool connected = (analytics.Connect(&player, &service), true);
};

TEST_F(Analytics, EveryEventOfTheCatalogue_ReachesTheServiceWithTheGameCounters_AndIsFlushed) {
    // Two starts and one finish give counters that differ, so swapped values would show. The
    // expected list has no event for these updates.
    player.UpdateGamesStarted();
    player.UpdateGamesStarted();
    player.UpdateGamesFinished();
    const AnalyticsParameters counters{{QStringLiteral("gamesStarted"), 2},
                                       {QStringLiteral("gamesFinished"), 1}};
    auto with = [&](AnalyticsParameters own) {
        own.insert(counters);
        return own;
    };
    const QString id = QStringLiteral("pl.a");

    analytics.SendEvent(QStringLiteral("playlistStarted"), {{QStringLiteral("playlistId"), id},
                                                            {QStringLiteral("songId"), QStringLiteral("t1")},
                                                            {QStringLiteral("guesses"), 0},
                                                            {QStringLiteral("plays"), 0}});
    analytics.SendEvent(QStringLiteral("playlistComplete"), {{QStringLiteral("playlistId"), id},
                                                             {QStringLiteral("songId"), QStringLiteral("t1")},
                                                             {QStringLiteral("won"), true},
                                                             {QStringLiteral("guesses"), 2},
                                                             {QStringLiteral("plays"), 0}});
    // The same id twice is a toggle: the first call adds the favourite, the second removes it,
    // giving two events.
    favourites.Update(id);
    favourites.Update(id);
    // The first streak day on a fresh profile makes both the current and the best streak 1.
    player.UpdateStreak(Saves::LocalDateTime::Today());
    player.UpdateTheme(Theme::Premium);
    player.UpdateSeenHowToPlay();
    analytics.SendEvent(QStringLiteral("reviewResult"), {{QStringLiteral("reviewOption"), true}});

    const std::vector<std::pair<QString, AnalyticsParameters>> expected = {
        {QStringLiteral("playlistStarted"), with({{QStringLiteral("playlistId"), id},
                                                  {QStringLiteral("songId"), QStringLiteral("t1")},
                                                  {QStringLiteral("guesses"), 0},
                                                  {QStringLiteral("plays"), 0}})},
        {QStringLiteral("playlistComplete"), with({{QStringLiteral("playlistId"), id},
                                                   {QStringLiteral("songId"), QStringLiteral("t1")},
                                                   {QStringLiteral("won"), true},
                                                   {QStringLiteral("guesses"), 2},
                                                   {QStringLiteral("plays"), 0}})},
        {QStringLiteral("favouriteAdded"), with({{QStringLiteral("playlistId"), id}})},
        {QStringLiteral("favouriteRemoved"), with({{QStringLiteral("playlistId"), id}})},
        {QStringLiteral("streakChange"),
         with({{QStringLiteral("streakCurrent"), 1}, {QStringLiteral("streakBest"), 1}})},
        {QStringLiteral("themeChange"), with({{QStringLiteral("theme"), QStringLiteral("Premium")}})},
        {QStringLiteral("seenHowToPlay"), counters},
        {QStringLiteral("reviewResult"), with({{QStringLiteral("reviewOption"), true}})},
    };
    ASSERT_EQ(service.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(service.events[i].name, expected[i].first);
        EXPECT_EQ(service.events[i].parameters, expected[i].second) << expected[i].first.toStdString();
    }
    // One flush per event, eight here, rather than one at the end of a batch.
    EXPECT_EQ(service.flushes, static_cast<int>(expected.size()));
}

TEST_F(Analytics, FirstEventOfANewDay_IsPrecededByTheBrokenStreak) {
    player.UpdateStreak(Saves::LocalDateTime::Today());
    // Drops the streakChange raised by the setup itself, so index 0 below is the one from the day
    // check.
    service.events.clear();
    // The 8th passes without a play, so on the 9th the streak falls from 1 to 0 while the best
    // stays 1.
    engine::Clock::Set(QDate(2025, 3, 9));

    analytics.SendEvent(QStringLiteral("reviewResult"), {{QStringLiteral("reviewOption"), false}});

    ASSERT_EQ(service.Names(), (QStringList{QStringLiteral("streakChange"), QStringLiteral("reviewResult")}));
    EXPECT_EQ(service.events[0].parameters.value(QStringLiteral("streakCurrent")),
              platform::AnalyticsValue(0));
    EXPECT_EQ(service.events[0].parameters.value(QStringLiteral("streakBest")), platform::AnalyticsValue(1));
    EXPECT_EQ(player.Get().Today, Saves::LocalDateTime::Today());
}

TEST_F(Analytics, EventIsStillSent_WhenTheDayCheckCannotWriteTheProfile) {
    Saves::PlayerSave fullDisk(Saves::SaveHelper(dir.path(), std::make_shared<FullDisk>()),
                               analytics.Sender());
    analytics.Connect(&fullDisk, &service);
    engine::Clock::Set(QDate(2025, 3, 8));
    testsupport::LogCapture log;

    analytics.SendEvent(QStringLiteral("reviewResult"), {{QStringLiteral("reviewOption"), true}});

    EXPECT_EQ(service.Names(), (QStringList{QStringLiteral("streakChange"), QStringLiteral("reviewResult")}));
    // The failed write becomes one warning instead of an exception out of SendEvent, and the day
    // still moves on in memory.
    EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 1);
    EXPECT_EQ(fullDisk.Get().Today, Saves::LocalDateTime::Today());
}

TEST(AnalyticsSender, OnceDisconnected_EventsReachNothing_EvenWhenThePlayerAndTheServiceAreGone) {
    testsupport::ScopedClock clock{QDate(2025, 3, 7)};
    QTemporaryDir dir;
    Saves::SaveHelper helper{dir.path()};
    AnalyticsManager analytics;
    auto player = std::make_unique<Saves::PlayerSave>(helper, analytics.Sender());
    auto service = std::make_unique<mocks::RecordingAnalyticsService>();
    analytics.Connect(player.get(), service.get());
    analytics.SendEvent(QStringLiteral("reviewResult"));
    ASSERT_EQ(service->Names(), QStringList{QStringLiteral("reviewResult")});

    // Two nulls are the disconnect: the player keeps its sender, but what goes through it is
    // dropped.
    analytics.Connect(nullptr, nullptr);
    analytics.SendEvent(QStringLiteral("reviewResult"));
    player->UpdateSeenHowToPlay();
    EXPECT_EQ(service->events.size(), 1u);
    EXPECT_TRUE(player->Get().SeenHowToPlay) << "the store keeps its change, only the event is dropped";

    player.reset();
    service.reset();
    // A new day would make a dangling player write its profile; AddressSanitizer reports any touch.
    engine::Clock::Set(QDate(2025, 3, 8));
    // Nothing is left to assert on; the send only has to return without touching the destroyed
    // objects.
    analytics.SendEvent(QStringLiteral("reviewResult"));
}
