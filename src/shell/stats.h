#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/event.h"
#include "engine/objectlistmodel.h"
#include "engine/ui/components.h"
#include "saves/recorddata.h"

#include <QtQml/qqmlregistration.h>
#include <QLocale>

#include <vector>

namespace shell {

class ScreenContext;

// The results of finished games as numbers and a chart: games played and won, the win percentage, and one
// bar per counter of the record (won on guess 1 to 6, then lost), each as high as its share of the tallest
// and with its count written on it. With no current playlist it shows every playlist's results together
// ("All time"), else that playlist's under its name. Redrawn when shown and on every refresh while shown.
class Stats : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built with the screens that show it")
    Q_PROPERTY(engine::ui::Label* titleText MEMBER _titleText CONSTANT)
    Q_PROPERTY(engine::ui::Label* gamesPlayedText MEMBER _gamesPlayedText CONSTANT)
    Q_PROPERTY(engine::ui::Label* gamesWonText MEMBER _gamesWonText CONSTANT)
    Q_PROPERTY(engine::ui::Label* winPercentageText MEMBER _winPercentageText CONSTANT)
    // Of engine::ui::Label, the counters' order: each bar is its label's element, its height fraction the
    // element's upper anchor.
    Q_PROPERTY(engine::ObjectListModel* bars READ Bars CONSTANT)

public:
    struct Layout {
        // May be null: the view then shows no title.
        engine::ui::Label* titleText = nullptr;
        engine::ui::Label* gamesPlayedText = nullptr;
        engine::ui::Label* gamesWonText = nullptr;
        engine::ui::Label* winPercentageText = nullptr;
        // Seven, one per counter; a bar is anchored to its slot and its upper anchor is its height.
        QList<engine::ui::Label*> bars;
        // Whose decimal separator the percentage takes.
        QLocale locale;
    };

    Stats(const Layout& layout, ScreenContext& context);

    // Fills the view from the stores.
    virtual void UpdateStats();
    // Fills the labels and bars from `record` under `title`.
    void UpdateUI(const QString& title, const Saves::RecordData& record);

    // "66.7%": one digit after the separator, from a single-precision percentage rounded as its
    // seven-significant-digit form, half away from zero. 0.0% when nothing was played.
    static QString WinPercentageText(int won, int played, const QLocale& locale);

    engine::ObjectListModel* Bars() { return &_barModel; }
    const QList<engine::ui::Label*>& BarLabels() const { return _bars; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    ScreenContext& _context;

private:
    engine::ui::Label* _titleText;
    engine::ui::Label* _gamesPlayedText;
    engine::ui::Label* _gamesWonText;
    engine::ui::Label* _winPercentageText;
    QList<engine::ui::Label*> _bars;
    engine::ObjectListModel _barModel;
    QLocale _locale;
    engine::Subscription _refresh;
};

// Today's results over every playlist, in a panel whose header expands it to show the chart and collapses it
// again: the panel's height is animated, the arrow flips, the chart shows once the panel has opened and goes
// at once when it closes.
class TodaysStats : public shell::Stats {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built with the statistics window")
    Q_PROPERTY(engine::Element* todaysStatsContainer MEMBER _todaysStatsContainer CONSTANT)
    Q_PROPERTY(engine::Element* expandedContainer MEMBER _expandedContainer CONSTANT)
    Q_PROPERTY(engine::Element* dropdownArrow MEMBER _dropdownArrow CONSTANT)
    Q_PROPERTY(engine::ui::Button* headerButton MEMBER _headerButton CONSTANT)
    Q_PROPERTY(bool expanded READ IsExpanded NOTIFY expandedChanged)
    // The container's preferred heights, in the layout's units: QML scales them to what it draws.
    Q_PROPERTY(double collapsedHeight READ CollapsedHeight CONSTANT)
    Q_PROPERTY(double expandedHeight READ ExpandedHeight CONSTANT)

public:
    static constexpr double COLLAPSED_HEIGHT = 200;
    static constexpr double EXPANDED_HEIGHT = 500;
    static constexpr double DEFAULT_TRANSITION_TIME = 0.2;

    struct Layout {
        Stats::Layout stats;
        // Seconds.
        double transitionTime = DEFAULT_TRANSITION_TIME;
        engine::Element* todaysStatsContainer = nullptr;
        engine::Element* expandedContainer = nullptr;
        engine::Element* dropdownArrow = nullptr;
        engine::ui::Button* headerButton = nullptr;
    };

    TodaysStats(const Layout& layout, ScreenContext& context);

    void UpdateStats() override;
    void ToggleExpand();

    bool IsExpanded() const { return _expanded; }
    static double CollapsedHeight() { return COLLAPSED_HEIGHT; }
    static double ExpandedHeight() { return EXPANDED_HEIGHT; }

signals:
    void expandedChanged();

private:
    double _transitionTime;
    engine::Element* _todaysStatsContainer;
    engine::Element* _expandedContainer;
    engine::Element* _dropdownArrow;
    engine::ui::Button* _headerButton;
    bool _expanded = false;
    // Which toggle the running size animation belongs to: only the latest one may open the chart.
    int _toggles = 0;
    engine::Subscription _click;
};

// The current and the best streak, written when the window is shown.
class StreakWindow : public engine::Behaviour {
    Q_OBJECT
    // ShellStreakWindow: StreakWindow.qml draws it.
    QML_NAMED_ELEMENT(ShellStreakWindow)
    QML_UNCREATABLE("Built with the streak window")
    Q_PROPERTY(engine::ui::Label* currentText MEMBER _currentText CONSTANT)
    Q_PROPERTY(engine::ui::Label* bestText MEMBER _bestText CONSTANT)

public:
    StreakWindow(engine::ui::Label* currentText, engine::ui::Label* bestText, ScreenContext& context);

protected:
    void OnEnable() override;

private:
    engine::ui::Label* _currentText;
    engine::ui::Label* _bestText;
    ScreenContext& _context;
};

// What the statistics window shows: the results of all time (or of the playlist being played) over
// today's panel.
class StatsWindowView : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built with the statistics window")
    Q_PROPERTY(shell::Stats* stats MEMBER stats CONSTANT)
    Q_PROPERTY(shell::TodaysStats* today MEMBER today CONSTANT)

public:
    Stats* stats = nullptr;
    TodaysStats* today = nullptr;
};

}  // namespace shell
