/*
 * Steps an engine runtime by hand, a sixtieth of a second at a time, and reads scale, position and
 * alpha after counted steps to check a two-sided flip button and a sliding switch. Each test hangs
 * plain elements under one root, adds the component, then calls Transition with the target state
 * and a flag that snaps instead of animating. Time moves only through Frames, so values in the
 * middle of a flip do not depend on the machine's speed.
 */
#include "colour/toggles.h"
#include "engine/element.h"
#include "engine/runtime.h"

#include <gtest/gtest.h>

using colour::FavouriteButton;
using colour::ToggleButton;
using engine::Element;

class TogglesTest : public ::testing::Test {
protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Loop().Step(1.0 / 60);
    }
    Element* Make(const char* name) { return Element::Create(QString::fromLatin1(name), root); }

    engine::Runtime runtime;
    // Built from the runtime and used to create the root, so these three members must stay in this
    // order.
    engine::Scene screen{runtime, QStringLiteral("Test")};
    Element* root = Element::CreateRoot(QStringLiteral("root"), &screen);
};

TEST_F(TogglesTest, Heart_FlipsInTwoHalves_AndANewHeartIgnoresOff) {
    Element* outline = Make("outline");
    Element* filled = Make("filled");
    filled->SetScale(QVector3D(0, 1, 1));
    auto* heart = root->AddComponent<FavouriteButton>(outline, filled);
    heart->Transition(false, false);
    Frames(30);
    EXPECT_EQ(outline->GetScale().x(), 1.0f);
    EXPECT_EQ(filled->GetScale().x(), 0.0f);

    heart->Transition(true, false);
    Frames(6);  // 0.1 s: the outline narrows first, the heart has not started
    EXPECT_LT(outline->GetScale().x(), 1.0f);
    EXPECT_EQ(filled->GetScale().x(), 0.0f);
    Frames(30);
    EXPECT_EQ(outline->GetScale().x(), 0.0f);
    EXPECT_EQ(filled->GetScale().x(), 1.0f);

    // Quick toggles do not wait for a running flip: each starts its own halves at once.
    heart->Transition(false, false);
    Frames(2);
    const float filledBefore = filled->GetScale().x();
    heart->Transition(true, false);
    // One step is enough to see both flips at work: the new one already narrows the outline while
    // the old one goes on narrowing the filled heart.
    Frames(1);
    EXPECT_LT(outline->GetScale().x(), 1.0f);
    EXPECT_LT(filled->GetScale().x(), filledBefore);  // the first flip's half still runs
    heart->Transition(false, false);
    Frames(60);
    EXPECT_FALSE(heart->IsActive());
    EXPECT_EQ(outline->GetScale().x(), 1.0f);

    heart->Transition(true, true);  // snapped: both halves at once
    EXPECT_EQ(outline->GetScale().x(), 0.0f);
    EXPECT_EQ(filled->GetScale().x(), 1.0f);
}

TEST_F(TogglesTest, Switch_TakesItsOffsetFromTheLayoutOnce_AndStartsInItsState) {
    Element* handle = Make("handle");
    // The layout's x of -18 is the off position; on is its mirror image at +18, and y stays 2 in
    // both.
    handle->SetAnchoredPosition(QPointF(-18, 2));
    Element* fill = Make("fill");
    Element* gradient = Make("gradient");
    auto* toggle = root->AddComponent<ToggleButton>(
        ToggleButton::Layout{handle, fill, gradient, /*startEnabled=*/true, /*transitionTime=*/0.2});
    EXPECT_TRUE(toggle->IsActive());
    EXPECT_EQ(handle->GetAnchoredPosition(), QPointF(18, 2));
    EXPECT_EQ(fill->GetAlpha(), 1.0);

    toggle->Transition(false, false);
    Frames(30);
    EXPECT_EQ(handle->GetAnchoredPosition(), QPointF(-18, 2));
    EXPECT_EQ(fill->GetAlpha(), 0.0);
    EXPECT_EQ(gradient->GetAlpha(), 0.0);
    toggle->Transition(true, true);
    EXPECT_EQ(handle->GetAnchoredPosition(), QPointF(18, 2));
}
