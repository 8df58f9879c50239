// Feeds arbitrary bytes to the reply parser in arbitrary pieces, as a line
// would deliver them, and checks what it delivers and what it drops: a
// frame of at most 540 payload bytes whose checksum matches, taken from the
// front of the buffer after the bytes dropped before it; bytes dropped only
// from the front, none of them the start of a whole frame whose checksum
// holds; after a drop, the buffer empty or starting with a start byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/parser.h"

namespace {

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

void check(bool ok) {
  if (!ok) std::abort();
}

// One call's outcome against the buffer before and after it.
void checkCall(int r, const vkz::ReplyFrame& rec, const std::vector<std::uint8_t>& before,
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
  } else if (dropped > 0) {
    check(buffer.empty() || buffer[0] == vkz::kReplyStart);
  }
  // No whole frame is dropped.
  for (std::size_t at = 0; at < dropped; ++at) check(!wholeFrameAt(before, at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vkz::ReplyFrame rec;
  std::vector<std::uint8_t> buffer;
  std::size_t i = 0;
  while (i < size) {
    // The first byte of each round says how many of the next bytes arrive.
    const std::size_t chunk = data[i++] % 64;
    const std::size_t n = chunk < size - i ? chunk : size - i;
    buffer.insert(buffer.end(), data + i, data + i + n);
    i += n;
    for (int call = 0; call < 3; ++call) {
      const std::vector<std::uint8_t> before = buffer;
      const int r = vkz::ParseReplyFrame(rec, buffer);
      checkCall(r, rec, before, buffer);
    }
  }
  return 0;
}
