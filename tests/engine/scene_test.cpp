/*
 * Checks that loading and unloading scenes takes effect on a later frame, not at the call. The
 * fixture registers three builders by name and keeps a driver component in the persistent scene.
 * Tests hand the driver the routines that Load and Unload return, step the loop with Frames, then
 * look at the loaded list. The driver has to live outside the scenes under test, so that unloading
 * one of them leaves the object running the routines in place.
 */
#include "enginetest.h"
#include "logcapture.h"

#include "engine/scene.h"

#include <QAbstractItemModelTester>

using Routine = engine::Routine<>;
using engine::Scene;
using engine::SceneManager;

namespace {
class Driver : public engine::Behaviour {
    Q_OBJECT
};

class Marker : public engine::Behaviour {
    Q_OBJECT
};
}  // namespace

class SceneManagerTest : public EngineTest {
protected:
    SceneManager& scenes = runtime.Scenes();
    Driver* driver = nullptr;

    void SetUp() override {
        driver = engine::Element::CreateRoot(QStringLiteral("driver"), scenes.GetPersistent())
                     ->AddComponent<Driver>();
        for (const char* name : {"Core", "MainMenu", "Game"}) {
            // Each build makes one root carrying one Marker, so searches by type have exactly one
            // hit per loaded scene.
            scenes.Register(QString::fromLatin1(name), {[this](Scene& screen) -> engine::Behaviour* {
                                ++builds;
                                return engine::Element::CreateRoot(screen.GetName() + QStringLiteral(" root"),
                                                                   &screen)
                                    ->AddComponent<Marker>();
                            }});
        }
    }

    QStringList LoadedNames() const {
        QStringList names;
        for (Scene* scene : scenes.GetLoaded()) names << scene->GetName();
        return names;
    }

    int builds = 0;
};

TEST_F(SceneManagerTest, LoadAndUnload_AreAsynchronous_AndKeepTheLoadedList) {
    // Made before the first load so that it watches every row change; in Fatal mode a signal that
    // disagrees with the model's contents ends the run.
    QAbstractItemModelTester tester(scenes.Screens(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto handle = driver->StartRoutine(scenes.Load(QStringLiteral("Core")));
    EXPECT_TRUE(LoadedNames().isEmpty());
    Frames(1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(LoadedNames(), QStringList{"Core"});
    EXPECT_EQ(scenes.GetActive()->GetName(), QStringLiteral("Core"));

    // Both loads start before the same frame and finish in it, listed in the order they were
    // started.
    driver->StartRoutine(scenes.Load(QStringLiteral("MainMenu")));
    driver->StartRoutine(scenes.Load(QStringLiteral("Game")));
    Frames(1);
    EXPECT_EQ(LoadedNames(), (QStringList{"Core", "MainMenu", "Game"}));
    EXPECT_EQ(builds, 3);

    // A QPointer clears itself when its object is deleted, so the null check after the unload
    // proves the scene's contents were destroyed, not merely dropped from the list.
    QPointer<Marker> gameMarker =
        scenes.FindLoaded(QStringLiteral("Game"))->FindObjectsOfType<Marker>().first();
    driver->StartRoutine(scenes.Unload(scenes.FindLoaded(QStringLiteral("Game"))));
    EXPECT_EQ(LoadedNames().size(), 3);
    Frames(1);
    EXPECT_EQ(LoadedNames(), (QStringList{"Core", "MainMenu"}));
    EXPECT_EQ(scenes.Screens()->Count(), 2);
    EXPECT_TRUE(gameMarker.isNull());
    EXPECT_EQ(scenes.GetActive()->GetName(), QStringLiteral("Core"));
}

TEST_F(SceneManagerTest, ARoutineCanAwaitLoadsInSequence) {
    // The manager and list come in as parameters, which a coroutine copies into its own frame.
    // Captures would stay in the lambda object, which would then have to outlive the routine.
    auto sequence = [](SceneManager* manager, QStringList* seen) -> Routine {
        co_await manager->Load(QStringLiteral("Core"));
        seen->append(QString::number(manager->GetLoaded().size()));
        co_await manager->Load(QStringLiteral("Game"));
        seen->append(QString::number(manager->GetLoaded().size()));
    };
    QStringList seen;
    driver->StartRoutine(sequence(&scenes, &seen));
    Frames(2);
    EXPECT_EQ(seen, (QStringList{"1", "2"}));
}

TEST_F(SceneManagerTest, UnknownScreen_LogsAnErrorAndLoadsNothing) {
    testsupport::LogCapture capture;
    driver->StartRoutine(scenes.Load(QStringLiteral("Nowhere")));
    Frames(1);
    EXPECT_TRUE(scenes.GetLoaded().isEmpty());
    EXPECT_EQ(capture.Count(testsupport::LogLevel::Error), 1);
}

TEST_F(SceneManagerTest, FindObjectOfType_LooksAtActiveObjectsOfLoadedScreens) {
    driver->StartRoutine(scenes.Load(QStringLiteral("Game")));
    Frames(1);
    Marker* marker = scenes.FindObjectOfType<Marker>();
    ASSERT_NE(marker, nullptr);
    marker->GetElement()->SetActive(false);
    EXPECT_EQ(scenes.FindObjectOfType<Marker>(), nullptr);
}

#include "scene_test.moc"
