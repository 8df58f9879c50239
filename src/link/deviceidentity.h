// Which device a serial port's path leads to, as far as the system tells:
// a USB serial adapter by its vendor, product and serial number, any other
// character device (a built-in port, a pseudo-terminal) by its device
// number. A port whose device went away is opened again only on a device
// of the same identity, so another adapter plugged in under the same name
// is never taken for the meter. A pseudo-terminal tells nothing beyond its
// number: one that takes a freed number is the same device as far as the
// system says.
#pragma once
#include <string>

namespace vkz {

struct DeviceIdentity {
  std::string text;  // "usb 1a86:7523 serial A12", "char 188:0"; "" when no device is there
  bool known() const { return !text.empty(); }
  bool operator==(const DeviceIdentity&) const = default;
};

// The identity of the device at `path` (a device node, or a link to one),
// read from the system's device tree (/sys, or the folder the seam below
// names): the device number's entry there (dev/char/MAJOR:MINOR) and, up
// from it, the first folder that names a USB vendor and product.
DeviceIdentity deviceIdentity(const std::string& path);

// Whether the device now at `path` is the one opened there before, whose
// path led to `target` with identity `was`: a path that now leads elsewhere
// is followed (a com/COMn entry pointed elsewhere is the user's choice);
// where it leads as before, the device there is the same only with the same
// identity (an identity not known then is not compared). `now` gets what is
// there.
bool sameDeviceBack(const std::string& path, const std::string& target, const DeviceIdentity& was,
                    DeviceIdentity* now = nullptr);

// Where `path` leads: the target of a link (one step: a com/COMn entry
// pointed elsewhere leads elsewhere), else the path itself.
std::string deviceTarget(const std::string& path);

// Where the system's device tree is read; "" puts /sys back. A seam for
// tests, which point it at a tree of their own.
void setDeviceTreeRoot(const std::string& root);

}  // namespace vkz
