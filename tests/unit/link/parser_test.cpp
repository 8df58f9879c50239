// Reply frames cut out of received bytes, request checksums, byte texts.
#include "link/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "emulator/measurements.h"
#include "emulator/meter.h"
#include "emulator/protocol.h"
#include "link/porttable.h"
#include "unit/link/testpty.h"

using namespace vkz;
using vkztest::hexBytes;

namespace {

const char* const kModelFrame = "03 00 00 07 56 4B 5A 20 34 31 38 5D";  // code 0, "VKZ 418"

// A reply frame with `len` payload bytes 0, 1, 2 ... and a right checksum.
std::string frameHex(int code, int len) {
  std::vector<std::uint8_t> f{0x03, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(len >> 8),
                              static_cast<std::uint8_t>(len & 0xFF)};
  std::uint8_t x = f[1] ^ f[2] ^ f[3];
  for (int i = 0; i < len; ++i) {
    f.push_back(static_cast<std::uint8_t>(i));
    x ^= static_cast<std::uint8_t>(i);
  }
  f.push_back(x);
  std::string s;
  char b[4];
  for (auto v : f) {
    std::snprintf(b, sizeof b, "%02X ", v);
    s += b;
  }
  return s;
}

struct ParseCase {
  const char* name;
  std::vector<std::string> chunks;  // appended before each call, one call per chunk
  std::vector<int> results;         // what each call returns
  int code;                         // ReplyCode and ReplyLength after the last call (-1: not checked)
  int length;
  std::string rest;  // the buffer after the last call
};

TEST(ReplyParser, CutsFramesAsTheyArrive) {
  const std::string big = frameHex(0x0E, 540);
  const std::string tooBig = frameHex(0x0E, 541);
  const ParseCase cases[] = {
      {"whole", {kModelFrame}, {1}, 0, 7, ""},
      {"in three pieces", {"03 00 00", "07 56 4B 5A", "20 34 31 38 5D"}, {0, 0, 1}, 0, 7, ""},
      {"two in one buffer", {std::string(kModelFrame) + frameHex(0x02, 7), ""}, {1, 1}, 2, 7, ""},
      {"followed by the start of the next", {std::string(kModelFrame) + "03 0F 00"}, {1}, 0, 7, "03 0F 00"},
      {"garbage first is passed over", {std::string("55 ") + kModelFrame}, {1}, 0, 7, ""},
      // The start byte after the garbage is waited for; it turns out to
      // begin no frame (its checksum is wrong), the model reply inside it
      // does.
      {"garbage then a frame", {"55 03 00 00", kModelFrame}, {0, 1}, 0, 7, ""},
      {"wrong checksum costs only itself",
       {std::string("03 00 00 07 56 4B 5A 20 34 31 38 5C ") + kModelFrame},
       {1},
       0,
       7,
       ""},
      {"wrong checksum alone", {"03 00 00 07 56 4B 5A 20 34 31 38 5C"}, {0}, -1, -1, ""},
      {"a frame partly in behind a wrong checksum waits",
       {"03 01 00 01 0A 0B 03 00 00"},
       {0},
       -1,
       -1,
       "03 00 00"},
      {"longest payload", {big}, {1}, 0x0E, 540, ""},
      {"one byte too long", {tooBig}, {0}, -1, -1, ""},
      {"length 0x8000", {"03 01 80 00 00 00 00"}, {0}, -1, -1, ""},
      {"empty payload", {"03 2A 00 00 2A"}, {1}, 0x2A, 0, ""},
      {"checksum arriving last", {"03 01 00 01 AA", "AA"}, {0, 1}, 1, 1, ""},
      {"fewer than four bytes wait", {"03 00", "00 07 56"}, {0, 0}, -1, -1, "03 00 00 07 56"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyFrame rec;
    std::vector<std::uint8_t> buf;
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      const auto bytes = hexBytes(c.chunks[i]);
      buf.insert(buf.end(), bytes.begin(), bytes.end());
      EXPECT_EQ(ParseReplyFrame(rec, buf), c.results[i]) << "call " << i;
    }
    if (c.code >= 0) {
      EXPECT_EQ(rec.ReplyCode, c.code);
      EXPECT_EQ(rec.ReplyLength, c.length);
    }
    EXPECT_EQ(buf, hexBytes(c.rest));
  }
}

TEST(ReplyParser, KeepsItsPlaceBetweenCalls) {
  ReplyFrame rec;
  auto buf = hexBytes("03 00 00 07 56 4B 5A");
  EXPECT_EQ(ParseReplyFrame(rec, buf), 0);
  EXPECT_EQ(rec.ReplyState, 4);
  EXPECT_EQ(rec.ReplyPos, 7);
  const auto rest = hexBytes("20 34 31 38 5D");
  buf.insert(buf.end(), rest.begin(), rest.end());
  EXPECT_EQ(ParseReplyFrame(rec, buf), 1);
  EXPECT_EQ(std::string(rec.ReplyData.begin(), rec.ReplyData.begin() + 7), "VKZ 418");
  EXPECT_EQ(BytesToText(rec, rec.ReplyLength - 1, "chr"), "VKZ 418");

  // The payload area is not cleared: a shorter frame leaves older bytes
  // behind its length.
  buf = hexBytes("03 02 00 02 41 42 03");
  EXPECT_EQ(ParseReplyFrame(rec, buf), 1);
  EXPECT_EQ(rec.ReplyLength, 2);
  EXPECT_EQ(rec.ReplyData[2], 'Z');

  // A record left in an impossible state starts over instead of reading
  // outside the buffer.
  for (const auto& [state, pos] : {std::pair{4, 500}, {4, 2}, {2, 3}, {5, 6}, {9, 0}}) {
    rec.ReplyState = static_cast<std::uint8_t>(state);
    rec.ReplyPos = static_cast<std::int16_t>(pos);
    buf = hexBytes(kModelFrame);
    EXPECT_EQ(ParseReplyFrame(rec, buf), 1) << state << " at " << pos;
    EXPECT_EQ(rec.ReplyLength, 7);
  }
}

// A reply frame around `payload`, its checksum right (as the meter
// emulator builds it).
std::vector<std::uint8_t> replyFrame(std::uint8_t code, const std::vector<std::uint8_t>& payload) {
  return emu::makeReply(code, payload);
}

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// `bytes` written over `p` from `at`.
std::vector<std::uint8_t> put(std::vector<std::uint8_t> p, std::size_t at,
                              const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) p.at(at + i) = bytes[i];
  return p;
}

