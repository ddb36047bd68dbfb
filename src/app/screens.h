#pragma once

#include "engine/scene.h"

namespace app {

inline constexpr auto CORE_SCENE = "Core";

// Registers the builders of the app's screens.
void RegisterScreens(engine::SceneManager& scenes);

}  // namespace app
