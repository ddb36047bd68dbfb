/*
 * Presses the buttons of the settings screen in a started app and checks what follows: the windows
 * and links opened, the values in the stores, and the files those stores write. Tests seed the
 * saves before the app starts, then reach the screen's parts by property name. Questions to the
 * player go through one modal window, whose confirm or close button decides the outcome. The
 * opt-out button is set anew when the screen is shown, so some tests leave the screen and come
 * back, or start the app again on a saved profile.
 */
#include "shell/settingsview.h"

#include "engine/richtext.h"
#include "menutest.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <stdexcept>

using shell::Settings;

class SettingsTest : public MenuTest {
protected:
    // Starts the app for a player who has seen how to play (so no window covers the settings), after
    // `seed` has run on its saves.
    void StartWith(const std::function<void(testsupport::AppTestbed&)>& seed = {}) {
        // Ends the app of an earlier pass before the next one is built, so two are not alive
        // together when a test calls this in a loop.
        bed.reset();
        Start([seed](testsupport::AppTestbed& testbed, app::CoreServices&) {
            testbed.stores.player.UpdateSeenHowToPlay();
            if (seed) seed(testbed);
        });
        Show(menu::BottomBar::Settings);
    }
    Settings& View() { return *Menu().settings; }
    engine::ui::Button* ButtonNamed(const char* name) {
        return View().property(name).value<engine::ui::Button*>();
    }
    bool OptOutShown() { return ButtonNamed("optOutButton")->GetElement()->IsActiveSelf(); }
    colour::ToggleButton* Switch() { return View().property("spotifyToggle").value<colour::ToggleButton*>(); }
    // The player profile as its file holds it now.
    Saves::PlayerData Stored() {
        // A second save object on the same folder, loaded afresh, so a change kept only in the
        // app's memory is not taken for a written one.
        Saves::PlayerSave stored{Saves::SaveHelper(bed->dir.path())};
        stored.Load();
        return stored.Get();
    }
    // Leaves the screen and returns, so that whatever it does on showing runs again.
    void Reshow() {
        Show(menu::BottomBar::Main);
        Show(menu::BottomBar::Settings);
    }
    shell::ModalWindow& Dialog() { return *Core().modalWindow; }
    // Needs the modal window to be open. The frame after the click lets its effects take place
    // before the test looks at them.
    void Confirm() {
        Dialog().ConfirmButton()->click();
        bed->Frames(1, FRAME);
    }
};

TEST_F(SettingsTest, TheSearchSwitch_ShowsTheStoredFlagAtOnce_AndEachFlipIsWritten_TwiceGivesItBack) {
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        StartWith([stored](testsupport::AppTestbed& testbed) {
            testbed.stores.player.UpdateSpotifySearch(stored);
        });
        EXPECT_EQ(Switch()->IsActive(), stored);
        // The handle lies right of the centre, at x above 0, when the switch is on. Checking it
        // before time has moved on tells a handle placed at the start from one that slides there.
        auto* knob = Switch()->property("toggleHandle").value<engine::Element*>();
        // Shown at once, without sliding there.
        EXPECT_EQ(knob->GetAnchoredPosition().x() > 0, stored);

        ButtonNamed("spotifyButton")->click();
        // Both the store in memory and the file are checked: starting from true, the first click
        // has to make both false and the second has to bring true back.
        EXPECT_EQ(bed->stores.player.Get().SpotifySearchOnly, !stored);
        EXPECT_EQ(Stored().SpotifySearchOnly, !stored);
        EXPECT_EQ(Switch()->IsActive(), !stored);
        // After a click the handle slides, so its place is checked once the movement has had time
        // to end, while IsActive changes at once.
        Wait(0.3);
        EXPECT_EQ(knob->GetAnchoredPosition().x() > 0, !stored);

        ButtonNamed("spotifyButton")->click();
        EXPECT_EQ(Stored().SpotifySearchOnly, stored);
        EXPECT_EQ(Switch()->IsActive(), stored);
    }
}

