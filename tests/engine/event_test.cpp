#include "engine/event.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using engine::Event;

TEST(Event, Raise_CallsSubscribersInOrder_UntilUnsubscribed) {
    Event<int> event;
    QList<int> calls;
    const auto first = event.Subscribe([&](int v) { calls << v; });
    event.Subscribe([&](int v) { calls << v * 10; });
    event.Raise(1);
    event.Unsubscribe(first);
    event.Raise(2);
    EXPECT_EQ(calls, (QList<int>{1, 10, 20}));
}

TEST(Event, UnsubscribeDuringRaise_SkipsTheRemovedHandler_AndAddedOnesWait) {
    Event<> event;
    QStringList calls;
    Event<>::Id second = 0;
    event.Subscribe([&] {
        calls << QStringLiteral("first");
        event.Unsubscribe(second);
        event.Subscribe([&] { calls << QStringLiteral("added"); });
    });
    second = event.Subscribe([&] { calls << QStringLiteral("second"); });
    event.Raise();
    EXPECT_EQ(calls, QStringList{"first"});
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (QStringList{"first", "added"}));
}

TEST(Event, HandlerMayUnsubscribeItself) {
    Event<> event;
    int calls = 0;
    Event<>::Id self = 0;
    self = event.Subscribe([&] {
        ++calls;
        event.Unsubscribe(self);
    });
    event.Raise();
    event.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.Count(), 0);
}

TEST(Event, OwnedHandler_GoesAwayWithItsOwner) {
    Event<> event;
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    event.Subscribe(owner.get(), [&] { ++calls; });
    event.Raise();
    owner.reset();
    event.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.Count(), 0);
}
