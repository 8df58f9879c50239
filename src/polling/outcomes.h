// What the poll engine has to tell the user, and when the main window may
// tell it.
//
// The engine never shows a box: a write confirmed or not, a wait run out,
// the memory list's end, a download stopped is an outcome, queued in the
// order it came. A box is a window with an event loop of its own; shown
// inside the engine's step it would hold the step (and the line) for as
// long as the user leaves it up. So the main window is told that outcomes
// wait (PollView::outcomesWaiting) only once the engine is no longer at
// work: no step of it under way and no pause the program holds.
//
// A step is everything the engine does in one go: a stretch of decoding or
// of receive ticks, the poll tick, an exchange a window started through the
// engine. Nothing inside a step turns the event loop: every request written
// meanwhile goes out without a turn (ComPortAPI::QuietWrites), and the port
// is read without one, so no timer, queued call or window (a report's end,
// a prompt) runs inside it. A meter's answer to a request written in a step
// is read once the step has returned, when the read notifier or the
// receive timer wakes the engine.
#pragma once
#include <deque>
#include <optional>

#include "link/comportapi.h"
#include "polling/engine.h"

namespace vkz {

class Outcomes {
 public:
  // A step of the engine is under way while one lives; steps may nest.
  // When the last ends, outcomes waiting are the main window's to show.
  class Step {
   public:
    explicit Step(Outcomes& outcomes) : outcomes_(outcomes), quiet_(outcomes.api_) { ++outcomes_.steps_; }
    ~Step() {
      --outcomes_.steps_;
      outcomes_.tell();
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    Outcomes& outcomes_;
    ComPortAPI::QuietWrites quiet_;
  };

  Outcomes(const PollWindows& windows, ComPortAPI& api) : windows_(windows), api_(api) {}

  // An outcome for the user, queued; without a main window nothing is
  // shown, and nothing is kept for later.
  void add(const Outcome& o);
  // The oldest outcome not yet taken; none while the engine is at work or
  // when none waits.
  std::optional<Outcome> next();
  // Whether a step of the engine is under way.
  bool inStep() const { return steps_ > 0; }

  // The program holds polling paused (a PollPause) from pauseBegan() to
  // pauseEnded(); outcomes wait until no such pause is left.
  void pauseBegan() { ++pauses_; }
  void pauseEnded();
  int pauses() const { return pauses_; }

  void reset();

 private:
  bool atWork() const { return steps_ > 0 || pauses_ > 0; }
  // Tells the main window when outcomes wait and the engine is no longer
  // at work.
  void tell();

  const PollWindows& windows_;
  ComPortAPI& api_;
  std::deque<Outcome> queue_;  // reported, not yet taken by the main window
  int steps_ = 0;              // steps under way
  int pauses_ = 0;             // PollPause objects alive
};

}  // namespace vkz
