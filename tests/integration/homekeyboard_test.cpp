#include "app/appshell.h"
#include "app/corescreen.h"
#include "app/stores.h"
#include "appplugins.h"
#include "appwindow.h"
#include "catalogueserverprocess.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "menu/cardcolours.h"
#include "platform/audioplayer.h"
#include "platform/deviceservices.h"
#include "platform/networktransport.h"
#include "qmlwarnings.h"
#include "shell/gamemanager.h"
#include "shell/settingsview.h"
#include "testdata.h"

#include <QAccessible>
#include <QFont>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The home screen, its dialogs and windows driven by the keyboard alone (not one mouse event), against the
// local catalogue server and its artwork; and what the cards draw: readable texts, rounded artwork.
namespace {

const QString TOKEN = QStringLiteral("homekeys-token");

void Walk(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
    if (!item->isVisible()) return;
    visit(item);
    for (QQuickItem* child : item->childItems()) Walk(child, visit);
}

bool Within(const QQuickItem* item, const QQuickItem* ancestor) {
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (at == ancestor) return true;
    }
    return false;
}

// What a screen reader reads for the item.
QString AccessibleName(QQuickItem* item) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

menu::Playlist* CardOf(QQuickItem* item) {
    return item ? item->property("card").value<menu::Playlist*>() : nullptr;
}

// The card an item belongs to (its frame, the heart inside it, its texts).
menu::Playlist* CardAround(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (menu::Playlist* card = CardOf(at)) return card;
    }
    return nullptr;
}

bool IsHeart(QQuickItem* item) {
    return item && item->property("favourite").value<QObject*>() != nullptr;
}

// One run of the app on `folder` against the server, as main() makes it; the home list is the bundled one.
class AppRun : public testsupport::AppWindow {
public:
    AppRun(const QString& folder, const QString& server)
        : AppWindow(folder, server, {.token = TOKEN, .configure = [](app::CoreServices& services) {
                                         services.home.useServerPlaylists = false;
                                     }}) {}
};

}  // namespace

class HomeKeyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::CatalogueServerProcess(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
                                                         {QStringLiteral("--developer-token"), TOKEN});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // Starts the app at this size and waits until every card is filled and How to Play is up.
    void Start(QSize size = {420, 860}) {
        ASSERT_FALSE(server->Base().isEmpty());
        run = std::make_unique<AppRun>(dir.path(), server->Base());
        ASSERT_NE(run->window, nullptr);
        run->window->resize(size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(run->window));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                menu = run->runtime.Scenes().FindObjectOfType<app::MenuScreen>();
                return menu && run->shell.Core() && !run->shell.Core()->loadScreen->IsShown();
            },
            10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (menu::Playlist* card : Cards()) {
                    if (!card->PlaylistResponse()) return false;
                }
                return true;
            },
            10000));
        QTest::qWait(300);
    }

    QQuickWindow* Window() const { return run->window; }
    shell::Dialogs& Dialogs() { return run->context.GetDialogs(); }
    QQuickItem* Focus() const { return Window()->activeFocusItem(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window(), static_cast<Qt::Key>(key), modifiers);
        // The core screen settles the focus once the bindings have.
        QTest::qWait(30);
    }
    menu::Playlist* Featured() const { return menu->featured->property("card").value<menu::Playlist*>(); }
    // The featured card, the curated ones, those leaving soon: the reading order.
    QList<menu::Playlist*> Cards() const {
        QList<menu::Playlist*> cards{Featured()};
        for (QObject* card : menu->home->Cards()->Objects()) cards << qobject_cast<menu::Playlist*>(card);
        for (QObject* card : menu->home->LeavingSoonCards()->Objects())
            cards << qobject_cast<menu::Playlist*>(card);
        return cards;
    }
    QQuickItem* Frame(menu::Playlist* card) const {
        QQuickItem* found = nullptr;
        Walk(Window()->contentItem(), [&](QQuickItem* item) {
            if (CardOf(item) == card) found = item;
        });
        return found;
    }
    QQuickItem* HeartOf(menu::Playlist* card) const {
        QQuickItem* found = nullptr;
        Walk(Frame(card), [&](QQuickItem* item) {
            if (IsHeart(item)) found = item;
        });
        return found;
    }
    QQuickItem* ByName(const QString& name) const {
        QQuickItem* found = nullptr;
        Walk(Window()->contentItem(), [&](QQuickItem* item) {
            if (!found && AccessibleName(item) == name) found = item;
        });
        return found;
    }
    QQuickItem* HomeScroll() const {
        QQuickItem* found = nullptr;
        Walk(Window()->contentItem(), [&](QQuickItem* item) {
            if (!found && item->inherits("QQuickFlickable")) found = item;
        });
        return found;
    }
    // Wholly inside the window.
    // In sight: inside the window, and for what the home screen scrolls, between the bars.
    bool InView(QQuickItem* item) const {
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QQuickItem* scroll = HomeScroll();
        const QRectF view = scroll && Within(item, scroll)
                                ? scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()))
                                : QRectF(0, 0, Window()->width(), Window()->height());
        return view.contains(area);
    }
    // Up to the featured card from the card (or heart) with the focus.
    void ToFeatured() {
        for (int i = 0; i < 30 && CardOf(Focus()) != Featured(); ++i) Key(Qt::Key_Up);
        ASSERT_EQ(CardOf(Focus()), Featured());
    }
    // Puts the focus on a card with the arrows from the featured one, as a player would: down the list, or
    // along the grid's rows.
    void FocusCard(menu::Playlist* card) {
        ToFeatured();
        const int along = Window()->width() >= 680 ? Qt::Key_Right : Qt::Key_Down;
        for (int i = 0; i < 40 && CardOf(Focus()) != card; ++i) Key(along);
        ASSERT_EQ(CardOf(Focus()), card);
    }
    void CloseHowToPlayWithEscape() {
        ASSERT_TRUE(Dialogs().IsWindowShown(shell::windows::HOW_TO_PLAY));
        Key(Qt::Key_Escape);
        ASSERT_FALSE(Dialogs().IsWindowShown(shell::windows::HOW_TO_PLAY));
    }
    void Shot(const QString& name) {
        QTest::qWait(400);
        Window()->grabWindow().save(testsupport::ArtifactPath(name));
    }
    QString FocusText() const { return Focus() ? Focus()->property("text").toString() : QString(); }

    // Warnings, but for the sound server's absence, which is the machine's.
    QStringList AppWarnings() const {
        QStringList lines = warnings.Lines();
        lines.removeIf(
            [](const QString& line) { return line.startsWith(QStringLiteral("PulseAudioService:")); });
        return lines;
    }

    static inline testsupport::CatalogueServerProcess* server = nullptr;
    const bool quietMedia = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.*=false"));
        return true;
    }();
    testsupport::QmlWarnings warnings;
    QTemporaryDir dir;
    std::unique_ptr<AppRun> run;
    app::MenuScreen* menu = nullptr;
};

TEST_F(HomeKeyboard, HowToPlay_HasTheFocus_EscapeClosesIt_AndTabGoesThroughEveryCardAndHeart) {
    Start();
    ASSERT_TRUE(Dialogs().IsWindowShown(shell::windows::HOW_TO_PLAY));
    EXPECT_EQ(FocusText(), QStringLiteral("Next")) << "How to Play opens with its paging button focused";
    Shot(QStringLiteral("keys-how-to-play.png"));
    // Tab and Backtab go round the window's controls and stay inside it.
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusText(), QStringLiteral("Next"));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(FocusText(), QStringLiteral("Next"));
    // Paged by Enter: the focus stays on the button that pages on, "Let's play" on the last page.
    for (int page = 1; page < 4; ++page) Key(Qt::Key_Return);
    EXPECT_EQ(FocusText(), QStringLiteral("Let's play"));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(FocusText(), QStringLiteral("Back"));
    // Back to the first page, where there is no Back: the focus moves to Next.
    for (int page = 4; page > 1; --page) Key(Qt::Key_Return);
    EXPECT_EQ(FocusText(), QStringLiteral("Next"));
    CloseHowToPlayWithEscape();
    EXPECT_TRUE(run->stores.player.Get().SeenHowToPlay);
    // Nowhere to go back to at start-up: the first card.
    EXPECT_EQ(CardOf(Focus()), Featured());

    // Every card, then its heart; the info button before the group leaving soon.
    QStringList expected;
    const QList<menu::Playlist*> cards = Cards();
    for (menu::Playlist* card : cards) {
        if (card == qobject_cast<menu::Playlist*>(menu->home->LeavingSoonCards()->Objects().value(0)))
            expected << QStringLiteral("info");
        expected << card->PlaylistId() << QStringLiteral("heart ") + card->PlaylistId();
    }
    // Then the bars: the streak and statistics above, the four screens below.
    expected << QStringLiteral("Streak: 0, not played today") << QStringLiteral("Statistics")
             << QStringLiteral("Home") << QStringLiteral("Favourites") << QStringLiteral("Search")
             << QStringLiteral("Settings");
    QStringList reached{Featured()->PlaylistId()};
    double deepest = 0;
    for (int i = 0; i < 60; ++i) {
        Key(Qt::Key_Tab);
        QQuickItem* focus = Focus();
        ASSERT_NE(focus, nullptr);
        if (CardOf(focus) == Featured()) break;
        EXPECT_TRUE(InView(focus)) << "scrolled to " << AccessibleName(focus).toStdString();
        if (IsHeart(focus)) {
            reached << QStringLiteral("heart ") + CardAround(focus)->PlaylistId();
        } else if (menu::Playlist* card = CardOf(focus)) {
            reached << card->PlaylistId();
        } else {
            reached << (AccessibleName(focus) == QStringLiteral("About playlists leaving soon")
                            ? QStringLiteral("info")
                            : AccessibleName(focus));
        }
        deepest = std::max(deepest, HomeScroll()->property("contentY").toDouble());
        if (reached.size() == 12) Shot(QStringLiteral("keys-home-list-420x860.png"));
    }
    EXPECT_EQ(reached, expected);
    EXPECT_GT(deepest, 500.0) << "the view followed the focus down the list";
    EXPECT_TRUE(InView(Focus())) << "and back up to the top";
    EXPECT_EQ(AppWarnings(), QStringList());
}

