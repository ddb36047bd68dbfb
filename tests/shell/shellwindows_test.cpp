/*
 * Drives the how-to-play and credits windows by clicking their buttons, then checks which parts
 * are active, what was stored, which events were counted and which links were opened. Each test
 * calls Start first, because the helpers reach through the testbed to the live window. After that
 * no frames are stepped, so the windows have to react within the click or the call itself.
 */
#include "shell/credits.h"
#include "shell/howtoplay.h"

#include "apptestbed.h"
#include "saves/playersave.h"

#include <gtest/gtest.h>

#include <memory>

using shell::HowToPlay;

// The how-to-play and credits windows as the app builds them, on the core screen over test doubles.
class ShellWindowsTest : public ::testing::Test {
protected:
    // Has to run before the other helpers, since bed is null until then. A second call would build
    // the new testbed before the assignment drops the old one, so a test that starts twice resets
    // bed in between.
    void Start(const QProcessEnvironment& environment = QProcessEnvironment()) {
        bed = std::make_unique<testsupport::AppTestbed>(nullptr, environment);
        bed->Frames(6);
    }
    shell::Dialogs& Dialogs() { return bed->context.GetDialogs(); }
    HowToPlay& HowTo() {
        return *qobject_cast<HowToPlay*>(Dialogs().Window(shell::windows::HOW_TO_PLAY)->View());
    }
    shell::Credits& Credits() {
        return *qobject_cast<shell::Credits*>(Dialogs().Window(shell::windows::CREDITS)->View());
    }
    // All four flags in page order, so that one comparison also catches two pages active at once.
    QList<bool> Pages() {
        HowToPlay& howTo = HowTo();
        return {howTo.Info01()->IsActiveSelf(), howTo.Info02()->IsActiveSelf(),
                howTo.Info03()->IsActiveSelf(), howTo.Info04()->IsActiveSelf()};
    }
    // The name must match a property of the view: an unknown one gives an invalid QVariant, hence
    // a null pointer that the callers dereference.
    engine::ui::Button* Button(const char* name) {
        return HowTo().property(name).value<engine::ui::Button*>();
    }
    bool Shows(const char* name) { return Button(name)->GetElement()->IsActiveSelf(); }

    std::unique_ptr<testsupport::AppTestbed> bed;
};

TEST_F(ShellWindowsTest, HowToPlay_PagesThroughFour_AndOpensOnTheFirstAgainOnceHidden) {
    Start();
    // A new player gets it at start.
    ASSERT_TRUE(Dialogs().IsWindowShown(shell::windows::HOW_TO_PLAY));
    EXPECT_EQ(Pages(), (QList<bool>{true, false, false, false}));
    EXPECT_FALSE(Shows("backButton"));
    EXPECT_TRUE(Shows("nextButton"));
    EXPECT_FALSE(Shows("playButton"));

    Button("nextButton")->click();
    Button("nextButton")->click();
    EXPECT_EQ(Pages(), (QList<bool>{false, false, true, false}));
    EXPECT_EQ(HowTo().Page(), 2);
    // From page 2 back to 1, then two steps forward to 3, the last page.
    Button("backButton")->click();
    EXPECT_EQ(Pages(), (QList<bool>{false, true, false, false}));
    Button("nextButton")->click();
    Button("nextButton")->click();
    EXPECT_EQ(Pages(), (QList<bool>{false, false, false, true}));
    EXPECT_TRUE(Shows("backButton"));
    EXPECT_FALSE(Shows("nextButton"));
    EXPECT_TRUE(Shows("playButton"));

    // Hiding alone must go back to page 0; the checks run before the window is shown again.
    Dialogs().ShowWindow(shell::windows::HOW_TO_PLAY, false);
    EXPECT_EQ(Pages(), (QList<bool>{true, false, false, false}));
    EXPECT_EQ(HowTo().Page(), 0);
    EXPECT_FALSE(Shows("playButton"));
    Dialogs().ShowWindow(shell::windows::HOW_TO_PLAY, true);
    EXPECT_EQ(Pages(), (QList<bool>{true, false, false, false}));
}

TEST_F(ShellWindowsTest, HowToPlaysLastButton_RecordsItSeenOnce_AndClosesTheWindow) {
    Start();
    for (int i = 0; i < 3; ++i) Button("nextButton")->click();
    Button("playButton")->click();
    EXPECT_FALSE(Dialogs().IsWindowShown(shell::windows::HOW_TO_PLAY));
    EXPECT_FALSE(bed->runtime.Scenes().FindObjectOfType<app::CoreScreen>()->dimmer->IsActiveSelf());
    EXPECT_TRUE(bed->stores.player.Get().SeenHowToPlay);
    EXPECT_EQ(bed->Count(QStringLiteral("seenHowToPlay")), 1);

    // Opened again later (from the settings): seen already, no second event.
    Dialogs().ShowWindow(shell::windows::HOW_TO_PLAY, true);
    // Three clicks are needed again, as hiding the window put it back on its first page.
    for (int i = 0; i < 3; ++i) Button("nextButton")->click();
    Button("playButton")->click();
    EXPECT_EQ(bed->Count(QStringLiteral("seenHowToPlay")), 1);

    // Stored: the next start does not open it.
    Saves::PlayerSave stored{Saves::SaveHelper(bed->dir.path())};
    // A second store on the same folder sees just what has reached the disk, while the app is
    // still running.
    stored.Load();
    EXPECT_TRUE(stored.Get().SeenHowToPlay);
}

TEST_F(ShellWindowsTest, HowToPlayClosedEarly_CountsAsSeenToo) {
    Start();
    // Closed from the first page, without ever reaching the play button.
    Dialogs().Window(shell::windows::HOW_TO_PLAY)->CloseButton()->click();
    EXPECT_TRUE(bed->stores.player.Get().SeenHowToPlay);
    EXPECT_EQ(bed->Count(QStringLiteral("seenHowToPlay")), 1);
}

TEST_F(ShellWindowsTest, Credits_OpenTheProvidersPage_FromTheSettings) {
    const struct {
        const char* variable;
        const char* expected;
    } cases[] = {{nullptr, "https://music.apple.com/"},
                 {"https://provider.example/music", "https://provider.example/music"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        QProcessEnvironment environment;
        // Without this check a null variable would be inserted as an empty value instead of being
        // left unset, and the default address would not be tested.
        if (c.variable)
            environment.insert(QStringLiteral("TUNEFOX_MUSIC_PROVIDER_URL"), QString::fromLatin1(c.variable));
        Start(environment);
        Dialogs().ShowWindow(shell::windows::HOW_TO_PLAY, false);
        Dialogs().ShowWindow(shell::windows::CREDITS, true);
        Credits().property("providerButton").value<engine::ui::Button*>()->click();
        EXPECT_EQ(bed->urls.urls, QList<QUrl>{QUrl(QString::fromLatin1(c.expected))});
        bed.reset();
    }
}
