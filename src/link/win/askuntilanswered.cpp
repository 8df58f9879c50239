#include "link/win/askuntilanswered.h"

#include <string>

#include "base/log.h"
#include "link/win/waitseconds.h"

namespace vkz {

bool askUntilAnswered(std::uint8_t code, const std::function<PortResult()>& request,
                      const std::function<ReadState()>& state, double wait) {
  // Where the answer stands is asked afresh at every step: the event loop
  // turns during the waits, and the user may close the window or open
  // another.
  for (int ask = 1;; ++ask) {
    if (state() != ReadState::Awaited) return true;
    if (ask > kReadAsks) return false;
    if (ask > 1)
      logLazy(LogArea::Ui, LogLevel::Info, [&] {
        return "setting read " + std::to_string(code) + " unanswered, asked again (ask " +
               std::to_string(ask) + ")";
      });
    // A request that did not go out is logged (vkz.link says why); the
    // window then stays unread and the user is told.
    if (!request())
      logWrite(LogArea::Ui, LogLevel::Warning, "setting read request " + std::to_string(code) + " not sent");
    WaitSeconds(ask == 1 ? wait : kReadAgainSeconds);
  }
}

}  // namespace vkz
