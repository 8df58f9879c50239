// Downloads through the poll engine from a meter simulated on the test's
// clock. The meter answers every request in the order asked, each after a
// delay of its own (fixed, drawn at random, alternating, growing), its
// answers cross the line at 57600 baud one after the other, some are lost
// or hit on the line (their checksum fails); blocks are often byte for byte
// alike. The engine runs as in the program: the poll tick every 200 ms, the
// receive ticks counted from the clock, every reply handed over whole when
// its last byte is through. Nothing waits on real time. Every row must be
// the meter's record of its number, whatever the delays; what the losses
// and the alike blocks cost is counted in requests and in re-send cycles of
// the poll tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bytes.h"
#include "emulator/protocol.h"
#include "fakelist.h"
#include "link/porttable.h"
#include "polling/pollloop.h"
#include "state/programstate.h"
#include "support/common/log_capture.h"
#include "support/common/program_reset.h"
#include "unit/link/testpty.h"

namespace vkz {
namespace {

// One byte at 57600 baud, in ms.
constexpr double kByteMs = 10.0 / 57.6;
test::LogCapture* gLog = nullptr;

struct Record {
  std::uint16_t words[4];  // LAVG (bit 15: paused), Leq, LCPK, LZPK
};

// How the meter answers and how the line treats its answers.
struct SimLine {
  const char* name;
  std::function<double(std::size_t reply, std::mt19937& rng)> delayMs;  // the reply's own delay
  double lost = 0;     // share of the block answers lost on the line
  double alike = 0;    // share of the blocks whose records equal the block before
  int records = 300;   // records stored
  double doubled = 0;  // share of the block answers the meter sends twice
  // Block answers doubled (the n-th answer, 1-based: every `doubleEvery`-th,
  // or the first), lost (every `loseEvery`-th), the copy leaving
  // `copyDelayMs` after its answer, and a paused span of whole blocks alike
  // (blocks [pausedFrom, pausedTo)).
  int doubleEvery = 0;
  bool doubleFirst = false;
  int loseEvery = 0;
  double copyDelayMs = 0;
  int pausedFrom = 0, pausedTo = 0;
  // Block j whose neighbours hold the same records (block j+1 those of
  // block j-1, after the paused span); the n-th block answer doubled, the
  // n-th lost (0: none).
  int abaBlock = 0;
  int doubleNth = 0, loseNth = 0;
  // Of the runs of a table of doubled answers (6 seeds, both roads), how
  // many must complete: a meter that doubles now and then costs checks, one
  // that keeps doubling at one place may end the download there.
  int mustComplete = 12;
  // Answers hit on the line so that their checksum fails: every
  // `corruptEvery`-th block answer in its checksum byte, and a share of all
  // answers (block and header) in one bit of any of their bytes.
  int corruptEvery = 0;
  double corrupted = 0;
  // The n-th header answer hit in its checksum byte (1: the download's own,
  // 2: the first check's; 0: none), and a header whose payload holds the
  // bytes of a whole frame (a level of 85.3 dB followed by zero fields: 03
  // 00 00 00 00, an identification reply with an empty model text).
  int corruptHeaderNth = 0;
  bool frameInHeader = false;
  // Block answers sent twice besides (the n-th, 1-based), the copy right
  // behind: isolated copies far apart in a long download.
  std::vector<int> doubleAt{};
  // A meter that keeps answering twice for longer than the download may go
  // on: it must be stopped for it.
  bool mustStop = false;
};

void PrintTo(const SimLine& l, std::ostream* os) {
  *os << l.name;
}

double fixed(double ms) {
  return ms;
}

// The meter, its line and its records. It hears the requests the program
// wrote to its port (a pseudo-terminal linked as COM1) as soon as the
// program's call that wrote them returns.
class SimMeter final {
 public:
  SimMeter(const SimLine& line, unsigned seed, const vkztest::TestPty& pty)
      : line_(line), rng_(seed), pty_(pty) {
    std::uniform_int_distribution<int> level(300, 1200), paused(0, 9);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < line.records; ++i) {
      if (i >= 10 && i % 10 == 0 && u(rng_) < line.alike) {
        // A block like the one before: a paused span, a steady level.
        for (int j = 0; j < 10 && i + j < line.records; ++j)
          records_.push_back(records_[records_.size() - 10]);
        i += 9;
        continue;
      }
      const auto lavg = static_cast<std::uint16_t>(level(rng_) | (paused(rng_) == 0 ? 0x8000 : 0));
      records_.push_back(
          {{lavg, static_cast<std::uint16_t>(level(rng_)), static_cast<std::uint16_t>(level(rng_)),
            static_cast<std::uint16_t>(level(rng_))}});
    }
    records_.resize(static_cast<std::size_t>(line.records));
    for (int i = line.pausedFrom * 10; i < line.pausedTo * 10 && i < line.records; ++i)
      records_[static_cast<std::size_t>(i)] = {{0x8000, 0, 0, 0}};
    if (line.abaBlock > 0)
      std::copy_n(records_.begin() + (line.abaBlock - 1) * 10, 10,
                  records_.begin() + (line.abaBlock + 1) * 10);
  }

