#include "app/appshell.h"
#include "app/corescreen.h"
#include "app/stores.h"
#include "appplugins.h"
#include "appwindow.h"
#include "catalogueserverprocess.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "platform/audioplayer.h"
#include "platform/deviceservices.h"
#include "platform/networktransport.h"
#include "qmlwarnings.h"
#include "shell/gamemanager.h"
#include "testdata.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A whole game played through the app's window against the local catalogue server: open a playlist from the
// menu, skip, miss, win with the keyboard; then a new start of the app on the same data finds it finished.
namespace {

using testsupport::ByText;
using testsupport::ClickItem;
using testsupport::TypeText;

const QString TOKEN = QStringLiteral("gameplay-token");
const QString PLAYLIST = QStringLiteral("pl.cafe-soleil");

// The desktop's own share (the clipboard), made before the app that uses it.
struct DesktopShare {
    std::unique_ptr<platform::SocialShare> share = platform::CreateSocialShare();
};

// One run of the app: its stores on `folder`, its window, its services.
class AppRun : private DesktopShare, public testsupport::AppWindow {
public:
    AppRun(const QString& folder, const QString& server)
        : AppWindow(folder, server, {.token = TOKEN, .devices = {.share = share.get()}}) {}
};

}  // namespace

class GamePlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::CatalogueServerProcess(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
                                                         {QStringLiteral("--developer-token"), TOKEN});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // Starts the app and opens the playlist's game from the menu.
    void OpenGame() {
        run = std::make_unique<AppRun>(dir.path(), server->Base());
        ASSERT_NE(run->window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(run->window));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return run->shell.Core() && !run->shell.Core()->loadScreen->IsShown(); }, 10000));
        if (shell::ShellWindow* howTo = run->context.GetDialogs().Window(shell::windows::HOW_TO_PLAY);
            howTo->GetElement()->IsActiveSelf())
            howTo->CloseButton()->click();
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return (entry = ByText(run->window, QStringLiteral("Caf\u00e9 Soleil: Morning Brews"))) !=
                       nullptr;
            },
            10000));
        // Once the list has been laid out (and, the first time, its artwork has come).
        QTest::qWait(100);
        if (!homeShown) {
            homeShown = true;
            QTest::qWait(400);
            Shot("home.png");
            run->window->resize(1280, 800);
            QTest::qWait(400);
            Shot("home-desktop.png");
            run->window->resize(420, 860);
            QTest::qWait(400);
        } else {
            QTest::qWait(400);
            Shot("home-after-game.png");
        }
        QQuickItem* title = ByText(run->window, QStringLiteral("Caf\u00e9 Soleil: Morning Brews"));
        ASSERT_NE(title, nullptr);
        ClickItem(run->window, title);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                screen = run->runtime.Scenes().FindObjectOfType<app::GameScreen>();
                return screen && screen->controller->GameData() && !run->shell.Core()->loadScreen->IsShown();
            },
            10000));
        QTest::qWait(100);
    }
    // Types into the answer box and picks the suggestion showing `row`.
    void TypeAndPick(const QString& text, const QString& row) {
        TypeText(run->window, text);
        QQuickItem* suggestion = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (suggestion = ByText(run->window, row)) != nullptr; }, 3000))
            << row.toStdString();
        ClickItem(run->window, suggestion);
    }
    void Shot(const char* name) {
        QTest::qWait(80);
        run->window->grabWindow().save(testsupport::ArtifactPath(QString::fromLatin1(name)));
    }

    // What was warned, but for the sound server's absence, which is the machine's.
    QStringList AppWarnings() const {
        QStringList lines = warnings.Lines();
        lines.removeIf(
            [](const QString& line) { return line.startsWith(QStringLiteral("PulseAudioService:")); });
        return lines;
    }

    static inline testsupport::CatalogueServerProcess* server = nullptr;
    // The media backend's complaints about a machine without a sound server are not the app's.
    testsupport::QmlWarnings warnings;
    const bool quietMedia = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.*=false"));
        return true;
    }();
    QTemporaryDir dir;
    std::unique_ptr<AppRun> run;
    app::GameScreen* screen = nullptr;
    bool homeShown = false;
};

