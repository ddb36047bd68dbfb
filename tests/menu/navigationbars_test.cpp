/*
 * Checks the menu's two bars inside the running app: the bottom bar, which swaps between four
 * screens and slides an underline to the chosen button, and the top bar, which shows the streak
 * and opens windows. Both fixtures start the app through MenuTest before a test begins, then press
 * buttons or call the bar directly. Animations are checked by stepping frames of a chosen length,
 * and day changes by setting the clock. Inner parts are reached by their Qt property names.
 */
#include "menu/bottombar.h"
#include "menu/topbar.h"

#include "menutest.h"
#include "saves/playersave.h"

#include <QEasingCurve>

using menu::BottomBar;

class NavigationBarsTest : public MenuTest {
protected:
    // Start comes first because the buttons exist only once the app does. The four slots end up at
    // -150, -50, 50 and 150.
    void SetUp() override {
        Start();
        // Where the layout puts the four buttons: slots of 100 pixels about the bar's centre.
        for (int i = 0; i < 4; ++i) Button(i)->GetElement()->SetAnchoredPosition(QPointF(-150 + 100 * i, 0));
    }
    // Slots count from 0 but the bar's screen numbers from 1, so screen 3 is slot 2. The slot must
    // be 0 to 3, the range of the table.
    engine::ui::Button* Button(int slot) {
        const char* names[] = {"homeButton", "favouriteButton", "searchButton", "settingsButton"};
        return Bar().property(names[slot]).value<engine::ui::Button*>();
    }
    engine::Element* Underline() { return Bar().property("underline").value<engine::Element*>(); }
    // Listed in the order of the screen numbers. The flags are each screen's own, so exactly one
    // should be true.
    QList<bool> Shown() {
        return {Bar().MainScreen()->IsActiveSelf(), Bar().FavouriteScreen()->IsActiveSelf(),
                Bar().SearchScreen()->IsActiveSelf(), Bar().SettingsScreen()->IsActiveSelf()};
    }
    double ScaleX() { return Underline()->GetScale().x(); }
    double X() { return Underline()->GetAnchoredPosition().x(); }

    static constexpr double T = BottomBar::DEFAULT_TRANSITION_TIME;
    static constexpr double M = BottomBar::DEFAULT_SCALE_MULTIPLIER;
};

TEST_F(NavigationBarsTest, SwapScreen_ShowsThatScreenAlone_AnyOtherNumberTheHomeScreen) {
    EXPECT_EQ(Shown(), (QList<bool>{true, false, false, false}));
    const struct {
        int screen = 0;
        QList<bool> shown;
        int current = 0;
    } cases[] = {
        {2, {false, true, false, false}, BottomBar::Favourite},
        {3, {false, false, true, false}, BottomBar::Search},
        {4, {false, false, false, true}, BottomBar::Settings},
        {0, {true, false, false, false}, BottomBar::Main},
        {4, {false, false, false, true}, BottomBar::Settings},
        {5, {true, false, false, false}, BottomBar::Main},
        {-7, {true, false, false, false}, BottomBar::Main},
        {1, {true, false, false, false}, BottomBar::Main},
    };
    // The rows run on one bar, in order. Both 0 and 5 follow Settings, so falling back to the home
    // screen is a real change there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        Bar().SwapScreen(c.screen);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Bar().Current(), c.current);
        // Waits are rounded to whole frames, and the extra time makes sure that the slide has
        // ended.
        Wait(T + 0.1);
        // Settings, number 4, gives -150 + 300 = 150; the home screen, number 1, gives -150.
        EXPECT_DOUBLE_EQ(X(), -150 + 100 * (c.current - 1));
    }
    // The buttons do the same.
    Button(2)->click();
    EXPECT_EQ(Shown(), (QList<bool>{false, false, true, false}));
}

