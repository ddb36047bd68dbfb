/*
 * Seeds the stores of a fresh app, opens the statistics, streak and review windows, and compares
 * what their labels, bars and buttons show or do with tables of expected values. A test's seed
 * runs while the testbed is being built, after the stores have loaded and before the screens are
 * registered, so the app starts with that data. Read turns a statistics view into plain values, a
 * snapshot that has to be taken again after every change. Time moves only when a test steps frames
 * or sets the clock, which lets the panel's animation be checked part way.
 */
#include "shell/stats.h"
#include "shell/review.h"

#include "apptestbed.h"
#include "saves/dailyprogresssave.h"
#include "saves/playersave.h"
#include "saves/recordssave.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives, and not in the anonymous one below.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Counters = std::array<int, Saves::RecordData::COUNTERS>;

// The expected values below treat the last counter as games not won: {1, 2, 0, 0, 0, 0, 1} is 4
// played and 3 won.
Saves::RecordData Record(const Counters& counters) {
    Saves::RecordData record;
    record.Results = counters;
    return record;
}

// What a statistics view shows.
struct Shown {
    QString title;
    QString played;
    QString won;
    QString percentage;
    // Heights relative to the largest counter, which gets 1: counters 1, 2 and 1 give 0.5, 1 and
    // 0.5. With no games at all every bar is 0.
    QList<double> bars;
    QStringList counts;
};

// Takes the base type, so it serves both the all-time view and today's panel.
Shown Read(const shell::Stats& stats) {
    Shown shown;
    // Looks labels up by property name; a name the view lacks would give a null label and crash
    // the test here.
    auto label = [&stats](const char* name) {
        return stats.property(name).value<engine::ui::Label*>()->GetText();
    };
    shown.title = label("titleText");
    shown.played = label("gamesPlayedText");
    shown.won = label("gamesWonText");
    shown.percentage = label("winPercentageText");
    for (const engine::ui::Label* bar : stats.BarLabels()) {
        const engine::Element* element = bar->GetElement();
        // A bar has no stored height to ask for; it is the distance between its upper and lower
        // anchor.
        shown.bars.append(element->GetAnchorMax().y() - element->GetAnchorMin().y());
        shown.counts.append(bar->GetText());
    }
    return shown;
}

}  // namespace

// The statistics, streak and review windows as the app builds them, on the core screen over test doubles.
class StatsWindowsTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 0.02;

    // The seed may be left empty. Every call replaces the app, so references from Window, AllTime
    // or Today must not be kept across it.
    void Start(const std::function<void(testsupport::AppTestbed&)>& seed = {},
               const QProcessEnvironment& environment = QProcessEnvironment()) {
        // One app at a time: the old one goes (and its clock) before the next starts.
        bed.reset();
        bed = std::make_unique<testsupport::AppTestbed>(
            [seed](testsupport::AppTestbed& testbed, app::CoreServices&) {
                // Calling an empty std::function would throw, and most tests that need no data
                // pass none.
                if (seed) seed(testbed);
            },
            environment);
        bed->Frames(6);
        // Out of the way: a new player gets How to Play first.
        Dialogs().ShowWindow(shell::windows::HOW_TO_PLAY, false);
    }
    shell::Dialogs& Dialogs() { return bed->context.GetDialogs(); }
    shell::StatsWindowView& Window() {
        return *qobject_cast<shell::StatsWindowView*>(Dialogs().Window(shell::windows::STATS)->View());
    }
    shell::Stats& AllTime() { return *Window().stats; }
    shell::TodaysStats& Today() { return *Window().today; }
    // A failed ASSERT only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void Open(const QString& name) {
        Dialogs().ShowWindow(name, true);
        ASSERT_TRUE(Dialogs().IsWindowShown(name));
    }
    void Close(const QString& name) { Dialogs().Window(name)->CloseButton()->click(); }
    // A prompt that the dialogs report as waiting counts as offered too, not just one already on
    // screen.
    bool Offered() {
        return Dialogs().IsWindowShown(shell::windows::REVIEW) ||
               Dialogs().IsWindowWaiting(shell::windows::REVIEW);
    }
    // Rounds to whole frames, 0.1 s being 5 of them; plain truncation could lose a frame when the
    // quotient falls just short of a whole number.
    void Wait(double seconds) { bed->Frames(static_cast<int>(std::lround(seconds / FRAME)), FRAME); }

    std::unique_ptr<testsupport::AppTestbed> bed;
};

