// The waits of the exchanges the engine awaits and the link watchdog: the
// table of waits, their counting and next wake-up (both read from each
// wait's row of the table of timers), the requests that start them, and
// the replies that end them (the setting writes' own in settingwrites.cpp).
#include "polling/pollwaits.h"

#include <algorithm>

#include "link/frames.h"
#include "polling/memlist.h"
#include "polling/polllog.h"

namespace vkz {
namespace {

// One wait: the line it logs when it runs out, the wait it yields to (it
// is not counted while that one runs), the wait whose count it runs on (the
// timer write and the memory list share one), and whether running out
// resumes polling. Its rule is its row of the table of timers.
struct WaitDef {
  WaitKind kind;
  const char* ranOut;
  std::optional<WaitKind> yieldsTo;
  WaitKind countsOn;
  bool resumes;
};

// Every wait, in the order a receive tick counts it. Ticks are counted from
// the wait's start, the first receive tick after it being tick 1.
//
//   memory list    started by the list requests (the Memory action, a walk
//                  asked again, each entry reply); ended by the end of the
//                  list, by the panel found closed at an ask, or by running
//                  out ("Get Memory Information TimeOut Error !!!", or the
//                  list's gaps). Its asks and its message are the memory
//                  list's (memorylist.cpp).
//   timer write    started by writeTimers(); ended by the last frame's
//                  acknowledgement or a refusal (each frame's carries that
//                  frame's code); a re-send request for the frame awaited
//                  starts it again (resendReply). It runs out with "Set
//                  Timer Setting TimeOut !!!" and resumes polling; the
//                  frame awaited is owed its answer from then on. It
//                  counts on the memory list's count (the meter's one wait
//                  counter of old), which waits meanwhile.
//   erase          started by eraseMemory(); ended by the erase reply; runs
//                  out with eraseTimeOutText().
//   setting write  started by writeAwaited(); ended by the acknowledgement
//                  that carries its request's code; a re-send request for
//                  it starts it again (resendReply). Runs out with
//                  settingNotConfirmedText(); the write is owed its answer
//                  from then on.
//   memory size    started by askMemorySize(); ended by the size reply;
//                  counted only once the memory list has ended, asked again
//                  (askSizeAgain) and run out (memorySizeMissingText()) on
//                  its row.
//
// A write owed its answer holds the next write of its code back until the
// answer comes late, a reply to a later request shows it lost, or the
// AnswerOwed row's span has passed (settingwrites.h).
constexpr std::array<WaitDef, kWaitKinds> kWaits{{
    {WaitKind::MemoryList, "memory list: no entry in time", WaitKind::TimerWrite, WaitKind::MemoryList, true},
    {WaitKind::TimerWrite, "timer settings write: no acknowledgement in time", std::nullopt,
     WaitKind::MemoryList, true},
    {WaitKind::Erase, "memory erase: no end reported in time", std::nullopt, WaitKind::Erase, false},
    {WaitKind::SettingWrite, "setting write: no acknowledgement in time", std::nullopt,
     WaitKind::SettingWrite, false},
    {WaitKind::MemorySize, "memory size: no reply in time", WaitKind::MemoryList, WaitKind::MemorySize,
     false},
}};

// A wait is found in the table by its kind.
static_assert([] {
  for (std::size_t i = 0; i < kWaitKinds; ++i)
    if (waitIndex(kWaits[i].kind) != i) return false;
  return true;
}());

constexpr const WaitDef& def(WaitKind k) {
  return kWaits[waitIndex(k)];
}
constexpr const WaitRule& ruleOf(WaitKind k) {
  return timerRule(timerOf(k));
}
constexpr const WaitRule& kWatchdog = timerRule(Timer::LinkWatchdog);

}  // namespace

// ---- counting --------------------------------------------------------------------

std::int32_t& Waits::countOf(WaitKind k) {
  return waits_[waitIndex(def(k).countsOn)].ticks;
}

std::int32_t Waits::ticks(WaitKind k) const {
  return waits_[waitIndex(def(k).countsOn)].ticks;
}

void Waits::start(WaitKind k) {
  waits_[waitIndex(k)].pending = true;
  rewind(k);
}

void Waits::rewind(WaitKind k) {
  countOf(k) = 0;
}

void Waits::end(WaitKind k) {
  waits_[waitIndex(k)].pending = false;
  rewind(k);
}

bool Waits::counted(WaitKind k) const {
  const WaitDef& w = def(k);
  return pending(k) && !(w.yieldsTo && pending(*w.yieldsTo));
}

Waits::Due Waits::count(WaitKind k) {
  if (!counted(k)) return Due::Nothing;
  const std::int32_t n = ++countOf(k);
  if (ruleOf(k).runsOutAt(n)) return Due::RunOut;
  return ruleOf(k).asksAt(n) ? Due::Ask : Due::Nothing;
}

void Waits::runOut(WaitKind k, const std::string& text) {
  logPoll(LogLevel::Warning, [&] { return std::string(def(k).ranOut); });
  if (k == WaitKind::SettingWrite || k == WaitKind::TimerWrite) writes_.ranOut(k);
  end(k);
  hooks_.report(text, MessageIcon::Critical);
  if (def(k).resumes) hooks_.resumePolling();
}

std::string Waits::ranOutText(WaitKind k) const {
  switch (k) {
    case WaitKind::TimerWrite:
      return r_.texts.TxtSetTimerSettingTimeOut;
    case WaitKind::Erase:
      return eraseTimeOutText();
    case WaitKind::SettingWrite:
      return settingNotConfirmedText();
    case WaitKind::MemorySize:
      return memorySizeMissingText();
    case WaitKind::MemoryList:
      break;
  }
  return {};
}

std::int64_t Waits::nextTick(std::int64_t ticksDone) const {
  std::int64_t need = -1;
  for (const WaitDef& w : kWaits) {
    if (!counted(w.kind)) continue;
    const std::int64_t t = ticksDone + ruleOf(w.kind).ticksToNext(ticks(w.kind));
    if (need < 0 || t < need) need = t;
  }
  return need;
}

// ---- the link watchdog ------------------------------------------------------------

// Two bytes received since the last tick (replies cut as they arrived)
// count as a live line; bytes that only sit in the buffer do not (a frame
// cut short on the line, whose rest never comes).
//
// While the program holds polling paused (PollPause) the meter is not asked
// anything, so its silence is not counted: the link is judged again when
// polling resumes. A pause of an exchange whose answer never came is still
// ended by the watchdog, which resumes polling once the link is lost.
bool Waits::watch(const Line& line) {
  const bool wasLost = linkLost_;
  if (line.bytesSeen >= 2) {
    idleTicks_ = 0;
    linkLost_ = false;
  } else if (!line.programPaused) {
    if (idleTicks_ < 32767) ++idleTicks_;
    if (kWatchdog.runsOutAt(idleTicks_)) linkLost_ = true;
  }
  if (linkLost_ != wasLost)
    logPoll(LogLevel::Info, [&] {
      return linkLost_ ? "link lost: no data in " + std::to_string(kWatchdog.runsOut) + " receive ticks"
                       : std::string("link back");
    });
  showLink();
  return linkLost_ && !pending(WaitKind::Erase) && !line.running && !line.programPaused;
}

// The next receive tick at which the watchdog changes what it shows or
// resumes polling, -1 for none.
std::int64_t Waits::nextWatchTick(std::int64_t ticksDone, const Line& line) const {
  const std::int64_t next = ticksDone + 1;
  // The rest of a frame on its way wakes the engine as it is read; bytes
  // read since the last tick count at the next one.
  if (line.buffered || line.bytesSeen >= 2) {
    if (linkLost_) return next;  // "Connection" again
    return line.buffered ? -1 : next + kWatchdog.runsOut;
  }
  // A pause the program holds counts no silence.
  if (line.programPaused) return -1;
  if (!linkLost_) return ticksDone + kWatchdog.ticksToNext(idleTicks_);
  return line.running ? -1 : next;  // the watchdog resumes paused polling
}

void Waits::linkGone() {
  if (!linkLost_) logPoll(LogLevel::Info, [] { return "link lost: the port's device has gone"; });
  linkLost_ = true;
  idleTicks_ = std::max<std::int16_t>(idleTicks_, static_cast<std::int16_t>(kWatchdog.runsOut));
  showLink();
}

// The link state in the status bar: "Connection", "Erasing ..." or
// "Disconnection".
void Waits::showLink() {
  if (!linkLost_)
    windows_.show(2, r_.texts.TxtConnection);
  else if (pending(WaitKind::Erase))
    windows_.show(2, r_.texts.TxtErasing);
  else
    windows_.show(2, r_.texts.TxtDisconnection);
}

void Waits::reset() {
  waits_ = {};
  writes_.reset();
  linkLost_ = false;
  idleTicks_ = 0;
}

// ---- the exchanges ---------------------------------------------------------------

PortResult Waits::eraseMemory() {
  start(WaitKind::Erase);
  const PortResult sent = CmdClearMemory(r_.line());
  if (!sent) end(WaitKind::Erase);
  return sent;
}

PortResult Waits::askMemorySize() {
  hooks_.pausePolling();
  start(WaitKind::MemorySize);
  const PortResult sent = CmdReadMemorySize(r_.line());
  if (!sent) {
    end(WaitKind::MemorySize);
    hooks_.resumePolling();
  }
  return sent;
}

// The memory size still missing once the list has ended.
void Waits::askSizeAgain() {
  logPoll(LogLevel::Info, [&] {
    return "memory size asked again at wait tick " + std::to_string(ticks(WaitKind::MemorySize));
  });
  logUnsent(CmdReadMemorySize(r_.line()), "memory size request");
}

// ---- the replies that end them ----------------------------------------------------

// Reply 0x0B: the memory is erased; the openers accept again.
void Waits::erasedReply() {
  end(WaitKind::Erase);
  hooks_.report("Clear OK !!!", MessageIcon::None);
}

// Reply 0x0F: a size that does not fit keeps the value (and the label) it
// had.
void Waits::memorySizeReply(Payload p) {
  const auto s = decodeMemorySize(p);
  if (!s) return;
  end(WaitKind::MemorySize);
  ShellState& sh = r_.shell;
  if (s->total) sh.MemTotalSize = *s->total;
  if (s->remain) sh.MemRemainSize = *s->remain;
  if (PollView* v = windows_.main) v->showMemorySize(sh.MemTotalSize, sh.MemRemainSize);
}

}  // namespace vkz
