// Every timer of the exchange with the meter, one row each: what it times,
// the unit it is counted in and its rule (the count at which it runs out,
// and the counts at which it acts before that). Whoever counts a timer and
// whoever plans the next wake-up for it read the same row, so a timer
// cannot be counted on one path and missed on the other:
//   - receive ticks (16 ms, the old system timer's period, which every
//     count of the waits and the watchdog was made for): counted one by one
//     by the poll engine's receive tick; the engine asks to be woken at the
//     next tick a row acts on (WaitRule::ticksToNext);
//   - poll ticks (200 ms, the main window's Timer1): counted by the poll
//     tick, which runs every kPollTick while polling runs, so they need no
//     wake-up of their own;
//   - milliseconds: a span on the program's clock (base/programclock.h),
//     from a moment the owner keeps to the moment it is due; the owner
//     wakes then (the engine's display, the line thread), pauses for it
//     (a setting window's read on open) or holds a stretch against it (the
//     receive clock's held-up rule).
// The poll engine (src/polling) counts every row but the line thread's
// stall, which the line thread (linereader.cpp) reads, and the read on
// open's, which the setting windows' opener (settings/win/readonopen.cpp)
// waits; the table lies here, below them all.
#pragma once
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vkz {

// The length of one receive tick and of one poll tick.
inline constexpr std::chrono::milliseconds kReceiveTick{16};
inline constexpr std::chrono::milliseconds kPollTick{200};

// The rule of a timer, in its unit: counted from its start, the first unit
// after it being count 1.
struct WaitRule {
  std::int32_t runsOut = 0;   // the count at which it runs out
  std::int32_t firstAsk = 0;  // it acts (asks the meter again) at firstAsk, firstAsk + askEvery, ...
  std::int32_t askEvery = 0;  // ... (0: never before it runs out)
  std::int32_t lastAsk = 0;   // ... up to lastAsk

  // Whether count `n` asks the meter again.
  constexpr bool asksAt(std::int32_t n) const {
    return askEvery > 0 && n >= firstAsk && n <= lastAsk && (n - firstAsk) % askEvery == 0;
  }
  // Whether the timer has run out at count `n`.
  constexpr bool runsOutAt(std::int32_t n) const { return n >= runsOut; }
  // The units from count `n` (the last one counted) to the next at which
  // it asks again or runs out; at least 1.
  constexpr std::int32_t ticksToNext(std::int32_t n) const {
    std::int32_t next = runsOut;
    if (askEvery > 0 && n < lastAsk) {
      const std::int32_t from = std::max(n + 1, firstAsk);
      const std::int32_t ask = firstAsk + (from - firstAsk + askEvery - 1) / askEvery * askEvery;
      if (ask <= lastAsk) next = std::min(next, ask);
    }
    return std::max<std::int32_t>(1, next - n);
  }
};

enum class TimerUnit : std::uint8_t { ReceiveTick, PollTick, Millisecond };

// The timers; the first five are the waits of the exchanges the engine
// awaits (polling/waits.h: WaitKind), in the order a receive tick counts
// them.
enum class Timer : std::uint8_t {
  MemoryList,
  TimerWrite,
  Erase,
  SettingWrite,
  MemorySize,
  LinkWatchdog,
  BlockResend,
  HeaderResend,
  Identification,
  ProgressShown,
  RowsShown,
  HeldLongest,
  LineStall,
  HeldUp,
  SettingReadAgain,
  Doubling,
  AnswerOwed,
};
inline constexpr std::size_t kTimerCount = 17;

struct TimerDef {
  Timer timer;
  TimerUnit unit;
  WaitRule rule;
};

// The memory list's wait, counted on the meter's one wait counter of old
// (receive tick 1 is its count 0): the next entry asked again every
// kListAskEvery counts up to kListAskUntil, the list ended past
// kListWaitTicks. The memory size, still missing once the list has ended,
// is asked again on the same counts.
inline constexpr std::int32_t kListAskEvery = 10;
inline constexpr std::int32_t kListAskUntil = 100;
inline constexpr std::int32_t kListWaitTicks = 200;

// What starts and ends each wait, and what it says when it runs out, is in
// the engine's waits (polling/pollwaits.cpp); the rest beside each row.
inline constexpr std::array<TimerDef, kTimerCount> kTimers{{
    // Asks again at ticks 1, 11, ... 101 (the old counts 0 ... 100), runs
    // out when the old count passes 200.
    {Timer::MemoryList, TimerUnit::ReceiveTick, {kListWaitTicks + 2, 1, kListAskEvery, kListAskUntil + 1}},
    // The three-frame timer write: about 4.8 s for its acknowledgements.
    {Timer::TimerWrite, TimerUnit::ReceiveTick, {300}},
    // The meter's "erased" reply: 90 s, well beyond the minute a full 4 MB
    // flash erase takes (the meter answers nothing while it erases).
    {Timer::Erase, TimerUnit::ReceiveTick, {5625}},
    // A single setting write's acknowledgement, as for the timer write.
    {Timer::SettingWrite, TimerUnit::ReceiveTick, {300}},
    // Counted once the list has ended: asked again at 10, 20, ... 100,
    // runs out at 201.
    {Timer::MemorySize,
     TimerUnit::ReceiveTick,
     {kListWaitTicks + 1, kListAskEvery, kListAskEvery, kListAskUntil}},
    // Receive ticks in a row without two bytes: the link is lost at the
    // 101st ("Disconnection").
    {Timer::LinkWatchdog, TimerUnit::ReceiveTick, {101}},
    // An outstanding data-block request is sent again at the third poll
    // tick after it, and so is a header request.
    {Timer::BlockResend, TimerUnit::PollTick, {3}},
    {Timer::HeaderResend, TimerUnit::PollTick, {3}},
    // A supported meter is listed when the third poll tick after the one
    // that saw its model text first still sees the same text.
    {Timer::Identification, TimerUnit::PollTick, {3}},
    // A download's progress text changes at most every 50 ms, and the data
    // list window takes the rows of the records that came meanwhile every
    // 250 ms; either is held back at most 250 ms while the next block is
    // late.
    {Timer::ProgressShown, TimerUnit::Millisecond, {50}},
    {Timer::RowsShown, TimerUnit::Millisecond, {250}},
    {Timer::HeldLongest, TimerUnit::Millisecond, {250}},
    // A frame partly in whose next byte has not come this long after its
    // last byte was due has stalled: the line thread hands its bytes to the
    // window thread as they are.
    {Timer::LineStall, TimerUnit::Millisecond, {50}},
    // A stretch of decoding or of receive ticks longer than this (a write
    // that waited for room on the line, a window that took long to paint)
    // held the receive ticks up: those that fell in it are not run later,
    // as the old timer's ticks were not counted while they could not run.
    {Timer::HeldUp, TimerUnit::Millisecond, {100}},
    // A setting window's read on open whose answer has not reached the
    // window by the end of its opener's wait is asked again, and again this
    // long after (three asks in all, link/win/askuntilanswered.h); so is
    // the meter-name panel's read of the name.
    {Timer::SettingReadAgain, TimerUnit::Millisecond, {600}},
    // A meter that keeps answering twice: evidence of it (a place in doubt,
    // its blocks asked again) that has kept coming for this span, never a
    // third of it without any (Download's kDoublingGapsPerSpan), ends the
    // download there, with its message, within about two minutes of
    // evidence that keeps coming however long the measurement; copies
    // minutes apart, or a burst of them, never do.
    {Timer::Doubling, TimerUnit::Millisecond, {90000}},
    // A setting write the user was told the meter did not confirm: its
    // answer may still come (the meter answers in order, however late),
    // and a next write of that setting is held back for it, this long at
    // most from the message, so a meter that never answers again holds no
    // Set up for good.
    {Timer::AnswerOwed, TimerUnit::Millisecond, {30000}},
}};

constexpr const TimerDef& timerRow(Timer t) {
  return kTimers[static_cast<std::size_t>(t)];
}
constexpr const WaitRule& timerRule(Timer t) {
  return timerRow(t).rule;
}

// The span of a timer counted in milliseconds.
constexpr std::chrono::milliseconds timerSpan(Timer t) {
  return std::chrono::milliseconds(timerRule(t).runsOut);
}

// A row is found by its timer.
static_assert([] {
  for (std::size_t i = 0; i < kTimerCount; ++i)
    if (static_cast<std::size_t>(kTimers[i].timer) != i) return false;
  return true;
}());

}  // namespace vkz
