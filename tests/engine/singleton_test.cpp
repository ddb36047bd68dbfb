/*
 * Checks how a singleton component is found, created on demand, replaced and withheld after
 * quitting. Instance yields the object in a loaded scene when there is one, and otherwise creates
 * one in the persistent scene. After Quit it returns null, and a fresh runtime makes it available
 * again. The test for that last step only proves something when it runs after one that quit, so
 * the order of the tests matters.
 */
#include "enginetest.h"
#include "logcapture.h"

#include "engine/singleton.h"

namespace tunefoxtest {
class Manager : public engine::Singleton<Manager> {
    Q_OBJECT
public:
    int value = 0;
};
}  // namespace tunefoxtest

using tunefoxtest::Manager;
using SingletonTest = EngineTest;

TEST_F(SingletonTest, NoObject_CreatesOneNamedAfterTheType_ThatSurvivesScreenLoads) {
    Manager* manager = Manager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetElement()->GetName(), QStringLiteral("Manager (Singleton)"));
    EXPECT_EQ(manager->GetElement()->GetScene(), runtime.Scenes().GetPersistent());
    EXPECT_EQ(Manager::Instance(), manager);
}

TEST_F(SingletonTest, ObjectInALoadedScreen_IsFound_AndReplacedWhenTheScreenGoesAway) {
    int generation = 0;
    runtime.Scenes().Register(
        QStringLiteral("Game"), {[&](engine::Scene& screen) -> engine::Behaviour* {
            auto* manager =
                engine::Element::CreateRoot(QStringLiteral("controller"), &screen)->AddComponent<Manager>();
            // The value tells which object Instance returned: 1 from the first build, 2 from the
            // second, while one created on demand would keep the default 0.
            manager->value = ++generation;
            return manager;
        }});
    auto* driver = engine::Element::CreateRoot(QStringLiteral("d"), runtime.Scenes().GetPersistent())
                       ->AddComponent<engine::Behaviour>();
    driver->StartRoutine(runtime.Scenes().Load(QStringLiteral("Game")));
    Frames(1);
    ASSERT_EQ(Manager::Instance()->value, 1);
    EXPECT_EQ(Manager::Instance()->GetElement()->GetName(), QStringLiteral("controller"));

    driver->StartRoutine(runtime.Scenes().Unload(runtime.Scenes().FindLoaded(QStringLiteral("Game"))));
    driver->StartRoutine(runtime.Scenes().Load(QStringLiteral("Game")));
    Frames(1);
    EXPECT_EQ(Manager::Instance()->value, 2);
}

TEST_F(SingletonTest, AfterQuitting_ReturnsNullWithAWarning) {
    // Creates the instance first, so the null below comes from quitting and not from a type that
    // was never used.
    Manager::Instance();
    runtime.Quit();
    testsupport::LogCapture capture;
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_TRUE(capture.Contains(
        testsupport::LogLevel::Warning,
        QStringLiteral("[Singleton] Instance 'Manager' already destroyed. Returning null.")));
}

TEST_F(SingletonTest, ANewRun_StartsWithTheQuitFlagCleared) {
    // The previous test quit its runtime; this fixture's runtime is new.
    EXPECT_FALSE(Manager::IsShuttingDown());
    EXPECT_NE(Manager::Instance(), nullptr);
}

namespace tunefoxtest {
// Overrides the quit hook without calling any base: the quit guard must not depend on it.
class QuitListener : public engine::Singleton<QuitListener> {
    Q_OBJECT
public:
    int quits = 0;
    void OnApplicationQuit() override { ++quits; }
};
}  // namespace tunefoxtest

TEST_F(SingletonTest, ASubclassOverridingTheQuitHook_StillGetsNullAfterQuitting) {
    auto* listener = tunefoxtest::QuitListener::Instance();
    ASSERT_NE(listener, nullptr);
    runtime.Quit();
    // The override ran once and calls no base, so the null below can't depend on a base version of
    // the hook.
    EXPECT_EQ(listener->quits, 1);
    EXPECT_TRUE(tunefoxtest::QuitListener::IsShuttingDown());
    EXPECT_EQ(tunefoxtest::QuitListener::Instance(), nullptr);
}

#include "singleton_test.moc"
