/*
 * Boots the real app shell and its QML window inside the test process, with a fake transport, a
 * recording URL opener and a temporary save folder in place of the outside world. The base
 * fixture's SetUp loads the stores, lets a derived fixture alter the services, starts the shell,
 * loads the QML and waits until the load screen has gone. Tests then act through dialogs, scenes
 * or mouse clicks, let the event loop run for a moment, and compare the engine's own state with
 * the items found in the window by their text. Derived fixtures add a clock-driven audio player
 * for the game screen and a sixty-playlist catalogue for the home list.
 */
#include "app/appshell.h"
#include "app/corescreen.h"
#include "app/stores.h"
#include "appplugins.h"
#include "devicedoubles.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "faketransport.h"
#include "game/playarea.h"
#include "game/songstreamer.h"
#include "platform/audioplayer.h"
#include "qmlwarnings.h"
#include "shell/gamemanager.h"
#include "shell/modalwindow.h"
#include "testdata.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {
// Searches depth first, an item before its children, and returns the first exact match, or null
// when there is none. Visibility counts the ancestors too, so text in a hidden window is not found
// even though its item still exists; the tests rely on this to tell that something has closed.
QQuickItem* FindByText(QQuickItem* item, const QString& text) {
    if (item->property("text").toString() == text && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = FindByText(child, text)) return found;
    }
    return nullptr;
}

// The press and release go to the window at the item's centre in scene coordinates, not to the
// item itself. An item lying on top therefore gets the click, just as it would from a player.
void Click(QQuickWindow* window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}
}  // namespace

// The app's window as main() makes it, driven by its own frames.
class AppWindowTest : public ::testing::Test {
protected:
    // Declaration order matters from here on: members are built top down and destroyed bottom up.
    // The stores need the folder's path, the context needs the stores and the URL opener, and the
    // shell needs the runtime. The QML engine comes after them all, so its window is gone before
    // the shell it was given.
    testsupport::QmlWarnings warnings;
    QTemporaryDir dir;
    app::Stores stores{dir.path(), Saves::SaveHelper::DEFAULT_MAX_FILE_BYTES, QUrl()};
    mocks::FakeTransport transport;
    mocks::RecordingUrlOpener urls;
    // The lambda calls CreateAudioPlayer through this at the time a player is wanted, so a derived
    // fixture's override is used. Calling it right here, while the base is still being built,
    // would reach the base version.
    shell::ScreenContext context{
        stores.All(), &stores.analytics, {.urls = &urls}, [this] { return CreateAudioPlayer(); }};
    engine::Runtime runtime;
    app::AppShell shell{runtime};
    QQmlApplicationEngine qml;
    // Borrowed: the QML engine owns its root objects and deletes them with itself.
    QQuickWindow* window = nullptr;

    // What a test changes in the services before the app starts.
    virtual void Configure(app::CoreServices&) {}
    // The game screen's player; none unless a test plays.
    virtual std::unique_ptr<platform::AudioPlayer> CreateAudioPlayer() { return nullptr; }

