// MeterEmulator: a noise dosimeter on a pseudo-terminal, for trying the
// program without a meter and for tests.
//
//   MeterEmulator --link build/bin/com/COM1 --measurements 5
//
// Runs until SIGTERM or SIGINT, then removes the link.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "emulator/emulator.h"

namespace {

// Prints the option summary to stderr. main calls it before returning 2 on a bad or missing
// option, and before returning 0 on --help.
void usage() {
  std::fputs(
      "usage: MeterEmulator --link PATH [options]\n"
      "  --link PATH          symlink to create, pointing at the pseudo-terminal (e.g. bin/com/COM1)\n"
      "  --model TEXT         \"VKZ 418\" (default) or \"KRD 529\"\n"
      "  --measurements N     stored measurements to generate (default 5, at most 255)\n"
      "  --records N          logged records per measurement (default: varied, 120..600; at most 65535)\n"
      "  --seed N             seed of the generated measurements (default 1)\n"
      "  --pace               pace the replies at 57600 baud (5760 bytes/s)\n"
      "  --delay MS           turnaround before every reply\n"
      "  --delay-random MIN,MAX\n"
      "                       each reply delayed besides by its own time, drawn within MIN..MAX ms\n"
      "                       (the draws follow --seed)\n"
      "  --delay-sequence MS[,MS...]\n"
      "                       each reply delayed besides by the next time of this list, repeated\n"
      "                       (e.g. 700,1500: a meter whose delay alternates)\n"
      "  --erase MS           how long a memory erase takes (default 200; a full meter takes about 60000)\n"
      "  --fault KIND,CODE[,SKIP[,TIMES[,MS]]]\n"
      "                       misbehave on the replies to requests of CODE (0x12, or -1 for any): the\n"
      "                       first SKIP pass (default 0), the next TIMES are hit (default 1, -1 = all);\n"
      "                       KIND: drop, duplicate, corrupt (checksum), resend (asks for the request\n"
      "                       again), fail (refuses a write), delay (MS more), split (8-byte pieces MS\n"
      "                       apart), ignore (neither taken nor answered). May be given again\n"
      "  --fault KIND,CODE,every=N[,skip=S][,times=T][,ms=MS]\n"
      "                       the same, one reply in N hit: the first S pass (default N-1, so the Nth\n"
      "                       is the first hit), then every Nth, T of them (default -1 = no end); e.g.\n"
      "                       duplicate,0x12,every=4 doubles every 4th block reply and drop,0x12,every=6\n"
      "                       loses every 6th (a reply both lose and double is lost). Without every=\n"
      "                       the names keep the first form's defaults (S 0, T 1)\n"
      "  --fault KIND,CODE,percent=P[,seed=N][,skip=S][,times=T][,ms=MS]\n"
      "                       the same, each reply hit with a chance of P in 100 (1..99), drawn from\n"
      "                       a sequence N starts (default 1: the same replies hit in every run);\n"
      "                       e.g. corrupt,-1,percent=20 corrupts one reply in five at random\n"
      "                       With duplicate, MS (either form) is the copy's delay: it leaves MS after\n"
      "                       the original's last byte (default 0: right behind it); replies to later\n"
      "                       requests go out meanwhile, and the copy goes behind them, never ahead of\n"
      "                       a reply already on its way\n"
      "  --lose-entry N[,TIMES]\n"
      "                       the memory-list replies of entry N are lost (TIMES, default -1 = all)\n"
      "  --send-raw HEX[@MS]  put these bytes on the line MS ms after the start (default 0), unasked:\n"
      "                       line noise, or a frame of the meter's own such as a resend request\n"
      "                       (03550001 84D0 asks for the dose write again). May be given again\n"
      "  --log                print every request frame received\n",
      stderr);
}

// Hex digits (spaces allowed between pairs) into bytes.
bool hexBytes(const std::string& text, vkz::emu::Bytes& out) {
  // Spaces are dropped anywhere in the text, not only between pairs, so "03 55" and "0 355" both
  // give 0x03 0x55.
  out.clear();
  std::string digits;
  for (const char c : text)
    if (c != ' ') digits += c;
  // An empty text or an odd number of digits is refused: "035" leaves a lone nibble.
  if (digits.empty() || digits.size() % 2) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = digits.substr(i, 2);
    // Each two-character pair is read as base 16. Any character left unread makes *end non-null,
    // so a pair such as "0G" fails.
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end) return false;
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return true;
}

