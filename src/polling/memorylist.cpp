#include "polling/memorylist.h"

#include "link/frames.h"
#include "polling/polllog.h"

namespace vkz {

void MemoryList::ask() {
  r_.shell.MemListCount = 0;
  list_ = {};
  waits_.start(WaitKind::MemoryList);
  logPoll(LogLevel::Info, [] { return "memory list requested"; });
  logUnsent(CmdReadMemoryListFirst(r_.line()), "memory list request");
}

// The meter walks its list from the first entry again; the entries listed
// stay, those missing are added as they come.
void MemoryList::restartWalk() {
  ++list_.walks;
  list_.walkAnswered = false;
  waits_.start(WaitKind::MemoryList);
  logPoll(LogLevel::Info,
          [&] { return "memory list walked again (walk " + std::to_string(list_.walks) + ")"; });
  logUnsent(CmdReadMemoryListFirst(r_.line()), "memory list request");
}

void MemoryList::askAgain() {
  if (r_.flags.MemoryPanelShown == -1) {
    logPoll(LogLevel::Info, [&] {
      return "memory list entry asked again at wait tick " +
             std::to_string(waits_.ticks(WaitKind::MemoryList) - 1);
    });
    logUnsent(CmdReadMemoryListNext(r_.line()), "memory list request");
  } else {
    waits_.end(WaitKind::MemoryList);
    hooks_.resumePolling();
  }
}

std::string MemoryList::ranOutText() const {
  return incomplete() ? incompleteText() : r_.texts.TxtGetMemoryInformationTimeOutError;
}

// Entries are missing by the count the entry replies gave, or an end of the
// list said the meter holds entries and none came.
bool MemoryList::incomplete() const {
  return !missingListEntries(list_.listed, list_.count).empty() || (list_.listed.empty() && list_.reported);
}

std::string MemoryList::incompleteText() const {
  return memoryListIncompleteText(static_cast<int>(list_.listed.size()), list_.count,
                                  missingListEntries(list_.listed, list_.count));
}

void MemoryList::entryReply(std::uint8_t code, Payload p) {
  const auto e = decodeMemoryListEntry(p);
  if (!e) return;  // too short: the list wait asks again
  ShellState& sh = r_.shell;
  // The first entry starts the list over (the grid keeps its heading
  // only), unless the list is being walked again for missing entries.
  const bool first = code == 0x0C && list_.walks == 0;
  if (first) {
    list_.listed.clear();
    sh.MemListCount = 0;
  }
  list_.walkAnswered = true;
  // The meter answers every list request, and the list wait repeats them: an
  // entry that is already listed is a second answer, not another row. In a
  // walk asked again it is the walk on its way to the entries missing.
  const bool added = list_.listed.emplace(e->entryNo, *e).second;
  if (!added && list_.walks == 0) return;
  list_.count = e->entryCount;
  waits_.rewind(WaitKind::MemoryList);
  if (added) ++sh.MemListCount;
  if (PollView* v = windows_.main) {
    if (added && list_.listed.rbegin()->first == e->entryNo) {
      v->addMemoryListRow(memoryListRowText(sh.MemListCount, *e), sh.MemListCount, first);
    } else if (added) {
      // An entry that was missing: the rows again, in the meter's order.
      std::int32_t row = 0;
      for (const auto& [no, entry] : list_.listed) {
        ++row;
        v->addMemoryListRow(memoryListRowText(row, entry), row, row == 1);
      }
    }
    display_.showProgress(memoryListLoadText(r_.texts.TxtLoad, *e));
  }
  if (memoryListWantsNext(*e)) {
    waits_.start(WaitKind::MemoryList);
    logUnsent(CmdReadMemoryListNext(r_.line()), "memory list request");
  }
}

void MemoryList::endReply(Payload p) {
  const auto end = decodeMemoryListEnd(p);
  if (!end) return;
  // The list wait repeats its request, so the meter may report the end more
  // than once: only an awaited list is ended, once; and a list walked again
  // ends with an end of that walk, not one left from the walk before.
  if (!waits_.pending(WaitKind::MemoryList)) return;
  if (list_.walks > 0 && !list_.walkAnswered) return;
  logPoll(LogLevel::Info, [&] {
    return "memory list ended: " + std::to_string(r_.shell.MemListCount) + " stored measurements";
  });
  const UiText& t = r_.texts;
  if (*end == MemoryListEnd::NoData) {
    // Nothing is stored: the list wait ends here (it would otherwise go on
    // asking and end in its time-out message).
    waits_.end(WaitKind::MemoryList);
    hooks_.report(t.TxtMemoryInfoNoData, MessageIcon::None);
  } else {
    // The end says the meter holds entries: with none listed, every entry
    // reply was lost, a list with gaps like any other.
    list_.reported = true;
    const bool gaps = incomplete();
    if (gaps && list_.walks < kMaxListWalks) {
      // A reply was lost on the way: the meter walks its list again (the
      // list wait goes on meanwhile, polling stays paused).
      restartWalk();
      return;
    }
    waits_.end(WaitKind::MemoryList);
    if (!gaps) {
      // "Load Complete" says the list is whole; beside a data list that
      // holds only part of a measurement it would read as that download's
      // end: the panel goes on with the download's progress, or says where
      // it stopped.
      if (!download_.running())
        display_.showMemoryMessage(download_.stoppedShort().value_or(t.TxtLoadComplete));
      hooks_.report(t.TxtGetMemoryInfoOK, MessageIcon::None);
    } else {
      // Never "OK" for a list with gaps: the user may erase the meter next.
      display_.flushAll();
      hooks_.report(incompleteText(), MessageIcon::Critical);
    }
    // The size is asked again behind the message, whether or not the user
    // has closed its box yet.
    logUnsent(CmdReadMemorySize(r_.line()), "memory size request");
  }
  hooks_.resumePolling();
}

}  // namespace vkz
