#include "polling/relink.h"

#include <filesystem>
#include <utility>

#include "polling/polllog.h"

namespace vkz {

bool Relink::closeLostPort() {
  PortEntry* e = CurrentEntry(link_);
  if (!e || e->PortNo == 0 || api_.IsOpen(e->PortNo) != -1) return false;
  // Its device is gone (an adapter pulled out): the port is closed, and a
  // poll tick finds it closed and writes nothing to it. The device it was
  // opened from is kept: the port opens again on that device alone, never
  // on whatever its name maps to meanwhile (COM1's default device once
  // its com/COM1 entry has gone with it).
  LostPort lost;
  lost.entry = link_.CurPort;
  lost.portNo = e->PortNo;
  lost.path = api_.DevicePath(e->PortNo);
  lost.target = api_.DeviceTarget(e->PortNo);
  lost.identity = api_.OpenedIdentity(e->PortNo);
  lost.portCount = link_.PortCount;
  lost_ = std::move(lost);
  logPoll(LogLevel::Warning, [&] {
    return e->PortName + ": its device " + lost_->path + " has gone, the port is closed until it is back";
  });
  api_.CommClose(e->PortNo);
  e->PortIsOpen = 0;
  return true;
}

bool Relink::awaiting() const {
  return lost_ && link_.PortCount == lost_->portCount && link_.CurPort == lost_->entry;
}

RelinkOutcome Relink::deviceNow(DeviceIdentity* there) const {
  std::error_code ec;
  if (lost_->path.empty() || !std::filesystem::exists(lost_->path, ec)) return RelinkOutcome::Gone;
  return sameDeviceBack(lost_->path, lost_->target, lost_->identity, there) ? RelinkOutcome::NotYet
                                                                            : RelinkOutcome::Other;
}

std::optional<AwaitedPort> Relink::awaitedPort() const {
  if (!lost_ || !awaiting() || api_.IsOpen(lost_->portNo) == -1) return std::nullopt;
  return AwaitedPort{lost_->portNo, lost_->path, deviceNow()};
}

RelinkOutcome Relink::relinkLostPort() {
  if (!lost_) return RelinkOutcome::NotWaiting;
  // The user linked a port or chose another meter meanwhile; or the port is
  // open again some other way: nothing left to do.
  if (!awaiting() || api_.IsOpen(lost_->portNo) == -1) {
    logPoll(LogLevel::Info, [&] { return "COM" + std::to_string(lost_->portNo) + ": no longer waited for"; });
    lost_.reset();
    return RelinkOutcome::NotWaiting;
  }
  const std::string name = "COM" + std::to_string(lost_->portNo);
  // Another device under the device's name is not the meter: it is left
  // alone, and said once in the log.
  DeviceIdentity there;
  const RelinkOutcome now = deviceNow(&there);
  if (now == RelinkOutcome::Gone) return now;
  if (now == RelinkOutcome::Other) {
    if (there.known() && there.text != lost_->refused)
      logPoll(LogLevel::Warning, [&] {
        return name + ": " + lost_->path + " is now another device (" + there.text + ", the port's was " +
               lost_->identity.text + "), not opened";
      });
    lost_->refused = there.text;
    return now;
  }
  // The device may be back before whatever held it has let it go (a busy
  // device): it is tried again at the next poll tick until it opens.
  if (RelinkPort({link_, api_}, lost_->entry, lost_->path) != 0) {
    if (!lost_->triedBusy)
      logPoll(LogLevel::Info, [&] {
        std::string error;
        api_.CommGetError(error);
        return name +
               ": its device is back but cannot be opened yet, tried again at every poll tick: " + error;
      });
    lost_->triedBusy = true;
    return RelinkOutcome::NotYet;
  }
  logPoll(LogLevel::Info,
          [&] { return name + ": its device " + lost_->path + " is back, the port is open again"; });
  lost_.reset();
  return RelinkOutcome::Opened;
}

}  // namespace vkz
