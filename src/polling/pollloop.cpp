// The poll engine's face: its parts made and reset, pause and resume, the
// receive step and the receive ticks run on the clock, the next wake-up,
// and the routes between the parts.
#include "polling/pollloop.h"

#include <ctime>

#include "base/handlerstep.h"
#include "polling/polllog.h"

namespace vkz {
namespace {

DateTime localTime() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

PollLoop::PollLoop(PollRecords records) : r_(records), clock_(localTime) {}

void PollLoop::reset() {
  windows = PollWindows{};
  clock_ = localTime;
  running_ = true;
  outcomes_.reset();
  identification_.reset();
  waits_.reset();
  relink_.reset();
  receiveClock_.reset();
  display_.reset();
  receive_.reset();
  memoryList_.reset();
  download_.reset();
}

void PollLoop::setClock(std::function<DateTime()> clock) {
  clock_ = clock ? std::move(clock) : localTime;
}

void PollLoop::mainWindowLoaded() {
  waits_.end(WaitKind::TimerWrite);
  identification_.mainWindowLoaded();
}

PortResult PollLoop::eraseMemory() {
  const Outcomes::Step at(outcomes_);
  if (download_.running()) {
    logPoll(LogLevel::Info, [] { return "memory erase refused: a download runs"; });
    return {PortStatus::Busy, eraseDuringDownloadText()};
  }
  return waits_.eraseMemory();
}

void PollLoop::flushUnlessAwaited() {
  // The meter owes an answer to an exchange in flight: a download, or the
  // wait of the memory list, a write, the erase or the memory size.
  bool awaited = download_.running();
  for (std::size_t i = 0; i < kWaitKinds; ++i) awaited = awaited || waits_.pending(static_cast<WaitKind>(i));
  if (awaited) {
    logPoll(LogLevel::Info, [] { return "port not flushed: an answer of the meter is on its way"; });
    return;
  }
  FlushCurrentPort(r_.line());
}

// ---- pause and resume --------------------------------------------------------

void PollLoop::StopPanelTimers() {
  if (running_) logPoll(LogLevel::Info, [] { return "polling paused"; });
  // The receive ticks up to now ran while polling did; a wait that the
  // caller starts next counts from here.
  advance();
  running_ = false;
  if (PollView* v = windows.main) v->pollingSwitched(false);
  schedule();
}

void PollLoop::StartPanelTimers() {
  if (!running_) logPoll(LogLevel::Info, [] { return "polling resumed"; });
  running_ = true;
  if (PollView* v = windows.main) v->pollingSwitched(true);
  schedule();
}

PollPause::PollPause(PollLoop& poll) : poll_(poll) {
  poll_.outcomes_.pauseBegan();
  poll_.StopPanelTimers();
}

PollPause::~PollPause() {
  // The receive ticks that passed while the program held polling paused
  // (a dialog open with nothing awaited, so no tick was asked for) run
  // before the pause ends: as paused ticks, they count no silence.
  if (poll_.outcomes_.pauses() == 1) poll_.advance();
  poll_.outcomes_.pauseEnded();
  if (poll_.outcomes_.pauses() > 0) return;
  // The silence of a paused meter was not counted; the link is judged
  // again from here.
  poll_.waits_.judgeAfresh();
  step([&] { poll_.StartPanelTimers(); });
}

// ---- the receive step and the receive clock -----------------------------------------

void PollLoop::bytesArrived() {
  if (receive_.busy()) {
    receive_.arrivedMeanwhile();
    return;
  }
  wake();
}

void PollLoop::receiveTimer() {
  // A stretch under way asks for the next wake-up when it ends.
  if (!receiveClock_.on() || receive_.busy()) return;
  wake();
}

void PollLoop::wake() {
  const Outcomes::Step at(outcomes_);
  // The ticks that passed before now count as silence: bytes read now come
  // after them.
  advance();
  receive();
  display_.flushDue();
  schedule();
}

void PollLoop::receive() {
  const std::chrono::nanoseconds began =
      receiveClock_.on() ? receiveClock_.now() : std::chrono::nanoseconds{};
  receive_.beginStretch();
  if (receive_.read()) receive_.settle(download_.receivingBlocks());
  endStretch(began);
}

void PollLoop::setMonotonicClock(MonotonicClock clock) {
  receiveClock_.install(std::move(clock));
  receive_.clockChanged();
  if (receiveClock_.on())
    schedule();
  else
    display_.clockGone();
}

void PollLoop::advance() {
  if (!receiveClock_.on() || receive_.busy()) return;
  const std::int64_t due = receiveClock_.dueTick();
  if (due <= receiveClock_.ticksDone()) return;
  const Outcomes::Step at(outcomes_);
  const std::chrono::nanoseconds began = receiveClock_.now();
  receive_.beginStretch();
  try {
    while (receiveClock_.ticksDone() < due) {
      receiveClock_.tickRun();
      receiveTick();
    }
  } catch (...) {
    logCaught(LogArea::Poll);
    StartPanelTimers();
  }
  endStretch(began);
}

void PollLoop::endStretch(std::chrono::nanoseconds began) {
  const bool again = receive_.endStretch();
  receiveClock_.stretchEnded(began);
  // Bytes that arrived meanwhile are taken now; this also wakes the read
  // notifier again.
  if (again) bytesArrived();
}

// ---- the outcomes ----------------------------------------------------------------

std::optional<Outcome> PollLoop::nextOutcome() {
  return outcomes_.next();
}

// The next wake-up: the next receive tick at which a wait or the link
// watchdog acts (a port open but not watched is read at every tick), the
// rest of a frame partly in, what the display holds back.
void PollLoop::schedule() {
  if (!receiveClock_.on() || receive_.busy()) return;
  PollView* v = windows.main;
  if (!v) return;
  const std::int64_t done = receiveClock_.ticksDone();
  std::int64_t tick = -1;
  const auto consider = [&](std::int64_t t) {
    if (t >= 0 && (tick < 0 || t < tick)) tick = t;
  };
  consider(waits_.nextTick(done));
  consider(waits_.nextWatchTick(done, routes_.linkLine()));
  if (receive_.readsEveryTick()) consider(done + 1);
  std::optional<std::chrono::nanoseconds> moment = receive_.readDue();
  if (const auto shown = display_.due(); shown && (!moment || *shown < *moment)) moment = shown;
  v->scheduleReceive(receiveClock_.wakeIn(tick, moment));
}

// ---- the routes ------------------------------------------------------------------

void PollLoop::Routes::pausePolling() {
  face_.StopPanelTimers();
}

void PollLoop::Routes::resumePolling() {
  face_.StartPanelTimers();
}

void PollLoop::Routes::catchUp() {
  face_.advance();
}

// Never inside a receive step under way (the poll tick waits for its end):
// one stretch of decoding at a time.
void PollLoop::Routes::handleArrived() {
  face_.bytesArrived();
}

void PollLoop::Routes::report(const std::string& text, MessageIcon icon) {
  face_.outcomes_.add({text, icon});
}

void PollLoop::Routes::handlerFailed() {
  face_.StartPanelTimers();
}

// One frame cut into the current entry's parser record: an identification
// reply sets the model text (a changed model rebuilds the command tree),
// and every frame goes to the decoder once the model is a supported one.
void PollLoop::Routes::frameCut() {
  const PortEntry* e = CurrentEntry(face_.r_.link);
  if (!e) return;
  face_.identification_.frameCut(e->PortReply);
  if (isSupportedModel(face_.r_.polling.MeterModel)) face_.decoder_.decode();
}

// The port's device has gone: the port is closed until it is back, and
// the link is lost now, not once the watchdog has counted the silence.
void PollLoop::Routes::portGone() {
  if (!face_.relink_.closeLostPort()) return;
  face_.receive_.forgetFailed();
  face_.waits_.linkGone();
}

bool PollLoop::Routes::holdLonger() const {
  // The line thread answers the meter whatever the window does.
  return !face_.receive_.lineThread() && face_.download_.blockAwaited() && !face_.receive_.roomToPaint();
}

// The bytes the watchdog sees at a tick: none from a port closed because
// its device has gone (the bytes it left are no live line).
Waits::Line PollLoop::Routes::linkLine() const {
  const bool lost = face_.relink_.awaiting();
  return {lost ? 0 : face_.receive_.bytesSeen(), !lost && face_.receive_.buffered(),
          face_.outcomes_.pauses() > 0, face_.running_};
}

}  // namespace vkz
