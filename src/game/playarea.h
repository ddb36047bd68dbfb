#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/routine.h"
#include "engine/ui/components.h"
#include "game/audio.h"

#include <QtQml/qqmlregistration.h>

namespace game {

class GameController;

// The play bar: how far the snippet has played, how long it may play (the filled part up to the limit, with
// marks between the guesses' lengths), the times and the play button.
class PlayArea : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the game screen's builder")
    Q_PROPERTY(engine::ui::Slider* playBar MEMBER _playBar CONSTANT)
    Q_PROPERTY(engine::ui::Slider* skipBar MEMBER _skipBar CONSTANT)
    Q_PROPERTY(engine::ui::Label* currentTimeText MEMBER _currentTimeText CONSTANT)
    Q_PROPERTY(engine::ui::Label* endTimeText MEMBER _endTimeText CONSTANT)
    Q_PROPERTY(engine::Element* playIcon MEMBER _playIcon CONSTANT)
    Q_PROPERTY(engine::Element* playingIcon MEMBER _playingIcon CONSTANT)
    Q_PROPERTY(engine::Element* dividers MEMBER _dividers CONSTANT)
    Q_PROPERTY(engine::ui::Button* playButton MEMBER _playButton CONSTANT)
    // Shown for a while when the snippet plays without sound.
    Q_PROPERTY(engine::ui::Label* silentNotice MEMBER _silentNotice CONSTANT)
    // The marks' places, in seconds along the bar.
    Q_PROPERTY(QList<double> dividerTimes MEMBER _dividerTimes CONSTANT)

public:
    struct Layout {
        engine::ui::Slider* playBar = nullptr;
        engine::ui::Slider* skipBar = nullptr;
        engine::ui::Label* currentTimeText = nullptr;
        engine::ui::Label* endTimeText = nullptr;
        engine::Element* playIcon = nullptr;
        engine::Element* playingIcon = nullptr;
        engine::Element* dividers = nullptr;
        engine::ui::Button* playButton = nullptr;
        engine::ui::Label* silentNotice = nullptr;
        QList<double> dividerTimes;
    };

    static constexpr double SILENT_NOTICE_SECONDS = 8.0;

    PlayArea(const Layout& layout, GameController* controller);

    void Play();
    void SetValue(double value);
    void SetMaxValue(double maxValue);
    void DisableSkip();
    // "No sound: the snippet plays silently", for SILENT_NOTICE_SECONDS.
    void ShowSilentNotice();

    // "m:ss" of the seconds, rounded to the millisecond: 1.9 s is "0:01", 75 s "1:15".
    static QString FormatTime(double seconds);

    // Follows the snippet every frame while it plays, then shows it stopped; false also stops following a
    // snippet that is paused.
    void Follow(bool playing);
    // The play position as the bar shows it: down to a whole device pixel of the drawn bar (the exact time
    // until the bar is drawn). At about 13 to 25 pixels a second, most frames then change nothing on screen
    // and the window renders nothing for them.
    double BarValue(double time) const;

protected:
    void Start() override;

private:
    void Refresh();
    engine::Routine<> Following();
    engine::Routine<> HideSilentNotice();

    engine::ui::Slider* _playBar;
    engine::ui::Slider* _skipBar;
    engine::ui::Label* _currentTimeText;
    engine::ui::Label* _endTimeText;
    engine::Element* _playIcon;
    engine::Element* _playingIcon;
    engine::Element* _dividers;
    engine::ui::Button* _playButton;
    engine::ui::Label* _silentNotice;
    QList<double> _dividerTimes;
    GameController* _controller;
    const AudioStatus* _audioStatus = nullptr;
    engine::RoutineHandle _following;
    bool _follow = false;
    engine::Subscription _clicked;
};

}  // namespace game
