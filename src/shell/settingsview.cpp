/*
 * Connects the settings buttons to their operations and shows the stored state in the controls.
 * The constructor binds the buttons through a table, and OnEnable reads the player store at each
 * showing, so the controls follow changes made elsewhere. Links go out through the context's URL
 * opener, and windows and dialogs through its Dialogs. Clearing the favourites and opting out of
 * analytics run only as the confirm action of a dialog made by ShowDialog.
 */
#include "shell/settingsview.h"

#include "engine/log.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "shell/dialogs.h"
#include "shell/screencontext.h"

#include <QUrl>

#include <utility>

namespace shell {
namespace {

// The dialogs' priority: any other dialog may replace them.
constexpr int PRIORITY = 0;

}  // namespace

Settings::Settings(const Layout& layout, ScreenContext& context)
    : _spotifyToggle(layout.spotifyToggle),
      _spotifyButton(layout.spotifyButton),
      _creditsButton(layout.creditsButton),
      _faqButton(layout.faqButton),
      _howToPlayButton(layout.howToPlayButton),
      _privacyPolicyButton(layout.privacyPolicyButton),
      _contactButton(layout.contactButton),
      _clearFavouritesButton(layout.clearFavouritesButton),
      _optOutButton(layout.optOutButton),
      _themeToggles(layout.themeToggles),
      _themeSamples(layout.themeSamples),
      _context(context) {
    Q_ASSERT(_spotifyToggle && _spotifyButton && _creditsButton && _faqButton && _howToPlayButton &&
             _privacyPolicyButton && _contactButton && _clearFavouritesButton && _optOutButton);
    // Pairs each button with its handler, so a new button needs one row here. Handlers must take
    // no arguments and return nothing to fit the pointer type.
    const std::pair<engine::ui::Button*, void (Settings::*)()> bindings[] = {
        {_spotifyButton, &Settings::ToggleSpotify},
        {_creditsButton, &Settings::ShowCredits},
        {_faqButton, &Settings::ShowFaq},
        {_howToPlayButton, &Settings::ShowHowToPlay},
        {_privacyPolicyButton, &Settings::PrivacyPolicyLink},
        {_contactButton, &Settings::ContactUsLink},
        {_clearFavouritesButton, &Settings::ClearFavourites},
        {_optOutButton, &Settings::ShowAnalytics},
    };
    for (const auto& binding : bindings) {
        // Copied out so that the click handler holds the member pointer itself; the table is gone
        // once the constructor returns.
        const auto operation = binding.second;
        _clicks.push_back(binding.first->OnClicked.Subscribe([this, operation] { (this->*operation)(); }));
    }
}

void Settings::OnEnable() {
    const Saves::PlayerData& player = _context.Player().Get();
    _spotifyToggle->Transition(player.SpotifySearchOnly, true);
    _optOutButton->GetElement()->SetActive(!player.ConsentHasBeenChecked);
}

void Settings::ToggleSpotify() {
    Saves::PlayerSave& player = _context.Player();
    // Asks for the opposite of the stored value, so a stored false requests true. The toggle then
    // follows what the store returns, not what was requested.
    const bool active = player.UpdateSpotifySearch(!player.Get().SpotifySearchOnly);
    _spotifyToggle->Transition(active, false);
}

void Settings::ShowCredits() {
    _context.GetDialogs().ShowWindow(windows::CREDITS, true);
}

void Settings::ShowFaq() {
    // The empty action keeps the dialog's confirm button hidden, so the label passed here is not
    // seen.
    ShowDialog(FAQ_TITLE, FaqBody(), {}, QStringLiteral("Confirm"));
}

void Settings::ShowHowToPlay() {
    _context.GetDialogs().ShowWindow(windows::HOW_TO_PLAY, true);
}

void Settings::PrivacyPolicyLink() {
    _context.OpenUrl(_context.GetSettings().PrivacyPolicyUrl());
}

void Settings::ContactUsLink() {
    // The setting has to be a bare mail address, since the scheme is put in front of it here.
    _context.OpenUrl(QUrl(QStringLiteral("mailto:") + _context.GetSettings().SupportMailAddress()));
}

void Settings::ClearFavourites() {
    // The action captures the context rather than this view, so it does not need the view to exist
    // when the player confirms; the context outlives the screens.
    ShowDialog(
        CLEAR_FAVOURITES_TITLE, QStringLiteral("This will remove all the playlists from your favourites."),
        [&context = _context] { context.Favourites().Delete(); }, QStringLiteral("Confirm"));
}

void Settings::ShowAnalytics() {
    // This action works on the view's own button, so it needs the view itself to be alive at the
    // confirm click.
    ShowDialog(
        ANALYTICS_TITLE, AnalyticsBody(), [this] { AnalyticsOptOut(); }, QStringLiteral("Opt out"));
}

void Settings::AnalyticsOptOut() {
    _optOutButton->GetElement()->SetActive(false);
    Saves::PlayerSave& player = _context.Player();
    // Tested again because the flag may have been set since the dialog was opened; the service is
    // then not called a second time.
    if (!player.Get().ConsentHasBeenChecked) {
        try {
            _context.OptOutOfAnalytics();
        } catch (const platform::ConsentCheckError& error) {
            // Not stored: the button comes back at the next showing, so the player can try again.
            engine::Log::Warning(QString::fromStdString(error.what()), lcShell());
            return;
        }
    }
    // Reached when the opt-out returned normally or the flag was set already. With no analytics
    // sender OptOutOfAnalytics does nothing, and the choice is stored all the same.
    player.UpdateConsentHasBeenChecked();
}

void Settings::ShowDialog(const QString& title, const QString& body, std::function<void()> action,
                          const QString& confirm) {
    // The true shows the close button, which gives a dialog without an action a way out. PRIORITY,
    // 0, still ranks above the -1 of a hidden dialog.
    _context.GetDialogs().ShowModalWindow(title, body, std::move(action), true, confirm, PRIORITY);
}

QString Settings::FaqBody() {
    struct Entry {
        const char* question;
        const char* answer;
    };
    static constexpr Entry ENTRIES[] = {
        {"Q: My playlist has many songs in it, but when I play it I'm told there's only a few (or none).",
         "A: We can only use songs that have valid 30 seconds previews. Some songs on Apple Music do not "
         "have "
         "this."},
        {"Q: This app is using a lot of data.",
         "A: Data is pulled directly from Apple Music, and we only load songs and images when they are "
         "required. If this is a concern, we recommend that you play on WiFi."},
    };
    QStringList entries;
    // Each entry becomes the question, a line break and the answer in smaller grey text. The tags
    // take effect because ModalWindow turns rich text on for its body. Joining afterwards puts a
    // blank line between entries and none after the last.
    for (const Entry& entry : ENTRIES) {
        entries.append(QString::fromUtf8(entry.question) + QStringLiteral("\n<size=80%><color=#CFCFCF>") +
                       QString::fromUtf8(entry.answer) + QStringLiteral("</color></size>"));
    }
    return QStringLiteral("<align=left>") + entries.join(QStringLiteral("\n\n")) + QStringLiteral("</align>");
}

QString Settings::AnalyticsBody() {
    // The adjacent literals form one string, so a piece that runs on into the next must end with
    // its own space.
    return QStringLiteral(
        "We collect data from your gameplay to improve your experience. This data includes information about "
        "how you interact with the game, such as the playlists you complete. We use this data to make "
        "adjustments and improvements to the game, so that we can provide you with the best possible "
        "experience. If you would prefer not to share your data with us, you can opt out at any time.\n\n"
        "Your privacy is important to us, and we are committed to keeping your information safe and secure.");
}

}  // namespace shell
