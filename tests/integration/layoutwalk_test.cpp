/*
 * Loads small QML scenes from a table, runs testsupport::WalkLayout over each and compares the
 * kinds of finding with those the row expects. A row's text becomes the contents of a 300 x 300
 * window in an engine of its own, and the walk starts only once that window is exposed and
 * polished. Only the set of kinds is compared, so a row does not fix how many findings there are
 * or which items they concern. One collector of QML warnings spans the whole table and must be
 * empty at the end.
 */
#include "layoutwalk.h"
#include "qmlwarnings.h"

#include <QtQuickTest/quicktest.h>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace testsupport {
// Names in the test's messages.
void PrintTo(LayoutFinding::Kind kind, std::ostream* out) {
    // The enumerator's number is the index, so the order here must follow LayoutFinding::Kind, and
    // a new kind needs its name added or the lookup reads past the end. GoogleTest finds PrintTo
    // by the namespace of the type it prints, which is why the function stands in testsupport.
    static const char* const NAMES[] = {"Overlap", "CutText", "Clipped", "OutsideWindow"};
    *out << NAMES[static_cast<int>(kind)];
}
}  // namespace testsupport

// The layout walk's rules, each on the smallest window that shows it: what it must find and what it must
// leave alone.
namespace {

using Kind = testsupport::LayoutFinding::Kind;

// Rows are filled by position, so the order of these fields is the order of the values in CASES.
struct Case {
    const char* name;
    // The contents of a 300 x 300 window.
    const char* qml;
    // A set, so repeated findings of one kind count once. Empty means the walk must report nothing
    // at all.
    std::set<Kind> found;
};

// Many rows come in pairs that differ in one detail, so change both together. The first two
// buttons cover x 10 to 110 and 60 to 160 and y 10 to 50 and 30 to 70, sharing 50 x 20; in the
// next row the second starts at x 110, where the first ends, and touching is no overlap. In the
// list rows the third delegate spans y 80 to 120: clipped at 100 it stays clear of the button at
// 110, unclipped it reaches it. The two dimmer rows differ only in the MouseArea.
const Case CASES[] = {
    {"two buttons over each other",
     R"(Button { x: 10; y: 10; width: 100; height: 40; text: "One" }
        Button { x: 60; y: 30; width: 100; height: 40; text: "Two" })",
     {Kind::Overlap}},
    {"two buttons side by side",
     R"(Button { x: 10; y: 10; width: 100; height: 40; text: "One" }
        Button { x: 110; y: 10; width: 100; height: 40; text: "Two" })",
     {}},
    {"a card's elided title running under its heart",
     R"(Item { width: 200; height: 60; Accessible.role: Accessible.Button; Accessible.name: "Play"
            Text { width: parent.width; elide: Text.ElideRight; text: "A title far too long for its card" }
            RoundButton { x: 160; width: 40; height: 40; text: "\u2661" } })",
     {Kind::Overlap}},
    {"a short title in a wide box beside the heart",
     R"(Item { width: 200; height: 60; Accessible.role: Accessible.Button; Accessible.name: "Play"
            Text { width: parent.width; text: "Hi" }
            RoundButton { x: 160; width: 40; height: 40; text: "\u2661" } })",
     {}},
    {"a screen-reader row under a caption",
     R"(Rectangle { width: 200; height: 40; Accessible.name: "Guess 6: not made yet" }
        Text { y: 20; width: 200; horizontalAlignment: Text.AlignHCenter; text: "Guess 1 of 6" })",
     {Kind::Overlap}},
    {"a container is no control: only what it holds",
     R"(Item { width: 200; height: 100; Accessible.role: Accessible.List; Accessible.name: "Suggestions"
            Text { text: "Only row" } }
        Text { y: 60; text: "Below the row, inside the list's box" })",
     {}},
    {"a text wider than its box",
     R"(Text { width: 50; text: "a line far wider than fifty" })",
     {Kind::CutText}},
    {"the same text elided",
     R"(Text { width: 50; elide: Text.ElideRight; text: "a line far wider than fifty" })",
     {}},
    {"lines dropped without an ellipsis",
     R"(Text { width: 80; wrapMode: Text.Wrap; maximumLineCount: 1; text: "words and words and words" })",
     {Kind::CutText}},
    {"a text taller than its fixed height",
     R"(Text { width: 200; height: 10; font.pixelSize: 20; text: "Tall" })",
     {Kind::CutText}},
    {"a button partly outside the window",
     R"(Button { x: 250; width: 100; text: "Off" })",
     {Kind::OutsideWindow}},
    {"a button cut by a clipping item",
     R"(Item { width: 50; height: 50; clip: true; Button { width: 100; text: "Cut" } })",
     {Kind::Clipped}},
    {"list rows count only where the list shows them",
     R"(ListView { width: 200; height: 100; clip: true; model: 20
            delegate: Button { required property int index; width: 200; height: 40; text: "Row " + index } }
        Button { y: 110; text: "Below" })",
     {}},
    {"an unclipped list draws its rows over what is below it",
     R"(ListView { width: 200; height: 100; model: 20
            delegate: Button { required property int index; width: 200; height: 40; text: "Row " + index } }
        Button { y: 110; text: "Below" })",
     {Kind::Overlap}},
    {"a column scrolled past the window's edge",
     R"(Flickable { anchors.fill: parent; contentHeight: 600
            Button { y: 280; text: "Half shown" } })",
     {}},
    {"a column wider than the window it scrolls in",
     R"(Flickable { anchors.fill: parent; contentHeight: 600
            Button { x: 250; width: 100; text: "Off to the side" } })",
     {Kind::OutsideWindow}},
    {"a dialog over the dimmer",
     R"(Button { x: 10; y: 10; text: "Beneath" }
        Rectangle { anchors.fill: parent; color: "#99000000"; MouseArea { anchors.fill: parent } }
        Button { x: 20; y: 20; text: "On top" })",
     {}},
    {"a dialog over a veil that lets presses through",
     R"(Button { x: 10; y: 10; text: "Beneath" }
        Rectangle { anchors.fill: parent; color: "#99000000" }
        Button { x: 20; y: 20; text: "On top" })",
     {Kind::Overlap}},
    {"a screen over another one",
     R"(Button { x: 10; y: 10; text: "Beneath" }
        Rectangle { anchors.fill: parent; gradient: Gradient { GradientStop { color: "navy" }
                                                               GradientStop { position: 1; color: "black" } } }
        Button { x: 20; y: 20; text: "On top" })",
     {}},
    {"a screen whose background shows what is beneath",
     R"(Button { x: 10; y: 10; text: "Beneath" }
        Rectangle { anchors.fill: parent; gradient: Gradient { GradientStop { color: "navy" }
                                                               GradientStop { position: 1; color: "transparent" } } }
        Button { x: 20; y: 20; text: "On top" })",
     {Kind::Overlap}},
    {"hidden, transparent and ignored items",
     R"(Button { width: 100; text: "Shown" }
        Button { width: 100; text: "Hidden"; visible: false }
        Button { width: 100; text: "Transparent"; opacity: 0 }
        Text { text: "Decoration"; Accessible.ignored: true })",
     {}},
    {"a dropdown over texts",
     R"(Text { y: 50; text: "Guess 1: a track" }
        Item { z: 2; y: 40; width: 200; height: 46
            ItemDelegate { anchors.fill: parent; text: "Suggestion" } })",
     {}},
    {"a dropdown over a button",
     R"(Button { y: 50; text: "Play" }
        Item { z: 2; y: 40; width: 200; height: 46
            ItemDelegate { anchors.fill: parent; text: "Suggestion" } })",
     {Kind::Overlap}},
    {"rows of a repeater and a loaded item",
     R"(Column { Repeater { model: 2; Text { required property int index; text: "Row " + index } } }
        Loader { y: 10; sourceComponent: Button { text: "Loaded" } })",
     {Kind::Overlap}},
};

}  // namespace

