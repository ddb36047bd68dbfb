/*
 * Switches the menu's screens and keeps the underline beneath the current button. A click goes
 * through SwapScreen, which shows one screen, updates the current number and starts a slide.
 * Layout changes go to FollowLayout, which holds back during a slide and is called again when the
 * latest slide ends.
 */
#include "menu/bottombar.h"

#include "engine/errorboundary.h"
#include "shell/screencontext.h"

#include <QEasingCurve>
#include <QPointer>

namespace menu {

BottomBar::BottomBar(const Layout& layout, shell::ScreenContext& context)
    : _screens(layout.screens),
      _buttons(layout.buttons),
      _underline(layout.underline),
      _transitionTime(layout.transitionTime),
      _transitionScaleMultiplier(layout.transitionScaleMultiplier),
      _context(context) {
    Q_ASSERT(_underline);
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        Q_ASSERT(_screens[i] && _buttons[i]);
        // Slots count from 0 and Screen numbers from Main, so slot 2 becomes 3, Search; SlotOf
        // turns it back.
        const int screen = static_cast<int>(i) + Main;
        _clicks.push_back(_buttons[i]->OnClicked.Subscribe([this, screen] { SwapScreen(screen); }));
        connect(_buttons[i]->GetElement(), &engine::Element::layoutChanged, this,
                [this] { engine::Guard("bottom bar layout", this, [this] { FollowLayout(); }); });
    }
    // The menu opens on the home screen.
    for (std::size_t i = 0; i < _screens.size(); ++i) _screens[i]->SetActive(i == 0);
}

// The width each stretch returns to. A swap before this runs would return to the default 1.0.
void BottomBar::Start() {
    _startScale = _underline->GetScale().x();
}

int BottomBar::SlotOf(int screen) {
    switch (screen) {
        case Favourite:
            return 1;
        case Search:
            return 2;
        case Settings:
            return 3;
        default:
            return 0;
    }
}

void BottomBar::SwapScreen(int screen) {
    _context.CheckToday();
    for (engine::Element* element : _screens) element->SetActive(false);
    const int slot = SlotOf(screen);
    _screens[slot]->SetActive(true);
    // Built from the slot, not the argument, so an unknown number such as 9 is recorded as Main.
    if (_current != slot + Main) {
        _current = slot + Main;
        emit currentChanged();
    }
    MoveUnderline(_buttons[slot]->GetElement());
}

// Only x moves. If a second swap starts during the first slide, the first one's completion carries
// an old number and is ignored. The tweens may finish after the bar is gone, hence the QPointer.
void BottomBar::MoveUnderline(engine::Element* button) {
    const int slide = ++_slide;
    _sliding = true;
    const QPointF from = _underline->GetAnchoredPosition();
    const QPointer<BottomBar> self(this);
    _underline->TweenAnchoredPosition(QPointF(button->GetAnchoredPosition().x(), from.y()), _transitionTime,
                                      {.onComplete = [self, slide] {
                                          if (!self || slide != self->_slide) return;
                                          // Must come first, because FollowLayout returns while
                                          // this is set.
                                          self->_sliding = false;
                                          self->FollowLayout();
                                      }});
    // Wider on the way, from whatever width it has now (stretched again by a swap during a swap), and back to
    // its width as laid out.
    const double half = _transitionTime / 2;
    // With the defaults, a scale of 1.0 grows to 1.6 in 0.15 seconds and shrinks back in another
    // 0.15.
    engine::Element* underline = _underline;
    _underline->TweenScaleX(
        _underline->GetScale().x() * _transitionScaleMultiplier, half,
        {.easing = QEasingCurve(QEasingCurve::InSine), .onComplete = [self, underline, half] {
             if (!self) return;
             underline->TweenScaleX(self->_startScale, half, {.easing = QEasingCurve(QEasingCurve::OutSine)});
         }});
}

void BottomBar::FollowLayout() {
    if (_sliding) return;
    const engine::Element* button = _buttons[static_cast<std::size_t>(_current - Main)]->GetElement();
    _underline->SetAnchoredPosition(
        QPointF(button->GetAnchoredPosition().x(), _underline->GetAnchoredPosition().y()));
}

}  // namespace menu