TEST_F(HomeKeyboard, Arrows_MoveThroughTheListAndTheGrid_AndTheViewFollows) {
    Start();
    CloseHowToPlayWithEscape();
    const QList<menu::Playlist*> cards = Cards();
    // The list: Down through every card in reading order, Up back; Left and Right do nothing.
    ASSERT_EQ(CardOf(Focus()), cards.first());
    for (int i = 1; i < cards.size(); ++i) {
        Key(Qt::Key_Down);
        ASSERT_EQ(CardOf(Focus()), cards[i]) << i;
        EXPECT_TRUE(InView(Focus())) << i;
    }
    Key(Qt::Key_Down);
    EXPECT_EQ(CardOf(Focus()), cards.last()) << "the last card stays";
    Key(Qt::Key_Right);
    EXPECT_EQ(CardOf(Focus()), cards.last());
    for (int i = cards.size() - 2; i >= 0; --i) {
        Key(Qt::Key_Up);
        ASSERT_EQ(CardOf(Focus()), cards[i]) << i;
        EXPECT_TRUE(InView(Focus())) << i;
    }
    // From the heart, the arrows go on from its card.
    Key(Qt::Key_Tab);
    ASSERT_TRUE(IsHeart(Focus()));
    Key(Qt::Key_Down);
    EXPECT_EQ(CardOf(Focus()), cards[1]);

    // The grid, four across: 0 is the featured card, 1 to 8 the curated ones, 9 and 10 those leaving soon.
    for (const QSize size : {QSize(1280, 800), QSize(2560, 1440)}) {
        SCOPED_TRACE(size.width());
        Window()->resize(size);
        QTest::qWait(200);
        ToFeatured();
        struct Step {
            int key;
            int to;
        };
        const Step steps[] = {{Qt::Key_Down, 1},  {Qt::Key_Right, 2}, {Qt::Key_Down, 6},  {Qt::Key_Down, 10},
                              {Qt::Key_Down, 10}, {Qt::Key_Up, 6},    {Qt::Key_Right, 7}, {Qt::Key_Right, 8},
                              {Qt::Key_Right, 9}, {Qt::Key_Up, 5},    {Qt::Key_Up, 1},    {Qt::Key_Left, 0},
                              {Qt::Key_Up, 0},    {Qt::Key_Down, 1},  {Qt::Key_Down, 5},  {Qt::Key_Down, 9}};
        int at = 0;
        for (const Step& step : steps) {
            Key(step.key);
            EXPECT_EQ(CardOf(Focus()), cards[step.to]) << "from " << at << " key " << step.key;
            EXPECT_TRUE(InView(Focus())) << step.to;
            at = step.to;
        }
        FocusCard(cards[6]);
        Shot(QStringLiteral("keys-home-grid-%1x%2.png").arg(size.width()).arg(size.height()));
    }
    Window()->resize(360, 640);
    QTest::qWait(200);
    ToFeatured();
    Key(Qt::Key_Tab);
    ASSERT_TRUE(IsHeart(Focus()));
    Shot(QStringLiteral("keys-home-list-360x640.png"));
    EXPECT_EQ(AppWarnings(), QStringList());
}

