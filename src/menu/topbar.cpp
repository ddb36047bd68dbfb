/*
 * Keeps the streak number and its overlay in step with the saved player data, and opens a window
 * from each of two buttons. The clicks are subscribed once, in the constructor, while the refresh
 * subscription lasts only from OnEnable to OnDisable.
 */
#include "menu/topbar.h"

#include "saves/localdatetime.h"
#include "saves/playersave.h"
#include "shell/screencontext.h"

namespace menu {

TopBar::TopBar(const Layout& layout, shell::ScreenContext& context)
    : _streakOverlay(layout.streakOverlay),
      _streakText(layout.streakText),
      _statsButton(layout.statsButton),
      _streakButton(layout.streakButton),
      _context(context) {
    Q_ASSERT(_streakOverlay && _streakText && _statsButton && _streakButton);
    _clicks.push_back(_statsButton->OnClicked.Subscribe([this] { ShowStats(); }));
    _clicks.push_back(_streakButton->OnClicked.Subscribe([this] { ShowStreak(); }));
}

void TopBar::ShowStats() {
    _context.GetDialogs().ShowWindow(shell::windows::STATS, true);
}

void TopBar::ShowStreak() {
    _context.GetDialogs().ShowWindow(shell::windows::STREAK, true);
}

// A previous day of yesterday shows the overlay; once it is today, the overlay goes.
void TopBar::Refresh() {
    const Saves::PlayerData& player = _context.Player().Get();
    // Stored as a local midnight; the date alone decides.
    _streakOverlay->SetActive(player.StreakPreviousDay.Date() != Saves::LocalDateTime::Today().Date());
    _streakText->SetText(QString::number(player.StreakCurrent));
}

void TopBar::OnEnable() {
    // Read the save at once: refreshes raised while the bar was disabled did not reach it.
    Refresh();
    _refresh = _context.OnUIRefresh.Subscribe([this] { Refresh(); });
}

void TopBar::OnDisable() {
    _refresh = {};
}

}  // namespace menu
