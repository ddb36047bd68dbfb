#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>

namespace shell {

// The full-screen load screen of the core screen, with its progress bar: the fill and its "{0} / {1}" text.
// The navigator shows and hides it; QML draws it.
class LoadScreen : public engine::Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the core screen")
    Q_PROPERTY(engine::Element* bar READ Bar CONSTANT)
    Q_PROPERTY(engine::ui::Image* barFill READ BarFill CONSTANT)
    Q_PROPERTY(engine::ui::Label* barText READ BarText CONSTANT)

public:
    LoadScreen(engine::Element* bar, engine::ui::Image* barFill, engine::ui::Label* barText);

    // Shown with its bar hidden.
    void Show();
    void Hide();
    bool IsShown() const;
    // Fills the bar to current / max, writes "current / max" under it and shows it.
    void SetProgress(int current, int max);

    engine::Element* Bar() const { return _bar; }
    engine::ui::Image* BarFill() const { return _barFill; }
    engine::ui::Label* BarText() const { return _barText; }

private:
    engine::Element* _bar;
    engine::ui::Image* _barFill;
    engine::ui::Label* _barText;
};

}  // namespace shell