TEST_F(HomeKeyboard, EnterOpensTheFocusedCardsGame_AndBackOnTheMenuTheFocusIsOnItAgain) {
    Start();
    CloseHowToPlayWithEscape();
    menu::Playlist* card = Cards()[3];
    FocusCard(card);
    Key(Qt::Key_Return);
    app::GameScreen* game = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            game = run->runtime.Scenes().FindObjectOfType<app::GameScreen>();
            return game && !run->shell.Core()->loadScreen->IsShown();
        },
        10000));
    EXPECT_EQ(run->context.GetNavigator().PlaylistId(), card->PlaylistId());
    EXPECT_EQ(CardAround(Focus()), nullptr) << "the hidden card let go of the keys";
    // A playlist with few previews says so first.
    if (Dialogs().IsModalWindowShown()) Key(Qt::Key_Escape);
    EXPECT_FALSE(Dialogs().IsModalWindowShown());

    run->context.GetNavigator().LoadMenu();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !run->runtime.Scenes().FindObjectOfType<app::GameScreen>() && menu->IsVisible(); },
        10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CardOf(Focus()) == card; }, 2000))
        << "focus on " << (Focus() ? Focus()->metaObject()->className() : "nothing");
    EXPECT_TRUE(InView(Focus()));

    // Space presses the heart.
    Key(Qt::Key_Tab);
    ASSERT_TRUE(IsHeart(Focus()));
    EXPECT_EQ(AccessibleName(Focus()),
              QStringLiteral("Add %1 to favourites").arg(card->PlaylistResponse()->name));
    Key(Qt::Key_Space);
    EXPECT_TRUE(run->stores.favourites.Get().contains(card->PlaylistId()));
    EXPECT_EQ(AccessibleName(Focus()),
              QStringLiteral("Remove %1 from favourites").arg(card->PlaylistResponse()->name));
    Key(Qt::Key_Return);
    EXPECT_FALSE(run->stores.favourites.Get().contains(card->PlaylistId())) << "Enter presses it too";
    EXPECT_EQ(AppWarnings(), QStringList());
}

