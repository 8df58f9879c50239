// The text content of a flex grid: rows of cells, the first `fixedRows` of
// them header rows. Qt-free, so the data-file and CSV writers, the reports
// and the tests read it directly; FlexGrid shows it in a QTableView.
//
// Each row is kept as one text with its cells separated by TAB, so a grid of
// a million records stays small (a cell is cut out when it is read). The row
// texts of a grid share one character buffer, its arena: appending a row
// copies its text to the arena's end, and a row is a place and a length in
// the arena (8 bytes), so a million rows cost a million small copies and no
// allocation of their own. A changed row is written anew at the end; the
// bytes it leaves behind are reclaimed (the arena compacted) once they are
// more than half of it.
//
// A record row in the form the download writes it (see RecordRow) may be
// kept packed instead: 21 bytes in the arena from which its text is written
// again, byte for byte, when it is read. The data-file reader keeps the
// records of a file so (addRecordRow), so a file of a million records takes
// a fraction of its text's memory; every reading of a row or cell gives the
// same text either way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vkz {

// A row of the record grid as the download writes it:
//
//   <number> TAB <yyyy/mm/dd hh:mm:ss> TAB <level> TAB <level> TAB <level> TAB <level>
//
// the number without leading zeros, the date and time cell possibly empty,
// and each level an optional "*" (a record of a paused span), then "--" (no
// level) or its tenths written "<whole>.<tenth>" (no leading zeros, at most
// 6553.5), then a suffix the four levels share, empty or starting with a
// blank (" dB"). Its text is what parse() was given, without a TAB at the
// end.
struct RecordRow {
  static constexpr std::uint8_t kNoDate = 0x10;  // in `marks`: the date and time cell is empty

  std::uint32_t number = 0;
  std::uint32_t date = 0;       // the digits yyyymmdd
  std::uint32_t time = 0;       // the digits hhmmss
  std::uint16_t level[4] = {};  // LAVG, Leq, LCPK, LZPK in tenths; 0 is written "--"
  std::uint8_t marks = 0;       // bit c: level c has its "*"; kNoDate

  bool flagged(int c) const { return (marks >> c & 1) != 0; }

  // The row of `tabText` (six cells, a TAB after the last allowed) and, in
  // `suffix`, the text after the levels' numbers; false when the text is not
  // of that form, or would not be written back byte for byte ("085.3",
  // "0.0", "85.30", levels with different suffixes).
  static bool parse(std::string_view tabText, RecordRow& row, std::string_view& suffix);
  // Appends its text with the levels' `suffix`.
  void appendText(std::string& out, std::string_view suffix) const;
};

class GridData {
 public:
  GridData() = default;
  GridData(const GridData& other);
  GridData(GridData&& other) noexcept;
  GridData& operator=(const GridData& other);
  GridData& operator=(GridData&& other) noexcept;
  ~GridData();

  int rows() const { return static_cast<int>(spans_.size() + runRows_); }
  int cols() const { return cols_; }
  int fixedRows() const { return fixedRows_; }
  int fixedCols() const { return fixedCols_; }

  // Row and column counts as the old grid set them: growing adds empty
  // cells, shrinking drops them.
  void setRows(int n);
  void setCols(int n);
  void setFixedRows(int n) { fixedRows_ = n < 0 ? 0 : n; }
  void setFixedCols(int n) { fixedCols_ = n < 0 ? 0 : n; }

  // Cell text (TextMatrix); an index outside the grid reads "" and writes
  // nothing, and returns false.
  std::string text(int row, int col) const;
  // The same as a view: into the grid's arena for a row kept as text, into
  // `scratch` (overwritten) for a packed row. Valid while both stay
  // unchanged.
  std::string_view cellText(int row, int col, std::string& scratch) const;
  bool setText(int row, int col, std::string_view value);

  // AddItem: appends (or, with `at` >= 0, inserts before row `at`) a row
  // from TAB-separated cells filled from column 0; cells past the last
  // column are dropped, missing ones stay empty. A TAB at the end is allowed.
  void addItem(std::string_view tabText, int at = -1);
  // Appends the record row `row` (parsed with its `suffix`) kept packed.
  // False, and nothing appended, when the grid has not the record grid's
  // six columns or keeps packed rows with another suffix already: the
  // caller appends its text then.
  bool addRecordRow(const RecordRow& row, std::string_view suffix);
  // RemoveItem.
  bool removeItem(int row);
  // Drops every row after the first `keep`.
  void truncate(int keep);
  // Drops every row and frees the memory of their texts.
  void clear();

  // The row as one TAB-joined text (exactly cols() cells, no TAB at the
  // end), viewed in the arena for a row kept as text and written into
  // `scratch` (overwritten) for a packed row: valid while both stay
  // unchanged. `row` must be inside the grid.
  std::string_view rowText(int row, std::string& scratch) const {
    const Span s = spanOf(row);
    if (s.len < kPackedRow) return std::string_view(arena_ + s.off, s.len);
    return s.len == kLongRow ? longRow(s) : packedText(s, scratch);
  }
  // The same as a view into the grid's arena, valid until the grid next
  // changes (any call above that is not const), then it must not be used.
  // A grid that keeps packed rows writes all of them out as text the first
  // time (the views taken before stay valid): readers that go over many
  // rows take the form above. Not to be called from two threads at once.
  std::string_view rowText(int row) const {
    const Span s = spanOf(row);
    if (s.len < kPackedRow) return std::string_view(arena_ + s.off, s.len);
    return s.len == kLongRow ? longRow(s) : unpackedRowText(row);
  }
  // Rows kept packed.
  std::size_t packedRows() const { return packedRows_; }