// A failed ASSERT ends the whole table, since the window is then unusable, while a wrong set of
// kinds is only noted and the next row still runs.
TEST(LayoutWalk, FindsOverlapsCutsAndControlsOffTheWindow_AndLeavesWhatIsAllowed) {
    // Declared outside the loop so that it outlives every engine made in it.
    testsupport::QmlWarnings warnings;
    for (const Case& c : CASES) {
        // Adds the row's name to failures inside this iteration, which otherwise all point at the
        // same lines.
        SCOPED_TRACE(c.name);
        // A new engine for each row: its destructor deletes the window it loaded, so no row's
        // items are left for the next.
        QQmlApplicationEngine engine;
        engine.loadData(QStringLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                       "Window { width: 300; height: 300; visible: true\n%1\n}")
                            .arg(QString::fromUtf8(c.qml))
                            .toUtf8());
        // QML that fails to load leaves no root object, so this must come before first(), which
        // needs a list that is not empty.
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_NE(window, nullptr);
        // Exposure comes first, then polish, in which Qt Quick finishes pending layout such as the
        // placing of a Column's rows. Positions read earlier could be out of date.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window));

        const std::vector<testsupport::LayoutFinding> findings = testsupport::WalkLayout(*window);
        std::set<Kind> kinds;
        for (const testsupport::LayoutFinding& finding : findings) kinds.insert(finding.kind);
        // Equality works both ways: a missing kind fails and so does an unexpected one. The full
        // findings are printed because the kinds alone do not tell which items are meant.
        EXPECT_EQ(kinds, c.found) << testsupport::Describe(findings);
    }
    // Covers all rows at once and lies outside the trace, so a failure here shows the warnings'
    // text without a row's name.
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}