  // The request frames written since the last call, each heard now.
  void hearWritten() {
    const std::vector<std::uint8_t> got = pty_.drain();
    written_.insert(written_.end(), got.begin(), got.end());
    // Each frame: 0x02, its length (two bytes), the code and the rest, a
    // checksum.
    std::size_t i = 0;
    while (i + 3 < written_.size()) {
      if (written_[i] != 0x02) {
        ++i;
        continue;
      }
      const std::size_t size = 4 + (static_cast<std::size_t>(written_[i + 1]) << 8 | written_[i + 2]);
      if (i + size > written_.size()) break;
      hear({written_.begin() + static_cast<std::ptrdiff_t>(i),
            written_.begin() + static_cast<std::ptrdiff_t>(i + size)});
      i += size;
    }
    written_.erase(written_.begin(), written_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  double now = 0;         // ms
  bool pollTick = false;  // the program is in its poll tick
  bool resentThisTick = false;
  int blockRequests = 0, pollResends = 0, answersLost = 0;  // re-send cycles of the poll tick
  int answersDoubled = 0, answersCorrupted = 0;

  // The reply frames whose last byte is through by now.
  std::vector<std::vector<std::uint8_t>> arrived() {
    sendCopies(now);
    std::vector<std::vector<std::uint8_t>> out;
    while (!wire_.empty() && wire_.front().at <= now) {
      out.push_back(std::move(wire_.front().frame));
      wire_.pop_front();
    }
    return out;
  }
  // Stored records that the engine holds other than the meter stored them;
  // those it does not hold are missing.
  int wrongRecords(const MeasurementData& m, int& missing) const {
    int wrong = 0;
    missing = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      const std::uint16_t* w = records_[i].words;
      if (i >= m.PointValue1.size()) {
        ++missing;
        continue;
      }
      if (m.PointValue1[i] != (w[0] & 0x7FFF) / 10.0 || m.PointValue2[i] != w[1] / 10.0 ||
          m.PointValue3[i] != w[2] / 10.0 || m.PointValue4[i] != w[3] / 10.0 ||
          m.PointValue5[i] != ((w[0] & 0x8000) ? 1.0 : 0.0))
        ++wrong;
    }
    return wrong;
  }

 private:
  struct Answer {
    double at;
    std::vector<std::uint8_t> frame;
  };

  void hear(const std::vector<std::uint8_t>& f) {
    if (f.size() < 5) return;
    // The meter has the request once its bytes are through; its answer
    // leaves its delay later, never before the answer ahead of it is out.
    const double had = now + static_cast<double>(f.size()) * kByteMs;
    const double delay = line_.delayMs(replies_++, rng_);
    const std::uint8_t code = f[3];
    std::vector<std::uint8_t> payload;
    bool lose = false, twice = false;
    bool hitHeader = false;
    if (code == 0x0E) {
      payload = header();
      hitHeader = ++headerAnswers_ == line_.corruptHeaderNth;
    } else if (code == 0x12 && f.size() >= 7) {
      // (A fence asked ahead of a re-send is part of its cycle.)
      ++blockRequests;
      if (pollTick && !resentThisTick) {
        ++pollResends;
        resentThisTick = true;
      }
      payload = block(f[4] << 8 | f[5]);
      const int n = ++blockAnswers_;
      std::uniform_real_distribution<double> u(0, 1);
      lose = u(rng_) < line_.lost || (line_.loseEvery > 0 && n % line_.loseEvery == 0) || n == line_.loseNth;
      twice = u(rng_) < line_.doubled || (line_.doubleEvery > 0 && n % line_.doubleEvery == 0) ||
              (line_.doubleFirst && n == 1) || n == line_.doubleNth ||
              std::find(line_.doubleAt.begin(), line_.doubleAt.end(), n) != line_.doubleAt.end();
    } else {
      return;
    }
    std::vector<std::uint8_t> frame = emu::makeReply(code, payload);
    corrupt(frame,
            hitHeader || (code == 0x12 && line_.corruptEvery > 0 && blockAnswers_ % line_.corruptEvery == 0));
    const double leaves = std::max(lineFree_, had + delay);
    sendCopies(leaves);
    // A lost answer went out all the same: it is lost on the line.
    lineFree_ = std::max(lineFree_, leaves) + static_cast<double>(frame.size()) * kByteMs;
    if (gLog)
      gLog->lines.push_back({LogArea::Poll, LogLevel::Info,
                             "      meter: req " +
                                 std::string(code == 0x0E ? "h" : std::to_string(f[4] << 8 | f[5])) +
                                 (lose ? " LOST" : "") + (twice ? " TWICE" : "")});
    if (lose)
      ++answersLost;
    else
      wire_.push_back({lineFree_, frame});
    // A copy right behind it, or later.
    if (twice) {
      ++answersDoubled;
      copies_.push_back({std::max(lineFree_, leaves) + line_.copyDelayMs, frame});
      if (line_.copyDelayMs == 0) sendCopies(lineFree_);
    }
  }
  // An answer hit on the line: its checksum byte where `periodic`, one bit
  // of any byte for the share of answers hit at random.
  void corrupt(std::vector<std::uint8_t>& frame, bool periodic) {
    if (periodic) {
      frame.back() ^= 0x5A;
      ++answersCorrupted;
      return;
    }
    if (line_.corrupted <= 0 || std::uniform_real_distribution<double>(0, 1)(rng_) >= line_.corrupted) return;
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, frame.size() - 1)(rng_);
    frame[at] ^= static_cast<std::uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(rng_));
    ++answersCorrupted;
  }
  // The copies due to leave by `t` go on the line in turn.
  void sendCopies(double t) {
    std::stable_sort(copies_.begin(), copies_.end(),
                     [](const Answer& a, const Answer& b) { return a.at < b.at; });
    while (!copies_.empty() && copies_.front().at <= t) {
      lineFree_ = std::max(lineFree_, copies_.front().at) +
                  static_cast<double>(copies_.front().frame.size()) * kByteMs;
      wire_.push_back({lineFree_, std::move(copies_.front().frame)});
      copies_.pop_front();
    }
  }
  std::vector<std::uint8_t> header() const {
    test::Bytes h(536);
    h.le16(0, 2018).set(2, 5).set(3, 23).set(4, 14).le32(72, 60).le16(532, records_.size());
    // LAEQ of the first channel 85.3 dB, of the others 0.
    if (line_.frameInHeader) h.le16(274, 853);
    return h.b;
  }
  std::vector<std::uint8_t> block(std::size_t b) const {
    std::vector<std::uint8_t> p;
    for (std::size_t i = b * 10; i < records_.size() && i < b * 10 + 10; ++i)
      for (std::uint16_t w : records_[i].words) {
        p.push_back(static_cast<std::uint8_t>(w & 0xFF));
        p.push_back(static_cast<std::uint8_t>(w >> 8));
      }
    return p;
  }
  SimLine line_;
  std::mt19937 rng_;
  const vkztest::TestPty& pty_;
  std::vector<std::uint8_t> written_;  // bytes of a frame not yet whole
  std::vector<Record> records_;
  std::size_t replies_ = 0;
  int blockAnswers_ = 0, headerAnswers_ = 0;
  double lineFree_ = 0;
  std::deque<Answer> wire_;
  std::deque<Answer> copies_;  // copies still to leave, with the moment they may
};