  // Room for `rows` rows without growing again (a hint: too small or too
  // large only costs time or unused memory).
  void reserve(int rows) { spans_.reserve(rows < 0 ? 0 : static_cast<size_t>(rows)); }
  // Room for `rows` more packed record rows.
  void reserveRecordRows(std::size_t rows);
  // Gives back the room set aside beyond what the rows take.
  void trim();

  // Bumped on every change, so views know when to refresh.
  std::uint64_t revision() const { return revision_; }

 private:
  // A row: its text's offset in the arena and its length. A row of
  // kPackedRow bytes or more keeps its length in the 8 bytes before its text
  // instead (length kLongRow); a packed row is kPackedBytes bytes long
  // (length kPackedRow).
  struct Span {
    std::uint64_t off : 40;
    std::uint64_t len : 24;
  };
  static constexpr std::uint64_t kLongRow = (std::uint64_t{1} << 24) - 1;
  static constexpr std::uint64_t kPackedRow = kLongRow - 1;
  static constexpr std::size_t kPackedBytes = 21;
  static constexpr std::uint64_t kMaxArena = std::uint64_t{1} << 40;

  // The packed rows appended one after the other last (a data file's
  // records) need no Span each: while nothing else changes the grid, they
  // are the run, the grid's last runRows_ rows, packed one after the other
  // from arena offset runAt_. Any other change ends the run first
  // (endRun(): its rows get their Spans).
  Span spanOf(int row) const {
    const size_t r = static_cast<size_t>(row);
    if (r < spans_.size()) return spans_[r];
    Span s;
    s.off = runAt_ + (r - spans_.size()) * kPackedBytes;
    s.len = kPackedRow;
    return s;
  }
  void endRun();

  std::string_view longRow(Span s) const;
  RecordRow packedRow(Span s) const;
  std::string_view packedText(Span s, std::string& scratch) const;
  // rowText() of a packed row: every packed row written out as text.
  std::string_view unpackedRowText(int row) const;
  // Makes room for `extra` more bytes; `alias` (a text that may lie in the
  // arena) is moved along when the arena moves.
  void grow(std::size_t extra, std::string_view* alias = nullptr) {
    if (extra > cap_ - used_) growArena(extra, alias);
  }
  void growArena(std::size_t extra, std::string_view* alias);
  void resizeArena(std::size_t newCap);
  // Room for `bytes` more bytes of row text without growing again.
  void reserveBytes(std::size_t bytes);
  // Opens a row of `len` bytes at the arena's end (room already made) and
  // returns where its text goes.
  char* openRow(std::size_t len, Span& span);
  // Writes `tabText` (with `tabs` TABs) cut or padded to cols_ cells as a
  // new row.
  Span putNormalised(std::string_view tabText, std::size_t tabs);
  // Arena bytes of a row (its text, and its length when kept apart).
  std::size_t spanSize(Span s) const {
    if (s.len < kPackedRow) return s.len;
    return s.len == kLongRow ? longRow(s).size() + 8 : kPackedBytes;
  }
  // A row's text written as a new row at the arena's end, cut or padded to
  // cols_ cells.
  Span putRowText(std::string_view text);
  // Copies the live rows to a fresh arena when more than half of the arena is
  // left-behind bytes.
  void maybeCompact();
  // Fills this grid, empty, with the rows of `src` cut or padded to
  // `newCols` cells; packed rows stay packed unless `unpack` or the columns
  // change.
  void takeRowsOf(const GridData& src, int newCols, bool unpack);
  // The same into a fresh arena that replaces this grid's.
  void rebuild(int newCols, bool unpack = false);
  void countOut(Span s) {
    live_ -= spanSize(s);
    if (s.len == kPackedRow) --packedRows_;
  }

  // The rows. Mutable: rowText() of a packed row writes the packed rows out
  // as text, which changes how the rows are kept but not what they read.
  mutable char* arena_ = nullptr;  // from malloc, cap_ bytes; texts of all rows
  mutable std::size_t used_ = 0;   // bytes written to the arena
  mutable std::size_t cap_ = 0;    // bytes allocated
  mutable std::size_t live_ = 0;   // bytes of the rows (rows that share a text count it each)
  mutable std::vector<Span> spans_;
  mutable std::size_t runRows_ = 0;
  mutable std::size_t runAt_ = 0;
  mutable std::size_t packedRows_ = 0;
  std::string levelSuffix_;  // the suffix of the packed rows' levels
  // The arena left behind when rowText() wrote the packed rows out: the
  // views taken before stay valid until the grid changes.
  mutable char* retired_ = nullptr;
  int cols_ = 0;
  int fixedRows_ = 0;
  int fixedCols_ = 0;
  std::uint64_t revision_ = 0;
};

// Splits a text at TAB characters (an empty text gives one empty field).
std::vector<std::string> splitTabs(std::string_view text);

}  // namespace vkz
