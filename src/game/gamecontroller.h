#pragma once

#include "common/guessstatus.h"
#include "common/musicdata.h"
#include "engine/behaviour.h"
#include "engine/objectlistmodel.h"
#include "engine/singleton.h"
#include "engine/ui/components.h"
#include "engine/ui/sprite.h"
#include "game/audio.h"
#include "saves/dailyprogressdata.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDate>

#include <optional>

namespace shell {
class ScreenContext;
}

namespace game {

class PlayArea;
class Results;
class SongSearch;
class SongStreamer;

// The four feedback colours.
class GuessColourDefinition {
public:
    GuessColourDefinition(QColor skipped, QColor wrong, QColor partial, QColor correct)
        : _skippedColour(skipped), _wrongColour(wrong), _partialColour(partial), _correctColour(correct) {}

    QColor SkippedColour() const { return _skippedColour; }
    QColor WrongColour() const { return _wrongColour; }
    QColor PartialColour() const { return _partialColour; }
    QColor CorrectColour() const { return _correctColour; }
    // Correct, and any value that is not one of the other three, gives the correct colour.
    QColor GetColour(GuessStatus guessStatus) const;

private:
    QColor _skippedColour;
    QColor _wrongColour;
    QColor _partialColour;
    QColor _correctColour;
};

// A guess's outcome in words, for those who cannot tell the colours apart or do not see them.
QString GuessStatusWords(GuessStatus guessStatus);

// One guess row: a feedback colour and the guess's text, both hidden until the guess is made.
class Guess : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the game screen's builder")
    Q_PROPERTY(engine::ui::Image* image MEMBER _image CONSTANT)
    Q_PROPERTY(engine::ui::Label* text MEMBER _text CONSTANT)
    // The outcome as a GuessStatus value (the row's symbol) and in words; -1 and empty until the guess is
    // made.
    Q_PROPERTY(int status READ Status NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ StatusText NOTIFY statusChanged)

public:
    Guess(engine::ui::Image* image, engine::ui::Label* text, const GuessColourDefinition* colours);

    void SetGuess(const QString& guess, GuessStatus guessStatus);
    int Status() const { return _status ? static_cast<int>(*_status) : -1; }
    QString StatusText() const { return _status ? GuessStatusWords(*_status) : QString(); }

signals:
    void statusChanged();

private:
    engine::ui::Image* _image;
    engine::ui::Label* _text;
    const GuessColourDefinition* _colours;
    std::optional<GuessStatus> _status;
};

// Runs one game of the day: restores today's guesses, takes skips and answers, judges them, lengthens the
// snippet after each skip or miss, ends the game and counts it once. The only writer of the day's game
// while the game screen is open.
class GameController : public engine::Singleton<GameController> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the game screen's builder")
    Q_PROPERTY(engine::ui::Label* titleText MEMBER _titleText CONSTANT)
    Q_PROPERTY(engine::Element* guessHolder MEMBER _guessHolder CONSTANT)
    Q_PROPERTY(engine::Element* inputHolder MEMBER _inputHolder CONSTANT)
    Q_PROPERTY(engine::ObjectListModel* guesses READ GuessRows CONSTANT)
    Q_PROPERTY(engine::ui::Button* skipButton MEMBER _skipButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* playAgainButton MEMBER _playAgainButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* backButton MEMBER _backButton CONSTANT)
    Q_PROPERTY(int currentGuess READ CurrentGuess NOTIFY currentGuessChanged)

public:
    static constexpr double MAX_DURATION = 30.0;
    static constexpr int GUESS_COUNT = 6;

    struct Layout {
        engine::ui::Label* titleText = nullptr;
        engine::Element* guessHolder = nullptr;
        engine::Element* inputHolder = nullptr;
        QList<Guess*> guesses;
        engine::ui::Button* skipButton = nullptr;
        engine::ui::Button* playAgainButton = nullptr;
        engine::ui::Button* backButton = nullptr;
        QList<double> durations;
    };
    // The screen's other views, made before the controller is wired to them.
    struct Views {
        SongStreamer* songStreamer = nullptr;
        SongSearch* songSearch = nullptr;
        Results* resultsHolder = nullptr;
        PlayArea* playArea = nullptr;
    };

    GameController(const Layout& layout, const GuessColourDefinition* colours, shell::ScreenContext& context);
    void SetViews(const Views& views);

    // The screen's controls.
    void Play();
    void SkipAndAdd();
    void SubmitAndAddAnswer();
    void ReturnToMenu();

    // From the other views.
    void Loaded();
    const AudioStatus& GetAudioStatus() const;
    QList<MusicData::Track> SearchTracks(const QString& input, int limit) const;
    QColor GetGuessColour(GuessStatus guessStatus) const {
        return _guessColourDefinition->GetColour(guessStatus);
    }
    void UpdateAlbumArt(const engine::ui::Sprite& sprite);
    void PopulateResultsScreen(bool won);

    // The judging of a picked answer against today's track.
    static GuessStatus Judge(const MusicData::Track& selection, const MusicData::Track& answer);
    // True when any piece of an entry of one list, split at ",", "&", "and", "/", ";", "|" and trimmed,
    // equals a piece of an entry of the other.
    static bool CompareArtists(const QStringList& artists1, const QStringList& artists2);

    engine::ObjectListModel* GuessRows() { return &_guessRows; }
    int CurrentGuess() const { return _currentGuess; }
    const Saves::GameDataPtr& GameData() const { return _gameData; }
    bool IsOver() const { return _over; }

signals:
    void currentGuessChanged();

private:
    void SubmitAnswer(GuessStatus guessStatus);
    void ProgressGame();
    void GameOver(bool won);
    bool StillStartDay() const;

    engine::ui::Label* _titleText;
    engine::Element* _guessHolder;
    engine::Element* _inputHolder;
    QList<Guess*> _guesses;
    engine::ui::Button* _skipButton;
    engine::ui::Button* _playAgainButton;
    engine::ui::Button* _backButton;
    QList<double> _durations;
    const GuessColourDefinition* _guessColourDefinition;
    shell::ScreenContext& _context;
    SongStreamer* _songStreamer = nullptr;
    SongSearch* _songSearch = nullptr;
    Results* _resultsHolder = nullptr;
    PlayArea* _playArea = nullptr;
    int _currentGuess = 0;
    Saves::GameDataPtr _gameData;
    QDate _startDate;
    bool _over = false;
    engine::ObjectListModel _guessRows;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace game
