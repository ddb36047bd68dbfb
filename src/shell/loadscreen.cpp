/*
 * Switches the load screen's element on and off and drives its progress bar, which stays hidden
 * after each Show until SetProgress is called.
 */
#include "shell/loadscreen.h"

namespace shell {

LoadScreen::LoadScreen(engine::Element* bar, engine::ui::Image* barFill, engine::ui::Label* barText)
    : _bar(bar), _barFill(barFill), _barText(barText) {
    Q_ASSERT(_bar && _barFill && _barText);
}

void LoadScreen::Show() {
    GetElement()->SetActive(true);
    _bar->SetActive(false);
}

void LoadScreen::Hide() {
    GetElement()->SetActive(false);
}

bool LoadScreen::IsShown() const {
    return GetElement()->IsActiveSelf();
}

void LoadScreen::SetProgress(int current, int max) {
    // A max of zero or less gives an empty bar instead of a division by zero; 3 of 12 gives 0.25.
    _barFill->SetFillAmount(max > 0 ? static_cast<double>(current) / static_cast<double>(max) : 0.0);
    _barText->SetText(QStringLiteral("%1 / %2").arg(current).arg(max));
    _bar->SetActive(true);
}

}  // namespace shell
