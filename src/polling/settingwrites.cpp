// The setting writes: the single write and the timer frames sent and
// awaited, their acknowledgements, the meter's re-send requests, and the
// answers owed to writes that were not confirmed in time.
#include "polling/settingwrites.h"

#include <span>

#include "base/programclock.h"
#include "base/trtext.h"
#include "link/frames.h"
#include "link/timers.h"
#include "polling/acks.h"
#include "polling/polllog.h"

namespace vkz {
namespace {

// The poll tick's identification request: the meter answers every one
// with one reply of its code, in turn with the other requests.
constexpr std::uint8_t kModelRequest = 0x00;

bool timerFrameCode(std::uint8_t code) {
  return code == 0x8A || code == 0x8B || code == 0x8C;
}

std::string codeText(std::uint8_t code) {
  return "0x" + hexBytes(std::span<const std::uint8_t>(&code, 1));
}

constexpr std::chrono::milliseconds kOwedSpan = timerSpan(Timer::AnswerOwed);

}  // namespace

std::string SettingWrites::awaitedText() {
  return trText("SetOutcome",
                "The meter has not answered the setting sent before. Wait for its answer "
                "(a few seconds at most), then press Set again.");
}

std::string SettingWrites::owedText() {
  return trText("SetOutcome",
                "The meter has not yet answered the earlier write of this setting, which it did not "
                "confirm in time, and its late answer could be taken for this one's. Wait a few "
                "seconds (half a minute at most), then press Set again.");
}

void SettingWrites::reset() {
  codes_ = {};
  settingCode_ = 0;
  timerFrame_ = 0;
  sent_ = SettingsRecords{};
}

// ---- what the line shows of an owed answer ----------------------------------------

void SettingWrites::marked(std::uint8_t code) {
  Mark& m = codes_[code].last;
  m.entry = r_.link.CurPort;
  const PortEntry* e = CurrentEntry(r_.link);
  m.modelsBefore = e ? e->requestsWritten[kModelRequest] : 0;
}

bool SettingWrites::owed(std::uint8_t code) {
  std::vector<Debt>& owed = codes_[code].owed;
  const PortEntry* e = CurrentEntry(r_.link);
  // The oldest first: a reply to a request written after a later write
  // shows every earlier one's answer lost too.
  while (!owed.empty()) {
    const Mark& at = owed.front().at;
    std::string why;
    if (!e || r_.link.CurPort != at.entry)
      why = "another port is linked now: its meter never had that write";
    else if (e->repliesCut[kModelRequest] > at.modelsBefore)
      why = "the meter answered a request written after it first";
    else
      return true;
    logPoll(LogLevel::Info,
            [&] { return "the answer owed to write " + codeText(code) + " is lost: " + why; });
    owed.erase(owed.begin());
  }
  return false;
}

bool SettingWrites::heldBack(std::uint8_t code) {
  if (!owed(code)) return false;
  if (monotonicNow() - codes_[code].owed.back().since < kOwedSpan) return true;
  logPoll(LogLevel::Info, [&] {
    return "write " + codeText(code) + " goes out: the answer owed to the one before has not come in " +
           std::to_string(kOwedSpan.count() / 1000) + " s; the line's order still tells it apart";
  });
  return false;
}

void SettingWrites::cameLate(std::uint8_t code, const std::string& how) {
  std::vector<Debt>& owed = codes_[code].owed;
  owed.erase(owed.begin());
  logPoll(LogLevel::Info, [&] {
    return "the answer owed to write " + codeText(code) + " came late (" + how +
           "): the user was told it was not confirmed; it ends no other write";
  });
}

void SettingWrites::ranOut(WaitKind k) {
  const std::uint8_t code = k == WaitKind::TimerWrite ? timerFrame_ : settingCode_;
  if (!code || !codes_[code].written) return;
  codes_[code].owed.push_back({codes_[code].last, monotonicNow()});
  // A reply that already showed it lost frees the next write at once.
  if (owed(code)) logPoll(LogLevel::Info, [&] { return "write " + codeText(code) + " is owed its answer"; });
}

// ---- the writes ---------------------------------------------------------------------

PortResult SettingWrites::writeAwaited(const std::function<PortResult()>& send) {
  // One awaited write at a time: an acknowledgement names no more than the
  // kind of write it answers, so each Set ends in a message of its own only
  // while one is awaited.
  if (waits_.pending(WaitKind::SettingWrite)) return {PortStatus::Busy, awaitedText()};
  waits_.start(WaitKind::SettingWrite);
  PortResult sent;
  {
    // Its code is known once the builder asks to write: one whose earlier
    // write is owed an answer is held back there.
    const HeldRequests hold(r_.link, [this](std::uint8_t code) -> std::optional<PortResult> {
      if (heldBack(code)) return PortResult{PortStatus::Busy, owedText()};
      marked(code);
      return std::nullopt;
    });
    // Written inside the engine's step, which turns no event loop: its
    // acknowledgement is read once the code it must carry is known.
    sent = send();
  }
  if (!sent) {
    waits_.end(WaitKind::SettingWrite);
    return sent;
  }
  settingCode_ = sent.request;
  codes_[settingCode_].written = true;
  // The record the builder wrote from, kept as it went out: a window may
  // pack its record again for a Set that is then held back.
  switch (resendWrite(settingCode_)) {
    case ResendWrite::DoseSettings:
      sent_.DoseRecord = r_.records.DoseRecord;
      break;
    case ResendWrite::Screens:
      sent_.ScreenRecord = r_.records.ScreenRecord;
      break;
    case ResendWrite::LedAlarm:
      sent_.LedAlarmRecord = r_.records.LedAlarmRecord;
      break;
    default:
      break;
  }
  return sent;
}

PortResult SettingWrites::writeTimers(const TimerSetting& timers) {
  if (waits_.pending(WaitKind::TimerWrite)) return {PortStatus::Busy, awaitedText(), 0x8A};
  hooks_.pausePolling();
  for (const std::uint8_t frame : {0x8A, 0x8B, 0x8C})
    if (heldBack(frame)) {
      hooks_.resumePolling();
      return {PortStatus::Busy, owedText(), 0x8A};
    }
  r_.records.TimerRecord = timers;
  sent_.TimerRecord = timers;
  waits_.start(WaitKind::TimerWrite);
  timerFrame_ = 0x8A;
  marked(timerFrame_);
  const PortResult sent = CmdWriteTimers1(r_.line(), r_.records.TimerRecord);
  // Nothing to acknowledge: no wait, polling runs again.
  if (!sent)
    endTimerWait();
  else
    codes_[timerFrame_].written = true;
  return sent;
}

void SettingWrites::endTimerWait() {
  waits_.end(WaitKind::TimerWrite);
  hooks_.resumePolling();
}

// ---- the acknowledgements ------------------------------------------------------------

void SettingWrites::showSetResult(bool ok) {
  if (ok)
    hooks_.report(r_.texts.TxtSetOK, MessageIcon::None);
  else
    hooks_.report(r_.texts.TxtSetFail, MessageIcon::Critical);
}

std::uint8_t SettingWrites::awaitedAck(std::uint8_t code) const {
  if (timerFrameCode(code)) return waits_.pending(WaitKind::TimerWrite) ? timerFrame_ : 0;
  return waits_.pending(WaitKind::SettingWrite) ? settingCode_ : 0;
}

// Acknowledgement of a write (0x81 .. 0x91): it carries the code of the
// write it answers, and ends that write's wait only. A reply without its
// byte does not confirm the write: it counts as failed.
void SettingWrites::ackReply(std::uint8_t code, Payload p) {
  const bool ok = writeAcknowledged(code, p).value_or(false);
  // An answer owed to an earlier write comes before the answer of any
  // write sent after it: the meter answers in order.
  if (owed(code)) {
    cameLate(code, ok ? "taken" : "refused");
    return;
  }
  const std::uint8_t awaited = awaitedAck(code);
  if (awaited == code) {
    if (timerFrameCode(code)) {
      timerFrameAck(code, ok);
      return;
    }
    waits_.end(WaitKind::SettingWrite);
    showSetResult(ok);
    return;
  }
  logPoll(LogLevel::Warning, [&] {
    return "acknowledgement " + codeText(code) + " dropped: " +
           (awaited                ? "the write awaited is " + codeText(awaited)
            : codes_[code].written ? std::string("that write was answered already, or its answer shown lost")
                                   : std::string("no write of that code was made in this run"));
  });
}

// The timer settings go over three frames, each sent when the meter took
// the one before.
void SettingWrites::timerFrameAck(std::uint8_t code, bool ok) {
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
    marked(timerFrame_);
    const TimerSetting& timers = r_.records.TimerRecord;
    const PortResult sent = second ? CmdWriteTimers2(r_.line(), timers) : CmdWriteTimers3(r_.line(), timers);
    logUnsent(sent, second ? "timer settings frame 2" : "timer settings frame 3");
    ok = sent.ok();
    if (ok) codes_[timerFrame_].written = true;
  }
  // A frame the meter refused (or the next one not sent) ends the write
  // at once: one message, the wait over, polling back.
  if (!ok) {
    endTimerWait();
    showSetResult(false);
  }
}

