// A port whose device went away (an adapter pulled out, the far end of a
// pseudo-terminal gone): closed, so nothing is written to a dead port, and
// opened again in its own entry of the port table when the device it was
// opened from is back, until the user links a port again. The device that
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

class Relink {
 public:
  Relink(LinkState& link, ComPortAPI& api) : link_(link), api_(api) {}

  // The device of the linked port has gone: the port is closed (true),
  // until the device is back. False when there was nothing to close.
  bool closeLostPort();
  // The poll tick's step: the device of a port closed that way is back, and
  // the port opens again on it, in its own entry (true when it did).
  bool relinkLostPort();
  // A port closed that way is current and waited for: the user has linked
  // nothing else since.
  bool awaiting() const;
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

  LinkState& link_;
  ComPortAPI& api_;
  std::optional<LostPort> lost_;  // closed when its device went away, linked again when it is back
};

}  // namespace vkz
