/*
 * Emulates a serial meter behind a pseudo-terminal. start opens the master side raw at 57600 baud,
 * points a symbolic link at the slave and runs one serving thread; stop wakes and joins that
 * thread and removes the link. The thread parks in ppoll on an eventfd and the master, feeds what
 * it reads to a RequestParser and logs each parsed request. respond builds each reply through the
 * meter, the fault rules and the delay settings, and queues it as pieces that writeQueue hands to
 * the master on time, optionally paced at one byte time each. All state is shared under mu_, and
 * cv_ lets callers wait for requests or for the output to drain.
 */
#include "emulator/emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace vkz::emu {

namespace {

using namespace std::chrono_literals;

// 57600 baud, 8N1: ten bit times per byte, 5760 bytes a second.
constexpr auto kByteTime =
    std::chrono::duration_cast<SteadyClock::duration>(std::chrono::nanoseconds(173611));
// While nobody holds the slave open the master reports a hang-up at once;
// look again this often for the other side coming back.
constexpr auto kHangupPoll = 5ms;
// A paced reply whose writing starts this much late starts its line anew.
constexpr auto kLateStart = 2ms;
// Oldest log entries are dropped beyond this many (a meter left running for days).
constexpr std::size_t kLogLimit = 200000;

// Reads errno when called, so it must come straight after the failing call, before anything else
// can change errno.
std::string errnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

Emulator::Emulator() = default;

// Stops the serving thread and removes the link if it still points at our slave; stop does nothing
// when no thread runs.
Emulator::~Emulator() {
  stop();
}

// Any earlier session is stopped first, so start may be called again with another path. On failure
// lastError holds the reason, the descriptors opened so far are closed and no thread is started.
bool Emulator::start(const std::string& linkPath) {
  stop();
  std::lock_guard lk(mu_);
  error_.clear();
  // Shared failure exit: stores the message, closes what was opened and leaves both descriptors at
  // -1, the state stop and idle test for.
  const auto fail = [&](std::string msg) {
    error_ = std::move(msg);
    if (master_ >= 0) ::close(master_);
    if (wake_ >= 0) ::close(wake_);
    master_ = wake_ = -1;
    return false;
  };

  // Non-blocking, so the worker can read until the pty is empty and write partial pieces without
  // stalling. O_NOCTTY keeps the pty from becoming this process's controlling terminal.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return fail(errnoText("posix_openpt"));
  // grantpt and unlockpt must both succeed before another program can open the slave.
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail(errnoText("unlockpt"));
  char name[128];
  // The slave's path is what the link points at and what stop compares against later.
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail(errnoText("ptsname_r"));
  // Raw both ways: no echo, no line editing, no CR/LF translation, 8 bits.
  termios t{};
  // A failing tcgetattr is not fatal: the line then keeps the system's default settings.
  if (::tcgetattr(master_, &t) == 0) {
    ::cfmakeraw(&t);
    // CLOCAL ignores modem control lines and CREAD enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&t, B57600);
    ::cfsetospeed(&t, B57600);
    ::tcsetattr(master_, TCSANOW, &t);
  }

  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path link(linkPath);
  // Missing parent directories are made; an error here is not reported itself and shows up as a
  // symlink failure below.
  if (link.has_parent_path()) fs::create_directories(link.parent_path(), ec);
  struct stat st {};
  // lstat examines the link itself, not its target, so a stale link whose slave is gone is still
  // found and replaced. A regular file or directory at the path is never removed.
  if (::lstat(linkPath.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) return fail(linkPath + " exists and is not a symbolic link");
    ::unlink(linkPath.c_str());
  }
  if (::symlink(name, linkPath.c_str()) != 0) return fail(errnoText(("symlink " + linkPath).c_str()));

  // The eventfd lets other threads end the worker's ppoll early. It is made after the link, so its
  // failure has to remove the link again.
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) {
    ::unlink(linkPath.c_str());
    return fail(errnoText("eventfd"));
  }
  // Session state is reset before the thread exists, so idle and nextDue never see values left
  // from an earlier session.
  link_ = linkPath;
  slave_ = name;
  stopping_ = false;
  started_ = timeNow();
  parked_ = false;
  nextDue_ = SteadyClock::time_point::max();
  // The thread starts while mu_ is still held, so its first locked step waits until start has
  // returned.
  worker_ = std::thread([this] { run(); });
  return true;
}

// stopping_ is set under the lock, but wake and join run outside it, because the worker takes mu_
// after every ppoll and would never finish against a held lock.
void Emulator::stop() {
  {
    std::lock_guard lk(mu_);
    if (!worker_.joinable()) return;
    stopping_ = true;
  }
  wake();
  worker_.join();
  std::lock_guard lk(mu_);
  // Remove the link only while it is still ours.
  char target[256];
  // readlink does not terminate the text, so only n bytes are used. A link that someone has since
  // pointed elsewhere differs from slave_ and is left alone.
  const ssize_t n = ::readlink(link_.c_str(), target, sizeof target - 1);
  if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == slave_) ::unlink(link_.c_str());
  ::close(master_);
  ::close(wake_);
  master_ = wake_ = -1;
  // Queued and held output is discarded. The log, the memory and the settings are kept so they can
  // be inspected after stop.
  out_.clear();
  held_.clear();
  pendingBytes_ = 0;
}