// Eighty bytes as a data block's, holding false starts as logged levels do:
// one announcing 300 bytes, one with two payload bytes, one announcing over
// 540 bytes. Nothing else is a start byte.
std::vector<std::uint8_t> blockPayload() {
  std::vector<std::uint8_t> p;
  for (int i = 0; i < 80; ++i) p.push_back(static_cast<std::uint8_t>(0x10 + i));
  return put(put(put(p, 10, hexBytes("03 12 01 2C")), 20, hexBytes("03 12 00 02 AA BB CC")), 27,
             hexBytes("03 05 04 00"));
}

// A measurement's header as the meter computes it, whose LAEQ of the first
// channel is 85.3 dB and those of the other two 0: the bytes 55 03 00 00 00
// 00, which hold 03 00 00 00 00, a whole identification reply with an empty
// model text.
std::vector<std::uint8_t> headerPayload() {
  const emu::Header h = emu::buildHeader({}, emu::generateRecords(5, 120));
  return put({h.begin(), h.end()}, emu::hdr::LAEQ, hexBytes("55 03 00 00 00 00"));
}

// The frames cut from `bytes` read in the pieces `cuts` make (each the
// index where a read ends), every frame as its code and payload.
std::vector<std::vector<std::uint8_t>> cutInPieces(const std::vector<std::uint8_t>& bytes,
                                                   const std::vector<std::size_t>& cuts,
                                                   std::vector<std::uint8_t>& rest) {
  ReplyFrame rec;
  rest.clear();
  std::vector<std::vector<std::uint8_t>> frames;
  std::size_t from = 0;
  for (const std::size_t to : cuts) {
    rest.insert(rest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from),
                bytes.begin() + static_cast<std::ptrdiff_t>(to));
    from = to;
    while (ParseReplyFrame(rec, rest) == 1) {
      std::vector<std::uint8_t> f{rec.ReplyCode};
      f.insert(f.end(), rec.ReplyData.begin(), rec.ReplyData.begin() + rec.ReplyLength);
      frames.push_back(std::move(f));
    }
  }
  return frames;
}

