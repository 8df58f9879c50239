// The poll engine: the polling loop that keeps the program talking to the
// linked meter, the reply decoder and the downloads from the meter's
// memory. It runs on the main window's timers, but owns none of them: the
// window calls tick1() on every poll tick (Timer1, 200 ms), bytesArrived()
// when its read notifier sees bytes on the port the engine watches, and
// receiveTimer() when the receive timer (Timer3) it was asked to set runs
// out; the engine tells the window what to show through PollView
// (pollview.h) and the setting windows what the meter holds through the
// read-back interfaces (readbackviews.h).
//
// PollLoop is the face of a few parts, each owning its state behind a
// narrow interface (docs/architecture.md, "The poll engine"):
//   receiveclock.h    the receive ticks counted from the monotonic clock,
//                     the held-up rule, the next wake-up;
//   receivepath.h     the watched descriptor, the port read, frames cut and
//                     numbered, the plan of the next read, the line thread;
//   identification.h  the model text and the identification debounce;
//   decoder.h         the reply decoder's dispatch and the settings
//                     read-backs;
//   pollwaits.h       the waits of the awaited exchanges and the link
//                     watchdog, and the replies that end them;
//   memorylist.h      the memory list;
//   download.h        one measurement: header, blocks, re-sends, the line
//                     thread's judge;
//   relink.h          a port whose device went away;
//   display.h         what a download shows, held back while the meter sends;
//   outcomes.h        what the engine tells the user, and the steps and
//                     pauses it waits for.
// Every timer of theirs is one row of the table of timers (link/timers.h).
// Frames run: line -> receive path -> identification and decoder ->
// download, memory list, waits -> display -> windows; while a download
// runs, its line thread cuts each frame first and takes a block reply
// through the download's step on its own copy (download.h), and the
// receive path gets the frames after it. The face routes: frames from the
// receive path to the identification and the decoder, receive ticks to the
// waits and the watchdog, what each wait's row brings to the part whose
// exchange it is; a part tells the face what it needs of the engine as a
// whole through the hooks the face gives it (engine.h), and the download
// also drives the receive path's line thread (LineControl) and has what
// arrived handled from its poll tick, never inside a receive step.
//
// The engine owns every exchange whose answer it awaits: windows start the
// exchanges (writeTimers, eraseMemory, askMemorySize, askMemoryList,
// writeAwaited, RequestRecordHeader) and ask about them (erasePending, ...);
// the engine's state is its own. An action of the program that must not
// be interleaved with polling holds a PollPause; an exchange whose answer
// resumes polling pauses it itself. The receive tick, the waits and the
// watchdog run on while polling is paused; a pause the program holds is no
// lost link.
//
// The engine never shows a box itself: what it has to tell the user (a
// write confirmed or not, a wait run out, a download stopped) is an
// outcome, queued in the order it came, and the main window is told once
// the engine's step has returned (PollView::outcomesWaiting) and takes them
// with nextOutcome(). No step of the engine turns the event loop (its
// reads and writes go out without a turn, outcomes.h), so no other window
// comes up inside one either. Whatever box is up then, and for however
// long, the engine goes on reading the line, counting its waits and running
// its downloads in the box's own event loop.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/trtext.h"
#include "link/timers.h"
#include "polling/decoder.h"
#include "polling/display.h"
#include "polling/download.h"
#include "polling/engine.h"
#include "polling/identification.h"
#include "polling/memorylist.h"
#include "polling/outcomes.h"
#include "polling/pollwaits.h"
#include "polling/receiveclock.h"
#include "polling/receivepath.h"
#include "polling/relink.h"
#include "polling/textforms.h"
#include "polling/waits.h"

namespace vkz {

class PollLoop;

// The refusal of an erase asked while a measurement is being downloaded:
// the erase would take the records not yet downloaded with it.
inline std::string eraseDuringDownloadText() {
  return trText("Erase",
                "A measurement is being downloaded from the meter: its memory is not cleared while the "
                "download runs. Let the download end, or stop it, then clear the memory.");
}

// Polling paused by the program for as long as the object lives: resumed on
// every way out of the scope. The link watchdog does not count the silence
// of a paused meter meanwhile; it judges the link again from the resume.
class PollPause {
 public:
  explicit PollPause(PollLoop& poll);
  ~PollPause();
  PollPause(const PollPause&) = delete;
  PollPause& operator=(const PollPause&) = delete;

