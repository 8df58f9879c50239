#include "base/griddata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vkz;

namespace {

// Every row of a grid as text, for comparing whole grids.
std::vector<std::string> rowsOf(const GridData& g) {
  std::vector<std::string> out;
  for (int r = 0; r < g.rows(); ++r) out.emplace_back(g.rowText(r));
  return out;
}

}  // namespace

TEST(GridData, AddItemFillsFromColumnZero) {
  GridData g;
  g.setCols(3);
  g.addItem("a\tb\tc\t");      // trailing TAB allowed
  g.addItem("x");              // missing cells stay empty
  g.addItem("1\t2\t3\t4\t5");  // surplus cells dropped
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(g.text(0, 2), "c");
  EXPECT_EQ(g.text(1, 0), "x");
  EXPECT_EQ(g.text(1, 2), "");
  EXPECT_EQ(g.rowText(2), "1\t2\t3");
}

TEST(GridData, CellsAndBounds) {
  GridData g;
  g.setCols(2);
  g.setRows(2);
  EXPECT_TRUE(g.setText(1, 1, "v\tw"));
  EXPECT_EQ(g.text(1, 1), "v w");
  EXPECT_FALSE(g.setText(2, 0, "out"));
  EXPECT_EQ(g.text(-1, 0), "");
  g.setCols(3);
  EXPECT_EQ(g.text(1, 1), "v w");
  EXPECT_EQ(g.text(1, 2), "");
  g.setCols(1);
  EXPECT_EQ(g.rowText(1), "");
  g.addItem("new", 0);
  EXPECT_EQ(g.text(0, 0), "new");
  g.truncate(1);
  EXPECT_EQ(g.rows(), 1);
}

TEST(GridData, RowsCutOrPaddedToTheColumns) {
  // Texts of every TAB count, with and without a TAB at the end, long
  // enough for the quick TAB count to take them in blocks.
  const std::string longCell(40, 'w');
  struct Case {
    std::string in;
    int cols;
    std::string row;
  } cases[] = {
      {"", 0, ""},
      {"a\tb", 0, ""},
      {"", 1, ""},
      {"a\tb", 1, "a"},
      {"\t", 1, ""},
      {"", 3, "\t\t"},
      {"a\t", 3, "a\t\t"},
      {"a\tb\tc", 3, "a\tb\tc"},
      {"a\tb\tc\t", 3, "a\tb\tc"},
      {"a\tb\tc\t\t", 3, "a\tb\tc"},
      {"a\tb\tc\td", 3, "a\tb\tc"},
      {longCell + "\t" + longCell + "\t" + longCell + "\t", 3, longCell + "\t" + longCell + "\t" + longCell},
      {longCell + "\t" + longCell, 3, longCell + "\t" + longCell + "\t"},
      {std::string(300, '\t'), 6, "\t\t\t\t\t"},
      {std::string(5000, '\t') + "x", 2, "\t"},
  };
  for (const Case& c : cases) {
    GridData g;
    g.setCols(c.cols);
    g.addItem(c.in);
    ASSERT_EQ(g.rowText(0), c.row) << c.in.size() << " bytes, " << c.cols << " columns";
  }
}

TEST(GridData, EditsInsertsAndRemovalsKeepEveryOtherRow) {
  // Many edits leave old texts behind; the grid reclaims them now and then
  // and every row must read the same before and after.
  GridData g;
  g.setCols(3);
  std::vector<std::string> want;
  for (int r = 0; r < 200; ++r) {
    g.addItem(std::to_string(r) + "\tb\tc");
    want.push_back(std::to_string(r) + "\tb\tc");
  }
  const std::string big(500, 'x');
  for (int round = 0; round < 50; ++round) {
    for (int r = round % 7; r < g.rows(); r += 7) {
      std::string v = big + std::to_string(round);
      ASSERT_TRUE(g.setText(r, 1, v));
      std::string& row = want[static_cast<size_t>(r)];
      const size_t tab1 = row.find('\t'), tab2 = row.find('\t', tab1 + 1);
      row.replace(tab1 + 1, tab2 - tab1 - 1, v);
    }
    ASSERT_TRUE(g.removeItem(round));
    want.erase(want.begin() + round);
    g.addItem("ins\t\t" + std::to_string(round), round * 2);
    want.insert(want.begin() + round * 2, "ins\t\t" + std::to_string(round));
  }
  ASSERT_EQ(rowsOf(g), want);
  g.truncate(10);
  want.resize(10);
  EXPECT_EQ(rowsOf(g), want);
  EXPECT_FALSE(g.removeItem(10));
  EXPECT_FALSE(g.removeItem(-1));
}

