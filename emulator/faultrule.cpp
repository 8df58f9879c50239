// The fault rules as the MeterEmulator program reads them from its command
// line.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "emulator/emulator.h"

namespace vkz::emu {

namespace {

// A whole decimal number within lo..hi.
bool number(const std::string& s, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno || end == s.c_str() || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

std::vector<std::string> fields(const std::string& text) {
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    parts.push_back(text.substr(from, comma - from));
    if (comma == std::string::npos) return parts;
    from = comma + 1;
  }
}

// The named fields skip=, times=, ms=, every=, percent=, seed= (each at
// most once). With every=N the first hit is the N-th request and there is
// no end, unless skip or times say otherwise; with percent=P each request
// is hit with a chance of P in 100, with no end unless times says so.
bool namedFields(const std::vector<std::string>& parts, FaultRule& rule) {
  struct Field {
    const char* name;
    long long lo, hi, value;
    bool given;
  };
  Field skip{"skip", 0, INT_MAX, 0, false}, times{"times", -1, INT_MAX, 1, false},
      ms{"ms", 0, 60000, 0, false}, every{"every", 1, INT_MAX, 1, false}, percent{"percent", 1, 99, 0, false},
      seed{"seed", 0, LLONG_MAX, 1, false};
  Field* const all[] = {&skip, &times, &ms, &every, &percent, &seed};
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const std::size_t eq = parts[i].find('=');
    if (eq == std::string::npos) return false;
    const std::string name = parts[i].substr(0, eq);
    const auto f =
        std::find_if(std::begin(all), std::end(all), [&](const Field* x) { return name == x->name; });
    if (f == std::end(all) || (*f)->given ||
        !number(parts[i].substr(eq + 1), (*f)->lo, (*f)->hi, (*f)->value))
      return false;
    (*f)->given = true;
  }
  if (every.given && percent.given) return false;
  rule.every = static_cast<int>(every.value);
  rule.skip = static_cast<int>(skip.given ? skip.value : every.value - 1);
  rule.times = static_cast<int>(times.given || !(every.given || percent.given) ? times.value : -1);
  rule.delay = std::chrono::milliseconds(ms.value);
  rule.percent = static_cast<int>(percent.value);
  rule.seed = static_cast<std::uint64_t>(seed.value);
  return true;
}

// The old form: SKIP, TIMES and MS in that order, each may be left off.
bool placedFields(const std::vector<std::string>& parts, FaultRule& rule) {
  if (parts.size() > 5) return false;
  long long skip = 0, times = 1, ms = 0;
  if (parts.size() > 2 && !number(parts[2], 0, INT_MAX, skip)) return false;
  if (parts.size() > 3 && !number(parts[3], -1, INT_MAX, times)) return false;
  if (parts.size() > 4 && !number(parts[4], 0, 60000, ms)) return false;
  rule.skip = static_cast<int>(skip);
  rule.times = static_cast<int>(times);
  rule.delay = std::chrono::milliseconds(ms);
  return true;
}

}  // namespace

bool parseFaultRule(const std::string& text, FaultRule& out) {
  static const std::pair<const char*, Fault> kinds[] = {
      {"drop", Fault::Drop},     {"duplicate", Fault::Duplicate}, {"corrupt", Fault::CorruptChecksum},
      {"resend", Fault::Resend}, {"fail", Fault::Fail},           {"delay", Fault::Delay},
      {"split", Fault::Split},   {"ignore", Fault::Ignore}};
  const std::vector<std::string> parts = fields(text);
  if (parts.size() < 2) return false;
  const auto kind =
      std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return parts[0] == k.first; });
  if (kind == std::end(kinds)) return false;
  char* end = nullptr;
  errno = 0;
  const long long code = std::strtoll(parts[1].c_str(), &end, 0);  // 0x12 or 18
  if (errno || end == parts[1].c_str() || *end || code < -1 || code > 0xFF) return false;
  FaultRule rule;
  rule.fault = kind->second;
  rule.code = static_cast<int>(code);
  const bool named = parts.size() > 2 && parts[2].find('=') != std::string::npos;
  if (!(named ? namedFields(parts, rule) : placedFields(parts, rule))) return false;
  out = rule;
  return true;
}

}  // namespace vkz::emu