TEST_F(SettingsTest, EachButton_OpensItsWindowOrLink) {
    StartWith();
    // A row has either a window or a link. An empty url means that no link may be opened at all,
    // which the comparison with an empty list checks.
    const struct {
        const char* button = nullptr;
        QString window;
        QUrl url;
    } cases[] = {
        {"creditsButton", shell::windows::CREDITS, {}},
        {"howToPlayButton", shell::windows::HOW_TO_PLAY, {}},
        {"privacyPolicyButton", {}, bed->settings.PrivacyPolicyUrl()},
        {"contactButton", {}, QUrl(QStringLiteral("mailto:support@tunefox.app"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        bed->urls.urls.clear();
        ButtonNamed(c.button)->click();
        bed->Frames(1, FRAME);
        if (!c.window.isEmpty()) {
            EXPECT_TRUE(bed->context.GetDialogs().IsWindowShown(c.window));
            // Hidden again so that the next button is pressed with the settings uncovered.
            bed->context.GetDialogs().ShowWindow(c.window, false);
        }
        EXPECT_EQ(bed->urls.urls, c.url.isEmpty() ? QList<QUrl>() : QList<QUrl>{c.url});
    }
}

TEST_F(SettingsTest, TheContactLink_WritesToTheSupportAddressOfTheSettings) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TUNEFOX_SUPPORT_MAIL_ADDRESS"), QStringLiteral("help@example.org"));
    // Built by hand because StartWith takes no environment. The steps StartWith would do, marking
    // how to play as seen and showing the settings, are therefore repeated here.
    bed = std::make_unique<testsupport::AppTestbed>(
        [](testsupport::AppTestbed& testbed, app::CoreServices&) {
            testbed.stores.player.UpdateSeenHowToPlay();
        },
        environment);
    bed->Frames(6);
    Show(menu::BottomBar::Settings);
    ButtonNamed("contactButton")->click();
    EXPECT_EQ(bed->urls.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:help@example.org"))});
}

TEST_F(SettingsTest, TheFaq_IsLeftAligned_EachAnswerSmallerAndGreyUnderItsQuestion_WithOnlyClose) {
    StartWith();
    ButtonNamed("faqButton")->click();
    EXPECT_EQ(DialogTitle(), Settings::FAQ_TITLE);
    EXPECT_TRUE(Dialog().CloseButton()->GetElement()->IsActiveSelf());
    EXPECT_FALSE(Dialog().ConfirmButton()->GetElement()->IsActiveSelf());

    // As the dialog draws it, at 16 pixels.
    QTextDocument document;
    document.setHtml(engine::RichText::ToQtHtml(Dialog().BodyText()->GetText(), 16));
    // Line separators become newlines before the split, so a break inside a paragraph and one
    // between paragraphs count alike.
    const QStringList lines = document.toPlainText().split(QChar::LineSeparator).join(u'\n').split(u'\n');
    const QString firstAnswer = QString("A: We can only use songs that have valid 30 seconds previews. ") +
                                "Some songs on Apple Music do not have this.";
    const QString secondAnswer =
        QString(
            "A: Data is pulled directly from Apple Music, and we only load songs and images when they are ") +
        "required. If this is a concern, we recommend that you play on WiFi.";
    // The empty entry is the blank line between the two pairs; an answer follows its question with
    // no gap.
    const QStringList expected = {
        "Q: My playlist has many songs in it, but when I play it I'm told there's only a few (or none).",
        firstAnswer,
        "",
        "Q: This app is using a lot of data.",
        secondAnswer,
    };
    // No tag shows as text.
    EXPECT_EQ(lines, expected);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        EXPECT_TRUE(block.blockFormat().alignment() & Qt::AlignLeft);
        // A fragment is a run of text in one format, so an answer with its own size and colour is
        // a fragment apart from its question. The first letter tells which of the two it is.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QString text = fragment.fragment().text();
            const QTextCharFormat format = fragment.fragment().charFormat();
            SCOPED_TRACE(text.toStdString());
            if (text.startsWith(u'A')) {
                // Answers are grey and smaller: 80% of 16 is 12.8, which becomes 13 pixels.
                EXPECT_EQ(format.foreground().color(), QColor(0xCF, 0xCF, 0xCF));
                // 80% of 16, in whole pixels.
                EXPECT_EQ(format.property(QTextFormat::FontPixelSize).toInt(), 13);
            } else if (text.startsWith(u'Q')) {
                // Questions keep the look of the dialog: no colour of their own, and a size that
                // is either not set or the base size of 16.
                EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
                EXPECT_TRUE(!format.hasProperty(QTextFormat::FontPixelSize) ||
                            format.property(QTextFormat::FontPixelSize).toInt() == 16);
            }
        }
    }
}

TEST_F(SettingsTest, AreYouSure_ConfirmedEmptiesTheFavourites_ClosedLeavesThem) {
    const QStringList favourites = {QStringLiteral("pl.a"), QStringLiteral("pl.b")};
    // The catalogue belongs to the fixture, not to the testbed, so these playlists serve both
    // passes although the app is started anew.
    catalogue.Add(QStringLiteral("pl.a"), QStringLiteral("A"));
    catalogue.Add(QStringLiteral("pl.b"), QStringLiteral("B"));
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        StartWith([&](testsupport::AppTestbed& testbed) {
            testbed.stores.favourites.Get();
            for (const QString& id : favourites) testbed.stores.favourites.Update(id);
        });
        // The favourites screen has its cards already.
        Show(menu::BottomBar::Favourite);
        EXPECT_EQ(ShownIds(Menu().favourites->Playlists()), favourites);
        Show(menu::BottomBar::Settings);

        ButtonNamed("clearFavouritesButton")->click();
        EXPECT_EQ(DialogTitle(), Settings::CLEAR_FAVOURITES_TITLE);
        EXPECT_EQ(Dialog().BodyText()->GetText(), "This will remove all the playlists from your favourites.");
        EXPECT_EQ(Dialog().ConfirmButtonText()->GetText(), "Confirm");
        EXPECT_TRUE(Dialog().CloseButton()->GetElement()->IsActiveSelf());
        if (confirm) {
            Confirm();
        } else {
            Dialog().CloseButton()->click();
            bed->Frames(1, FRAME);
        }
        EXPECT_FALSE(bed->context.GetDialogs().IsModalWindowShown());
        // Clearing removes the file itself rather than writing an empty list; closing the window
        // leaves it in place.
        EXPECT_EQ(QFile::exists(bed->dir.filePath(QStringLiteral("Favourites.json"))), !confirm);

        Show(menu::BottomBar::Favourite);
        EXPECT_EQ(ShownIds(Menu().favourites->Playlists()), confirm ? QStringList() : favourites);
        EXPECT_EQ(Menu().favourites->property("tipText").value<engine::Element*>()->IsActiveSelf(), confirm);
    }
}