// Turns false as soon as stop has set stopping_, even before the thread has been joined.
bool Emulator::running() const {
  std::lock_guard lk(mu_);
  return worker_.joinable() && !stopping_;
}

std::string Emulator::lastError() const {
  std::lock_guard lk(mu_);
  return error_;
}
std::string Emulator::slavePath() const {
  std::lock_guard lk(mu_);
  return slave_;
}
std::string Emulator::linkPath() const {
  std::lock_guard lk(mu_);
  return link_;
}

// Adds one to the eventfd counter, which makes it readable and ends the worker's ppoll. A failed
// write needs no handling: the eventfd cannot refuse a write while its counter is still unread at
// zero.
void Emulator::wake() {
  if (wake_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
  }
}

// ---- state ------------------------------------------------------------------

void Emulator::setModel(const std::string& model) {
  std::lock_guard lk(mu_);
  meter_.model = model;
}
std::string Emulator::model() const {
  std::lock_guard lk(mu_);
  return meter_.model;
}
Settings Emulator::settings() const {
  std::lock_guard lk(mu_);
  return meter_.settings;
}
void Emulator::setSettings(const Settings& s) {
  std::lock_guard lk(mu_);
  meter_.settings = s;
}
std::array<std::uint8_t, 130> Emulator::timerStaging() const {
  std::lock_guard lk(mu_);
  return meter_.timerStaging;
}
DateTime Emulator::clock() const {
  std::lock_guard lk(mu_);
  return meter_.clock(timeNow());
}
void Emulator::setClock(const DateTime& t) {
  std::lock_guard lk(mu_);
  meter_.setClock(t, timeNow());
}

// ---- memory -----------------------------------------------------------------

int Emulator::addLocked(StoredMeasurement m) {
  // Returns 0 when the memory is full, otherwise the new entry's 1-based number.
  if (meter_.memory.size() >= 255) return 0;  // the list numbers entries in one byte
  meter_.memory.push_back(std::move(m));
  return static_cast<int>(meter_.memory.size());
}

// Builds opt.count measurements, one per day from opt.firstStart. Each is drawn from a seed made
// from opt.seed and its index, so the same options give the same memory. Stops early once 255
// entries are stored.
void Emulator::generateMeasurements(const GenerateOptions& opt) {
  std::lock_guard lk(mu_);
  for (int i = 0; i < opt.count; ++i) {
    // For example, opt.seed 7 with index 2 gives 7 * 1000003 + 2 = 7000023.
    const std::uint64_t seed = opt.seed * 1000003ULL + static_cast<std::uint64_t>(i);
    // Varied sizes and start times, but always the same for one seed.
    const std::uint64_t mix = seed * 0x9E3779B97F4A7C15ULL;
    // Without a requested count, n is 120 plus a value from 0 to 480, so each measurement has 120
    // to 600 records. A requested count is capped at 65535.
    const int n = opt.records > 0 ? std::min(opt.records, 65535) : 120 + static_cast<int>((mix >> 20) % 481);
    StoredMeasurement m;
    // Each measurement starts one day after the previous one, plus 0 to 44 minutes; index 3, for
    // example, starts three days after firstStart.
    m.info.start = opt.firstStart.plusSeconds(86400LL * i + 60LL * static_cast<long long>((mix >> 40) % 45));
    // An interval of 0 in the options means the meter's current setting.
    m.info.interval = opt.interval ? opt.interval : meter_.settings.interval;
    m.info.dose = meter_.settings.dose;
    m.info.pageChannels[0] = m.info.pageChannels[1] = 0;
    // Pages 2 to 13 take every third screen byte (screens[0], [3], … [33]); pages 0 and 1 stay 0.
    for (int k = 0; k < 12; ++k) m.info.pageChannels[2 + k] = meter_.settings.screens[3 * k];
    // Every fourth day is spent in the office, where the levels stay low.
    const Profile profile = i % 4 == 2 ? Profile::Office : Profile::Workshop;
    m.records = generateRecords(seed, n, profile, m.info.dose[2]);
    m.header = buildHeader(m.info, m.records);
    if (!addLocked(std::move(m))) break;
  }
}

// An all-zero dose or page list counts as unset and is filled from the current settings, so a
// default MeasurementInfo can be passed. Returns the entry number, or 0 when the memory is full.
int Emulator::addMeasurement(const std::vector<Record>& records, MeasurementInfo info) {
  std::lock_guard lk(mu_);
  if (std::all_of(info.dose.begin(), info.dose.end(), [](std::uint8_t b) { return b == 0; }))
    info.dose = meter_.settings.dose;
  if (std::all_of(info.pageChannels.begin(), info.pageChannels.end(), [](std::uint8_t b) { return b == 0; }))
    for (int k = 0; k < 12; ++k) info.pageChannels[2 + k] = meter_.settings.screens[3 * k];
  StoredMeasurement m{info, records, buildHeader(info, records)};
  return addLocked(std::move(m));
}

