#pragma once

#include "engine/behaviour.h"

namespace shell {

// On the menu screen: each time its element is shown, the load screen ends (the menu is there).
class LoadingComplete : public engine::Behaviour {
    Q_OBJECT

protected:
    void OnEnable() override;
};

// On the menu screen's root: tells the shell which element is the menu, which it hides during a game.
class CanvasRegister : public engine::Behaviour {
    Q_OBJECT

protected:
    void Start() override;
};

}  // namespace shell
