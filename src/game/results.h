#pragma once

#include "colour/toggles.h"
#include "common/musicdata.h"
#include "engine/behaviour.h"
#include "engine/objectlistmodel.h"
#include "engine/routine.h"
#include "engine/ui/components.h"
#include "engine/ui/sprite.h"
#include "saves/dailyprogressdata.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>

#include <functional>

namespace platform {
class UrlOpener;
}
namespace shell {
class ScreenContext;
}

namespace game {

class GameController;

// The results panel at the end of a game: the track, its artwork, a headline and a feedback line, one pip
// per guess, the track's page, the favourite heart and sharing.
class Results : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the game screen's builder")
    Q_PROPERTY(engine::ui::Label* songText MEMBER _songText CONSTANT)
    Q_PROPERTY(engine::ui::Label* artistText MEMBER _artistText CONSTANT)
    Q_PROPERTY(engine::ui::Image* image MEMBER _image CONSTANT)
    Q_PROPERTY(colour::FavouriteButton* favouriteButton MEMBER _favouriteButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* favouriteToggle MEMBER _favouriteToggle CONSTANT)
    Q_PROPERTY(engine::ui::Label* resultsText MEMBER _resultsText CONSTANT)
    Q_PROPERTY(engine::ui::Label* feedbackText MEMBER _feedbackText CONSTANT)
    Q_PROPERTY(engine::ObjectListModel* pips READ PipRows CONSTANT)
    Q_PROPERTY(engine::ui::Button* openButton MEMBER _openButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* shareButton MEMBER _shareButton CONSTANT)
    Q_PROPERTY(engine::ui::Label* nextTrackText MEMBER _nextTrackText CONSTANT)
    // What the last press of Share or Open track did; noticeShown says it again for the same text.
    Q_PROPERTY(engine::ui::Label* noticeText MEMBER _noticeText CONSTANT)
    Q_PROPERTY(bool won READ Won NOTIFY populated)
    // Per pip, the GuessStatus value of its guess; -1 after the last guess of a won game.
    Q_PROPERTY(QList<int> pipStatuses READ PipStatuses NOTIFY populated)
    // The pips in words.
    Q_PROPERTY(QString pipsText READ PipsText NOTIFY populated)

public:
    struct Layout {
        engine::ui::Label* songText = nullptr;
        engine::ui::Label* artistText = nullptr;
        engine::ui::Image* image = nullptr;
        colour::FavouriteButton* favouriteButton = nullptr;
        engine::ui::Button* favouriteToggle = nullptr;
        engine::ui::Label* resultsText = nullptr;
        engine::ui::Label* feedbackText = nullptr;
        QList<engine::ui::Image*> guessPips;
        engine::ui::Button* openButton = nullptr;
        engine::ui::Button* shareButton = nullptr;
        engine::ui::Label* nextTrackText = nullptr;
        engine::ui::Label* noticeText = nullptr;
        QStringList wonFeedback;
        QStringList lostFeedback;
        QString shareLink;
    };
    struct Services {
        shell::ScreenContext* context = nullptr;
        // An index from 0 to `count` - 1; the system's generator when empty.
        std::function<int(int count)> randomIndex;
    };

    Results(const Layout& layout, Services services, GameController* controller);

    void PopulateResults(bool won, const QList<Saves::GuessData>& guesses, const MusicData::Track& track,
                         const engine::ui::Sprite& albumSprite);
    void PopulateAlbumArt(const engine::ui::Sprite& albumSprite);
    void OpenURL();
    const QList<QObject*>& Pips() const { return _pipRows.Objects(); }
    engine::ObjectListModel* PipRows() { return &_pipRows; }
    void ToggleFavourite();
    void Share();
    // "{playlist}\n{six squares}\nPlay Tunefox now: {link}"
    QString ShareText() const;
    bool Won() const { return _won; }
    QList<int> PipStatuses() const;
    QString PipsText() const;
    // "Next track in HH:MM:SS" for what is left until the next local midnight, seconds rounded up.
    static QString NextTrackText(qint64 millisecondsLeft);

signals:
    void populated();
    void noticeShown();

protected:
    void OnEnable() override;

private:
    void ShowNotice(const QString& text);
    // Redraws the countdown on each second while the panel is shown, asleep in between.
    engine::Routine<> CountDown();

    engine::ui::Label* _songText;
    engine::ui::Label* _artistText;
    engine::ui::Image* _image;
    colour::FavouriteButton* _favouriteButton;
    engine::ui::Button* _favouriteToggle;
    engine::ui::Label* _resultsText;
    engine::ui::Label* _feedbackText;
    QList<engine::ui::Image*> _guessPips;
    engine::ObjectListModel _pipRows;
    engine::ui::Button* _openButton;
    engine::ui::Button* _shareButton;
    engine::ui::Label* _nextTrackText;
    engine::ui::Label* _noticeText;
    QStringList _wonFeedback;
    QStringList _lostFeedback;
    QString _shareLink;
    Services _services;
    GameController* _controller;
    QString _url;
    QList<Saves::GuessData> _guesses;
    bool _won = false;
    // The day of the game shown: its next track comes at the midnight after it.
    QDate _day;
    engine::RoutineHandle _countDown;
    // Keeps the shown artwork's picture alive for QML.
    engine::ui::Sprite _sprite;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace game