    // The order is fixed: saves are loaded before the shell starts, and Configure runs after the
    // defaults so that it can replace them. A failed ASSERT here makes gtest skip the test's body,
    // so tests can use window and shell.Core() without checking them for null.
    void SetUp() override {
        stores.Load();
        app::CoreServices services;
        services.context = &context;
        services.transport = &transport;
        services.catalogue.catalogBase = QUrl(QStringLiteral("http://127.0.0.1:1/v1/catalog/"));
        Configure(services);
        shell.Start(services);
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, hence the bare new.
        qml.addImageProvider(engine::ui::SpriteProvider::NAME, new engine::ui::SpriteProvider);
        // Initial properties are applied while the root object is created, so they must be set
        // before load().
        qml.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
        qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/Main.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(qml.rootObjects().first());
        ASSERT_NE(window, nullptr);
        shell.Attach(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Core() is null until booting has got far enough; the next wait dereferences it, so this
        // one has to succeed first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell.Core() != nullptr; }, 5000));
        // Booted: the menu is there and the load screen gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.Core()->loadScreen->IsShown(); }, 5000));
        QTest::qWait(50);
    }

    shell::Dialogs& Dialogs() { return context.GetDialogs(); }
    // Does nothing when the window is already closed. Each test gets a new fixture with an empty
    // save folder and so starts as a new player, with this window over the menu; tests that need
    // the menu or a dialog call this first. It presses the button in the model, without the mouse.
    void CloseHowToPlay() {
        if (shell::ShellWindow* howTo = Dialogs().Window(shell::windows::HOW_TO_PLAY);
            howTo->GetElement()->IsActiveSelf())
            howTo->CloseButton()->click();
    }

    // Frames the loop gets while the app is left alone for `ms`.
    quint64 FramesDuring(int ms) {
        // qWait keeps the event loop running, so a frame that is asked for is really delivered and
        // counted. Taking the difference leaves out the frames spent on booting.
        const quint64 before = shell.Driver().Frames();
        QTest::qWait(ms);
        return shell.Driver().Frames() - before;
    }
};

TEST_F(AppWindowTest, ANewPlayer_SeesHowToPlayOverTheMenu_AndClosingItRemembersThat) {
    EXPECT_EQ(shell.Screens()->Count(), 2);
    EXPECT_NE(FindByText(window->contentItem(), QStringLiteral("How to Play")), nullptr);
    window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("app-how-to-play.png")));
    // Four pages; the last one's button starts playing.
    EXPECT_EQ(FindByText(window->contentItem(), QStringLiteral("Let's play")), nullptr);
    // Three presses of Next lead from page 1 to page 4. The item is looked up again on each round,
    // and the page number is printed if it is missing.
    for (int page = 1; page < 4; ++page) {
        QQuickItem* next = FindByText(window->contentItem(), QStringLiteral("Next"));
        ASSERT_NE(next, nullptr) << page;
        Click(window, next);
        QTest::qWait(30);
    }
    EXPECT_EQ(FindByText(window->contentItem(), QStringLiteral("Next")), nullptr);
    QQuickItem* play = FindByText(window->contentItem(), QStringLiteral("Let's play"));
    ASSERT_NE(play, nullptr);
    Click(window, play);
    QTest::qWait(50);
    // The same close is checked in three places: the dimmer in the model, the flag in the player's
    // save, and the menu title in the window.
    EXPECT_FALSE(shell.Core()->dimmer->IsActiveSelf());
    EXPECT_TRUE(stores.player.Get().SeenHowToPlay);
    EXPECT_NE(FindByText(window->contentItem(), QStringLiteral("Tunefox")), nullptr);
    window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("app-menu.png")));
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}

TEST_F(AppWindowTest, EachShellWindow_OpensOverTheDimmer_AndItsCloseButtonClosesIt) {
    CloseHowToPlay();
    struct Case {
        QString window;
        const char* title;
        // The default lets a case leave out its button text; the review prompt replaces it with
        // its own.
        const char* close = "Close";
    };
    const Case cases[] = {{shell::windows::STATS, "Statistics"},
                          {shell::windows::STREAK, "Streak"},
                          {shell::windows::CREDITS, "Credits"},
                          // Leaving the prompt is no answer: it says so.
                          {shell::windows::REVIEW, "Enjoying Tunefox?", "Not now"}};
    // The windows are opened one after another in the same app, so each must leave the dimmer off
    // for the next case to start from the plain menu. The trace adds the title to a failure
    // message, which would otherwise not tell which case broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Dialogs().ShowWindow(c.window, true);
        QTest::qWait(30);
        EXPECT_NE(FindByText(window->contentItem(), QString::fromLatin1(c.title)), nullptr);
        QQuickItem* close = FindByText(window->contentItem(), QString::fromLatin1(c.close));
        ASSERT_NE(close, nullptr);
        Click(window, close);
        QTest::qWait(30);
        EXPECT_FALSE(shell.Core()->dimmer->IsActiveSelf());
        EXPECT_EQ(FindByText(window->contentItem(), QString::fromLatin1(c.title)), nullptr);
    }
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}

