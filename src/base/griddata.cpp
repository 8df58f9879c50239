#include "base/griddata.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace vkz {

std::vector<std::string> splitTabs(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = text.find('\t', start);
    if (tab == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      break;
    }
    out.emplace_back(text.substr(start, tab - start));
    start = tab + 1;
  }
  return out;
}

namespace {

// The arena never shrinks below this when it grows (small grids of a few
// rows then grow once or twice).
constexpr std::size_t kMinArena = 256;
// Left-behind bytes below this are never worth a compaction.
constexpr std::size_t kMinGarbage = 4096;

const char* findTab(const char* p, const char* end) {
  return static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(end - p)));
}

// Where cell `col` of a row text starts and ends.
std::pair<size_t, size_t> cellBounds(std::string_view row, int col) {
  const char* p = row.data();
  const char* end = p + row.size();
  const char* start = p;
  for (int c = 0; c < col && start; ++c) {
    const char* tab = findTab(start, end);
    start = tab ? tab + 1 : nullptr;
  }
  if (!start) return {row.size(), row.size()};
  const char* tab = findTab(start, end);
  return {static_cast<size_t>(start - p), static_cast<size_t>((tab ? tab : end) - p)};
}

}  // namespace

// ---- record rows -------------------------------------------------------------

namespace {

// The row is read from its start to its end, one cell after the other: `p`
// moves over what was read. Each reader returns false when the text there
// is not of its form.

// A whole number as the download writes one, at most `max`: digits, no sign,
// no leading zero (but the number 0 itself).
bool readPlain(const char*& p, const char* end, std::uint32_t max, std::uint32_t& v) {
  if (p < end && *p == '0' && end - p > 1 && p[1] >= '0' && p[1] <= '9') return false;
  std::uint64_t n = 0;
  const auto [next, ec] = std::from_chars(p, end, n);
  if (ec != std::errc() || n > max) return false;
  p = next;
  v = static_cast<std::uint32_t>(n);
  return true;
}

// `width` digits, leading zeros being part of the form.
bool readDigits(const char*& p, int width, std::uint32_t& v) {
  const auto [next, ec] = std::from_chars(p, p + width, v);
  if (ec != std::errc() || next != p + width) return false;
  p = next;
  return true;
}

// "yyyy/mm/dd hh:mm:ss" into its digits.
bool readDateTime(const char*& p, const char* end, std::uint32_t& date, std::uint32_t& time) {
  if (end - p < 19 || p[4] != '/' || p[7] != '/' || p[10] != ' ' || p[13] != ':' || p[16] != ':')
    return false;
  std::uint32_t f[6];
  const char* q = p;
  const int width[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0; i < 6; ++i) {
    if (!readDigits(q, width[i], f[i])) return false;
    ++q;  // the separator after it
  }
  date = f[0] * 10000 + f[1] * 100 + f[2];
  time = f[3] * 10000 + f[4] * 100 + f[5];
  p += 19;
  return true;
}

// A level's number: "--" (0), or tenths "<whole>.<tenth>" above 0.
bool readLevel(const char*& p, const char* end, std::uint16_t& tenths) {
  if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
    tenths = 0;
    p += 2;
    return true;
  }
  std::uint32_t whole = 0;
  if (!readPlain(p, end, 6553, whole) || end - p < 2 || p[0] != '.' || p[1] < '0' || p[1] > '9') return false;
  const std::uint32_t v = whole * 10 + static_cast<std::uint32_t>(p[1] - '0');
  if (v == 0 || v > 65535) return false;  // a level of 0 is written "--"
  tenths = static_cast<std::uint16_t>(v);
  p += 2;
  return true;
}

void appendDigits(std::string& out, std::uint32_t v, int width) {
  char buf[10];
  for (int i = width - 1; i >= 0; --i, v /= 10) buf[i] = static_cast<char>('0' + v % 10);
  out.append(buf, static_cast<size_t>(width));
}

}  // namespace