 private:
  PollLoop& poll_;
};

class PollLoop {
 public:
  // The rows of the table of timers windows and tests count with.
  static constexpr std::chrono::milliseconds kReceiveTick = vkz::kReceiveTick;
  static constexpr std::chrono::milliseconds kPollTick = vkz::kPollTick;
  static constexpr std::int32_t kEraseWaitTicks = timerRule(Timer::Erase).runsOut;
  static constexpr std::int32_t kTimerWaitTicks = timerRule(Timer::TimerWrite).runsOut;
  static constexpr std::int32_t kSettingWaitTicks = timerRule(Timer::SettingWrite).runsOut;
  static constexpr std::int32_t kListAskEvery = vkz::kListAskEvery;
  static constexpr std::int32_t kListAskUntil = vkz::kListAskUntil;
  static constexpr std::int32_t kListWaitTicks = vkz::kListWaitTicks;
  // The bounds of the downloads and the memory list.
  static constexpr int kMaxResends = Download::kMaxResends;

  explicit PollLoop(PollRecords records);
  PollLoop(const PollLoop&) = delete;
  PollLoop& operator=(const PollLoop&) = delete;

  PollWindows windows;

  // --- the ticks ------------------------------------------------------------
  void tick1();         // the poll tick (Timer1_Timer)
  void bytesArrived();  // bytes wait on the watched port

  // --- the receive clock -----------------------------------------------------
  // Counts the receive ticks from `clock` (monotonic, from any origin) and
  // asks the main window to wake the engine when something falls due
  // (PollView::scheduleReceive); nullptr: no receive ticks are counted,
  // every byte is read as it arrives and every text and row is shown at
  // once.
  using MonotonicClock = std::function<std::chrono::nanoseconds()>;
  void setMonotonicClock(MonotonicClock clock);
  // The receive timer the engine asked for has run out: the receive ticks
  // that have passed, the port read, a held-back progress text.
  void receiveTimer();

  // --- pause and resume -----------------------------------------------------
  // Pauses polling (the main window runs no poll tick meanwhile, and the
  // poll timer's companion stops) for an exchange whose answer resumes it (the decoder), or the link
  // watchdog when the answer never comes; the receive tick runs on. A pause the program
  // ends itself is a PollPause.
  void StopPanelTimers();
  // Resumes polling.
  void StartPanelTimers();
  // Whether polling runs (it does from the start).
  bool running() const { return running_; }

  // --- the exchanges the engine awaits ----------------------------------------
  // The timer settings' three frames, each after the acknowledgement of the
  // one before: pauses polling and sends the first; the last
  // acknowledgement, a refusal or kTimerWaitTicks without one ends the wait
  // and resumes polling. A frame that did not go out: no wait, polling
  // resumes.
  PortResult writeTimers(const TimerSetting& timers) {
    const Outcomes::Step at(outcomes_);
    return waits_.writeTimers(timers);
  }
  // A single setting write sent by `send` (a request builder's write,
  // frames.h): the acknowledgement that carries its request's code is
  // awaited for kSettingWaitTicks, then the user is told the meter did not
  // confirm it. Nothing awaited when nothing went out.
  PortResult writeAwaited(const std::function<PortResult()>& send) {
    const Outcomes::Step at(outcomes_);
    return waits_.writeAwaited(send);
  }
  // The memory erase: the meter's "erased" reply is awaited for
  // kEraseWaitTicks; meanwhile the openers refuse. Refused while a download
  // runs (PortStatus::Busy, eraseDuringDownloadText()): the records not yet
  // downloaded would go with the erase.
  PortResult eraseMemory();
  // The Memory action's first request: pauses polling and asks for the
  // memory size, awaited until after the memory list. Not sent: polling
  // resumes.
  PortResult askMemorySize() {
    const Outcomes::Step at(outcomes_);
    return waits_.askMemorySize();
  }
  // The end of the Memory action: counts from 0 and asks for the first
  // entry of the memory list.
  void askMemoryList() {
    const Outcomes::Step at(outcomes_);
    memoryList_.ask();
  }
  // The start of the main window's load: a meter is identified from here
  // on, its poll ticks counted from none.
  void mainWindowLoading() { identification_.mainWindowLoading(); }
  // The end of the main window's load: no timer write awaited, no model
  // change left.
  void mainWindowLoaded();

  // What windows may ask: whether the exchange of a wait (the memory list,
  // the timer write, the erase, a single setting write, the memory size)
  // awaits the meter's answer, and whether the link is lost.
  bool pending(WaitKind k) const { return waits_.pending(k); }
  bool linkLost() const { return waits_.linkLost(); }
  // A measurement's header or its logged records are being downloaded.
  bool downloadRunning() const { return download_.running(); }
  // A data-block request is outstanding (the poll tick re-sends it), and
  // the number of the block asked for last.
  bool blockAwaited() const { return download_.blockAwaited(); }
  std::int64_t blockNo() const { return download_.blockNo(); }

