// The receive clock: the receive ticks of 16 ms counted from the monotonic
// clock the main window installs, run when the engine wakes, so each wait
// and time-out keeps its real length however seldom the engine wakes; the
// held-up rule; and the next wake-up, from what each part of the engine
// says it needs next (a receive tick, a moment).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/timers.h"

namespace vkz {

class ReceiveClock {
 public:
  using Nanos = std::chrono::nanoseconds;
  using Source = std::function<Nanos()>;

  // Counts the receive ticks from `source` (monotonic, from any origin),
  // receive tick 1 being the first after now; nullptr: none are counted.
  void install(Source source);
  bool on() const { return static_cast<bool>(mono_); }
  // Now on the clock installed (one must be).
  Nanos now() const { return mono_(); }
  // The last receive tick run.
  std::int64_t ticksDone() const { return ticksDone_; }
  // The receive tick due now. After a long sleep of the computer only the
  // last stretch is left to run: every counter has stopped and every wait
  // has ended well before.
  std::int64_t dueTick();
  // The next receive tick has run.
  void tickRun() { ++ticksDone_; }
  // A stretch of decoding that began at `began` has ended: one longer than
  // the held-up row of the table of timers held the receive ticks up (a
  // write that waited for room on the line, a window that took long to
  // paint), so the ticks that fell in it are not counted later, as the
  // timer's ticks were not counted while they could not run.
  void stretchEnded(Nanos began);
  // Milliseconds from now to the earlier of receive tick `tick` (-1: none)
  // and `moment`; -1 when neither is due.
  int wakeIn(std::int64_t tick, std::optional<Nanos> moment) const;
  void reset() { *this = ReceiveClock{}; }

 private:
  std::int64_t tickNow() const { return (mono_() - origin_) / kReceiveTick; }

  Source mono_;
  Nanos origin_{};  // the start of receive tick 1
  std::int64_t ticksDone_ = 0;
};

}  // namespace vkz
