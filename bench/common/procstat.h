// What the benchmarks read of their own process: elapsed time, processor
// time and context switches, and the memory fields of /proc/self/status.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Processor time of clock `id` in seconds (CLOCK_PROCESS_CPUTIME_ID the
// whole process, CLOCK_THREAD_CPUTIME_ID the calling thread).
inline double cpuSeconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Voluntary context switches of `who` (RUSAGE_SELF every thread of the
// process, those that have ended too; RUSAGE_THREAD the calling thread).
inline long voluntarySwitches(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_nvcsw;
}

// A field of /proc/self/status in kB, the key with its colon ("VmHWM:" the
// peak resident size, "VmRSS:" the current one); 0 when it is missing.
inline long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

}  // namespace bench
