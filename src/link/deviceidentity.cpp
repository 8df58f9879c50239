/*
 * Works out which device a path leads to. It stats the path and turns the character-device number
 * into a MAJOR:MINOR entry under the device-tree root. It then climbs from that entry's resolved
 * folder to the first folder that names a USB vendor and product. The root is a mutex-guarded
 * string that tests can repoint, and it is read afresh on each call. sameDeviceBack combines this
 * identity with deviceTarget's one-step link resolution to decide whether a reopened path still
 * holds the same device.
 */
#include "link/deviceidentity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace vkz {
namespace {

std::mutex rootLock;
std::string treeRoot = "/sys";

std::string root() {
  const std::lock_guard lock(rootLock);
  return treeRoot;
}

// The first line of a small file of the device tree, "" when there is none.
std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

void setDeviceTreeRoot(const std::string& r) {
  const std::lock_guard lock(rootLock);
  treeRoot = r.empty() ? "/sys" : r;
}

DeviceIdentity deviceIdentity(const std::string& path) {
  struct stat st {};
  // A missing path, a failed stat (stat follows links) or a node that is not a character device
  // gives the empty identity, which known() reports as false.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
  const std::string number = std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path top = fs::weakly_canonical(root(), ec);
  // If the entry is missing, ec is set and the climb is skipped, so the result falls back to "char
  // MAJOR:MINOR", e.g. "char 188:0".
  fs::path dir = fs::canonical(fs::path(root()) / "dev" / "char" / number, ec);
  // Up from the device's own folder to the USB device it belongs to (an
  // adapter's tty sits in an interface folder below it).
  for (; !ec && !dir.empty() && dir != top && dir != dir.root_path(); dir = dir.parent_path()) {
    const std::string vendor = firstLine(dir / "idVendor"), product = firstLine(dir / "idProduct");
    // A folder that lacks either file is passed over, and the climb goes on to its parent until it
    // reaches the tree root or the filesystem root.
    if (vendor.empty() || product.empty()) continue;
    std::string text = "usb " + vendor + ":" + product;
    if (const std::string serial = firstLine(dir / "serial"); !serial.empty()) text += " serial " + serial;
    return {text};
  }
  return {"char " + number};
}

std::string deviceTarget(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(path);
  if (!fs::is_symlink(p, ec)) return path;
  const fs::path to = fs::read_symlink(p, ec);
  if (ec) return {};
  return (to.is_absolute() ? to : p.parent_path() / to).lexically_normal().string();
}

bool sameDeviceBack(const std::string& path, const std::string& target, const DeviceIdentity& was,
                    DeviceIdentity* now) {
  const DeviceIdentity there = deviceIdentity(path);
  if (now) *now = there;
  if (!there.known()) return false;
  // Something is there. A path that now leads to another target, or an old identity that was never
  // known, counts as the same device without comparing identities.
  if (deviceTarget(path) != target || !was.known()) return true;
  return there == was;
}

}  // namespace vkz