TEST_F(NavigationBarsTest, TheUnderline_SlidesToTheButton_WideningHalfWayAndBack) {
    // Lets the bar take its laid-out scale before it is read as the starting value.
    Wait(0.1);
    const double start = ScaleX();
    EXPECT_EQ(Bar().StartScale(), start);
    Bar().SwapScreen(BottomBar::Settings);
    // A quarter of the way: ease-in-sine towards start x multiplier over the first half.
    bed->Frames(1, T / 4);
    // A quarter of the whole time is half of the widening phase, hence the easing at 0.5.
    EXPECT_NEAR(ScaleX(),
                start + (start * M - start) * QEasingCurve(QEasingCurve::InSine).valueForProgress(0.5), 1e-6);
    bed->Frames(1, T / 4);
    EXPECT_NEAR(ScaleX(), start * M, 1e-6);
    // Three quarters: ease-out-sine back to the laid-out scale.
    bed->Frames(1, T / 4);
    EXPECT_NEAR(ScaleX(),
                start * M + (start - start * M) * QEasingCurve(QEasingCurve::OutSine).valueForProgress(0.5),
                1e-6);
    // The slide runs from -150 to 150 and must still be between them at this point.
    EXPECT_GT(X(), -150);
    EXPECT_LT(X(), 150);
    // The first of these frames reaches the end; the second shows that nothing moves past it.
    bed->Frames(2, T / 4);
    EXPECT_DOUBLE_EQ(ScaleX(), start);
    EXPECT_DOUBLE_EQ(X(), 150);
    EXPECT_DOUBLE_EQ(Underline()->GetAnchoredPosition().y(), 0);
}

TEST_F(NavigationBarsTest, ASecondSwapWhileStretched_StretchesTheStretchedWidthAgain_AndStillEndsAsLaidOut) {
    Wait(0.1);
    const double start = ScaleX();
    Bar().SwapScreen(BottomBar::Favourite);
    bed->Frames(1, T / 2);
    ASSERT_NEAR(ScaleX(), start * M, 1e-6);
    // Swapped exactly at the widest point, so the new animation starts from start x M and not from
    // start.
    Bar().SwapScreen(BottomBar::Settings);
    // The peak falls somewhere inside the animation, so it is sampled in 40 small steps.
    double widest = 0;
    for (int i = 0; i < 40; ++i) {
        bed->Frames(1, T / 40);
        widest = std::max(widest, ScaleX());
    }
    // The new animation's first half heads for the stretched width times the multiplier.
    EXPECT_GT(widest, start * M * 1.2);
    // Stretching twice can reach start x M x M at most, with a little room for rounding.
    EXPECT_LE(widest, start * M * M + 1e-6);
    Wait(T);
    // The end is the laid-out scale, not the width at the second swap; otherwise quick taps would
    // leave the line wider each time.
    EXPECT_DOUBLE_EQ(ScaleX(), start);
    EXPECT_DOUBLE_EQ(X(), 150);
}

TEST_F(NavigationBarsTest, TheUnderline_FollowsItsButtonWhenTheBarIsLaidOutAgain) {
    Bar().SwapScreen(BottomBar::Search);
    Wait(T + 0.1);
    EXPECT_DOUBLE_EQ(X(), 50);
    // A wider window: the buttons move, the underline with its own.
    Button(2)->GetElement()->SetAnchoredPosition(QPointF(120, 0));
    // No frame has run since the button moved, so the resting underline follows at once and
    // without a slide.
    EXPECT_DOUBLE_EQ(X(), 120);
    // Moved during a slide: it ends where the button is then.
    Bar().SwapScreen(BottomBar::Favourite);
    bed->Frames(1, T / 3);
    Button(1)->GetElement()->SetAnchoredPosition(QPointF(-70, 0));
    // The target moved from -50 to -70 a third of the way through, and the slide has to finish at
    // the new place.
    Wait(T);
    EXPECT_DOUBLE_EQ(X(), -70);
}

TEST_F(NavigationBarsTest, SwapScreen_RunsTheDailyCheckFirst) {
    int refreshes = 0;
    const engine::Subscription heard = bed->context.OnUIRefresh.Subscribe([&] { ++refreshes; });
    Bar().SwapScreen(BottomBar::Favourite);
    // It is still the day the app started on, so the swap's check finds nothing to refresh.
    EXPECT_EQ(refreshes, 0);
    // One minute into the next day, which the following swap is the first to notice.
    engine::Clock::Set(QDate(1970, 1, 1).addDays(testsupport::AppTestbed::DAY + 1), QTime(0, 1));
    Bar().SwapScreen(BottomBar::Main);
    EXPECT_EQ(refreshes, 1);
}

