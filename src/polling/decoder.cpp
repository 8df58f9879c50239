#include "polling/decoder.h"

#include "base/log.h"
#include "polling/readbacks.h"

namespace vkz {

void ReplyDecoder::decode() {
  PortEntry* e = CurrentEntry(r_.link);
  if (!e) return;
  r_.link.CurReply = e->PortReply;
  const ReplyFrame& r = r_.link.CurReply;
  if (dispatch(r)) return;
  // A reply shorter than its layout is dropped whole, never decoded from
  // bytes an earlier frame left behind.
  if (!replyFitsLayout(r.ReplyCode, r.ReplyLength)) return;
  const Payload p(r.ReplyData.data(), r.ReplyLength);
  switch (const ReplyKind kind = replyLayout(r.ReplyCode).kind) {
    case ReplyKind::Clock:
      clockReply(p);
      break;
    case ReplyKind::MemorySize:
      waits_.memorySizeReply(p);
      break;
    case ReplyKind::DoseChannels:
    case ReplyKind::Screens:
    case ReplyKind::LedAlarm:
    case ReplyKind::Timers:
      settingWindowReply(kind, r.ReplyCode, p);
      break;
    default:
      break;
  }
}

bool ReplyDecoder::dispatch(const ReplyFrame& r) {
  const Payload p(r.ReplyData.data(), r.ReplyLength);
  switch (replyLayout(r.ReplyCode).kind) {
    case ReplyKind::LcdContrast:
    case ReplyKind::LcdApo:
    case ReplyKind::Pause:
    case ReplyKind::KeypadLock:
    case ReplyKind::AutoScroll:
      oneValueReply(r.ReplyCode, p);
      return true;
    case ReplyKind::Calibration:
      calibrationReply(p);
      return true;
    case ReplyKind::Interval:
      intervalReply(p);
      return true;
    case ReplyKind::WelcomeText:
      welcomeTextReply(p);
      return true;
    case ReplyKind::MeterName:
      meterNameReply(p);
      return true;
    case ReplyKind::LunchTime:
      lunchTimeReply(p);
      return true;
    case ReplyKind::WriteAck:
      waits_.writeAckReply(r.ReplyCode, p);
      return true;
    case ReplyKind::ResendRequest:
      waits_.resendReply(p);
      return true;
    case ReplyKind::MemoryErased:
      waits_.erasedReply();
      return true;
    case ReplyKind::MemoryListEntry:
      memoryList_.entryReply(r.ReplyCode, p);
      return true;
    case ReplyKind::MemoryListEnd:
      memoryList_.endReply(p);
      return true;
    case ReplyKind::RecordHeader:
      download_.headerReply(p);
      return true;
    case ReplyKind::DataBlock:
      download_.dataBlockReply(p);
      return true;
    default:
      return false;
  }
}

// ---- read-backs into the setting windows ----------------------------------------

namespace {
// The window a provider gives, or nullptr when none is installed.
template <class View>
View* windowOf(const std::function<View*()>& provider) {
  return provider ? provider() : nullptr;
}

// Whether reply `code` is a copy for window `v`, which has taken the
// read-back of its opening already: the meter answered the read twice, or
// answered the read asked again too. A copy changes nothing, neither the
// window (the user may have picked other values since) nor the records.
template <class View>
bool copyOfTaken(const View* v, std::uint8_t code) {
  if (!v || !v->readBackTaken()) return false;
  logLazy(LogArea::Poll, LogLevel::Info, [&] {
    return "setting reply 0x" + hexBytes(std::span<const std::uint8_t>(&code, 1)) +
           " dropped: its window has taken the meter's answer of this opening already";
  });
  return true;
}
}  // namespace

// The one-value list under the regime "first item and stop": a position the
// list does not have shows its first item instead.
void ReplyDecoder::setOneValue(std::uint8_t code, std::optional<int> pos) {
  OneValueView* v = windowOf(windows_.readbacks.oneValue);
  if (!v || !pos || copyOfTaken(v, code)) return;
  if (!v->showValue(*pos)) v->showValue(0);
}

// Replies 0x01, 0x03, 0x06, 0x08, 0x09: only for the setting the one-value
// window edits, so a late reply never lands in another setting's list.
void ReplyDecoder::oneValueReply(std::uint8_t code, Payload p) {
  const WindowFlags& f = r_.flags;
  switch (code) {
    case 0x01:
      if (f.OneSetLcdContrast == -1) setOneValue(code, contrastListPosition(p));
      break;
    case 0x03:
      if (f.OneSetLcdAPO == -1) setOneValue(code, apoListPosition(p));
      break;
    case 0x06:
      if (f.OneSetPause == -1) setOneValue(code, onOffListPosition(p));
      break;
    case 0x08:
      if (f.OneSetAutoLockKeypad == -1) setOneValue(code, onOffListPosition(p));
      break;
    case 0x09:
      if (f.OneSetAutoScroll == -1) setOneValue(code, onOffListPosition(p));
      break;
    default:
      break;
  }
}

void ReplyDecoder::calibrationReply(Payload p) {
  if (r_.flags.OneSetCalibration != -1) return;
  const auto pos = calibrationListPosition(p);
  OneValueView* v = windowOf(windows_.readbacks.oneValue);
  if (v && pos && !copyOfTaken(v, 0x13)) v->showValue(*pos);
}

void ReplyDecoder::intervalReply(Payload p) {
  if (r_.flags.OneSetIntervalTime != -1) return;
  const auto r = decodeInterval(p);
  if (!r) return;
  OneValueView* v = windowOf(windows_.readbacks.oneValue);
  if (copyOfTaken(v, 0x15)) return;
  if (r->seconds) r_.records.IntervalSeconds = *r->seconds;
  // An interval the list does not hold selects no item: the item the window
  // loaded with is not the meter's.
  if (v) v->showValue(r->position.value_or(-1));
}

void ReplyDecoder::welcomeTextReply(Payload p) {
  if (r_.flags.WelcomSetFrmOpen != -1) return;
  const auto lines = decodeWelcomeText(p);
  if (!lines) return;
  WelcomeTextView* v = windowOf(windows_.readbacks.welcomeText);
  if (v && !copyOfTaken(v, 0x10)) v->showWelcomeText(*lines);
}

void ReplyDecoder::meterNameReply(Payload p) {
  MeterNameView* v = windowOf(windows_.readbacks.meterName);
  if (!v || !v->meterNameShown() || copyOfTaken(v, 0x11)) return;
  if (const auto name = decodeMeterName(p)) v->showMeterName(*name);
}

void ReplyDecoder::lunchTimeReply(Payload p) {
  if (r_.flags.LunchTimeFrmOpen != -1) return;
  const auto r = decodeLunchTime(p);
  if (!r) return;
  LunchTimeView* v = windowOf(windows_.readbacks.lunchTime);
  if (copyOfTaken(v, 0x14)) return;
  LunchTimeBytes& rec = r_.records.LunchTimeRecord;
  for (std::size_t i = 0; i < rec.size(); ++i) rec[i] = r->record[i];
  if (v) v->showLunchTime(*r);
}

// Reply 0x02: the meter clock is kept whether or not the clock window is
// open; the window shows it while it is.
void ReplyDecoder::clockReply(Payload p) {
  const auto c = decodeClock(p);
  if (!c) return;
  MeterClock& m = r_.LastMeterClock;
  if (c->year) m.ClockYear = *c->year;
  m.ClockMonth = c->month;
  m.ClockDay = c->day;
  m.ClockHour = c->hour;
  m.ClockMinute = c->minute;
  m.ClockSecond = c->second;
  if (r_.flags.RTCFrmOpen != -1) return;
  if (ClockView* v = windowOf(windows_.readbacks.clock))
    if (auto text = clockLabelText(*c)) v->showMeterTime(*text);
}

// Replies 0x04, 0x05 and 0x07 reach their window whether or not it is open
// (its provider loads it); reply 0x0A only while the timer window is open.
void ReplyDecoder::settingWindowReply(ReplyKind kind, std::uint8_t code, Payload p) {
  const ReadbackWindows& w = windows_.readbacks;
  switch (kind) {
    case ReplyKind::DoseChannels:
      if (const auto r = decodeDoseChannels(p))
        if (DoseView* v = windowOf(w.dose); v && !copyOfTaken(v, code)) v->showDoseChannels(*r);
      break;
    case ReplyKind::Screens:
      if (const auto r = decodeScreens(p))
        if (ScreenView* v = windowOf(w.screens); v && !copyOfTaken(v, code)) v->showScreens(*r);
      break;
    case ReplyKind::LedAlarm:
      if (const auto r = decodeLedAlarm(p))
        if (LedAlarmView* v = windowOf(w.ledAlarm); v && !copyOfTaken(v, code)) v->showLedAlarm(*r);
      break;
    case ReplyKind::Timers:
      if (r_.flags.TimerFrmOpen != -1) break;
      if (const auto r = decodeTimers(p))
        if (TimerView* v = windowOf(w.timers); v && !copyOfTaken(v, code)) v->showTimers(*r);
      break;
    default:
      break;
  }
}

}  // namespace vkz
