/*
 * Carries one day's game from restored guesses to counted result. A skip or a judged answer is
 * first appended to the shared game data, then passes through SubmitAnswer, which either ends the
 * game or lets ProgressGame move to the next row, lengthen the snippet and store the day. Loaded
 * feeds stored guesses into the same path without appending them, so a restored screen reaches its
 * state by the same steps as a played one. SetViews has to run before Loaded or any control, and
 * Loaded before a skip or an answer has effect.
 */
#include "game/gamecontroller.h"

#include "common/utilities.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "game/playarea.h"
#include "game/results.h"
#include "game/songsearch.h"
#include "game/songstreamer.h"
#include "saves/dailyprogresssave.h"
#include "saves/playersave.h"
#include "saves/recordssave.h"
#include "saves/saveerror.h"
#include "shell/screencontext.h"

#include <array>
#include <exception>
#include <functional>

namespace game {

QColor GuessColourDefinition::GetColour(GuessStatus guessStatus) const {
    switch (guessStatus) {
        case GuessStatus::Partial:
            return _partialColour;
        case GuessStatus::Wrong:
            return _wrongColour;
        case GuessStatus::Skip:
            return _skippedColour;
        default:
            return _correctColour;
    }
}

QString GuessStatusWords(GuessStatus guessStatus) {
    switch (guessStatus) {
        case GuessStatus::Skip:
            return QStringLiteral("Skipped");
        case GuessStatus::Wrong:
            return QStringLiteral("Wrong");
        case GuessStatus::Partial:
            return QStringLiteral("Partly right, an artist matches");
        // As in GetColour, Correct has no case of its own, so the words and the colour agree for
        // every value.
        default:
            return QStringLiteral("Correct");
    }
}

// The row keeps the pointers it is given, so the colour definition must outlive it.
Guess::Guess(engine::ui::Image* image, engine::ui::Label* text, const GuessColourDefinition* colours)
    : _image(image), _text(text), _colours(colours) {
    Q_ASSERT(_image && _text && _colours);
}

void Guess::SetGuess(const QString& guess, GuessStatus guessStatus) {
    _text->SetText(guess);
    _text->GetElement()->SetActive(true);
    _image->SetColor(_colours->GetColour(guessStatus));
    _image->GetElement()->SetActive(true);
    // The text and colour above are applied on every call; only the notification is held back when
    // the outcome is the same as before.
    if (_status == guessStatus) return;
    _status = guessStatus;
    emit statusChanged();
}

GameController::GameController(const Layout& layout, const GuessColourDefinition* colours,
                               shell::ScreenContext& context)
    : _titleText(layout.titleText),
      _guessHolder(layout.guessHolder),
      _inputHolder(layout.inputHolder),
      _guesses(layout.guesses),
      _skipButton(layout.skipButton),
      _playAgainButton(layout.playAgainButton),
      _backButton(layout.backButton),
      _durations(layout.durations),
      _guessColourDefinition(colours),
      _context(context) {
    Q_ASSERT(_titleText && _guessHolder && _inputHolder && _skipButton && _playAgainButton && _backButton &&
             _guessColourDefinition);
    QList<QObject*> rows;
    for (Guess* guess : _guesses) rows.append(guess);
    _guessRows.Reset(rows);
    // The handlers capture this, so their subscriptions are held in _clicks, a member of the
    // controller.
    _clicks.push_back(_skipButton->OnClicked.Subscribe([this] { SkipAndAdd(); }));
    _clicks.push_back(_backButton->OnClicked.Subscribe([this] { ReturnToMenu(); }));
}

// Call once: each call adds another set of subscriptions, and a second would make one click on
// play again run PlayAgain twice. These handlers are connected here and not in the constructor
// because they need the streamer and the play area.
void GameController::SetViews(const Views& views) {
    Q_ASSERT(views.songStreamer && views.songSearch && views.resultsHolder && views.playArea);
    _songStreamer = views.songStreamer;
    _songSearch = views.songSearch;
    _resultsHolder = views.resultsHolder;
    _playArea = views.playArea;
    _clicks.push_back(_playAgainButton->OnClicked.Subscribe([this] { _songStreamer->PlayAgain(); }));
    _clicks.push_back(
        _songStreamer->OnPlayingChanged.Subscribe([this](bool playing) { _playArea->Follow(playing); }));
    _clicks.push_back(_songStreamer->OnSilent.Subscribe([this] { _playArea->ShowSilentNotice(); }));
}

const AudioStatus& GameController::GetAudioStatus() const {
    return _songStreamer->GetAudioStatus();
}

QList<MusicData::Track> GameController::SearchTracks(const QString& input, int limit) const {
    return _songStreamer->SearchTracks(input, limit);
}

void GameController::UpdateAlbumArt(const engine::ui::Sprite& sprite) {
    _resultsHolder->PopulateAlbumArt(sprite);
}

// Reads _gameData without a check, so Loaded must have run. With no track selected the results get
// a default Track instead of failing.
void GameController::PopulateResultsScreen(bool won) {
    _resultsHolder->PopulateResults(won, _gameData->GuessDatas,
                                    _songStreamer->SelectedTrack().value_or(MusicData::Track{}),
                                    _songStreamer->AlbumSprite());
}

// Tells whether the date is still the one on which Loaded ran. A game opened at 23:55 and ended at
// 00:05 fails this test, so its guesses are not written into the new day's progress, while its
// record and the player's counters are still updated.
bool GameController::StillStartDay() const {
    return _startDate == engine::Clock::Today();
}

void GameController::Play() {
    // Before the screen has loaded there is no game to store, and the streamer would refuse anyway.
    if (!_gameData) return;
    _context.RegisterGameStart();
    _context.DailyProgress().Update(_context.GetNavigator().PlaylistId(), _gameData);
    _songStreamer->Play();
}

void GameController::SkipAndAdd() {
    if (_over || !_gameData) return;
    // Appended before SubmitAnswer, because that call stores _gameData and would otherwise write
    // the day without this guess.
    _gameData->GuessDatas.append(Saves::GuessData(QStringLiteral("-"), GuessStatus::Skip));
    SubmitAnswer(GuessStatus::Skip);
}

void GameController::SubmitAndAddAnswer() {
    if (_over || !_gameData) return;
    const std::optional<MusicData::Track>& selection = _songSearch->CurrentlySelected();
    if (!selection) return;
    const MusicData::Track answer = _songStreamer->SelectedTrack().value_or(MusicData::Track{});
    // Debug: the line names the answer.
    if (selection->id != answer.id)
        engine::Log::Debug(selection->id + QStringLiteral(" - ") + answer.id, lcGame());
    // Judged and appended while the selection is still in place: SubmitAnswer leads to
    // ProgressGame, which resets the search input.
    const GuessStatus verdict = Judge(*selection, answer);
    _gameData->GuessDatas.append(Saves::GuessData(selection->id, verdict));
    SubmitAnswer(verdict);
}

void GameController::ReturnToMenu() {
    _songStreamer->Stop();
    _context.GetNavigator().LoadMenu();
}

void GameController::Loaded() {
    const QString playlistId = _context.GetNavigator().PlaylistId();
    _titleText->SetText(_context.GetNavigator().PlaylistName());
    Saves::DailyProgressSave& progress = _context.DailyProgress();
    _gameData = progress.GetGame(playlistId);
    _startDate = engine::Clock::Today();
    // An empty SongId marks a game with no song recorded yet. It takes the streamer's current
    // track, or stays empty when there is none, and is not written at this point; a game that
    // already has its song is stored again at once.
    if (_gameData->SongId.isEmpty()) {
        _gameData->SongId = _songStreamer->SelectedTrack() ? _songStreamer->SelectedTrack()->id : QString();
    } else {
        progress.Update(playlistId, _gameData);
    }
    _context.SendEvent(QStringLiteral("playlistStarted"),
                       {{QStringLiteral("playlistId"), playlistId},
                        {QStringLiteral("songId"), _gameData->SongId},
                        {QStringLiteral("guesses"), static_cast<int>(_gameData->GuessDatas.size())},
                        {QStringLiteral("plays"), _gameData->Plays}});
    // Replayed from a copy: a finished replay writes the game, which must not change the list being walked.
    const QList<Saves::GuessData> stored = _gameData->GuessDatas;
    for (const Saves::GuessData& guess : stored) {
        // A correct guess or a filled last row ends the game, and entries after it must not
        // advance the count further.
        if (_over) break;
        if (guess.Status == GuessStatus::Wrong || guess.Status == GuessStatus::Partial) {
            // SubmitAnswer takes the row's text from the search's selection, so the stored track
            // is selected again first. A skip needs no track, and a correct guess fills no row.
            if (std::optional<MusicData::Track> track = _songStreamer->SearchById(guess.Id))
                _songSearch->SetCurrentlySelected(std::move(track));
        }
        SubmitAnswer(guess.Status);
    }
    _context.GetNavigator().LoadingComplete();
}

// A correct answer goes straight to GameOver, leaving its row unfilled and _currentGuess as it
// was; a skip or miss fills the current row and then advances.
void GameController::SubmitAnswer(GuessStatus guessStatus) {
    if (guessStatus == GuessStatus::Correct) {
        GameOver(true);
        return;
    }
    QString text = QStringLiteral("Skipped");
    if (guessStatus != GuessStatus::Skip) {
        const std::optional<MusicData::Track>& selection = _songSearch->CurrentlySelected();
        // A restored guess whose track left the playlist, with nothing picked before it: its id stands in.
        text = selection ? selection->ToString() : QString();
    }
    if (_currentGuess < _guesses.size()) _guesses[_currentGuess]->SetGuess(text, guessStatus);
    ProgressGame();
}

void GameController::ProgressGame() {
    _context.RegisterGameStart();
    ++_currentGuess;
    emit currentGuessChanged();
    _songSearch->ResetInput();
    // The index is already advanced, so the first miss reads entry 1, the second guess's length.
    // Past the end of the list the previous length stays.
    if (_currentGuess < _durations.size()) {
        _songStreamer->SetDuration(_durations[_currentGuess]);
        _playArea->SetValue(_durations[_currentGuess]);
    }
    // Returns before the store below, so the last guess is written by GameOver together with
    // Complete and not ahead of it.
    if (_currentGuess >= _guesses.size()) {
        GameOver(false);
        return;
    }
    if (StillStartDay()) _context.DailyProgress().Update(_context.GetNavigator().PlaylistId(), _gameData);
}

void GameController::GameOver(bool won) {
    // Set first, so that later skips and answers are refused and Loaded's replay stops.
    _over = true;
    _songStreamer->PlayIfNotPlaying();
    engine::Log::Info(won ? QStringLiteral("You won!") : QStringLiteral("You lost!"), lcGame());
    _songStreamer->SetDuration(MAX_DURATION);
    _playArea->SetMaxValue(MAX_DURATION);
    _playArea->DisableSkip();
    _guessHolder->SetActive(false);
    _inputHolder->SetActive(false);
    _resultsHolder->GetElement()->SetActive(true);
    _playAgainButton->GetElement()->SetActive(true);
    PopulateResultsScreen(won);

    const QString playlistId = _context.GetNavigator().PlaylistId();
    // A finished game opened again shows its results but sends no completion event and touches no
    // counter.
    if (_gameData->Complete) {
        if (StillStartDay()) _context.DailyProgress().Update(playlistId, _gameData);
        return;
    }
    // The day's game, stored with its last guess and Complete, is the one write that decides that the game
    // was counted: a restart after it counts nothing again; one after its failure finds the game as it was
    // before this guess, and nothing counted.
    _gameData->Complete = true;
    if (StillStartDay()) {
        try {
            _context.DailyProgress().Update(playlistId, _gameData);
        } catch (...) {
            // Opened again in this run, the game ends again and is counted then.
            _gameData->Complete = false;
            throw;
        }
    }
    // Reached only when the store above succeeded or the day has changed, since a failed store has
    // already left by its throw.
    _context.SendEvent(QStringLiteral("playlistComplete"), {{QStringLiteral("playlistId"), playlistId},
                                                            {QStringLiteral("songId"), _gameData->SongId},
                                                            {QStringLiteral("won"), won},
                                                            {QStringLiteral("guesses"), _currentGuess},
                                                            {QStringLiteral("plays"), _gameData->Plays}});
    // A counter whose write fails loses this count (counted at most once, never twice) and the others are
    // still written; the first failure is thrown once all have been tried, any later one logged.
    std::exception_ptr failure;
    // Only a SaveError is held back; another kind of exception leaves at once and skips the
    // remaining counters.
    auto count = [&failure](const std::function<void()>& write) {
        try {
            write();
        } catch (const Saves::SaveError& error) {
            if (failure) {
                engine::Log::Error(QString::fromUtf8(error.what()), lcGame());
            } else {
                failure = std::current_exception();
            }
        }
    };
    // _currentGuess is the number of misses and skips before the end: a win on the third guess
    // records 2, and a loss with six rows records 6.
    const Saves::RecordData record(_currentGuess);
    count([&] { _context.Records().Update(playlistId, record); });
    count([this] { _context.Player().UpdateGamesFinished(); });
    if (won) {
        // Dated by the day the game was opened, so a win after midnight counts towards that day's
        // streak.
        count([this] { _context.Player().UpdateStreak(Saves::LocalDateTime::Midnight(_startDate)); });
    }
    if (StillStartDay()) count([this, &record] { _context.DailyProgress().Update(record); });
    // The open views that show these counters (the results' statistics) redraw with this game in them.
    _context.OnUIRefresh.Raise();
    // Thrown last, so the views have been refreshed even when a counter could not be written.
    if (failure) std::rethrow_exception(failure);
}

// The same title with matching artists counts as correct even under another id. This is tested
// before the partial match, which looks at artists alone: for an answer by "A, B", a different
// title by "B & C" shares the piece "B" and is Partial.
GuessStatus GameController::Judge(const MusicData::Track& selection, const MusicData::Track& answer) {
    const QStringList selectionArtists = selection.artists.value_or(QStringList{});
    const QStringList answerArtists = answer.artists.value_or(QStringList{});
    if (selection.id == answer.id ||
        (selection.name == answer.name && Utilities::MatchArtists(selectionArtists, answerArtists)))
        return GuessStatus::Correct;
    if (CompareArtists(selectionArtists, answerArtists)) return GuessStatus::Partial;
    return GuessStatus::Wrong;
}

namespace {

// Every entry split at every separator, empty pieces dropped, the rest trimmed.
QStringList Pieces(const QStringList& artists) {
    static const std::array<QString, 6> separators = {QStringLiteral(","),   QStringLiteral("&"),
                                                      QStringLiteral("and"), QStringLiteral("/"),
                                                      QStringLiteral(";"),   QStringLiteral("|")};
    QStringList pieces;
    for (const QString& entry : artists) {
        QStringList parts{entry};
        // Each separator cuts the pieces left by the one before: "X, Y & Z" becomes "X" and " Y &
        // Z", then "X", " Y " and " Z", which are trimmed below.
        for (const QString& separator : separators) {
            QStringList split;
            for (const QString& part : parts) split.append(part.split(separator, Qt::KeepEmptyParts));
            parts = std::move(split);
        }
        for (const QString& part : parts) {
            if (!part.isEmpty()) pieces.append(part.trimmed());
        }
    }
    return pieces;
}

}  // namespace

// The comparison is exact and case-sensitive. An empty list on either side gives false, so a track
// without artists is never a partial match.
bool GameController::CompareArtists(const QStringList& artists1, const QStringList& artists2) {
    const QStringList pieces1 = Pieces(artists1);
    const QStringList pieces2 = Pieces(artists2);
    for (const QString& piece : pieces1) {
        if (pieces2.contains(piece)) return true;
    }
    return false;
}

}  // namespace game