TEST(WinPercentageTest, OneDecimalOfTheSinglePrecisionValue_HalfAwayFromZero_InThePlayersSeparator) {
    struct Case {
        int won;
        int played;
        const char* locale;
        const char* expected;
    };
    // 0 of 0 must give 0.0% rather than the result of a division by zero. 1 of 16 is exactly
    // 6.25%, which half-to-even would print as 6.2, while 1 of 3000 is about 0.03% and rounds down
    // to 0.0%.
    const Case cases[] = {
        {0, 0, "en_GB", "0.0%"},
        {0, 5, "en_GB", "0.0%"},
        {3, 4, "en_GB", "75.0%"},
        {5, 5, "en_GB", "100.0%"},
        {2, 3, "en_GB", "66.7%"},
        {1, 3, "en_GB", "33.3%"},
        // Ties in seven significant digits go up, where the binary value or half-to-even would go down.
        {1, 16, "en_GB", "6.3%"},
        {21, 80, "en_GB", "26.3%"},
        {1, 80, "en_GB", "1.3%"},
        {29, 80, "en_GB", "36.3%"},
        {1, 400, "en_GB", "0.3%"},
        {1, 3000, "en_GB", "0.0%"},
        {2, 3, "de_DE", "66,7%"},
        {21, 80, "fr_FR", "26,3%"},
        {1, 16, "en_US", "6.3%"},
    };
    for (const Case& c : cases) {
        // The locale is passed in, so the result does not hang on the machine's own settings.
        EXPECT_EQ(shell::Stats::WinPercentageText(c.won, c.played, QLocale(QString::fromLatin1(c.locale))),
                  QString::fromLatin1(c.expected))
            << c.won << " of " << c.played << " in " << c.locale;
    }
}

