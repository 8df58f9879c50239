#include "link/parser.h"

#include <cstddef>

namespace vkz {

namespace {

// Whether the record's state and position fit each other and a buffer of
// `size` bytes: the position is the state's own (1..3 in states 1..3, within
// the payload in state 4, on the checksum in state 5) and never past the
// buffer's end.
bool placeSound(const ReplyFrame& rec, std::size_t size) {
  const auto pos = static_cast<std::size_t>(rec.ReplyPos);
  const std::size_t end = static_cast<std::size_t>(rec.ReplyLength) + 4;
  if (rec.ReplyPos < 0 || pos > size) return false;
  switch (rec.ReplyState) {
    case 0:
      return true;
    case 1:
    case 2:
    case 3:
      return pos == rec.ReplyState;
    case 4:
      return rec.ReplyLength <= kMaxReplyPayload && pos >= 4 && pos < end;
    case 5:
      return rec.ReplyLength <= kMaxReplyPayload && pos == end;
    default:
      return false;
  }
}

// What the frame at the front of the buffer turned out to be.
enum class Front {
  Wait,        // not all in yet (or nothing there)
  Whole,       // a frame whose checksum holds, delivered into the record
  BadFrame,    // a whole frame whose checksum is wrong
  NoFrame,     // the front begins no frame (no start byte, a length over 540)
  NotAllowed,  // past dropped bytes, a start byte whose length its code does not allow
};

// Runs the state machine over the frame at the front of `buffer`, from where
// the record left it.
Front parseFront(ReplyFrame& rec, const std::vector<std::uint8_t>& buffer) {
  const std::size_t size = buffer.size();
  for (;;) {
    const auto pos = static_cast<std::size_t>(rec.ReplyPos);
    switch (rec.ReplyState) {
      case 0:
        rec.ReplyPos = 0;
        if (size == 0) return Front::Wait;
        if (buffer[0] != kReplyStart) return Front::NoFrame;
        rec.ReplyState = 1;
        rec.ReplyPos = 1;
        rec.ReplyCheck = 0;
        break;
      case 1:
      case 2:
      case 3: {
        if (pos >= size) return Front::Wait;
        const std::uint8_t b = buffer[pos];
        rec.ReplyCheck ^= b;
        rec.ReplyPos = static_cast<std::int16_t>(pos + 1);
        if (rec.ReplyState == 1) {
          rec.ReplyCode = b;
          rec.ReplyState = 2;
        } else if (rec.ReplyState == 2) {
          rec.ReplyLength = static_cast<std::uint16_t>(b * 256);
          rec.ReplyState = 3;
        } else {
          rec.ReplyLength = static_cast<std::uint16_t>(rec.ReplyLength + b);
          if (rec.ReplyLength > kMaxReplyPayload) return Front::NoFrame;
          // Out of step, a frame must have a length its code allows: no
          // need to wait for the bytes of one that has not.
          if (rec.ReplySync != kReplyInStep && !replyLengthAllowed(rec.ReplyCode, rec.ReplyLength))
            return Front::NotAllowed;
          rec.ReplyState = rec.ReplyLength == 0 ? 5 : 4;
        }
        break;
      }
      case 4: {
        if (pos >= size) return Front::Wait;  // wait here for the rest of the payload
        const std::uint8_t b = buffer[pos];
        rec.ReplyData[pos - 4] = b;
        rec.ReplyCheck ^= b;
        rec.ReplyPos = static_cast<std::int16_t>(pos + 1);
        if (static_cast<std::size_t>(rec.ReplyPos) == static_cast<std::size_t>(rec.ReplyLength) + 4) {
          rec.ReplyState = 5;
        }
        break;
      }
      default:  // 5
        rec.ReplyState = 0;
        // Checksum not here yet: the next call parses the frame again from
        // its first byte.
        if (pos >= size) return Front::Wait;
        return buffer[pos] == rec.ReplyCheck ? Front::Whole : Front::BadFrame;
    }
  }
}

// The first start byte past the front, or the buffer's end.
std::size_t nextStart(const std::vector<std::uint8_t>& buffer) {
  for (std::size_t at = 1; at < buffer.size(); ++at)
    if (buffer[at] == kReplyStart) return at;
  return buffer.size();
}

// Drops the front of the buffer, `count` bytes, and puts the record where
// the next frame is looked for.
void dropFront(ReplyFrame& rec, std::vector<std::uint8_t>& buffer, std::size_t count, std::uint8_t sync) {
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
  RestartReplyFrame(rec);
  rec.ReplySync = sync;
}

}  // namespace

bool replyLengthAllowed(std::uint8_t code, std::size_t length) {
  // A payload of exactly `n` bytes.
  const auto exactly = [length](std::size_t n) { return length == n; };
  switch (code) {
    case 0x00:  // the model text
      return length >= 1 && length <= 32;
    case 0x01:  // LCD contrast, auto power-off, pause, keypad lock, auto scroll: one byte
    case 0x03:
    case 0x06:
    case 0x08:
    case 0x09:
      return exactly(1);
    case 0x02:  // the meter's clock
    case 0x14:  // lunch time
      return exactly(7);
    case 0x04:  // dose channels
      return exactly(26);
    case 0x05:  // measurement screens
    case 0x10:  // welcome text
      return exactly(36);
    case 0x07:  // LED alarm
      return exactly(45);
    case 0x0A:  // timers
      return exactly(130);
    case 0x0B:  // memory erased: nothing, or the code echoed
      return length <= 1;
    case 0x0C:  // memory list entries
    case 0x0D:
      return exactly(9);
    case 0x0E:  // the record header
      return exactly(536);
    case 0x0F:  // memory size
      return exactly(8);
    case 0x11:  // meter name
      return exactly(12);
    case 0x12:  // a data block: up to ten records of eight bytes
      return length <= 80 && length % 8 == 0;
    case 0x13:  // calibration level
      return exactly(2);
    case 0x15:  // logging interval
      return exactly(4);
    case 0x55:  // a resend request, the end of the memory list: the code echoed
    case 0xFF:
      return exactly(1);
    default:
      // A write acknowledgement: the code of the write echoed.
      return code >= 0x81 && code <= 0x91 && exactly(1);
  }
}

int ParseReplyFrame(ReplyFrame& rec, std::vector<std::uint8_t>& buffer) {
  if (buffer.size() < 4) return 0;
  // A corrupted record (state and position that do not fit, a position past
  // the buffer) starts over rather than reading outside the buffer.
  if (!placeSound(rec, buffer.size())) RestartReplyFrame(rec);
  if (rec.ReplySync > kReplySeeking) rec.ReplySync = kReplySeeking;
  for (;;) {
    switch (parseFront(rec, buffer)) {
      case Front::Wait:
        return 0;
      case Front::Whole:
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(rec.ReplyLength) + 5);
        rec.ReplySync = kReplyInStep;
        return 1;
      case Front::BadFrame:
        // Hit in its payload or checksum: its announced bytes are its own,
        // and the next frame begins at their end. Hit in its code or length
        // (or, while seeking, no frame at all): the next frame is sought.
        if (rec.ReplySync != kReplySeeking && replyLengthAllowed(rec.ReplyCode, rec.ReplyLength)) {
          dropFront(rec, buffer, static_cast<std::size_t>(rec.ReplyLength) + 5, kReplyPastBadFrame);
          break;
        }
        [[fallthrough]];
      case Front::NoFrame:
      case Front::NotAllowed:
        dropFront(rec, buffer, nextStart(buffer), kReplySeeking);
        break;
    }
  }
}

bool wholeReplyFrame(const std::vector<std::uint8_t>& buffer) {
  const auto size = announcedReplySize(buffer);
  if (!size || *size > buffer.size()) return false;
  std::uint8_t x = 0;
  for (std::size_t i = 1; i + 1 < *size; ++i) x ^= buffer[i];
  return x == buffer[*size - 1];
}

void RestartReplyFrame(ReplyFrame& rec) {
  rec.ReplyState = 0;
  rec.ReplyPos = 0;
  rec.ReplyCheck = 0;
}

int FrameChecksum(const std::vector<std::uint8_t>& frame) {
  if (frame.size() < 3) return -1;
  const std::size_t n = static_cast<std::size_t>(frame[1]) * 256 + frame[2];
  if (n + 2 >= frame.size()) return -1;
  std::uint8_t x = 0;
  for (std::size_t i = 1; i <= n + 2; ++i) x ^= frame[i];
  return x;
}

}  // namespace vkz