struct Outcome {
  bool complete = false, stopped = false;
  int wrongRows = 0;    // rows that are not the meter's record of their number, or too many
  int missingRows = 0;  // records not held
  int answersDoubled = 0, answersCorrupted = 0;
  int saidTwice = 0;  // the download's notes of a reply that came twice (its evidence)
  double seconds = 0;
  double firstTwice = -1;                                   // when the first of those notes came, s
  int blockRequests = 0, pollResends = 0, answersLost = 0;  // re-send cycles of the poll tick
};

// The way a reply comes to the engine: handed to the port's receive buffer,
// or written to the port (a pseudo-terminal), where the line thread reads
// it while a download runs and asks the next block itself.
enum class Road { Buffer, LineThread };

// Writes a reply to the meter's end of the port and waits (at most a
// second) until the program's end has it: the line thread's wake-up (the
// frame whole, read and cut), or the port's descriptor readable. Either is
// a wait in the kernel, so a crowded machine gives the line thread the
// processor meanwhile.
void writeToPort(const vkztest::TestPty& pty, const std::vector<std::uint8_t>& frame) {
  pty.send(frame);
  LineReader* lr = State().PortApi.Reader(1);
  vkztest::waitReadable(lr && lr->reading() ? lr->handle() : State().PortApi.NativeHandle(1));
}

