/*
 * Turns a grid column's texts into plot values and finds the runs of rows flagged with "*".
 * ScanPlotColumn feeds each record row in order to PlotColumnScan::row, which keeps one value per
 * row and opens and closes spans.
 */
#include "views/plotcolumn.h"

#include "views/displaytext.h"

namespace vkz {

namespace {
enum class CellKind { NoLevel, Overload, Level };

// No-level text plots at 25, and overload text ("L", or a value of 145 or more) plots at 145.
CellKind kindOf(std::string_view t, double* value) {
  if (t.find("--") != std::string_view::npos) {
    *value = 25;
    return CellKind::NoLevel;
  }
  const double v = displayNumber(t);
  if (t.find('L') != std::string_view::npos || v >= 145) {
    *value = 145;
    return CellKind::Overload;
  }
  *value = v;
  return CellKind::Level;
}
}  // namespace

PlotColumnScan::PlotColumnScan(std::int64_t lastRow) : lastRow_(lastRow < 0 ? 0 : lastRow) {
  values_.reserve(static_cast<size_t>(lastRow_));
}

// Only Level rows open or close a span. A "*" opens one, and the next unflagged row closes it at
// that row. A span still open at lastRow_ ends with 0.
void PlotColumnScan::row(std::int64_t r, std::string_view text) {
  double v = 0;
  const CellKind kind = kindOf(text, &v);
  values_.push_back(v);
  if (kind != CellKind::Level) return;
  const bool flagged = text.find('*') != std::string_view::npos;
  if (!inPause_) {
    if (flagged) {
      inPause_ = true;
      pauseRow_ = r;
    }
  } else if (!flagged) {
    spans_.push_back({pauseRow_, r});
    inPause_ = false;
  } else if (r == lastRow_) {
    spans_.push_back({pauseRow_, 0});
    inPause_ = false;
  }
}

PlotColumnScan ScanPlotColumn(const GridData& grid, int col) {
  PlotColumnScan scan(grid.rows() - 1);
  std::string scratch;  // a packed row's cell
  for (int r = 1; r < grid.rows(); ++r) scan.row(r, grid.cellText(r, col, scratch));
  return scan;
}

}  // namespace vkz
