// What a port's path leads to: a USB adapter's vendor, product and serial
// number from the device tree, any other device by its number; and whether
// the device now at a path is the one opened there before.
#include "link/deviceidentity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/common/program_reset.h"
#include "unit/link/testpty.h"

namespace vkz {
namespace {

namespace fs = std::filesystem;

std::string numberOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
}

// A device tree of the test's own, where the pseudo-terminal's number is a
// USB adapter's tty, as the kernel lays one out.
class DeviceTree : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetProgram();
    ASSERT_TRUE(pty.ok());
    setDeviceTreeRoot(dir.path());
  }
  void TearDown() override { test::resetProgram(); }
  // The adapter: its folder with the files the kernel gives it.
  void adapter(const std::string& vendor, const std::string& product, const std::string& serial) {
    const fs::path usb = fs::path(dir.path()) / "devices/pci0000:00/usb1/1-1";
    fs::create_directories(usb / "1-1:1.0/ttyUSB0/tty/ttyUSB0");
    write(usb / "idVendor", vendor);
    write(usb / "idProduct", product);
    fs::remove(usb / "serial");
    if (!serial.empty()) write(usb / "serial", serial);
    fs::create_directories(fs::path(dir.path()) / "dev/char");
    const fs::path entry = fs::path(dir.path()) / "dev/char" / numberOf(pty.slave());
    fs::remove(entry);
    fs::create_directory_symlink("../../devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0", entry);
  }
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text << "\n"; }
  vkztest::TempAppDir dir;
  vkztest::TestPty pty;
};

TEST_F(DeviceTree, AnAdapterIsKnownByVendorProductAndSerialAnyOtherDeviceByItsNumber) {
  EXPECT_EQ(deviceIdentity(pty.slave()).text, "char " + numberOf(pty.slave()));
  adapter("1a86", "7523", "A12");
  EXPECT_EQ(deviceIdentity(pty.slave()).text, "usb 1a86:7523 serial A12");
  adapter("0403", "6001", "");
  EXPECT_EQ(deviceIdentity(pty.slave()).text, "usb 0403:6001");
  // Through a link (a com/COMn entry), and nothing at all.
  dir.link("COM3", pty.slave());
  EXPECT_EQ(deviceIdentity(dir.path() + "/com/COM3").text, "usb 0403:6001");
  EXPECT_FALSE(deviceIdentity(dir.path() + "/com/COM9").known());
  EXPECT_FALSE(deviceIdentity(dir.path()).known());  // a folder is no device
}

TEST_F(DeviceTree, OnlyTheSameDeviceComesBackUnderTheSamePath) {
  adapter("1a86", "7523", "A12");
  const std::string path = dir.path() + "/com/COM33";
  dir.link("COM33", pty.slave());
  const std::string target = deviceTarget(path);
  const DeviceIdentity was = deviceIdentity(path);
  EXPECT_TRUE(sameDeviceBack(path, target, was));
  // Another adapter under the same name.
  adapter("1a86", "7523", "B34");
  DeviceIdentity now;
  EXPECT_FALSE(sameDeviceBack(path, target, was, &now));
  EXPECT_EQ(now.text, "usb 1a86:7523 serial B34");
  // An identity not known when it was opened is not compared.
  EXPECT_TRUE(sameDeviceBack(path, target, {}));
  // The entry pointed at another device is the user's choice: followed.
  vkztest::TestPty other;
  dir.link("COM33", other.slave());
  EXPECT_TRUE(sameDeviceBack(path, target, was));
  // Nothing there.
  ::unlink(path.c_str());
  EXPECT_FALSE(sameDeviceBack(path, target, was));
}

}  // namespace
}  // namespace vkz
