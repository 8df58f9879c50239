// The emulator's faults that hit one reply in N and the copies that leave
// late, on the meter's own clock: the clock moves only when the test moves
// it, so each reply and copy leaves at a moment the test knows, however
// busy the machine is.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "unit/emulator/pty_line.h"

namespace vkz::emu {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kBlocks = 40;

// A meter on a clock of the test's own, holding one measurement of
// kBlocks blocks whose header has been read, and the computer's end of its
// line.
class MeterOnItsClock : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vkz_emu_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    emu_.setTimeSource([this] { return SteadyClock::time_point(std::chrono::nanoseconds(at_.load())); });
    start_ = now();
    emu_.generateMeasurements({.count = 1, .records = 10 * kBlocks});
    records_ = emu_.measurement(1).records;
    ASSERT_TRUE(emu_.start(dir_ + "/com/COM3")) << emu_.lastError();
    line_.emplace(dir_ + "/com/COM3");
    ASSERT_TRUE(line_->open());
    ASSERT_TRUE(line_->ask(cmd::ReadRecordHeader, {1}));
    emu_.clearLog();
  }
  void TearDown() override {
    line_.reset();
    emu_.stop();
    fs::remove_all(dir_);
  }

  SteadyClock::time_point now() const {
    return SteadyClock::time_point(std::chrono::nanoseconds(at_.load()));
  }
  // Milliseconds on the meter's clock since the test began.
  long long ms(SteadyClock::time_point t) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - start_).count();
  }
  // The meter has taken everything sent and has nothing due before its
  // clock moves (a bound of real time ends a failing test).
  void settle() {
    const auto guard = std::chrono::steady_clock::now() + 2s;
    while (!emu_.idle()) ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the meter never settled";
  }
  void moveTo(SteadyClock::time_point t) {
    at_ = t.time_since_epoch().count();
    emu_.timeMoved();
    settle();
  }
  void send(std::uint8_t code, const Bytes& params = {}) {
    line_->send(makeRequest(code, params));
    ASSERT_TRUE(emu_.waitForRequests(++asked_));
    settle();
  }
  // The block a data-block reply frame carries ("?" for another frame).
  std::string blockOf(const Bytes& frame) const {
    if (frame.size() < 5 || frame[1] != cmd::ReadDataBlock) return "?";
    const Bytes payload(frame.begin() + 4, frame.end() - 1);
    for (unsigned b = 0; b < kBlocks; ++b)
      if (payload == blockPayload(records_, b)) return std::to_string(b);
    return "?";
  }

  Emulator emu_;
  std::string dir_;
  std::optional<Line> line_;
  std::vector<Record> records_;
  std::atomic<std::int64_t> at_{std::chrono::nanoseconds(5s).count()};
  SteadyClock::time_point start_;
  std::size_t asked_ = 0;
};

// Which block replies a set of rules hits: each block request is followed
// by a model request, which the block rules leave alone and whose reply
// comes right behind the block's reply and its copy.
struct HitCase {
  const char* name;
  std::vector<FaultRule> rules;
  const char* hits;  // per block request: 0 lost, 1 once, 2 twice
};

class FaultHits : public MeterOnItsClock, public ::testing::WithParamInterface<HitCase> {};

TEST_P(FaultHits, HitTheRepliesTheRulesName) {
  const HitCase& c = GetParam();
  for (const FaultRule& r : c.rules) emu_.addFault(r);
  const std::string hits = c.hits;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    send(cmd::ReadDataBlock, {0, static_cast<std::uint8_t>(i)});
    send(cmd::ReadModel);
  }
  std::string got, want;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    want += std::string(static_cast<std::size_t>(hits[i] - '0'), 'B') + "M";
    for (int frames = 0;; ++frames) {
      const auto f = line_->frame();
      ASSERT_TRUE(f) << "block request " << i;
      if ((*f)[1] == cmd::ReadModel) {
        got += "M";
        break;
      }
      EXPECT_EQ(blockOf(*f), std::to_string(i));
      got += "B";
    }
  }
  EXPECT_EQ(got, want);
  // The meter's log says the same.
  std::string logged;
  for (const SentReply& r : emu_.replies())
    if (r.code == cmd::ReadDataBlock) logged += r.dropped ? '0' : r.duplicated ? '2' : '1';
  EXPECT_EQ(logged, hits);
}