class TopBarTest : public MenuTest {
protected:
    void SetUp() override { Start(); }
    menu::TopBar& Top() { return *Menu().topBar; }
    bool Overlay() { return Top().property("streakOverlay").value<engine::Element*>()->IsActiveSelf(); }
    QString Count() { return Top().property("streakText").value<engine::ui::Label*>()->GetText(); }
    // Offset 0 is the day the testbed's clock starts on, 1 the day after.
    static QDate Day(int offset) { return QDate(1970, 1, 1).addDays(testsupport::AppTestbed::DAY + offset); }
};

TEST_F(TopBarTest, TheStreak_GreyedUntilExtendedToday_AgainAfterMidnight) {
    EXPECT_TRUE(Overlay());
    EXPECT_EQ(Count(), QStringLiteral("0"));

    // A win: back on the menu, the bar shows it.
    engine::Element* canvas = Menu().GetElement();
    // Hiding and showing the canvas stands for a trip to the game. The bar reads the save again
    // when it is shown.
    canvas->SetActive(false);
    bed->stores.player.UpdateStreak(Saves::LocalDateTime::Midnight(Day(0)));
    canvas->SetActive(true);
    EXPECT_FALSE(Overlay());
    EXPECT_EQ(Count(), QStringLiteral("1"));

    // After midnight the first refresh greys it again; the streak itself lasts until the day after.
    engine::Clock::Set(Day(1), QTime(0, 1));
    // The new day raises the refresh that the bar listens for. Only the grey overlay returns; the
    // count stays at 1.
    bed->context.CheckToday();
    EXPECT_TRUE(Overlay());
    EXPECT_EQ(Count(), QStringLiteral("1"));
}

TEST_F(TopBarTest, ListensForRefreshesOnlyWhileShown) {
    // Other parts of the app listen too, so the test compares with this number and not with zero.
    const int shown = bed->context.OnUIRefresh.Count();
    Top().GetElement()->SetActive(false);
    EXPECT_EQ(bed->context.OnUIRefresh.Count(), shown - 1);
    bed->stores.player.UpdateStreak(Saves::LocalDateTime::Midnight(Day(0)));
    // Hidden, the bar misses this refresh and its label stays at 0 although the save already says
    // 1.
    bed->context.OnUIRefresh.Raise();
    EXPECT_EQ(Count(), QStringLiteral("0"));
    Top().GetElement()->SetActive(true);
    EXPECT_EQ(Count(), QStringLiteral("1"));
    // Back to the first number exactly: showing the bar again adds one listener, not two.
    EXPECT_EQ(bed->context.OnUIRefresh.Count(), shown);
}

TEST_F(TopBarTest, ItsButtons_OpenTheStatisticsAndStreakWindows) {
    // A new player has How to Play open: the statistics wait their turn behind it.
    ASSERT_TRUE(bed->context.GetDialogs().IsWindowShown(shell::windows::HOW_TO_PLAY));
    Top().property("statsButton").value<engine::ui::Button*>()->click();
    EXPECT_FALSE(bed->context.GetDialogs().IsWindowShown(shell::windows::STATS));
    // Closing the open window lets the waiting one through.
    bed->context.GetDialogs().ShowWindow(shell::windows::HOW_TO_PLAY, false);
    EXPECT_TRUE(bed->context.GetDialogs().IsWindowShown(shell::windows::STATS));
    // The statistics have to be closed first, or the streak window would wait behind them.
    bed->context.GetDialogs().ShowWindow(shell::windows::STATS, false);
    Top().property("streakButton").value<engine::ui::Button*>()->click();
    EXPECT_TRUE(bed->context.GetDialogs().IsWindowShown(shell::windows::STREAK));
    EXPECT_TRUE(Core().dimmer->IsActiveSelf());
}