// The header is stored byte for byte and sent as given. Only the start (a little-endian 16-bit
// value at hdr::Start and bytes 2 to 6) and the interval are read back from it; the rest of info
// stays default.
int Emulator::addRawMeasurement(const Header& header, const std::vector<Record>& records) {
  std::lock_guard lk(mu_);
  StoredMeasurement m;
  m.info.start = {
      static_cast<int>(le16(header, hdr::Start)), header[2], header[3], header[4], header[5], header[6]};
  m.info.interval = static_cast<std::uint32_t>(le32(header, hdr::Interval));
  m.records = records;
  m.header = header;
  return addLocked(std::move(m));
}

void Emulator::clearMeasurements() {
  std::lock_guard lk(mu_);
  meter_.memory.clear();
}
int Emulator::measurementCount() const {
  std::lock_guard lk(mu_);
  return static_cast<int>(meter_.memory.size());
}
StoredMeasurement Emulator::measurement(int entry) const {
  std::lock_guard lk(mu_);
  // Entries are 1-based; an entry out of range yields an empty measurement rather than an error.
  if (entry < 1 || static_cast<std::size_t>(entry) > meter_.memory.size()) return {};
  return meter_.memory[static_cast<std::size_t>(entry - 1)];
}
std::vector<StoredMeasurement> Emulator::measurements() const {
  std::lock_guard lk(mu_);
  return meter_.memory;
}
int Emulator::currentEntry() const {
  std::lock_guard lk(mu_);
  return meter_.currentEntry();
}
void Emulator::setMemoryTotal(std::uint32_t total) {
  std::lock_guard lk(mu_);
  meter_.memoryTotal = total;
}

// ---- knobs ------------------------------------------------------------------

void Emulator::setPacing(bool on) {
  std::lock_guard lk(mu_);
  pacing_ = on;
}
bool Emulator::pacing() const {
  std::lock_guard lk(mu_);
  return pacing_;
}
void Emulator::setReplyDelay(std::chrono::milliseconds d) {
  std::lock_guard lk(mu_);
  replyDelay_ = d;
}
void Emulator::setDelayPattern(const DelayPattern& p) {
  std::lock_guard lk(mu_);
  pattern_ = p;
  // uniform_int_distribution needs min <= max, so reversed bounds are swapped.
  if (pattern_.max < pattern_.min) std::swap(pattern_.min, pattern_.max);
  // A new pattern restarts the sequence, and reseeding makes the same pattern and seed replay the
  // same delays.
  patternAt_ = 0;
  patternDraw_.seed(p.seed);
}

// Called once for each answered request, from takeFaults, with mu_ held.
SteadyClock::duration Emulator::nextPatternDelay() {
  switch (pattern_.kind) {
    case DelayPattern::Kind::Random: {
      // The bounds are inclusive: min 5 ms and max 20 ms draw any of 16 whole-millisecond values.
      std::uniform_int_distribution<long long> ms(pattern_.min.count(), pattern_.max.count());
      return std::chrono::milliseconds(ms(patternDraw_));
    }
    case DelayPattern::Kind::Sequence:
      if (pattern_.sequence.empty()) return {};
      // The sequence cycles: {10, 0, 30} gives 10, 0, 30, 10, … as patternAt_ keeps counting.
      return pattern_.sequence[patternAt_++ % pattern_.sequence.size()];
    case DelayPattern::Kind::None:
      break;
  }
  return {};
}

// A chunk of 0 sends each reply in one piece; the pause goes between the pieces.
void Emulator::setSplit(std::size_t chunk, std::chrono::milliseconds pause) {
  std::lock_guard lk(mu_);
  splitChunk_ = chunk;
  splitPause_ = pause;
}
// While silent, requests are still parsed and logged, but none is answered and no fault rule is
// consumed.
void Emulator::setSilent(bool silent) {
  std::lock_guard lk(mu_);
  silent_ = silent;
}
// Raw bytes bypass the meter and the fault rules and leave at once. seq 0 keeps them out of the
// sent-reply records.
void Emulator::sendRaw(const Bytes& bytes) {
  {
    std::lock_guard lk(mu_);
    if (!bytes.empty()) enqueue(bytes, timeNow(), 0, 0, {});
  }
  wake();
}
void Emulator::setEraseTime(std::chrono::milliseconds d) {
  std::lock_guard lk(mu_);
  eraseTime_ = d;
}
void Emulator::addFault(const FaultRule& rule) {
  std::lock_guard lk(mu_);
  faults_.push_back(rule);
}
// Also forgets the lost-entry rules.
void Emulator::clearFaults() {
  std::lock_guard lk(mu_);
  faults_.clear();
  lostEntries_.clear();
}
// A negative times loses that entry on every list reply; a positive count loses it that many
// times.
void Emulator::loseListEntry(int entryNo, int times) {
  std::lock_guard lk(mu_);
  lostEntries_.push_back({entryNo, times});
}