  // Watches the current port's descriptor for arriving bytes (a newly linked
  // or chosen port); a descriptor whose device has gone is not watched again
  // until it answers a read.
  void watchCurrentPort() { receive_.watchCurrentPort(); }
  // The LCD openers' flush: what the current port holds is discarded, so
  // stale bytes are not taken for the start of their answer; not while an
  // answer is awaited: the bytes on their way then belong to it, and
  // cutting them loses it and the window's answer behind it.
  void flushUnlessAwaited();

  // The port whose device went away and that waits for it: its number, the
  // device it was linked by and what is there now; none when no port waits.
  std::optional<AwaitedPort> awaitedPort() const { return relink_.awaitedPort(); }
  // The user asks for the port that waits for its device (the port
  // window's OK on it): it opens again on the device it was linked by when
  // that device is back, as the poll tick opens it, and goes on waiting
  // otherwise. What became of it.
  RelinkOutcome relinkAwaitedPort();

  // --- the downloads ----------------------------------------------------------
  // Ends a running download: later block replies are dropped, and so are
  // the rows of records not yet shown (they belong to a measurement the
  // window no longer holds).
  void CancelDownload() {
    const Outcomes::Step at(outcomes_);
    download_.cancel();
  }
  // The user ends the running download and keeps what came: the records
  // that arrived are shown first (rows and progress held back for the
  // display included), then the download is cancelled; the measurement
  // keeps the records it stored, and the data list window is told how many
  // (DataListView::downloadStopped).
  void EndDownload() {
    const Outcomes::Step at(outcomes_);
    download_.end();
  }
  // Asks for the header of stored measurement `entryNo` (the memory-list
  // click); its records follow block by block.
  void RequestRecordHeader(int entryNo) {
    const Outcomes::Step at(outcomes_);
    download_.request(entryNo);
  }

  // --- the outcomes ------------------------------------------------------------
  // The oldest outcome not yet taken; none while the engine is at work (in
  // a step of its own, or while the program holds polling paused: it tells
  // the main window again when that is over), or when none waits.
  std::optional<Outcome> nextOutcome();
  // Whether a step of the engine is under way (a stretch of decoding or of
  // receive ticks, the poll tick, an exchange a window started): nothing
  // runs inside one but the engine and the windows it calls itself.
  bool inStep() const { return outcomes_.inStep(); }

  // The PC clock of the status bar and the clock window; local time unless
  // set (tests).
  void setClock(std::function<DateTime()> clock);

  // Back to the start: polling runs, no window installed, no tick under way.
  void reset();

 private:
  // The hooks the face gives its parts, and the routes between them.
  class Routes final : public EngineHooks, public ReceivePath::Sink, public Display::Pace {
   public:
    explicit Routes(PollLoop& face) : face_(face) {}
    void pausePolling() override;
    void resumePolling() override;
    void catchUp() override;
    void handleArrived() override;
    void report(const std::string& text, MessageIcon icon) override;
    void frameCut() override;
    void portGone() override;
    void handlerFailed() override;
    bool holdLonger() const override;
    // What the link watchdog sees of the line now.
    Waits::Line linkLine() const;

   private:
    PollLoop& face_;
  };

  // One receive tick: every wait and the link watchdog.
  void receiveTick();
  // Runs the receive ticks that have passed since the last one run.
  void advance();
  // A wake-up from the read notifier or the receive timer: the receive
  // ticks that have passed, the port read, what is due to be shown, and the
  // next wake-up asked for.
  void wake();
  // Reads the current port, then cuts and handles every complete frame.
  void receive();
  // The end of a stretch in which frames were decoded or ticks counted.
  void endStretch(std::chrono::nanoseconds began);
  // Asks the main window for the next wake-up.
  void schedule();

  friend class PollPause;

  PollRecords r_;
  std::function<DateTime()> clock_;
  bool running_ = true;

  Routes routes_{*this};
  Outcomes outcomes_{windows, r_.PortApi};
  ReceiveClock receiveClock_;
  Display display_{receiveClock_, windows, routes_};
  ReceivePath receive_{r_.link, r_.PortApi, windows, receiveClock_, routes_};
  Waits waits_{r_, windows, routes_};
  Relink relink_{r_.link, r_.PortApi};
  Identification identification_{r_.polling, r_.link, windows};
  Download download_{r_, windows, routes_, receive_, display_, identification_, receiveClock_};
  MemoryList memoryList_{r_, windows, routes_, waits_, display_, download_};
  ReplyDecoder decoder_{r_, windows, waits_, memoryList_, download_};
};

}  // namespace vkz
