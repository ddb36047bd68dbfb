/*
 * Fills the statistics labels and bars from the save stores. OnEnable and, while the view is
 * enabled, OnUIRefresh call the virtual UpdateStats, which picks a record and a title and hands
 * them to UpdateUI, so TodaysStats changes only the source and keeps the drawing. The percentage
 * goes through integer tenths, which keeps the C locale out of its rounding and its separator.
 * StreakWindow stands apart: it reads the player's save once per enabling and doesn't listen for
 * refreshes.
 */
#include "shell/stats.h"

#include "saves/dailyprogresssave.h"
#include "saves/playersave.h"
#include "saves/recordssave.h"
#include "shell/screencontext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <numeric>

namespace shell {
namespace {

const QString ALL_TIME = QStringLiteral("All time");
const QString TODAYS_STATS = QStringLiteral("Today's Stats");

// The percentage in tenths, rounded as its seven-significant-digit decimal form is, half away from zero.
qint64 Tenths(float percentage) {
    // Locale-free, unlike printf: the app's C locale may write a decimal comma.
    std::array<char, 32> text{};
    // Precision 6 writes one digit, the point and six more digits. The fixed offsets below rely on
    // a finite value that isn't negative: a minus sign would move them all by one.
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), percentage, std::chars_format::scientific, 6);
    if (error != std::errc()) return 0;
    // "d.dddddde±x": seven digits and a power of ten.
    qint64 digits = text[0] - '0';
    for (int i = 2; i < 8; ++i) digits = digits * 10 + (text[i] - '0');
    // Offset 9 is the exponent's sign. to_chars writes no terminating zero; the zero-filled array
    // supplies the one atoi stops at.
    const int exponent = std::atoi(text.data() + 9);
    // digits × 10^(exponent - 6) is the value; tenths are digits × 10^(exponent - 5).
    int shift = 5 - exponent;
    if (shift <= 0) {
        for (; shift < 0; ++shift) digits *= 10;
        return digits;
    }
    // Below a thousandth of a tenth: nothing left to round up from.
    if (shift > 7) return 0;
    qint64 divisor = 1;
    for (int i = 0; i < shift; ++i) divisor *= 10;
    // For 2 games won of 3, 66.66667 gives digits 6666667 and exponent 1, so shift is 4 and
    // (6666667 + 5000) / 10000 is 667, shown as 66.7.
    return (digits + divisor / 2) / divisor;
}

}  // namespace

Stats::Stats(const Layout& layout, ScreenContext& context)
    : _context(context),
      _titleText(layout.titleText),
      _gamesPlayedText(layout.gamesPlayedText),
      _gamesWonText(layout.gamesWonText),
      _winPercentageText(layout.winPercentageText),
      _bars(layout.bars),
      _locale(layout.locale) {
    Q_ASSERT(_gamesPlayedText && _gamesWonText && _winPercentageText);
    // UpdateUI indexes the bars by counter, so a shorter list would be read past its end.
    Q_ASSERT(_bars.size() == Saves::RecordData::COUNTERS);
    QList<QObject*> bars;
    for (engine::ui::Label* bar : _bars) bars.append(bar);
    _barModel.Reset(bars);
}

// Drawing first catches up on refreshes missed while disabled.
void Stats::OnEnable() {
    UpdateStats();
    _refresh = _context.OnUIRefresh.Subscribe([this] { UpdateStats(); });
}

void Stats::OnDisable() {
    _refresh = {};
}

void Stats::UpdateStats() {
    const MusicData::PlaylistPtr playlist = _context.GetNavigator().Playlist();
    // An empty id counts as no playlist. The records are merged into a local one, which leaves the
    // stored ones unchanged.
    if (!playlist || playlist->id.isEmpty()) {
        Saves::RecordData all;
        for (const auto& [id, record] : _context.Records().Get()) all.Update(record);
        UpdateUI(ALL_TIME, all);
        return;
    }
    UpdateUI(playlist->name, _context.Records().GetRecord(playlist->id));
}

