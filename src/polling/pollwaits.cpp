// The waits of the exchanges the engine awaits and the link watchdog: the
// table of waits, their counting and next wake-up (both read from each
// wait's row of the table of timers), the requests that start them, and
// the acknowledgements, re-send requests and replies that end or restart
// them.
#include "polling/pollwaits.h"

#include <algorithm>

#include "link/frames.h"
#include "polling/acks.h"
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
//                  Timer Setting TimeOut !!!" and resumes polling. It
//                  counts on the memory list's count (the meter's one wait
//                  counter of old), which waits meanwhile.
//   erase          started by eraseMemory(); ended by the erase reply; runs
//                  out with eraseTimeOutText().
//   setting write  started by writeAwaited(); ended by the acknowledgement
//                  that carries its request's code; a re-send request for
//                  it starts it again (resendReply). Runs out with
//                  settingNotConfirmedText().
//   memory size    started by askMemorySize(); ended by the size reply;
//                  counted only once the memory list has ended, asked again
//                  (askSizeAgain) and run out (memorySizeMissingText()) on
//                  its row.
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
  if (k == WaitKind::SettingWrite) settingCode_ = 0;
  if (k == WaitKind::TimerWrite) timerFrame_ = 0;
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

// Two bytes in the buffer, or two bytes received since the last tick
// (replies cut as they arrived), count as a live line.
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
  // Two bytes buffered keep the line live for as long as they stay; bytes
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
  linkLost_ = false;
  idleTicks_ = 0;
}

// ---- the exchanges ---------------------------------------------------------------

PortResult Waits::writeTimers(const TimerSetting& timers) {
  hooks_.pausePolling();
  r_.records.TimerRecord = timers;
  start(WaitKind::TimerWrite);
  timerFrame_ = 0x8A;
  const PortResult sent = CmdWriteTimers1(r_.line(), r_.records.TimerRecord);
  // Nothing to acknowledge: no wait, polling runs again.
  if (!sent) endTimerWait();
  return sent;
}

void Waits::endTimerWait() {
  end(WaitKind::TimerWrite);
  hooks_.resumePolling();
}

PortResult Waits::writeAwaited(const std::function<PortResult()>& send) {
  // One awaited write at a time: an acknowledgement names no more than the
  // kind of write it answers, so each Set ends in a message of its own only
  // while one is awaited.
  if (pending(WaitKind::SettingWrite))
    return {PortStatus::Busy,
            trText("SetOutcome",
                   "The meter has not answered the setting sent before. Wait for its answer "
                   "(a few seconds at most), then press Set again.")};
  start(WaitKind::SettingWrite);
  PortResult sent;
  {
    // The write does not turn the event loop: its acknowledgement is read
    // once the code it must carry is known.
    const ComPortAPI::QuietWrites quiet(r_.PortApi);
    sent = send();
  }
  if (!sent)
    end(WaitKind::SettingWrite);
  else
    settingCode_ = sent.request;
  return sent;
}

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

void Waits::showSetResult(bool ok) {
  if (ok)
    hooks_.report(r_.texts.TxtSetOK, MessageIcon::None);
  else
    hooks_.report(r_.texts.TxtSetFail, MessageIcon::Critical);
}

namespace {
bool timerFrameCode(std::uint8_t code) {
  return code == 0x8A || code == 0x8B || code == 0x8C;
}
std::string codeText(std::uint8_t code) {
  return "0x" + hexBytes(std::span<const std::uint8_t>(&code, 1));
}
}  // namespace

std::uint8_t Waits::awaitedAck(std::uint8_t code) const {
  if (timerFrameCode(code)) return pending(WaitKind::TimerWrite) ? timerFrame_ : 0;
  return pending(WaitKind::SettingWrite) ? settingCode_ : 0;
}

// Acknowledgement of a write (0x81 .. 0x91): it carries the code of the
// write it answers, and ends that write's wait only. A reply without its
// byte does not confirm the write: it counts as failed.
void Waits::writeAckReply(std::uint8_t code, Payload p) {
  if (const std::uint8_t awaited = awaitedAck(code); awaited != code) {
    logPoll(LogLevel::Warning, [&] {
      return "acknowledgement " + codeText(code) + " dropped: " +
             (awaited ? "the write awaited is " + codeText(awaited)
                      : std::string("no such write awaits (given up as not confirmed, or never sent)"));
    });
    return;
  }
  const bool ok = writeAcknowledged(code, p).value_or(false);
  if (timerFrameCode(code)) {
    timerFrameAck(code, ok);
    return;
  }
  end(WaitKind::SettingWrite);
  showSetResult(ok);
}

// The timer settings go over three frames, each sent when the meter took
// the one before.
void Waits::timerFrameAck(std::uint8_t code, bool ok) {
  if (code == 0x8C) {
    endTimerWait();
    showSetResult(ok);
    return;
  }
  // The first frame taken: the second follows, else the third.
  const bool second = code == 0x8A;
  if (second) hooks_.pausePolling();
  if (ok) {
    timerFrame_ = second ? 0x8B : 0x8C;
    const TimerSetting& timers = r_.records.TimerRecord;
    const PortResult sent = second ? CmdWriteTimers2(r_.line(), timers) : CmdWriteTimers3(r_.line(), timers);
    logUnsent(sent, second ? "timer settings frame 2" : "timer settings frame 3");
    ok = sent.ok();
  }
  // A frame the meter refused (or the next one not sent) ends the write
  // at once: one message, the wait over, polling back.
  if (!ok) {
    endTimerWait();
    showSetResult(false);
  }
}

// Reply 0x55: the meter asks for a write again; it is built afresh from the
// record its window packed last.
void Waits::resendReply(Payload p) {
  const auto target = resendTarget(p);
  if (!target || *target == ResendWrite::None) return;
  logPoll(LogLevel::Info,
          [&] { return "the meter asks for write request 0x" + hexBytes(p.first(1)) + " again"; });
  const SettingsRecords& r = r_.records;
  const MeterLine line = r_.line();
  hooks_.pausePolling();
  // The write's wait starts again with the request that goes out now, when
  // it is the write awaited: a meter that asked for it answers the new
  // request, in its own time.
  const std::uint8_t code = p[0];
  if (awaitedAck(code) == code) rewind(timerFrameCode(code) ? WaitKind::TimerWrite : WaitKind::SettingWrite);
  switch (*target) {
    case ResendWrite::DoseSettings:
      logUnsent(CmdWriteDoseSettings(line, r.DoseRecord), "dose settings re-send");
      break;
    case ResendWrite::Screens:
      logUnsent(CmdWriteScreens(line, r.ScreenRecord), "screen settings re-send");
      break;
    case ResendWrite::LedAlarm:
      logUnsent(CmdWriteLedAlarm(line, r.LedAlarmRecord), "LED alarm settings re-send");
      break;
    case ResendWrite::Timers1:
      logUnsent(CmdWriteTimers1(line, r.TimerRecord), "timer settings frame 1 re-send");
      break;
    case ResendWrite::Timers2:
      logUnsent(CmdWriteTimers2(line, r.TimerRecord), "timer settings frame 2 re-send");
      break;
    case ResendWrite::Timers3:
      logUnsent(CmdWriteTimers3(line, r.TimerRecord), "timer settings frame 3 re-send");
      break;
    case ResendWrite::None:
      break;
  }
  hooks_.resumePolling();
}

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
