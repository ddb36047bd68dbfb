/*
 * Checks the player's profile: the daily streak, the theme, the counters and the flags, with the
 * analytics events they send or leave out. Days drive the streak. SetToday moves the clock,
 * CheckToday takes the new day into the profile and breaks a streak that missed a day, and
 * UpdateStreak counts a win on a given day, so WinOn calls them in that order. Where a change must
 * have reached the disk, a second PlayerSave loads the file and is asked instead of the first.
 */
#include "savetest.h"

#include "saves/playersave.h"

#include <ctime>

using namespace Saves;

namespace {

// Runs in another local time zone for a scope.
class ScopedTimeZone {
public:
    // Both members read TZ before the body overwrites it. qgetenv returns an empty array for an
    // unset variable as for an empty one, so _had keeps the two apart for the destructor.
    explicit ScopedTimeZone(const char* zone) : _saved(qgetenv("TZ")), _had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        // Makes the C library take up the new TZ now, before the test converts a local time.
        tzset();
    }
    ~ScopedTimeZone() {
        if (_had) {
            qputenv("TZ", _saved);
        } else {
            // Putting back an empty TZ would leave the variable set, and an empty TZ means UTC
            // rather than the system's zone.
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    QByteArray _saved;
    bool _had;
};

platform::AnalyticsParameters Streak(int current, int best) {
    return {{QStringLiteral("streakCurrent"), current}, {QStringLiteral("streakBest"), best}};
}

}  // namespace

class PlayerProfile : public SaveTest {
protected:
    PlayerSave player{helper, Recorder()};

    QStringList EventNames() const {
        QStringList names;
        for (const auto& event : events) names.append(event.name);
        return names;
    }

    // The day check and a won game on `date`, as the shell and the game controller do it.
    bool WinOn(QDate date) {
        SetToday(date);
        // The day check comes first, so that a missed day has already reset the streak when the
        // win is counted.
        player.CheckToday();
        return player.UpdateStreak(LocalDateTime::Midnight(date));
    }
};

TEST_F(PlayerProfile, FreshProfile_FirstWinToday_StartsTheStreakAtOne) {
    // The clock stands at 7 March, so the assumed last win is on 6 March and this one follows it
    // by a day: 0 + 1 = 1.
    EXPECT_TRUE(player.UpdateStreak(Midnight(2025, 3, 7))) << "the fresh profile's last win is yesterday";

    const PlayerData& data = player.Get();
    EXPECT_EQ(data.StreakCurrent, 1);
    EXPECT_EQ(data.StreakBest, 1);
    EXPECT_EQ(data.StreakPreviousDay, Midnight(2025, 3, 7));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, QStringLiteral("streakChange"));
    EXPECT_EQ(events[0].parameters, Streak(1, 1));
}

TEST_F(PlayerProfile, WinsOnThreeDays_CountOneTwoThree_AndASecondWinOnTheThirdChangesNothing) {
    player.Load();
    EXPECT_TRUE(WinOn(QDate(2025, 3, 7)));
    EXPECT_EQ(player.Get().StreakCurrent, 1);
    EXPECT_TRUE(WinOn(QDate(2025, 3, 8)));
    EXPECT_EQ(player.Get().StreakCurrent, 2);
    EXPECT_TRUE(WinOn(QDate(2025, 3, 9)));
    EXPECT_EQ(player.Get().StreakCurrent, 3);
    events.clear();

    EXPECT_FALSE(player.UpdateStreak(Midnight(2025, 3, 9)));
    EXPECT_EQ(player.Get().StreakCurrent, 3);
    EXPECT_EQ(player.Get().StreakBest, 3);
    EXPECT_TRUE(events.empty());

    PlayerSave reloaded(helper);
    reloaded.Load();
    EXPECT_EQ(reloaded.Get().StreakCurrent, 3);
}

TEST_F(PlayerProfile, DayWithoutAWin_BreaksTheStreakAtTheFirstCheckOfTheDayAfter) {
    WinOn(QDate(2025, 3, 7));
    WinOn(QDate(2025, 3, 8));
    SetToday(QDate(2025, 3, 9));
    EXPECT_TRUE(player.CheckToday());
    EXPECT_EQ(player.Get().StreakCurrent, 2) << "a win yesterday keeps the streak through today";
    events.clear();

    // The last win was on 8 March, two days back, so the check sets the streak to 0 and the last
    // win's day to yesterday, 9 March. With that date a win on the 10th counts as the next day and
    // gives 0 + 1 = 1.
    SetToday(QDate(2025, 3, 10));
    EXPECT_TRUE(player.CheckToday());

    EXPECT_EQ(player.Get().StreakCurrent, 0);
    EXPECT_EQ(player.Get().StreakBest, 2);
    EXPECT_EQ(player.Get().StreakPreviousDay, Midnight(2025, 3, 9));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parameters, Streak(0, 2));
    PlayerSave reloaded(helper);
    reloaded.Load();
    EXPECT_EQ(reloaded.Get().StreakCurrent, 0) << "the day check writes the file";

    EXPECT_TRUE(player.UpdateStreak(Midnight(2025, 3, 10)));
    EXPECT_EQ(player.Get().StreakCurrent, 1);
    EXPECT_EQ(player.Get().StreakBest, 2);
}

TEST_F(PlayerProfile, DayCheck_OnTheSameDayTwice_ReturnsFalseAndWritesNothing) {
    WriteFile(PlayerSave::FILENAME, R"({"Today":"2025-03-06T00:00:00.000"})");
    player.Load();
    EXPECT_TRUE(player.CheckToday());
    // With the file gone, a write by the second check or by Get would show as a new file.
    QFile::remove(Path(PlayerSave::FILENAME));

    EXPECT_FALSE(player.CheckToday());
    player.Get();
    EXPECT_FALSE(Exists(PlayerSave::FILENAME));
}