// ---- log --------------------------------------------------------------------

std::vector<Request> Emulator::requests() const {
  std::lock_guard lk(mu_);
  return log_;
}
// Only well-formed requests are returned; those with a bad status are skipped.
std::vector<Request> Emulator::requests(int code) const {
  std::lock_guard lk(mu_);
  std::vector<Request> r;
  for (const Request& q : log_)
    if (q.ok() && q.code == code) r.push_back(q);
  return r;
}
// A negative code counts every well-formed request.
std::size_t Emulator::requestCount(int code) const {
  std::lock_guard lk(mu_);
  return static_cast<std::size_t>(std::count_if(
      log_.begin(), log_.end(), [code](const Request& q) { return q.ok() && (code < 0 || q.code == code); }));
}
std::vector<SentReply> Emulator::replies() const {
  std::lock_guard lk(mu_);
  return sent_;
}
std::size_t Emulator::pendingBytes() const {
  std::lock_guard lk(mu_);
  return pendingBytes_;
}
// lastWasFrame_ is reset so that surplus bytes arriving next are not charged to an entry.
void Emulator::clearLog() {
  std::lock_guard lk(mu_);
  log_.clear();
  sent_.clear();
  lastWasFrame_ = false;
}
// The meter clock is read on the old source and re-anchored on the new one, so its date and time
// carry on without a jump. Stamps count from zero again at the switch.
void Emulator::setTimeSource(std::function<SteadyClock::time_point()> now) {
  std::lock_guard lk(mu_);
  // The meter's own clock reads on from where it was.
  const DateTime clock = meter_.clock(timeNow());
  source_ = std::move(now);
  meter_.setClock(clock, timeNow());
  started_ = timeNow();
}

// On a virtual time source the worker does not sleep toward due times, so a caller who advances
// that clock must call this to make the worker look again at what is due.
void Emulator::timeMoved() {
  wake();
}