// Replies hit on the line, then good ones, read at once, in two pieces at
// every split point and byte by byte: the good replies are cut, each once,
// in their order, nothing is taken from inside a bad one, and nothing is
// left over.
TEST(ReplyParser, OneBadFrameCostsOnlyItselfAndInventsNone) {
  const std::vector<std::uint8_t> model = replyFrame(0x00, hexBytes("56 4B 5A 20 34 31 38"));
  // A header and a block that hold, besides, a whole model reply and a whole
  // memory size reply (lengths their codes allow, checksums right).
  const std::vector<std::uint8_t> plainHeader = replyFrame(0x0E, headerPayload());
  const std::vector<std::uint8_t> header = replyFrame(
      0x0E,
      put(put(headerPayload(), 100, model), 140, replyFrame(0x0F, hexBytes("00 40 00 00 00 3F 12 00"))));
  const std::vector<std::uint8_t> plainBlock = replyFrame(0x12, blockPayload());
  const std::vector<std::uint8_t> block = replyFrame(0x12, put(blockPayload(), 40, model));
  std::vector<std::uint8_t> fiveRecords = blockPayload();
  fiveRecords.resize(40);
  const std::vector<std::uint8_t> lastBlock = replyFrame(0x12, fiveRecords);
  // The frame with byte `at` changed by `flip`.
  const auto hit = [](std::vector<std::uint8_t> f, std::size_t at, std::uint8_t flip) {
    f[at] ^= flip;
    return f;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bad;
    std::vector<std::vector<std::uint8_t>> good;
  } const cases[] = {
      // Hit in the payload or the checksum: the frames inside are never cut.
      {"header's checksum byte hit", hit(header, header.size() - 1, 0x01), {block, model}},
      {"header's payload hit", hit(header, 300, 0x40), {header}},
      {"block's checksum byte hit", hit(block, block.size() - 1, 0x01), {header}},
      {"block's payload hit", hit(block, 44, 0x20), {plainHeader, block}},
      {"two bad frames in a row", join({hit(block, 50, 0x01), hit(header, 9, 0x80)}), {model, lastBlock}},
      {"last block's payload hit", hit(lastBlock, 7, 0x04), {model}},
      // Hit in the start byte, the code or the length: the next frame whose
      // length its code allows, whole with its checksum right.
      {"block's length hit, announcing fewer bytes", hit(plainBlock, 3, 0x10), {plainHeader}},
      {"block's length hit, announcing more bytes", hit(plainBlock, 3, 0x80), {plainHeader, plainBlock}},
      {"block's length hit, over 540", hit(plainBlock, 2, 0x04), {plainHeader}},
      {"block's start byte hit", hit(plainBlock, 0, 0x10), {plainHeader}},
      {"header's start byte hit", hit(plainHeader, 0, 0x01), {plainBlock}},
      {"header's code hit", hit(plainHeader, 1, 0x01), {plainBlock, model}},
      {"header's length hit", hit(plainHeader, 3, 0x02), {model}},
      {"garbage", hexBytes("55 AA 10"), {plainHeader, block}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = c.bad;
    std::vector<std::vector<std::uint8_t>> want;
    for (const auto& g : c.good) {
      bytes.insert(bytes.end(), g.begin(), g.end());
      want.emplace_back(g.begin() + 1, g.begin() + 2);
      want.back().insert(want.back().end(), g.begin() + 4, g.end() - 1);
    }
    std::vector<std::uint8_t> rest;
    std::vector<std::size_t> wrongAt;  // the split points where it went wrong
    for (std::size_t split = 0; split <= bytes.size(); ++split)
      if (cutInPieces(bytes, {split, bytes.size()}, rest) != want || !rest.empty()) wrongAt.push_back(split);
    EXPECT_EQ(wrongAt, std::vector<std::size_t>{});
    std::vector<std::size_t> eachByte;
    for (std::size_t i = 1; i <= bytes.size(); ++i) eachByte.push_back(i);
    EXPECT_EQ(cutInPieces(bytes, eachByte, rest), want) << "byte by byte";
    EXPECT_TRUE(rest.empty());
  }
}

// Every reply the meter sends (the emulator, built apart from the program)
// has a length its code allows: found right after bytes that were no frame,
// it is taken.
TEST(ReplyParser, EveryReplyOfTheMeterIsFoundPastDroppedBytes) {
  emu::Meter meter;
  meter.memory.push_back({{}, emu::generateRecords(3, 25), {}});
  meter.memory.back().header = emu::buildHeader({}, meter.memory.back().records);
  const auto now = emu::SteadyClock::now();
  std::vector<std::vector<std::uint8_t>> replies;
  const auto answer = [&](std::uint8_t code, const std::vector<std::uint8_t>& params) {
    if (auto r = meter.handle(code, params, now)) replies.push_back(*r);
  };
  for (std::uint8_t code = 0x00; code <= 0x15; ++code) {
    if (code == emu::cmd::ClearMemory) continue;
    const std::vector<std::uint8_t> params =
        code == emu::cmd::ReadRecordHeader ? std::vector<std::uint8_t>{1}
        : code == emu::cmd::ReadDataBlock  ? std::vector<std::uint8_t>{0, 2}  // the last block, five records
                                           : std::vector<std::uint8_t>{};
    answer(code, params);
  }
  answer(emu::cmd::ReadDataBlock, {0, 0});
  answer(emu::cmd::ReadDataBlock, {0, 3});                               // past the end: no records
  for (int i = 0; i < 3; ++i) answer(emu::cmd::ReadMemoryListNext, {});  // the entry, then the end
  for (std::uint8_t code = 0x81; code <= 0x91; ++code) {
    answer(code, std::vector<std::uint8_t>(130, 0));
  }
  answer(emu::cmd::ClearMemory, {});
  replies.push_back(replyFrame(0x55, {0x84}));  // a resend request for a dose-settings write
  for (const auto& r : replies) {
    SCOPED_TRACE(emu::toHex(r).substr(0, 12));
    EXPECT_TRUE(replyLengthAllowed(r[1], r.size() - 5));
    std::vector<std::uint8_t> rest;
    const auto got = cutInPieces(join({hexBytes("55 12"), r}), {2, r.size() + 2}, rest);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], r[1]);
  }
}