// Counters 1, 2, 4, 3, 0, 0 and 2 losses give 12 played, 10 won and 83.3%, and the bars reach
// 0.25, 0.5, 1, 0.75, 0, 0 and 0.5.
void Stats::UpdateUI(const QString& title, const Saves::RecordData& record) {
    const auto& r = record.Results;
    const int played = std::accumulate(r.begin(), r.end(), 0);
    const int won = played - r[Saves::RecordData::LOSS];
    const int top = *std::max_element(r.begin(), r.end());
    if (_titleText) _titleText->SetText(title);
    _gamesPlayedText->SetText(QString::number(played));
    _gamesWonText->SetText(QString::number(won));
    _winPercentageText->SetText(WinPercentageText(won, played, _locale));
    for (int i = 0; i < Saves::RecordData::COUNTERS; ++i) {
        engine::ui::Label* bar = _bars[i];
        engine::Element* element = bar->GetElement();
        // With nothing played top is 0 too, and the division would make the anchor NaN.
        const double fraction = played > 0 ? static_cast<double>(r[i]) / top : 0.0;
        element->SetAnchorMax(QPointF(element->GetAnchorMax().x(), fraction));
        bar->SetText(QString::number(r[i]));
    }
}

QString Stats::WinPercentageText(int won, int played, const QLocale& locale) {
    const float percentage =
        played > 0 ? static_cast<float>(won) / static_cast<float>(played) * 100.0F : 0.0F;
    const qint64 tenths = Tenths(percentage);
    return QString::number(tenths / 10) + locale.decimalPoint() + QString::number(tenths % 10) +
           QLatin1Char('%');
}

TodaysStats::TodaysStats(const Layout& layout, ScreenContext& context)
    : Stats(layout.stats, context),
      _transitionTime(layout.transitionTime),
      _todaysStatsContainer(layout.todaysStatsContainer),
      _expandedContainer(layout.expandedContainer),
      _dropdownArrow(layout.dropdownArrow),
      _headerButton(layout.headerButton) {
    Q_ASSERT(_todaysStatsContainer && _expandedContainer && _dropdownArrow && _headerButton);
    _click = _headerButton->OnClicked.Subscribe([this] { ToggleExpand(); });
}

void TodaysStats::UpdateStats() {
    // Get() runs the day check: after midnight the day's record is a fresh one.
    UpdateUI(TODAYS_STATS, _context.DailyProgress().Get().RecordData);
}

void TodaysStats::ToggleExpand() {
    _expanded = !_expanded;
    // Open, close and open again within one transition: a completion from the first opening holds
    // 1 while _toggles is 3, so it can't show the chart early, although _expanded is true.
    const int toggle = ++_toggles;
    emit expandedChanged();
    if (!_expanded) _expandedContainer->SetActive(false);
    const QVector3D arrow = _dropdownArrow->GetScale();
    _dropdownArrow->TweenScale(QVector3D(arrow.x(), _expanded ? -1 : 1, arrow.z()), _transitionTime);
    engine::TweenOptions options;
    options.onComplete = [this, toggle] {
        if (_expanded && toggle == _toggles) _expandedContainer->SetActive(true);
    };
    _todaysStatsContainer->TweenPreferredSize(
        QSizeF(_todaysStatsContainer->GetPreferredWidth(), _expanded ? EXPANDED_HEIGHT : COLLAPSED_HEIGHT),
        _transitionTime, options);
}

StreakWindow::StreakWindow(engine::ui::Label* currentText, engine::ui::Label* bestText,
                           ScreenContext& context)
    : _currentText(currentText), _bestText(bestText), _context(context) {
    Q_ASSERT(_currentText && _bestText);
}

void StreakWindow::OnEnable() {
    const Saves::PlayerData& player = _context.Player().Get();
    _currentText->SetText(QString::number(player.StreakCurrent));
    _bestText->SetText(QString::number(player.StreakBest));
}

}  // namespace shell
