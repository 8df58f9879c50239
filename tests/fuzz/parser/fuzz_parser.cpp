// Feeds the reply parser bytes in arbitrary pieces, as a line would deliver
// them, in two ways chosen by the input's first byte:
//   - a line of the meter's replies (codes and lengths as the meter sends
//     them, payloads of the fuzzer's choosing, which may hold whole frames),
//     some hit on the line in a payload byte or the checksum: the frames cut
//     are exactly the replies not hit, in their order, and nothing is left
//     over. No frame is invented out of a bad one, no whole reply dropped;
//   - arbitrary bytes: a frame delivered is a whole frame of at most 540
//     payload bytes whose checksum matches, taken from the front of the
//     buffer after the bytes dropped before it, with a length its code
//     allows when bytes were dropped; bytes are dropped only from the
//     front, and after a drop the buffer is empty or starts with a start
//     byte; a whole frame whose checksum holds at the front, in step with
//     the replies, is always taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/parser.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Whether a whole frame whose checksum holds begins at `at` in `bytes`.
bool wholeFrameAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  if (at + 4 > bytes.size() || bytes[at] != vkz::kReplyStart) return false;
  const std::size_t length = static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
  if (length > static_cast<std::size_t>(vkz::kMaxReplyPayload) || at + length + 5 > bytes.size())
    return false;
  std::uint8_t x = 0;
  for (std::size_t i = at + 1; i < at + 4 + length; ++i) x ^= bytes[i];
  return x == bytes[at + 4 + length];
}

// The fuzzer's bytes, taken one at a time (0 once they run out).
struct Input {
  const std::uint8_t* at;
  const std::uint8_t* end;
  bool more() const { return at < end; }
  std::uint8_t next() { return at < end ? *at++ : 0; }
};

// One call's outcome against the buffer before and after it.
void checkCall(int r, const vkz::ReplyFrame& rec, bool inStep, const std::vector<std::uint8_t>& before,
               const std::vector<std::uint8_t>& buffer) {
  check(r == 0 || r == 1);
  check(rec.ReplyState <= 5);
  // Only bytes from the front are taken: what is left is the old tail.
  check(buffer.size() <= before.size());
  check(std::equal(buffer.begin(), buffer.end(), before.end() - static_cast<std::ptrdiff_t>(buffer.size())));
  const std::size_t taken = before.size() - buffer.size();
  const std::size_t frameSize = r == 1 ? 4u + rec.ReplyLength + 1u : 0u;
  check(taken >= frameSize);
  const std::size_t dropped = taken - frameSize;
  if (r == 1) {
    check(rec.ReplyLength <= vkz::kMaxReplyPayload);
    check(before[dropped] == vkz::kReplyStart && wholeFrameAt(before, dropped));
    check(before[dropped + 1] == rec.ReplyCode);
    check(std::equal(rec.ReplyData.begin(), rec.ReplyData.begin() + rec.ReplyLength,
                     before.begin() + 4 + static_cast<std::ptrdiff_t>(dropped)));
    // Past dropped bytes only a frame whose length its code allows.
    if (dropped > 0) check(vkz::replyLengthAllowed(rec.ReplyCode, rec.ReplyLength));
  } else if (dropped > 0) {
    check(buffer.empty() || buffer[0] == vkz::kReplyStart);
  }
  // In step, a whole right frame at the front is the next frame.
  if (inStep && before.size() >= 4 && wholeFrameAt(before, 0)) check(r == 1 && dropped == 0);
}

// Arbitrary bytes in arbitrary pieces.
void arbitraryBytes(Input in) {
  vkz::ReplyFrame rec;
  std::vector<std::uint8_t> buffer;
  while (in.more()) {
    // The first byte of each round says how many of the next bytes arrive.
    const std::size_t chunk = in.next() % 64;
    for (std::size_t n = 0; n < chunk && in.more(); ++n) buffer.push_back(in.next());
    for (int call = 0; call < 3; ++call) {
      const std::vector<std::uint8_t> before = buffer;
      const bool inStep = rec.ReplySync == vkz::kReplyInStep && rec.ReplyState == 0;
      const int r = vkz::ParseReplyFrame(rec, buffer);
      checkCall(r, rec, inStep, before, buffer);
    }
  }
}