TEST_F(AppWindowTest, ModalDialog_IsDrawnFromTheModel_AndItsButtonReachesIt) {
    CloseHowToPlay();
    app::CoreScreen* core = shell.Core();
    int tries = 0;
    // The false before the button's text asks for a dialog without a Close button, which is
    // checked below; the tests that pass true there do not look for one.
    Dialogs().ShowModalWindow(
        QStringLiteral("No Internet Connection"),
        QStringLiteral("Looks like there is an issue with your internet connection"), [&] { ++tries; }, false,
        QStringLiteral("Try Again"), 0);
    QTest::qWait(50);
    window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("app-dialog.png")));

    QQuickItem* button = FindByText(window->contentItem(), QStringLiteral("Try Again"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(FindByText(window->contentItem(), QStringLiteral("Close")), nullptr);
    Click(window, button);
    // There is no wait between the click and this check, so the callback has to have run, once, by
    // the time Click returns.
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(core->modalWindow->Priority(), -1);
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}

TEST_F(AppWindowTest, DialogBody_RendersItsAlignmentSizeAndColourTags) {
    CloseHowToPlay();
    Dialogs().ShowModalWindow(
        QStringLiteral("FAQ"),
        QStringLiteral("<align=left>Q: Why so few songs?\n<size=80%><color=#CFCFCF>A: Only "
                       "songs with previews count.</color></size></align>"),
        nullptr, true, QStringLiteral("Confirm"), 0);
    QTest::qWait(50);
    QQuickItem* body = nullptr;
    // FindByText cannot be used, as the body's text has been turned into HTML and no longer equals
    // what was passed in. This walk looks for a part of it and keeps the last match. It is a
    // std::function because a lambda cannot call itself by its own name.
    std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
        if (item->property("text").toString().contains(QStringLiteral("Why so few songs"))) body = item;
        for (QQuickItem* child : item->childItems()) find(child);
    };
    find(window->contentItem());
    ASSERT_NE(body, nullptr);
    const QString html = body->property("text").toString();
    // The dialog's own tags must come out as HTML the text item understands: the alignment as a
    // div, the 80% size as a pixel size, and the colour in lower case. The last check makes sure
    // no raw size tag is left for the player to read.
    EXPECT_TRUE(html.contains(QStringLiteral("<div align=\"left\">"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:13px"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("color:#cfcfcf"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<size"))) << html.toStdString();
    window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("app-dialog-richtext.png")));
    // The wider window gives a second picture, and laying it out again must not raise a QML
    // warning either, since the warnings are checked after it.
    window->resize(1280, 800);
    QTest::qWait(50);
    window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("app-dialog-richtext-desktop.png")));
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}

// A tap on a link in the dialog's text opens it; a tap beside it opens nothing.
TEST_F(AppWindowTest, ALinkInTheDialogsText_OpensWhereItPoints_AndOnlyThere) {
    CloseHowToPlay();
    Dialogs().ShowModalWindow(QStringLiteral("Help"),
                              QStringLiteral("Read <link=https://tunefox.app/faq>the answers</link> first."),
                              nullptr, true, QStringLiteral("Confirm"), 0);
    QTest::qWait(50);
    QQuickItem* body = nullptr;
    // Unlike the walk in the test before, this one also asks for visibility: the item found is
    // going to be clicked, so it has to be on screen.
    std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
        if (item->isVisible() && item->property("text").toString().contains(QStringLiteral("the answers")))
            body = item;
        for (QQuickItem* child : item->childItems()) find(child);
    };
    find(window->contentItem());
    ASSERT_NE(body, nullptr);
    // Where the drawn text has its link, and where it has none.
    std::optional<QPointF> onLink;
    std::optional<QPointF> beside;
    // The scan runs along the middle of the body in steps of 2 pixels and asks the text item what
    // link lies at each point. The call goes by name through the meta-object, as the item is known
    // here only as a QQuickItem.
    const qreal y = body->height() / 2;
    for (int step = 0; 2 * step < body->width(); ++step) {
        const qreal x = 2.0 * step;
        QString link;
        QMetaObject::invokeMethod(body, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                  Q_ARG(qreal, y));
        // Only the first hit is kept, moved 4 pixels inwards so that rounding to whole pixels does
        // not put the click on the link's edge: a first hit at 50 gives 54.
        if (!link.isEmpty() && !onLink) onLink = QPointF(x + 4, y);
        // The first point without a link, but past 8 pixels, so that the click does not fall on
        // the body's left edge.
        if (link.isEmpty() && !beside && x > 8) beside = QPointF(x, y);
    }
    // Both points are dereferenced below, so the test must stop here if the scan missed one.
    ASSERT_TRUE(onLink && beside);
    // The tap beside the link comes first, while the list of opened URLs is still empty. The
    // comparison after the second tap then proves that exactly one URL was opened in the whole
    // test.
    QTest::mouseClick(window, Qt::LeftButton, {}, body->mapToScene(*beside).toPoint());
    QTest::qWait(30);
    EXPECT_TRUE(urls.urls.isEmpty());
    QTest::mouseClick(window, Qt::LeftButton, {}, body->mapToScene(*onLink).toPoint());
    QTest::qWait(30);
    EXPECT_EQ(urls.urls, QList<QUrl>{QUrl(QStringLiteral("https://tunefox.app/faq"))});
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}

