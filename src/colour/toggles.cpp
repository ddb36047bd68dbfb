/*
 * Animates two controls from a state handed in by the caller, using element tweens whose duration
 * drops to 0 when a snap is asked for. The switch measures its knob once and then moves it between
 * mirrored positions, while the favourite button chains two tweens.
 */
#include "colour/toggles.h"

#include <cmath>

namespace colour {

ToggleButton::ToggleButton(const Layout& layout)
    : _toggleHandle(layout.toggleHandle),
      _fill(layout.fill),
      _gradient(layout.gradient),
      _startEnabled(layout.startEnabled),
      _transitionTime(layout.transitionTime) {
    Q_ASSERT(_toggleHandle && _fill && _gradient);
}

void ToggleButton::Awake() {
    // A Transition made before Awake has already set the state, so the starting one must not
    // override it.
    if (!_isSetup) Transition(_startEnabled, true);
}

void ToggleButton::Transition(bool active, bool snap) {
    if (!_isSetup) {
        // The knob's laid-out distance from the centre, whichever side it was put on.
        _handleOffset = std::abs(_toggleHandle->GetAnchoredPosition().x());
        _isSetup = true;
    }
    if (_active != active) {
        _active = active;
        emit activeChanged();
    }
    const double duration = snap ? 0.0 : _transitionTime;
    const QPointF position = _toggleHandle->GetAnchoredPosition();
    _toggleHandle->TweenAnchoredPosition(QPointF(active ? _handleOffset : -_handleOffset, position.y()),
                                         duration);
    _fill->TweenAlpha(active ? 1.0 : 0.0, duration);
    _gradient->TweenAlpha(active ? 1.0 : 0.0, duration);
}

FavouriteButton::FavouriteButton(engine::Element* outline, engine::Element* image, double transitionTime)
    : _outline(outline), _image(image), _transitionTime(transitionTime) {
    Q_ASSERT(_outline && _image);
}

void FavouriteButton::Transition(bool active, bool snap) {
    // A repeated state starts no second flip; the first call with false does nothing.
    if (active == _isActive) return;
    _isActive = active;
    const double duration = snap ? 0.0 : _transitionTime;
    engine::Element* closing = active ? _outline : _image;
    engine::Element* opening = active ? _image : _outline;
    // The second half starts when the first ends, so a flip at the default 0.15 lasts 0.3 seconds.
    closing->TweenScaleX(0.0, duration,
                         {.onComplete = [opening, duration] { opening->TweenScaleX(1.0, duration); }});
}

}  // namespace colour
