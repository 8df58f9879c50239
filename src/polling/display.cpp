#include "polling/display.h"

#include <algorithm>

namespace vkz {

void Display::showMemoryMessage(const std::string& text) {
  progressHeld_.reset();
  if (PollView* v = windows_.main) v->setMemoryMessage(text);
}

void Display::showProgress(const std::string& text) {
  if (!clock_.on()) {
    showMemoryMessage(text);
    return;
  }
  progressHeld_ = text;
  flushDue();
}

void Display::showRecords(const std::vector<LoggedRecord>& records) {
  rowsHeld_.insert(rowsHeld_.end(), records.begin(), records.end());
  if (!clock_.on()) showHeldRows();
}

void Display::dropRowsFrom(std::int64_t index) {
  std::erase_if(rowsHeld_, [&](const LoggedRecord& r) { return r.index >= index; });
  if (DataListView* list = windows_.list()) list->dropRecords(index);
}

void Display::rowsShownNow() {
  if (clock_.on()) rowsShownAt_ = clock_.now();
}

// While a block is on its way, what was held is shown while its reply has
// most of its way still to go: the windows repaint while the meter sends,
// not while the request is on its way to the meter nor when the end of the
// reply is near. Only a block that is late leaves it to the receive timer.
Display::Nanos Display::dueAfter(std::optional<Nanos> shownAt, Timer span) const {
  if (!shownAt) return Nanos{};
  const Nanos every = timerSpan(span);
  return *shownAt + (pace_.holdLonger() ? std::max<Nanos>(every, timerSpan(Timer::HeldLongest)) : every);
}

std::optional<Display::Nanos> Display::due() const {
  std::optional<Nanos> due;
  if (progressHeld_) due = dueAfter(progressShownAt_, Timer::ProgressShown);
  if (!rowsHeld_.empty()) {
    const Nanos rows = dueAfter(rowsShownAt_, Timer::RowsShown);
    if (!due || rows < *due) due = rows;
  }
  return due;
}

void Display::flushDue() {
  if (!clock_.on()) return;
  const Nanos now = clock_.now();
  if (!rowsHeld_.empty() && now >= dueAfter(rowsShownAt_, Timer::RowsShown)) showHeldRows();
  if (progressHeld_ && now >= dueAfter(progressShownAt_, Timer::ProgressShown)) showHeldProgress();
}

void Display::flushAll() {
  showHeldRows();
  showHeldProgress();
}

void Display::clockGone() {
  if (windows_.main) {
    flushAll();
  } else {
    rowsHeld_.clear();
    progressHeld_.reset();
  }
}

void Display::reset() {
  progressShownAt_.reset();
  rowsShownAt_.reset();
  progressHeld_.reset();
  rowsHeld_.clear();
}

void Display::showHeldRows() {
  if (rowsHeld_.empty()) return;
  if (clock_.on()) rowsShownAt_ = clock_.now();
  const std::vector<LoggedRecord> rows = std::move(rowsHeld_);
  rowsHeld_.clear();
  if (DataListView* list = windows_.list()) list->addRecords(rows);
}

void Display::showHeldProgress() {
  if (!progressHeld_) return;
  if (clock_.on()) progressShownAt_ = clock_.now();
  const std::string text = std::move(*progressHeld_);
  showMemoryMessage(text);
}

}  // namespace vkz