// Takes only a whole decimal within lo..hi. errno catches overflow, end == s catches an empty
// text, and *end catches trailing text such as "12x".
bool number(const char* s, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (errno || end == s || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

// A list of numbers of milliseconds separated by commas, each within 0..60000.
bool delays(const char* s, std::vector<std::chrono::milliseconds>& out) {
  // Splits at commas and checks each field on its own. An empty field, as in "700," or ",700",
  // fails in number(), so the whole list is refused.
  out.clear();
  std::string text = s;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    long long v = 0;
    // When no comma is left, comma is npos and the substr takes the rest of the text as the last
    // field.
    if (!number(text.substr(from, comma - from).c_str(), 0, 60000, v)) return false;
    out.emplace_back(v);
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

}  // namespace

// Reads the options, configures the emulator before start() so rules and measurements are in place
// for the first request, then sends the scheduled raw bytes and waits for a signal.
int main(int argc, char** argv) {
  std::string link, model = "VKZ 418";
  // erase stays -1 unless --erase is given. It is only passed on when set, so the emulator keeps
  // its own default otherwise.
  long long measurements = 5, records = 0, seed = 1, delay = 0, erase = -1;
  bool pace = false, log = false;
  vkz::emu::DelayPattern pattern;
  std::vector<vkz::emu::FaultRule> faults;
  std::vector<std::pair<int, int>> lostEntries;
  std::vector<std::pair<long long, vkz::emu::Bytes>> raw;  // ms after the start, bytes
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Options that take a value need one after them. Without it they fall through to the
    // unknown-or-incomplete branch and exit with 2.
    const bool more = i + 1 < argc;
    if (a == "--link" && more) {
      link = argv[++i];
    } else if (a == "--model" && more) {
      model = argv[++i];
    } else if (a == "--measurements" && more) {
      // The comma expression prints the usage and then returns 2 as the exit code.
      if (!number(argv[++i], 0, 255, measurements)) return usage(), 2;
    } else if (a == "--records" && more) {
      if (!number(argv[++i], 0, 65535, records)) return usage(), 2;
    } else if (a == "--seed" && more) {
      if (!number(argv[++i], 0, LLONG_MAX, seed)) return usage(), 2;
    } else if (a == "--delay" && more) {
      if (!number(argv[++i], 0, 60000, delay)) return usage(), 2;
    } else if (a == "--delay-random" && more) {
      std::vector<std::chrono::milliseconds> bounds;
      // Exactly two bounds with the lower first are accepted: "700,1500" passes, while "1500,700"
      // and "700" are refused.
      if (!delays(argv[++i], bounds) || bounds.size() != 2 || bounds[0] > bounds[1]) return usage(), 2;
      pattern = vkz::emu::DelayPattern::random(bounds[0], bounds[1]);
    } else if (a == "--delay-sequence" && more) {
      std::vector<std::chrono::milliseconds> list;
      if (!delays(argv[++i], list)) return usage(), 2;
      pattern = vkz::emu::DelayPattern::cycle(std::move(list));
    } else if (a == "--erase" && more) {
      if (!number(argv[++i], 0, 600000, erase)) return usage(), 2;
    } else if (a == "--fault" && more) {
      vkz::emu::FaultRule rule;
      // Both the placed and the named forms are accepted here. A rule that does not parse ends the
      // program with 2, and each valid one is kept in order.
      if (!vkz::emu::parseFaultRule(argv[++i], rule)) return usage(), 2;
      faults.push_back(rule);
    } else if (a == "--lose-entry" && more) {
      long long entry = 0, times = -1;
      const std::string text = argv[++i];
      const std::size_t comma = text.find(',');
      // The entry must be 1..255. TIMES is optional and stays -1 (every reply) when no comma
      // follows.
      if (!number(text.substr(0, comma).c_str(), 1, 255, entry) ||
          (comma != std::string::npos && !number(text.substr(comma + 1).c_str(), -1, INT_MAX, times)))
        return usage(), 2;
      lostEntries.emplace_back(static_cast<int>(entry), static_cast<int>(times));
    } else if (a == "--send-raw" && more) {
      const std::string text = argv[++i];
      const std::size_t at = text.find('@');
      long long ms = 0;
      vkz::emu::Bytes bytes;
      // The '@MS' part is optional, allowing up to 86400000 ms (one day). With no '@', substr(0,
      // npos) passes the whole text to hexBytes.
      if (!hexBytes(text.substr(0, at), bytes) ||
          (at != std::string::npos && !number(text.substr(at + 1).c_str(), 0, 86400000, ms)))
        return usage(), 2;
      raw.emplace_back(ms, std::move(bytes));
    } else if (a == "--pace") {
      pace = true;
    } else if (a == "--log") {
      log = true;
    } else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "MeterEmulator: unknown or incomplete option %s\n", a.c_str());
      usage();
      return 2;
    }
  }
  // --link is the only option without a default; without it there is nothing to serve on.
  if (link.empty()) {
    usage();
    return 2;
  }

  // The signals are taken by sigwait below, not by a handler: block them
  // before the worker thread starts so that it inherits the mask.
  sigset_t sigs;
  sigemptyset(&sigs);
  sigaddset(&sigs, SIGTERM);
  sigaddset(&sigs, SIGINT);
  // SIGHUP is blocked and waited for too, so closing the terminal also ends the run and removes
  // the link.
  sigaddset(&sigs, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &sigs, nullptr);

  vkz::emu::Emulator meter;
  meter.setModel(model);
  meter.setPacing(pace);
  meter.setReplyDelay(std::chrono::milliseconds(delay));
  // The seed is applied after all options are read, so --seed may come before or after
  // --delay-random. The same value also seeds the generated measurements.
  pattern.seed = static_cast<std::uint64_t>(seed);
  meter.setDelayPattern(pattern);
  if (erase >= 0) meter.setEraseTime(std::chrono::milliseconds(erase));
  vkz::emu::GenerateOptions opt;
  opt.count = static_cast<int>(measurements);
  opt.records = static_cast<int>(records);
  opt.seed = static_cast<std::uint64_t>(seed);
  meter.generateMeasurements(opt);
  // Rules are added in the order given on the command line, before start(), so their skip counts
  // begin with the first request.
  for (const vkz::emu::FaultRule& rule : faults) meter.addFault(rule);
  for (const auto& [entry, times] : lostEntries) meter.loseListEntry(entry, times);
  if (log)
    meter.setTrace([](const std::string& line) {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    });
  // On failure nothing has been served; the emulator's own message explains why, and the exit code
  // is 1.
  if (!meter.start(link)) {
    std::fprintf(stderr, "MeterEmulator: %s\n", meter.lastError().c_str());
    return 1;
  }
  std::fprintf(stderr, "MeterEmulator: %s on %s -> %s, %d measurements\n", model.c_str(), link.c_str(),
               meter.slavePath().c_str(), meter.measurementCount());

  // The unasked bytes go out at their moments, unless a signal ends the
  // run first.
  std::stable_sort(raw.begin(), raw.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The raw-byte times count from here, just after start(). Since the list is sorted stably,
  // entries with the same time keep their command-line order.
  const auto started = std::chrono::steady_clock::now();
  for (const auto& [ms, bytes] : raw) {
    const auto left = started + std::chrono::milliseconds(ms) - std::chrono::steady_clock::now();
    // An entry already due (left not positive) goes out at once without waiting. For example,
    // entries at 0 and 500 ms send the first immediately and the second about 500 ms later.
    if (left > std::chrono::steady_clock::duration::zero()) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      // sigtimedwait sleeps for the time left while watching the blocked signals. A positive
      // result is a caught signal, which stops the emulator and exits 0. A time-out returns -1 and
      // falls through to send the bytes.
      if (sigtimedwait(&sigs, nullptr, &ts) > 0) {
        meter.stop();
        return 0;
      }
    }
    meter.sendRaw(bytes);
  }
  int sig = 0;
  // Once every raw entry has gone out, the program blocks until SIGTERM, SIGINT or SIGHUP. Then
  // stop() closes the pseudo-terminal and removes the link.
  sigwait(&sigs, &sig);
  meter.stop();
  return 0;
}