bool RecordRow::parse(std::string_view text, RecordRow& row, std::string_view& suffix) {
  const char* p = text.data();
  const char* const end = p + text.size();
  RecordRow r;
  if (!readPlain(p, end, 0xFFFFFFFFu, r.number) || p == end || *p++ != '\t') return false;
  if (p < end && *p == '\t')
    r.marks = kNoDate;
  else if (!readDateTime(p, end, r.date, r.time))
    return false;
  if (p == end || *p++ != '\t') return false;
  for (int c = 0; c < 4; ++c) {
    const bool flagged = p < end && *p == '*';
    if (flagged) ++p;
    if (!readLevel(p, end, r.level[c])) return false;
    if (c == 0) {  // the suffix runs to the cell's end; the other levels repeat it
      const void* tab = std::memchr(p, '\t', static_cast<size_t>(end - p));
      const char* cellEnd = tab ? static_cast<const char*>(tab) : end;
      suffix = std::string_view(p, static_cast<size_t>(cellEnd - p));
      // The number ends where the suffix begins: nothing in it may read as
      // more digits or an exponent.
      if (!suffix.empty() && suffix[0] != ' ') return false;
    } else if (static_cast<size_t>(end - p) < suffix.size() ||
               std::memcmp(p, suffix.data(), suffix.size()) != 0) {
      return false;
    }
    p += suffix.size();
    r.marks = static_cast<std::uint8_t>(r.marks | (flagged ? 1u << c : 0u));
    // A TAB after each level; after the last, at most one, ending the row.
    if (p < end && *p == '\t')
      ++p;
    else if (c < 3 || p < end)
      return false;
  }
  if (p != end) return false;
  row = r;
  return true;
}

void RecordRow::appendText(std::string& out, std::string_view suffix) const {
  char buf[16];
  out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, number).ptr - buf));
  out += '\t';
  if (!(marks & kNoDate)) {
    appendDigits(out, date / 10000, 4);
    out += '/';
    appendDigits(out, date / 100 % 100, 2);
    out += '/';
    appendDigits(out, date % 100, 2);
    out += ' ';
    appendDigits(out, time / 10000, 2);
    out += ':';
    appendDigits(out, time / 100 % 100, 2);
    out += ':';
    appendDigits(out, time % 100, 2);
  }
  for (int c = 0; c < 4; ++c) {
    out += '\t';
    if (flagged(c)) out += '*';
    if (level[c] == 0) {
      out += "--";
    } else {
      out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, level[c] / 10).ptr - buf));
      out += '.';
      out += static_cast<char>('0' + level[c] % 10);
    }
    out.append(suffix);
  }
}

// ---- the grid ----------------------------------------------------------------

GridData::GridData(const GridData& other)
    : cols_(other.cols_),
      fixedRows_(other.fixedRows_),
      fixedCols_(other.fixedCols_),
      revision_(other.revision_) {
  if (other.packedRows_ > 0) {  // a copy keeps every row as text
    takeRowsOf(other, other.cols_, true);
    return;
  }
  spans_ = other.spans_;
  if (other.used_ > 0) {
    arena_ = static_cast<char*>(std::malloc(other.used_));
    if (!arena_) throw std::bad_alloc();
    std::memcpy(arena_, other.arena_, other.used_);
    used_ = cap_ = other.used_;
    live_ = other.live_;
  }
}

GridData::GridData(GridData&& other) noexcept {
  *this = std::move(other);
}

GridData& GridData::operator=(const GridData& other) {
  if (this != &other) {
    GridData copy(other);
    *this = std::move(copy);
  }
  return *this;
}

GridData& GridData::operator=(GridData&& other) noexcept {
  if (this != &other) {
    std::free(arena_);
    std::free(retired_);
    arena_ = std::exchange(other.arena_, nullptr);
    retired_ = std::exchange(other.retired_, nullptr);
    used_ = std::exchange(other.used_, 0);
    cap_ = std::exchange(other.cap_, 0);
    live_ = std::exchange(other.live_, 0);
    spans_ = std::move(other.spans_);
    other.spans_.clear();
    runRows_ = std::exchange(other.runRows_, 0);
    runAt_ = std::exchange(other.runAt_, 0);
    packedRows_ = std::exchange(other.packedRows_, 0);
    levelSuffix_ = std::move(other.levelSuffix_);
    cols_ = other.cols_;
    fixedRows_ = other.fixedRows_;
    fixedCols_ = other.fixedCols_;
    revision_ = other.revision_;
  }
  return *this;
}

GridData::~GridData() {
  std::free(arena_);
  std::free(retired_);
}

