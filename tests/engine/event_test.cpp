/*
 * Exercises engine events from subscription to raise, mostly where the two interfere: handlers
 * that unsubscribe, subscribe, throw or destroy the event while it is being raised. A Subscription
 * keeps its handler attached until it is reset or destroyed, while a handler given a context
 * object lasts as long as that object. The last test uses the same events on UI components, next
 * to the Qt signals that QML listens to.
 */
#include "engine/event.h"
#include "engine/runtime.h"
#include "engine/ui/components.h"
#include "enginetest.h"
#include "logcapture.h"

#include <QObject>

#include <memory>
#include <stdexcept>

using engine::Event;
using engine::Subscription;

TEST(Event, Raise_CallsSubscribersInOrder_UntilTheirSubscriptionGoes) {
    Event<int> event;
    QList<int> calls;
    auto first = event.Subscribe([&](int v) { calls << v; });
    auto second = event.Subscribe([&](int v) { calls << v * 10; });
    event.Raise(1);
    first.Reset();
    event.Raise(2);
    {
        // The move hands the subscription over, so it ends with this block although the variable
        // second lives on. Raise(3) still adds 30, Raise(4) adds nothing.
        Subscription moved = std::move(second);
        event.Raise(3);
    }
    event.Raise(4);
    EXPECT_EQ(calls, (QList<int>{1, 10, 20, 30}));
    EXPECT_EQ(event.Count(), 0);
}

TEST(Event, UnsubscribeDuringRaise_SkipsTheRemovedHandler_AndAddedOnesWait) {
    Event<> event;
    QStringList calls;
    Subscription second;
    Subscription added;
    auto first = event.Subscribe([&] {
        calls << QStringLiteral("first");
        // In the first raise this ends second before its turn, and the handler added below has to
        // wait. The next raise reaches it, giving first, then added.
        second.Reset();
        if (!added.IsActive()) added = event.Subscribe([&] { calls << QStringLiteral("added"); });
    });
    second = event.Subscribe([&] { calls << QStringLiteral("second"); });
    event.Raise();
    EXPECT_EQ(calls, QStringList{"first"});
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (QStringList{"first", "added"}));
}

TEST(Event, HandlerMayEndItsOwnSubscription) {
    Event<> event;
    int calls = 0;
    Subscription self;
    // Captured by reference, since self receives its subscription after the lambda is made. The
    // handler then ends the subscription that holds it while it is still running.
    self = event.Subscribe([&] {
        ++calls;
        self.Reset();
    });
    event.Raise();
    event.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.Count(), 0);
}

TEST(Event, ContextHandler_GoesAwayWithItsContext) {
    Event<> event;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    // The returned subscription is not kept: the context object decides how long this handler
    // stays.
    event.Subscribe(context.get(), [&] { ++calls; });
    event.Raise();
    context.reset();
    event.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.Count(), 0);
}

TEST(Event, SubscriptionOutlivingTheEvent_EndsSafely) {
    Subscription subscription;
    {
        Event<> event;
        subscription = event.Subscribe([] {});
    }
    subscription.Reset();  // under AddressSanitizer: no use of the freed event
    SUCCEED();
}

TEST(Event, HandlerThatDestroysTheEventsOwner_DoesNotBreakTheRaise) {
    struct Owner {
        Event<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int later = 0;
    // Frees the event while its Raise is still on the stack. The second handler must run all the
    // same, so the raise can't rely on the event's own memory after a handler returns.
    auto first = owner->changed.Subscribe([&] { owner.reset(); });
    auto second = owner->changed.Subscribe([&] { ++later; });
    owner->changed.Raise();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(later, 1);
}

TEST(Event, ThrowingHandler_IsReported_AndTheOthersStillRun) {
    engine::Runtime runtime;
    testsupport::LogCapture capture;
    QStringList reported;
    auto errors = runtime.OnUnhandledError.Subscribe([&](const QString& place, const QString& message) {
        reported << place + QStringLiteral(": ") + message;
    });
    // The event is given no runtime, yet its handler's error arrives at the one created above.
    Event<> event;
    int after = 0;
    auto thrower = event.Subscribe([] { throw std::runtime_error("disk full"); });
    auto next = event.Subscribe([&] { ++after; });
    event.Raise();
    event.Raise();
    EXPECT_EQ(after, 2);
    EXPECT_EQ(reported, (QStringList{"event handler: disk full", "event handler: disk full"}));
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("Unhandled error in event handler: disk full")));
    // Throwing does not unsubscribe: the handler is still attached, which is why the second raise
    // reported it again.
    EXPECT_EQ(event.Count(), 2);
}

using ChangeChannelTest = EngineTest;

// QML's change signal and the C++ listeners are one notification: every change reaches both once, and
// a silent change reaches QML only.
TEST_F(ChangeChannelTest, ToggleAndInputField_NotifyQmlAndListenersThroughOneSignal) {
    auto* toggle = Root()->AddComponent<engine::ui::Toggle>();
    auto* field = Root()->AddComponent<engine::ui::InputField>();
    int qmlToggle = 0;
    int qmlText = 0;
    QObject::connect(toggle, &engine::ui::Toggle::isOnChanged, [&] { ++qmlToggle; });
    QObject::connect(field, &engine::ui::InputField::textChanged, [&] { ++qmlText; });
    QList<bool> heardToggle;
    QStringList heardText;
    auto toggleListener = toggle->OnValueChanged.Subscribe([&](bool on) { heardToggle << on; });
    field->OnValueChanged.Subscribe(field, [&](const QString& text) { heardText << text; });

    toggle->SetIsOn(true);
    // The silent change must still be stored. The click then flips false to true, so listeners
    // hear true twice while QML counts three changes.
    toggle->SetIsOnWithoutNotify(false);
    toggle->click();
    field->SetText(QStringLiteral("abc"));
    field->SetTextWithoutNotify(QStringLiteral("abcd"));
    // Writes by property name, as a QML binding would, and must reach the listeners just as
    // SetText does.
    field->setProperty("text", QStringLiteral("typed"));

    EXPECT_EQ(qmlToggle, 3);
    EXPECT_EQ(heardToggle, (QList<bool>{true, true}));
    EXPECT_EQ(qmlText, 3);
    EXPECT_EQ(heardText, (QStringList{"abc", "typed"}));

    toggleListener.Reset();
    toggle->click();
    EXPECT_EQ(heardToggle.size(), 2);
}
