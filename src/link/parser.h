// Reply frames from the meter and request-frame checksum.
//
// The meter answers every request with
//   0x03, code, length high, length low, payload (0..540 bytes), checksum
// where the checksum is the XOR of the code, both length bytes and the
// payload (the start byte is not included). Bytes come in pieces; each port
// keeps a parser record that carries a half-received frame from one call to
// the next.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vkz {

constexpr std::uint8_t kReplyStart = 0x03;
constexpr int kMaxReplyPayload = 540;
constexpr int kReplyDataSize = 4097;

// The parser record of one port, and the type of CurReply.
struct ReplyFrame {
  std::uint8_t ReplyState = 0;    // 0 start byte, 1 code, 2 length high, 3 length low, 4 payload, 5 checksum
  std::uint8_t ReplyCode = 0;     // code of the frame being parsed or last delivered
  std::uint16_t ReplyLength = 0;  // payload length, 0..540 once accepted
  std::int16_t ReplyPos = 0;      // index in the receive buffer of the next byte to take
  std::uint8_t ReplyCheck = 0;    // running XOR over code, length bytes and payload
  // Payload byte k at index k. Never cleared between frames: only indices
  // below ReplyLength belong to the last frame.
  std::array<std::uint8_t, kReplyDataSize> ReplyData{};
};

// Advances `rec` over `buffer` (the port's receive buffer, whose index 0 is
// the first byte of the frame being parsed). Returns 1 when a whole frame
// with a correct checksum has just been delivered into `rec`; the buffer then
// keeps only the bytes after the checksum. Returns 0 otherwise. At most one
// frame per call; a buffer of fewer than four bytes is left for later.
//
// One bad frame costs only itself. Where the front of the buffer begins no
// frame (no start byte, a length above 540, a whole frame whose checksum is
// wrong), it is dropped up to the next start byte where a frame may begin,
// and that frame is parsed in the same call, so a good reply read together
// with a bad one is kept:
//   - past a frame whose checksum is wrong (its length bytes were most
//     likely right: the next reply starts at its end), the first start byte
//     begins the next frame, waited for if not all in yet;
//   - within that frame's announced bytes, a start byte counts only where it
//     begins a whole frame whose checksum holds. That finds the next reply
//     where the corruption hit the length bytes and the frame announced more
//     than it holds, while a false start in the damaged payload (a block's
//     bytes often hold 0x03) is passed over at once instead of holding back
//     the replies behind it until the bytes it announces have come;
//   - past a byte that is no start byte, or a start byte whose length is
//     over 540, the first start byte begins the next frame.
// What remains: a false start inside damaged bytes whose checksum holds by
// chance (about 1 in 256 of the whole ones) is delivered as a frame and
// costs the reply it overlaps; the reply decoder's own checks of code and
// length are the guard behind the parser there. Where the corruption hit
// the start byte or the length bytes, a false start in what is left of the
// damaged frame, or the frame announcing more than it holds, may cost the
// reply behind it or hold it back until the announced bytes have come.
int ParseReplyFrame(ReplyFrame& rec, std::vector<std::uint8_t>& buffer);

// The whole size of the reply frame at the front of `buffer` (start byte to
// checksum) as its first four bytes announce it; nullopt until they are
// in, and for bytes that cannot start a frame (no start byte, a length
// above 540).
inline std::optional<std::size_t> announcedReplySize(const std::vector<std::uint8_t>& buffer) {
  if (buffer.size() < 4 || buffer[0] != kReplyStart) return std::nullopt;
  const std::size_t length = static_cast<std::size_t>(buffer[2] << 8 | buffer[3]);
  if (length > static_cast<std::size_t>(kMaxReplyPayload)) return std::nullopt;
  return length + 5;
}

// Puts the record back to its start state (state 0, position 0) without
// touching code, length or payload of the last delivered frame.
void RestartReplyFrame(ReplyFrame& rec);

// Checksum of a request frame under construction: XOR of frame[1] up to
// frame[n + 2], n being the 16-bit big-endian length at frame[1..2]. Returns
// -1 when the array is shorter than its length field says.
int FrameChecksum(const std::vector<std::uint8_t>& frame);

}  // namespace vkz
