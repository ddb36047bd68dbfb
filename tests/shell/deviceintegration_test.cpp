/*
 * Drives an engine runtime by hand, with doubles for the display and the link opener, to check how
 * panels fit the safe area, how they rise above the keyboard and how a tapped link is logged and
 * opened. The panel tests change the shared display, step frames where the reaction needs them,
 * then read anchors or positions. The link test steps no frames: it calls the click handler itself
 * and reads what was recorded.
 */
#include "shell/deviceintegration.h"

#include "devicedoubles.h"
#include "engine/element.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/ui/components.h"
#include "logcapture.h"
#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/recordssave.h"
#include "shell/screencontext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using engine::Element;
using shell::KeyboardMover;
using shell::SafeAreaHelper;

// A runtime with one screen, stepped by the test.
class EngineTest : public ::testing::Test {
protected:
    // The screen below is constructed with this runtime, so the runtime comes first; destruction
    // runs in reverse and takes the screen down before it.
    engine::Runtime runtime;
    engine::Scene testScreen{runtime, QStringLiteral("Test")};

    // Makes a new root on each call, so two panels in one test sit under separate roots of the
    // same name.
    Element* Root() { return Element::CreateRoot(QStringLiteral("root"), &testScreen); }
    void Frames(int count, double dt = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) runtime.Loop().Step(dt);
    }
};

class SafeAreaTest : public EngineTest {
protected:
    // Each panel has its own helper, but they read the one `display`, so a single change there
    // concerns all panels of the test.
    Element* Panel(const QString& name) {
        Element* panel = Element::Create(name, Root());
        panel->AddComponent<SafeAreaHelper>(panel, display);
        return panel;
    }
    mocks::SettableDisplay display;
};

