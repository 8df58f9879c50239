/*
 * Counts a level column's cell texts into bins one unit or one tenth of a unit wide, then derives
 * the 100 Ln levels from the running sums of those bins. HistogramBin maps one text to a bin.
 * LevelHistogram fills the bins from every record row and marks the first and last occupied bins.
 * histBinLevel turns a bin back into the level text held in LnValue, which lnTableRow lays out in
 * rows of ten.
 */
#include "views/histogram.h"

#include <cmath>

#include "base/numfmt.h"
#include "base/trtext.h"
#include "views/displaytext.h"

namespace vkz {

int histTopBin(HistResolution res) {
  return res == HistResolution::Tenth ? 1500 : 150;
}
int histUnderRangeBin(HistResolution res) {
  return res == HistResolution::Tenth ? 250 : 25;
}

// Text with "-" goes to the under-range bin (25 or 250), and text with "L" or a value from 150 up
// goes to the top bin. Otherwise Tenth rounds v*10 and Whole truncates: "73.46" gives 735 or 73.
int HistogramBin(std::string_view t, HistResolution res) {
  if (t.find('-') != std::string_view::npos) return histUnderRangeBin(res);
  double v = displayNumber(t);
  if (t.find('L') != std::string_view::npos || v >= 150) return histTopBin(res);
  // No "-" in the text, so v is not negative.
  double bin = res == HistResolution::Tenth ? std::nearbyint(v * 10) : std::trunc(v);
  // A NaN bin fails this test and goes to bin 0.
  if (!(bin >= 0)) return 0;
  int top = histTopBin(res);
  return bin > top ? top : static_cast<int>(bin);
}

// A Tenth bin prints as its tens part, the decimal separator and its last digit: 735 reads 73,
// separator, 5.
std::string histBinLevel(int bin, HistResolution res) {
  if (res == HistResolution::Whole) return std::to_string(bin);
  std::string s = std::to_string(bin / 10);
  s += decimalSeparator();
  s += static_cast<char>('0' + bin % 10);
  return s;
}

// Row i is labelled L(i0) and holds LnValue[10i] to LnValue[10i+9], tab-separated; i is written as
// a single digit.
std::string HistogramResult::lnTableRow(int i) const {
  std::string row = "L(";
  row += static_cast<char>('0' + i);
  row += "0)";
  for (int c = 0; c < 10; ++c) {
    row += '\t';
    int n = 10 * i + c;
    if (n >= 0 && n < 100) row += LnValue[static_cast<size_t>(n)];
  }
  return row;
}

HistogramResult LevelHistogram(const GridData& records, int selColumn, HistResolution res,
                               const ProgressFn& progress) {
  HistogramResult r;
  r.resolution = res;
  r.selColumn = selColumn;
  if (selColumn < 2 || selColumn > 5) {
    r.status = HistStatus::NotLevelColumn;
    r.message = trText("Histogram", "Choose the quantity first: LAVG, Leq, LCPK or LZPK.");
    return r;
  }
  const int top = histTopBin(res);
  r.bins.assign(static_cast<size_t>(top) + 1, 0);

  // Row 0 is the title row, so the records are rows 1 to rows-1.
  const std::int64_t n = records.rows() > 0 ? records.rows() - 1 : 0;
  ProgressCounter counter(static_cast<std::uint64_t>(n), progress);
  std::string scratch;  // a packed row's cell
  for (int row = 1; row <= n && row < records.rows(); ++row) {
    ++r.bins[static_cast<size_t>(HistogramBin(records.cellText(row, selColumn, scratch), res))];
    ++r.HistCount;
    counter.advance();
  }
  if (r.HistCount == 0) {
    r.status = HistStatus::NoRecords;
    r.message = trText("Histogram", "There are no records to count.");
    return r;
  }

  for (int j = top; j >= 0; --j)
    if (r.bins[static_cast<size_t>(j)] > 0) {
      r.HistLastBin = j;
      break;
    }
  // The search starts at bin 1, so bin 0 on its own never becomes the first bin.
  for (int j = 1; j <= top; ++j)
    if (r.bins[static_cast<size_t>(j)] > 0) {
      r.HistFirstBin = j;
      break;
    }
  if (r.HistFirstBin < 0) r.HistFirstBin = 0;  // only bin 0 is occupied

  // Ln for n = 100 - k: the first bin whose running sum exceeds
  // T = (k - 1) * (N / 100) + N / 200. The sum reaches N at the last bin and
  // T is at most 99.5 % of N, so every threshold is crossed.
  const double count = static_cast<double>(r.HistCount);
  // With N = 200, k = 1 gives a threshold of 1, so LnValue[99] is the bin of the second-lowest
  // record. k = 100 gives 199, so LnValue[0] is the bin of the highest record.
  for (int k = 1; k <= 100; ++k) {
    const double threshold = (k - 1) * (count / 100) + count / 200;
    std::int64_t sum = 0;
    for (int j = 0; j <= top; ++j) {
      sum += r.bins[static_cast<size_t>(j)];
      if (static_cast<double>(sum) > threshold) {
        r.LnValue[static_cast<size_t>(100 - k)] = histBinLevel(j, res);
        break;
      }
    }
  }
  return r;
}

}  // namespace vkz
