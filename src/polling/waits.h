// The waits of the poll engine: each exchange whose answer the engine awaits
// (the memory list, the timer write, the erase, a single setting write, the
// memory size) is counted in receive ticks of 16 ms from its start, the
// first receive tick after the start being tick 1. A wait's rule (its row
// of the table of timers, link/timers.h) says at which ticks it acts: it
// asks the meter again at some of them and runs out at one. The engine
// counts every wait and plans its next wake-up from that same row. Which
// exchange starts and ends each wait, and what it says when it runs out,
// stands in the engine's waits (pollwaits.h, pollwaits.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/timers.h"

namespace vkz {

// The waits, in the order a receive tick counts them.
enum class WaitKind : std::uint8_t { MemoryList, TimerWrite, Erase, SettingWrite, MemorySize };
inline constexpr std::size_t kWaitKinds = 5;

constexpr std::size_t waitIndex(WaitKind k) {
  return static_cast<std::size_t>(k);
}

// The timer of a wait: its row of the table of timers.
constexpr Timer timerOf(WaitKind k) {
  return static_cast<Timer>(waitIndex(k));
}

static_assert(timerOf(WaitKind::MemoryList) == Timer::MemoryList &&
              timerOf(WaitKind::TimerWrite) == Timer::TimerWrite &&
              timerOf(WaitKind::Erase) == Timer::Erase &&
              timerOf(WaitKind::SettingWrite) == Timer::SettingWrite &&
              timerOf(WaitKind::MemorySize) == Timer::MemorySize);

}  // namespace vkz