// A full disk at a button's save must not end the app: the error reaches the player as a dialog.
TEST_F(AppWindowTest, AThrowingClickHandler_ShowsTheErrorDialog_AndTheAppGoesOn) {
    CloseHowToPlay();
    app::CoreScreen* core = shell.Core();
    Dialogs().ShowModalWindow(
        QStringLiteral("Your Game"), QStringLiteral("Keep your progress?"),
        [] { throw std::runtime_error("Could not write Player.json: No space left on device"); }, false,
        QStringLiteral("Save now"), 0);
    QTest::qWait(50);
    QQuickItem* save = FindByText(window->contentItem(), QStringLiteral("Save now"));
    ASSERT_NE(save, nullptr);
    Click(window, save);
    QTest::qWait(50);
    // The title is checked in the model and then in the window: the error has to reach the dialog
    // and also be drawn.
    EXPECT_EQ(core->modalWindow->TitleText()->GetText(), QStringLiteral("Something Went Wrong"));
    EXPECT_NE(FindByText(window->contentItem(), QStringLiteral("Something Went Wrong")), nullptr);
    window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("app-error.png")));
    // Here a warning is expected, and just one: the exception's text must be logged once, with
    // nothing from QML beside it.
    EXPECT_EQ(warnings.Lines(),
              QStringList{
                  "Unhandled error in event handler: Could not write Player.json: No space left on device"});
}

TEST_F(AppWindowTest, AScreenLoadedAndUnloaded_GetsItsQmlAndLosesItAgain) {
    // Registers a scene by name: a function that builds its element tree and returns its main
    // behaviour, together with the QML file that draws it. The macro must expand to a string
    // literal, as QStringLiteral takes nothing else.
    runtime.Scenes().Register(QStringLiteral("Extra"),
                              {[](engine::Scene& screen) -> engine::Behaviour* {
                                   auto* root = engine::Element::CreateRoot(QStringLiteral("extra"), &screen);
                                   return root->AddComponent<engine::Behaviour>();
                               },
                               QUrl::fromLocalFile(QStringLiteral(TUNEFOX_EXTRA_SCREEN_QML)), 10});
    engine::Scene* extra = nullptr;
    // Named: a coroutine lambda's captures live in the lambda, not in the routine's frame.
    auto load = [&]() -> engine::Routine<> {
        extra = co_await runtime.Scenes().Load(QStringLiteral("Extra"));
    };
    // The routine writes to extra through a reference when the load is done; the wait below
    // watches for that.
    runtime.Loop().Start(load());
    ASSERT_TRUE(QTest::qWaitFor([&] { return extra != nullptr; }, 5000));
    // The scene pointer and the drawn item are waited for separately, as having the one does not
    // mean the other is in the window yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return FindByText(window->contentItem(), QStringLiteral("Extra screen")) != nullptr; }, 5000));
    EXPECT_EQ(shell.Screens()->Count(), 3);

    // The pointer is not used after this, since unloading ends the scene's life. The screen count
    // must return from 3 to the 2 there were after booting.
    runtime.Loop().Start(runtime.Scenes().Unload(extra));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return FindByText(window->contentItem(), QStringLiteral("Extra screen")) == nullptr; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(shell.Screens()->Count(), 2);
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}

