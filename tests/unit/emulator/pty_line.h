// The computer's end of an emulated meter's line, opened the way the
// program opens a port (raw termios), for the emulator's tests: exact
// request bytes out, reply frames in.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "emulator/protocol.h"

namespace vkz::emu {

// The computer's end of the line.
class Line {
 public:
  explicit Line(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
      ::cfmakeraw(&t);
      t.c_cflag |= CLOCAL | CREAD;
      ::tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~Line() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open() const { return fd_ >= 0; }
  void send(const Bytes& b) { ASSERT_EQ(::write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }

  // The next reply frame, cut by its length field; nothing if none comes.
  std::optional<Bytes> frame(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    const auto end = SteadyClock::now() + timeout;
    for (;;) {
      if (buf_.size() >= 4) {
        const std::size_t total = 5 + (buf_[2] << 8 | buf_[3]);
        if (buf_.size() >= total) {
          Bytes f(buf_.begin(), buf_.begin() + static_cast<long>(total));
          buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(total));
          return f;
        }
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      std::uint8_t tmp[1024];
      const ssize_t n = ::read(fd_, tmp, sizeof tmp);
      if (n > 0) buf_.insert(buf_.end(), tmp, tmp + n);
    }
  }
  // Sends a request and returns the reply frame.
  std::optional<Bytes> ask(std::uint8_t code, const Bytes& params = {}) {
    send(makeRequest(code, params));
    return frame();
  }
  void flush() { ::tcflush(fd_, TCIFLUSH); }
  // Nothing has arrived and nothing is buffered.
  bool quiet() {
    pollfd p{fd_, POLLIN, 0};
    return buf_.empty() && ::poll(&p, 1, 0) == 0;
  }

 private:
  int fd_ = -1;
  Bytes buf_;
};

}  // namespace vkz::emu