// The program clicks the stored measurement and the download runs to its
// end (or its stop) on the simulated clock.
Outcome download(const SimLine& line, unsigned seed, Road road = Road::Buffer,
                 std::vector<std::string>* logged = nullptr) {
  test::resetProgram();
  LoadDefaultStrings(State().texts);
  // The download's notes: what it said of the meter.
  test::LogCapture log({LogArea::Poll});
  // The port the engine writes to, where the simulated meter hears the
  // frames; its replies are handed to the engine's receive buffer.
  vkztest::TempAppDir dir;
  vkztest::TestPty pty;
  EXPECT_TRUE(pty.ok());
  dir.link("COM1", pty.slave());
  LinkState& link = State().link;
  EXPECT_EQ(OpenPort(State().line(), 1, kMeterLineSettings), -1);
  link.CurPort = 1;
  State().poll.watchCurrentPort();
  State().polling.MeterModel = State().polling.PrevMeterModel = "VKZ 418";
  SimMeter meter(line, seed, pty);
  if (logged) gLog = &log;
  test::FakeList list;
  PollLoop& poll = State().poll;
  poll.windows.dataList = [&list] { return static_cast<DataListView*>(&list); };
  const auto origin = std::chrono::seconds(100);
  poll.setMonotonicClock([&] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        origin + std::chrono::duration<double, std::milli>(meter.now));
  });
  poll.RequestRecordHeader(1);
  meter.hearWritten();
  constexpr double kStep = 2;
  double firstTwice = -1;
  std::size_t linesSeen = 0;
  for (long step = 1; !list.complete && !list.stopped && meter.now < 3600e3; ++step) {
    for (; linesSeen < log.lines.size(); ++linesSeen)
      if (firstTwice < 0 && log.lines[linesSeen].text.find("came twice") != std::string::npos)
        firstTwice = meter.now / 1000;
    meter.now = static_cast<double>(step) * kStep;
    for (const std::vector<std::uint8_t>& f : meter.arrived()) {
      if (logged)
        log.lines.push_back(
            {LogArea::Poll, LogLevel::Info,
             "      arrives " +
                 std::string(f[1] == 0x0E ? "h" : "block bytes " + std::to_string(f[4] | f[5] << 8))});
      if (road == Road::LineThread) {
        writeToPort(pty, f);
      } else {
        auto& rx = link.PortTable[1].RxBuf;
        rx.insert(rx.end(), f.begin(), f.end());
      }
      poll.bytesArrived();
      meter.hearWritten();
    }
    poll.receiveTimer();
    meter.hearWritten();
    if (step % 100 == 0 && poll.running()) {
      meter.pollTick = true;
      meter.resentThisTick = false;
      poll.tick1();
      meter.hearWritten();
      meter.pollTick = false;
    }
  }
  Outcome o;
  o.complete = list.complete;
  o.stopped = list.stopped;
  o.seconds = meter.now / 1000;
  o.wrongRows = meter.wrongRecords(State().measurement, o.missingRows);
  if (list.rows.size() != State().measurement.PointValue1.size()) ++o.wrongRows;
  for (std::size_t i = 0; i < list.rows.size(); ++i)
    if (i >= static_cast<std::size_t>(line.records) ||
        list.rows[i].rfind(std::to_string(i + 1) + "\t", 0) != 0)
      ++o.wrongRows;
  o.blockRequests = meter.blockRequests;
  o.pollResends = meter.pollResends;
  o.answersLost = meter.answersLost;
  o.answersDoubled = meter.answersDoubled;
  o.answersCorrupted = meter.answersCorrupted;
  o.saidTwice = static_cast<int>(log.matching("came twice").size());
  o.firstTwice = firstTwice;
  gLog = nullptr;
  if (logged)
    for (const test::LogCapture::Line& l : log.lines) logged->push_back(l.text);
  poll.setMonotonicClock(nullptr);
  test::resetProgram();
  return o;
}

