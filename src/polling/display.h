// What a download and the memory list show: the memory panel's progress
// text and the data list window's record rows, held back while the meter
// sends so the windows repaint a few times a second instead of at every
// reply, and shown while a reply has most of its way still to go. Progress
// texts change at most every ProgressShown, rows come every RowsShown, and
// either waits at most HeldLongest while the next block is late (the rows
// of the table of timers). Without a clock every text and row is shown at
// once.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/timers.h"
#include "polling/blocks.h"
#include "polling/engine.h"
#include "polling/receiveclock.h"

namespace vkz {

class Display {
 public:
  using Nanos = std::chrono::nanoseconds;

  // Whether what is held back may wait up to HeldLongest: a block is late
  // and no reply is on its way with room to paint meanwhile. The face
  // answers it from the receive path and the download.
  class Pace {
   public:
    virtual bool holdLonger() const = 0;

   protected:
    ~Pace() = default;
  };

  Display(const ReceiveClock& clock, const PollWindows& windows, const Pace& pace)
      : clock_(clock), windows_(windows), pace_(pace) {}

  // The memory panel's message, at once (no progress held back is shown
  // after it).
  void showMemoryMessage(const std::string& text);
  // A progress text, and record rows for the data list window: shown at
  // once, or held back until their span has passed since the last show.
  void showProgress(const std::string& text);
  void showRecords(const std::vector<LoggedRecord>& records);
  // The rows of the records from `index` on are no longer the download's:
  // neither those held back nor those the window shows.
  void dropRowsFrom(std::int64_t index);
  // Rows held back belong to a download that ended: they go.
  void dropHeldRows() { rowsHeld_.clear(); }
  // The next rows come a row span from now (the header came).
  void rowsShownNow();
  // When what was held back is next to be shown, if anything is.
  std::optional<Nanos> due() const;
  // Shows what was held back whose time has come; everything held back.
  void flushDue();
  void flushAll();
  // The clock has gone: what was held back is shown at once, or dropped
  // when the main window is going away too.
  void clockGone();
  void reset();

 private:
  Nanos dueAfter(std::optional<Nanos> shownAt, Timer span) const;
  void showHeldRows();
  void showHeldProgress();

  const ReceiveClock& clock_;
  const PollWindows& windows_;
  const Pace& pace_;
  std::optional<Nanos> progressShownAt_, rowsShownAt_;  // when progress and rows were last shown
  std::optional<std::string> progressHeld_;
  std::vector<LoggedRecord> rowsHeld_;
};

}  // namespace vkz