// Idle costs no frames: the loop asks for one only while something moves.
TEST_F(AppWindowTest, IdleApp_AsksForNoFrames_UntilSomethingMoves) {
    // Measured with the how-to-play window still open, so an open window must be idle as well. Two
    // frames are allowed for stragglers.
    EXPECT_LE(FramesDuring(500), 2u);

    CloseHowToPlay();
    engine::Element* dimmer = shell.Core()->dimmer;
    // The tween takes 0.3 s and the count below covers 0.4 s, so it has ended by then and alpha
    // must be exactly 0.5. At 60 Hz that is about 18 frames, of which the test asks for just 5.
    dimmer->TweenAlpha(0.5, 0.3);
    EXPECT_GE(FramesDuring(400), 5u);
    EXPECT_DOUBLE_EQ(dimmer->GetAlpha(), 0.5);
    EXPECT_LE(FramesDuring(500), 2u);

    // A timed wait sleeps on a timer and still ends on time.
    bool waited = false;
    // The flag comes in as a parameter because parameters are copied into the coroutine's frame. A
    // capture would live in this temporary lambda, which is gone at the end of the statement, long
    // before the wait is over.
    runtime.Loop().Start([](bool* flag) -> engine::Routine<> {
        co_await engine::WaitSeconds(0.3);
        *flag = true;
    }(&waited));
    // 200 ms is short of the 0.3 s wait, so the flag must still be unset, and sleeping must not
    // have cost frames.
    EXPECT_LE(FramesDuring(200), 2u);
    EXPECT_FALSE(waited);
    EXPECT_TRUE(QTest::qWaitFor([&] { return waited; }, 2000));
}

// The game screen in the window, its snippet played by a player whose position moves with the wall clock.
class AppWindowGameTest : public AppWindowTest {
protected:
    // Every position the game read, in order.
    struct Heard {
        QList<int> positions;
        QStringList calls;
    };
    // A silent player that needs no audio device. Its position is the part kept from before plus,
    // while playing, the time since the last Resume. It writes what happens into the fixture's
    // Heard, which the test can read without reaching the player itself.
    class ClockPlayer : public platform::AudioPlayer {
    public:
        explicit ClockPlayer(Heard& heard) : _heard(heard) {}
        void Setup(const QString&) override { Halt(QStringLiteral("setup"), 0); }
        // Position() is worked out before Halt runs, while the clock still counts. Resumed at 0
        // and paused 250 ms later, it passes 250, which Halt then keeps as the resting position.
        void Pause() override { Halt(QStringLiteral("pause"), Position()); }
        void Resume() override {
            _heard.calls << QStringLiteral("resume");
            _playing = true;
            _since.start();
        }
        void Stop() override { Halt(QStringLiteral("stop"), Position()); }
        void ResetToStart() override { Halt(QStringLiteral("resetToStart"), 0); }
        int GetCurrentPosition() const override {
            // Writing from a const method works because the log is held by reference. The value is
            // read back from the list so that the caller gets exactly what was logged; a second
            // clock reading could differ.
            _heard.positions << Position();
            return _heard.positions.last();
        }
        bool GetIsPlaying() const override { return _playing; }
        bool GetIsSilent() const override { return true; }

    private:
        int Position() const { return _kept + (_playing ? static_cast<int>(_since.elapsed()) : 0); }
        void Halt(const QString& call, int position) {
            _heard.calls << call;
            _kept = position;
            _playing = false;
        }
        Heard& _heard;
        bool _playing = false;
        int _kept = 0;
        QElapsedTimer _since;
    };

    void Configure(app::CoreServices& services) override {
        services.game = game::GameConfig::Bundled();
        // Audio and pictures are answered, and other requests fail as if offline, so the playlist
        // has to come from the stores.
        transport.AnswerWith([](const platform::WebRequest& request) {
            platform::WebResponse response = mocks::FakeTransport::Ok();
            if (request.download == platform::WebRequest::Download::AudioFile) {
                QFile file(request.filePath);
                // Four bytes are enough, since ClockPlayer does not open the file. It is closed at
                // the end of this block, so its content is on disk before the response is
                // returned.
                if (!file.open(QIODevice::WriteOnly) || file.write("RIFF") != 4)
                    return mocks::FakeTransport::Unreachable();
                response.filePath = request.filePath;
            } else if (request.download == platform::WebRequest::Download::Image) {
                response.image = QImage(64, 64, QImage::Format_RGB32);
                response.image.fill(QColor(40, 160, 90));
            } else {
                return mocks::FakeTransport::Unreachable();
            }
            return response;
        });
    }
    std::unique_ptr<platform::AudioPlayer> CreateAudioPlayer() override {
        return std::make_unique<ClockPlayer>(heard);
    }