TEST_F(HomeKeyboard, Dialogs_TakeTheFocus_TabStaysInside_EscapeCloses_AndTheFocusComesBack) {
    Start();
    CloseHowToPlayWithEscape();

    // The leaving-soon info, opened from its button: only Close, which has the focus.
    for (int i = 0; i < 60 && AccessibleName(Focus()) != QStringLiteral("About playlists leaving soon"); ++i)
        Key(Qt::Key_Tab);
    QQuickItem* info = Focus();
    ASSERT_EQ(AccessibleName(info), QStringLiteral("About playlists leaving soon"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(Dialogs().IsModalWindowShown());
    EXPECT_EQ(run->shell.Core()->modalWindow->TitleText()->GetText(), QStringLiteral("Info"));
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    Shot(QStringLiteral("keys-dialog-info.png"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusText(), QStringLiteral("Close")) << "Tab stays inside the dialog";
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Dialogs().IsModalWindowShown());
    EXPECT_EQ(Focus(), info);
    // The arrows go on from the info button: down to the group it is about.
    Key(Qt::Key_Down);
    EXPECT_EQ(CardOf(Focus()), Cards()[9]);

    // An action and a close button: the confirm button has the focus, Tab goes between the two, Escape
    // closes without the action and Enter runs it.
    menu::Playlist* card = Cards()[2];
    FocusCard(card);
    int refreshes = 0;
    auto show = [&] {
        Dialogs().ShowModalWindow(
            QStringLiteral("No Valid Songs"), QStringLiteral("Try clicking Refresh below."),
            [&] { ++refreshes; }, true, QStringLiteral("Refresh"), 0);
        QTest::qWait(50);
    };
    show();
    EXPECT_EQ(FocusText(), QStringLiteral("Refresh"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(FocusText(), QStringLiteral("Refresh"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Dialogs().IsModalWindowShown());
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(CardOf(Focus()), card);
    show();
    Key(Qt::Key_Return);
    EXPECT_FALSE(Dialogs().IsModalWindowShown());
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(CardOf(Focus()), card);

    // Only a confirm button (the connection dialog): Escape runs no action and leaves it open; Space presses.
    Dialogs().ShowConnectionIssueWindow();
    QTest::qWait(50);
    EXPECT_EQ(FocusText(), QStringLiteral("Try Again"));
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Dialogs().IsModalWindowShown());
    Key(Qt::Key_Space);
    EXPECT_FALSE(Dialogs().IsModalWindowShown());
    EXPECT_EQ(CardOf(Focus()), card);

    // A dialog over an open window: the window steps back, comes back with the focus when the dialog
    // closes, and the focus is on the card once the window has closed too.
    Dialogs().ShowWindow(shell::windows::STATS, true);
    QTest::qWait(50);
    QQuickItem* windowClose = Focus();
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    Dialogs().ShowError(QStringLiteral("Could not write Player.json"));
    QTest::qWait(50);
    EXPECT_FALSE(Dialogs().IsWindowShown(shell::windows::STATS));
    EXPECT_NE(Focus(), windowClose);
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    Shot(QStringLiteral("keys-dialog-over-window.png"));
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Dialogs().IsWindowShown(shell::windows::STATS));
    EXPECT_TRUE(run->shell.Core()->dimmer->IsActiveSelf());
    EXPECT_EQ(Focus(), windowClose);
    Key(Qt::Key_Return);
    EXPECT_FALSE(Dialogs().IsWindowShown(shell::windows::STATS));
    EXPECT_FALSE(run->shell.Core()->dimmer->IsActiveSelf());
    EXPECT_EQ(CardOf(Focus()), card);
    EXPECT_EQ(AppWarnings(), QStringList());
}

// The statistics, streak and review windows by the keyboard alone, at a phone's size where the statistics
// scroll: the focus where the window puts it, Tab round its controls and the frame's button, Enter on
// today's panel opening it with its header still in sight, Escape closing; and a name on every text and
// control inside them.
TEST_F(HomeKeyboard, StatsStreakAndReview_WorkFromTheKeyboard_AndNameEveryTextAndControl) {
    Start({360, 640});
    CloseHowToPlayWithEscape();
    auto unnamedIn = [this](const QString& title) {
        // The window's frame, not the top bar's button of the same name.
        QQuickItem* frame = nullptr;
        Walk(Window()->contentItem(), [&](QQuickItem* item) {
            const auto* shown = item->property("window").value<shell::ShellWindow*>();
            if (!frame && shown && shown->Title() == title) frame = item;
        });
        QStringList unnamed;
        if (!frame) return QStringList{QStringLiteral("no window ") + title};
        // A button's own caption is read as the button.
        auto inNamedButton = [](QQuickItem* item) {
            for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
                if (at->inherits("QQuickAbstractButton") && !AccessibleName(at).isEmpty()) return true;
            }
            return false;
        };
        Walk(frame, [&](QQuickItem* item) {
            const bool text = item->inherits("QQuickText") && !item->property("text").toString().isEmpty() &&
                              !inNamedButton(item);
            if ((text || item->activeFocusOnTab()) && AccessibleName(item).isEmpty())
                unnamed << QString::fromLatin1(item->metaObject()->className()) + QLatin1Char(' ') +
                               item->property("text").toString();
        });
        return unnamed;
    };

    Dialogs().ShowWindow(shell::windows::STATS, true);
    QTest::qWait(50);
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    Key(Qt::Key_Tab);
    QQuickItem* header = Focus();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(AccessibleName(header), QStringLiteral("Today's Stats, show the chart"));
    Key(Qt::Key_Return);
    QTest::qWait(400);
    EXPECT_EQ(AccessibleName(header), QStringLiteral("Today's Stats, hide the chart"));
    auto* view = qobject_cast<shell::StatsWindowView*>(Dialogs().Window(shell::windows::STATS)->View());
    EXPECT_TRUE(view->today->property("expandedContainer").value<engine::Element*>()->IsActiveSelf());
    EXPECT_TRUE(InView(header));
    EXPECT_EQ(unnamedIn(QStringLiteral("Statistics")), QStringList());
    Shot(QStringLiteral("keys-stats-today.png"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(Focus(), header);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Dialogs().IsWindowShown(shell::windows::STATS));

    Dialogs().ShowWindow(shell::windows::STREAK, true);
    QTest::qWait(50);
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusText(), QStringLiteral("Close"));
    EXPECT_EQ(unnamedIn(QStringLiteral("Streak")), QStringList());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Dialogs().IsWindowShown(shell::windows::STREAK));

    Dialogs().ShowWindow(shell::windows::REVIEW, true);
    QTest::qWait(50);
    EXPECT_EQ(FocusText(), QStringLiteral("Rate Tunefox"));
    const QStringList round = {QStringLiteral("Send feedback"), QStringLiteral("Not now"),
                               QStringLiteral("Rate Tunefox")};
    for (const QString& next : round) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(FocusText(), next);
    }
    Key(Qt::Key_Backtab);
    EXPECT_EQ(FocusText(), QStringLiteral("Not now"));
    EXPECT_EQ(unnamedIn(QStringLiteral("Enjoying Tunefox?")), QStringList());
    // Leaving it for now is no answer.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Dialogs().IsWindowShown(shell::windows::REVIEW));
    EXPECT_FALSE(run->stores.player.Get().HasReviewed);
    EXPECT_EQ(AppWarnings(), QStringList());
}