TEST(GridData, EmptyRowsFromSetRowsAreEditedOneByOne) {
  // New rows start out sharing one empty text; editing one must not change
  // the others, before or after the grid is compacted or its columns change.
  GridData g;
  g.setCols(2);
  g.setRows(10000);
  ASSERT_TRUE(g.setText(5, 0, "five"));
  EXPECT_EQ(g.rowText(4), "\t");
  EXPECT_EQ(g.rowText(5), "five\t");
  for (int i = 0; i < 3000; ++i)
    ASSERT_TRUE(g.setText(7, 1, std::string(100, static_cast<char>('a' + i % 26))));
  g.setCols(3);
  EXPECT_EQ(g.rowText(5), "five\t\t");
  EXPECT_EQ(g.rowText(9999), "\t\t");
  EXPECT_EQ(g.text(7, 1), std::string(100, static_cast<char>('a' + 2999 % 26)));
  ASSERT_TRUE(g.setText(9999, 2, "last"));
  EXPECT_EQ(g.rowText(9998), "\t\t");
  EXPECT_EQ(g.rowText(9999), "\t\tlast");
  g.setCols(1);
  EXPECT_EQ(g.rowText(5), "five");
  g.setRows(3);
  g.setRows(5);
  EXPECT_EQ(rowsOf(g), (std::vector<std::string>{"", "", "", "", ""}));
}

TEST(GridData, TextsTakenFromTheGridItself) {
  // A row or cell of the grid handed back to it while the grid grows.
  GridData g;
  g.setCols(2);
  g.addItem("first\tone");
  for (int i = 0; i < 2000; ++i) g.addItem(g.rowText(i));
  EXPECT_EQ(g.rows(), 2001);
  EXPECT_EQ(g.rowText(2000), "first\tone");
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(g.setText(i, 1, g.rowText(i + 1)));
  EXPECT_EQ(g.text(0, 0), "first");
  EXPECT_EQ(g.text(0, 1), "first one");  // the TAB became a blank
}

TEST(GridData, RowsLongerThanSixteenMiB) {
  // Rows of 2^24 bytes and more keep their length apart; they read, edit,
  // copy and compact like any other.
  const std::string cell((size_t{1} << 24) + 5, 'L');
  GridData g;
  g.setCols(2);
  g.addItem("short\trow");
  g.addItem(cell + "\tend");
  ASSERT_EQ(g.rowText(1).size(), cell.size() + 4);
  EXPECT_EQ(g.text(1, 1), "end");
  ASSERT_TRUE(g.setText(0, 1, cell));
  EXPECT_EQ(g.rowText(0).size(), 6 + cell.size());
  ASSERT_TRUE(g.setText(1, 0, "x"));  // leaves the long text behind
  EXPECT_EQ(g.rowText(1), "x\tend");
  GridData copy = g;
  EXPECT_EQ(copy.text(0, 1), cell);
  EXPECT_TRUE(g.removeItem(0));
  EXPECT_EQ(rowsOf(g), std::vector<std::string>{"x\tend"});
  EXPECT_EQ(copy.rows(), 2);
}

TEST(GridData, CopiesMovesAndClearAreIndependent) {
  GridData a;
  a.setCols(2);
  a.setFixedRows(1);
  a.addItem("h1\th2");
  a.addItem("v1\tv2");
  GridData b = a;
  ASSERT_TRUE(b.setText(1, 0, "changed"));
  EXPECT_EQ(a.rowText(1), "v1\tv2");
  GridData c = std::move(b);
  EXPECT_EQ(c.rowText(1), "changed\tv2");
  EXPECT_EQ(c.fixedRows(), 1);
  b = a;  // a moved-from grid takes a new value
  EXPECT_EQ(rowsOf(b), rowsOf(a));
  const GridData& same = a;
  a = same;
  EXPECT_EQ(a.rows(), 2);
  const std::uint64_t before = a.revision();
  a.clear();
  EXPECT_EQ(a.rows(), 0);
  EXPECT_NE(a.revision(), before);
  a.addItem("again\t!");
  EXPECT_EQ(a.rowText(0), "again\t!");
  EXPECT_EQ(b.rowText(0), "h1\th2");
}