// The codes the meter replies with and the lengths it gives each.
struct Kind {
  std::uint8_t code;
  std::uint16_t length;
};
constexpr Kind kKinds[] = {
    {0x00, 7}, {0x01, 1},   {0x02, 7}, {0x04, 26}, {0x05, 36}, {0x07, 45}, {0x0A, 130}, {0x0C, 9},
    {0x0D, 9}, {0x0E, 536}, {0x0F, 8}, {0x10, 36}, {0x11, 12}, {0x12, 80}, {0x12, 40},  {0x12, 0},
    {0x13, 2}, {0x14, 7},   {0x15, 4}, {0x55, 1},  {0x84, 1},  {0xFF, 1},
};

// A line of the meter's replies, some hit on the line.
void replyLine(Input in) {
  std::vector<std::uint8_t> line;
  std::vector<std::vector<std::uint8_t>> want;  // code and payload of each reply not hit
  while (in.more() && line.size() < 8000) {
    const std::uint8_t what = in.next();
    const Kind k = kKinds[what % (sizeof kKinds / sizeof kKinds[0])];
    std::vector<std::uint8_t> f{vkz::kReplyStart, k.code, static_cast<std::uint8_t>(k.length >> 8),
                                static_cast<std::uint8_t>(k.length & 0xFF)};
    std::uint8_t x = f[1] ^ f[2] ^ f[3];
    // The payload: the fuzzer's bytes, and a filler once they run out.
    for (std::size_t i = 0; i < k.length; ++i) {
      const std::uint8_t b = in.more() ? in.next() : static_cast<std::uint8_t>(0x40 + i % 64);
      f.push_back(b);
      x ^= b;
    }
    f.push_back(x);
    if (what & 0x80) {
      // Hit on the line in one byte of its payload or its checksum.
      const std::size_t at = 4 + (static_cast<std::size_t>(in.next()) << 8 | in.next()) % (f.size() - 4);
      const std::uint8_t flip = in.next();
      f[at] ^= flip ? flip : 0x01;
    } else {
      want.emplace_back(f.begin() + 1, f.begin() + 2);
      want.back().insert(want.back().end(), f.begin() + 4, f.end() - 1);
    }
    line.insert(line.end(), f.begin(), f.end());
  }
  // Read in pieces of the sizes the rest of the input says (a byte at a
  // time once it runs out).
  vkz::ReplyFrame rec;
  std::vector<std::uint8_t> buffer;
  std::vector<std::vector<std::uint8_t>> got;
  for (std::size_t from = 0; from < line.size();) {
    const std::size_t piece = 1 + in.next() % 100;
    const std::size_t to = std::min(line.size(), from + piece);
    buffer.insert(buffer.end(), line.begin() + static_cast<std::ptrdiff_t>(from),
                  line.begin() + static_cast<std::ptrdiff_t>(to));
    from = to;
    for (;;) {
      const std::vector<std::uint8_t> before = buffer;
      const bool inStep = rec.ReplySync == vkz::kReplyInStep && rec.ReplyState == 0;
      const int r = vkz::ParseReplyFrame(rec, buffer);
      checkCall(r, rec, inStep, before, buffer);
      if (r != 1) break;
      std::vector<std::uint8_t> frame{rec.ReplyCode};
      frame.insert(frame.end(), rec.ReplyData.begin(), rec.ReplyData.begin() + rec.ReplyLength);
      got.push_back(std::move(frame));
    }
  }
  check(got == want);
  check(buffer.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Input in{data + 1, data + size};
  if (data[0] & 1)
    replyLine(in);
  else
    arbitraryBytes(in);
  return 0;
}
