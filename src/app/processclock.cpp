#include "app/processclock.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace app {

namespace {

// Taken while static objects are made, before main(): the stand-in when the process's own start cannot be
// read.
const std::chrono::steady_clock::time_point programBegan = std::chrono::steady_clock::now();

}  // namespace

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

std::string StartupLine(const char* what) {
    const std::optional<double> sinceStart = MsSinceProcessStart();
    const double ms =
        sinceStart
            ? *sinceStart
            : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - programBegan)
                  .count();
    char line[160];
    std::snprintf(line, sizeof line, "startup: %s %.0f ms after %s, peak RSS %.1f MB\n", what, ms,
                  sinceStart ? "process start" : "the program began", PeakRssMb());
    return line;
}

}  // namespace app
