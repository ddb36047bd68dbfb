#pragma once

#include "engine/frameloop.h"
#include "engine/scene.h"

#include <functional>
#include <vector>

namespace engine {

// Everything one run of the app shares: the frame loop and the screens. The app makes one; each test
// makes its own. The newest live runtime is the current one.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();

    FrameLoop& Loop() { return _loop; }
    SceneManager& Scenes() { return _scenes; }

    // Tells every behaviour about focus changes.
    void SetApplicationFocus(bool hasFocus);
    // Starts quitting: every behaviour hears OnApplicationQuit.
    void Quit();
    bool IsQuitting() const { return _quitting; }

    // Per-run static state (such as the singletons' quit flags) resets itself through this.
    static void AddResetHook(std::function<void()> hook);

private:
    void ForEachBehaviour(const std::function<void(Behaviour*)>& visit);

    FrameLoop _loop;
    SceneManager _scenes;
    bool _quitting = false;
    Runtime* _previous = nullptr;
};

}  // namespace engine