// ---- the re-send requests ------------------------------------------------------------

// Reply 0x55: the meter asks for a write again. Only the write awaited now
// goes again, built from the record it went out with; a request for a
// write given up as not confirmed is that write's answer (the meter did not
// take it).
void SettingWrites::resendReply(Payload p) {
  const auto target = resendTarget(p);
  if (!target) return;
  const std::uint8_t code = p[0];
  logPoll(LogLevel::Info, [&] { return "the meter asks for write request " + codeText(code) + " again"; });
  if (owed(code)) {
    cameLate(code, "a re-send request: the meter did not take it");
    return;
  }
  if (*target != ResendWrite::None && awaitedAck(code) == code) {
    sendAgain(code);
    return;
  }
  logPoll(LogLevel::Warning,
          [&] { return "write " + codeText(code) + " not sent again: " + notResentWhy(code); });
}

std::string SettingWrites::notResentWhy(std::uint8_t code) const {
  if (resendWrite(code) == ResendWrite::None) return "the meter is never sent a write of that code again";
  if (!codes_[code].written) return "no write of that code was made in this run";
  return "that write was answered already and the user told its outcome";
}

// The write's wait starts again with the request that goes out now: a
// meter that asked for it answers the new request, in its own time.
void SettingWrites::sendAgain(std::uint8_t code) {
  const MeterLine line = r_.line();
  hooks_.pausePolling();
  waits_.rewind(timerFrameCode(code) ? WaitKind::TimerWrite : WaitKind::SettingWrite);
  marked(code);
  switch (resendWrite(code)) {
    case ResendWrite::DoseSettings:
      logUnsent(CmdWriteDoseSettings(line, sent_.DoseRecord), "dose settings re-send");
      break;
    case ResendWrite::Screens:
      logUnsent(CmdWriteScreens(line, sent_.ScreenRecord), "screen settings re-send");
      break;
    case ResendWrite::LedAlarm:
      logUnsent(CmdWriteLedAlarm(line, sent_.LedAlarmRecord), "LED alarm settings re-send");
      break;
    case ResendWrite::Timers1:
      logUnsent(CmdWriteTimers1(line, sent_.TimerRecord), "timer settings frame 1 re-send");
      break;
    case ResendWrite::Timers2:
      logUnsent(CmdWriteTimers2(line, sent_.TimerRecord), "timer settings frame 2 re-send");
      break;
    case ResendWrite::Timers3:
      logUnsent(CmdWriteTimers3(line, sent_.TimerRecord), "timer settings frame 3 re-send");
      break;
    case ResendWrite::None:
      break;
  }
  hooks_.resumePolling();
}

}  // namespace vkz
