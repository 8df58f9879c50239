#include "polling/receiveclock.h"

#include <algorithm>

namespace vkz {
namespace {
// After a long sleep of the computer at most this many receive ticks (about
// ten minutes) are run: more than the longest wait of the table of timers,
// so every wait has run out by then, as it would have while awake.
constexpr std::int64_t kMostTicks = 40000;
static_assert([] {
  for (const TimerDef& t : kTimers)
    if (t.unit == TimerUnit::ReceiveTick && t.rule.runsOut >= kMostTicks) return false;
  return true;
}());
}  // namespace

void ReceiveClock::install(Source source) {
  mono_ = std::move(source);
  if (!mono_) return;
  origin_ = mono_();
  ticksDone_ = 0;
}

std::int64_t ReceiveClock::dueTick() {
  const std::int64_t due = tickNow();
  if (due - ticksDone_ > kMostTicks) ticksDone_ = due - kMostTicks;
  return due;
}

void ReceiveClock::stretchEnded(Nanos began) {
  if (mono_ && mono_() - began > timerSpan(Timer::HeldUp)) ticksDone_ = std::max(ticksDone_, tickNow());
}

int ReceiveClock::wakeIn(std::int64_t tick, std::optional<Nanos> moment) const {
  if (!mono_) return -1;
  std::optional<Nanos> at = moment;
  if (tick >= 0) {
    const Nanos t = origin_ + kReceiveTick * tick;
    if (!at || t < *at) at = t;
  }
  if (!at) return -1;
  constexpr Nanos kMs = std::chrono::milliseconds(1);
  const Nanos left = std::clamp<Nanos>(*at - mono_(), Nanos{}, std::chrono::hours(24));
  return static_cast<int>((left + kMs - Nanos{1}) / kMs);
}

}  // namespace vkz
