#include "game/results.h"

#include "common/utilities.h"
#include "game/gamecontroller.h"
#include "platform/deviceservices.h"
#include "saves/favouritessave.h"
#include "saves/playlistssave.h"
#include "shell/screencontext.h"

#include <QRandomGenerator>

namespace game {

Results::Results(const Layout& layout, Services services, GameController* controller)
    : _songText(layout.songText),
      _artistText(layout.artistText),
      _image(layout.image),
      _favouriteButton(layout.favouriteButton),
      _favouriteToggle(layout.favouriteToggle),
      _resultsText(layout.resultsText),
      _feedbackText(layout.feedbackText),
      _guessPips(layout.guessPips),
      _openButton(layout.openButton),
      _shareButton(layout.shareButton),
      _wonFeedback(layout.wonFeedback),
      _lostFeedback(layout.lostFeedback),
      _shareLink(layout.shareLink),
      _services(std::move(services)),
      _controller(controller) {
    Q_ASSERT(_songText && _artistText && _image && _favouriteButton && _favouriteToggle && _resultsText &&
             _feedbackText && _openButton && _shareButton && _services.context && _controller);
    if (!_services.randomIndex) {
        _services.randomIndex = [](int count) {
            return static_cast<int>(QRandomGenerator::global()->bounded(count));
        };
    }
    _pipRows.Reset({_guessPips.cbegin(), _guessPips.cend()});
    _clicks.push_back(_openButton->OnClicked.Subscribe([this] { OpenURL(); }));
    _clicks.push_back(_favouriteToggle->OnClicked.Subscribe([this] { ToggleFavourite(); }));
    _clicks.push_back(_shareButton->OnClicked.Subscribe([this] { Share(); }));
}

void Results::PopulateResults(bool won, const QList<Saves::GuessData>& guesses, const MusicData::Track& track,
                              const engine::ui::Sprite& albumSprite) {
    _guesses = guesses;
    _songText->SetText(track.name);
    _artistText->SetText(track.Artists());
    _resultsText->SetText(won ? QStringLiteral("Well Done!") : QStringLiteral("Unlucky!"));
    const QStringList& lines = won ? _wonFeedback : _lostFeedback;
    if (!lines.isEmpty())
        _feedbackText->SetText(lines[_services.randomIndex(static_cast<int>(lines.size()))]);
    PopulateAlbumArt(albumSprite);
    _url = track.external_url;
    _favouriteButton->Transition(
        _services.context->Favourites().Get().contains(_services.context->GetNavigator().PlaylistId()), true);
    for (qsizetype i = 0; i < _guessPips.size(); ++i) {
        const GuessStatus status = i < _guesses.size() ? _guesses[i].Status : GuessStatus::Correct;
        _guessPips[i]->SetColor(_controller->GetGuessColour(status));
    }
}

void Results::PopulateAlbumArt(const engine::ui::Sprite& albumSprite) {
    if (albumSprite.IsNull()) return;
    _sprite = albumSprite;
    _image->SetSource(albumSprite.Source());
}

void Results::OpenURL() {
    if (!_url.isEmpty()) _services.context->OpenUrl(QUrl(_url));
}

void Results::ToggleFavourite() {
    shell::ScreenContext& context = *_services.context;
    const shell::Navigator& navigator = context.GetNavigator();
    const bool favourite = context.Favourites().Update(navigator.PlaylistId());
    if (favourite && navigator.Playlist())
        context.Playlists().Update(navigator.PlaylistId(), navigator.Playlist());
    _favouriteButton->Transition(favourite, false);
}

QString Results::ShareText() const {
    QList<GuessStatus> statuses;
    statuses.reserve(_guesses.size());
    for (const Saves::GuessData& guess : _guesses) statuses.append(guess.Status);
    return _services.context->GetNavigator().PlaylistName() + QStringLiteral("\n") +
           Utilities::GuessesToString(statuses) + QStringLiteral("\nPlay Tunefox now: ") + _shareLink;
}

void Results::Share() {
    _services.context->Share(ShareText());
}

}  // namespace game