// The arena moves with realloc: rows are places in it, not pointers.
void GridData::resizeArena(std::size_t newCap) {
  char* p = static_cast<char*>(std::realloc(arena_, newCap == 0 ? 1 : newCap));
  if (!p) throw std::bad_alloc();
  arena_ = p;
  cap_ = newCap;
}

std::string_view GridData::longRow(Span s) const {
  std::uint64_t len;
  std::memcpy(&len, arena_ + s.off - sizeof len, sizeof len);
  return {arena_ + s.off, static_cast<size_t>(len)};
}

// A packed row's bytes are the RecordRow's own up to its padding: number,
// date, time, the four levels, the marks.
RecordRow GridData::packedRow(Span s) const {
  static_assert(std::is_trivially_copyable_v<RecordRow> && std::is_standard_layout_v<RecordRow> &&
                offsetof(RecordRow, level) == 12 && offsetof(RecordRow, marks) + 1 == kPackedBytes);
  RecordRow r;
  std::memcpy(static_cast<void*>(&r), arena_ + s.off, kPackedBytes);
  return r;
}

std::string_view GridData::packedText(Span s, std::string& scratch) const {
  scratch.clear();
  packedRow(s).appendText(scratch, levelSuffix_);
  return scratch;
}

std::string_view GridData::unpackedRowText(int row) const {
  // Every packed row is written out as text into a fresh arena; the one it
  // leaves is kept until the next time, so the views taken before stay valid.
  GridData next;
  next.takeRowsOf(*this, cols_, true);
  std::free(retired_);
  retired_ = arena_;
  arena_ = std::exchange(next.arena_, nullptr);
  used_ = next.used_;
  cap_ = next.cap_;
  live_ = next.live_;
  spans_.swap(next.spans_);
  runRows_ = 0;
  packedRows_ = 0;
  return rowText(row);
}

void GridData::growArena(std::size_t extra, std::string_view* alias) {
  if (extra > kMaxArena - used_) throw std::bad_alloc();
  std::size_t want = std::max({used_ + extra, cap_ + cap_ / 2, kMinArena});
  want = std::min<std::size_t>(want, kMaxArena);
  std::ptrdiff_t aliasAt = -1;
  if (alias && arena_) {
    const auto a = reinterpret_cast<std::uintptr_t>(alias->data());
    const auto base = reinterpret_cast<std::uintptr_t>(arena_);
    if (a >= base && a < base + used_) aliasAt = static_cast<std::ptrdiff_t>(a - base);
  }
  resizeArena(want);
  if (aliasAt >= 0) *alias = std::string_view(arena_ + aliasAt, alias->size());
}

void GridData::reserveBytes(std::size_t bytes) {
  if (bytes <= cap_ - used_) return;
  if (bytes > kMaxArena - used_) bytes = kMaxArena - used_;
  resizeArena(used_ + bytes);
}

void GridData::reserveRecordRows(std::size_t rows) {
  reserveBytes(rows * kPackedBytes);  // they need no Span while they are the run
}

void GridData::endRun() {
  if (runRows_ == 0) return;
  spans_.reserve(spans_.size() + runRows_);
  for (size_t i = 0; i < runRows_; ++i) {
    Span s;
    s.off = runAt_ + i * kPackedBytes;
    s.len = kPackedRow;
    spans_.push_back(s);
  }
  runRows_ = 0;
}

void GridData::trim() {
  if (cap_ > used_ + kMinArena) resizeArena(used_);
  if (spans_.capacity() > spans_.size() + spans_.size() / 4) spans_.shrink_to_fit();
}

inline char* GridData::openRow(std::size_t len, Span& span) {
  std::size_t at = used_;
  if (len >= kPackedRow) {
    const std::uint64_t n = len;
    std::memcpy(arena_ + at, &n, sizeof n);
    at += sizeof n;
    span.len = kLongRow;
  } else {
    span.len = len;
  }
  span.off = at;
  used_ = at + len;
  return arena_ + at;
}

namespace {

// The TABs of a text, counted.
size_t countTabs(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\t'));
}

}  // namespace

