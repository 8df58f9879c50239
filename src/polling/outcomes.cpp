/*
 * Queues outcomes for the user in arrival order. The main window is told they wait only when no
 * engine step or held pause remains; each ending step or pause tells it again.
 */
#include "polling/outcomes.h"

#include "polling/polllog.h"

namespace vkz {

void Outcomes::add(const Outcome& o) {
  if (!windows_.main) return;
  logPoll(LogLevel::Info, [&] { return "outcome for the user: " + o.text; });
  queue_.push_back(o);
  tell();
}

std::optional<Outcome> Outcomes::next() {
  if (atWork() || queue_.empty()) return std::nullopt;
  Outcome o = std::move(queue_.front());
  queue_.pop_front();
  return o;
}

void Outcomes::pauseEnded() {
  // Guarded so an unmatched end never takes the count below zero.
  if (pauses_ > 0) --pauses_;
  tell();
}

void Outcomes::tell() {
  if (atWork() || queue_.empty()) return;
  if (PollView* v = windows_.main) v->outcomesWaiting();
}

void Outcomes::reset() {
  queue_.clear();
  steps_ = 0;
  pauses_ = 0;
}

}  // namespace vkz
