/*
 * Checks tweens by starting them on an element, stepping the loop with frames of a chosen length
 * and reading the value back. Completion callbacks count calls or record names, which shows when a
 * tween ended and that it ended once. RunningTweens shows whether finished or orphaned tweens have
 * left the loop.
 */
#include "enginetest.h"

#include <QEasingCurve>

using engine::Element;
using engine::TweenOptions;

using TweenTest = EngineTest;

TEST_F(TweenTest, ZeroDuration_ReachesTheEndAtOnce_AndCompletes) {
    Element* element = Root();
    int completed = 0;
    // No frame is stepped here, so both the value and the callback have to be settled within the
    // call.
    element->TweenScaleX(0.0, 0.0, {.onComplete = [&] { ++completed; }});
    EXPECT_EQ(element->GetScale().x(), 0.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, Values_FollowTheEasingCurve_AndCompleteOnce) {
    const QEasingCurve::Type curves[] = {QEasingCurve::Linear, QEasingCurve::InSine, QEasingCurve::OutSine,
                                         QEasingCurve::OutQuad};
    for (auto type : curves) {
        SCOPED_TRACE(type);
        Element* element = Root();
        element->SetAlpha(1.0);
        int completed = 0;
        element->TweenAlpha(0.0, 1.0, {.easing = QEasingCurve(type), .onComplete = [&] { ++completed; }});
        Frames(1, 0.25);
        // The tween runs from 1 down to 0, so alpha is one minus the curve. OutQuad at a quarter
        // gives 1 - 0.75 * 0.75 = 0.4375, hence 0.5625.
        EXPECT_NEAR(element->GetAlpha(), 1.0 - QEasingCurve(type).valueForProgress(0.25), 1e-9);
        EXPECT_EQ(completed, 0);
        Frames(3, 0.25);
        EXPECT_DOUBLE_EQ(element->GetAlpha(), 0.0);
        EXPECT_EQ(completed, 1);
        // Frames past the end must not fire the callback again.
        Frames(2, 0.25);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, ANewTweenOnTheSameValue_DoesNotStopTheRunningOne) {
    Element* element = Root();
    QStringList done;
    const TweenOptions linear{.easing = QEasingCurve(QEasingCurve::Linear)};
    element->TweenAnchoredPosition({100, 0}, 0.5, {linear.easing, [&] { done << QStringLiteral("first"); }});
    Frames(1, 0.25);
    element->TweenAnchoredPosition({-100, 0}, 0.5,
                                   {linear.easing, [&] { done << QStringLiteral("second"); }});
    EXPECT_EQ(runtime.Loop().RunningTweens(), 2);
    Frames(1, 0.25);
    // Both ran this frame, the newer one last: it moved from 50 halfway to -100.
    EXPECT_EQ(done, QStringList{"first"});
    // 50 + (-100 - 50) / 2 = -25. Had the older tween written last, x would be 100.
    EXPECT_DOUBLE_EQ(element->GetAnchoredPosition().x(), -25.0);
    Frames(1, 0.25);
    EXPECT_EQ(done, (QStringList{"first", "second"}));
}

TEST_F(TweenTest, CompletionStep_CanChainTheNextTween) {
    Element* element = Root();
    const QEasingCurve linear(QEasingCurve::Linear);
    // Captures by value, because the callback runs in a later frame.
    element->TweenScaleX(2.0, 0.25, {linear, [element, linear] {
                                         element->TweenScaleX(1.0, 0.25, {linear, {}});
                                     }});
    Frames(1, 0.25);
    // Exactly 2 shows that the chained tween doesn't move the value in the frame that starts it.
    EXPECT_FLOAT_EQ(element->GetScale().x(), 2.0f);
    Frames(1, 0.25);
    EXPECT_FLOAT_EQ(element->GetScale().x(), 1.0f);
    EXPECT_EQ(runtime.Loop().RunningTweens(), 0);
}

TEST_F(TweenTest, DestroyedTarget_DropsItsTweensWithoutCompleting) {
    Element* element = Root();
    bool completed = false;
    // Long enough to complete within the frame in which its element is destroyed.
    element->TweenRotation(90, 0.1, {.onComplete = [&] { completed = true; }});
    element->Destroy();
    Frames(3, 0.5);
    EXPECT_FALSE(completed);
    EXPECT_EQ(runtime.Loop().RunningTweens(), 0);
}