TEST_F(StatsWindowsTest, StatsWindow_ShowsEveryPlaylistsRecordsMergedAsAllTime) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Counters>> records;
        Shown expected;
    };
    // The second and third case expect the same view: {1, 0, 0, 0, 0, 0, 0} and {0, 2, 0, 0, 0, 0,
    // 1} add up to {1, 2, 0, 0, 0, 0, 1}, so 3 of 4 won is 75.0%, and each bar is its counter
    // divided by 2, the largest.
    const Case cases[] = {
        {"no records",
         {},
         {"All time", "0", "0", "0.0%", {0, 0, 0, 0, 0, 0, 0}, {"0", "0", "0", "0", "0", "0", "0"}}},
        {"one record",
         {{"pl.a", {1, 2, 0, 0, 0, 0, 1}}},
         {"All time", "4", "3", "75.0%", {0.5, 1, 0, 0, 0, 0, 0.5}, {"1", "2", "0", "0", "0", "0", "1"}}},
        {"two records adding up",
         {{"pl.a", {1, 0, 0, 0, 0, 0, 0}}, {"pl.b", {0, 2, 0, 0, 0, 0, 1}}},
         {"All time", "4", "3", "75.0%", {0.5, 1, 0, 0, 0, 0, 0.5}, {"1", "2", "0", "0", "0", "0", "1"}}},
        {"only losses",
         {{"pl.a", {0, 0, 0, 0, 0, 0, 3}}},
         {"All time", "3", "0", "0.0%", {0, 0, 0, 0, 0, 0, 1}, {"0", "0", "0", "0", "0", "0", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing the case by reference is fine, because the seed is called before Start
        // returns.
        Start([&c](testsupport::AppTestbed& testbed) {
            for (const auto& [id, counters] : c.records)
                testbed.stores.records.Update(QString::fromLatin1(id), Record(counters));
        });
        ASSERT_NO_FATAL_FAILURE(Open(shell::windows::STATS));
        const Shown shown = Read(AllTime());
        EXPECT_EQ(shown.title, c.expected.title);
        EXPECT_EQ(shown.played, c.expected.played);
        EXPECT_EQ(shown.won, c.expected.won);
        EXPECT_EQ(shown.percentage, c.expected.percentage);
        // Exact comparison of doubles works here because 0, 0.5 and 1 have exact binary forms.
        EXPECT_EQ(shown.bars, c.expected.bars);
        EXPECT_EQ(shown.counts, c.expected.counts);
    }
}

TEST_F(StatsWindowsTest, StatsWindow_RedrawsOnRefreshWhileOpen_AndNotOnceClosed) {
    Start();
    // Attached before the window opens, so that the first fill of the bars is watched as well as
    // the redraws. In Fatal mode a model that breaks the item model rules aborts the run.
    QAbstractItemModelTester tester(AllTime().Bars(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_NO_FATAL_FAILURE(Open(shell::windows::STATS));
    EXPECT_EQ(Read(AllTime()).played, "0");

    bed->stores.records.Update(QStringLiteral("pl.a"), Record({0, 1, 0, 0, 0, 0, 0}));
    bed->context.OnUIRefresh.Raise();
    EXPECT_EQ(Read(AllTime()).played, "1");
    EXPECT_EQ(Read(AllTime()).bars, (QList<double>{0, 1, 0, 0, 0, 0, 0}));

    Close(shell::windows::STATS);
    // Update adds to the playlist's record instead of replacing it: one win and now one loss make
    // the 2 games expected at the end.
    bed->stores.records.Update(QStringLiteral("pl.a"), Record({0, 0, 0, 0, 0, 0, 1}));
    bed->context.OnUIRefresh.Raise();
    // The store already holds 2 games; a closed window keeps its old text despite the refresh.
    EXPECT_EQ(Read(AllTime()).played, "1");
    // Shown again, it reads the stores again.
    ASSERT_NO_FATAL_FAILURE(Open(shell::windows::STATS));
    EXPECT_EQ(Read(AllTime()).played, "2");
}

TEST_F(StatsWindowsTest, TodaysPanel_ShowsTheDaysRecord_AndZerosOnceTheDayHasChanged) {
    Start([](testsupport::AppTestbed& testbed) {
        // Written while the testbed's clock stands on DAY, so it counts as that day's record: 1
        // win in 2 games, 50.0%.
        testbed.stores.dailyProgress.Update(Record({0, 0, 1, 0, 0, 0, 1}));
        // Earlier days stay in all time.
        testbed.stores.records.Update(QStringLiteral("pl.a"), Record({4, 0, 1, 0, 0, 0, 1}));
    });
    ASSERT_NO_FATAL_FAILURE(Open(shell::windows::STATS));
    Shown today = Read(Today());
    EXPECT_EQ(today.title, "Today's Stats");
    EXPECT_EQ(today.played, "2");
    EXPECT_EQ(today.percentage, "50.0%");
    EXPECT_EQ(today.bars, (QList<double>{0, 0, 1, 0, 0, 0, 1}));

    // Midnight passes with the window open: the daily check refreshes it.
    engine::Clock::Set(QDate(1970, 1, 1).addDays(testsupport::AppTestbed::DAY + 1), QTime(0, 1));
    // Called directly, as no frames are stepped between moving the clock and reading the panel.
    bed->context.CheckToday();
    today = Read(Today());
    EXPECT_EQ(today.played, "0");
    EXPECT_EQ(today.won, "0");
    EXPECT_EQ(today.percentage, "0.0%");
    EXPECT_EQ(today.bars, (QList<double>{0, 0, 0, 0, 0, 0, 0}));
    // 4 + 1 + 1 from the playlist's record; the day's own two games are not added on top.
    EXPECT_EQ(Read(AllTime()).played, "6");
}

TEST_F(StatsWindowsTest, TodaysPanel_OpensItsChartOnlyOnceGrown_AndClosesItAtOnce) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Open(shell::windows::STATS));
    shell::TodaysStats& today = Today();
    engine::Element* container = today.property("todaysStatsContainer").value<engine::Element*>();
    engine::Element* chart = today.property("expandedContainer").value<engine::Element*>();
    engine::Element* arrow = today.property("dropdownArrow").value<engine::Element*>();
    engine::ui::Button* header = today.property("headerButton").value<engine::ui::Button*>();
    EXPECT_FALSE(today.IsExpanded());
    EXPECT_FALSE(chart->IsActiveSelf());
    EXPECT_EQ(container->GetPreferredHeight(), shell::TodaysStats::COLLAPSED_HEIGHT);

    // Each step: the header pressed or not, then this long of frames; then what shows.
    struct Step {
        const char* what;
        // The press comes before the wait, so the wait measures time since the click.
        bool press;
        double wait;
        bool chartShown;
        double height;  // -1: on its way between the two
        // The arrow's vertical scale is 1 when collapsed and -1, upside down, when open.
        double arrowY;  // 0: on its way
    };
    // The steps share one panel, each going on from where the last one ended. Opening is still
    // under way after 0.1 s and done by 0.22 s. In the last group the closing press comes 0.1 s
    // after the opening one, and two waits of 0.06 s then reach the same 0.22 s: the abandoned
    // growth would have ended by then, and must not bring up the chart.
    const Step steps[] = {
        {"pressed to open", true, 0, false, 200, 1},
        {"half way", false, 0.1, false, -1, 0},
        {"grown", false, 0.12, true, 500, -1},
        {"pressed to close", true, 0, false, 500, -1},
        {"closing", false, 0.1, false, -1, 0},
        {"closed", false, 0.12, false, 200, 1},
        // Closed again before it has opened: the chart never shows.
        {"opened again", true, 0.1, false, -1, 0},
        {"closed half way", true, 0.06, false, -1, 0},
        {"the first growth over", false, 0.06, false, -1, 0},
        {"closed again", false, 0.2, false, 200, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.press) header->click();
        if (step.wait > 0) Wait(step.wait);
        EXPECT_EQ(chart->IsActiveSelf(), step.chartShown);
        const double height = container->GetPreferredHeight();
        // Strict bounds on both sides, so a panel that jumps straight to either end fails.
        if (step.height < 0) {
            EXPECT_GT(height, shell::TodaysStats::COLLAPSED_HEIGHT);
            EXPECT_LT(height, shell::TodaysStats::EXPANDED_HEIGHT);
        } else {
            EXPECT_DOUBLE_EQ(height, step.height);
        }
        const double arrowY = arrow->GetScale().y();
        if (step.arrowY == 0) {
            EXPECT_GT(arrowY, -1);
            EXPECT_LT(arrowY, 1);
        } else {
            EXPECT_FLOAT_EQ(arrowY, step.arrowY);
        }
    }
}

TEST_F(StatsWindowsTest, StreakWindow_ShowsTheCurrentAndBestStreakWhenOpened) {
    Start();
    // A live reference into the store: the values change after the app has started but before the
    // window opens, so the window has to read them on opening.
    Saves::PlayerData& player = bed->stores.player.Get();
    player.StreakCurrent = 2;
    player.StreakBest = 5;
    ASSERT_NO_FATAL_FAILURE(Open(shell::windows::STREAK));
    QObject* streak = Dialogs().Window(shell::windows::STREAK)->View();
    auto text = [streak](const char* name) {
        return streak->property(name).value<engine::ui::Label*>()->GetText();
    };
    EXPECT_EQ(text("currentText"), "2");
    EXPECT_EQ(text("bestText"), "5");
}

TEST_F(StatsWindowsTest, ReviewPrompt_IsOfferedAtSevenAndEveryFifteenFinishedGames_UntilAnswered) {
    struct Case {
        int finished;
        bool reviewed;
        bool offered;
    };
    // 7 counts once, not as a multiple, so 14 offers nothing, while 15, 30 and 45 do. 0 is a
    // multiple of 15 as well and still must not offer. Once reviewed, the same counts stay silent.
    const Case cases[] = {
        {0, false, false},  {6, false, false}, {7, false, true},   {8, false, false},
        {14, false, false}, {15, false, true}, {16, false, false}, {30, false, true},
        {45, false, true},  {7, true, false},  {15, true, false},  {30, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finished << " finished, reviewed " << c.reviewed);
        Start([&c](testsupport::AppTestbed& testbed) {
            for (int i = 0; i < c.finished; ++i) testbed.stores.player.UpdateGamesFinished();
            if (c.reviewed) testbed.stores.player.UpdateHasReviewed();
        });
        // The games were counted before the app started, so going to the menu is what should bring
        // up the prompt; the frames give it time to appear.
        bed->Navigator().LoadMenu();
        bed->Frames(3);
        EXPECT_EQ(Offered(), c.offered);
    }
}

TEST_F(StatsWindowsTest, ReviewAnswers_AreKept_Sent_AndCloseThePrompt_ThatIsNotOfferedAgain) {
    struct Case {
        const char* button;
        bool option;
        // What the answer opened: the store page (no review flow on this device) or a mail.
        const char* opened;
    };
    const Case cases[] = {
        {"positiveButton", true, "https://play.google.com/store/apps/details?id=com.tunefox.app"},
        {"negativeButton", false, "mailto:help@mail.example"},
    };
    // Shared by both cases, though only the negative answer uses the mail address.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TUNEFOX_SUPPORT_MAIL_ADDRESS"), QStringLiteral("help@mail.example"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Start(
            [](testsupport::AppTestbed& testbed) {
                for (int i = 0; i < 7; ++i) testbed.stores.player.UpdateGamesFinished();
            },
            environment);
        bed->Navigator().LoadMenu();
        bed->Frames(3);
        ASSERT_TRUE(Dialogs().IsWindowShown(shell::windows::REVIEW));

        Dialogs()
            .Window(shell::windows::REVIEW)
            ->View()
            ->property(c.button)
            .value<engine::ui::Button*>()
            ->click();
        bed->Frames(2);
        EXPECT_FALSE(Dialogs().IsWindowShown(shell::windows::REVIEW));
        // Each case has its own testbed, so the list starts empty and must hold exactly this one
        // address.
        EXPECT_EQ(bed->urls.urls, QList<QUrl>{QUrl(QString::fromLatin1(c.opened))});
        // Has to be an ASSERT: the search below is dereferenced without a check for the end of the
        // list, which is sound only if the event was found.
        ASSERT_EQ(bed->Count(QStringLiteral("reviewResult")), 1);
        const auto& sent =
            *std::find_if(bed->events.events.begin(), bed->events.events.end(),
                          [](const auto& e) { return e.name == QStringLiteral("reviewResult"); });
        EXPECT_EQ(sent.parameters.value(QStringLiteral("reviewOption")), platform::AnalyticsValue(c.option));
        // Stored in the profile's file, not just in memory.
        Saves::PlayerSave reread{Saves::SaveHelper(bed->dir.path())};
        reread.Load();
        EXPECT_TRUE(reread.Get().HasReviewed);

        // Eight more games take the count from 7 to 15, where an unanswered prompt would be
        // offered again.
        for (int i = 7; i < 15; ++i) bed->stores.player.UpdateGamesFinished();
        bed->Navigator().LoadMenu();
        bed->Frames(3);
        EXPECT_FALSE(Offered());
    }
}