FaultRule rule(Fault f, int skip, int times, int every) {
  return {f, cmd::ReadDataBlock, skip, times, 0ms, 8, every};
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FaultHits,
    ::testing::Values(
        HitCase{"Every4thDoubled",
                {FaultRule::everyNth(Fault::Duplicate, cmd::ReadDataBlock, 4)},
                "111211121112"},
        HitCase{"Every6thLost", {FaultRule::everyNth(Fault::Drop, cmd::ReadDataBlock, 6)}, "111110111110"},
        // The 12th is hit by both: a lost reply has no copy.
        HitCase{"Every4thDoubledEvery6thLost",
                {FaultRule::everyNth(Fault::Duplicate, cmd::ReadDataBlock, 4),
                 FaultRule::everyNth(Fault::Drop, cmd::ReadDataBlock, 6)},
                "111210121110"},
        HitCase{"FirstDoubledOneIn5Lost",
                {FaultRule::nth(Fault::Duplicate, cmd::ReadDataBlock, 1),
                 FaultRule::everyNth(Fault::Drop, cmd::ReadDataBlock, 5)},
                "2111011110"},
        HitCase{"OneIn3FromTheThirdTwiceOnly", {rule(Fault::Duplicate, 2, 2, 3)}, "112112111"},
        HitCase{"OneIn3FromTheFirst", {rule(Fault::Drop, 0, -1, 3)}, "0110110"},
        HitCase{"EveryOneIsTheOldRule", {rule(Fault::Drop, 1, 2, 1)}, "10011"},
        HitCase{"OtherCodesUntouched", {FaultRule::everyNth(Fault::Drop, cmd::ReadClock, 1)}, "1111"},
        // One in five at random, drawn from the rule's seed: the same ones
        // in every run.
        HitCase{"OneIn5AtRandom",
                {FaultRule::atRandom(Fault::Drop, cmd::ReadDataBlock, 20, 7)},
                "11111011111111110111"},
        HitCase{"OneIn5AtRandomTwiceOnly",
                {{Fault::Duplicate, cmd::ReadDataBlock, 0, 2, 0ms, 8, 1, 20, 7}},
                "11111211111111112111"}),
    [](const ::testing::TestParamInfo<HitCase>& i) { return std::string(i.param.name); });

// Copies that leave late. The test asks at the moments it names and
// otherwise moves the clock only to the moment the meter says it is next
// due, so a copy the meter forgot to announce never comes; every reply and
// copy leaves at a moment the test knows.
struct Ask {
  int atMs;
  std::uint8_t block;
};
struct CopyCase {
  const char* name;
  int replyDelayMs;
  std::vector<FaultRule> rules;
  std::vector<Ask> asks;
  const char* order;                     // the blocks as they arrive, copies included
  std::vector<int> writtenMs, copiedMs;  // per reply: its last byte on the line, its copy's (-1: none)
};

class LateCopies : public MeterOnItsClock, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(LateCopies, LeaveAtTheirMomentBehindWhatWentMeanwhile) {
  const CopyCase& c = GetParam();
  emu_.setReplyDelay(std::chrono::milliseconds(c.replyDelayMs));
  for (const FaultRule& r : c.rules) emu_.addFault(r);
  std::size_t next = 0;
  for (int turn = 0; turn < 100; ++turn) {
    const auto askAt = next < c.asks.size() ? start_ + std::chrono::milliseconds(c.asks[next].atMs)
                                            : SteadyClock::time_point::max();
    const auto due = emu_.nextDue();
    if (askAt == SteadyClock::time_point::max() && due == SteadyClock::time_point::max()) break;
    moveTo(std::min(askAt, due));
    for (; next < c.asks.size() && start_ + std::chrono::milliseconds(c.asks[next].atMs) == now(); ++next)
      send(cmd::ReadDataBlock, {0, c.asks[next].block});
  }
  EXPECT_EQ(emu_.pendingBytes(), 0u);

