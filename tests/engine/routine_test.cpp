/*
 * Follows routines, the engine's coroutines, from StartRoutine on a host behaviour to their end. A
 * routine runs at once up to its first wait, after which the frame loop resumes it, so the tests
 * alternate Frames with checks of a log the routine writes. They cover waits on frames, time,
 * conditions, signals and callbacks, and awaiting one routine from another. Much of the rest is
 * about abandonment: stopping a routine, or losing its host or screen, must destroy it with its
 * locals and leave nothing that could resume it.
 */
#include "enginetest.h"
#include "logcapture.h"

#include "engine/frameloop.h"
#include "engine/routine.h"

#include <optional>
#include <stdexcept>

using engine::NextFrame;
using Routine = engine::Routine<>;
using engine::WaitSeconds;
using engine::WaitUntil;

namespace {
// Has no hooks and serves as a place to start routines. Q_OBJECT lets the unload test get it back
// with qobject_cast.
class Host : public engine::Behaviour {
    Q_OBJECT
};

// Logs a when started, b in the next frame and c in the one after. Nothing follows c, so the
// routine ends in that same frame.
Routine Steps(QStringList* log) {
    log->append(QStringLiteral("a"));
    co_await NextFrame();
    log->append(QStringLiteral("b"));
    co_await NextFrame();
    log->append(QStringLiteral("c"));
}
}  // namespace

using RoutineTest = EngineTest;

