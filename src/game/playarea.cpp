/*
 * Draws the play bar and its labels from the controller's audio status and passes clicks on the
 * play button to the controller. Refresh is the one place that moves the bar, swaps the two icons
 * and writes the current time. Start calls it once, and the Following routine calls it frame by
 * frame while a snippet plays. SetValue and SetMaxValue are the way in for the limit and the bar's
 * length.
 */
#include "game/playarea.h"

#include "game/gamecontroller.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace game {

PlayArea::PlayArea(const Layout& layout, GameController* controller)
    : _playBar(layout.playBar),
      _skipBar(layout.skipBar),
      _currentTimeText(layout.currentTimeText),
      _endTimeText(layout.endTimeText),
      _playIcon(layout.playIcon),
      _playingIcon(layout.playingIcon),
      _dividers(layout.dividers),
      _playButton(layout.playButton),
      _silentNotice(layout.silentNotice),
      _dividerTimes(layout.dividerTimes),
      _controller(controller) {
    Q_ASSERT(_playBar && _skipBar && _currentTimeText && _endTimeText && _playIcon && _playingIcon &&
             _dividers && _playButton && _silentNotice && _controller);
    _clicked = _playButton->OnClicked.Subscribe([this] { Play(); });
    _endTimeText->SetText(FormatTime(_playBar->GetMaxValue()));
}

void PlayArea::Play() {
    _controller->Play();
}

void PlayArea::SetValue(double value) {
    _skipBar->SetValue(value);
}

void PlayArea::SetMaxValue(double maxValue) {
    _playBar->SetMaxValue(maxValue);
    _skipBar->SetMaxValue(maxValue);
    _endTimeText->SetText(FormatTime(maxValue));
}

void PlayArea::DisableSkip() {
    _dividers->SetActive(false);
    _skipBar->GetElement()->SetActive(false);
}

void PlayArea::ShowSilentNotice() {
    _silentNotice->SetText(QStringLiteral("No sound: the snippet plays silently"));
    _silentNotice->GetElement()->SetActive(true);
    StartRoutine(HideSilentNotice());
}

engine::Routine<> PlayArea::HideSilentNotice() {
    co_await engine::WaitSeconds(SILENT_NOTICE_SECONDS);
    _silentNotice->GetElement()->SetActive(false);
}

QString PlayArea::FormatTime(double seconds) {
    // Rounds to whole milliseconds before cutting to seconds, so 1.9999 s becomes 2000 ms and
    // shows "0:02", while 1.9 s stays at "0:01". Negative input counts as 0.
    const auto milliseconds = static_cast<qint64>(std::llround(std::max(0.0, seconds) * 1000.0));
    const qint64 minutes = milliseconds / 60000 % 60;
    const qint64 wholeSeconds = milliseconds / 1000 % 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(wholeSeconds, 2, 10, QLatin1Char('0'));
}

void PlayArea::Start() {
    Refresh();
}

void PlayArea::Follow(bool playing) {
    _follow = playing;
    // A routine that is still running picks up the new _follow by itself; starting a second would
    // refresh twice a frame.
    if (playing && !_following.IsRunning()) _following = StartRoutine(Following());
}

engine::Routine<> PlayArea::Following() {
    Refresh();
    // _follow is tested as well because a snippet paused for lost focus keeps IsPlaying true.
    // Refresh comes after the wait, so the pass that ends the loop has already drawn the final
    // state.
    while (_follow && _controller->GetAudioStatus().IsPlaying) {
        co_await engine::NextFrame();
        Refresh();
    }
}

double PlayArea::BarValue(double time) const {
    // The bar lies within the play area, so a pixel of the area's width is at most one of the bar's.
    const double pixels =
        GetElement()->GetScreenRect().width() * (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    const double maxValue = _playBar->GetMaxValue();
    if (pixels <= 0 || maxValue <= 0) return time;
    const double perPixel = maxValue / pixels;
    // With a maximum of 16 s over 400 pixels, a pixel is 0.04 s, so 1.03 s is floored to pixel 25,
    // or 1.00 s. The min keeps floating-point rounding from putting the bar past the real time.
    return std::min(time, std::floor(time / perPixel) * perPixel);
}

void PlayArea::Refresh() {
    // Keeps the address, not a copy, so later changes show up here; the controller must keep
    // returning the same object.
    if (!_audioStatus) _audioStatus = &_controller->GetAudioStatus();
    const double time = _audioStatus->CurrentTime();
    _playBar->SetValue(BarValue(time));
    _playIcon->SetActive(!_audioStatus->IsPlaying);
    _playingIcon->SetActive(_audioStatus->IsPlaying);
    _currentTimeText->SetText(FormatTime(time));
}

}  // namespace game