TEST_F(SafeAreaTest, APanel_TakesItsAnchorsFromTheSafeArea) {
    struct Case {
        const char* name = nullptr;
        QRectF safe;
        QPointF min;
        QPointF max;
    };
    // An anchor is an edge of the safe area divided by the screen size, here 400 by 800. With the
    // notch, 40 / 800 = 0.05 at the top and (40 + 720) / 800 = 0.95 at the bottom.
    const Case cases[] = {
        {"the whole screen", {0, 0, 400, 800}, {0, 0}, {1, 1}},
        {"a notch at the top, a bar at the bottom", {0, 40, 400, 720}, {0, 0.05}, {1, 0.95}},
        {"rounded corners at the sides", {20, 0, 360, 800}, {0.05, 0}, {0.95, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.safeArea = c.safe;
        Element* panel = Panel(QString::fromLatin1(c.name));
        // No frame has run since the helper was added, so adding it must already fit the panel.
        EXPECT_EQ(panel->GetAnchorMin(), c.min);
        EXPECT_EQ(panel->GetAnchorMax(), c.max);
    }
}

TEST_F(SafeAreaTest, TurningAlone_RefitsNothing_ANewSafeAreaOrSizeRefitsEveryPanel) {
    Element* first = Panel(QStringLiteral("first"));
    Element* second = Panel(QStringLiteral("second"));
    Frames(1);
    // The layout moves them; only a refit puts them back.
    const auto moved = [&] {
        for (Element* panel : {first, second}) panel->SetAnchorMin(QPointF(0.5, 0.5));
    };
    moved();

    display.orientation = Qt::LandscapeOrientation;
    Frames(2);
    // Still at the 0.5 set by `moved`, which shows that no refit ran.
    EXPECT_EQ(first->GetAnchorMin(), QPointF(0.5, 0.5));
    EXPECT_EQ(second->GetAnchorMin(), QPointF(0.5, 0.5));

    display.safeArea = QRectF(40, 0, 360, 800);
    Frames(1);
    EXPECT_EQ(first->GetAnchorMin(), QPointF(0.1, 0));
    EXPECT_EQ(second->GetAnchorMin(), QPointF(0.1, 0));

    moved();
    display.size = QSizeF(800, 400);
    // The same area as before, so the new size alone must trigger the refit: 40 / 800 = 0.05,
    // where it was 40 / 400 = 0.1.
    display.safeArea = QRectF(40, 0, 360, 800);
    Frames(1);
    EXPECT_EQ(second->GetAnchorMin(), QPointF(0.05, 0));

    // The first fitter gone, the next one checks.
    first->Destroy();
    moved();
    display.safeArea = QRectF(0, 0, 800, 400);
    Frames(1);
    EXPECT_EQ(second->GetAnchorMin(), QPointF(0, 0));
    EXPECT_EQ(second->GetAnchorMax(), QPointF(1, 1));
}

class KeyboardMoverTest : public EngineTest {
protected:
    // Runs three frames at the initial position before the test raises the keyboard. The x of 12
    // lets a test see that only the height changes.
    Element* Start(double initialY, double padding) {
        Element* panel = Element::Create(QStringLiteral("panel"), Root());
        panel->SetAnchoredPosition(QPointF(12, initialY));
        panel->AddComponent<KeyboardMover>(panel, padding, display);
        Frames(3);
        return panel;
    }
    mocks::SettableDisplay display;
};

TEST_F(KeyboardMoverTest, ThePanel_RisesAboveATallKeyboard_AndStaysForAShortOne) {
    struct Case {
        const char* name = nullptr;
        double keyboard = 0;
        double y = 0;
    };
    // Starting at 100 with 20 between: a keyboard taller than 80 lifts it.
    const Case cases[] = {
        {"no keyboard", 0, 100},
        {"a short keyboard", 60, 100},
        {"just at the limit", 80, 100},
        {"a tall keyboard", 300, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The display is shared by the cases, so the previous keyboard is put away before the new
        // panel starts.
        display.keyboard = 0;
        Element* panel = Start(100, 20);
        display.keyboard = c.keyboard;
        Frames(5);
        // The panel takes the larger of its initial height and keyboard plus padding: 300 + 20 =
        // 320, but 60 + 20 = 80 leaves it at 100.
        EXPECT_EQ(panel->GetAnchoredPosition(), QPointF(12, c.y));
        panel->Destroy();
        Frames(1);
    }
}

TEST_F(KeyboardMoverTest, WhileAFingerTouches_TheLastHeightHolds) {
    Element* panel = Start(100, 20);
    display.keyboard = 300;
    Frames(5);
    display.touches = 1;
    // The keyboard has gone, but the panel must stay at 300 + 20 until the finger lifts.
    display.keyboard = 0;
    Frames(5);
    EXPECT_EQ(panel->GetAnchoredPosition().y(), 320);
    display.touches = 0;
    Frames(5);
    EXPECT_EQ(panel->GetAnchoredPosition().y(), 100);
}

class LinkClickerTest : public EngineTest {
protected:
    // The helper needs the folder's path and the saves need the helper, hence this order. The
    // folder is destroyed after them, which also deletes it from disk.
    QTemporaryDir dir;
    Saves::SaveHelper helper{dir.path()};
    Saves::RecordsSave records{helper};
    Saves::DailyProgressSave progress{helper};
    Saves::FavouritesSave favourites{helper};
    Saves::PlayerSave player{helper};
    Saves::PlaylistsSave playlists{helper, QStringLiteral(":/no-seed")};
    mocks::RecordingUrlOpener urls;
    shell::ScreenContext context{
        {&records, &progress, &favourites, &player, &playlists}, nullptr, {nullptr, &urls}, {}};
};

TEST_F(LinkClickerTest, ATapOnALink_LogsAndOpensIt_ATapOutsideDoesNothing) {
    Element* root = Root();
    auto* label = root->AddComponent<engine::ui::Label>();
    label->SetText(
        QStringLiteral("Read the <link=\"https://tunefox.app/privacy\">policy</link> or "
                       "<link=\"mailto:hello@tunefox.app?subject=a&b\">write</link>."));
    auto* clicker = root->AddComponent<shell::TMPLinkClicker>(label, context);
    testsupport::LogCapture log;

    // An empty link stands for a tap that hit no link.
    clicker->OnPointerClick(QString());
    EXPECT_TRUE(urls.urls.isEmpty());
    EXPECT_TRUE(log.Lines().empty());

    clicker->OnPointerClick(QStringLiteral("mailto:hello@tunefox.app?subject=a&b"));
    ASSERT_EQ(urls.urls.size(), 1);
    EXPECT_EQ(urls.urls[0], QUrl(QStringLiteral("mailto:hello@tunefox.app?subject=a&b")));
    // The index counts from zero, so the second link of the label is 1. The `&` must come through
    // unchanged.
    EXPECT_TRUE(
        log.Contains(testsupport::LogLevel::Info,
                     QStringLiteral("URL clicked: linkInfo[1] - url:mailto:hello@tunefox.app?subject=a&b")));
}
