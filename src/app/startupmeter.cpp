#include "app/startupmeter.h"

#include "app/appshell.h"
#include "engine/scene.h"
#include "shell/navigator.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace app {

namespace {

// Taken while static objects are made, before main(): the stand-in when the process's own start
// cannot be read.
const std::chrono::steady_clock::time_point programBegan = std::chrono::steady_clock::now();

// Milliseconds since the kernel started the process (its start time counts clock ticks since boot, so
// this can be up to one tick, 10 ms, too long). Covers loading and linking, which main() never sees.
std::optional<double> MsSinceProcessStart() {
    std::ifstream file("/proc/self/stat");
    std::string stat;
    if (!std::getline(file, stat)) return std::nullopt;
    // The command name may hold spaces and parentheses: the fields are counted from its closing one.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // The fields after the name begin with the third (the state); the start time is the 22nd.
    for (int i = 3; i < 22; ++i) fields >> field;
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return std::nullopt;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    const double nowMs = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    const double startMs = static_cast<double>(startTicks) * 1e3 / static_cast<double>(ticksPerSecond);
    const double elapsed = nowMs - startMs;
    // A clock that disagrees with the start time (another boot clock in a container) is no use.
    if (elapsed < 0 || elapsed > 3.6e6) return std::nullopt;
    return elapsed;
}

double PeakRssMb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    // Kilobytes on Linux.
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
}

// The line printed, in the thread that has the figures; printed and quit on the main thread.
void Finish(const std::string& line, int status) {
    QMetaObject::invokeMethod(
        qApp,
        [line, status] {
            std::fputs(line.c_str(), stdout);
            std::fflush(stdout);
            QCoreApplication::exit(status);
        },
        Qt::QueuedConnection);
}

std::string FrameLine() {
    const std::optional<double> sinceStart = MsSinceProcessStart();
    const double ms =
        sinceStart
            ? *sinceStart
            : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - programBegan)
                  .count();
    char line[160];
    std::snprintf(line, sizeof line, "startup: first home frame %.0f ms after %s, peak RSS %.1f MB\n", ms,
                  sinceStart ? "process start" : "the program began", PeakRssMb());
    return line;
}

}  // namespace

StartupMeter::StartupMeter(AppShell& shell, engine::SceneManager& scenes, QQuickWindow& window,
                           QObject* parent)
    : QObject(parent), _shell(shell), _scenes(scenes), _window(window) {
    connect(&_scenes, &engine::SceneManager::loadedChanged, this, &StartupMeter::Check);
    // A frame whose scene was taken after the home list loaded is the first to show it; one taken
    // before may still be on its way to the screen.
    connect(
        &_window, &QQuickWindow::afterSynchronizing, this,
        [state = _state] {
            int loaded = LOADED;
            state->stage.compare_exchange_strong(loaded, SYNCED);
        },
        Qt::DirectConnection);
    connect(
        &_window, &QQuickWindow::frameSwapped, this,
        [state = _state] {
            int synced = SYNCED;
            if (state->stage.compare_exchange_strong(synced, DONE)) Finish(FrameLine(), 0);
        },
        Qt::DirectConnection);
    _limit.setSingleShot(true);
    connect(&_limit, &QTimer::timeout, this, [state = _state] {
        if (state->stage.exchange(DONE) == DONE) return;
        char line[120];
        std::snprintf(line, sizeof line, "startup: no home frame within %d s, peak RSS %.1f MB\n",
                      TIME_LIMIT_MS / 1000, PeakRssMb());
        Finish(line, 1);
    });
    _limit.start(TIME_LIMIT_MS);
    Check();
}

void StartupMeter::Check() {
    if (_state->stage.load() != WAITING) return;
    CoreScreen* core = _shell.Core();
    if (!core || !core->loadScreen) return;
    if (!_watchingLoadScreen) {
        _watchingLoadScreen = true;
        connect(core->loadScreen->GetElement(), &engine::Element::activeInHierarchyChanged, this,
                &StartupMeter::Check);
    }
    // A screen is listed while it is built: only with its view is it loaded and drawn.
    const engine::Scene* menu = _scenes.FindLoaded(shell::Navigator::MENU_SCENE);
    if (core->loadScreen->GetElement()->IsActiveInHierarchy() || !menu || !menu->GetView()) return;
    _state->stage.store(LOADED);
    _window.update();
}

}  // namespace app
