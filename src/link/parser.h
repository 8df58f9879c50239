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

// Where the parser stands on the line between frames (ReplyFrame::ReplySync).
enum : std::uint8_t {
  kReplyInStep = 0,        // the last frame was whole and right: the next begins here
  kReplyPastBadFrame = 1,  // at the announced end of a frame whose checksum failed
  kReplySeeking = 2,       // bytes that began no frame were dropped: a frame must prove itself
};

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
  // In step with the replies, past a bad frame, or seeking (above); kept
  // from one call to the next, so that the bytes read in any pieces are cut
  // into the same frames.
  std::uint8_t ReplySync = kReplyInStep;
};

// Whether the meter sends replies of `code` with `length` payload bytes
// (the reply layouts: a fixed size for most, a model text, up to ten
// records of eight bytes in a data block).
bool replyLengthAllowed(std::uint8_t code, std::size_t length);

// Advances `rec` over `buffer` (the port's receive buffer, whose index 0 is
// the first byte of the frame being parsed). Returns 1 when a whole frame
// with a correct checksum has just been delivered into `rec`; the buffer then
// keeps only the bytes after the checksum. Returns 0 otherwise. At most one
// frame per call; a buffer of fewer than four bytes is left for later.
//
// One bad frame costs only itself, and no frame is ever carved out of a
// frame whose checksum failed. Where the front of the buffer begins no
// frame, its bytes are dropped and the next frame is parsed in the same
// call, so a good reply read together with a bad one is kept:
//   - a frame whose checksum is wrong but whose length is one its code
//     allows was most likely hit in its payload or checksum: its announced
//     bytes are dropped whole, and the next frame begins at their end. A
//     start byte inside them (a block's bytes often hold 0x03, a header's
//     a level of 85.x dB followed by zero fields: 03 00 00 00 00, a whole
//     identification reply) is never a frame;
//   - where its length is one its code does not allow (the code or the
//     length bytes were hit), or past a byte that is no start byte, or a
//     length over 540, the parser seeks: the first start byte whose frame
//     has a length its code allows, and is whole with its checksum right,
//     begins the next frame; any other start byte is passed over once its
//     four first bytes show its length not allowed, or once its announced
//     bytes are in and its checksum fails;
//   - past a bad frame's announced end, too, a frame is taken only with a
//     length its code allows (one whose checksum fails is dropped whole
//     again: two bad frames in a row).
// In step (after a right frame) any frame whose checksum holds is taken,
// whatever its code and length; the decoder is the guard there.
// What remains: while seeking, a false start whose length its code allows
// and whose checksum holds by chance (about 1 in 256 of those, which are
// few) is taken as a frame; a bad frame whose length was hit into another
// length its code allows (a short last block announcing more records) makes
// the parser wait for those bytes, and may cost the reply behind it.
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

// Whether `buffer` begins with a whole reply frame whose checksum holds.
bool wholeReplyFrame(const std::vector<std::uint8_t>& buffer);

// Puts the record back to its start state (state 0, position 0) without
// touching code, length or payload of the last delivered frame.
void RestartReplyFrame(ReplyFrame& rec);

// Checksum of a request frame under construction: XOR of frame[1] up to
// frame[n + 2], n being the 16-bit big-endian length at frame[1..2]. Returns
// -1 when the array is shorter than its length field says.
int FrameChecksum(const std::vector<std::uint8_t>& frame);

}  // namespace vkz
