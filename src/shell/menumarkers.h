#pragma once

#include "engine/behaviour.h"

namespace shell {

class ScreenContext;

// On the menu screen: each time its element is shown, the load screen ends (the menu is there).
class LoadingComplete : public engine::Behaviour {
    Q_OBJECT

public:
    explicit LoadingComplete(ScreenContext& context) : _context(context) {}

protected:
    void OnEnable() override;

private:
    ScreenContext& _context;
};

// On the menu screen's root: tells the navigator which element is the menu, which it hides during a game.
class CanvasRegister : public engine::Behaviour {
    Q_OBJECT

public:
    explicit CanvasRegister(ScreenContext& context) : _context(context) {}

protected:
    void Start() override;

private:
    ScreenContext& _context;
};

}  // namespace shell
