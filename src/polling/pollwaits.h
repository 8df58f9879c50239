// The exchanges the poll engine awaits, each with its wait, and the link
// watchdog. A wait is marked before its request goes out (a quick meter's
// answer may be read as soon as the step that wrote it has returned),
// counted in the receive tick, and ended by its answer or its message.
// Each wait and the watchdog is one row of the table of timers
// (link/timers.h); both the counting and the next wake-up read that row.
// What each wait does besides stands in the table of waits (pollwaits.cpp).
//
// The memory list's own steps (its requests, its message when it runs out)
// are the memory list's (memorylist.h): its wait's steps come back to the
// engine as what falls due, and the engine hands them on. The setting
// writes' own (what each write awaits or is still owed, the re-send
// requests) are the setting writes' (settingwrites.h), which start and end
// their two waits here.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/trtext.h"
#include "polling/engine.h"
#include "polling/payload.h"
#include "polling/settingwrites.h"
#include "polling/waits.h"

namespace vkz {

class Waits final : public WriteWaits {
 public:
  // The messages of the engine's own (the meter's texts come from UiText).
  static std::string eraseTimeOutText() {
    return trText(
        "Erase",
        "The meter did not report the end of the memory erase. Check its memory list before you go on.");
  }
  static std::string settingNotConfirmedText() {
    return trText("SetOutcome", "The meter did not confirm the setting. Read it back before you rely on it.");
  }
  static std::string memorySizeMissingText() {
    return trText("MemoryList",
                  "The meter did not report its memory size: Total and Remain Size are not shown.");
  }

  Waits(const PollRecords& records, const PollWindows& windows, EngineHooks& hooks)
      : r_(records), windows_(windows), hooks_(hooks) {}

  // --- the waits -------------------------------------------------------------
  bool pending(WaitKind k) const override { return waits_[waitIndex(k)].pending; }
  // The receive ticks counted on the count wait `k` runs on.
  std::int32_t ticks(WaitKind k) const;
  // Under way, counted from 0.
  void start(WaitKind k) override;
  // Counted from 0 again, under way or not.
  void rewind(WaitKind k) override;
  // Over: counted no more.
  void end(WaitKind k) override;
  // What one receive tick brings wait `k`.
  enum class Due { Nothing, Ask, RunOut };
  Due count(WaitKind k);
  // Wait `k` has run out with `text`: it ends at once, and its message is
  // reported for the main window to show once the receive tick is over. A
  // setting write's answer is owed from then on.
  void runOut(WaitKind k, const std::string& text);
  // What this part's own waits say when they run out (all but the memory
  // list's).
  std::string ranOutText(WaitKind k) const;
  // The next receive tick at which a wait acts, -1 for none.
  std::int64_t nextTick(std::int64_t ticksDone) const;

  // --- the link watchdog ------------------------------------------------------
  // What the line showed at a receive tick: bytes received since the last
  // tick (none from a port closed because its device went), and whether the
  // rest of a frame partly in is on its way.
  struct Line {
    long long bytesSeen = 0;
    bool buffered = false;  // the rest of a frame partly in is on its way
    bool programPaused = false;
    bool running = true;  // polling runs
  };
  // One receive tick of the watchdog; true when it resumes paused polling
  // (the link is lost and nothing else holds polling).
  bool watch(const Line& line);
  std::int64_t nextWatchTick(std::int64_t ticksDone, const Line& line) const;
  bool linkLost() const { return linkLost_; }
  // The port's device has gone: the link is lost now.
  void linkGone();
  // The silence of a paused meter was not counted; the link is judged again
  // from here.
  void judgeAfresh() { idleTicks_ = 0; }

  // --- the exchanges ----------------------------------------------------------
  // The setting writes (settingwrites.h).
  PortResult writeTimers(const TimerSetting& timers) { return writes_.writeTimers(timers); }
  PortResult writeAwaited(const std::function<PortResult()>& send) { return writes_.writeAwaited(send); }
  PortResult eraseMemory();
  PortResult askMemorySize();
  // The memory size wait's step: asked again.
  void askSizeAgain();

  // --- the replies that end or restart them -------------------------------------
  // An acknowledgement ends only the write it answers: the one awaited
  // whose request code it carries. Any other (a late answer to a write
  // given up as not confirmed, or to none awaited) shows nothing and is
  // logged. A re-send request sends again only the write awaited now.
  void writeAckReply(std::uint8_t code, Payload p) { writes_.ackReply(code, p); }
  void resendReply(Payload p) { writes_.resendReply(p); }
  void erasedReply();
  void memorySizeReply(Payload p);

  void reset();

 private:
  struct WaitCount {
    bool pending = false;
    std::int32_t ticks = 0;  // receive ticks counted (of the count it runs on)
  };
  bool counted(WaitKind k) const;
  std::int32_t& countOf(WaitKind k);
  void showLink();

  PollRecords r_;
  const PollWindows& windows_;
  EngineHooks& hooks_;
  std::array<WaitCount, kWaitKinds> waits_{};
  SettingWrites writes_{r_, hooks_, *this};
  bool linkLost_ = false;       // the watchdog's row ran out without two bytes
  std::int16_t idleTicks_ = 0;  // receive ticks in a row without two bytes (stops at 32767)
};

}  // namespace vkz
