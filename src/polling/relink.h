// A port whose device went away (an adapter pulled out, the far end of a
// pseudo-terminal gone): closed, so nothing is written to a dead port, and
// opened again in its own entry of the port table when the device it was
// opened from is back, until the user links another port. The user's OK on
// that port (the port window) asks the same, on the same device: never on
// what the port's name maps to meanwhile. The device that
// comes back must be the one that went: another device that takes its name
// (another adapter plugged in as /dev/ttyUSB0) is not opened, as far as the
// system tells a device's identity (link/deviceidentity.h); a com/COMn
// entry pointed at another device is the user's choice and is followed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "link/comportapi.h"
#include "link/deviceidentity.h"
#include "link/porttable.h"

namespace vkz {

// What became of an attempt to open a lost port again on its device.
enum class RelinkOutcome {
  NotWaiting,  // no port waits for its device
  Gone,        // its device is not there (no node, or a link to nothing)
  Other,       // another device is there now: not opened
  NotYet,      // its device is back but the open was refused (still held elsewhere)
  Opened,      // open again on its device
};

// The port waiting for its device, as the port window needs it: its number,
// the device it was linked by and what is at that path now.
struct AwaitedPort {
  int portNo = 0;
  std::string path;
  RelinkOutcome now = RelinkOutcome::Gone;  // Gone, Other, or NotYet for its device back
};

class Relink {
 public:
  Relink(LinkState& link, ComPortAPI& api) : link_(link), api_(api) {}

  // The device of the linked port has gone: the port is closed (true),
  // until the device is back. False when there was nothing to close.
  bool closeLostPort();
  // The poll tick's step, and the user's OK on the port waiting: the device
  // of a port closed that way is back, and the port opens again on it, in
  // its own entry (Opened when it did).
  RelinkOutcome relinkLostPort();
  // A port closed that way is current and waited for: the user has linked
  // nothing else since.
  bool awaiting() const;
  // The port waited for and what is at its device's path now; none when no
  // port waits. Opens nothing.
  std::optional<AwaitedPort> awaitedPort() const;
  void reset() { lost_.reset(); }

 private:
  struct LostPort {
    int entry = 0;  // its entry in the port table, current when it went
    int portNo = 0;
    std::string path;            // the device it was opened from
    std::string target;          // the node that path led to then
    DeviceIdentity identity;     // the device opened, as far as the system tells
    std::int16_t portCount = 0;  // entries in the table then: one more is a link the user made
    bool triedBusy = false;      // an open was refused since the device came back
    std::string refused;         // the identity of another device found there, said once
  };

  // What is at the lost port's path now: Gone, Other (what is there in
  // `there`) or NotYet (its own device, not yet opened).
  RelinkOutcome deviceNow(DeviceIdentity* there = nullptr) const;

  LinkState& link_;
  ComPortAPI& api_;
  std::optional<LostPort> lost_;  // closed when its device went away, linked again when it is back
};

}  // namespace vkz
