#include "appplugins.h"
#include "gamewindow.h"

#include <QQuickItem>

#include <gtest/gtest.h>

// A whole game through the app's window with the keyboard alone: not one mouse event reaches the window.
namespace {

using testsupport::AccessibleName;

const QString PLAYLIST = QStringLiteral("pl.cafe-soleil");

// Counts the mouse and touch events that reach the window.
class NoPointer : public QObject {
public:
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::TouchBegin:
                ++events;
                break;
            default:
                break;
        }
        return false;
    }
};

// The focus ring the item draws, shown.
bool ShowsFocusRing(const QQuickItem* item) {
    if (!item) return false;
    for (const QQuickItem* child : item->childItems()) {
        if (QString::fromLatin1(child->metaObject()->className()).startsWith(QStringLiteral("FocusRing")) &&
            child->isVisible())
            return true;
        if (ShowsFocusRing(child)) return true;
    }
    return false;
}

}  // namespace

class KeyboardGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::CatalogueServerProcess(
            QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
            {QStringLiteral("--developer-token"), testsupport::GameWindowRun::TOKEN});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(run->window, key, modifiers);
        QTest::qWait(30);
    }
    QQuickItem* Focused() const { return run->window->activeFocusItem(); }
    bool TypingInTheAnswerBox() const { return Focused() && Focused()->inherits("QQuickTextInput"); }
    // Tabs until the control named `name` has the keyboard; false after a whole round without it.
    bool TabTo(const QString& name) {
        for (int i = 0; i < 16; ++i) {
            if (AccessibleName(Focused()) == name) return true;
            Key(Qt::Key_Tab);
        }
        return false;
    }
    int RowOf(const QString& text) {
        const QList<game::Suggestion*>& rows = run->Game()->songSearch->CurrentSuggestions();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i]->GetText() == text) return i;
        }
        return -1;
    }
    // Types `text`, moves Down to the row showing `row` and presses Enter.
    void TypeAndPick(const QString& text, const QString& row) {
        run->Type(text);
        const int index = RowOf(row);
        ASSERT_GE(index, 0) << row.toStdString();
        for (int i = 0; i <= index; ++i) Key(Qt::Key_Down);
        Key(Qt::Key_Return);
    }
    void Shot(const char* name) {
        QTest::qWait(80);
        run->window->grabWindow().save(testsupport::ArtifactPath(QString::fromLatin1(name)));
    }

    static inline testsupport::CatalogueServerProcess* server = nullptr;
    testsupport::QmlWarnings warnings;
    const bool quietMedia = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.*=false"));
        return true;
    }();
    QTemporaryDir dir;
    std::unique_ptr<testsupport::GameWindowRun> run;
    NoPointer pointer;
};

