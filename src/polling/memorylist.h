// The memory list as the reply decoder runs it: the list of stored
// measurements into the memory panel, entry by entry, walked again for
// entries whose replies were lost, and its wait's steps (asked again, ended
// by the closed panel, run out).
//
// The memory list numbers its entries and gives their count in every
// entry reply, so a lost reply shows as a gap; an end of the list that says
// the meter holds entries when none came is a gap too. The list is walked
// again for the entries missing, and a list that stays incomplete is
// reported so.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "polling/display.h"
#include "polling/download.h"
#include "polling/engine.h"
#include "polling/memlist.h"
#include "polling/payload.h"
#include "polling/pollwaits.h"

namespace vkz {

class MemoryList {
 public:
  // The memory list is walked again at most this many times for entries
  // whose replies did not come.
  static constexpr int kMaxListWalks = 2;

  MemoryList(const PollRecords& records, const PollWindows& windows, EngineHooks& hooks, Waits& waits,
             Display& display, const Download& download)
      : r_(records),
        windows_(windows),
        hooks_(hooks),
        waits_(waits),
        display_(display),
        download_(download) {}

  // The end of the Memory action: counts from 0 and asks for the first
  // entry of the list.
  void ask();
  // The list wait's step: the next entry asked for again while the panel is
  // shown; the user closed it, the wait ends quietly.
  void askAgain();
  // What the list wait says when it runs out: the entries that came tell
  // which ones did not, and a list with gaps says so.
  std::string ranOutText() const;
  // Replies 0x0C (first entry) and 0x0D (further entries), and 0xFF (the
  // end of the list).
  void entryReply(std::uint8_t code, Payload p);
  void endReply(Payload p);
  void reset() { list_ = {}; }

 private:
  void restartWalk();
  // Whether the list has gaps, and "Memory list incomplete: ..." for them.
  bool incomplete() const;
  std::string incompleteText() const;

  struct List {
    std::map<int, MemoryListEntry> listed;  // the entries in the memory grid since the list began
    int count = 0;                          // stored measurements, as the last entry reply gave it
    int walks = 0;                          // walks of the list asked again for missing entries
    bool walkAnswered = false;              // an entry reply came since the walk was asked again
    bool reported = false;                  // an end of the list said the meter holds entries
  };

  PollRecords r_;
  const PollWindows& windows_;
  EngineHooks& hooks_;
  Waits& waits_;
  Display& display_;
  const Download& download_;
  List list_;
};

}  // namespace vkz
