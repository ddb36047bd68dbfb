/*
 * Steps a runtime's frame loop by hand and checks what a frame does and when the loop may rest.
 * Behaviours, tweens, routines and end-of-frame callbacks are set up first, then Frames or Step
 * moves time on, so nothing here depends on real time passing except the device clock tests.
 * Errors thrown in a frame are expected at the runtime's OnUnhandledError or in the log, with the
 * rest of the frame still done. The last test nests two runtimes to see which one an element uses.
 */
#include "enginetest.h"
#include "logcapture.h"
#include "scopedclock.h"
#include "scopedtimezone.h"

#include "engine/clock.h"
#include "engine/frameloop.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/singleton.h"
#include "engine/ui/components.h"

#include <QThread>

#include <stdexcept>

using engine::Clock;
using engine::FrameLoop;
using engine::NextFrame;
using engine::WaitSeconds;
using Routine = engine::Routine<>;

namespace {
// Overrides no hooks, so once started it asks for no frames itself and can simply host routines.
class Host : public engine::Behaviour {
    Q_OBJECT
};

class Fixed : public engine::Behaviour {
    Q_OBJECT
public:
    int steps = 0;

protected:
    void FixedUpdate() override { ++steps; }
};

class Thrower : public engine::Behaviour {
    Q_OBJECT
public:
    int updates = 0;

protected:
    void Update() override {
        // Counted before the throw, so the test can tell that Update is called again in the next
        // frame.
        ++updates;
        throw std::runtime_error("update failed");
    }
};

class Ticker : public engine::Behaviour {
    Q_OBJECT
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};
}  // namespace

using FrameLoopTest = EngineTest;

TEST_F(FrameLoopTest, ALongFrame_IsClamped_AndRunsFewFixedSteps) {
    auto* fixed = Root()->AddComponent<Fixed>();
    runtime.Loop().Step(600.0);  // ten minutes in the background
    EXPECT_DOUBLE_EQ(runtime.Loop().DeltaTime(), FrameLoop::MAX_DELTA_TIME);
    EXPECT_LE(fixed->steps, FrameLoop::MAX_FIXED_STEPS_PER_FRAME);
    fixed->steps = 0;
    // Each frame is 0.02 seconds long and yields one fixed step. More than 50 would mean that part
    // of the ten minutes was still being caught up.
    Frames(50, 0.02);
    EXPECT_EQ(fixed->steps, 50);  // the dropped backlog does not come back
}

TEST_F(FrameLoopTest, ATimedWaitSleptThroughWhileIdle_EndsOnTheFirstFrameAfter) {
    bool done = false;
    auto wait = [](bool* flag) -> Routine {
        co_await WaitSeconds(5.0);
        *flag = true;
    };
    Root()->AddComponent<Host>()->StartRoutine(wait(&done));
    Frames(2);  // a new behaviour's first fixed step shows it has none
    EXPECT_FALSE(runtime.Loop().NeedsFrame());
    ASSERT_TRUE(runtime.Loop().TimeToNextTimedWait());
    // Two frames of 1/60 second have passed, which leaves about 4.967 of the 5 seconds. A driver
    // can sleep that long instead of stepping.
    EXPECT_NEAR(*runtime.Loop().TimeToNextTimedWait(), 5.0 - 2.0 / 60, 1e-9);
    // A single step has to cover the whole remaining wait, although the loop caps DeltaTime for
    // long frames.
    runtime.Loop().Step(30.0);
    EXPECT_TRUE(done);
}

// Idle: nothing that moves asks for frames; routines waiting on the next frame, tweens, per-frame updates,
// new behaviours and destroyed elements do.
TEST_F(FrameLoopTest, NeedsFrame_OnlyWhileSomethingMoves) {
    int wakes = 0;
    runtime.Loop().SetWakeHandler([&] { ++wakes; });
    engine::Element* root = Root();
    root->AddComponent<Host>();
    EXPECT_TRUE(runtime.Loop().NeedsFrame());  // its Start is due
    Frames(3);
    EXPECT_FALSE(runtime.Loop().NeedsFrame());

    wakes = 0;
    root->TweenAlpha(0.0, 0.1);
    // The loop was idle, so starting the tween must wake whoever drives it, and once is enough.
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(runtime.Loop().NeedsFrame());
    // Ten frames last about 0.167 seconds, longer than the tween's 0.1.
    Frames(10);
    EXPECT_FALSE(runtime.Loop().NeedsFrame());

    auto* host = root->AddComponent<Host>();
    // Gets the new host's Start out of the way, so that the routine alone accounts for the need
    // for frames below.
    Frames(3);
    // This lambda is a temporary that dies with the statement while its routine lives on. It
    // captures nothing, so the routine has no dangling closure to read.
    auto handle = host->StartRoutine([]() -> Routine {
        for (;;) co_await NextFrame();
    }());
    EXPECT_TRUE(runtime.Loop().NeedsFrame());
    host->StopRoutine(handle);
    EXPECT_FALSE(runtime.Loop().NeedsFrame());

    auto* ticker = root->AddComponent<Ticker>();
    Frames(3);
    EXPECT_TRUE(runtime.Loop().NeedsFrame());
    ticker->SetEnabled(false);
    // Disabling takes effect at once, with no frame in between.
    EXPECT_FALSE(runtime.Loop().NeedsFrame());

    // Destroy puts off the freeing to the end of a frame, so an idle loop must ask for one more.
    engine::Element::Create(QStringLiteral("gone"), root)->Destroy();
    EXPECT_TRUE(runtime.Loop().NeedsFrame());
    Frames(1);
    EXPECT_FALSE(runtime.Loop().NeedsFrame());
}