TEST_F(PlayerProfile, ClockMovedBack_ChangesTheDay_KeepsTheStreak_AndAWinThereRestartsAtOne) {
    WinOn(QDate(2025, 3, 7));
    WinOn(QDate(2025, 3, 8));
    events.clear();

    SetToday(QDate(2025, 3, 5));
    EXPECT_TRUE(player.CheckToday());
    EXPECT_EQ(player.Get().Today, Midnight(2025, 3, 5));
    EXPECT_EQ(player.Get().StreakCurrent, 2);
    EXPECT_TRUE(events.empty());

    // A return of false does not mean that nothing changed: the win lies three days before the
    // last one, so the streak goes from 2 to 1.
    EXPECT_FALSE(player.UpdateStreak(Midnight(2025, 3, 5)));
    EXPECT_EQ(player.Get().StreakCurrent, 1);
    EXPECT_EQ(player.Get().StreakBest, 2);
}

TEST_F(PlayerProfile, StreakAcrossAMidnightThatTheClockSkips_CountsWholeDays) {
    // Chile moves the clock from 24:00 to 01:00, so this midnight does not exist in local time.
    const ScopedTimeZone chile("America/Santiago");
    // Stops the test where the zone data lacks this gap, since the days below would then prove
    // nothing. In elapsed time the 8th lasts 23 hours, which a division by 24 hours would round
    // down to no day at all.
    ASSERT_FALSE(QDateTime(QDate(2024, 9, 8), QTime(0, 0), Qt::LocalTime).isValid());
    // September 2024 lies before the fixture's day, so this win restarts the streak at 1, and the
    // next two make it 3.
    WinOn(QDate(2024, 9, 7));
    EXPECT_TRUE(WinOn(QDate(2024, 9, 8)));
    EXPECT_TRUE(ReadFile(PlayerSave::FILENAME).contains(R"("StreakPreviousDay":"2024-09-08T00:00:00.000")"));
    EXPECT_TRUE(WinOn(QDate(2024, 9, 9)));
    EXPECT_EQ(player.Get().StreakCurrent, 3);
}

TEST_F(PlayerProfile, UpdateTheme_SendsItsNameAndWrites_OnlyWhenTheThemeChanges) {
    // Standard is the theme of a fresh profile, so this call changes nothing.
    player.UpdateTheme(Theme::Standard);
    EXPECT_FALSE(Exists(PlayerSave::FILENAME));
    EXPECT_TRUE(events.empty());

    player.UpdateTheme(Theme::Lifetime);
    player.UpdateTheme(Theme::Premium);
    EXPECT_EQ(EventNames(), (QStringList{QStringLiteral("themeChange"), QStringLiteral("themeChange")}));
    EXPECT_EQ(events[0].parameters,
              (platform::AnalyticsParameters{{QStringLiteral("theme"), QStringLiteral("Lifetime")}}));
    EXPECT_EQ(events[1].parameters,
              (platform::AnalyticsParameters{{QStringLiteral("theme"), QStringLiteral("Premium")}}));
    // The file holds the theme's number, 2 for Premium, while the events carry its name.
    EXPECT_TRUE(ReadFile(PlayerSave::FILENAME).contains(R"("Theme":2)"));
}

TEST_F(PlayerProfile, SeenHowToPlay_IsSentOnce) {
    player.UpdateSeenHowToPlay();
    player.UpdateSeenHowToPlay();
    EXPECT_EQ(EventNames(), QStringList{QStringLiteral("seenHowToPlay")});
    EXPECT_TRUE(events[0].parameters.isEmpty());
    EXPECT_TRUE(player.Get().SeenHowToPlay);
}

TEST_F(PlayerProfile, CountersAndFlags_AreWrittenAtOnce_WithoutEvents) {
    player.UpdateGamesStarted();
    player.UpdateGamesStarted();
    player.UpdateGamesFinished();
    // Returns the value now in force and not whether it changed: the next call changes it and
    // returns false.
    EXPECT_TRUE(player.UpdateSpotifySearch(true));
    EXPECT_FALSE(player.UpdateSpotifySearch(false));
    player.UpdateConsentHasBeenChecked();
    player.UpdateHasReviewed();

    PlayerSave reloaded(helper);
    reloaded.Load();
    const PlayerData& data = reloaded.Get();
    EXPECT_EQ(data.GamesStarted, 2);
    EXPECT_EQ(data.GamesFinished, 1);
    EXPECT_FALSE(data.SpotifySearchOnly);
    EXPECT_TRUE(data.ConsentHasBeenChecked);
    EXPECT_TRUE(data.HasReviewed);
    EXPECT_TRUE(events.empty());
}

TEST_F(PlayerProfile, CountersAtTheirLimit_DoNotOverflow) {
    // 2147483647 is the largest int, so one more would overflow; both counts stay there. The last
    // win on 6 March makes the win on the 7th a next-day one, which would add 1 to the streak.
    WriteFile(PlayerSave::FILENAME, R"({"GamesStarted":2147483647,"StreakCurrent":2147483647,)"
                                    R"("StreakPreviousDay":"2025-03-06T00:00:00.000"})");
    player.Load();
    player.UpdateGamesStarted();
    EXPECT_TRUE(player.UpdateStreak(Midnight(2025, 3, 7)));
    EXPECT_EQ(player.Get().GamesStarted, 2147483647);
    EXPECT_EQ(player.Get().StreakCurrent, 2147483647);
}
