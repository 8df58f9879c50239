// The message box seam held up: a box left open for a given time turns an
// event loop of its own meanwhile, as a real box does, on the program's
// clock.
#include "ui/msgbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <optional>

#include "base/programclock.h"

namespace vkz {
namespace {

using namespace std::chrono_literals;

class HeldBox : public ::testing::Test {
 protected:
  void SetUp() override {
    MsgBox::setTestMode(true);
    MsgBox::resetTestRecords();
  }
  void TearDown() override {
    setProgramClock({});
    MsgBox::resetTestRecords();
  }
};

// On a clock of the test's own the box lets the time pass as a pause of
// the program does, a receive tick at a time with the event loop turning,
// for exactly its span; a box not held is answered at once, and a question
// withdrawn while it is up goes at once.
TEST_F(HeldBox, StaysUpItsSpanOnTheProgramsClockWithItsEventLoopTurning) {
  std::chrono::nanoseconds now{};
  int turns = 0;
  setProgramClock({[&] { return now; },
                   [&](std::chrono::nanoseconds span) {
                     QCoreApplication::processEvents();
                     ++turns;
                     now += std::min<std::chrono::nanoseconds>(span, 16ms);
                   }});
  int upMeanwhile = 0;
  QTimer::singleShot(0, [&] { upMeanwhile = MsgBox::boxesUp(); });
  std::optional<std::chrono::nanoseconds> closedAt;
  MsgBox::holdTime() = [](const MsgRecord& r) {
    return r.text == QStringLiteral("held") ? std::chrono::nanoseconds(10s) : std::chrono::nanoseconds{};
  };
  MsgBox::onClose() = [&](const MsgRecord&) { closedAt = now; };
  EXPECT_EQ(MsgBox::show(QStringLiteral("held")), MsgResult::Ok);
  EXPECT_EQ(closedAt, std::chrono::nanoseconds(10s));
  EXPECT_EQ(turns, 625);
  EXPECT_EQ(upMeanwhile, 1);
  EXPECT_EQ(MsgBox::boxesUp(), 0);

  MsgBox::show(QStringLiteral("not held"));
  EXPECT_EQ(now, std::chrono::nanoseconds(10s));

  bool stands = true;
  MsgBox::holdTime() = [](const MsgRecord&) { return std::chrono::nanoseconds(60s); };
  QTimer::singleShot(0, [&] {
    stands = false;
    MsgBox::followUp();
  });
  const auto question = [&]() -> std::optional<QString> {
    return stands ? std::optional<QString>(QStringLiteral("still?")) : std::nullopt;
  };
  EXPECT_EQ(MsgBox::ask(question, MsgIcon::Question, MsgButtons::OkCancel), MsgResult::Withdrawn);
  EXPECT_LT(now, std::chrono::nanoseconds(11s));
  EXPECT_EQ(MsgBox::shown().size(), 3u);
}

}  // namespace
}  // namespace vkz