// Tells a caller who drives virtual time whether the worker is parked with nothing to do now: no
// wake-up pending, no unread bytes toward the meter, and nothing due at the current time.
bool Emulator::idle() const {
  std::unique_lock lk(mu_);
  if (!worker_.joinable() || !parked_) return false;
  const std::uint64_t before = wakeups_;
  const SteadyClock::time_point due = nextDue_;
  // The lock is released during the poll so the worker can run. The wakeups_ check afterwards
  // shows whether it did.
  lk.unlock();
  // A poll of the line also hands over bytes the system still holds on
  // their way to the meter. Bytes there, a wake-up asked for, or the
  // serving thread up meanwhile: not idle.
  pollfd fds[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
  if (::poll(fds, 2, 0) < 0) return false;
  if (fds[0].revents & POLLIN) return false;
  // POLLIN together with POLLHUP reports the closed slave, not data waiting.
  if ((fds[1].revents & POLLIN) && !(fds[1].revents & POLLHUP)) return false;
  if (due <= timeNow()) return false;
  lk.lock();
  // An unchanged counter proves the worker did not pass through a round while the lock was free.
  return parked_ && wakeups_ == before;
}

SteadyClock::time_point Emulator::nextDue() const {
  std::lock_guard lk(mu_);
  return nextDue_;
}

// The predicate is checked again on each notify, which run sends after every round. Returns false
// on timeout.
bool Emulator::waitForRequests(std::size_t n, int code, std::chrono::milliseconds timeout) const {
  std::unique_lock lk(mu_);
  return cv_.wait_for(lk, timeout, [&] {
    return static_cast<std::size_t>(std::count_if(log_.begin(), log_.end(), [code](const Request& q) {
             return q.ok() && (code < 0 || q.code == code);
           })) >= n;
  });
}
// pendingBytes_ also counts held duplicate copies, so this waits for those as well.
bool Emulator::waitForOutput(std::chrono::milliseconds timeout) const {
  std::unique_lock lk(mu_);
  return cv_.wait_for(lk, timeout, [&] { return pendingBytes_ == 0; });
}
void Emulator::setTrace(std::function<void(const std::string&)> trace) {
  std::lock_guard lk(mu_);
  trace_ = std::move(trace);
}
// CPU time used so far by the serving thread; 0 when none runs or the clock cannot be read. The
// const_cast is needed because native_handle is not const.
double Emulator::cpuSeconds() const {
  std::lock_guard lk(mu_);
  if (!worker_.joinable()) return 0;
  clockid_t id;
  timespec ts{};
  if (::pthread_getcpuclockid(const_cast<std::thread&>(worker_).native_handle(), &id) != 0 ||
      ::clock_gettime(id, &ts) != 0)
    return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Seconds since start or since the last time-source switch, with millisecond resolution and
// right-aligned in ten columns; 1.5 s gives "     1.500".
std::string Emulator::stamp(SteadyClock::time_point t) const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10.3f", std::chrono::duration<double>(t - started_).count());
  return buf;
}

// ---- serving ----------------------------------------------------------------

long Emulator::voluntarySwitches() const {
  const int tid = tid_.load();
  if (tid == 0) return 0;
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  const std::string key = "voluntary_ctxt_switches:";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// Each round finds the earliest time something is due, parks in ppoll until then or until woken,
// and reads and parses input. Under mu_ it then answers requests and writes due output. Waiters
// are notified and the trace callback is run outside the lock, so the callback may call back into
// the emulator.
void Emulator::run() {
  tid_ = static_cast<int>(::gettid());
  // Paced bytes leave on time: the kernel may otherwise let this thread's
  // sleeps run 50 us long, and the line would seem slower than it is.
  ::prctl(PR_SET_TIMERSLACK, 1UL);
  std::vector<std::uint8_t> buf(4096);
  RequestParser parser;
  // hungUp means nobody holds the slave open; wantWrite means the last write found the pty full.
  bool hungUp = false, wantWrite = false;
  // next is the time pump asked to be woken at.
  SteadyClock::time_point next = SteadyClock::time_point::max();
  for (;;) {
    const auto now = timeNow();
    // What is due next on the meter's clock: a reply, a half frame given up.
    SteadyClock::time_point due = hungUp ? SteadyClock::time_point::max() : next;
    if (!hungUp && parser.expiresAt() < due) due = parser.expiresAt();
    // With nothing due, the worker still wakes every 100 ms, or every 5 ms while hung up.
    SteadyClock::duration wait = hungUp ? SteadyClock::duration(kHangupPoll) : SteadyClock::duration(100ms);
    bool virtualTime = false;
    {
      std::lock_guard lk(mu_);
      virtualTime = static_cast<bool>(source_);
      // parked_ and nextDue_ are published for idle and nextDue.
      parked_ = true;
      nextDue_ = due;
    }
    if (due != SteadyClock::time_point::max()) {
      // On a clock that moves only when told, what is not due yet waits for
      // timeMoved().
      if (due <= now)
        wait = 0ns;
      else if (!virtualTime)
        wait = std::min<SteadyClock::duration>(due - now, wait);
    }
    // Split into seconds and nanoseconds for ppoll; 1.25 ms gives {0, 1250000}.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd fds[2] = {{wake_, POLLIN, 0},
                     {master_, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
    ::ppoll(fds, hungUp ? 1 : 2, &ts, nullptr);
    {
      std::lock_guard lk(mu_);
      parked_ = false;
      ++wakeups_;
      // Stop is checked after every wake, before any input is handled.
      if (stopping_) break;
    }
    if (fds[0].revents & POLLIN) {
      std::uint64_t v;
      // Reading the eventfd clears its counter, so the next ppoll blocks again.
      [[maybe_unused]] ssize_t n = ::read(wake_, &v, sizeof v);
    }
    if (hungUp) {
      // Has the other side opened the slave again?
      pollfd p{master_, POLLIN, 0};
      ::poll(&p, 1, 0);
      // Nobody is back yet: output was already dropped when the hang-up was seen, so the round
      // ends here.
      if (p.revents & POLLHUP) continue;
      hungUp = false;
    }

    std::vector<RequestParser::Item> items;
    const short rev = fds[1].revents;
    // POLLHUP and POLLERR also lead to a read, which then reports EIO. The loop reads until the
    // pty is empty.
    if (rev & (POLLIN | POLLHUP | POLLERR)) {
      for (;;) {
        const ssize_t n = ::read(master_, buf.data(), buf.size());
        if (n > 0) {
          // Each chunk is stamped with the time it was read; the parser appends finished items.
          parser.feed(buf.data(), static_cast<std::size_t>(n), timeNow(), items);
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EIO) hungUp = true;  // nobody holds the slave open
        break;
      }
    }
    if (rev & POLLHUP) hungUp = true;
    // Frames whose time has run out are given up and added to items.
    parser.expire(timeNow(), items);

    std::vector<std::string> trace;
    std::function<void(const std::string&)> tracer;
    {
      std::lock_guard lk(mu_);
      if (!items.empty()) handleItems(items, trace);
      if (hungUp) {
        // The port was closed: what was on its way is lost, and a half
        // frame will not be completed.
        parser.reset();
        dropOutput();
        next = SteadyClock::time_point::max();
        wantWrite = false;
      } else {
        bool hup = false;
        // pump writes what is due and returns when it next needs the worker.
        next = pump(wantWrite, hup);
        if (hup) {
          hungUp = true;
          parser.reset();
          dropOutput();
        }
      }
      // The callback is copied under the lock and called after it is released.
      if (!trace.empty()) tracer = trace_;
    }
    // Notified every round, so waiters check their condition again after each change.
    cv_.notify_all();
    if (tracer)
      for (const std::string& line : trace) tracer(line);
  }
}

// Runs with mu_ held.
void Emulator::handleItems(std::vector<RequestParser::Item>& items, std::vector<std::string>& trace) {
  const bool tracing = static_cast<bool>(trace_);
  for (RequestParser::Item& it : items) {
    if (it.kind == RequestParser::Item::Kind::Surplus) {
      // A byte behind a checksum still occupies the incoming line for one byte time. It is counted
      // on the last log entry only when that entry was a frame.
      if (pacing_) inLineFreeAt_ = std::max(it.request.time, inLineFreeAt_) + kByteTime;
      if (lastWasFrame_ && !log_.empty()) ++log_.back().surplus;
      if (tracing) trace.push_back(stamp(timeNow()) + " RX   00 (behind the checksum)");
      continue;
    }
    Request& r = it.request;
    // Paced, the request's bytes take their line time from the computer to
    // the meter too: the meter has the whole request only when its last
    // byte is through, and no answer can start before that.
    SteadyClock::time_point arrived = r.time;
    // For example, a 6-byte request read at t on a free line arrives at t + 6 × 173.6 µs ≈ t +
    // 1.04 ms. If an earlier request still holds the line, it queues behind that one.
    if (pacing_) {
      inLineFreeAt_ = std::max(r.time, inLineFreeAt_) + kByteTime * static_cast<long>(r.bytes.size());
      arrived = inLineFreeAt_;
    }
    if (tracing) {
      // The table is indexed by the status's value, so its order must follow Request::Status.
      static const char* const status[] = {
          "", " BAD CHECKSUM", " BAD LENGTH", " UNKNOWN CODE", " INCOMPLETE", " STRAY BYTES"};
      std::string line = stamp(r.time) + " RX " + toHex(r.bytes);
      if (it.kind == RequestParser::Item::Kind::Frame && r.status != Request::Status::Incomplete)
        line += "  " + requestName(r.code);
      line += status[static_cast<int>(r.status)];
      trace.push_back(std::move(line));
    }
    // When full, the oldest 100000 entries go at once, so the cost of erasing is paid rarely.
    if (log_.size() >= kLogLimit) log_.erase(log_.begin(), log_.begin() + kLogLimit / 2);
    log_.push_back(r);
    lastWasFrame_ = it.kind == RequestParser::Item::Kind::Frame;
    // Only well-formed requests are answered, and never before their arrival or before now.
    if (r.ok()) respond(r, std::max(arrived, timeNow()), trace);
  }
}

// Applies every matching rule to one reply and consumes it. A rule with times 0 is spent and
// removed; a negative times never runs out, since only positive counts are decremented.
Emulator::Hits Emulator::takeFaults(const Request& r) {
  Hits h;
  // Every answer the meter gives takes its delay, a lost one too.
  h.delay = replyDelay_ + nextPatternDelay();
  h.chunk = splitChunk_;
  h.pause = splitPause_;
  for (FaultRule& f : faults_) {
    if (f.times == 0 || (f.code >= 0 && f.code != r.code)) continue;
    // Fail rules wait for a write request; reads pass through without consuming them.
    if (f.fault == Fault::Fail && !isWrite(r.code)) continue;  // waits for a write
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    if (f.percent > 0) {
      // The rule's own draw (a 64-bit linear congruential sequence).
      f.seed = f.seed * 6364136223846793005ULL + 1442695040888963407ULL;
      // The draw comes from the upper bits, 0 to 99: percent 30 fires on 30 of the 100 values. A
      // missed draw leaves skip at 0.
      if (static_cast<int>((f.seed >> 33) % 100) >= f.percent) continue;
    }
    if (f.times > 0) --f.times;
    // every 3 sets skip to 2, so the rule hits the 1st, 4th, 7th matching request.
    f.skip = std::max(f.every, 1) - 1;  // the requests that pass before its next hit
    switch (f.fault) {
      case Fault::Drop:
        h.drop = true;
        break;
      case Fault::Duplicate:
        h.duplicate = true;
        // With several duplicate rules, the longest copy delay wins.
        h.copyAfter = std::max<SteadyClock::duration>(h.copyAfter, f.delay);
        break;
      case Fault::CorruptChecksum:
        h.corrupt = true;
        break;
      case Fault::Resend:
        h.resend = true;
        break;
      case Fault::Fail:
        h.fail = true;
        break;
      case Fault::Delay:
        // Delay rules add to each other and to the base delay.
        h.delay += f.delay;
        h.delayed = true;
        break;
      case Fault::Split:
        // The last split rule wins; a chunk of 0 becomes 1.
        h.chunk = std::max<std::size_t>(f.chunk, 1);
        h.pause = f.delay;
        break;
      case Fault::Ignore:
        h.ignore = true;
        break;
    }
  }
  faults_.erase(
      std::remove_if(faults_.begin(), faults_.end(), [](const FaultRule& f) { return f.times == 0; }),
      faults_.end());
  return h;
}

// Builds one trace line that names every fault in effect on this reply.
std::string Emulator::faultLine(const Request& r, SteadyClock::time_point now, const Hits& h) const {
  const std::string copy =
      h.copyAfter > SteadyClock::duration::zero()
          ? " (the copy " +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(h.copyAfter).count()) +
                " ms later)"
          : std::string();
  return stamp(now) + " fault on the reply to " + requestName(r.code) + (h.drop ? ": dropped" : "") +
         (h.duplicate ? ": sent twice" + copy : "") + (h.corrupt ? ": checksum corrupted" : "") +
         (h.resend ? ": resend request" : "") + (h.fail ? ": refused" : "") + (h.delayed ? ": delayed" : "");
}

void Emulator::respond(const Request& r, SteadyClock::time_point now, std::vector<std::string>& trace) {
  if (silent_) return;
  // While the meter is erasing, a request gets no reply at all and consumes no fault rule.
  if (now < busyUntil_) return;  // still erasing

  Hits h = takeFaults(r);
  if (h.ignore) {
    if (trace_) trace.push_back(stamp(now) + " fault on " + requestName(r.code) + ": ignored");
    return;
  }

  Bytes reply;
  if (h.resend) {
    // The resend request carries the request's code as its only payload byte.
    reply = makeReply(cmd::ResendRequest, {r.code});
  } else if (h.fail) {
    // The meter is not consulted, so the write is not applied; the reply carries the single byte
    // 0x00.
    reply = makeReply(r.code, {0x00});
  } else {
    std::optional<Bytes> a = meter_.handle(r.code, r.params, now);
    // With no answer from the meter nothing is recorded or sent, yet the fault rules and pattern
    // delay above were already consumed.
    if (!a) return;
    reply = std::move(*a);
    // Requests are ignored until busyUntil_, and the erase reply itself leaves only after the
    // erase time.
    if (r.code == cmd::ClearMemory && eraseTime_ > SteadyClock::duration::zero()) {
      busyUntil_ = now + eraseTime_;
      h.delay += eraseTime_;
    }
  }
  // Inverts every bit of the last byte.
  if (h.corrupt) reply.back() ^= 0xFF;
  // A memory-list entry reply carries the entry number in payload byte 7.
  if ((reply[1] == cmd::ReadMemoryListFirst || reply[1] == cmd::ReadMemoryListNext) && reply.size() > 11)
    for (LostEntry& l : lostEntries_)
      if (l.times != 0 && l.entryNo == reply[4 + 7]) {
        // A negative times keeps losing this entry.
        if (l.times > 0) --l.times;
        h.drop = true;
      }

  if (sent_.size() >= kLogLimit) sent_.erase(sent_.begin(), sent_.begin() + kLogLimit / 2);
  // A lost reply is lost with its copy.
  h.duplicate = h.duplicate && !h.drop;
  // Every answer is recorded, lost ones too. ++sentSeq_ gives the number that its queued pieces
  // and held copy refer back to.
  sent_.push_back({now, r.code, reply, h.drop, {}, ++sentSeq_, h.duplicate, {}, h.corrupt});
  if (trace_ && (h.drop || h.duplicate || h.corrupt || h.resend || h.fail || h.delayed))
    trace.push_back(faultLine(r, now, h));
  if (h.drop) return;
  // The whole reply, split or not, may leave at now + delay at the earliest.
  enqueue(reply, now + h.delay, h.chunk, sentSeq_, h.pause);
  if (!h.duplicate) return;
  // With no copy delay, the copy is queued right behind the original with the same timing.
  if (h.copyAfter <= SteadyClock::duration::zero()) {
    enqueue(reply, now + h.delay, h.chunk, sentSeq_, h.pause, true);
    return;
  }
  // A held copy counts as pending output. It gets a due time only once replyWritten sees the
  // original's last piece written.
  pendingBytes_ += reply.size();
  held_.push_back({reply, h.chunk, h.pause, h.copyAfter, sentSeq_});
}

// Moves every held copy whose due time has passed into the queue, earliest first, and returns
// whether any was moved.
bool Emulator::releaseCopies() {
  const auto now = timeNow();
  for (bool released = false;; released = true) {
    auto first = std::min_element(held_.begin(), held_.end(),
                                  [](const HeldCopy& a, const HeldCopy& b) { return a.due < b.due; });
    if (first == held_.end() || first->due > now) return released;
    HeldCopy c = std::move(*first);
    held_.erase(first);
    pendingBytes_ -= c.bytes.size();
    // The copy's due time becomes its notBefore.
    enqueue(c.bytes, c.due, c.chunk, c.seq, c.pause, true);
  }
}

// Notes when the original's or the copy's last byte was written, on the newest record with that
// seq, keeping the first time only. For an original, the timer of its held copy starts there: with
// copyAfter 50 ms and the last byte written at T, the copy is due at T + 50 ms.
void Emulator::replyWritten(const Piece& p) {
  const auto now = timeNow();
  for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
    if (it->seq == p.seq) {
      auto& at = p.copy ? it->copyWritten : it->written;
      if (at == SteadyClock::time_point{}) at = now;
      break;
    }
  if (p.copy) return;
  for (HeldCopy& c : held_)
    if (c.seq == p.seq && c.due == SteadyClock::time_point::max()) c.due = now + c.after;
}

// Splits a reply into pieces of chunk bytes: 11 bytes with chunk 4 give pieces of 4, 4 and 3, with
// the gap before the second and third and last set on the third. A chunk of 0 gives one piece; an
// empty reply gives none.
void Emulator::enqueue(const Bytes& reply, SteadyClock::time_point at, std::size_t chunk, std::uint64_t seq,
                       SteadyClock::duration pause, bool copy) {
  const std::size_t step = chunk ? chunk : reply.size();
  for (std::size_t i = 0; i < reply.size(); i += step) {
    Piece p;
    p.bytes.assign(reply.begin() + static_cast<std::ptrdiff_t>(i),
                   reply.begin() + static_cast<std::ptrdiff_t>(std::min(reply.size(), i + step)));
    p.notBefore = at;
    p.gap = i ? pause : SteadyClock::duration::zero();
    p.last = i + step >= reply.size();
    p.seq = seq;
    p.copy = copy;
    pendingBytes_ += p.bytes.size();
    out_.push_back(std::move(p));
  }
}

// Used on a hang-up. Clearing pendingBytes_ lets waitForOutput return.
void Emulator::dropOutput() {
  out_.clear();
  held_.clear();
  pendingBytes_ = 0;
}

// Called with mu_ held at the end of each round. Returns the earliest of the queue's next time and
// the held copies' due times.
SteadyClock::time_point Emulator::pump(bool& wantWrite, bool& hungUp) {
  releaseCopies();
  SteadyClock::time_point next = writeQueue(wantWrite, hungUp);
  // A copy whose original went out just now may be due at once.
  if (!hungUp && releaseCopies()) next = writeQueue(wantWrite, hungUp);
  // Copies still waiting for their original carry the maximum time and do not bring next forward.
  for (const HeldCopy& c : held_) next = std::min(next, c.due);
  return next;
}

// Writes head pieces in order until one is not due yet, pacing holds bytes back, or the pty is
// full.
SteadyClock::time_point Emulator::writeQueue(bool& wantWrite, bool& hungUp) {
  wantWrite = false;
  while (!out_.empty()) {
    Piece& p = out_.front();
    const auto now = timeNow();
    if (now < p.notBefore) return p.notBefore;
    std::size_t n = p.bytes.size() - p.pos;
    if (pacing_) {
      // A UART hands the bytes over one by one: byte i is through the line
      // (i + 1) byte times after the piece started. Write what is through.
      if (!p.started) {
        p.started = true;
        // The line starts when the reply is due (or the one before it is
        // through), not when this thread got round to it: a late wake-up
        // delays the writes, not the line. After a stall (the other side
        // not reading) it starts afresh.
        const auto due = std::max(p.notBefore, lineFreeAt_);
        // For example, a piece due at 10.0 ms and reached at 10.8 ms starts its line at 10.0 ms;
        // reached at 12.5 ms, 2.5 ms late, it starts at 12.5. When the line is still busy after
        // now, the start is the time the line comes free.
        p.lineStart = now - due < kLateStart ? due : now;
        // For example, a 20-byte piece holds the line for 20 × 173.6 µs ≈ 3.47 ms.
        lineFreeAt_ = p.lineStart + kByteTime * static_cast<long>(p.bytes.size());
      }
      // For example, 1 ms after lineStart, 5 bytes are through (1 ms / 173.6 µs ≈ 5.76).
      const auto through = now < p.lineStart ? 0 : static_cast<std::size_t>((now - p.lineStart) / kByteTime);
      const std::size_t due = std::min(p.bytes.size(), through);
      if (due <= p.pos) {
        // Come back when a few more bytes are through (fewer wake-ups).
        const std::size_t target = std::min(p.bytes.size(), p.pos + 8);
        // For example, with 5 bytes written the worker comes back at lineStart + 13 byte times ≈
        // 2.26 ms, or at the piece's end if that is sooner.
        return p.lineStart + kByteTime * static_cast<long>(target);
      }
      n = due - p.pos;
    }
    // Without pacing, all remaining bytes go in one write; a partial write loops round for the
    // rest.
    const ssize_t w = ::write(master_, p.bytes.data() + p.pos, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        wantWrite = true;  // the other side is not reading; wait for room
        return SteadyClock::time_point::max();
      }
      // Any other error, such as EIO once the slave is closed, counts as a hang-up.
      hungUp = true;
      return SteadyClock::time_point::max();
    }
    p.pos += static_cast<std::size_t>(w);
    pendingBytes_ -= static_cast<std::size_t>(w);
    if (p.pos < p.bytes.size()) continue;
    // Only a reply's last piece marks it as written; sendRaw's seq 0 is not tracked.
    if (p.last && p.seq != 0) replyWritten(p);
    out_.pop_front();
    // The gap counts from when the previous piece finished writing, not from when it was due.
    if (!out_.empty() && out_.front().gap > SteadyClock::duration::zero())
      out_.front().notBefore = std::max(out_.front().notBefore, timeNow() + out_.front().gap);
  }
  return SteadyClock::time_point::max();
}

}  // namespace vkz::emu