GridData::Span GridData::putNormalised(std::string_view tabText, std::size_t tabs) {
  Span span{0, 0};
  if (cols_ <= 0) return span;
  const size_t want = static_cast<size_t>(cols_ - 1);  // TABs of a row
  size_t keep = tabText.size();
  size_t missing = 0;
  if (tabs == want) {
    // Exactly cols_ cells: taken as they are.
  } else if (tabs == want + 1 && tabText.back() == '\t') {
    --keep;  // and a TAB at the end, as a line of the data file has
  } else {
    // Find where cell cols_ - 1 ends; count the cells that are missing.
    const char* p = tabText.data();
    const char* end = p + tabText.size();
    const char* cell = p;
    int c = 1;
    for (; c < cols_; ++c) {
      const char* tab = findTab(cell, end);
      if (!tab) break;
      cell = tab + 1;
    }
    if (c == cols_) {
      if (const char* tab = findTab(cell, end)) keep = static_cast<size_t>(tab - p);
    } else {
      missing = static_cast<size_t>(cols_ - c);
    }
  }
  const size_t len = keep + missing;
  grow(len + sizeof(std::uint64_t), &tabText);
  char* out = openRow(len, span);
  std::memcpy(out, tabText.data(), keep);
  std::memset(out + keep, '\t', missing);
  return span;
}

GridData::Span GridData::putRowText(std::string_view text) {
  return putNormalised(text, countTabs(text));
}

void GridData::maybeCompact() {
  if (spans_.empty()) {
    used_ = live_ = 0;
    return;
  }
  if (used_ >= kMinGarbage && live_ < used_ / 2 && used_ - live_ >= kMinGarbage) rebuild(cols_);
}

// Fills this grid, empty, with the rows of `src` cut or padded to `newCols`
// cells; packed rows stay packed unless `unpack` or the columns change.
// Rows next to each other that share one text keep sharing it.
void GridData::takeRowsOf(const GridData& src, int newCols, bool unpack) {
  cols_ = newCols;
  const bool keepPacked = !unpack && newCols == src.cols_;
  std::size_t estimate = std::min(src.live_, src.used_);
  if (newCols > src.cols_) estimate += src.spans_.size() * static_cast<size_t>(newCols - src.cols_);
  // (live_ counts a packed row's 21 bytes; written out as text it takes
  // about 60.)
  if (!keepPacked) estimate += src.packedRows_ * (64 - kPackedBytes);
  reserveBytes(estimate);
  spans_.reserve(static_cast<size_t>(src.rows()));
  if (keepPacked) levelSuffix_ = src.levelSuffix_;
  std::string scratch;
  Span prevOld{0, 0}, prevNew{0, 0};
  bool havePrev = false;
  for (int i = 0; i < src.rows(); ++i) {
    const Span s = src.spanOf(i);
    Span n;
    if (havePrev && s.off == prevOld.off && s.len == prevOld.len) {
      n = prevNew;
    } else if (s.len == kPackedRow && keepPacked) {
      grow(kPackedBytes);
      n.off = used_;
      n.len = kPackedRow;
      std::memcpy(arena_ + used_, src.arena_ + s.off, kPackedBytes);
      used_ += kPackedBytes;
    } else {
      const std::string_view text = src.rowText(i, scratch);
      if (newCols == src.cols_) {
        grow(text.size() + sizeof(std::uint64_t), nullptr);
        char* out = openRow(text.size(), n);
        std::memcpy(out, text.data(), text.size());
      } else {
        n = putNormalised(text, countTabs(text));
      }
    }
    live_ += spanSize(n);
    if (n.len == kPackedRow) ++packedRows_;
    spans_.push_back(n);
    prevOld = s;
    prevNew = n;
    havePrev = true;
  }
}

void GridData::rebuild(int newCols, bool unpack) {
  GridData next;
  next.takeRowsOf(*this, newCols, unpack);
  std::swap(arena_, next.arena_);
  std::swap(used_, next.used_);
  std::swap(cap_, next.cap_);
  std::swap(live_, next.live_);
  spans_.swap(next.spans_);
  runRows_ = 0;
  packedRows_ = next.packedRows_;
  cols_ = newCols;
}

