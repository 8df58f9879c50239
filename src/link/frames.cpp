/*
 * Builds the meter's request frames and writes them through the current port of a MeterLine. Each
 * command sends either a bare code (sendPlain), one rounded byte (sendByte) or a parameter block
 * from a Pack function (sendBlock). Packer fills a block and marks it spoiled when any field is
 * out of range, so a missing block becomes a BadValue result with a logged warning. send first
 * lets the line's holdRequest hook answer instead of writing. Otherwise it builds the frame with
 * BuildRequest, writes it, and stamps the request code on the result.
 */
#include "link/frames.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "base/log.h"
#include "base/trtext.h"
#include "link/porttable.h"

namespace vkz {
namespace {

// Collects parameter bytes; any value outside its field spoils the block.
class Packer {
 public:
  // The byte is appended even when out of range, so later fields keep their offsets and only the
  // flag records the fault; 300 flags the block and pushes 300 & 0xFF = 44.
  void byte(long long v) {
    if (v < 0 || v > 255) ok_ = false;
    out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  // 16-bit signed field: 0..32767 on the line (negative values are refused).
  void word(long long v, long long max = 32767) {
    // High byte first: 1234 (0x04D2) goes out as 0x04, 0xD2. The data-block request raises max to
    // 65535.
    if (v < 0 || v > max) ok_ = false;
    out_.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  // 32-bit signed field, high byte first.
  void dword(long long v) {
    // Four bytes, high byte first: 70000 (0x00011170) goes out as 00 01 11 70.
    if (v < 0 || v > std::numeric_limits<std::int32_t>::max()) ok_ = false;
    for (int shift = 24; shift >= 0; shift -= 8)
      out_.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
  }
  // Gives nothing once any field was out of range, whatever came after it.
  std::optional<std::vector<std::uint8_t>> result() const {
    if (!ok_) return std::nullopt;
    return out_;
  }

 private:
  std::vector<std::uint8_t> out_;
  bool ok_ = true;
};

// Each PC row is seven bytes: start hour, start minute, the four-byte duration and the enable
// byte.
void pcRow(Packer& p, const TimerSetting& t, std::size_t r) {
  p.byte(t.PcStartHour[r]);
  p.byte(t.PcStartMinute[r]);
  p.dword(t.PcDuration[r]);
  p.byte(t.PcEnable[r]);
}

// Builds and writes to the current port; what became of the write. A
// request held back (HeldRequests) is neither built nor written.
PortResult send(MeterLine line, std::uint8_t code, const std::vector<std::uint8_t>& params, int lengthByte,
                int surplus = 0) {
  // A hold that returns a result replaces the build and the write entirely; that result still gets
  // the request code.
  if (line.link.holdRequest)
    if (std::optional<PortResult> held = line.link.holdRequest(code)) {
      held->request = code;
      return *held;
    }
  const Frame f = BuildRequest(code, params, lengthByte, surplus);
  PortResult r = WriteCurrentPort(line, f);
  r.request = code;
  return r;
}

// A request refused before anything was built.
PortResult badValue(std::uint8_t code) {
  char hex[8];
  // A code such as 0x8D prints as "8D" for the message.
  std::snprintf(hex, sizeof hex, "%02X", code);
  const std::string text =
      fillText(trText("Port", "Request 0x%1 not sent: a value is outside its field."), {std::string(hex)});
  logWrite(LogArea::Link, LogLevel::Warning, text);
  return {PortStatus::BadValue, text, code};
}

PortResult sendPlain(MeterLine line, std::uint8_t code, int surplus = 0) {
  // Length byte 1 counts the code alone.
  return send(line, code, {}, 1, surplus);
}

PortResult sendByte(MeterLine line, std::uint8_t code, double v) {
  const auto b = ValueToByte(v);
  if (!b) return badValue(code);
  // Length byte 2 counts the code and its one parameter byte.
  return send(line, code, {*b}, 2);
}

PortResult sendBlock(MeterLine line, std::uint8_t code,
                     const std::optional<std::vector<std::uint8_t>>& params, int surplus = 0) {
  if (!params) return badValue(code);
  // The length byte counts the code plus the block, e.g. 8 for the 7-byte clock block.
  return send(line, code, *params, static_cast<int>(params->size()) + 1, surplus);
}

}  // namespace

std::string UnsentRequestText(const std::string& headline, const PortResult& r) {
  return r.error.empty() ? headline : headline + "\n" + r.error;
}

Frame BuildRequest(std::uint8_t code, const std::vector<std::uint8_t>& params, int lengthByte, int surplus) {
  // Four header bytes, the parameters, the checksum, then the surplus zeros; a negative surplus
  // adds none. A 7-byte clock block gives a 12-byte frame.
  Frame f(4 + params.size() + 1 + static_cast<std::size_t>(surplus < 0 ? 0 : surplus), 0);
  f[0] = 0x02;
  f[1] = 0x00;
  f[2] = static_cast<std::uint8_t>(lengthByte);
  f[3] = code;
  for (std::size_t i = 0; i < params.size(); ++i) f[4 + i] = params[i];
  // FrameChecksum sees the frame while the checksum slot and the surplus are still zero; a
  // negative return is stored as 0.
  const int sum = FrameChecksum(f);
  f[4 + params.size()] = static_cast<std::uint8_t>(sum < 0 ? 0 : sum);
  return f;
}

std::optional<std::uint8_t> ValueToByte(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  // 2.5 rounds to 2 and 3.5 to 4. -0.4 rounds to -0, which passes as 0. 255.6 rounds to 256 and is
  // refused.
  const double r = std::nearbyint(v);  // half to even under the default rounding mode
  if (r < 0.0 || r > 255.0) return std::nullopt;
  return static_cast<std::uint8_t>(r);
}

std::optional<std::vector<std::uint8_t>> PackClock(const MeterClock& c) {
  Packer p;
  // A year word and five single bytes make the 7-byte block.
  p.word(c.ClockYear);
  p.byte(c.ClockMonth);
  p.byte(c.ClockDay);
  p.byte(c.ClockHour);
  p.byte(c.ClockMinute);
  p.byte(c.ClockSecond);
  return p.result();
}

std::optional<std::vector<std::uint8_t>> PackDoseSetting(const DoseSetting& d) {
  Packer p;
  // Channel 1 has no enable byte: it always runs.
  for (int v : {d.Meter1Stand, d.Meter1TW, d.Meter1T, d.Meter1Q, d.Meter1ER, d.Meter1Exceed}) p.byte(v);
  // Per channel the bytes, then the word, make 6+2, 7+2 and 7+2 bytes, 26 in all.
  p.word(d.Meter1PW);
  for (int v : {d.Meter2En, d.Meter2Stand, d.Meter2TW, d.Meter2T, d.Meter2Q, d.Meter2ER, d.Meter2Exceed})
    p.byte(v);
  p.word(d.Meter2PW);
  for (int v : {d.Meter3En, d.Meter3Stand, d.Meter3TW, d.Meter3T, d.Meter3Q, d.Meter3ER, d.Meter3Exceed})
    p.byte(v);
  p.word(d.Meter3PW);
  return p.result();
}

std::optional<std::vector<std::uint8_t>> PackScreens(const ScreenBytes& s) {
  // The record is kept column-wise (channels, upper lines, lower lines);
  // the meter takes it page by page.
  Packer p;
  // Page k takes channel k, upper line k and lower line k (s[k], s[12+k], s[24+k]); 12 pages of
  // three give 36 bytes.
  for (std::size_t k = 0; k < 12; ++k) {
    p.byte(s[k]);
    p.byte(s[12 + k]);
    p.byte(s[24 + k]);
  }
  return p.result();
}

std::optional<std::vector<std::uint8_t>> PackLedAlarm(const LedAlarmSetting& a) {
  Packer p;
  p.byte(a.AlarmEnable);
  // The enable byte plus 11 pairs of words make 1 + 44 = 45 bytes.
  for (std::size_t q = 0; q < 11; ++q) {  // element 11 is not sent
    p.word(a.AlarmUpper[q]);
    p.word(a.AlarmLower[q]);
  }
  return p.result();
}

std::optional<std::vector<std::uint8_t>> PackTimers(const TimerSetting& t, int part) {
  // The three frames carry, in order, the 130 bytes the meter gives back
  // for a timer read: an 18-byte header and 16 PC rows of 7.
  Packer p;
  // Rows first..last, inclusive, follow the part's own fields. Part 1 is the 18-byte header and
  // rows 0..3 (46 bytes), part 2 is rows 4..10 (49 bytes) and part 3 is rows 11..15 (35 bytes).
  std::size_t first = 0, last = 0;
  switch (part) {
    case 1:
      p.byte(t.TimerMode);
      p.word(t.DelayYear);
      p.byte(t.DelayMonth);
      p.byte(t.DelayDay);
      p.byte(t.DelayHour);
      p.byte(t.DelayMinute);
      p.dword(t.DelayDuration);
      p.byte(t.RepeatStartHour);
      p.byte(t.RepeatStartMinute);
      p.dword(t.RepeatDuration);
      p.byte(t.RepeatCount);
      first = 0;
      last = 3;
      break;
    case 2:
      first = 4;
      last = 10;
      break;
    case 3:
      first = 11;
      last = 15;
      break;
    default:
      // Any part other than 1, 2 or 3 gives no block.
      return std::nullopt;
  }
  for (std::size_t r = first; r <= last; ++r) pcRow(p, t, r);
  return p.result();
}

std::optional<std::vector<std::uint8_t>> PackLunchTime(const LunchTimeBytes& l) {
  Packer p;
  // Each entry is one byte; any entry outside 0..255 spoils the whole block.
  for (int v : l) p.byte(v);
  return p.result();
}

PortResult CmdReadModel(MeterLine line) {
  return sendPlain(line, 0x00);
}
PortResult CmdReadLcdContrast(MeterLine line) {
  return sendPlain(line, 0x01);
}
PortResult CmdReadClock(MeterLine line) {
  return sendPlain(line, 0x02);
}
PortResult CmdReadLcdApo(MeterLine line) {
  return sendPlain(line, 0x03);
}
PortResult CmdReadDoseSettings(MeterLine line) {
  return sendPlain(line, 0x04);
}
PortResult CmdReadScreens(MeterLine line) {
  return sendPlain(line, 0x05);
}
PortResult CmdReadPause(MeterLine line) {
  return sendPlain(line, 0x06);
}
PortResult CmdReadLedAlarm(MeterLine line) {
  return sendPlain(line, 0x07);
}
PortResult CmdReadKeypadLock(MeterLine line) {
  return sendPlain(line, 0x08);
}
PortResult CmdReadAutoScroll(MeterLine line) {
  return sendPlain(line, 0x09);
}
PortResult CmdReadTimers(MeterLine line) {
  return sendPlain(line, 0x0A);
}

PortResult CmdClearMemory(MeterLine line) {
  return sendPlain(line, 0x0B);
}
PortResult CmdReadMemoryListFirst(MeterLine line) {
  return sendPlain(line, 0x0C);
}
PortResult CmdReadMemoryListNext(MeterLine line) {
  return sendPlain(line, 0x0D);
}

PortResult CmdReadRecordHeader(MeterLine line, double entryNo) {
  return sendByte(line, 0x0E, entryNo);
}
PortResult CmdReadMemorySize(MeterLine line) {
  return sendPlain(line, 0x0F);
}
PortResult CmdReadWelcomeText(MeterLine line) {
  return sendPlain(line, 0x10);
}
PortResult CmdReadMeterName(MeterLine line) {
  return sendPlain(line, 0x11);
}

std::optional<Frame> DataBlockRequest(long long blockNo) {
  Packer p;
  // The block number may go up to 65535 here, where other words stop at 32767.
  p.word(blockNo, 65535);
  const auto params = p.result();
  if (!params) return std::nullopt;
  // The length byte is 3: the code and the two-byte block number.
  return BuildRequest(0x12, *params, static_cast<int>(params->size()) + 1);
}

PortResult CmdReadDataBlock(MeterLine line, long long blockNo) {
  const auto frame = DataBlockRequest(blockNo);
  if (!frame) return badValue(0x12);
  // The frame is written directly rather than through send, so no holdRequest hook is consulted;
  // the code is stamped on the result all the same.
  PortResult r = WriteCurrentPort(line, *frame);
  r.request = 0x12;
  return r;
}

// The meter reads these three requests as seven bytes.
PortResult CmdReadCalibration(MeterLine line) {
  // Surplus 2 takes the frame from 5 to 7 bytes.
  return sendPlain(line, 0x13, 2);
}
PortResult CmdReadLunchTime(MeterLine line) {
  return sendPlain(line, 0x14, 2);
}
PortResult CmdReadIntervalTime(MeterLine line) {
  return sendPlain(line, 0x15, 2);
}

PortResult CmdWriteLcdContrast(MeterLine line, double code) {
  return sendByte(line, 0x81, code);
}
PortResult CmdWriteClock(MeterLine line, const MeterClock& clock) {
  return sendBlock(line, 0x82, PackClock(clock));
}
PortResult CmdWriteLcdApo(MeterLine line, double choice) {
  return sendByte(line, 0x83, choice);
}
PortResult CmdWriteDoseSettings(MeterLine line, const DoseSetting& dose) {
  return sendBlock(line, 0x84, PackDoseSetting(dose));
}
PortResult CmdWriteScreens(MeterLine line, const ScreenBytes& screens) {
  return sendBlock(line, 0x85, PackScreens(screens));
}
PortResult CmdWritePause(MeterLine line, double onOff) {
  return sendByte(line, 0x86, onOff);
}
PortResult CmdWriteLedAlarm(MeterLine line, const LedAlarmSetting& alarm) {
  return sendBlock(line, 0x87, PackLedAlarm(alarm));
}
PortResult CmdWriteKeypadLock(MeterLine line, double onOff) {
  return sendByte(line, 0x88, onOff);
}
PortResult CmdWriteAutoScroll(MeterLine line, double onOff) {
  return sendByte(line, 0x89, onOff);
}
PortResult CmdWriteTimers1(MeterLine line, const TimerSetting& timers) {
  return sendBlock(line, 0x8A, PackTimers(timers, 1));
}
PortResult CmdWriteTimers2(MeterLine line, const TimerSetting& timers) {
  return sendBlock(line, 0x8B, PackTimers(timers, 2));
}
PortResult CmdWriteTimers3(MeterLine line, const TimerSetting& timers) {
  return sendBlock(line, 0x8C, PackTimers(timers, 3));
}

PortResult CmdWriteWelcomeText(MeterLine line, const std::vector<std::uint8_t>& text) {
  // The meter expects the length byte one above the bytes that follow it;
  // the checksum then takes in its own (still zero) position.
  if (text.size() + 2 > 255) return badValue(0x8D);
  return send(line, 0x8D, text, static_cast<int>(text.size()) + 2);
}

PortResult CmdWriteMeterName(MeterLine line, const std::vector<std::uint8_t>& name) {
  if (name.size() != 11) return badValue(0x8E);
  // 0x0C counts the 11 name bytes plus the code.
  return send(line, 0x8E, name, 0x0C);
}

PortResult CmdWriteCalibration(MeterLine line, double levelTimesTen) {
  if (!std::isfinite(levelTimesTen)) return badValue(0x8F);
  Packer p;
  // The clamp to -1..1e9 keeps the cast in range; word() then refuses the result below 0 or above
  // 32767. Anything below -0.5 becomes -1 and is refused, and 1145.5 rounds to 1146.
  p.word(static_cast<long long>(std::nearbyint(std::fmax(-1.0, std::fmin(levelTimesTen, 1e9)))));
  return sendBlock(line, 0x8F, p.result());
}

PortResult CmdWriteLunchTime(MeterLine line, const LunchTimeBytes& lunch) {
  // Seven bytes with length byte 8 and one surplus zero: a 13-byte frame.
  return sendBlock(line, 0x90, PackLunchTime(lunch), 1);
}

PortResult CmdWriteIntervalTime(MeterLine line, long long seconds) {
  if (seconds < 0 || seconds > std::numeric_limits<std::int32_t>::max()) return badValue(0x91);
  // 600 seconds (0x258) goes out as 58 02 00 00, with length byte 5 and four surplus zeros.
  const auto v = static_cast<std::uint32_t>(seconds);
  // The meter takes the logging interval low byte first.
  return send(line, 0x91,
              {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
               static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>(v >> 24)},
              5, 4);
}

}  // namespace vkz
