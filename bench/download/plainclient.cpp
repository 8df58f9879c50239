/*
 * Measures what the calling thread spends talking to the meter over a serial line: requests framed
 * and written whole, replies read until whole and checked. poll and download each wrap their
 * exchanges in a Stretch, which records wall time, thread processor time, voluntary switches and
 * the wakeups_ count at begin and returns the differences at end. send and reply share fd_, and
 * reply keeps any bytes past one frame in in_ for its next call, so replies are taken in the order
 * the requests went out. Each return from a poll or a tick's sleep adds one to wakeups_.
 */
#include "plainclient.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "../common/procstat.h"

namespace bench {

namespace {

constexpr auto kTick = std::chrono::milliseconds(200);  // the program's poll tick
// Also bounds send's wait for room to write.
constexpr int kReplyTimeoutMs = 5000;

// The client's thread from begin() to end().
class Stretch {
 public:
  // Keeps a reference to the client's counter, so end sees wakeups added after begin; the Stretch
  // must not outlive the client.
  explicit Stretch(const long& wakeups) : wakeups_(wakeups) {}
  void begin() {
    t0_ = Clock::now();
    cpu0_ = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    csw0_ = bench::voluntarySwitches(RUSAGE_THREAD);
    wake0_ = wakeups_;
  }
  // Every figure is a difference from what begin recorded, so begin must come first.
  ClientCost end(long exchanges, bool ok) const {
    ClientCost c;
    c.wall = std::chrono::duration<double>(Clock::now() - t0_).count();
    c.cpu = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0_;
    c.switches = bench::voluntarySwitches(RUSAGE_THREAD) - csw0_;
    c.wakeups = wakeups_ - wake0_;
    c.exchanges = exchanges;
    c.ok = ok;
    return c;
  }

 private:
  const long& wakeups_;
  Clock::time_point t0_;
  double cpu0_ = 0;
  long csw0_ = 0, wake0_ = 0;
};

}  // namespace

PlainClient::PlainClient(const std::string& device) {
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios t{};
  // On a failed tcgetattr the port stays open but unconfigured; open() checks only fd_.
  if (fd_ < 0 || ::tcgetattr(fd_, &t) != 0) return;
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  ::cfsetispeed(&t, B57600);
  ::cfsetospeed(&t, B57600);
  ::tcsetattr(fd_, TCSANOW, &t);
  ::tcflush(fd_, TCIOFLUSH);
}

PlainClient::~PlainClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool PlainClient::send(std::uint8_t code, const std::vector<std::uint8_t>& params) {
  const std::size_t length = 1 + params.size();
  // Example: code 0x12, params {0x00, 0x03} gives 02 00 03 12 00 03, and the XOR of the bytes
  // after 0x02 is 0x12.
  std::vector<std::uint8_t> frame{0x02, static_cast<std::uint8_t>(length >> 8),
                                  static_cast<std::uint8_t>(length & 0xFF), code};
  frame.insert(frame.end(), params.begin(), params.end());
  std::uint8_t sum = 0;
  for (std::size_t i = 1; i < frame.size(); ++i) sum ^= frame[i];
  frame.push_back(sum);
  for (std::size_t done = 0; done < frame.size();) {
    const ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, kReplyTimeoutMs);
      ++wakeups_;
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool PlainClient::reply(std::uint8_t code, std::vector<std::uint8_t>& payload, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!in_.empty() && in_[0] != 0x03) return false;
    if (in_.size() >= 4) {
      // Four header bytes, the payload and the checksum: a payload length of 0x0010 gives 21
      // bytes.
      const std::size_t total = 5 + (static_cast<std::size_t>(in_[2]) << 8 | in_[3]);
      if (in_.size() >= total) {
        std::uint8_t sum = 0;
        for (std::size_t i = 1; i + 1 < total; ++i) sum ^= in_[i];
        // The frame is cut from in_ even when its code or checksum is wrong, so the next call
        // starts at the frame after it.
        const bool right = in_[1] == code && sum == in_[total - 1];
        payload.assign(in_.begin() + 4, in_.begin() + static_cast<std::ptrdiff_t>(total) - 1);
        in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(total));
        return right;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // One extra millisecond covers what the cast to whole milliseconds dropped.
    const int ready = ::poll(&p, 1, static_cast<int>(left) + 1);
    ++wakeups_;
    if (ready <= 0) continue;
    std::uint8_t buf[4096];
    ssize_t n;
    while ((n = ::read(fd_, buf, sizeof buf)) > 0) in_.insert(in_.end(), buf, buf + n);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  }
}

ClientCost PlainClient::poll(double seconds) {
  Stretch stretch(wakeups_);
  stretch.begin();
  const auto t0 = Clock::now();
  const auto end = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  long exchanges = 0;
  bool ok = open();
  std::vector<std::uint8_t> payload;
  // Ticks sit at fixed 200 ms steps from t0 and are slept to absolutely, so an exchange's time
  // does not shift later ticks; one second gives five exchanges. A failed exchange ends the loop.
  for (auto tick = t0; ok && tick < end; tick += kTick) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(tick.time_since_epoch()).count();
    const timespec at{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    if (tick > t0) {
      // clock_nanosleep returns its error rather than setting errno.
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
      }
      ++wakeups_;
    }
    ok = send(0x00, {}) && reply(0x00, payload, kReplyTimeoutMs) && !payload.empty();
    if (ok) ++exchanges;
  }
  // The stretch ends when the program's would: `seconds` after its start.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end.time_since_epoch()).count();
  const timespec at{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  // Waits out the rest of `seconds` after the last exchange, unless an exchange failed.
  while (ok && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
  if (ok) ++wakeups_;
  return stretch.end(exchanges, ok);
}

ClientCost PlainClient::download(int entry, int& records) {
  Stretch stretch(wakeups_);
  stretch.begin();
  std::vector<std::uint8_t> header, block;
  records = 0;
  bool ok = open() && send(0x0E, {static_cast<std::uint8_t>(entry)}) &&
            reply(0x0E, header, kReplyTimeoutMs) && header.size() == 536;
  long exchanges = ok ? 1 : 0;
  if (ok) records = header[532] | header[533] << 8;  // the record count, low byte first
  // Ten records a block, rounded up: 25 records give three blocks, the last 40 bytes.
  const int blocks = (records + 9) / 10;
  for (int b = 0; ok && b < blocks; ++b) {
    ok = send(0x12, {static_cast<std::uint8_t>(b >> 8), static_cast<std::uint8_t>(b & 0xFF)}) &&
         reply(0x12, block, kReplyTimeoutMs) &&
         block.size() == 8 * static_cast<std::size_t>(std::min(10, records - 10 * b));
    if (ok) ++exchanges;
  }
  return stretch.end(exchanges, ok);
}

}  // namespace bench