// What a screen reader finds: a name on every text and control of the home screen, the dialog and the load
// screen; a card says its title, its song count and whether it was played today.
TEST_F(HomeKeyboard, EveryTextAndControl_HasAnAccessibleName) {
    Start();
    CloseHowToPlayWithEscape();
    Dialogs().ShowModalWindow(QStringLiteral("<b>Heads Up!</b>"),
                              QStringLiteral("Only 18 songs\nhave a preview."), nullptr, true,
                              QStringLiteral("Confirm"), 0);
    run->context.GetNavigator().ShowLoadScreen();
    run->context.GetNavigator().UpdateLoadProgress(3, 8);
    QTest::qWait(100);
    // A text inside a button or a picture is read as part of it.
    auto partOfANamedWhole = [](QQuickItem* item) {
        for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(at);
            if ((at->inherits("QQuickAbstractButton") || (face && face->role() == QAccessible::Graphic)) &&
                !AccessibleName(at).isEmpty())
                return true;
        }
        return false;
    };
    QStringList unnamed;
    Walk(Window()->contentItem(), [&](QQuickItem* item) {
        const bool text = item->inherits("QQuickText") && !item->property("text").toString().isEmpty() &&
                          !partOfANamedWhole(item);
        if ((text || item->activeFocusOnTab()) && AccessibleName(item).isEmpty())
            unnamed << QString::fromLatin1(item->metaObject()->className()) + QLatin1Char(' ') +
                           item->property("text").toString();
    });
    EXPECT_EQ(unnamed, QStringList());
    EXPECT_NE(ByName(QStringLiteral("Heads Up!")), nullptr) << "the title without its markup";
    EXPECT_NE(ByName(QStringLiteral("Only 18 songs\nhave a preview.")), nullptr);
    EXPECT_NE(ByName(QStringLiteral("Loading, 3 / 8")), nullptr);
    run->context.GetNavigator().HideLoadScreen();
    Dialogs().ShowModalWindow(false);

    menu::Playlist* card = Cards()[1];
    const QString name = card->PlaylistResponse()->name;
    const QString count = QStringLiteral("%1 songs").arg(card->PlaylistResponse()->length().value_or(0));
    EXPECT_EQ(AccessibleName(Frame(card)), QStringLiteral("%1, %2, not played today").arg(name, count));
    card->property("completedOverlay").value<engine::Element*>()->SetActive(true);
    QTest::qWait(30);
    EXPECT_EQ(AccessibleName(Frame(card)), QStringLiteral("%1, %2, played today").arg(name, count));
    EXPECT_TRUE(AccessibleName(Frame(Featured())).startsWith(QStringLiteral("Today's featured playlist: ")));
    EXPECT_EQ(AccessibleName(HeartOf(card)), QStringLiteral("Add %1 to favourites").arg(name));
    EXPECT_EQ(AppWarnings(), QStringList());
}