class SimulatedMeter : public ::testing::TestWithParam<SimLine> {};

const char* roadName(Road road) {
  return road == Road::Buffer ? "replies handed to the buffer" : "replies read by the line thread";
}

TEST_P(SimulatedMeter, EveryRowIsTheMetersRecordOfItsNumber) {
  const SimLine& line = GetParam();
  const int blocks = (line.records + 9) / 10;
  for (const Road road : {Road::Buffer, Road::LineThread})
    for (unsigned seed = 1; seed <= 6; ++seed) {
      const Outcome o = download(line, seed, road);
      SCOPED_TRACE(std::string(roadName(road)) + ", seed " + std::to_string(seed) + ": " +
                   std::to_string(o.blockRequests) + " requests for " + std::to_string(blocks) + " blocks, " +
                   std::to_string(o.pollResends) + " re-send cycles, " + std::to_string(o.answersLost) +
                   " answers lost, " + std::to_string(o.answersCorrupted) + " corrupted, " +
                   std::to_string(o.seconds) + " s");
      EXPECT_EQ(o.wrongRows, 0);
      EXPECT_EQ(o.missingRows, 0);
      EXPECT_TRUE(o.complete);
      // A meter that only loses answers, however late, never answered twice.
      EXPECT_EQ(o.saidTwice, 0);
      // However late the meter, the poll tick asks again at most every 400 ms
      // while the answer is late, and a reply taken as a late answer asks
      // again at most once per request still owed.
      EXPECT_LT(o.blockRequests, blocks * 10);
    }
}

std::mt19937::result_type draw(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<std::mt19937::result_type>(static_cast<unsigned>(lo),
                                                                  static_cast<unsigned>(hi))(rng);
}

SimLine corrupting(SimLine line, int every, double share) {
  line.corruptEvery = every;
  line.corrupted = share;
  return line;
}

// A header answer hit on the line in its checksum byte (the n-th: 1 the
// download's own, 2 the first check's), over `line`; with `frameInHeader`
// the header's payload holds a whole frame's bytes.
SimLine headerHit(SimLine line, int nth, bool frameInHeader) {
  line.corruptHeaderNth = nth;
  line.frameInHeader = frameInHeader;
  return line;
}

// A quick line that loses every `every`-th block answer, on blocks alike at
// random or a paused span.
SimLine losing(
    const char* name, int every, double alike, int pausedFrom = 0, int pausedTo = 0,
    std::function<double(std::size_t, std::mt19937&)> delay = [](std::size_t, std::mt19937&) {
      return fixed(2);
    }) {
  SimLine line{name, std::move(delay), 0, alike};
  line.loseEvery = every;
  line.pausedFrom = pausedFrom;
  line.pausedTo = pausedTo;
  return line;
}

INSTANTIATE_TEST_SUITE_P(
    Delays, SimulatedMeter,
    ::testing::Values(
        SimLine{"Cable", [](std::size_t, std::mt19937&) { return fixed(2); }, 0.05, 0.3},
        SimLine{"Fixed300", [](std::size_t, std::mt19937&) { return fixed(300); }, 0.05, 0.3},
        SimLine{"Fixed900", [](std::size_t, std::mt19937&) { return fixed(900); }, 0.05, 0.3},
        SimLine{"Fixed1500", [](std::size_t, std::mt19937&) { return fixed(1500); }, 0.05, 0.3},
        SimLine{"Fixed3000", [](std::size_t, std::mt19937&) { return fixed(3000); }, 0.05, 0.3, 150},
        SimLine{"Random100To1500", [](std::size_t, std::mt19937& r) { return double(draw(r, 100, 1500)); }},
        SimLine{"Random100To1500Lossy",
                [](std::size_t, std::mt19937& r) { return double(draw(r, 100, 1500)); }, 0.1, 0.3},
        SimLine{"Random0To3000AllAlike",
                [](std::size_t, std::mt19937& r) { return double(draw(r, 0, 3000)); }, 0.05, 1.0, 150},
        SimLine{"Alternating700And1500",
                [](std::size_t i, std::mt19937&) { return fixed(i % 2 ? 1500 : 700); }},
        SimLine{"Alternating700And1500Lossy",
                [](std::size_t i, std::mt19937&) { return fixed(i % 2 ? 1500 : 700); }, 0.1, 0.5},
        SimLine{"Alternating50And900", [](std::size_t i, std::mt19937&) { return fixed(i % 2 ? 900 : 50); },
                0.05, 0.5},
        SimLine{"Growing",
                [](std::size_t i, std::mt19937&) { return std::min(3000.0, 20.0 + 25.0 * double(i)); }, 0.05,
                0.3},
        SimLine{"GrowingAndFalling",
                [](std::size_t i,
                   std::mt19937&) { return 20.0 + 40.0 * double(i % 80 < 40 ? i % 40 : 40 - i % 40); },
                0.05, 0.5},
        SimLine{"CableVeryLossyAllAlike", [](std::size_t, std::mt19937&) { return fixed(2); }, 0.3, 1.0},
        // Answers whose checksum fails, around alike blocks: every 2nd block
        // answer in a paused span (records 101 to 200) and in a run of three
        // alike blocks, and answers of any kind hit at random in any byte.
        corrupting({"PausedSpanEvery2ndCorrupted", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 0,
                    300, 0, 0, false, 0, 0, 10, 20},
                   2, 0),
        corrupting({"ThreeAlikeEvery2ndCorruptedRandom100To1500",
                    [](std::size_t, std::mt19937& r) { return double(draw(r, 100, 1500)); }, 0, 0, 300, 0, 0,
                    false, 0, 0, 11, 14},
                   2, 0),
        corrupting({"PausedSpanOneIn5CorruptedAtRandom", [](std::size_t, std::mt19937&) { return fixed(2); },
                    0, 0, 300, 0, 0, false, 0, 0, 10, 20},
                   0, 0.2),
        corrupting({"Fixed300OneIn10CorruptedAtRandomAlike",
                    [](std::size_t, std::mt19937&) { return fixed(300); }, 0, 0.3},
                   0, 0.1),
        // A delay that wanders as well: a check of alike blocks loses an
        // answer among late ones, and asks again only what it lost.
        corrupting({"Random100To1500OneIn10CorruptedAtRandomAlike",
                    [](std::size_t, std::mt19937& r) { return double(draw(r, 100, 1500)); }, 0, 0.3},
                   0, 0.1),
        // Every 2nd or 3rd block answer lost, on a paused span (blocks 10 to
        // 19 alike) or on runs of alike blocks: each check loses some of its
        // answers, asked again until they come.
        losing("PausedSpanEvery2ndLost", 2, 0, 10, 20), losing("PausedSpanEvery3rdLost", 3, 0, 10, 20),
        losing("AlikeEvery2ndLost", 2, 0.3), losing("AlikeEvery3rdLost", 3, 0.3),
        losing("PausedSpanEvery2ndLostRandom100To1500", 2, 0, 10, 20,
               [](std::size_t, std::mt19937& r) { return double(draw(r, 100, 1500)); }),
        // A corrupted header: the download's own, whose payload holds a whole
        // frame's bytes (nothing is cut from inside it); the one a check asks
        // after a paused span; and one answer in five of any kind hit at
        // random, the header holding a frame's bytes.
        headerHit({"FirstHeaderCorruptedHoldingAFrame", [](std::size_t, std::mt19937&) { return fixed(2); }},
                  1, true),
        headerHit({"CheckHeaderCorrupted", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 0, 300, 0,
                   0, false, 0, 0, 10, 20},
                  2, false),
        headerHit(corrupting({"Fixed300OneIn5CorruptedAtRandomHeaderHoldingAFrame",
                              [](std::size_t, std::mt19937&) { return fixed(300); }, 0, 0.3},
                             0, 0.2),
                  0, true)),
    [](const ::testing::TestParamInfo<SimLine>& i) { return std::string(i.param.name); });

// A meter that sends some block answers twice, whatever the delays and
// losses, alike blocks among them: a copy is never kept as a record. The
// download completes with every record, or, when the meter keeps answering
// twice at one place, stops keeping only the records before it.
class DoubledAnswers : public ::testing::TestWithParam<SimLine> {};

TEST_P(DoubledAnswers, NoCopyIsKeptAsARecord) {
  const SimLine& line = GetParam();
  int doubled = 0, completed = 0;
  for (const Road road : {Road::Buffer, Road::LineThread})
    for (unsigned seed = 1; seed <= 6; ++seed) {
      const Outcome o = download(line, seed, road);
      SCOPED_TRACE(std::string(roadName(road)) + ", seed " + std::to_string(seed) + ": " +
                   std::to_string(o.answersDoubled) + " answers doubled, " + std::to_string(o.answersLost) +
                   " lost, " + std::to_string(o.blockRequests) + " requests, " +
                   std::to_string(o.missingRows) + " records missing, " + std::to_string(o.seconds) + " s");
      doubled += o.answersDoubled;
      EXPECT_EQ(o.wrongRows, 0);
      EXPECT_NE(o.complete, o.stopped);
      if (o.complete) {
        EXPECT_EQ(o.missingRows, 0);
      }
      completed += o.complete ? 1 : 0;
      // A meter that keeps answering twice, at one place or place after
      // place, is stopped within about two minutes of the first evidence.
      if (o.stopped) {
        EXPECT_LE(o.seconds - o.firstTwice, 120.0);
      }
      EXPECT_TRUE(o.stopped || !line.mustStop);
    }
  EXPECT_GT(doubled, 0);
  EXPECT_GE(completed, line.mustComplete);
}

SimLine doubling(SimLine line, int mustComplete) {
  line.mustComplete = mustComplete;
  return line;
}

// 3,000 records from a meter that takes 400 ms a reply, the 10th and the
// 260th block answers sent twice, right behind themselves.
SimLine twoCopies(const char* name, double alike) {
  SimLine line{name, [](std::size_t, std::mt19937&) { return fixed(400); }, 0, alike, 3000};
  line.doubleAt = {10, 260};
  return line;
}

SimLine keepsDoubling(const char* name) {
  SimLine line{name, [](std::size_t, std::mt19937&) { return fixed(400); }, 0, 0, 3000};
  line.doubleEvery = 25;
  line.mustComplete = 0;
  line.mustStop = true;
  return line;
}

// 300 records whose block 15 lies between two blocks of the same records
// (on varied records, or the first of them paused): block 14's answer sent
// twice, the copy `copyMs` later, and block 15's own answer lost. The copy is
// taken for block 15 as an alike block; asking it again shows its own bytes.
SimLine copyAndLoss(const char* name, bool paused, double copyMs) {
  SimLine line{name, [](std::size_t, std::mt19937&) { return fixed(2); }};
  line.abaBlock = 15;
  if (paused) {
    line.pausedFrom = 14;
    line.pausedTo = 15;
  }
  line.doubleNth = 15;
  line.loseNth = 16;
  line.copyDelayMs = copyMs;
  return line;
}

INSTANTIATE_TEST_SUITE_P(
    Delays, DoubledAnswers,
    ::testing::Values(
        // One answer in 25 doubled, at random: the slower the meter, the
        // more requests each check and retake costs, and the more of them a
        // copy may hit; most downloads complete.
        SimLine{"Cable", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 0.3, 300, 0.04},
        SimLine{"CableAllAlike", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 1.0, 300, 0.04},
        doubling({"Fixed900", [](std::size_t, std::mt19937&) { return fixed(900); }, 0, 0.3, 300, 0.04}, 10),
        doubling({"Random100To1500", [](std::size_t, std::mt19937& r) { return double(draw(r, 100, 1500)); },
                  0, 0.3, 300, 0.04},
                 10),
        doubling({"Random100To1500Lossy",
                  [](std::size_t, std::mt19937& r) { return double(draw(r, 100, 1500)); }, 0.05, 0.3, 300,
                  0.04},
                 10),
        doubling({"Alternating700And1500",
                  [](std::size_t i, std::mt19937&) { return fixed(i % 2 ? 1500 : 700); }, 0, 0.5, 300, 0.04},
                 10),
        // Every answer doubled: the download ends where the meter keeps
        // doubling, with every row it keeps right.
        doubling({"CableEveryAnswerDoubled", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 0.3, 300,
                  1.0},
                 0),
        // The first answer doubled, one answer in 25 lost: the count is even
        // again, only the bytes show the copy.
        SimLine{"FirstDoubledOneIn25Lost", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 0, 300, 0,
                0, true, 25},
        doubling({"Every4thDoubledEvery6thLost", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 0.2,
                  300, 0, 4, false, 6},
                 0),
        doubling({"Every4thDoubledEvery6thLostRandom25To375",
                  [](std::size_t, std::mt19937& r) { return double(draw(r, 25, 375)); }, 0, 0.2, 300, 0, 4,
                  false, 6},
                 0),
        // A paused span (blocks 11 to 20 alike) and one answer in 20 doubled.
        SimLine{"PausedSpanOneIn20Doubled", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 0, 300, 0,
                20, false, 0, 0, 11, 21},
        SimLine{"PausedSpanOneIn20DoubledSlow", [](std::size_t, std::mt19937&) { return fixed(300); }, 0.02,
                0, 300, 0, 20, false, 0, 0, 11, 21},
        // Every answer doubled, each copy a second late: copies come among
        // later answers.
        doubling({"EveryAnswerDoubledASecondLate", [](std::size_t, std::mt19937&) { return fixed(2); }, 0,
                  0.2, 3000, 1.0, 0, false, 0, 1000},
                 0),
        SimLine{"OneIn10DoubledASecondLate",
                [](std::size_t, std::mt19937& r) { return double(draw(r, 20, 200)); }, 0.02, 0.3, 300, 0.1, 0,
                false, 0, 1000},
        // A copy and a lost answer around two alike blocks (A-B-A).
        copyAndLoss("CopyAndLossBetweenAlikeBlocks", false, 100),
        copyAndLoss("CopyAndLossBetweenAlikeBlocksCopyRightBehind", false, 0),
        copyAndLoss("CopyAndLossBetweenPausedBlocks", true, 100),
        copyAndLoss("CopyAndLossBetweenPausedBlocksCopyRightBehind", true, 0),
        // Every 2nd answer doubled, each copy 300 ms late: evidence at place
        // after place, the download moving on meanwhile.
        doubling({"Every2ndDoubledPlaceAfterPlace", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 0,
                  3000, 0, 2, false, 0, 300},
                 0),
        // Two copies far apart in a long download from a meter that takes
        // 400 ms a reply (about 100 s between them): each is retaken, and the
        // download completes.
        twoCopies("TwoCopiesFarApartInALongDownload", 0), twoCopies("TwoCopiesFarApartAlike", 0.3),
        // One answer in 25 doubled from a meter that takes 400 ms a reply:
        // evidence every ten seconds or so, place after place, for longer
        // than the download of 3,000 records would take; it is stopped.
        keepsDoubling("OneIn25DoubledForMinutes")),
    [](const ::testing::TestParamInfo<SimLine>& i) { return std::string(i.param.name); });

// What a lost answer and an alike block cost on a quick line: a lost
// answer one re-send cycle of the poll tick (at most 600 ms and the round
// trip after it); a run of alike blocks one check, the run's first and last
// blocks and the header asked once the run ends (here at the end).
TEST(SimulatedMeterCost, LostAnswerCostsOneResendCycleAndAlikeBlocksOneCheck) {
  struct Case {
    const char* name;
    double lost, alike;
  } const cases[] = {
      {"varied", 0, 0}, {"alike", 0, 1.0}, {"varied, lossy", 0.05, 0}, {"alike, lossy", 0.05, 1.0}};
  // A check on the quick line: the run's first and last blocks' requests
  // and answers, the header's.
  constexpr double kCheck = (2 * (7 + 85) + 6 + 541) * kByteMs / 1000 + 0.008;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimLine quiet{"", [](std::size_t, std::mt19937&) { return fixed(2); }, 0, 0, 500};
    SimLine line = quiet;
    line.lost = c.lost;
    line.alike = c.alike;
    const int check = c.alike > 0 ? 1 : 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
      const Outcome o = download(line, seed), base = download(quiet, seed);
      ASSERT_TRUE(o.complete);
      EXPECT_EQ(o.wrongRows, 0);
      EXPECT_LE(o.pollResends, o.answersLost);
      EXPECT_LE(o.seconds, base.seconds + 0.7 * o.answersLost + check * kCheck);
      if (c.lost == 0) {
        EXPECT_EQ(o.blockRequests, 50 + 2 * check);
      }
    }
  }
}

}  // namespace
}  // namespace vkz
