#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/event.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>

#include <array>
#include <vector>

namespace shell {

class ScreenContext;

// The how-to-play window's four pages, paged with its back and next buttons; the last page's button records
// that the player has seen them and closes the window. Hidden, the window goes back to its first page.
class HowToPlay : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built with the core screen's windows")
    Q_PROPERTY(engine::Element* info01 READ Info01 CONSTANT)
    Q_PROPERTY(engine::Element* info02 READ Info02 CONSTANT)
    Q_PROPERTY(engine::Element* info03 READ Info03 CONSTANT)
    Q_PROPERTY(engine::Element* info04 READ Info04 CONSTANT)
    Q_PROPERTY(engine::ui::Button* backButton MEMBER _backButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* nextButton MEMBER _nextButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* playButton MEMBER _playButton CONSTANT)
    // 0 to 3.
    Q_PROPERTY(int page READ Page NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ PageCount CONSTANT)

public:
    static constexpr int PAGE_COUNT = 4;

    struct Layout {
        std::array<engine::Element*, PAGE_COUNT> pages{};
        engine::ui::Button* backButton = nullptr;
        engine::ui::Button* nextButton = nullptr;
        // On the last page: seen, and off to play.
        engine::ui::Button* playButton = nullptr;
    };

    HowToPlay(const Layout& layout, ScreenContext& context);

    // The first time only, the "seenHowToPlay" event; stored.
    void SetSeen();
    // Shows page `index` alone; out of range is clamped.
    void ShowPage(int index);

    int Page() const { return _page; }
    static int PageCount() { return PAGE_COUNT; }
    engine::Element* Info01() const { return _pages[0]; }
    engine::Element* Info02() const { return _pages[1]; }
    engine::Element* Info03() const { return _pages[2]; }
    engine::Element* Info04() const { return _pages[3]; }

signals:
    void pageChanged();

protected:
    void OnDisable() override;

private:
    std::array<engine::Element*, PAGE_COUNT> _pages;
    engine::ui::Button* _backButton;
    engine::ui::Button* _nextButton;
    engine::ui::Button* _playButton;
    ScreenContext& _context;
    int _page = -1;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace shell
