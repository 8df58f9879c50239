// What the parts of the poll engine share: the program-wide records they
// work on, the windows installed at start-up, and the hooks through which
// a part tells the engine's face what it needs of the engine as a whole
// (polling paused or resumed, the receive ticks caught up, what arrived
// handled, an outcome for the user). A part never holds the face; the face
// gives each part what it needs at construction.
#pragma once
#include <functional>
#include <string>

#include "link/comportapi.h"
#include "link/porttable.h"
#include "link/settingblocks.h"
#include "polling/measurement.h"
#include "polling/pollstate.h"
#include "polling/pollview.h"
#include "polling/readbackviews.h"
#include "shell/flags.h"
#include "shell/uitext.h"

namespace vkz {

// The program-wide records the engine works on.
struct PollRecords {
  LinkState& link;
  ComPortAPI& PortApi;
  PollingState& polling;
  MeasurementData& measurement;
  SettingsRecords& records;
  MeterClock& LastMeterClock;
  WindowFlags& flags;
  ShellState& shell;
  const UiText& texts;

  // The line the requests go out on.
  MeterLine line() const { return {link, PortApi}; }
};

// The windows installed at start-up.
struct PollWindows {
  PollView* main = nullptr;                 // the main window
  std::function<DataListView*()> dataList;  // loads the data list window on demand
  ReadbackWindows readbacks;                // the setting windows

  // Status bar panel `panel`, in the main window if there is one.
  void show(int panel, const std::string& text) const {
    if (main) main->setStatusText(panel, text);
  }
  // The data list window; referring to it loads it again if the user closed it.
  DataListView* list() const { return dataList ? dataList() : nullptr; }
};

// What a part needs of the engine as a whole; the face implements it.
class EngineHooks {
 public:
  // Polling paused for an exchange whose answer resumes it, and resumed.
  virtual void pausePolling() = 0;
  virtual void resumePolling() = 0;
  // The receive ticks that have passed run now: a request about to go out
  // is counted from now, as its answer will be.
  virtual void catchUp() = 0;
  // What has arrived on the line is handled now (once the receive step
  // under way has ended, when one is).
  virtual void handleArrived() = 0;
  // An outcome for the user: queued, and shown by the main window once the
  // engine's step has returned (PollView::outcomesWaiting), so no box is
  // ever up inside the receive step or the poll tick.
  virtual void report(const std::string& text, MessageIcon icon) = 0;

 protected:
  ~EngineHooks() = default;
};

}  // namespace vkz