TEST(RequestChecksum, XorsLengthCodeAndParameters) {
  EXPECT_EQ(FrameChecksum(hexBytes("02 00 01 04 00")), 0x05);
  EXPECT_EQ(FrameChecksum(hexBytes("02 00 02 0E 03 00")), 0x0F);
  EXPECT_EQ(FrameChecksum(hexBytes("02 00 05 0E 03")), -1);  // shorter than its length says
  EXPECT_EQ(FrameChecksum({}), -1);
}

TEST(PortTableBytes, BytesToTextAndBytesFrom) {
  const std::vector<std::uint8_t> model{'V', 'K', 'Z', ' ', '4', '1', '8'};
  struct Case {
    std::vector<std::uint8_t> bytes;
    int last;
    const char* mode;
    std::string text;
  } cases[] = {
      {model, 6, "chr", "VKZ 418"},
      {model, 2, "chr", "VKZ"},
      {model, -1, "chr", ""},
      {model, 7, "chr", ""},  // past the end
      {model, 6, "CHR", ""},
      {model, 6, "", ""},
      {{0x0A, 0x41}, 1, "hex", "A41"},
      {{0x00, 0xFF, 0x05}, 2, "hex", "0FF5"},
      {{1, 2, 250}, 2, "asc", "253"},
      {{0xE9, 0x80}, 1, "chr", "\xC3\xA9\xE2\x82\xAC"},  // é and € from code page 1252
      {{'A', 0, 'B'}, 2, "chr", std::string("A\0B", 3)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BytesToText(c.bytes, c.last, c.mode), c.text) << c.mode << " " << c.last;

  const std::vector<std::uint8_t> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_TRUE(BytesFrom(ten, 10).empty());
  EXPECT_EQ(BytesFrom(ten, 7), (std::vector<std::uint8_t>{7, 8, 9}));
  EXPECT_EQ(BytesFrom(ten, 0), ten);
  EXPECT_TRUE(BytesFrom({}, 0).empty());
}

}  // namespace
