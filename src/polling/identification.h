// The identification of the linked meter: the model text of each
// identification reply (the poll tick asks for it), the command tree
// rebuilt when it changes, and the debounce that lists a supported meter
// once its text has stood for the Identification row of the table of
// timers, once per port entry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "link/porttable.h"
#include "polling/engine.h"

namespace vkz {

class Identification {
 public:
  Identification(PollingState& polling, LinkState& link, const PollWindows& windows)
      : polling_(polling), link_(link), windows_(windows) {}

  // The poll tick's step for the current port's entry `e`.
  void pollTick(PortEntry& e);
  // A frame cut into the current entry's parser record: an identification
  // reply sets the model text, and a changed model rebuilds the command
  // tree.
  void frameCut(const ReplyFrame& f);
  // The payload of the last model reply.
  const std::vector<std::uint8_t>& modelReply() const { return modelPayload_; }
  // The start of the main window's load: a meter is identified from here
  // on, its poll ticks counted from none. Its end: no model change left.
  void mainWindowLoading() { ticks_ = 0; }
  void mainWindowLoaded() { modelChanged_ = false; }
  void reset();

 private:
  PollingState& polling_;
  LinkState& link_;
  const PollWindows& windows_;
  // Consecutive poll ticks that saw the same model text, and the text the
  // last one saw.
  std::int16_t ticks_ = 0;
  std::string lastTickModel_;
  bool modelChanged_ = false;  // model text changed (or came empty): rebuild the command tree
  std::vector<std::uint8_t> modelPayload_;
};

}  // namespace vkz