    // Null while no game screen is loaded, so the wait in OpenGame tests it before using it.
    app::GameScreen* Screen() { return runtime.Scenes().FindObjectOfType<app::GameScreen>(); }
    void OpenGame() {
        auto playlist = std::make_shared<MusicData::Playlist>();
        playlist->id = QStringLiteral("pl.window");
        playlist->name = QStringLiteral("Window Mix");
        QList<MusicData::Track> tracks;
        for (int i = 0; i < 30; ++i) {
            MusicData::Track track;
            track.id = QStringLiteral("w%1").arg(i);
            track.name = QStringLiteral("Song %1").arg(i);
            track.artists = QStringList{QStringLiteral("Artist %1").arg(i)};
            track.image = QStringLiteral("https://art/%1.jpg").arg(i);
            track.preview_url = QStringLiteral("https://preview/%1.wav").arg(i);
            tracks.append(track);
        }
        playlist->tracks = tracks;
        // The playlist is put into the store before navigating, so the game can find it there
        // without the network.
        stores.playlists.Update(playlist->id, playlist);
        context.GetNavigator().LoadGame(playlist);
        // Ready means three things at once: the screen exists, its streamer has finished loading
        // and the load screen is gone.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Screen() && !Screen()->streamer->IsLoading() && !shell.Core()->loadScreen->IsShown();
            },
            5000));
        QTest::qWait(100);
    }

    Heard heard;
};

// While a snippet plays the loop steps at most at the display's rate, each step checks the limit, and the
// bar changes only by whole pixels; the snippet stops on the first step at or past its limit.
TEST_F(AppWindowGameTest, APlayingSnippet_StepsAtMostAtTheDisplaysRate_AndStopsOnTheFirstStepPastItsLimit) {
    CloseHowToPlay();
    OpenGame();
    game::PlayArea* area = Screen()->playArea;
    auto* playBar = area->property("playBar").value<engine::ui::Slider*>();
    // Counted in device pixels, the smallest step the bar can show. On a 16 s bar 640 pixels wide,
    // one second of playing moves it 40 pixels, so about 40 changes are allowed.
    const double pixels = area->GetElement()->GetScreenRect().width() * qGuiApp->devicePixelRatio();
    ASSERT_GT(pixels, 100);
    int changes = 0;
    QObject::connect(playBar, &engine::ui::Slider::valueChanged, [&] { ++changes; });
    // Drops what was read while the screen opened, so that the list holds this play alone.
    heard.positions.clear();

    const quint64 before = shell.Driver().Frames();
    QElapsedTimer played;
    played.start();
    area->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Screen()->streamer->GetAudioStatus().IsPlaying; }, 5000));
    const double seconds = static_cast<double>(played.nsecsElapsed()) / 1e9;
    const quint64 steps = shell.Driver().Frames() - before;

    // At a frame interval of 1/60 s, 1.05 s of playing allows 63 steps, plus 2 for the frames at
    // either end.
    EXPECT_LE(static_cast<double>(steps), std::floor(seconds / shell.Driver().FrameInterval()) + 2);
    // Needed for the index size - 2 below.
    ASSERT_GE(heard.positions.size(), 2);
    // The first snippet is a second long: every read before the stop was short of it.
    EXPECT_GE(heard.positions.last(), 1000);
    // Together with the check above this pins the stop to the first step past the limit: reads
    // ending in 984, 1001 pass, while 1001, 1017 would mean that a step went by without stopping.
    EXPECT_LT(heard.positions[heard.positions.size() - 2], 1000);
    EXPECT_EQ(heard.calls.last(), QStringLiteral("resetToStart"));
    // Nearly every step must have read the position, with 2 to spare; a loop that stepped without
    // checking the limit would fail here.
    EXPECT_GE(static_cast<quint64>(heard.positions.size()) + 2, steps);
    // A pixel of the 16 s bar is about 25 steps' time at this width: the bar changed far less often than
    // the loop stepped.
    EXPECT_LE(changes, static_cast<int>(std::ceil(pixels * seconds / playBar->GetMaxValue())) + 2);
    EXPECT_LT(changes, static_cast<int>(steps));
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}

// A long home list as the window lays it out: a catalogue that has every playlist (a track each) and a
// picture for every artwork.
class AppWindowHomeListTest : public AppWindowTest {
protected:
    static constexpr int CARDS = 60;