// The settings screen by the keyboard alone: Tab reaches every control in reading order, each named and
// brought into sight; Space chooses a theme and flips the switch; Enter opens the FAQ, whose Escape gives
// the focus back to its row.
TEST_F(HomeKeyboard, Settings_TabReachesEveryControlInOrder_InSight_AndTheKeysPressThem) {
    Start({360, 640});
    CloseHowToPlayWithEscape();
    Key(Qt::Key_4, Qt::ControlModifier);
    QTest::qWait(400);
    QQuickItem* page = nullptr;
    Walk(Window()->contentItem(), [&](QQuickItem* item) {
        if (!page && item->property("view").value<shell::Settings*>()) page = item;
    });
    ASSERT_NE(page, nullptr);
    QQuickItem* scroll = nullptr;
    Walk(page, [&](QQuickItem* item) {
        if (!scroll && item->inherits("QQuickFlickable")) scroll = item;
    });
    ASSERT_NE(scroll, nullptr);

    QStringList reached;
    for (int i = 0; i < 40; ++i) {
        Key(Qt::Key_Tab);
        QTest::qWait(20);
        if (!Focus() || !Within(Focus(), page)) continue;
        const QString name = AccessibleName(Focus());
        if (reached.contains(name)) break;
        reached << name;
        const QRectF area = Focus()->mapRectToScene(QRectF(0, 0, Focus()->width(), Focus()->height()));
        EXPECT_TRUE(scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height())).contains(area))
            << name.toStdString();
    }
    EXPECT_EQ(reached,
              (QStringList{"Standard theme", "Premium theme", "Lifetime theme",
                           "Search only Apple Music's own playlists", "How to Play", "FAQ", "Contact Us",
                           "Credits", "Privacy Policy", "Analytics", "Clear Favourites"}));

    auto focusOn = [&](const QString& name) {
        for (int i = 0; i < 40 && AccessibleName(Focus()) != name; ++i) Key(Qt::Key_Tab);
        ASSERT_EQ(AccessibleName(Focus()), name);
    };
    ASSERT_NO_FATAL_FAILURE(focusOn(QStringLiteral("Lifetime theme")));
    Key(Qt::Key_Space);
    EXPECT_EQ(run->stores.player.Get().Theme, Theme::Lifetime);
    QTest::qWait(300);
    Shot(QStringLiteral("keys-settings-lifetime.png"));
    ASSERT_NO_FATAL_FAILURE(focusOn(QStringLiteral("Search only Apple Music's own playlists")));
    Key(Qt::Key_Space);
    EXPECT_TRUE(run->stores.player.Get().SpotifySearchOnly);
    ASSERT_NO_FATAL_FAILURE(focusOn(QStringLiteral("FAQ")));
    QQuickItem* faq = Focus();
    Key(Qt::Key_Return);
    EXPECT_TRUE(Dialogs().IsModalWindowShown());
    EXPECT_TRUE(Focus() && !Within(Focus(), page));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Dialogs().IsModalWindowShown());
    EXPECT_EQ(Focus(), faq);

    // A name on every text and control a screen reader finds here.
    QStringList unnamed;
    Walk(page, [&](QQuickItem* item) {
        bool inNamedButton = false;
        for (QQuickItem* at = item->parentItem(); at; at = at->parentItem())
            inNamedButton =
                inNamedButton || (at->inherits("QQuickAbstractButton") && !AccessibleName(at).isEmpty());
        const bool text = item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
        if (((text && !inNamedButton) || item->activeFocusOnTab()) && AccessibleName(item).isEmpty())
            unnamed << item->property("text").toString();
    });
    EXPECT_EQ(unnamed, QStringList());
    EXPECT_EQ(AppWarnings(), QStringList());
}

