#include "enginetest.h"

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
    runtime.Scenes().Register(QStringLiteral("Game"), [&](engine::Scene& screen) {
        engine::Element::CreateRoot(QStringLiteral("controller"), &screen)->AddComponent<Manager>()->value =
            ++generation;
    });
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
    Manager::Instance();
    runtime.Quit();
    engine::LogCapture capture;
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_TRUE(capture.Contains(
        engine::LogLevel::Warning,
        QStringLiteral("[Singleton] Instance 'Manager' already destroyed. Returning null.")));
}

TEST_F(SingletonTest, ANewRun_StartsWithTheQuitFlagCleared) {
    // The previous test quit its runtime; this fixture's runtime is new.
    EXPECT_FALSE(Manager::IsShuttingDown());
    EXPECT_NE(Manager::Instance(), nullptr);
}

#include "singleton_test.moc"