  std::string order;
  for (std::size_t i = 0; i < std::string(c.order).size(); i += 2) {
    const auto f = line_->frame();
    ASSERT_TRUE(f) << "frame " << i / 2 << " of " << c.order << ", after " << order;
    order += (order.empty() ? "" : " ") + blockOf(*f);
  }
  EXPECT_EQ(order, c.order);
  send(cmd::ReadModel);  // nothing more comes before its reply
  moveTo(now() + std::chrono::milliseconds(c.replyDelayMs));
  const auto model = line_->frame();
  ASSERT_TRUE(model);
  EXPECT_EQ((*model)[1], cmd::ReadModel);

  std::vector<int> written, copied;
  for (const SentReply& r : emu_.replies()) {
    if (r.code != cmd::ReadDataBlock) continue;
    written.push_back(static_cast<int>(ms(r.written)));
    copied.push_back(r.duplicated ? static_cast<int>(ms(r.copyWritten)) : -1);
  }
  EXPECT_EQ(written, c.writtenMs);
  EXPECT_EQ(copied, c.copiedMs);
}

FaultRule doubled(int skip, int times, int every, std::chrono::milliseconds copyDelay) {
  return {Fault::Duplicate, cmd::ReadDataBlock, skip, times, copyDelay, 8, every};
}

INSTANTIATE_TEST_SUITE_P(
    Copies, LateCopies,
    ::testing::Values(
        // A copy 1 s late: the replies asked meanwhile go out first.
        CopyCase{"EveryReplyDoubled1sLate",
                 0,
                 {doubled(0, -1, 1, 1000ms)},
                 {{0, 0}, {100, 1}, {500, 2}},
                 "0 1 2 0 1 2",
                 {0, 100, 500},
                 {1000, 1100, 1500}},
        // 0 ms: right behind the original, before the next reply.
        CopyCase{"CopyRightBehind",
                 100,
                 {doubled(0, 1, 1, 0ms)},
                 {{0, 0}, {0, 1}},
                 "0 0 1",
                 {100, 100},
                 {100, -1}},
        // Late copies of every second reply, all due together: in the order
        // of their originals, behind every reply already out.
        CopyCase{"Every2ndDoubledLateKeepOrder",
                 300,
                 {doubled(1, -1, 2, 500ms)},
                 {{0, 0}, {0, 1}, {0, 2}, {0, 3}},
                 "0 1 2 3 1 3",
                 {300, 300, 300, 300},
                 {-1, 800, -1, 800}},
        // A copy that falls due while a later reply is still delayed waits
        // behind it: it overtakes nothing.
        CopyCase{"CopyWaitsBehindALaterDelayedReply",
                 0,
                 {doubled(0, 1, 1, 1000ms), {Fault::Delay, cmd::ReadDataBlock, 1, 1, 1200ms}},
                 {{0, 0}, {100, 1}},
                 "0 1 0",
                 {0, 1300},
                 {1300, -1}}),
    [](const ::testing::TestParamInfo<CopyCase>& i) { return std::string(i.param.name); });

// A copy held back counts as a reply byte not yet written, and the line's
// loss (the other side closing its port) takes it too.
TEST_F(MeterOnItsClock, HeldCopyIsPendingAndGoesWithTheLine) {
  emu_.addFault(doubled(0, 1, 1, 1000ms));
  send(cmd::ReadDataBlock, {0, 0});
  const auto frame = line_->frame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(emu_.pendingBytes(), frame->size());
  EXPECT_EQ(emu_.nextDue(), start_ + 1000ms);
  line_.reset();
  const auto guard = std::chrono::steady_clock::now() + 2s;
  while (emu_.pendingBytes() != 0) ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the hang-up unseen";
  moveTo(start_ + 2000ms);
  EXPECT_EQ(emu_.nextDue(), SteadyClock::time_point::max());
}

