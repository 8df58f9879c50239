// One QApplication for every window test of this executable (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static because QApplication keeps references to argc and argv for as long as it lives, so
    // locals would dangle after SetUp returns.
    static int argc = 1;
    static char name[] = "windows_ui";
    static char* argv[] = {name, nullptr};
    // An application made elsewhere is left alone and not owned, so TearDown then destroys
    // nothing.
    if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace
