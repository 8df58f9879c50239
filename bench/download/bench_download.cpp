// bench_download: what a download costs, and how close it comes to the line.
//
// Downloads a stored measurement of 480, 10,000 and 65,535 records from the
// meter emulator paced at 57600 baud (5760 bytes a second each way, a
// request answered only once its own bytes are through), through the real
// main window with its timers running, several times per size, and prints
// the median of the runs:
//   - records per second;
//   - the ratio to the line in reply bytes (the header frame and one frame
//     per block of ten records, five frame bytes each) and in all bytes on
//     the wire (those replies and their requests: 6 bytes for the header,
//     7 per block), both at 5760 bytes a second;
//   - the program's processor time in % of one core (the process's time
//     less the emulator's serving thread);
//   - wake-ups a second: timer and read-notifier activations the event loop
//     delivers from its wait, and the voluntary context switches of the
//     program's threads (the line thread's and the window system's too, the
//     emulator's left out);
//   - the turnaround per block, from a reply's last byte on the line to the
//     next request at the meter, mean and the slowest 1 %;
//   - the peak memory of the process.
// After each run of the program a minimal client (plainclient.h: plain C++
// on the pseudo-terminal, nothing of the program's) downloads the same
// measurement from a meter set up alike: the header, then each block the
// moment the reply before it is whole, nothing else. Its figures print
// beside the program's ("client", "CLIENT" for the medians; its processor
// time and wake-ups are its own thread's), then the program's wire share,
// turnaround and processor time over the client's.
// Then the program idle and linked (polling, no download) for a while,
// without and after the memory list, and the minimal client asking the same
// five model requests a second: processor time, wake-ups and exchanges a
// second, and the program's over the client's.
//
// With --lost PERCENT, that share of the block answers is lost on the line
// (the same answers in every run): what a lossy line costs, each lost
// answer asked again by the poll tick.
//
// With --split BYTES the paced meter hands its replies over that many
// bytes at a time (1: byte by byte, as a UART without a deep FIFO; 14 and
// 64: as a FIFO and a USB adapter do); without it, as its bytes are
// through, in pieces of up to eight.
//
// A download counts only when every record row in the data list window and
// every value in the measurement match the meter's records.
//
// With --scenarios, the meters whose delay wanders, blocks alike and lost
// answers, each downloaded --runs times (default 3), medians printed:
//   - 300 records from a meter that takes 100 to 1,500 ms (drawn anew for
//     every reply) and one that takes 700 and 1,500 ms in turn: rows wrong
//     (a row that is not the meter's record of its number) and missing;
//   - 3,000 records whose blocks are all alike (a paused span) against
//     3,000 varied ones: the ratio of their times;
//   - 5,000 records with one block answer in 50 lost against none lost: the
//     cost of one lost answer.
// Then the meters that answer twice, lose answers or go away, on the paced
// line, each downloaded --runs times, every run printed
// (seconds, rows wrong, rows missing, rows kept, block requests, block
// replies the meter doubled and lost, replies of any kind it corrupted,
// whether the label says "Load Complete", the message boxes shown) and the
// worst of the runs:
//   - 300 records, the first block reply doubled, one block reply in 25
//     lost;
//   - 300 records, every 4th block reply doubled, every 6th lost;
//   - 1,000 records, every block reply doubled, each copy 1 s after its
//     original (300 records would be over before the first copy);
//   - 300 records with a paused span (records 101 to 200 alike: ten whole
//     blocks alike), one block reply in 20 doubled: how far the download
//     gets;
//   - 300 records, the meter unplugged for 30 s once 100 rows show, then
//     back on the same link (on the program's own clock, as the tests run
//     it, so the 30 s pass at once): does the download go on to every row;
//   - 300 records with three alike blocks (records 101 to 130), every 2nd
//     block reply corrupted (its checksum wrong), and every 5th reply of any
//     kind corrupted: does the download go on to every row.
//   - the paused span, every 2nd or every 3rd block reply lost, and 300
//     varied records with every 3rd lost, from a meter that never answers
//     twice; the paused ones also unpaced (each reply there at once, as
//     behind a fast adapter): does each end with every kept row right,
//     within 20,000 requests, never saying the meter answered twice (the
//     "twice" column counts the program's notes of a reply that came twice,
//     "checks" those of a check asked again);
//   - a copy and a loss around alike blocks (A-B-A): block 15 between two
//     blocks of the same records (on varied records, or the first of them
//     paused), block 14's answer sent twice (the copy 100 ms late, or right
//     behind it) and block 15's own answer lost: every row right;
//   - 10,000 records, every block reply doubled 1 s late: the download ends
//     within the bound of a run (3 minutes) with the doubling message;
//   - 3,000 records from a meter that takes 400 ms a reply, the 10th and
//     the 260th block replies doubled (about 100 s apart): every row right;
//   - 300 records, a header reply corrupted: the first (its payload holding
//     a whole frame's bytes, 03 00 00 00 00), or a check's after three
//     alike blocks; one reply in five of any kind corrupted at random (the
//     rule's seed drawn anew each run; the header holding a frame's bytes);
//     the first eleven header replies lost and the row clicked again once
//     that download stopped: every row right (the last click's).
// --fault-scenarios runs these alone; --case TEXT only those whose name
// holds TEXT.
//
// With --repaint MS the record table is painted whole every MS milliseconds
// while a download runs (the window thread busy painting); the repaints'
// count and cost are printed.
//
//   bench_download [--runs N] [--idle SECONDS] [--lost PERCENT] [--split BYTES] [--repaint MS]
//                  [--scenarios | --fault-scenarios [--case TEXT]] [records ...]
//       (default: 3 runs, 10 s idle, 480 10000 65535; records 0: idle only,
//       --idle 0: no idle stretch)
#include <pthread.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../common/procstat.h"
#include "base/log.h"
#include "plainclient.h"
#include "polling/pollloop.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "support/common/download_road.h"
#include "ui/flexgrid.h"
#include "ui/formregistry.h"
#include "views/win/datalistfrm.h"

namespace {

using vkz::emu::SteadyClock;
constexpr double kLineBytesPerSecond = 5760.0;

// Counts the wake-ups of the event loop: the timer and read-notifier
// activations it delivers from its wait, leaving out the benchmark's own
// timer and activations delivered while another one is being handled (the
// program turns the event loop while it reads and writes the port; the
// process is awake then). Reports when the data list window's toolbar is
// enabled again (the download is complete).
class Watch : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e == delivering_) return false;
    if (e->type() == QEvent::EnabledChange) {
      if (onEnabled && o->objectName() == QLatin1String("Toolbar1")) onEnabled(o);
      return false;
    }
    const bool activation =
        (e->type() == QEvent::Timer && static_cast<QTimerEvent*>(e)->timerId() != ownTimer) ||
        e->type() == QEvent::SockAct;
    if (!activation) return false;
    if (depth_ == 0) ++wakeups;
    // Delivered from here, so that the activations its handler meets are
    // known to be nested.
    QEvent* const outer = delivering_;
    delivering_ = e;
    ++depth_;
    QCoreApplication::sendEvent(o, e);
    --depth_;
    delivering_ = outer;
    return true;
  }
  long wakeups = 0;
  int ownTimer = -1;
  std::function<void(QObject*)> onEnabled;

 private:
  QEvent* delivering_ = nullptr;
  int depth_ = 0;
};

// The program's cost over a stretch of time.
struct Cost {
  double wall = 0, cpu = 0;
  long wakeups = 0, switches = 0;
  long exchanges = 0;  // requests the meter had over the stretch
  double cpuPercent() const { return wall > 0 ? 100.0 * cpu / wall : 0; }
  double wakeupsPerSecond() const { return wall > 0 ? wakeups / wall : 0; }
  double switchesPerSecond() const { return wall > 0 ? switches / wall : 0; }
};

class Meter {
 public:
  Meter(Watch& w, const vkz::emu::Emulator& m) : watch_(w), meter_(m) {}
  void begin() {
    clock_.start();
    cpu0_ = bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - meter_.cpuSeconds();
    wake0_ = watch_.wakeups;
    csw0_ = bench::voluntarySwitches(RUSAGE_SELF) - meter_.voluntarySwitches();
  }
  Cost end() const {
    Cost c;
    c.wall = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    c.cpu = bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - meter_.cpuSeconds() - cpu0_;
    c.wakeups = watch_.wakeups - wake0_;
    c.switches = bench::voluntarySwitches(RUSAGE_SELF) - meter_.voluntarySwitches() - csw0_;
    return c;
  }

 private:
  Watch& watch_;
  const vkz::emu::Emulator& meter_;
  QElapsedTimer clock_;
  double cpu0_ = 0;
  long wake0_ = 0, csw0_ = 0;
};

// The turnaround per block: from the moment the meter handed a block
// reply's last byte to the line to the moment the request for the next
// block reached it (both as the meter saw them on its side of the line,
// so the line's own delivery both ways is counted). Mean and the slowest
// 1 %, in milliseconds.
struct Turnaround {
  double mean = 0, p99 = 0;
};
Turnaround turnaround(const vkz::emu::Emulator& meter) {
  // One reply per request, in order: reply i answers request i.
  std::vector<vkz::emu::SentReply> replies;
  for (const auto& r : meter.replies())
    if (r.code == 0x12) replies.push_back(r);
  const std::vector<vkz::emu::Request> asked = meter.requests(0x12);
  std::vector<double> gaps;
  for (std::size_t i = 0; i + 1 < asked.size() && i < replies.size(); ++i) {
    const auto& r = replies[i];
    if (r.dropped || r.written == SteadyClock::time_point{} || asked[i + 1].time < r.written) continue;
    gaps.push_back(std::chrono::duration<double, std::milli>(asked[i + 1].time - r.written).count());
  }
  Turnaround t;
  if (gaps.empty()) return t;
  double sum = 0;
  for (double g : gaps) sum += g;
  t.mean = sum / static_cast<double>(gaps.size());
  std::sort(gaps.begin(), gaps.end());
  t.p99 = gaps[gaps.size() * 99 / 100];
  return t;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Run {
  double seconds = 0, replyRatio = 0, wireRatio = 0, cpu = 0, wakeups = 0, switches = 0, turn = 0, p99 = 0,
         peakMb = 0;
  bool right = false;
  int wrongRows = 0, missingRows = 0;  // rows that are not the meter's record of their number; rows not there
  long blockRequests = 0;              // data-block requests the meter was sent
};

// What the meter holds and how it answers.
struct Load {
  int records = 0;
  bool alike = false;  // every record alike (a paused span): each block equal to the one before
  vkz::emu::DelayPattern delays;
  int lostEvery = 0;       // one block answer in this many lost (0: none)
  double lostPercent = 0;  // that share of the block answers lost, at random
};

// A row of figures; a client's row has no peak memory of its own (-1).
void printRun(const char* label, int n, const Run& r) {
  char peak[16] = "       -";
  if (r.peakMb >= 0) std::snprintf(peak, sizeof peak, "%8.1f", r.peakMb);
  std::printf("%-7s %8d %8.2f %9.1f %7.3f %7.3f %7.2f %8.1f %8.1f %7.2f %7.2f %s%s\n", label, n, r.seconds,
              n / r.seconds, r.replyRatio, r.wireRatio, r.cpu, r.wakeups, r.switches, r.turn, r.p99, peak,
              r.right ? "" : "  WRONG OR INCOMPLETE");
}

// Runs the event loop until `done` has been called or `ms` have passed; the
// benchmark's own check wakes it ten times a second at most.
bool runUntil(Watch& watch, const std::function<bool()>& done, int ms) {
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  QTimer check;
  check.setInterval(100);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || clock.elapsed() > ms) loop.quit();
  });
  check.start();
  watch.ownTimer = check.timerId();
  if (!done()) loop.exec();
  watch.ownTimer = -1;
  return done();
}

// Loses block answers: `percent` % of them chosen by a fixed seed, and
// every `every`-th.
void loseBlockAnswers(vkz::emu::Emulator& meter, int n, double percent, int every) {
  const int requests = (n + 9) / 10 * 2;
  if (every > 0)
    for (int i = every; i <= requests; i += every)
      meter.addFault(vkz::emu::FaultRule::nth(vkz::emu::Fault::Drop, 0x12, i));
  if (percent <= 0) return;
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(0, 100);
  for (int i = 1; i <= requests; ++i)
    if (u(rng) < percent) meter.addFault(vkz::emu::FaultRule::nth(vkz::emu::Fault::Drop, 0x12, i));
}

// Rows of the data list window that are not the meter's record of their
// number (rows beyond the meter's records too), and rows missing.
void countRows(const vkz::DownloadRoad& road, int& wrong, int& missing) {
  const QStringList got = road.recordRows(), want = road.expectedRows(1);
  for (qsizetype i = 0; i < want.size(); ++i) {
    if (i >= got.size())
      ++missing;
    else if (got[i] != want[i])
      ++wrong;
  }
  wrong += static_cast<int>(std::max<qsizetype>(0, got.size() - want.size()));
}

// How the paced meter hands its replies over (--split; 0: its own way).
std::size_t splitBytes = 0;
// How often the record table is repainted whole during a download
// (--repaint; 0: only as the program repaints it), and what those
// repaints cost.
int repaintEveryMs = 0;
long repaints = 0;
double repaintMs = 0, repaintLongestMs = 0;

void paceLine(vkz::emu::Emulator& meter) {
  meter.setPacing(true);
  if (splitBytes > 0) meter.setSplit(splitBytes, std::chrono::milliseconds(0));
}

// The records the meter holds for `load`.
std::vector<vkz::emu::Record> storedRecords(const Load& load) {
  const auto n = static_cast<std::size_t>(load.records);
  return load.alike ? std::vector<vkz::emu::Record>(n, vkz::emu::Record::make(0, 0, 0, 0, true))
                    : vkz::emu::generateRecords(42, load.records);
}

// The meter's line as a download of `load` finds it: paced, its delays,
// nothing logged yet.
void setLine(vkz::emu::Emulator& meter, const Load& load) {
  paceLine(meter);
  meter.setReplyDelay(std::chrono::milliseconds(0));
  meter.setDelayPattern(load.delays);
  meter.clearLog();
}

// The download's time and its share of the line, for `n` records that took
// `wall` seconds: the header and the blocks with their requests, whoever
// asked them.
void lineFigures(Run& run, int n, double wall) {
  const long long blocks = (n + 9) / 10;
  const long long replyBytes = (536 + 5) + 8LL * n + 5 * blocks;
  const long long requestBytes = 6 + 7 * blocks;
  run.seconds = wall;
  run.replyRatio = replyBytes / kLineBytesPerSecond / wall;
  run.wireRatio = (replyBytes + requestBytes) / kLineBytesPerSecond / wall;
}

// A window busy painting (--repaint): the whole record table painted at
// once, on the window thread, as when the user scrolls or another window
// uncovers it.
void paintWhileDownloading(QTimer& repaint) {
  QObject::connect(&repaint, &QTimer::timeout, [] {
    auto* f = vkz::FormRegistry::find<vkz::DataListFrm>();
    if (!f || !f->isVisible()) return;
    QElapsedTimer t;
    t.start();
    f->VKZ418PointGrid->repaint();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    ++repaints;
    repaintMs += ms;
    repaintLongestMs = std::max(repaintLongestMs, ms);
  });
  if (repaintEveryMs > 0) repaint.start(repaintEveryMs);
}

Run downloadOnce(Watch& watch, const Load& load) {
  const int n = load.records;
  Run run;
  QTemporaryDir dir;
  vkz::DownloadRoad road(false);
  if (!road.start(dir.path().toStdString())) {
    std::fprintf(stderr, "the meter emulator did not start\n");
    std::exit(1);
  }
  road.meter.addMeasurement(storedRecords(load));
  if (!road.loadMemoryList()) {
    std::fprintf(stderr, "no memory list\n");
    std::exit(1);
  }
  setLine(road.meter, load);
  loseBlockAnswers(road.meter, n, load.lostPercent, load.lostEvery);

  bool complete = false;
  Cost cost;
  Meter meter(watch, road.meter);
  watch.onEnabled = [&](QObject* o) {
    auto* bar = qobject_cast<QToolBar*>(o);
    const QWidget* list = vkz::FormRegistry::find<vkz::DataListFrm>();
    if (!complete && bar && bar->isEnabled() && list && list->isAncestorOf(bar)) {
      cost = meter.end();
      complete = true;
    }
  };
  QTimer repaint;
  paintWhileDownloading(repaint);
  meter.begin();
  road.panel->MSFlexGrid1->setRow(1);
  road.panel->MSFlexGrid1_Click();
  // A meter that takes its time, or a rule that waits, is waited for.
  const bool slow = load.delays.kind != vkz::emu::DelayPattern::Kind::None || load.alike;
  const int limit = static_cast<int>(20000 + (slow ? 400.0 : 4.0) * n);
  const bool done = runUntil(
      watch, [&] { return complete; }, limit);
  watch.onEnabled = nullptr;
  if (!done) cost = meter.end();

  lineFigures(run, n, cost.wall);
  run.cpu = cost.cpuPercent();
  run.wakeups = cost.wakeupsPerSecond();
  run.switches = cost.switchesPerSecond();
  const Turnaround t = turnaround(road.meter);
  run.turn = t.mean;
  run.p99 = t.p99;
  run.peakMb = bench::statusKb("VmHWM:") / 1024.0;
  run.right = done && road.recordRows() == road.expectedRows(1) && road.pointValuesMatch(1);
  countRows(road, run.wrongRows, run.missingRows);
  run.blockRequests = static_cast<long>(road.meter.requestCount(0x12));
  return run;
}

// A meter of its own for the minimal client, on `dir`, set up as the
// program's is.
void startClientMeter(vkz::emu::Emulator& meter, const QTemporaryDir& dir) {
  if (!meter.start(dir.path().toStdString() + "/com/COM1")) {
    std::fprintf(stderr, "the meter emulator did not start: %s\n", meter.lastError().c_str());
    std::exit(1);
  }
}

// The same download by the minimal client: the header, then each block
// the moment the reply before it is whole, on a meter set up alike.
Run clientOnce(const Load& load) {
  QTemporaryDir dir;
  vkz::emu::Emulator meter;
  meter.addMeasurement(storedRecords(load));
  startClientMeter(meter, dir);
  setLine(meter, load);
  bench::PlainClient client(meter.slavePath());
  int records = 0;
  const bench::ClientCost cost = client.download(1, records);
  Run run;
  lineFigures(run, load.records, cost.wall);
  run.cpu = 100.0 * cost.cpu / cost.wall;
  run.wakeups = cost.wakeups / cost.wall;
  run.switches = cost.switches / cost.wall;
  const Turnaround t = turnaround(meter);
  run.turn = t.mean;
  run.p99 = t.p99;
  run.peakMb = -1;
  run.right = cost.ok && records == load.records;
  run.blockRequests = static_cast<long>(meter.requestCount(0x12));
  return run;
}

// Stored measurements for the memory list of an idle stretch.
constexpr int kIdleMeasurements = 5;

// The program linked and idle for `secs` (after the memory list when
// `afterList`): its cost and the requests the meter had meanwhile.
// The idle stretch itself, a function of its own so that a profiler can be
// told to look at it alone (valgrind --toggle-collect=*idleStretch*).
[[gnu::noinline]] void idleStretch(QEventLoop& loop) {
  loop.exec();
}

Cost idleOnce(Watch& watch, double secs, bool afterList) {
  QTemporaryDir dir;
  vkz::DownloadRoad road(false);
  road.meter.generateMeasurements({.count = kIdleMeasurements, .records = 30});
  if (!road.start(dir.path().toStdString())) {
    std::fprintf(stderr, "the meter emulator did not start\n");
    std::exit(1);
  }
  paceLine(road.meter);
  if (afterList && !road.loadMemoryList()) {
    std::fprintf(stderr, "no memory list\n");
    std::exit(1);
  }
  // Settle: the meter listed, the link watchdog and the first ticks past.
  runUntil(
      watch, [] { return false; }, 1000);
  const std::size_t asked = road.meter.requestCount();
  Meter meter(watch, road.meter);
  meter.begin();
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(secs * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  idleStretch(loop);
  Cost c = meter.end();
  --c.wakeups;  // the single shot that ends the stretch
  c.exchanges = static_cast<long>(road.meter.requestCount() - asked);
  return c;
}

// The minimal client doing the same five exchanges a second for `secs`.
Cost clientIdleOnce(double secs) {
  QTemporaryDir dir;
  vkz::emu::Emulator meter;
  meter.generateMeasurements({.count = kIdleMeasurements, .records = 30});
  startClientMeter(meter, dir);
  paceLine(meter);
  bench::PlainClient client(meter.slavePath());
  const bench::ClientCost k = client.poll(secs);
  if (!k.ok) std::fprintf(stderr, "the minimal client lost its meter\n");
  Cost c;
  c.wall = k.wall;
  c.cpu = k.cpu;
  c.wakeups = k.wakeups;
  c.switches = k.switches;
  c.exchanges = k.exchanges;
  return c;
}

}  // namespace

// The median of every figure of `all`; right only when every run was.
Run medianRun(const std::vector<Run>& all) {
  auto med = [&](auto Run::*f) {
    std::vector<double> v;
    for (const Run& r : all) v.push_back(static_cast<double>(r.*f));
    return median(v);
  };
  Run m;
  m.seconds = med(&Run::seconds);
  m.replyRatio = med(&Run::replyRatio);
  m.wireRatio = med(&Run::wireRatio);
  m.cpu = med(&Run::cpu);
  m.wakeups = med(&Run::wakeups);
  m.switches = med(&Run::switches);
  m.turn = med(&Run::turn);
  m.p99 = med(&Run::p99);
  m.peakMb = med(&Run::peakMb);
  m.blockRequests = static_cast<long>(med(&Run::blockRequests));
  for (const Run& r : all) {
    m.wrongRows = std::max(m.wrongRows, r.wrongRows);
    m.missingRows = std::max(m.missingRows, r.missingRows);
  }
  m.right = std::all_of(all.begin(), all.end(), [](const Run& r) { return r.right; });
  return m;
}

// Downloads `load` `runs` times, each run's figures printed, and returns
// their medians. With `client`, the minimal client downloads it too after
// each run of the program, and its medians go there.
Run downloadRuns(Watch& watch, const Load& load, int runs, int& failures, Run* client = nullptr) {
  std::vector<Run> all, clients;
  for (int i = 0; i < runs; ++i) {
    Load l = load;
    l.delays.seed = load.delays.seed + static_cast<std::uint64_t>(i);  // other draws each run
    all.push_back(downloadOnce(watch, l));
    printRun("run", load.records, all.back());
    if (!all.back().right) ++failures;
    if (!client) continue;
    clients.push_back(clientOnce(l));
    printRun("client", load.records, clients.back());
    if (!clients.back().right) ++failures;
  }
  if (client) *client = medianRun(clients);
  return medianRun(all);
}

double ratio(double a, double b) {
  return b > 0 ? a / b : 0;
}

// The program's medians against the minimal client's, with the targets.
void printVersus(const Run& program, const Run& client) {
  std::printf(
      "  program / client: wire %.3f / %.3f = %.3fx (target >= 0.99x); turnaround mean %.2f / %.2f ms "
      "= %.2fx, p99 %.2f / %.2f ms = %.2fx (target <= 1.3x); CPU %.2f / %.2f %% = %.1fx\n",
      program.wireRatio, client.wireRatio, ratio(program.wireRatio, client.wireRatio), program.turn,
      client.turn, ratio(program.turn, client.turn), program.p99, client.p99, ratio(program.p99, client.p99),
      program.cpu, client.cpu, ratio(program.cpu, client.cpu));
}

void printHeading() {
  std::printf("%-7s %8s %8s %9s %7s %7s %7s %8s %8s %7s %7s %8s\n", "", "records", "seconds", "records/s",
              "reply", "wire", "CPU %", "wakes/s", "csw/s", "turn ms", "p99 ms", "peak MB");
}

// The meters whose delay wanders, blocks alike and lost answers (--scenarios).
int scenarios(Watch& watch, int runs) {
  using std::chrono::milliseconds;
  using vkz::emu::DelayPattern;
  struct Scenario {
    const char* name;
    Load load;
    Run median;
  };
  const auto scenario = [](const char* name, int records, bool alike, DelayPattern delays, int lostEvery) {
    Scenario c{name, {}, {}};
    c.load.records = records;
    c.load.alike = alike;
    c.load.delays = std::move(delays);
    c.load.lostEvery = lostEvery;
    return c;
  };
  const DelayPattern none;
  Scenario all[] = {
      scenario("delay 100-1500 ms at random", 300, false,
               DelayPattern::random(milliseconds(100), milliseconds(1500)), 0),
      scenario("delay 700/1500 ms in turn", 300, false,
               DelayPattern::cycle({milliseconds(700), milliseconds(1500)}), 0),
      scenario("3000 varied", 3000, false, none, 0),
      scenario("3000 alike", 3000, true, none, 0),
      scenario("5000, none lost", 5000, false, none, 0),
      scenario("5000, 1 in 50 lost", 5000, false, none, 50),
  };
  int failures = 0;
  for (Scenario& c : all) {
    std::printf("\n%s\n", c.name);
    printHeading();
    c.median = downloadRuns(watch, c.load, runs, failures);
    printRun("MEDIAN", c.load.records, c.median);
  }
  std::printf("\n%-30s %9s %7s %7s %9s\n", "scenario (medians)", "seconds", "wrong", "missing", "requests");
  for (const Scenario& c : all)
    std::printf("%-30s %9.2f %7d %7d %9ld\n", c.name, c.median.seconds, c.median.wrongRows,
                c.median.missingRows, c.median.blockRequests);
  std::printf("wrong, missing: the most rows of any run\n");
  std::printf("3000 alike / 3000 varied: %.2f times the time\n",
              all[3].median.seconds / all[2].median.seconds);
  const int lost = (5000 / 10) / 50;
  std::printf("one lost answer in 50 costs %.2f s each (%d lost)\n",
              (all[5].median.seconds - all[4].median.seconds) / lost, lost);
  return failures;
}

// A download from a meter that answers twice, loses answers or goes away,
// and what the program made of it.
struct FaultCase {
  const char* name;
  std::vector<vkz::emu::Record> records;
  std::function<void(vkz::emu::Emulator&)> faults;
  int unplugMs = 0;  // the meter gone this long once 100 rows show (0: never)
  int mustKeep = 0;  // rows that must come (past a paused span, or every one)
  // The meter never answers twice: the program must never say it did.
  bool answersOnce = false;
  // Ends with the doubling message (a meter that keeps answering twice).
  bool mustStopDoubled = false;
  long maxRequests = 0;  // data-block requests the download may take at most (0: no bound)
  // The meter's bytes not paced: each reply there the moment it is made, as
  // from a meter behind a fast adapter.
  bool unpaced = false;
  // The header's payload holds a whole frame's bytes (a level of 85.3 dB
  // followed by zero fields: 03 00 00 00 00).
  bool frameInHeader = false;
  // Clicks on the measurement's row, each once the download before has
  // ended; the outcome is the last one's.
  int clicks = 1;
  int replyDelayMs = 0;  // the meter's turnaround before every reply
};

// Counts the download's notes in the poll log (a reply that came twice:
// the program's evidence; a check asked again) and hands every line on to
// the program's log.
class NoteCount final : public vkz::LogSink {
 public:
  NoteCount() : next_(vkz::logSink()) { vkz::setLogSink(this); }
  ~NoteCount() override {
    if (vkz::logSink() == this) vkz::setLogSink(next_);
  }
  NoteCount(const NoteCount&) = delete;
  NoteCount& operator=(const NoteCount&) = delete;
  bool enabled(vkz::LogArea area, vkz::LogLevel level) const override {
    return (area == vkz::LogArea::Poll && level != vkz::LogLevel::Debug) ||
           (next_ && next_->enabled(area, level));
  }
  void write(vkz::LogArea area, vkz::LogLevel level, std::string_view text) override {
    if (area == vkz::LogArea::Poll && text.find("came twice") != std::string_view::npos) ++twice;
    if (area == vkz::LogArea::Poll && text.find("check of data block") != std::string_view::npos)
      ++checksAgain;
    if (next_ && next_->enabled(area, level)) next_->write(area, level, text);
  }
  long twice = 0, checksAgain = 0;

 private:
  vkz::LogSink* next_;
};

struct Outcome {
  double seconds = 0;  // from the click until the download ended (after an unplug: on the program's clock)
  int wrong = 0, missing = 0, kept = 0;
  long requests = 0;                // data-block requests the meter had
  long doubled = 0, lost = 0;       // block replies it sent twice, and lost
  long corrupted = 0;               // replies of any kind it sent with a wrong checksum
  long twice = 0, checksAgain = 0;  // the poll log's notes of a reply that came twice, of a check asked again
  bool ended = false, loadComplete = false;
  QString message;  // the message boxes shown from the click on
  // Every kept row right; rows dropped only with a message and never under
  // "Load Complete"; at least the rows that must come; a meter that never
  // answers twice never said to; one that keeps doing so stopped for it;
  // no more requests than the bound.
  bool right(const FaultCase& c) const {
    return ended && wrong == 0 && kept >= c.mustKeep &&
           !(missing > 0 && (loadComplete || message.isEmpty())) && !(c.answersOnce && twice > 0) &&
           !(c.mustStopDoubled && !message.contains(QLatin1String("twice"))) &&
           !(c.maxRequests > 0 && requests >= c.maxRequests);
  }
};

// How long the program runs on once a download has ended, so that copies
// still on their way meet it.
constexpr int kAfterEndMs = 2500;
constexpr int kFaultLimitMs = 180000;

bool downloadRunning() {
  return vkz::State().poll.downloadRunning();
}

// On the machine's time: until the download has ended, and a while after.
// Returns the seconds it took (-1: it never ended).
double endsOnItsOwn(Watch& watch) {
  QElapsedTimer wall;
  wall.start();
  const bool ended = runUntil(
      watch, [] { return !downloadRunning(); }, kFaultLimitMs);
  const double took = static_cast<double>(wall.elapsed()) / 1000.0;
  runUntil(
      watch, [] { return false; }, kAfterEndMs);
  return ended && !downloadRunning() ? took : -1;
}

// On the program's own clock: the meter taken away once 100 rows show, for
// `ms`, then back on the same link; until the download has ended, and past
// the engine's longest wait. Returns the seconds it took on that clock
// (-1: it never ended).
double endsAfterAnUnplug(vkz::DownloadRoad& road, int ms) {
  const auto t0 = road.clock->now();
  double took = -1;
  // Notes the moment the download ends, whenever that is.
  const auto ended = [&] {
    if (took < 0 && !downloadRunning()) took = std::chrono::duration<double>(road.clock->now() - t0).count();
    return took >= 0;
  };
  const std::string link = road.meter.linkPath();
  road.until([&] { return road.recordRows().size() >= 100 || ended(); }, kFaultLimitMs);
  road.meter.stop();
  road.until(
      [&] {
        ended();
        return false;  // the meter stays away the whole span
      },
      ms);
  if (!road.meter.start(link)) {
    std::fprintf(stderr, "the meter emulator did not start again: %s\n", road.meter.lastError().c_str());
    std::exit(1);
  }
  road.until(ended, kFaultLimitMs);
  road.passLongestWait();
  return downloadRunning() ? -1 : took;
}

// The measurement of `records`, its header holding the bytes 03 00 00 00 00
// where `frameInHeader` says so (LAEQ 85.3 dB on the first channel, 0 on the
// others).
void storeMeasurement(vkz::emu::Emulator& meter, const std::vector<vkz::emu::Record>& records,
                      bool frameInHeader) {
  meter.addMeasurement(records);
  if (!frameInHeader) return;
  vkz::emu::Header h = meter.measurement(1).header;
  const std::uint8_t laeq[6] = {0x55, 0x03, 0x00, 0x00, 0x00, 0x00};
  std::copy(std::begin(laeq), std::end(laeq), h.begin() + vkz::emu::hdr::LAEQ);
  meter.clearMeasurements();
  meter.addRawMeasurement(h, records);
}

Outcome faultOnce(Watch& watch, const FaultCase& c) {
  QTemporaryDir dir;
  const bool frozen = c.unplugMs > 0;
  vkz::DownloadRoad road(frozen);
  if (!road.start(dir.path().toStdString())) {
    std::fprintf(stderr, "the meter emulator did not start\n");
    std::exit(1);
  }
  storeMeasurement(road.meter, c.records, c.frameInHeader);
  if (!road.loadMemoryList()) {
    std::fprintf(stderr, "no memory list\n");
    std::exit(1);
  }
  paceLine(road.meter);
  if (c.unpaced) road.meter.setPacing(false);
  road.meter.setReplyDelay(std::chrono::milliseconds(c.replyDelayMs));
  road.meter.clearLog();
  c.faults(road.meter);
  const qsizetype shown = road.messages().size();
  NoteCount notes;
  Outcome o;
  for (int click = 0; click < c.clicks && o.seconds >= 0; ++click) {
    road.panel->MSFlexGrid1->setRow(1);
    road.panel->MSFlexGrid1_Click();
    const double took = frozen ? endsAfterAnUnplug(road, c.unplugMs) : endsOnItsOwn(watch);
    o.seconds = took < 0 ? -1 : o.seconds + took;
  }
  o.twice = notes.twice;
  o.checksAgain = notes.checksAgain;
  o.ended = o.seconds >= 0;
  countRows(road, o.wrong, o.missing);
  o.kept = static_cast<int>(road.recordRows().size());
  o.requests = static_cast<long>(road.meter.requestCount(0x12));
  for (const vkz::emu::SentReply& r : road.meter.replies()) {
    if (r.code == 0x12) {
      o.doubled += r.duplicated ? 1 : 0;
      o.lost += r.dropped ? 1 : 0;
    }
    o.corrupted += r.corrupted && !r.dropped ? 1 : 0;
  }
  o.loadComplete =
      road.panel->MemoryMessageLbl->text() == QString::fromStdString(vkz::State().texts.TxtLoadComplete);
  o.message = road.messages().mid(shown).join(QStringLiteral(" | "));
  return o;
}

void printOutcome(const char* label, const Outcome& o, const FaultCase& c) {
  std::printf("%-6s %8.2f %6d %7d %5d %8ld %7ld %4ld %7ld %5ld %6ld  %-13s %s%s\n", label, o.seconds, o.wrong,
              o.missing, o.kept, o.requests, o.doubled, o.lost, o.corrupted, o.twice, o.checksAgain,
              o.loadComplete ? "Load Complete" : "-", o.message.isEmpty() ? "-" : qPrintable(o.message),
              o.right(c) ? "" : (o.ended ? "  WRONG" : "  NEVER ENDED"));
}

// A meter that never answers twice and loses every `every`-th block reply:
// the download ends (complete, or stopped with its message) within the
// bound of requests, and is never said to have had a reply twice.
FaultCase lossy(const char* name, std::vector<vkz::emu::Record> records, int every) {
  FaultCase c{name, std::move(records), [every](vkz::emu::Emulator& m) {
                m.addFault(vkz::emu::FaultRule::everyNth(vkz::emu::Fault::Drop, 0x12, every));
              }};
  c.answersOnce = true;
  c.maxRequests = 20000;
  return c;
}

FaultCase unpaced(FaultCase c) {
  c.unpaced = true;
  return c;
}

// A meter that never answers twice, its header holding a frame's bytes
// where `frameInHeader` says so.
FaultCase answersOnce(FaultCase c, bool frameInHeader) {
  c.answersOnce = true;
  c.frameInHeader = frameInHeader;
  return c;
}

FaultCase twoClicks(FaultCase c) {
  c.clicks = 2;
  return c;
}

// 3,000 records from a meter that takes 400 ms a reply, the 10th and the
// 260th block replies sent twice (the copy right behind).
FaultCase twoCopies() {
  FaultCase c{"3000 at 400 ms a reply, copies at blocks 10 and 260", vkz::emu::generateRecords(42, 3000),
              [](vkz::emu::Emulator& m) {
                m.addFault(vkz::emu::FaultRule::nth(vkz::emu::Fault::Duplicate, 0x12, 10));
                m.addFault(vkz::emu::FaultRule::nth(vkz::emu::Fault::Duplicate, 0x12, 260));
              },
              0, 3000};
  c.replyDelayMs = 400;
  return c;
}

// 300 varied records whose block `j` + 1 holds the records of block `j` - 1.
std::vector<vkz::emu::Record> aba(std::vector<vkz::emu::Record> r, int j) {
  std::copy(r.begin() + (j - 1) * 10, r.begin() + j * 10, r.begin() + (j + 1) * 10);
  return r;
}

// 300 records paused from 101 to 200 but for block `j` (active).
std::vector<vkz::emu::Record> brokenPause(int j) {
  std::vector<vkz::emu::Record> r = vkz::emu::generateRecords(7, 300);
  const std::vector<vkz::emu::Record> active = vkz::emu::generateRecords(8, 10);
  std::fill(r.begin() + 100, r.begin() + 200, vkz::emu::Record::make(0, 0, 0, 0, true));
  std::copy(active.begin(), active.end(), r.begin() + j * 10);
  return r;
}

// The answer to block `j` - 1's request sent twice (the copy `copyMs`
// later), the answer to block `j`'s own request lost; nothing else.
FaultCase copyAndLoss(const char* name, std::vector<vkz::emu::Record> records, int j, int copyMs) {
  return {name, std::move(records), [j, copyMs](vkz::emu::Emulator& m) {
            vkz::emu::FaultRule twice = vkz::emu::FaultRule::nth(vkz::emu::Fault::Duplicate, 0x12, j);
            twice.delay = std::chrono::milliseconds(copyMs);
            m.addFault(twice);
            m.addFault(vkz::emu::FaultRule::nth(vkz::emu::Fault::Drop, 0x12, j + 1));
          }};
}

// The cases the download must get right when a meter answers twice, loses
// answers, holds alike blocks or goes away.
std::vector<FaultCase> faultCases() {
  using std::chrono::milliseconds;
  using vkz::emu::Fault;
  using vkz::emu::FaultRule;
  const std::vector<vkz::emu::Record> varied = vkz::emu::generateRecords(42, 300);
  // A pause in the middle: records 101 to 200 alike, ten whole blocks.
  std::vector<vkz::emu::Record> paused = vkz::emu::generateRecords(7, 300);
  std::fill(paused.begin() + 100, paused.begin() + 200, vkz::emu::Record::make(0, 0, 0, 0, true));
  // A short pause: records 101 to 130 alike, three whole blocks.
  std::vector<vkz::emu::Record> threeAlike = vkz::emu::generateRecords(11, 300);
  std::fill(threeAlike.begin() + 100, threeAlike.begin() + 130, vkz::emu::Record::make(0, 0, 0, 0, true));
  return {
      {"first block reply doubled, 1 in 25 lost", varied,
       [](vkz::emu::Emulator& m) {
         m.addFault(FaultRule::nth(Fault::Duplicate, 0x12, 1));
         m.addFault(FaultRule::everyNth(Fault::Drop, 0x12, 25));
       }},
      {"every 4th block reply doubled, every 6th lost", varied,
       [](vkz::emu::Emulator& m) {
         m.addFault(FaultRule::everyNth(Fault::Duplicate, 0x12, 4));
         m.addFault(FaultRule::everyNth(Fault::Drop, 0x12, 6));
       }},
      // Long enough that copies come while blocks are still asked (300
      // records take about 0.7 s on the paced line: every copy would come
      // after the end).
      {"every block reply doubled, the copy 1 s late", vkz::emu::generateRecords(42, 1000),
       [](vkz::emu::Emulator& m) {
         m.addFault({Fault::Duplicate, 0x12, 0, -1, milliseconds(1000)});
       }},
      {"paused span (records 101-200 alike), 1 in 20 doubled", paused,
       [](vkz::emu::Emulator& m) { m.addFault(FaultRule::everyNth(Fault::Duplicate, 0x12, 20)); }, 0, 201},
      {"unplugged 30 s mid-download, then back", varied, [](vkz::emu::Emulator&) {}, 30000, 300},
      // Replies whose checksum fails: each costs only itself, so the
      // download goes on to every row.
      {"three alike blocks, every 2nd block reply corrupted", threeAlike,
       [](vkz::emu::Emulator& m) { m.addFault(FaultRule::everyNth(Fault::CorruptChecksum, 0x12, 2)); }, 0,
       300},
      {"three alike blocks, every 5th reply corrupted", threeAlike,
       [](vkz::emu::Emulator& m) { m.addFault(FaultRule::everyNth(Fault::CorruptChecksum, -1, 5)); }, 0, 300},
      // A line that loses answers around alike blocks: every check of the
      // paused span loses some of its answers.
      lossy("paused span, every 2nd block reply lost", paused, 2),
      lossy("paused span, every 3rd block reply lost", paused, 3),
      lossy("varied, every 3rd block reply lost", varied, 3),
      unpaced(lossy("paused span, every 2nd block reply lost, unpaced", paused, 2)),
      unpaced(lossy("paused span, every 3rd block reply lost, unpaced", paused, 3)),
      // Block 15 between two blocks of the same bytes; block 14's answer
      // sent twice, the copy taken for block 15, block 15's own answer lost.
      copyAndLoss("A-B-A: block 14's answer twice, block 15's lost", aba(varied, 15), 15, 100),
      copyAndLoss("A-B-A, the copy right behind", aba(varied, 15), 15, 0),
      copyAndLoss("A-B-A paused (active 111-120)", brokenPause(11), 11, 100),
      copyAndLoss("A-B-A paused, the copy right behind", brokenPause(11), 11, 0),
      // Long enough that the download would run for many minutes.
      {"10000, every block reply doubled, the copy 1 s late", vkz::emu::generateRecords(42, 10000),
       [](vkz::emu::Emulator& m) {
         m.addFault({Fault::Duplicate, 0x12, 0, -1, milliseconds(1000)});
       },
       0, 0, false, true},
      // Two copies about 100 s apart in a download of two minutes: each is
      // retaken, and the download completes.
      twoCopies(),
      // A header reply hit on the line: the download's own, whose payload
      // holds a whole frame's bytes; the one a check asks; one reply in five
      // of any kind hit at random, the header holding a frame's bytes; the
      // first eleven header replies lost, then the row clicked again.
      answersOnce({"the first header reply corrupted, holding a frame", varied,
                   [](vkz::emu::Emulator& m) { m.addFault(FaultRule::nth(Fault::CorruptChecksum, 0x0E, 1)); },
                   0, 300},
                  true),
      answersOnce({"three alike blocks, the check's header corrupted", threeAlike,
                   [](vkz::emu::Emulator& m) { m.addFault(FaultRule::nth(Fault::CorruptChecksum, 0x0E, 2)); },
                   0, 300},
                  false),
      answersOnce({"one reply in five corrupted at random, a frame in the header", varied,
                   [](vkz::emu::Emulator& m) {
                     static std::uint64_t seed = 1;
                     m.addFault(FaultRule::atRandom(Fault::CorruptChecksum, -1, 20, seed++));
                   },
                   0, 300},
                  true),
      twoClicks(answersOnce({"the first 11 header replies lost, then a second click", varied,
                             [](vkz::emu::Emulator& m) {
                               m.addFault({Fault::Drop, 0x0E, 0, vkz::PollLoop::kMaxResends + 1});
                             },
                             0, 300},
                            false)),
  };
}

// Each fault case downloaded `runs` times: every run's outcome, then the
// worst of them. Returns the runs that were not right.
int faultScenarios(Watch& watch, int runs, const char* only) {
  std::vector<FaultCase> cases = faultCases();
  if (only) std::erase_if(cases, [only](const FaultCase& c) { return !std::strstr(c.name, only); });
  struct Summary {
    int wrong = 0, missing = 0, completes = 0, right = 0;
    long requests = 0, twice = 0;
    double seconds = 0;
    std::vector<double> kept;
  };
  std::vector<Summary> sums(cases.size());
  int failures = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const FaultCase& c = cases[k];
    std::printf("\n%s (%zu records, %s line%s)\n", c.name, c.records.size(), c.unpaced ? "unpaced" : "paced",
                c.unplugMs > 0 ? "; on the program's own clock, the unplug passing at once" : "");
    std::printf("%-6s %8s %6s %7s %5s %8s %7s %4s %7s %5s %6s  %-13s %s\n", "", "seconds", "wrong", "missing",
                "kept", "requests", "doubled", "lost", "corrupt", "twice", "checks", "label",
                "messages shown");
    for (int i = 0; i < runs; ++i) {
      const Outcome o = faultOnce(watch, c);
      printOutcome("run", o, c);
      Summary& m = sums[k];
      m.wrong = std::max(m.wrong, o.wrong);
      m.missing = std::max(m.missing, o.missing);
      m.requests = std::max(m.requests, o.requests);
      m.twice = std::max(m.twice, o.twice);
      m.seconds = std::max(m.seconds, o.seconds);
      m.completes += o.loadComplete ? 1 : 0;
      m.right += o.right(c) ? 1 : 0;
      m.kept.push_back(o.kept);
      if (!o.right(c)) ++failures;
    }
  }
  std::printf("\n%-54s %7s %6s %7s %5s %8s %8s %5s %13s %6s\n", "scenario", "records", "wrong", "missing",
              "kept", "seconds", "requests", "twice", "Load Complete", "right");
  for (std::size_t k = 0; k < cases.size(); ++k)
    std::printf("%-54s %7zu %6d %7d %5.0f %8.2f %8ld %5ld %9d of %d %3d of %d\n", cases[k].name,
                cases[k].records.size(), sums[k].wrong, sums[k].missing, median(sums[k].kept),
                sums[k].seconds, sums[k].requests, sums[k].twice, sums[k].completes, runs, sums[k].right,
                runs);
  std::printf(
      "wrong, missing, seconds, requests, twice: the most of any run; kept: the median of the rows the data\n"
      "list shows; twice: the notes of a reply that came twice (the program's evidence);\n"
      "right: every kept row right, rows dropped only with a message and never under \"Load Complete\";\n"
      "the paused span's download past the span (201 rows or more), the unplugged one to every row; a meter\n"
      "that only loses replies never said to answer twice, and asked fewer than 20,000 times; the meter\n"
      "that keeps doubling stopped with the doubling message\n");
  return failures;
}

// The medians of idle stretches.
struct IdleFigures {
  std::vector<double> cpu, wakes, csw, exchanges;
  void add(const Cost& c) {
    cpu.push_back(c.cpuPercent());
    wakes.push_back(c.wakeupsPerSecond());
    csw.push_back(c.switchesPerSecond());
    exchanges.push_back(c.wall > 0 ? c.exchanges / c.wall : 0);
  }
};

void printIdle(const char* label, const Cost& c) {
  std::printf("%-22s %6.1f s  CPU %6.3f %%  %7.1f wakes/s  %7.1f csw/s  %5.2f exchanges/s\n", label, c.wall,
              c.cpuPercent(), c.wakeupsPerSecond(), c.switchesPerSecond(),
              c.wall > 0 ? c.exchanges / c.wall : 0);
}

void printIdleMedian(const char* label, const IdleFigures& f) {
  std::printf("%-22s           CPU %6.3f %%  %7.1f wakes/s  %7.1f csw/s  %5.2f exchanges/s\n", label,
              median(f.cpu), median(f.wakes), median(f.csw), median(f.exchanges));
}

void printIdleVersus(const char* what, const IdleFigures& program, const IdleFigures& client) {
  std::printf(
      "  %s / client: CPU %.3f / %.3f %% = %.1fx (target <= 2x); wake-ups %.1f / %.1f a second "
      "(target < 20 for the program)\n",
      what, median(program.cpu), median(client.cpu), ratio(median(program.cpu), median(client.cpu)),
      median(program.wakes), median(client.wakes));
}

// The program linked and idle, without and after the memory list, and the
// minimal client doing the same exchanges, one after the other in each run.
void idleRuns(Watch& watch, double secs, int runs) {
  std::printf(
      "\nidle, linked, paced line: the program polls (a model request every 200 ms); the minimal\n"
      "client asks the same five a second and reads each reply whole\n");
  IdleFigures linked, listed, client;
  for (int i = 0; i < runs; ++i) {
    const Cost a = idleOnce(watch, secs, false);
    printIdle("idle run", a);
    linked.add(a);
    const Cost b = idleOnce(watch, secs, true);
    printIdle("idle run, list loaded", b);
    listed.add(b);
    const Cost c = clientIdleOnce(secs);
    printIdle("idle run, client", c);
    client.add(c);
  }
  printIdleMedian("idle MEDIAN", linked);
  printIdleMedian("idle MEDIAN, list", listed);
  printIdleMedian("idle MEDIAN, client", client);
  printIdleVersus("program", linked, client);
  printIdleVersus("program after the list", listed, client);
  std::printf(
      "wakes/s: the program's event-loop activations, the client's returns from its waits; csw/s:\n"
      "voluntary context switches (the program's threads, the client's thread)\n");
}

// The downloads of each size, the program's runs each beside the minimal
// client's (not on a lossy line: the client asks nothing again). Returns
// the runs that were not right.
int downloads(Watch& watch, const std::vector<int>& sizes, int runs, double lost) {
  int failures = 0;
  if (lost > 0)
    std::printf("block answers lost: %.1f %% (the minimal client is left out: it asks nothing again)\n",
                lost);
  if (splitBytes > 0) std::printf("replies handed over %zu bytes at a time\n", splitBytes);
  printHeading();
  for (int n : sizes) {
    if (n < 1 || n > 65535) continue;
    Load load;
    load.records = n;
    load.lostPercent = lost;
    Run client;
    const Run program = downloadRuns(watch, load, runs, failures, lost > 0 ? nullptr : &client);
    printRun("MEDIAN", n, program);
    if (lost > 0) continue;
    printRun("CLIENT", n, client);
    printVersus(program, client);
  }
  if (repaints > 0)
    std::printf("record table painted whole %ld times, %.2f ms each on average, %.2f ms the longest\n",
                repaints, repaintMs / static_cast<double>(repaints), repaintLongestMs);
  std::printf(
      "reply / wire: the ratio of the line's limit (5760 bytes/s) reached, counting the reply bytes only,\n"
      "and counting every byte of the download on the wire (requests and replies); the program's time\n"
      "runs from the click to \"Load Complete\",\n"
      "the client's from its header request to its last block's last byte\n");
  return failures;
}

int main(int argc, char** argv) {
  // On the X server when there is one (xvfb-run bench_download ...), else
  // offscreen.
  if (qgetenv("DISPLAY").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::printf("window system: %s\n", qPrintable(QGuiApplication::platformName()));
  int runs = 3;
  double idle = 10;
  double lost = 0;
  bool lineScenarios = false, onlyFaults = false;
  const char* onlyCase = nullptr;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--idle") && i + 1 < argc)
      idle = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--lost") && i + 1 < argc)
      lost = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--repaint") && i + 1 < argc)
      repaintEveryMs = std::max(0, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--split") && i + 1 < argc)
      splitBytes = static_cast<std::size_t>(std::max(0, std::atoi(argv[++i])));
    else if (!std::strcmp(argv[i], "--scenarios"))
      lineScenarios = true;
    else if (!std::strcmp(argv[i], "--fault-scenarios"))
      lineScenarios = onlyFaults = true;
    else if (!std::strcmp(argv[i], "--case") && i + 1 < argc)
      onlyCase = argv[++i];
    else
      sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {480, 10000, 65535};

  Watch watch;
  app.installEventFilter(&watch);
  if (lineScenarios) {
    const int failures = (onlyFaults ? 0 : scenarios(watch, runs)) + faultScenarios(watch, runs, onlyCase);
    return failures ? 1 : 0;
  }

  const int failures = downloads(watch, sizes, runs, lost);
  if (idle > 0) idleRuns(watch, idle, runs);
  return failures ? 1 : 0;
}