void GridData::setRows(int n) {
  endRun();
  if (n < 0) n = 0;
  const size_t want = static_cast<size_t>(n);
  if (want > spans_.size()) {
    const size_t len = static_cast<size_t>(cols_ > 0 ? cols_ - 1 : 0);
    spans_.reserve(want);
    grow(len + sizeof(std::uint64_t));
    Span empty{0, 0};
    char* out = openRow(len, empty);
    std::memset(out, '\t', len);
    live_ += (want - spans_.size()) * len;
    spans_.resize(want, empty);  // the new rows share one text
  } else {
    for (size_t i = want; i < spans_.size(); ++i) countOut(spans_[i]);
    spans_.resize(want);
    maybeCompact();
  }
  ++revision_;
}

void GridData::setCols(int n) {
  if (n < 0) n = 0;
  if (n == cols_) return;
  endRun();
  if (spans_.empty())
    cols_ = n;
  else
    rebuild(n);
  ++revision_;
}

std::string GridData::text(int row, int col) const {
  std::string scratch;
  return std::string(cellText(row, col, scratch));
}

std::string_view GridData::cellText(int row, int col, std::string& scratch) const {
  if (row < 0 || row >= rows() || col < 0 || col >= cols_) return {};
  std::string_view r = rowText(row, scratch);
  auto [start, end] = cellBounds(r, col);
  return r.substr(start, end - start);
}

bool GridData::setText(int row, int col, std::string_view value) {
  if (row < 0 || row >= rows() || col < 0 || col >= cols_) return false;
  endRun();
  const Span old = spans_[static_cast<size_t>(row)];
  std::string scratch;  // the text of a packed row, which becomes a text row
  std::string_view r = rowText(row, scratch);
  const bool inArena = old.len != kPackedRow;
  const size_t rowAt = inArena ? static_cast<size_t>(r.data() - arena_) : 0;
  const size_t rowLen = r.size();
  auto [start, end] = cellBounds(r, col);
  const size_t len = rowLen - (end - start) + value.size();
  grow(len + sizeof(std::uint64_t), &value);  // may move the arena
  Span span{0, 0};
  char* out = openRow(len, span);
  const char* src = inArena ? arena_ + rowAt : scratch.data();
  std::memcpy(out, src, start);
  // A TAB inside a cell would split it on the next read: it becomes a blank.
  char* v = out + start;
  for (char ch : value) *v++ = ch == '\t' ? ' ' : ch;
  std::memcpy(v, src + end, rowLen - end);
  countOut(old);
  live_ += spanSize(span);
  spans_[static_cast<size_t>(row)] = span;
  maybeCompact();
  ++revision_;
  return true;
}

void GridData::addItem(std::string_view tabText, int at) {
  endRun();
  const Span span = putRowText(tabText);
  if (at < 0 || at >= rows())
    spans_.push_back(span);
  else
    spans_.insert(spans_.begin() + at, span);
  live_ += spanSize(span);
  ++revision_;
}

bool GridData::addRecordRow(const RecordRow& row, std::string_view suffix) {
  if (cols_ != 6) return false;
  if (packedRows_ == 0)
    levelSuffix_.assign(suffix);
  else if (suffix != levelSuffix_)
    return false;
  // The run goes on while its rows end where the arena does.
  if (runRows_ > 0 && runAt_ + runRows_ * kPackedBytes != used_) endRun();
  grow(kPackedBytes);
  if (runRows_ == 0) runAt_ = used_;
  std::memcpy(arena_ + used_, &row, kPackedBytes);
  used_ += kPackedBytes;
  ++runRows_;
  live_ += kPackedBytes;
  ++packedRows_;
  ++revision_;
  return true;
}

bool GridData::removeItem(int row) {
  if (row < 0 || row >= rows()) return false;
  endRun();
  countOut(spans_[static_cast<size_t>(row)]);
  spans_.erase(spans_.begin() + row);
  maybeCompact();
  ++revision_;
  return true;
}

void GridData::truncate(int keep) {
  if (keep < 0) keep = 0;
  if (keep < rows()) setRows(keep);
  ++revision_;
}

void GridData::clear() {
  std::free(arena_);
  std::free(retired_);
  arena_ = retired_ = nullptr;
  used_ = cap_ = live_ = 0;
  spans_.clear();
  spans_.shrink_to_fit();
  runRows_ = 0;
  packedRows_ = 0;
  levelSuffix_.clear();
  ++revision_;
}

}  // namespace vkz