// What the cards draw, at each size: every text readable over its card (4.5:1), the card in the colours it
// was checked with, rounded artwork corners, no title cut while it has room, no text under a heart.
TEST_F(HomeKeyboard, TheCards_DrawReadableTexts_RoundedArtwork_AndRoomForTheirTitles) {
    Start();
    CloseHowToPlayWithEscape();
    for (const QSize size : {QSize(360, 640), QSize(420, 860), QSize(1280, 800), QSize(2560, 1440)}) {
        SCOPED_TRACE(size.width());
        Window()->resize(size);
        int checked = 0;
        // At the top, and a screen further down: the cards between the bars at either place.
        for (const int screens : {0, 1}) {
            QQuickItem* scroll = HomeScroll();
            scroll->setProperty("contentY", screens * scroll->height());
            QTest::qWait(600);
            const QImage shot = Window()->grabWindow();
            for (menu::Playlist* card : Cards()) {
                QQuickItem* frame = Frame(card);
                if (!frame || !card->IsNearScreen() || !InView(frame)) continue;
                SCOPED_TRACE(card->PlaylistResponse()->name.toStdString());
                ++checked;
                const menu::CardColours& colours = card->Colours();
                QQuickItem* art = nullptr;
                QQuickItem* heart = HeartOf(card);
                Walk(frame, [&](QQuickItem* item) {
                    if (!art && item->property("source").isValid() && item->property("ready").isValid())
                        art = item;
                });
                ASSERT_NE(art, nullptr);
                ASSERT_NE(heart, nullptr);
                const QRectF heartArea = heart->mapRectToScene(QRectF(0, 0, heart->width(), heart->height()));
                Walk(frame, [&](QQuickItem* item) {
                    if (!item->inherits("QQuickText") || Within(item, art) || Within(item, heart)) return;
                    const QString text = item->property("text").toString();
                    if (text.isEmpty()) return;
                    SCOPED_TRACE(text.toStdString());
                    // Over its card's gradient, or over the solid shape it sits on (the play pill).
                    const QColor ink = item->property("color").value<QColor>();
                    double contrast =
                        menu::CardColours::LowestContrast(ink, colours.background, colours.gradient);
                    for (QQuickItem* at = item->parentItem(); at != frame; at = at->parentItem()) {
                        const QColor fill = at->inherits("QQuickRectangle")
                                                ? at->property("color").value<QColor>()
                                                : QColor();
                        if (fill.isValid() && fill.alpha() == 255) {
                            contrast = menu::ContrastRatio(ink, fill);
                            break;
                        }
                    }
                    EXPECT_GE(contrast, menu::CardColours::MIN_CONTRAST);
                    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                    EXPECT_FALSE(area.intersects(heartArea)) << "under the heart";
                    // The title and the featured label in full; anything else cut only with an ellipsis.
                    const bool whole = text == card->PlaylistResponse()->name ||
                                       text == QStringLiteral("TODAY'S FEATURED PLAYLIST");
                    if (item->property("truncated").toBool()) {
                        EXPECT_FALSE(whole) << "cut";
                        EXPECT_NE(item->property("elide").toInt(), int(Qt::ElideNone))
                            << "cut without an ellipsis";
                    }
                });
                // The card draws the colours checked above: its edges, where the gradient starts and ends.
                const QRectF area = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
                const bool horizontal = frame->property("layout").toString() != QStringLiteral("grid");
                auto expectPixel = [&](QPointF at, const QColor& expected, const char* where) {
                    const QColor drawn = shot.pixelColor(at.toPoint());
                    EXPECT_LE(std::abs(drawn.red() - expected.red()) +
                                  std::abs(drawn.green() - expected.green()) +
                                  std::abs(drawn.blue() - expected.blue()),
                              12)
                        << where << ": drawn " << drawn.name().toStdString() << ", expected "
                        << expected.name().toStdString();
                };
                auto gradientAt = [&](QPointF at) {
                    const double t = horizontal ? (at.x() - area.left()) / area.width()
                                                : (at.y() - area.top()) / area.height();
                    return menu::CardColours::Blend(colours.background, colours.gradient, t);
                };
                const QPointF start = horizontal ? QPointF(area.left() + 4, area.center().y())
                                                 : QPointF(area.center().x(), area.top() + 4);
                const QPointF end = horizontal ? QPointF(area.right() - 4, area.center().y() + 30)
                                               : QPointF(area.center().x(), area.bottom() - 4);
                expectPixel(start, gradientAt(start), "start");
                expectPixel(end, gradientAt(end), "end");
                // The artwork's corner shows the card behind it, not the picture's square corner.
                if (art->property("ready").toBool()) {
                    const QRectF picture = art->mapRectToScene(QRectF(0, 0, art->width(), art->height()));
                    for (const QPointF corner :
                         {picture.topLeft() + QPointF(1, 1), picture.topRight() + QPointF(-2, 1),
                          picture.bottomLeft() + QPointF(1, -2), picture.bottomRight() + QPointF(-2, -2)})
                        expectPixel(corner, gradientAt(corner), "artwork corner");
                }
            }
        }
        HomeScroll()->setProperty("contentY", 0);
        EXPECT_GE(checked, 3);
        Window()->grabWindow().save(testsupport::ArtifactPath(
            QStringLiteral("home-cards-%1x%2.png").arg(size.width()).arg(size.height())));
    }
    EXPECT_EQ(AppWarnings(), QStringList());
}