// ---- record rows kept packed -------------------------------------------------

TEST(RecordRow, TakesOnlyTextsItWritesBackByteForByte) {
  const struct {
    const char* text;
    bool taken;
  } cases[] = {
      {"1\t2018/05/23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", true},
      {"2\t2018/05/23 14:00:02\t*85.3 dB\t*-- dB\t*110.2 dB\t*121.0 dB\t", true},  // a TAB at the end
      {"3\t\t-- dB\t-- dB\t-- dB\t-- dB", true},                                   // no date and time
      {"4294967295\t9999/12/31 23:59:59\t0.5 dB\t6553.5 dB\t1.0 dB\t10.0 dB", true},
      {"7\t0000/99/99 99:99:99\t85.3\t86.0\t--\t*1.2", true},  // no suffix; any digits
      {"8\t2018/05/23 14:00:01\t85.3 dBA\t86.0 dBA\t-- dBA\t1.0 dBA", true},
      {"9\t2018/05/23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB\t\t", false},  // a seventh cell
      {"9\t2018/05/23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB\tx", false},
      {"9\t2018/05/23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB", false},  // five cells
      {"09\t2018/05/23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"+9\t2018/05/23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"4294967296\t2018/05/23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"\t2018/05/23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/5/23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018-05-23 14:00:01\t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01 \t85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t085.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t0.0 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},  // 0 is written "--"
      {"9\t2018/05/23 14:00:01\t85.30 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t85.3e1 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t85.3dB\t86.0dB\t120.0dB\t130.5dB", false},
      {"9\t2018/05/23 14:00:01\t85 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t.5 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t-3.5 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t6553.6 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t **85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t 85.3 dB\t86.0 dB\t120.0 dB\t130.5 dB", false},
      {"9\t2018/05/23 14:00:01\t85.3 dB\t86.0 dBA\t120.0 dB\t130.5 dB", false},  // another suffix
      {"9\t2018/05/23 14:00:01\t---5 dB\t-- dB\t-- dB\t-- dB", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RecordRow row;
    std::string_view suffix;
    ASSERT_EQ(RecordRow::parse(c.text, row, suffix), c.taken);
    if (!c.taken) continue;
    std::string back;
    row.appendText(back, suffix);
    std::string want = c.text;
    if (want.back() == '\t') want.pop_back();
    EXPECT_EQ(back, want);
  }
  RecordRow row;
  std::string_view suffix;
  ASSERT_TRUE(
      RecordRow::parse("12\t2018/05/23 14:00:12\t*85.3 dB\t*-- dB\t*0.1 dB\t*6553.5 dB", row, suffix));
  EXPECT_EQ(row.number, 12u);
  EXPECT_EQ(row.level[0], 853);
  EXPECT_EQ(row.level[1], 0);
  EXPECT_EQ(row.level[2], 1);
  EXPECT_EQ(row.level[3], 65535);
  EXPECT_TRUE(row.flagged(0) && row.flagged(3));
  EXPECT_EQ(suffix, " dB");
}

namespace {

// The same rows kept as text in one grid and, where they are record rows,
// packed in the other.
struct TwoGrids {
  GridData text, packed;
  TwoGrids() {
    text.setCols(6);
    packed.setCols(6);
  }
  void add(const std::string& row) {
    text.addItem(row);
    RecordRow r;
    std::string_view suffix;
    if (!(RecordRow::parse(row, r, suffix) && packed.addRecordRow(r, suffix))) packed.addItem(row);
  }
};

std::vector<std::string> rowsRead(const GridData& g) {
  std::vector<std::string> out;
  std::string scratch;
  for (int r = 0; r < g.rows(); ++r) out.emplace_back(g.rowText(r, scratch));
  return out;
}

std::string recordText(int k) {
  return std::to_string(k) + "\t2018/05/23 14:" + (k % 60 < 10 ? "0" : "") + std::to_string(k % 60) +
         ":00\t" + (k % 3 ? "" : "*") + std::to_string(60 + k % 50) + "." + std::to_string(k % 10) + " dB\t" +
         (k % 7 ? "81.2 dB" : "-- dB") + "\t120.0 dB\t123.4 dB\t";
}

}  // namespace

TEST(GridData, PackedRowsReadAndEditLikeTheirTexts) {
  TwoGrids g;
  g.add("No.s\tDate/Time\tLAVG\tLeq\tLCPK\tLZPK");
  for (int k = 1; k <= 3000; ++k) g.add(k % 500 == 0 ? "x\ty" : recordText(k));
  EXPECT_EQ(g.text.packedRows(), 0u);
  EXPECT_EQ(g.packed.packedRows(), 2994u);  // not the title row nor the six "x"
  ASSERT_EQ(rowsRead(g.packed), rowsRead(g.text));
  std::string scratch;
  for (int r : {0, 1, 3, 500, 2999, 3000})
    for (int c = -1; c <= 6; ++c) {
      EXPECT_EQ(g.packed.text(r, c), g.text.text(r, c)) << r << "," << c;
      EXPECT_EQ(g.packed.cellText(r, c, scratch), g.text.text(r, c)) << r << "," << c;
    }

  // Edits of every kind, the same on both; many, so the arena is compacted.
  for (GridData* d : {&g.text, &g.packed}) {
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(d->setText(1 + i * 7, i % 6, std::string(200, 'e')));
    ASSERT_TRUE(d->removeItem(10));
    d->addItem("inserted\t\t\t\t\t", 20);
    d->setRows(2500);
    d->setRows(2600);
  }
  ASSERT_EQ(rowsRead(g.packed), rowsRead(g.text));
  EXPECT_GT(g.packed.packedRows(), 2000u);

  // A copy keeps every row as text; a move keeps them packed.
  const GridData copy = g.packed;
  EXPECT_EQ(copy.packedRows(), 0u);
  EXPECT_EQ(rowsRead(copy), rowsRead(g.text));
  const std::size_t packed = g.packed.packedRows();
  GridData moved = std::move(g.packed);
  EXPECT_EQ(moved.packedRows(), packed);
  EXPECT_EQ(rowsRead(moved), rowsRead(g.text));

  // Other columns write them out; back to six they stay text.
  moved.setCols(7);
  moved.setCols(6);
  g.text.setCols(7);
  g.text.setCols(6);
  EXPECT_EQ(moved.packedRows(), 0u);
  EXPECT_EQ(rowsRead(moved), rowsRead(g.text));
}

TEST(GridData, RowTextOfAPackedRowKeepsTheViewsTakenBefore) {
  TwoGrids g;
  g.add("No.s\tDate/Time\tLAVG\tLeq\tLCPK\tLZPK");
  for (int k = 1; k <= 100; ++k) g.add(recordText(k));
  const std::string_view title = g.packed.rowText(0);  // a text row
  const std::string_view first = g.packed.rowText(1);  // writes the packed rows out
  const std::string_view second = g.packed.rowText(2);
  EXPECT_EQ(g.packed.packedRows(), 0u);
  EXPECT_EQ(title, g.text.rowText(0));
  EXPECT_EQ(first, g.text.rowText(1));
  EXPECT_EQ(second, g.text.rowText(2));
  EXPECT_EQ(rowsOf(g.packed), rowsOf(g.text));
  // A row handed back to the grid that holds it.
  for (int k = 1; k <= 100; ++k) g.add(recordText(k));
  g.packed.addItem(g.packed.rowText(150));
  g.text.addItem(g.text.rowText(150));
  EXPECT_EQ(rowsOf(g.packed), rowsOf(g.text));
}

TEST(GridData, PackedRowsNeedSixColumnsAndOneSuffix) {
  RecordRow r, other;
  std::string_view dB, dBA;
  ASSERT_TRUE(RecordRow::parse("1\t\t85.3 dB\t-- dB\t-- dB\t-- dB", r, dB));
  ASSERT_TRUE(RecordRow::parse("2\t\t85.3 dBA\t-- dBA\t-- dBA\t-- dBA", other, dBA));
  GridData five;
  five.setCols(5);
  EXPECT_FALSE(five.addRecordRow(r, dB));
  EXPECT_EQ(five.rows(), 0);
  GridData six;
  six.setCols(6);
  EXPECT_TRUE(six.addRecordRow(r, dB));
  EXPECT_FALSE(six.addRecordRow(other, dBA));
  EXPECT_EQ(six.rows(), 1);
  six.clear();
  EXPECT_TRUE(six.addRecordRow(other, dBA));  // a grid without packed rows takes a new suffix
  EXPECT_EQ(six.rowText(0), "2\t\t85.3 dBA\t-- dBA\t-- dBA\t-- dBA");
}