TEST_F(SettingsTest, OptingOut_HidesTheButtonNowAndOnEveryShowing_AlsoAfterARestart) {
    StartWith();
    EXPECT_TRUE(OptOutShown());
    ButtonNamed("optOutButton")->click();
    EXPECT_EQ(DialogTitle(), Settings::ANALYTICS_TITLE);
    EXPECT_EQ(Dialog().BodyText()->GetText(), Settings::AnalyticsBody());
    EXPECT_TRUE(
        Dialog().BodyText()->GetText().contains("opt out at any time.\n\nYour privacy is important to us"));
    EXPECT_EQ(Dialog().ConfirmButtonText()->GetText(), "Opt out");
    Confirm();
    EXPECT_TRUE(bed->events.optedOut);
    EXPECT_FALSE(OptOutShown());
    EXPECT_TRUE(Stored().ConsentHasBeenChecked);
    // The button was hidden by the click; this checks that a new showing, which reads the stored
    // consent, does not bring it back.
    Reshow();
    EXPECT_FALSE(OptOutShown());

    // The app again, on the same saves.
    const QString player = bed->dir.filePath(QStringLiteral("Player.json"));
    QFile file(player);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read while the first testbed still exists, because the next one has a folder of its own and
    // the profile has to be carried over.
    const QByteArray saved = file.readAll();
    bed.reset();
    Start([saved](testsupport::AppTestbed& testbed, app::CoreServices&) {
        QFile copy(testbed.dir.filePath(QStringLiteral("Player.json")));
        // A failed assertion here leaves the lambda, not the test, which would then go on without
        // the copied profile.
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(saved);
        // Closing flushes the written bytes, so the Load that follows reads the whole file.
        copy.close();
        testbed.stores.Load();
    });
    Show(menu::BottomBar::Settings);
    EXPECT_FALSE(OptOutShown());
}

TEST_F(SettingsTest, AnOptOutTheServiceRefuses_ConsentCheckIsSwallowedAndOfferedAgain_OtherErrorsAreNot) {
    const struct {
        const char* name = nullptr;
        std::function<void()> refuse;
        bool errorDialog = false;
    } cases[] = {
        {"consent check", [] { throw platform::ConsentCheckError("could not store the opt-out"); }, false},
        {"other", [] { throw std::runtime_error("the service went away"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith();
        // Set on the testbed of this pass, after the start, so that the opt-out throws at the
        // moment it is confirmed.
        bed->events.onOptOut = c.refuse;
        ButtonNamed("optOutButton")->click();
        Confirm();
        EXPECT_FALSE(bed->events.optedOut);
        // The flag must stay false in memory and on disk when the opt-out throws. Stored as true,
        // it would keep the button from being offered again.
        EXPECT_FALSE(bed->stores.player.Get().ConsentHasBeenChecked);
        EXPECT_FALSE(Stored().ConsentHasBeenChecked);
        // The consent check error ends silently, while the other one reaches the player as an
        // error window carrying its message.
        EXPECT_EQ(bed->context.GetDialogs().IsModalWindowShown(), c.errorDialog);
        if (c.errorDialog) {
            EXPECT_TRUE(Dialog().BodyText()->GetText().contains("the service went away"));
            Dialog().CloseButton()->click();
        }
        // The button goes even though the opt-out failed, and stays away until the screen is shown
        // again and finds the consent flag still false.
        EXPECT_FALSE(OptOutShown());
        Reshow();
        EXPECT_TRUE(OptOutShown());

        // Offered again, it goes through this time.
        bed->events.onOptOut = {};
        ButtonNamed("optOutButton")->click();
        Confirm();
        EXPECT_TRUE(bed->events.optedOut);
        EXPECT_TRUE(Stored().ConsentHasBeenChecked);
    }
}