TEST_F(KeyboardGame, AWholeGame_StartToShareAndBack_WithTheKeyboardAlone) {
    ASSERT_FALSE(server->Base().isEmpty());
    run = std::make_unique<testsupport::GameWindowRun>(dir.path(), server->Base());
    ASSERT_NE(run->window, nullptr);
    run->window->installEventFilter(&pointer);
    ASSERT_TRUE(run->WaitForHome(PLAYLIST));

    // How to Play: Escape closes it where the window takes it; Tab then Space reach its button otherwise.
    shell::ShellWindow* howTo = run->context.GetDialogs().Window(shell::windows::HOW_TO_PLAY);
    ASSERT_TRUE(howTo->GetElement()->IsActiveSelf());
    Key(Qt::Key_Escape);
    if (howTo->GetElement()->IsActiveSelf()) {
        Key(Qt::Key_Tab);
        Key(Qt::Key_Space);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !howTo->GetElement()->IsActiveSelf(); }, 2000));
    EXPECT_TRUE(run->stores.player.Get().SeenHowToPlay);

    // The home screen takes no keys yet: its card's button opens the game, as Enter on it would.
    run->Card(PLAYLIST)->property("mainButton").value<engine::ui::Button*>()->click();
    ASSERT_TRUE(run->WaitForGame());
    app::GameScreen* game = run->Game();
    const MusicData::Track answer = *game->streamer->SelectedTrack();
    const auto tracks = game->streamer->SearchTracks(QString(), 0);
    const MusicData::Track wrong = tracks[0].id == answer.id ? tracks[1] : tracks[0];
    QTest::qWait(100);
    ASSERT_TRUE(TypingInTheAnswerBox());

    // Ctrl+P plays the first second from inside the box and types nothing.
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return game->streamer->GetAudioStatus().IsPlaying; }, 3000));
    EXPECT_TRUE(run->Game()
                    ->songSearch->property("inputField")
                    .value<engine::ui::InputField*>()
                    ->GetText()
                    .isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !game->streamer->GetAudioStatus().IsPlaying; }, 5000));

    // Enter with several suggestions and none highlighted spends no guess; Escape closes the list first.
    run->Type(QStringLiteral("e"));
    ASSERT_GT(game->songSearch->Rows()->Count(), 1);
    Shot("keyboard-typing.png");
    Key(Qt::Key_Return);
    EXPECT_EQ(game->controller->CurrentGuess(), 0);
    EXPECT_TRUE(game->controller->GameData()->GuessDatas.isEmpty());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(game->songSearch->property("suggestions").value<engine::Element*>()->IsActiveSelf());
    EXPECT_EQ(run->Game(), game) << "the first Escape closes the list, it does not leave";
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Backspace);

    // A wrong pick with Down and Enter; then Tab to Skip, Space presses it, and the keyboard is back in the
    // box.
    TypeAndPick(wrong.name, wrong.ToString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return game->controller->CurrentGuess() == 1; }, 2000));
    Key(Qt::Key_Tab);
    EXPECT_EQ(AccessibleName(Focused()), QStringLiteral("Skip this guess"));
    EXPECT_TRUE(ShowsFocusRing(Focused()));
    Shot("keyboard-skip-focused.png");
    Key(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return game->controller->CurrentGuess() == 2; }, 2000));
    EXPECT_TRUE(TypingInTheAnswerBox());

    // The answer wins.
    TypeAndPick(answer.name, answer.ToString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return game->controller->IsOver(); }, 2000));
    EXPECT_NE(run->ByText(QStringLiteral("Well Done!")), nullptr);
    // Space, with no control focused, stops the whole preview that plays at the end.
    EXPECT_TRUE(game->streamer->GetAudioStatus().IsPlaying);
    Key(Qt::Key_Space);
    EXPECT_FALSE(game->streamer->GetAudioStatus().IsPlaying);

    // Every control of the results is reached by Tab, shows it, and Enter or Space presses it.
    ASSERT_TRUE(TabTo(QStringLiteral("Share the result")));
    EXPECT_TRUE(ShowsFocusRing(Focused()));
    Shot("keyboard-results-share.png");
    Key(Qt::Key_Return);
    EXPECT_EQ(run->share.messages.size(), 1);
    ASSERT_TRUE(TabTo(QStringLiteral("Favourite playlist")));
    EXPECT_TRUE(ShowsFocusRing(Focused()));
    Key(Qt::Key_Enter);
    EXPECT_TRUE(run->stores.favourites.Get().contains(PLAYLIST));
    run->urls.result = false;
    ASSERT_TRUE(TabTo(QStringLiteral("Open the track")));
    Key(Qt::Key_Space);
    EXPECT_EQ(run->urls.urls, QList<QUrl>{QUrl(answer.external_url)});
    EXPECT_NE(run->ByText(QStringLiteral("No browser could open the track's page")), nullptr);
    Shot("keyboard-no-browser.png");
    ASSERT_TRUE(TabTo(QStringLiteral("Play again with another track")));
    EXPECT_TRUE(ShowsFocusRing(Focused()));
    // On a small phone the playlist's statistics lie below the fold: Tab brings them into sight.
    run->window->resize(360, 640);
    QTest::qWait(200);
    ASSERT_TRUE(TabTo(QStringLiteral("Your results: ") + run->context.GetNavigator().PlaylistName()));
    QQuickItem* scroll = Focused()->parentItem();
    while (scroll && !scroll->inherits("QQuickFlickable")) scroll = scroll->parentItem();
    ASSERT_NE(scroll, nullptr);
    const QRectF card = Focused()->mapRectToScene(QRectF(0, 0, Focused()->width(), Focused()->height()));
    const QRectF view = scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
    EXPECT_TRUE(view.contains(card.topLeft())) << "the statistics stay below the fold";
    Shot("keyboard-results-stats.png");
    ASSERT_TRUE(TabTo(QStringLiteral("Back to the playlists")));

    // Escape goes back to the playlists.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return run->Game() == nullptr; }, 3000));
    EXPECT_EQ(pointer.events, 0);
    QStringList lines = warnings.Lines();
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("PulseAudioService:")); });
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
}
