/*
 * Checks when the engine calls a behaviour's hooks as components are added, elements shown, hidden
 * or destroyed, scenes freed, and the application loses focus or quits. Recorder components write
 * their hooks to a shared journal under a label, so one list shows the order across elements;
 * updates are counted separately.
 */
#include "enginetest.h"

using engine::Element;

using BehaviourTest = EngineTest;

TEST_F(BehaviourTest, Hooks_ComeInOrder_AndUpdateRunsOncePerFrameWhileShown) {
    auto* recorder = Root()->AddComponent<Recorder>(&journal);
    // Awake and OnEnable come within AddComponent itself, before a frame runs; Start waits for the
    // first frame, which already counts as an update.
    EXPECT_EQ(journal, (QStringList{"r:Awake", "r:OnEnable"}));

    Frames(3);
    EXPECT_EQ(journal.last(), QStringLiteral("r:Start"));
    EXPECT_EQ(recorder->updates, 3);

    recorder->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(recorder->updates, 3);
    EXPECT_EQ(journal.last(), QStringLiteral("r:OnDisable"));
}

TEST_F(BehaviourTest, ShowHideHooks_FireOnEveryVisibilityChangeInTheTree) {
    Element* root = Root();
    Element* middle = Element::Create(QStringLiteral("middle"), root);
    Element* leaf = Element::Create(QStringLiteral("leaf"), middle);
    leaf->AddComponent<Recorder>(&journal, QStringLiteral("leaf"));
    auto* mid = middle->AddComponent<Recorder>(&journal, QStringLiteral("mid"));
    journal.clear();

    // Parent before child, although the leaf's recorder was added first.
    root->SetActive(false);  // hides both
    EXPECT_EQ(journal, (QStringList{"mid:OnDisable", "leaf:OnDisable"}));

    journal.clear();
    // The leaf keeps its own flag, so it stays hidden when the root returns below.
    leaf->SetActive(false);  // already hidden: nothing
    root->SetActive(true);   // only the middle comes back
    EXPECT_EQ(journal, (QStringList{"mid:OnEnable"}));

    journal.clear();
    leaf->SetActive(true);
    middle->SetActive(true);  // unchanged: nothing
    EXPECT_EQ(journal, (QStringList{"leaf:OnEnable"}));

    Frames(1);
    root->SetActive(false);
    Frames(2);
    // One frame was run visible and two hidden.
    EXPECT_EQ(mid->updates, 1);
}

TEST_F(BehaviourTest, Destroy_HidesAndDestroysTheSubtree_AndFreesAtFrameEnd) {
    Element* root = Root();
    Element* child = Element::Create(QStringLiteral("child"), root);
    child->AddComponent<Recorder>(&journal, QStringLiteral("c"));
    QPointer<Element> guard(child);
    journal.clear();

    // The hooks and the removal from the root list happen at once, but the memory lasts until the
    // frame ends.
    root->Destroy();
    EXPECT_EQ(journal, (QStringList{"c:OnDisable", "c:OnDestroy"}));
    EXPECT_TRUE(testScreen.GetRoots().isEmpty());
    EXPECT_FALSE(guard.isNull());
    Frames(1);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(BehaviourTest, FreeingAScreen_RunsTheHooksOfItsBehaviours) {
    {
        engine::Scene other(runtime, QStringLiteral("Other"));
        Element::CreateRoot(QStringLiteral("x"), &other)->AddComponent<Recorder>(&journal);
        // Leaves only the hooks run by the scene's destructor at the closing brace.
        journal.clear();
    }
    EXPECT_EQ(journal, (QStringList{"r:OnDisable", "r:OnDestroy"}));
}

TEST_F(BehaviourTest, FocusAndQuit_ReachBehavioursOfLoadedScreens) {
    struct Listener : engine::Behaviour {
        QList<bool> focus;
        int quits = 0;
        void OnApplicationFocus(bool hasFocus) override { focus.append(hasFocus); }
        void OnApplicationQuit() override { ++quits; }
    };
    auto* listener = engine::Element::CreateRoot(QStringLiteral("l"), runtime.Scenes().GetPersistent())
                         ->AddComponent<Listener>();
    runtime.SetApplicationFocus(false);
    runtime.SetApplicationFocus(true);
    runtime.Quit();
    // A second quit must not reach the hook again.
    runtime.Quit();
    EXPECT_EQ(listener->focus, (QList<bool>{false, true}));
    EXPECT_EQ(listener->quits, 1);
}
