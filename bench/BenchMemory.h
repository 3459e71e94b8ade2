#pragma once

// Resident-memory figures of the benchmark process, from /proc/self.

#include <fstream>
#include <string>

// A memory figure of /proc/self/status in MB: "VmHWM:" the peak resident
// memory since the last reset, "VmRSS:" the current one.
inline double benchStatusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix(key);
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0.0;
}

// Resets the peak resident memory (VmHWM) to the current one.
inline void benchResetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}
