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

class Analytics : public ::testing::Test {
protected:
    testsupport::ScopedClock clock{QDate(2025, 3, 7)};
    QTemporaryDir dir;
    Saves::SaveHelper helper{dir.path()};
    Saves::PlayerSave player{helper, AnalyticsManager::SendEvent};
    Saves::FavouritesSave favourites{helper, AnalyticsManager::SendEvent};
    mocks::RecordingAnalyticsService service;
    // Declared last, so it goes before the player and the service.
    AnalyticsManager::Connection connection = AnalyticsManager::Connect(player, service);
};

TEST_F(Analytics, EveryEventOfTheCatalogue_ReachesTheServiceWithTheGameCounters_AndIsFlushed) {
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

    AnalyticsManager::SendEvent(QStringLiteral("playlistStarted"),
                                {{QStringLiteral("playlistId"), id},
                                 {QStringLiteral("songId"), QStringLiteral("t1")},
                                 {QStringLiteral("guesses"), 0},
                                 {QStringLiteral("plays"), 0}});
    AnalyticsManager::SendEvent(QStringLiteral("playlistComplete"),
                                {{QStringLiteral("playlistId"), id},
                                 {QStringLiteral("songId"), QStringLiteral("t1")},
                                 {QStringLiteral("won"), true},
                                 {QStringLiteral("guesses"), 2},
                                 {QStringLiteral("plays"), 0}});
    favourites.Update(id);
    favourites.Update(id);
    player.UpdateStreak(Saves::LocalDateTime::Today());
    player.UpdateTheme(Theme::Premium);
    player.UpdateSeenHowToPlay();
    AnalyticsManager::SendEvent(QStringLiteral("reviewResult"), {{QStringLiteral("reviewOption"), true}});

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
    EXPECT_EQ(service.flushes, static_cast<int>(expected.size()));
}

TEST_F(Analytics, FirstEventOfANewDay_IsPrecededByTheBrokenStreak) {
    player.UpdateStreak(Saves::LocalDateTime::Today());
    service.events.clear();
    engine::Clock::Set(QDate(2025, 3, 9));

    AnalyticsManager::SendEvent(QStringLiteral("reviewResult"), {{QStringLiteral("reviewOption"), false}});

    ASSERT_EQ(service.Names(), (QStringList{QStringLiteral("streakChange"), QStringLiteral("reviewResult")}));
    EXPECT_EQ(service.events[0].parameters.value(QStringLiteral("streakCurrent")),
              platform::AnalyticsValue(0));
    EXPECT_EQ(service.events[0].parameters.value(QStringLiteral("streakBest")), platform::AnalyticsValue(1));
    EXPECT_EQ(player.Get().Today, Saves::LocalDateTime::Today());
}

TEST_F(Analytics, EventIsStillSent_WhenTheDayCheckCannotWriteTheProfile) {
    Saves::PlayerSave fullDisk(Saves::SaveHelper(dir.path(), std::make_shared<FullDisk>()),
                               AnalyticsManager::SendEvent);
    const auto fullDiskConnection = AnalyticsManager::Connect(fullDisk, service);
    engine::Clock::Set(QDate(2025, 3, 8));
    testsupport::LogCapture log;

    AnalyticsManager::SendEvent(QStringLiteral("reviewResult"), {{QStringLiteral("reviewOption"), true}});

    EXPECT_EQ(service.Names(), (QStringList{QStringLiteral("streakChange"), QStringLiteral("reviewResult")}));
    EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 1);
    EXPECT_EQ(fullDisk.Get().Today, Saves::LocalDateTime::Today());
}

TEST_F(Analytics, AMovedConnection_CarriesEvents_UntilItsLastHolderGoes) {
    {
        auto held = std::move(connection);
        AnalyticsManager::SendEvent(QStringLiteral("reviewResult"));
        connection = std::move(held);
    }
    AnalyticsManager::SendEvent(QStringLiteral("reviewResult"));
    EXPECT_EQ(service.events.size(), 2u) << "the moved-from holder went, not the connection";

    { const auto last = std::move(connection); }
    AnalyticsManager::SendEvent(QStringLiteral("reviewResult"));
    EXPECT_EQ(service.events.size(), 2u);
}

TEST_F(Analytics, AReplacedConnection_GoingAway_LeavesTheNewerOneConnected) {
    mocks::RecordingAnalyticsService newer;
    auto replacing = AnalyticsManager::Connect(player, newer);
    connection = std::move(replacing);

    AnalyticsManager::SendEvent(QStringLiteral("reviewResult"));

    EXPECT_TRUE(service.events.empty());
    EXPECT_EQ(newer.Names(), QStringList{QStringLiteral("reviewResult")});
}

TEST(AnalyticsConnection, OnceItIsGone_EventsReachNothing_EvenWhenThePlayerAndTheServiceAreGone) {
    testsupport::ScopedClock clock{QDate(2025, 3, 7)};
    QTemporaryDir dir;
    Saves::SaveHelper helper{dir.path()};
    auto player = std::make_unique<Saves::PlayerSave>(helper, AnalyticsManager::SendEvent);
    auto service = std::make_unique<mocks::RecordingAnalyticsService>();
    {
        const auto connection = AnalyticsManager::Connect(*player, *service);
        AnalyticsManager::SendEvent(QStringLiteral("reviewResult"));
        ASSERT_EQ(service->Names(), QStringList{QStringLiteral("reviewResult")});
    }
    AnalyticsManager::SendEvent(QStringLiteral("reviewResult"));
    player->UpdateSeenHowToPlay();
    EXPECT_EQ(service->events.size(), 1u);
    EXPECT_TRUE(player->Get().SeenHowToPlay) << "the store keeps its change, only the event is dropped";

    player.reset();
    service.reset();
    // A new day would make a dangling player write its profile; AddressSanitizer reports any touch.
    engine::Clock::Set(QDate(2025, 3, 8));
    AnalyticsManager::SendEvent(QStringLiteral("reviewResult"));
}
