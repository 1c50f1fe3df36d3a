#pragma once
// Small helpers of the benchmarks that lay out their trees and time
// themselves with bare system calls.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace benchfiles {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Writes a whole file, its folders made first; a failure leaves it missing.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    (void)!::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

// The median and the 95th percentile of a run's timings.
struct Figures {
    double median = 0, p95 = 0;
};

inline Figures Of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)]};
}

} // namespace benchfiles
