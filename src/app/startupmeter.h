#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class QQuickWindow;

namespace engine {
class SceneManager;
}

namespace app {

class AppShell;

// For measuring start-up (--measure-startup): once the home list has loaded, the first frame put on
// screen after that prints one line with the time since the process started and the peak resident
// memory, and the app quits. Gives up with exit code 1 after TIME_LIMIT_MS.
class StartupMeter : public QObject {
public:
    static constexpr int TIME_LIMIT_MS = 30000;

    StartupMeter(AppShell& shell, engine::SceneManager& scenes, QQuickWindow& window,
                 QObject* parent = nullptr);

private:
    // The frame's signals may come from the render thread, and may still be running while the meter
    // goes: they hold this state, never the meter.
    enum Stage { WAITING, LOADED, SYNCED, DONE };
    struct State {
        std::atomic<int> stage{WAITING};
    };

    void Check();

    AppShell& _shell;
    engine::SceneManager& _scenes;
    QQuickWindow& _window;
    std::shared_ptr<State> _state = std::make_shared<State>();
    bool _watchingLoadScreen = false;
    QTimer _limit;
};

}  // namespace app