TEST_F(FrameLoopTest, ThrowingUpdateOrTween_IsReported_AndTheFrameGoesOn) {
    testsupport::LogCapture capture;
    QStringList reported;
    auto errors = runtime.OnUnhandledError.Subscribe([&](const QString& place, const QString& message) {
        reported << place + QStringLiteral(": ") + message;
    });
    engine::Element* root = Root();
    auto* thrower = root->AddComponent<Thrower>();
    auto* ticker = root->AddComponent<Ticker>();
    int completions = 0;
    // Both tweens last 0.01 seconds and so finish in the first frame of about 0.0167. This
    // completion throws, and the one after it must still run.
    root->TweenAlpha(0.0, 0.01, {.onComplete = [] { throw std::runtime_error("completion failed"); }});
    root->TweenScaleX(2.0, 0.01, {.onComplete = [&] { ++completions; }});

    Frames(2);
    EXPECT_EQ(thrower->updates, 2);
    EXPECT_EQ(ticker->updates, 2);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(root->GetScale().x(), 2.0f);
    // Frame one reports the update and then the tween completion; frame two has just the update
    // left to report.
    EXPECT_EQ(reported,
              (QStringList{"Thrower.Update: update failed", "Element.tween completion: completion failed",
                           "Thrower.Update: update failed"}));
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("Unhandled error in Thrower.Update: update failed")));
}

TEST_F(FrameLoopTest, ThrowingClickHandler_CalledAsFromQml_IsCaught) {
    QStringList reported;
    auto errors =
        runtime.OnUnhandledError.Subscribe([&](const QString& place, const QString&) { reported << place; });
    auto* button = Root()->AddComponent<engine::ui::Button>();
    auto handler = button->OnClicked.Subscribe([] { throw std::runtime_error("No space left on device"); });
    // Called by name through the meta-object, as QML does. The exception must be caught before it
    // reaches Qt's calling code, so the call itself still succeeds.
    EXPECT_TRUE(QMetaObject::invokeMethod(button, "click"));
    EXPECT_EQ(reported, QStringList{"event handler"});
}

TEST_F(FrameLoopTest, AThrowingScreenBuilder_LeavesNoHalfBuiltScreen) {
    testsupport::LogCapture capture;
    QStringList journal2;
    runtime.Scenes().Register(
        QStringLiteral("Broken"), {[&](engine::Scene& screen) -> engine::Behaviour* {
            // The recorder is attached before the throw, so its journal shows whether the
            // half-built element was torn down.
            engine::Element::CreateRoot(QStringLiteral("half"), &screen)->AddComponent<Recorder>(&journal2);
            throw std::runtime_error("bad layout");
        }});
    // A non-null marker that is never dereferenced: finding nullptr later proves that the failed
    // load really returned it.
    engine::Scene* loaded = reinterpret_cast<engine::Scene*>(1);
    // The routine reads its captures through this closure, so the closure must outlive it. Being a
    // named local, it does.
    auto load = [&]() -> Routine { loaded = co_await runtime.Scenes().Load(QStringLiteral("Broken")); };
    Root()->AddComponent<Host>()->StartRoutine(load());
    Frames(2);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_TRUE(runtime.Scenes().GetLoaded().isEmpty());
    EXPECT_EQ(runtime.Scenes().Screens()->Count(), 0);
    EXPECT_EQ(journal2.last(), QStringLiteral("r:OnDestroy"));
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("Unhandled error in Scene.building screen: bad layout")));
}

