/*
 * Fills the results panel once a game has ended and handles its buttons. PopulateResults stores
 * the guesses, the outcome, the track's page and the day, and the other methods work from that
 * state: the pip descriptions, the shared text, the page button and the countdown to the next
 * track. The countdown is a routine that starts from PopulateResults when the panel is visible, or
 * else from OnEnable when it is shown later. Opening the page and sharing report back through the
 * notice text.
 */
#include "game/results.h"

#include "common/utilities.h"
#include "engine/clock.h"
#include "game/gamecontroller.h"
#include "platform/deviceservices.h"
#include "saves/favouritessave.h"
#include "saves/playlistssave.h"
#include "shell/screencontext.h"

#include <QRandomGenerator>

#include <algorithm>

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
      _nextTrackText(layout.nextTrackText),
      _noticeText(layout.noticeText),
      _wonFeedback(layout.wonFeedback),
      _lostFeedback(layout.lostFeedback),
      _shareLink(layout.shareLink),
      _services(std::move(services)),
      _controller(controller) {
    Q_ASSERT(_songText && _artistText && _image && _favouriteButton && _favouriteToggle && _resultsText &&
             _feedbackText && _openButton && _shareButton && _nextTrackText && _noticeText &&
             _services.context && _controller);
    // A caller can pass its own choice of index, for a predictable feedback line. The default
    // needs a count above zero, which PopulateResults ensures by skipping empty lists.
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

// Stores the game's data before populated is emitted, because the QML properties that signal
// refreshes are computed from _won and _guesses.
void Results::PopulateResults(bool won, const QList<Saves::GuessData>& guesses, const MusicData::Track& track,
                              const engine::ui::Sprite& albumSprite) {
    _guesses = guesses;
    _won = won;
    _songText->SetText(track.name);
    _artistText->SetText(track.Artists());
    _resultsText->SetText(won ? QStringLiteral("Well Done!") : QStringLiteral("Unlucky!"));
    // Told apart by more than the words: the win in the correct colour, the loss in the wrong one.
    _resultsText->SetColor(_controller->GetGuessColour(won ? GuessStatus::Correct : GuessStatus::Wrong));
    const QStringList& lines = won ? _wonFeedback : _lostFeedback;
    // With no lines to choose from, the feedback text stays as it was.
    if (!lines.isEmpty())
        _feedbackText->SetText(lines[_services.randomIndex(static_cast<int>(lines.size()))]);
    PopulateAlbumArt(albumSprite);
    _url = track.external_url;
    _favouriteButton->Transition(
        _services.context->Favourites().Get().contains(_services.context->GetNavigator().PlaylistId()), true);
    // Pips past the last guess take the correct colour: a win on guess 3 of 6 colours pips 1 to 3
    // by their own outcome and 4 to 6 as correct. PipStatuses reports those later pips as -1
    // instead.
    for (qsizetype i = 0; i < _guessPips.size(); ++i) {
        const GuessStatus status = i < _guesses.size() ? _guesses[i].Status : GuessStatus::Correct;
        _guessPips[i]->SetColor(_controller->GetGuessColour(status));
    }
    // Set before the countdown starts, since CountDown works out its midnight from this day.
    _day = engine::Clock::Today();
    emit populated();
    if (IsVisible() && !_countDown.IsRunning()) _countDown = StartRoutine(CountDown());
}

void Results::OnEnable() {
    // The day is invalid until PopulateResults has run, so showing an unfilled panel starts no
    // countdown. The running check keeps it to one routine.
    if (_day.isValid() && !_countDown.IsRunning()) _countDown = StartRoutine(CountDown());
}

QString Results::NextTrackText(qint64 millisecondsLeft) {
    // Rounding up keeps the last second on 00:00:01 until it is over: 1 ms left counts as 1 s, and
    // 3661001 ms gives 3662 s, "01:01:02". Negative input gives 00:00:00.
    const qint64 seconds = (std::max<qint64>(millisecondsLeft, 0) + 999) / 1000;
    return QStringLiteral("Next track in %1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

engine::Routine<> Results::CountDown() {
    for (;;) {
        // Measured from the clock again on each round, so late wake-ups do not add up. Taking the
        // start of the next day, not a fixed 24 hours, also fits days on which the clocks change.
        const qint64 left = engine::Clock::Now().msecsTo(_day.addDays(1).startOfDay());
        if (left <= 0) {
            _nextTrackText->SetText(QStringLiteral("A new track is ready: open the playlist again"));
            co_return;
        }
        _nextTrackText->SetText(NextTrackText(left));
        // Asleep until the shown second runs out.
        const qint64 untilTick = left % 1000 == 0 ? 1000 : left % 1000;
        co_await engine::WaitSeconds(static_cast<double>(untilTick) / 1000.0);
    }
}

QList<int> Results::PipStatuses() const {
    QList<int> statuses;
    for (qsizetype i = 0; i < _guessPips.size(); ++i)
        statuses.append(i < _guesses.size() ? static_cast<int>(_guesses[i].Status) : -1);
    return statuses;
}

QString Results::PipsText() const {
    QStringList words;
    for (const Saves::GuessData& guess : _guesses) words.append(GuessStatusWords(guess.Status).toLower());
    // The number of guesses serves as the number of the winning one, which holds because the
    // winning guess is the last in the list. A loss gives the number of pips.
    const QString outcome = _won ? QStringLiteral("found on guess %1").arg(_guesses.size())
                                 : QStringLiteral("not found in %1 guesses").arg(_guessPips.size());
    return QStringLiteral("Guesses: %1; %2").arg(words.join(QStringLiteral(", ")), outcome);
}

void Results::ShowNotice(const QString& text) {
    _noticeText->SetText(text);
    emit noticeShown();
}

void Results::PopulateAlbumArt(const engine::ui::Sprite& albumSprite) {
    // A null sprite leaves the current picture in place, so the panel can be filled before the
    // artwork is there and this method called again with it.
    if (albumSprite.IsNull()) return;
    _sprite = albumSprite;
    _image->SetSource(albumSprite.Source());
}

void Results::OpenURL() {
    // The address comes from the last PopulateResults; an empty one is reported without trying to
    // open anything.
    if (_url.isEmpty()) {
        ShowNotice(QStringLiteral("This track has no page to open"));
    } else if (!_services.context->OpenUrl(QUrl(_url))) {
        ShowNotice(QStringLiteral("No browser could open the track's page"));
    }
}

void Results::ToggleFavourite() {
    shell::ScreenContext& context = *_services.context;
    const shell::Navigator& navigator = context.GetNavigator();
    // The result of Update is taken as the new state and drives both the heart and the step below.
    const bool favourite = context.Favourites().Update(navigator.PlaylistId());
    // The playlist itself is saved only when it has just become a favourite and the navigator
    // holds one; removing a favourite leaves the saved playlists untouched here.
    if (favourite && navigator.Playlist())
        context.Playlists().Update(navigator.PlaylistId(), navigator.Playlist());
    _favouriteButton->Transition(favourite, false);
}

QString Results::ShareText() const {
    // Holds one status per guess made, so a win on the third guess passes three.
    QList<GuessStatus> statuses;
    statuses.reserve(_guesses.size());
    for (const Saves::GuessData& guess : _guesses) statuses.append(guess.Status);
    return _services.context->GetNavigator().PlaylistName() + QStringLiteral("\n") +
           Utilities::GuessesToString(statuses) + QStringLiteral("\nPlay Tunefox now: ") + _shareLink;
}

void Results::Share() {
    _services.context->Share(ShareText());
    // Sharing tells nothing back: say that it went.
    ShowNotice(QStringLiteral("Your result is ready to paste"));
}

}  // namespace game
