#include "enginetest.h"

#include "engine/frameloop.h"
#include "engine/routine.h"

using engine::NextFrame;
using engine::Routine;
using engine::WaitSeconds;
using engine::WaitUntil;

namespace {
class Host : public engine::Behaviour {
    Q_OBJECT
};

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
    Frames(3);
    EXPECT_EQ(log.size(), 3);
}

TEST_F(RoutineTest, RoutineStartedDuringAFrame_WaitsForTheNextFrame) {
    QStringList log;
    struct Starter : engine::Behaviour {
        QStringList* log = nullptr;
        void Update() override {
            if (started) return;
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
    ready = true;
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, AwaitingARoutine_StartsItAtOnce_AndContinuesWhenItEnds) {
    QStringList log;
    auto outer = [](QStringList* out) -> Routine {
        out->append(QStringLiteral("outer"));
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
    EXPECT_EQ(log, (QStringList{"outer", "a", "b", "c", "after", "end"}));
}

TEST_F(RoutineTest, StoppingOrLosingTheHost_AbandonsTheRoutineSilently) {
    struct Guarded {
        bool* destroyed;
        ~Guarded() { *destroyed = true; }
    };
    auto body = [](QStringList* out, bool* destroyed) -> Routine {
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
    engine::LogCapture capture;
    QStringList log;
    auto* host = Root()->AddComponent<Host>();
    host->GetElement()->SetActive(false);
    auto handle = host->StartRoutine(Steps(&log));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1);
}

#include "routine_test.moc"
