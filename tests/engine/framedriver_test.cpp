#include "engine/framedriver.h"
#include "engine/frameloop.h"
#include "engine/routine.h"

#include <QElapsedTimer>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

using engine::FrameDriver;
using Pacing = engine::FrameDriver::Pacing;

namespace engine {
inline void PrintTo(FrameDriver::Pacing pacing, std::ostream* os) {
    *os << (pacing == FrameDriver::Pacing::Timer ? "Timer" : "Window");
}
}  // namespace engine

namespace {

// Moves the item every frame until told to stop: each step changes the scene, so the window asks for a
// frame of its own after each one, as the play bar does.
engine::Routine<> Moving(QQuickItem* item, const bool* stop) {
    while (!*stop) {
        item->setX(item->x() + 1);
        co_await engine::NextFrame();
    }
}

// After a rest, one step that takes `ms` of the main thread, then the next: notes how long after the busy
// step began the next one came, a few times over.
engine::Routine<> BusyAfterRest(int ms, int times, QList<qint64>* gaps) {
    for (int i = 0; i < times; ++i) {
        co_await engine::WaitSeconds(0.1);
        QElapsedTimer began;
        began.start();
        while (began.elapsed() < ms) {
        }
        co_await engine::NextFrame();
        gaps->append(began.elapsed());
    }
}

engine::Routine<> Waiting(double seconds, bool* done) {
    co_await engine::WaitSeconds(seconds);
    *done = true;
}

}  // namespace

// A window of its own, driven as the app's is.
class FrameDriverTest : public ::testing::TestWithParam<std::optional<Pacing>> {
protected:
    void SetUp() override {
        window.resize(200, 200);
        item->setSize(QSizeF(20, 20));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        driver.Attach(&window, GetParam());
        QTest::qWait(50);
    }

    // Steps the loop takes while the test waits `ms`, and the most the display allows in the time it took
    // (a step may fall at each end).
    struct Count {
        quint64 steps;
        double allowed;
    };
    Count StepsDuring(int ms) {
        const quint64 before = driver.Frames();
        QElapsedTimer took;
        took.start();
        QTest::qWait(ms);
        const double seconds = static_cast<double>(took.nsecsElapsed()) / 1e9;
        return {driver.Frames() - before, std::floor(seconds / driver.FrameInterval()) + 1};
    }

    engine::FrameLoop loop;
    FrameDriver driver{loop};
    QQuickWindow window;
    QQuickItem* item = new QQuickItem(window.contentItem());
    bool stop = false;
};

TEST_P(FrameDriverTest, WhileSomethingMoves_StepsNoFasterThanTheDisplay_AndStopsWhenItDoes) {
    loop.Start(Moving(item, &stop));
    const Count moving = StepsDuring(1000);
    EXPECT_LE(static_cast<double>(moving.steps), moving.allowed);
    // It still moves: a loaded machine may take fewer, never none.
    EXPECT_GE(moving.steps, 10u);
    // Offscreen nothing holds the window's frames back: a driver told to trust them finds that out.
    EXPECT_EQ(driver.CurrentPacing(), Pacing::Timer);

    stop = true;
    QTest::qWait(50);
    EXPECT_LE(StepsDuring(300).steps, 1u);
}

TEST_P(FrameDriverTest, AStepThatTakesMostOfAFrame_IsFollowedAFrameAfterItBegan_NotAFrameAfterItEnded) {
    const double intervalMs = driver.FrameInterval() * 1000;
    const int busyMs = static_cast<int>(std::lround(intervalMs * 0.6));
    QList<qint64> gaps;
    loop.Start(BusyAfterRest(busyMs, 5, &gaps));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gaps.size() == 5; }, 5000));
    // The quickest of a few: a loaded machine only ever makes a step later.
    EXPECT_LT(static_cast<double>(*std::min_element(gaps.cbegin(), gaps.cend())), intervalMs + busyMs / 2.0);
}

TEST_P(FrameDriverTest, ATimedWait_SleepsUntilItIsDue_AndEndsOnTime) {
    bool done = false;
    loop.Start(Waiting(0.3, &done));
    EXPECT_LE(StepsDuring(150).steps, 1u);
    EXPECT_FALSE(done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
}

TEST_P(FrameDriverTest, AHiddenWindow_GetsNoSteps_UntilItIsShownAgain) {
    loop.Start(Moving(item, &stop));
    QTest::qWait(100);
    window.hide();
    QTest::qWait(50);
    EXPECT_LE(StepsDuring(300).steps, 1u);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_GE(StepsDuring(300).steps, 3u);
    stop = true;
}

// The platform's pacing (a timer, offscreen), and the window's own updates, which must fall back to it.
std::string PacingName(const ::testing::TestParamInfo<std::optional<Pacing>>& param) {
    return param.param ? "TheWindowsUpdates" : "ThePlatforms";
}
INSTANTIATE_TEST_SUITE_P(Pacings, FrameDriverTest, ::testing::Values(std::nullopt, Pacing::Window),
                         PacingName);
