// The poll tick (Timer1, 200 ms): the status bar, the clock and model
// requests (no model request while a download runs), the identification of
// a supported meter, the relink of a port whose device came back and the
// download's re-send step. And the receive
// tick (16 ms): every wait and the link watchdog.
#include <cstdio>

#include "base/handlerstep.h"
#include "link/frames.h"
#include "polling/polllog.h"
#include "polling/pollloop.h"

namespace vkz {
namespace {

// The status bar's clock: "2018 / 05 / 23   08:05:56".
std::string statusClockText(const DateTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d / %02d / %02d   %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

}  // namespace

void PollLoop::tick1() {
  // A poll tick that comes inside a step of the engine (called from a
  // window the step runs) waits for the next: the receive path is never
  // entered again from inside itself.
  if (inStep()) return;
  const Outcomes::Step at(outcomes_);
  const DateTime now = clock_();
  step([&] { windows.show(4, statusClockText(now)); });
  step([&] { windows.show(1, r_.polling.MeterModel); });
  bool relinked = false;
  step([&] { relinked = relink_.relinkLostPort() == RelinkOutcome::Opened; });
  step([&] {
    PortEntry* e = CurrentEntry(r_.link);
    windows.show(3, "COM  " + std::to_string(e ? e->PortNo : 0));
  });
  step([&] {
    if (r_.flags.RTCFrmOpen != -1) return;
    if (ClockView* c = windows.readbacks.clock ? windows.readbacks.clock() : nullptr)
      c->showPcTime(dateTimeText(now.year, now.month, now.day, now.hour, now.minute, now.second));
    logUnsent(CmdReadClock(r_.line()), "clock request");
  });
  bool open = false;
  step([&] {
    PortEntry* e = CurrentEntry(r_.link);
    if (!e) return;
    e->PortIsOpen = e->PortNo == 0 ? 0 : r_.PortApi.IsOpen(e->PortNo);
    open = e->PortIsOpen == -1;
  });
  step([&] { receive_.watchCurrentPort(); });
  // A port open again after its device came back: a running download is
  // read on the line thread again.
  if (relinked) step([&] { download_.portBack(); });
  if (open) {
    // While a measurement is downloaded its replies show the meter there:
    // no identification request goes between its blocks.
    if (!download_.running()) step([&] { logUnsent(CmdReadModel(r_.line()), "model request"); });
    step([&] {
      if (PollView* v = windows.main) v->enableMeterActions();
    });
    step([&] {
      if (PortEntry* e = CurrentEntry(r_.link)) identification_.pollTick(*e);
    });
  }
  step([&] { download_.pollTick(relink_.awaiting()); });
  // A wait started or a flag set since the last wake-up is seen here at
  // the latest.
  schedule();
}

RelinkOutcome PollLoop::relinkAwaitedPort() {
  const Outcomes::Step at(outcomes_);
  const RelinkOutcome outcome = relink_.relinkLostPort();
  if (outcome == RelinkOutcome::Opened) {
    receive_.watchCurrentPort();
    download_.portBack();
    schedule();
  }
  return outcome;
}

// One receive tick: every wait and time-out the engine counts, in the order
// of the table, each handed to the part whose exchange it is when its row
// acts; then the link watchdog. The program runs it for every receive tick
// that has passed on the monotonic clock (advance()).
void PollLoop::receiveTick() {
  for (std::size_t i = 0; i < kWaitKinds; ++i) {
    const auto k = static_cast<WaitKind>(i);
    switch (waits_.count(k)) {
      case Waits::Due::Nothing:
        break;
      case Waits::Due::Ask:
        if (k == WaitKind::MemoryList)
          memoryList_.askAgain();
        else
          waits_.askSizeAgain();
        break;
      case Waits::Due::RunOut:
        waits_.runOut(k, k == WaitKind::MemoryList ? memoryList_.ranOutText() : waits_.ranOutText(k));
        break;
    }
  }
  const Waits::Line line = routes_.linkLine();
  receive_.tickCounted();
  if (waits_.watch(line)) StartPanelTimers();
}

}  // namespace vkz
