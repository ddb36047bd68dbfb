/*
 * Checks the modal dialog and its dimmer through `Dialogs`, with a bare screen and no game
 * manager. Requests go in through `ShowModalWindow`; their priority decides whether they replace
 * the dialog on screen, and the buttons are clicked directly. No frames are stepped, so each
 * effect must be there when the call returns.
 */
#include "shell/modalwindow.h"
#include "shell/dialogs.h"

#include "engine/element.h"
#include "engine/runtime.h"

#include <gtest/gtest.h>

using engine::Element;
using engine::ui::Button;
using engine::ui::Label;
using shell::Dialogs;
using shell::ModalWindow;

// Order matters: the dimmer needs the screen, and `MakeWindow` uses both while the members are
// still being initialised. The constructor body binds them to `dialogs` last.
class ModalWindowTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
    engine::Scene core{runtime, QStringLiteral("Core")};
    Element* dimmer = Element::CreateRoot(QStringLiteral("Dimmer"), &core);
    ModalWindow* window = MakeWindow();
    Dialogs dialogs{[] {}};

    ModalWindowTest() { dialogs.Bind(dimmer, window); }

    ModalWindow* MakeWindow() {
        Element* root = Element::CreateRoot(QStringLiteral("ModalWindow"), &core);
        auto label = [root](const char* name) {
            return Element::Create(QString::fromLatin1(name), root)->AddComponent<Label>();
        };
        auto button = [root](const char* name) {
            return Element::Create(QString::fromLatin1(name), root)->AddComponent<Button>();
        };
        ModalWindow::Layout layout;
        layout.titleText = label("Title");
        layout.bodyText = label("Body");
        layout.confirmButton = button("Confirm");
        layout.confirmButtonText =
            Element::Create(QStringLiteral("Caption"), layout.confirmButton->GetElement())
                ->AddComponent<Label>();
        layout.closeButton = button("Close");
        auto* modal = root->AddComponent<ModalWindow>(layout);
        // Hidden after building, together with the dimmer, so that tests begin with nothing on
        // screen.
        root->SetActive(false);
        dimmer->SetActive(false);
        return modal;
    }

    // Both parts count: a dialog without its dimmer, or under a hidden parent, is not shown.
    bool Shown() const { return window->GetElement()->IsActiveInHierarchy() && dimmer->IsActiveSelf(); }
    bool ConfirmShown() const { return window->ConfirmButton()->GetElement()->IsActiveSelf(); }
    bool CloseShown() const { return window->CloseButton()->GetElement()->IsActiveSelf(); }
};

TEST_F(ModalWindowTest, Priority_IsMinusOneWhileHidden) {
    EXPECT_EQ(window->Priority(), -1);
    dialogs.ShowModalWindow("T", "B", nullptr, true, "OK", 5);
    EXPECT_EQ(window->Priority(), 5);
    dialogs.ShowModalWindow(false);
    EXPECT_EQ(window->Priority(), -1);
}

TEST_F(ModalWindowTest, LowerPriority_IsDropped_EqualOrHigherReplaces) {
    struct Step {
        int priority;
        bool shown;
        const char* titleAfter;
    };
    // Against a dialog of priority 1, 0 is dropped and another 1 replaces it. After 99, both 0 and
    // 98 are dropped.
    const Step steps[] = {
        {1, true, "p1"},   {0, false, "p1"},  {1, true, "p1"},
        {99, true, "p99"}, {0, false, "p99"}, {98, false, "p99"},
    };
    for (const Step& step : steps) {
        // A request due to be dropped carries its own title, which would appear if it got through.
        const QString title = step.shown ? QString::fromLatin1(step.titleAfter) : QStringLiteral("dropped");
        EXPECT_EQ(dialogs.ShowModalWindow(title, "body", nullptr, true, "", step.priority), step.shown);
        EXPECT_EQ(window->TitleText()->GetText(), QString::fromLatin1(step.titleAfter));
        EXPECT_TRUE(Shown());
    }
}

TEST_F(ModalWindowTest, AnyPriorityFromMinusOne_ShowsWhenNothingIsOnScreen) {
    // A hidden window has priority -1 and equal priority is enough, so -1 just passes.
    EXPECT_TRUE(dialogs.ShowModalWindow("T", "B", nullptr, true, "", -1));
    EXPECT_TRUE(Shown());
}

TEST_F(ModalWindowTest, ConfirmButton_ShownExactlyWithAnAction_WithItsCaption) {
    dialogs.ShowModalWindow(
        "T", "B", [] {}, false, "Try Again", 0);
    EXPECT_TRUE(ConfirmShown());
    EXPECT_FALSE(CloseShown());
    EXPECT_EQ(window->ConfirmButtonText()->GetText(), QStringLiteral("Try Again"));

    // The fourth argument shows the close button. With no action the confirm button is hidden,
    // whatever its caption.
    dialogs.ShowModalWindow("T", "B", nullptr, true, "Ignored", 0);
    EXPECT_FALSE(ConfirmShown());
    EXPECT_TRUE(CloseShown());
}

TEST_F(ModalWindowTest, Confirm_ClosesThenRunsOnlyTheLatestAction) {
    QStringList ran;
    dialogs.ShowModalWindow(
        "T", "B", [&] { ran << "old"; }, false, "OK", 0);
    // Equal priority replaces the dialog, and the old action must go with it.
    dialogs.ShowModalWindow(
        "T", "B", [&] { ran << "new"; }, false, "OK", 0);
    window->ConfirmButton()->click();
    EXPECT_EQ(ran, QStringList{"new"});
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(dimmer->IsActiveSelf());
}

TEST_F(ModalWindowTest, ActionMayOpenTheNextDialog) {
    // The dialog has to close before its action runs. In the other order, closing would hide the
    // second dialog just opened.
    dialogs.ShowModalWindow(
        "First", "B", [&] { dialogs.ShowModalWindow("Second", "B", nullptr, true, "", 0); }, false, "OK", 0);
    window->ConfirmButton()->click();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(window->TitleText()->GetText(), QStringLiteral("Second"));
}

TEST_F(ModalWindowTest, Close_HidesTheDialogAndDimmerWithoutTheAction) {
    bool ran = false;
    // Has both an action and a close button, so the test can tell that closing does not confirm.
    dialogs.ShowModalWindow(
        "T", "B", [&] { ran = true; }, true, "OK", 0);
    window->CloseButton()->click();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(dimmer->IsActiveSelf());
}
