/*
 * Pages through a fixed set of elements by keeping exactly one of them active. Back and next
 * clicks, and the hide hook, go to ShowPage, which sets the elements and buttons and signals only
 * a real change. The play click instead goes through the shared context, storing the seen state
 * before it closes the window.
 */
#include "shell/howtoplay.h"

#include "saves/playersave.h"
#include "shell/screencontext.h"

#include <algorithm>

namespace shell {

HowToPlay::HowToPlay(const Layout& layout, ScreenContext& context)
    : _pages(layout.pages),
      _backButton(layout.backButton),
      _nextButton(layout.nextButton),
      _playButton(layout.playButton),
      _context(context) {
    Q_ASSERT(std::all_of(_pages.begin(), _pages.end(), [](const engine::Element* page) { return page; }) &&
             _backButton && _nextButton && _playButton);
    _clicks.push_back(_backButton->OnClicked.Subscribe([this] { ShowPage(_page - 1); }));
    _clicks.push_back(_nextButton->OnClicked.Subscribe([this] { ShowPage(_page + 1); }));
    _clicks.push_back(_playButton->OnClicked.Subscribe([this] {
        SetSeen();
        _context.GetDialogs().ShowWindow(windows::HOW_TO_PLAY, false);
    }));
    ShowPage(0);
}

void HowToPlay::SetSeen() {
    _context.Player().UpdateSeenHowToPlay();
}

void HowToPlay::ShowPage(int index) {
    // Clamping lets the click handlers pass _page - 1 or _page + 1 unchecked: next on page 3 asks
    // for 4 and stays on 3.
    index = std::clamp(index, 0, PAGE_COUNT - 1);
    for (int i = 0; i < PAGE_COUNT; ++i) _pages[static_cast<std::size_t>(i)]->SetActive(i == index);
    _backButton->GetElement()->SetActive(index > 0);
    _nextButton->GetElement()->SetActive(index < PAGE_COUNT - 1);
    _playButton->GetElement()->SetActive(index == PAGE_COUNT - 1);
    if (_page == index) return;
    _page = index;
    emit pageChanged();
}

void HowToPlay::OnDisable() {
    // Opened again, it starts from the first page.
    ShowPage(0);
}

}  // namespace shell
