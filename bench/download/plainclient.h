// A minimal client of the meter: plain C++ on the serial line (termios and
// poll, nothing else), the baseline the download benchmark prints the
// program beside. It does the exchanges the program does and nothing more:
// a request written whole, its reply read until it is whole and its
// checksum right. It shares no code with the program.
//
// Request: 0x02, length (2 bytes, big-endian: the code and the
// parameters), code, parameters, XOR of everything after the 0x02.
// Reply:   0x03, code, length (2 bytes, big-endian: the payload), payload,
// XOR of everything after the 0x03.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// What the client's thread spent over a stretch.
struct ClientCost {
  double wall = 0;    // seconds
  double cpu = 0;     // seconds of processor time of the client's thread
  long wakeups = 0;   // returns from its waits (poll, the tick's sleep)
  long switches = 0;  // its voluntary context switches
  long exchanges = 0;
  bool ok = false;  // every reply came whole and right
};

class PlainClient {
 public:
  // Opens `device` (a serial port or a pseudo-terminal) raw, 8 bits.
  explicit PlainClient(const std::string& device);
  ~PlainClient();
  PlainClient(const PlainClient&) = delete;
  PlainClient& operator=(const PlainClient&) = delete;
  bool open() const { return fd_ >= 0; }

  // Five model requests a second, each reply read whole, for `seconds`:
  // what the program's poll tick (every 200 ms) asks of a linked meter.
  ClientCost poll(double seconds);
  // One stored measurement: its header (entry `entry`), then each block of
  // ten records the moment the reply before it is whole (its last byte
  // read), until the last; nothing else is asked. `records` gets the
  // record count the header gave.
  ClientCost download(int entry, int& records);

 private:
  // Writes one request frame whole.
  bool send(std::uint8_t code, const std::vector<std::uint8_t>& params);
  // Reads the next reply frame whole, within `timeoutMs`; its payload into
  // `payload`. False on a time-out, a frame that does not start right, a
  // code other than `code` or a wrong checksum.
  bool reply(std::uint8_t code, std::vector<std::uint8_t>& payload, int timeoutMs);

  int fd_ = -1;
  std::vector<std::uint8_t> in_;  // bytes read and not yet cut
  long wakeups_ = 0;
};

}  // namespace bench
