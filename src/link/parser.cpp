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
  Wait,     // not all in yet (or nothing there)
  Whole,    // a frame whose checksum holds, delivered into the record
  NoFrame,  // the front begins no frame
};

// Runs the state machine over the frame at the front of `buffer`, from where
// the record left it. For NoFrame, `span` is how many of the front's bytes
// are known to be its own: the frame's announced bytes where its checksum is
// wrong; only its first byte where that is no start byte or the length is
// over 540 (what follows may be the next frame's start, or the rest of a
// frame whose start or length was hit).
Front parseFront(ReplyFrame& rec, const std::vector<std::uint8_t>& buffer, std::size_t& span) {
  const std::size_t size = buffer.size();
  for (;;) {
    const auto pos = static_cast<std::size_t>(rec.ReplyPos);
    switch (rec.ReplyState) {
      case 0:
        rec.ReplyPos = 0;
        if (size == 0) return Front::Wait;
        if (buffer[0] != kReplyStart) {
          span = 1;
          return Front::NoFrame;
        }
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
          if (rec.ReplyLength > kMaxReplyPayload) {
            span = 1;
            return Front::NoFrame;
          }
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
        if (buffer[pos] == rec.ReplyCheck) return Front::Whole;
        span = pos + 1;
        return Front::NoFrame;
    }
  }
}

// Whether a whole frame whose checksum holds begins at `at`.
bool wholeFrameAt(const std::vector<std::uint8_t>& buffer, std::size_t at) {
  if (at + 4 > buffer.size() || buffer[at] != kReplyStart) return false;
  const std::size_t length = static_cast<std::size_t>(buffer[at + 2]) << 8 | buffer[at + 3];
  if (length > static_cast<std::size_t>(kMaxReplyPayload) || at + length + 5 > buffer.size()) return false;
  std::uint8_t x = 0;
  for (std::size_t i = at + 1; i < at + 4 + length; ++i) x ^= buffer[i];
  return x == buffer[at + 4 + length];
}

// Where the next frame may begin once the front has been found to begin
// none: the first start byte at or past `span`, or, within the span, one
// that begins a whole frame whose checksum holds; the buffer's end when
// there is neither.
std::size_t nextFront(const std::vector<std::uint8_t>& buffer, std::size_t span) {
  for (std::size_t at = 1; at < buffer.size(); ++at) {
    if (buffer[at] != kReplyStart) continue;
    if (at >= span || wholeFrameAt(buffer, at)) return at;
  }
  return buffer.size();
}

}  // namespace

int ParseReplyFrame(ReplyFrame& rec, std::vector<std::uint8_t>& buffer) {
  if (buffer.size() < 4) return 0;
  // A corrupted record (state and position that do not fit, a position past
  // the buffer) starts over rather than reading outside the buffer.
  if (!placeSound(rec, buffer.size())) RestartReplyFrame(rec);
  for (;;) {
    std::size_t span = 0;
    switch (parseFront(rec, buffer, span)) {
      case Front::Wait:
        return 0;
      case Front::Whole:
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(rec.ReplyLength) + 5);
        return 1;
      case Front::NoFrame:
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(nextFront(buffer, span)));
        RestartReplyFrame(rec);
        break;
    }
  }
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