// A zone change stands in for the device's clock moving: 26 hours apart, the two local dates always differ.
TEST_F(FrameLoopTest, TheDeviceClock_HoldsStillWhileAFrameRuns) {
    // In this notation the sign counts hours behind UTC: WEST+12 is UTC-12 and EAST-14 is UTC+14.
    testsupport::ScopedLocalTimeZone west("WEST+12");
    const QDate westToday = Clock::Today();
    {
        testsupport::ScopedLocalTimeZone east("EAST-14");
        ASSERT_NE(Clock::Today(), westToday);  // outside a frame every call reads the device
    }
    QDate first, moved, afterInnerFrame;
    QDateTime firstNow, laterNow;
    auto read = [&]() -> Routine {
        co_await NextFrame();
        firstNow = Clock::Now();
        first = Clock::Today();
        testsupport::ScopedLocalTimeZone east("EAST-14");
        // Long enough for a clock that still read the device to return a later Now.
        QThread::msleep(2);
        laterNow = Clock::Now();
        moved = Clock::Today();
        // The inner loop begins and ends a frame of its own. Its end must not release the time
        // that the outer frame is holding.
        FrameLoop other;
        other.Step(1.0 / 60);  // another runtime's frame inside this one
        afterInnerFrame = Clock::Today();
    };
    Root()->AddComponent<Host>()->StartRoutine(read());
    Frames(1);
    // Dates start out invalid, and two invalid dates compare equal. This makes sure the routine
    // ran before the comparisons count.
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(laterNow, firstNow);
    EXPECT_EQ(moved, first);
    EXPECT_EQ(afterInnerFrame, first);

    // The zone set inside the routine was undone when the routine ended, so it is set again to
    // move the device's date.
    testsupport::ScopedLocalTimeZone east("EAST-14");
    EXPECT_NE(Clock::Today(), first);  // the frame is over
}

TEST_F(FrameLoopTest, APinnedClock_StaysExactWhileAFrameRuns) {
    testsupport::ScopedClock clock(QDate(2024, 1, 1), QTime(23, 59, 59));
    QDate before, after;
    auto read = [&]() -> Routine {
        co_await NextFrame();
        before = Clock::Today();
        // Unlike the device's time, a pinned time is not held for the frame: the advance past
        // midnight shows in the very next call.
        Clock::Advance(1000);
        after = Clock::Today();
    };
    Root()->AddComponent<Host>()->StartRoutine(read());
    Frames(1);
    EXPECT_EQ(before, QDate(2024, 1, 1));
    EXPECT_EQ(after, QDate(2024, 1, 2));
}

TEST_F(FrameLoopTest, EndOfFrameWork_RunsOnceAfterTheTweens_AndAThrowIsReported) {
    QStringList order;
    engine::Element* root = Root();
    root->TweenAlpha(0.0, 0.01, {.onComplete = [&] { order << QStringLiteral("tween"); }});
    runtime.Loop().RunAtEndOfFrame([&] { order << QStringLiteral("end"); });
    runtime.Loop().RunAtEndOfFrame([] { throw std::runtime_error("disk full"); });
    testsupport::LogCapture capture;
    // The first frame finishes the tween and runs the callbacks; the second would show a callback
    // that ran twice.
    Frames(2);
    EXPECT_EQ(order, (QStringList{"tween", "end"}));
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("Unhandled error in end of frame: disk full")));
}

TEST(Runtime, OnlyTheNewestRuntimeIsCurrent_AndItsObjectsUseTheirOwn) {
    engine::Runtime outer;
    EXPECT_EQ(engine::Runtime::Current(), &outer);
    // Declared after its runtime, so it is destroyed before it.
    engine::Scene outerScreen(outer, QStringLiteral("Outer"));
    engine::Element* element = engine::Element::CreateRoot(QStringLiteral("e"), &outerScreen);
    {
        engine::Runtime inner;
        EXPECT_EQ(engine::Runtime::Current(), &inner);
        // Destroying and tweening go to the element's own runtime, not the current one.
        element->TweenAlpha(0.5, 1.0);
        EXPECT_EQ(outer.Loop().RunningTweens(), 1);
        EXPECT_EQ(inner.Loop().RunningTweens(), 0);
    }
    EXPECT_EQ(engine::Runtime::Current(), &outer);
    // QPointer becomes null when its object is deleted, which tells a pending Destroy from a
    // finished one.
    QPointer<engine::Element> guard(element);
    element->Destroy();
    EXPECT_FALSE(guard.isNull());  // freed at the end of outer's next frame, not at once
    outer.Loop().Step(0.1);
    EXPECT_TRUE(guard.isNull());
}

#include "frameloop_test.moc"
