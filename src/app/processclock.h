#pragma once

#include <optional>
#include <string>

// How long the process has run and how much memory it took at most: what a measured start reports.
namespace app {

// Milliseconds since the kernel started the process (its start time counts clock ticks since boot, so this
// can be up to one tick, 10 ms, too long). Covers loading and linking, which main() never sees. None when
// the start time cannot be read.
std::optional<double> MsSinceProcessStart();

// The peak resident memory in MB.
double PeakRssMb();

// "startup: <what> N ms after process start, peak RSS M MB\n", the line bench/startup/measure reads.
std::string StartupLine(const char* what);

}  // namespace app