// The fault rules as the MeterEmulator program reads them: the old form
// with its fields in place, and the named fields.
struct ParseCase {
  const char* text;
  bool ok;
  FaultRule rule;
};

TEST(EmuFaultRuleText, ReadsBothFormsAndRefusesTheRest) {
  const ParseCase cases[] = {
      {"drop,0x12", true, {Fault::Drop, 0x12, 0, 1, 0ms, 8, 1}},
      {"delay,-1,2,3,400", true, {Fault::Delay, -1, 2, 3, 400ms, 8, 1}},
      {"duplicate,18,0,-1", true, {Fault::Duplicate, 0x12, 0, -1, 0ms, 8, 1}},
      {"duplicate,0x12,0,-1,1000", true, {Fault::Duplicate, 0x12, 0, -1, 1000ms, 8, 1}},
      {"duplicate,0x12,every=4", true, {Fault::Duplicate, 0x12, 3, -1, 0ms, 8, 4}},
      {"drop,0x12,every=6,times=2", true, {Fault::Drop, 0x12, 5, 2, 0ms, 8, 6}},
      {"drop,0x12,every=25,skip=0", true, {Fault::Drop, 0x12, 0, -1, 0ms, 8, 25}},
      {"duplicate,0x12,times=-1,ms=1000", true, {Fault::Duplicate, 0x12, 0, -1, 1000ms, 8, 1}},
      {"duplicate,0x12,ms=700,every=1", true, {Fault::Duplicate, 0x12, 0, -1, 700ms, 8, 1}},
      {"split,-1,skip=2", true, {Fault::Split, -1, 2, 1, 0ms, 8, 1}},
      {"corrupt,-1,percent=20", true, {Fault::CorruptChecksum, -1, 0, -1, 0ms, 8, 1, 20, 1}},
      {"corrupt,0x0E,percent=5,seed=9,times=3", true, {Fault::CorruptChecksum, 0x0E, 0, 3, 0ms, 8, 1, 5, 9}},
      {"drop,1,percent=0", false, {}},
      {"drop,1,percent=100", false, {}},
      {"drop,1,percent=20,every=2", false, {}},
      {"drop", false, {}},
      {"bogus,1", false, {}},
      {"drop,0x100", false, {}},
      {"drop,1,2,3,4,5", false, {}},
      {"drop,1,every=0", false, {}},
      {"drop,1,every=4,every=5", false, {}},
      {"drop,1,2,every=3", false, {}},
      {"drop,1,every=3,2", false, {}},
      {"drop,1,ms=60001", false, {}},
      {"drop,1,often=2", false, {}},
      {"drop,1,every=", false, {}},
  };
  for (const ParseCase& c : cases) {
    FaultRule got{Fault::Ignore, 99, 99, 99, 99ms, 99, 99};
    EXPECT_EQ(parseFaultRule(c.text, got), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(got.code, 99) << c.text << ": left as it was";
      continue;
    }
    EXPECT_EQ(got.fault, c.rule.fault) << c.text;
    EXPECT_EQ(got.code, c.rule.code) << c.text;
    EXPECT_EQ(got.skip, c.rule.skip) << c.text;
    EXPECT_EQ(got.times, c.rule.times) << c.text;
    EXPECT_EQ(got.delay, c.rule.delay) << c.text;
    EXPECT_EQ(got.every, c.rule.every) << c.text;
    EXPECT_EQ(got.percent, c.rule.percent) << c.text;
    EXPECT_EQ(got.seed, c.rule.seed) << c.text;
  }
}

}  // namespace
}  // namespace vkz::emu