TEST_F(RoutineTest, Start_RunsToFirstSuspension_ThenResumesOncePerFrame) {
    QStringList log;
    auto* host = Root()->AddComponent<Host>();
    auto handle = host->StartRoutine(Steps(&log));
    EXPECT_EQ(log, QStringList{"a"});
    EXPECT_TRUE(handle.IsRunning());

    Frames(1);
    EXPECT_EQ(log, (QStringList{"a", "b"}));
    Frames(1);
    EXPECT_EQ(log, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(handle.IsRunning());
    // Further frames must not touch a finished routine.
    Frames(3);
    EXPECT_EQ(log.size(), 3);
}

TEST_F(RoutineTest, RoutineStartedDuringAFrame_WaitsForTheNextFrame) {
    QStringList log;
    struct Starter : engine::Behaviour {
        QStringList* log = nullptr;
        void Update() override {
            if (started) return;
            // Runs Steps up to its first wait inside this Update. The wait must count from the
            // next frame; if the current one also served it, b would appear a frame early.
            StartRoutine(Steps(log));
            started = true;
        }
        bool started = false;
    };
    auto* starter = Root()->AddComponent<Starter>();
    starter->log = &log;
    Frames(1);
    EXPECT_EQ(log, QStringList{"a"});
    Frames(1);
    EXPECT_EQ(log, (QStringList{"a", "b"}));
}

TEST_F(RoutineTest, WaitSeconds_ResumesOnTheFirstFrameAtOrPastTheTime) {
    bool done = false;
    auto wait = [](bool* flag) -> Routine {
        co_await WaitSeconds(0.5);
        *flag = true;
    };
    Root()->AddComponent<Host>()->StartRoutine(wait(&done));
    // Four frames reach 0.4 seconds, short of 0.5; the fifth lands on the time itself, and that
    // has to be enough.
    Frames(4, 0.1);
    EXPECT_FALSE(done);
    Frames(1, 0.1);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, WaitUntil_ChecksTheConditionOnLaterFrames) {
    bool ready = false;
    bool done = false;
    auto wait = [](bool* condition, bool* flag) -> Routine {
        co_await WaitUntil([condition] { return *condition; });
        *flag = true;
    };
    Root()->AddComponent<Host>()->StartRoutine(wait(&ready, &done));
    Frames(3);
    EXPECT_FALSE(done);
    // Setting the flag resumes nothing by itself, as the condition is looked at when a frame runs.
    ready = true;
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, AwaitingARoutine_StartsItAtOnce_AndContinuesWhenItEnds) {
    QStringList log;
    auto outer = [](QStringList* out) -> Routine {
        out->append(QStringLiteral("outer"));
        // Steps runs to its first wait within this call, so outer and a are both logged before
        // StartRoutine returns.
        co_await Steps(out);
        out->append(QStringLiteral("after"));
        co_await Routine();  // an empty routine is already over
        out->append(QStringLiteral("end"));
    };
    Root()->AddComponent<Host>()->StartRoutine(outer(&log));
    EXPECT_EQ(log, (QStringList{"outer", "a"}));
    Frames(1);
    EXPECT_EQ(log, (QStringList{"outer", "a", "b"}));
    Frames(1);
    // One frame covers everything from c to end: the parent goes on in the frame its child
    // finishes, and the empty routine costs no frame.
    EXPECT_EQ(log, (QStringList{"outer", "a", "b", "c", "after", "end"}));
}

TEST_F(RoutineTest, StoppingOrLosingTheHost_AbandonsTheRoutineSilently) {
    struct Guarded {
        bool* destroyed;
        ~Guarded() { *destroyed = true; }
    };
    auto body = [](QStringList* out, bool* destroyed) -> Routine {
        // Lives in the coroutine's own frame, so its destructor tells the test when that frame is
        // destroyed.
        Guarded guard{destroyed};
        co_await NextFrame();
        out->append(QStringLiteral("resumed"));
    };

    struct Case {
        const char* name;
        std::function<void(Host*, const engine::RoutineHandle&)> stop;
    };
    const Case cases[] = {
        {"stopped", [](Host* h, const engine::RoutineHandle& r) { h->StopRoutine(r); }},
        {"stop all", [](Host* h, const engine::RoutineHandle&) { h->StopAllRoutines(); }},
        {"host destroyed", [](Host* h, const engine::RoutineHandle&) { h->GetElement()->Destroy(); }},
        {"host deactivated",
         [](Host* h, const engine::RoutineHandle&) { h->GetElement()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        bool destroyed = false;
        auto* host = Root()->AddComponent<Host>();
        auto handle = host->StartRoutine(body(&log, &destroyed));
        c.stop(host, handle);
        // Checked before another frame runs: the routine's locals must be gone by the time the
        // stop returns, even where the element itself is freed later.
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(handle.IsRunning());
        Frames(2);
        EXPECT_TRUE(log.isEmpty());
    }
}

TEST_F(RoutineTest, ARoutineThatDestroysItsOwnHost_EndsThereWithoutCrashing) {
    QStringList log;
    auto* host = Root()->AddComponent<Host>();
    auto body = [](Host* self, QStringList* out) -> Routine {
        co_await NextFrame();
        // The host goes while its routine is executing, so the coroutine can't be destroyed on the
        // spot. The current step runs on to the next wait and is never resumed from there.
        self->GetElement()->Destroy();
        out->append(QStringLiteral("still running this step"));
        co_await NextFrame();
        out->append(QStringLiteral("never"));
    };
    host->StartRoutine(body(host, &log));
    Frames(3);
    EXPECT_EQ(log, QStringList{"still running this step"});
    EXPECT_EQ(runtime.Loop().RunningRoutines(), 0);
}

TEST_F(RoutineTest, InactiveHost_RefusesToStartARoutine) {
    testsupport::LogCapture capture;
    QStringList log;
    auto* host = Root()->AddComponent<Host>();
    host->GetElement()->SetActive(false);
    auto handle = host->StartRoutine(Steps(&log));
    EXPECT_FALSE(handle.IsRunning());
    // Not even the part before the first wait has run.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(capture.Count(testsupport::LogLevel::Warning), 1);
}

namespace {
using engine::Completer;
using engine::RoutineHandle;
using engine::WaitFor;
using engine::WaitForSignal;

// Emits on demand, for the signal awaitable.
class Sender : public QObject {
    Q_OBJECT
signals:
    // With an argument, WaitForSignal yields an optional that is empty if the sender goes first;
    // for a signal without one, such as ping, it yields a bool.
    void done(int value);
    void ping();
};

// Stops the chain midway, then ends in the same step: the parent must not take over.
Routine Child(QStringList* log, std::function<void()> midway) {
    log->append(QStringLiteral("child"));
    co_await NextFrame();
    midway();
    log->append(QStringLiteral("child after midway"));
}

// Takes midway by value, so the coroutine keeps its own copy across waits. The function passed in
// is a temporary that is gone when the first frame runs.
Routine Parent(QStringList* log, std::function<void()> midway) {
    co_await Child(log, std::move(midway));
    log->append(QStringLiteral("parent resumed"));
    co_await NextFrame();
    log->append(QStringLiteral("parent end"));
}

engine::Routine<int> Answer(int value) {
    // Suspends first, so the value arrives in a later frame and not during the call.
    co_await NextFrame();
    co_return value;
}

engine::Routine<int> Failing() {
    co_await NextFrame();
    // Thrown after a wait, so the exception rises out of a resumed child and has to find its way
    // to the awaiting parent.
    throw std::runtime_error("no answer");
}
}  // namespace

// A stop reaches the whole chain: neither the awaited child nor its parent runs again.
TEST_F(RoutineTest, StoppingTheChainFromInsideTheChild_AbandonsTheParentToo) {
    struct Case {
        const char* name;
        std::function<void(Host*, RoutineHandle*)> stop;
    };
    const Case cases[] = {
        {"routine stopped", [](Host* h, RoutineHandle* r) { h->StopRoutine(*r); }},
        {"host destroyed", [](Host* h, RoutineHandle*) { h->GetElement()->Destroy(); }},
        {"host deactivated", [](Host* h, RoutineHandle*) { h->GetElement()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        auto* host = Root()->AddComponent<Host>();
        // Declared apart from its assignment because the lambda refers to it. The lambda first
        // runs in a later frame, when the handle has been filled in.
        RoutineHandle handle;
        handle = host->StartRoutine(Parent(&log, [&] { c.stop(host, &handle); }));
        Frames(4);
        // The child finishes the step it was in and ends normally, which would usually resume the
        // parent. The missing "parent resumed" shows that the stop came first.
        EXPECT_EQ(log, (QStringList{"child", "child after midway"}));
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_EQ(runtime.Loop().RunningRoutines(), 0);
    }
}

TEST_F(RoutineTest, ARoutineAwaitingTheUnloadOfItsOwnScreen_IsAbandonedSafely) {
    QStringList log;
    runtime.Scenes().Register(
        QStringLiteral("Game"), {[](engine::Scene& screen) -> engine::Behaviour* {
            return engine::Element::CreateRoot(QStringLiteral("game"), &screen)->AddComponent<Host>();
        }});
    auto* loader = Root()->AddComponent<Host>();
    loader->StartRoutine(runtime.Scenes().Load(QStringLiteral("Game")));
    Frames(1);
    engine::Scene* game = runtime.Scenes().FindLoaded(QStringLiteral("Game"));
    ASSERT_NE(game, nullptr);
    // The view is the behaviour that the screen's builder returned, here the Host on the game
    // element.
    auto* gameHost = qobject_cast<Host*>(game->GetView());

    auto back = [](engine::SceneManager* scenes, engine::Scene* own, QStringList* out) -> Routine {
        out->append(QStringLiteral("leaving"));
        // Unloading destroys the screen, its host and so this very routine, which is waiting for
        // the result. The unload must still complete, with nobody left to resume.
        co_await scenes->Unload(own);
        out->append(QStringLiteral("after unload"));  // its host and frame are gone by now
    };
    gameHost->StartRoutine(back(&runtime.Scenes(), game, &log));
    Frames(3);
    EXPECT_EQ(log, QStringList{"leaving"});
    EXPECT_EQ(runtime.Scenes().FindLoaded(QStringLiteral("Game")), nullptr);
    EXPECT_EQ(runtime.Loop().RunningRoutines(), 0);
}

TEST_F(RoutineTest, RoutineOfT_YieldsItsValue_AndPassesItsExceptionToTheParent) {
    QStringList log;
    auto parent = [](QStringList* out) -> Routine {
        // Each awaited routine takes one frame: 40 arrives in the first, 2 in the second, and the
        // two failures come in the third and fourth. Five frames are therefore enough.
        const int a = co_await Answer(40);
        const int b = co_await Answer(2);
        out->append(QString::number(a + b));
        try {
            co_await Failing();
        } catch (const std::runtime_error& error) {
            out->append(QString::fromUtf8(error.what()));
        }
        co_await Failing();  // not caught: ends the routine through the error boundary
        out->append(QStringLiteral("never"));
    };
    testsupport::LogCapture capture;
    QStringList reported;
    auto errors = runtime.OnUnhandledError.Subscribe([&](const QString& place, const QString& message) {
        reported << place + QStringLiteral(": ") + message;
    });
    Root()->AddComponent<Host>()->StartRoutine(parent(&log));
    Frames(5);
    EXPECT_EQ(log, (QStringList{"42", "no answer"}));
    // The caught failure is not reported. The second one passes through the parent uncaught and is
    // reported once, under the host's name.
    EXPECT_EQ(reported, QStringList{"Host.routine: no answer"});
    EXPECT_EQ(capture.Count(testsupport::LogLevel::Error), 1);
    EXPECT_EQ(runtime.Loop().RunningRoutines(), 0);
}

TEST_F(RoutineTest, WaitForSignal_YieldsTheArgument_OrNothingWhenTheSenderGoesFirst) {
    auto sender = std::make_unique<Sender>();
    QStringList log;
    auto wait = [](Sender* from, QStringList* out) -> Routine {
        // The wait is over with the first emission: 7 is kept, and the 8 that follows finds
        // nothing waiting for it.
        const std::optional<int> value = co_await WaitForSignal(from, &Sender::done);
        out->append(value ? QString::number(*value) : QStringLiteral("gone"));
        const bool pinged = co_await WaitForSignal(from, &Sender::ping);
        out->append(pinged ? QStringLiteral("ping") : QStringLiteral("no ping"));
    };
    Root()->AddComponent<Host>()->StartRoutine(wait(sender.get(), &log));
    Frames(2);
    EXPECT_TRUE(log.isEmpty());
    emit sender->done(7);
    emit sender->done(8);  // only the first one counts
    Frames(1);
    EXPECT_EQ(log, QStringList{"7"});
    // Destroying the sender ends the wait for ping with false instead of leaving the routine
    // suspended for good. The routine does not use its sender pointer after that.
    sender.reset();
    Frames(1);
    EXPECT_EQ(log, (QStringList{"7", "no ping"}));
}

TEST_F(RoutineTest, AbandoningAWait_AbortsWhatItWaitsFor_AndALateAnswerReachesNothing) {
    std::optional<Completer<QString>> pending;
    int aborted = 0;
    QStringList log;
    auto request = [&]() -> Routine {
        const QString reply = co_await WaitFor<QString>([&](Completer<QString> done) {
            // Gives the starter of an operation a way to cancel it when the waiting routine is
            // abandoned.
            done.OnAbandon([&] { ++aborted; });
            // The copy outlives the wait, so the test can answer after the routine is gone.
            pending = done;
        });
        log.append(reply);
    };
    auto* host = Root()->AddComponent<Host>();
    auto handle = host->StartRoutine(request());
    Frames(1);
    host->StopRoutine(handle);
    // The abandon callback runs within StopRoutine, and once.
    EXPECT_EQ(aborted, 1);
    ASSERT_TRUE(pending);
    // A completer can be asked whether anybody still waits. Answering it anyway, as happens next,
    // must be harmless, since the coroutine it would resume no longer exists.
    EXPECT_TRUE(pending->IsAbandoned());
    (*pending)(QStringLiteral("late"));
    Frames(2);
    EXPECT_TRUE(log.isEmpty());

    // A stopped routine waiting on a signal holds no connection any more.
    auto sender = std::make_unique<Sender>();
    auto waitSignal = [](Sender* from, QStringList* out) -> Routine {
        co_await WaitForSignal(from, &Sender::ping);
        out->append(QStringLiteral("pinged"));
    };
    auto signalWait = host->StartRoutine(waitSignal(sender.get(), &log));
    host->StopRoutine(signalWait);
    emit sender->ping();
    Frames(2);
    EXPECT_TRUE(log.isEmpty());
    // disconnect returns false when there was no connection to remove, so the stopped wait must
    // have removed its own.
    EXPECT_FALSE(QObject::disconnect(sender.get(), &Sender::ping, nullptr, nullptr));
}

TEST_F(RoutineTest, WaitFor_ResumesOnTheFrameAfterALaterAnswer_OrAtOnceForAnImmediateOne) {
    std::optional<Completer<int>> pending;
    QStringList log;
    auto body = [&]() -> Routine {
        // Answered inside the callback, before the routine has suspended, so it carries straight
        // on and 1 is logged before StartRoutine returns.
        const int now = co_await WaitFor<int>([](Completer<int> done) { done(1); });
        log.append(QString::number(now));
        const int later = co_await WaitFor<int>([&](Completer<int> done) { pending = done; });
        log.append(QString::number(later));
    };
    Root()->AddComponent<Host>()->StartRoutine(body());
    EXPECT_EQ(log, QStringList{"1"});
    Frames(3);
    (*pending)(2);
    // The answer does not run the routine on the caller's stack; it is resumed by the next frame.
    EXPECT_EQ(log, QStringList{"1"});
    Frames(1);
    EXPECT_EQ(log, (QStringList{"1", "2"}));
}

#include "routine_test.moc"