TEST_F(GamePlay, AWholeGameThroughTheWindow_IsThereAgainAfterARestart) {
    ASSERT_FALSE(server->Base().isEmpty());
    OpenGame();
    ASSERT_NE(screen, nullptr);
    Shot("game-start.png");
    const MusicData::Track answer = *screen->streamer->SelectedTrack();

    // Play the first second.
    ClickItem(run->window, ByText(run->window, QStringLiteral("\u25B6")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->streamer->GetAudioStatus().IsPlaying; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->streamer->GetAudioStatus().IsPlaying; }, 5000));

    // Skip, then a wrong pick submitted with the button.
    ClickItem(run->window, ByText(run->window, QStringLiteral("Skip")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller->CurrentGuess() == 1; }, 2000));
    const auto tracks = screen->streamer->SearchTracks(QString(), 0);
    const MusicData::Track wrong = tracks[0].id == answer.id ? tracks[1] : tracks[0];
    TypeAndPick(wrong.name, wrong.ToString());
    Shot("game-picked.png");
    ClickItem(run->window, ByText(run->window, QStringLiteral("Submit")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller->CurrentGuess() == 2; }, 2000));
    Shot("game-two-guesses.png");

    // The answer, with the keyboard: type, Down to the first suggestion, Enter picks and submits.
    TypeText(run->window, answer.name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->songSearch->Rows()->Count() > 0; }, 2000));
    Shot("game-suggestions.png");
    int row = 0;
    while (screen->songSearch->CurrentSuggestions()[row]->GetText() != answer.ToString()) ++row;
    for (int i = 0; i <= row; ++i) QTest::keyClick(run->window, Qt::Key_Down);
    QTest::keyClick(run->window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller->IsOver(); }, 2000));
    EXPECT_NE(ByText(run->window, QStringLiteral("Well Done!")), nullptr);
    EXPECT_NE(ByText(run->window, answer.name), nullptr);
    Shot("game-won.png");
    // The whole preview plays at the end; Space, now outside any box, stops it.
    EXPECT_TRUE(screen->streamer->GetAudioStatus().IsPlaying);
    QTest::keyClick(run->window, Qt::Key_Space);
    EXPECT_FALSE(screen->streamer->GetAudioStatus().IsPlaying);
    // The heart (a QML control of its own) reaches the model's button.
    ClickItem(run->window, ByText(run->window, QStringLiteral("\u2661")));
    EXPECT_TRUE(run->stores.favourites.Get().contains(PLAYLIST));
    run->window->resize(1280, 800);
    Shot("game-won-desktop.png");
    EXPECT_EQ(run->stores.records.GetRecord(PLAYLIST).Results[2], 1);
    EXPECT_EQ(AppWarnings(), QStringList());

    // A new start on the same data: the finished game comes back as it was left.
    run.reset();
    screen = nullptr;
    OpenGame();
    EXPECT_TRUE(screen->controller->IsOver());
    EXPECT_EQ(screen->controller->CurrentGuess(), 2);
    EXPECT_EQ(screen->streamer->SelectedTrack()->id, answer.id);
    EXPECT_NE(ByText(run->window, QStringLiteral("Well Done!")), nullptr);
    EXPECT_EQ(screen->controller->GuessRows()->At(1)->property("text").value<engine::ui::Label*>()->GetText(),
              wrong.ToString());
    EXPECT_EQ(run->stores.records.GetRecord(PLAYLIST).Results[2], 1);
    Shot("game-restored.png");
    // Escape goes back to the playlists.
    QTest::keyClick(run->window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return run->runtime.Scenes().FindObjectOfType<app::GameScreen>() == nullptr; }, 3000));
    EXPECT_EQ(AppWarnings(), QStringList());
}