    void Configure(app::CoreServices& services) override {
        // Gives the ids pl.c0 to pl.c59, which the card titles repeat, so that a test can look for
        // one card by its number.
        for (int i = 0; i < CARDS; ++i) services.home.playlistIds << QStringLiteral("pl.c%1").arg(i);
        transport.AnswerWith([this](const platform::WebRequest& request) {
            if (request.download == platform::WebRequest::Download::Image) {
                // Counts requests, not distinct pictures: one fetched twice counts twice.
                ++pictures;
                platform::WebResponse response = mocks::FakeTransport::Ok();
                response.image = QImage(300, 300, QImage::Format_RGB32);
                response.image.fill(QColor(230, 40, 40));
                return response;
            }
            QByteArrayList data;
            // One request can ask for several playlists: an ids value of pl.c0,pl.c1 gives two
            // entries in the answer.
            for (const QString& id :
                 QUrlQuery(request.url).queryItemValue(QStringLiteral("ids")).split(u',')) {
                // A single arg() fills in every %1, so id, title, artwork address and track id all
                // carry the playlist's id. The {w} and {h} stay as they are, for the app to fill
                // in.
                data << QStringLiteral(
                            R"({"id":"%1","attributes":{"name":"Playlist %1",)"
                            R"("artwork":{"url":"https://art/%1/{w}x{h}.jpg"}},)"
                            R"("relationships":{"tracks":{"data":[{"id":"%1-t","attributes":)"
                            R"({"name":"Song","artistName":"Ana","artwork":{"url":"https://art/t.jpg"},)"
                            R"("previews":[{"url":"https://preview/t.wav"}]}}]}}})")
                            .arg(id)
                            .toUtf8();
            }
            return mocks::FakeTransport::Ok("{\"data\":[" + data.join(',') + "]}");
        });
    }

    // The cards drawn in full: their titles are there.
    int DrawnCards() const {
        int drawn = 0;
        std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
            // Visibility is not asked for, unlike in FindByText: the count is of cards that have
            // been built, including those waiting just off screen.
            if (item->property("text").toString().startsWith(QStringLiteral("Playlist pl.c"))) ++drawn;
            for (QQuickItem* child : item->childItems()) count(child);
        };
        count(window->contentItem());
        return drawn;
    }
    QQuickItem* HomeScroll() const {
        // Returns the first flickable in depth-first order, or null. The class is matched by name,
        // which also accepts types derived from it, such as a ListView.
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
            if (item->inherits("QQuickFlickable")) return item;
            for (QQuickItem* child : item->childItems()) {
                if (QQuickItem* found = find(child)) return found;
            }
            return nullptr;
        };
        return find(window->contentItem());
    }

    int pictures = 0;
};

TEST_F(AppWindowHomeListTest, OnlyTheCardsOnScreenFetchTheirArtwork_AndOnlyThoseNearItAreDrawnInFull) {
    CloseHowToPlay();
    QTest::qWait(100);
    // The window is 860 high: the featured card and six or seven of the list's 112-pixel rows show.
    EXPECT_GE(pictures, 5);
    EXPECT_LE(pictures, 9);
    // Those within a screen's height of the screen (three screens' worth at most), not all sixty.
    const int drawn = DrawnCards();
    // Three screens of 860 pixels hold 2580 / 112, about 23 rows, so 25 leaves a little room,
    // while building all sixty cards would fail.
    EXPECT_GE(drawn, 8);
    EXPECT_LE(drawn, 25);

    // Far down the list: the cards there come in, the first ones go.
    QQuickItem* scroll = HomeScroll();
    ASSERT_NE(scroll, nullptr);
    const int before = pictures;
    // Jumps 4480 pixels, or 40 rows, in one go, so the cards in between are passed over; fetching
    // pictures for them as well would break the limit of 10 below.
    scroll->setProperty("contentY", 40 * 112);
    QTest::qWait(100);
    EXPECT_GE(pictures - before, 5);
    EXPECT_LE(pictures - before, 10);
    EXPECT_LE(DrawnCards(), 25);
    // The first card must have been let go and one near row 40 built in its place.
    EXPECT_EQ(FindByText(window->contentItem(), QStringLiteral("Playlist pl.c0")), nullptr);
    EXPECT_NE(FindByText(window->contentItem(), QStringLiteral("Playlist pl.c42")), nullptr);
    // The pictures fade in.
    QTest::qWait(500);
    window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("app-home-scrolled.png")));
    EXPECT_TRUE(warnings.IsEmpty()) << warnings.Text();
}
