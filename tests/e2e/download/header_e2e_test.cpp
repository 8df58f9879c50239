// The header of a download over a bad line, end to end: the real main
// window against the meter emulator. A header reply hit on the line, one
// whose payload holds the bytes of a whole reply frame, header replies lost
// one after the other, a stray identification reply: however the first
// download ends, the next click on the same row downloads every record.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <memory>

#include "base/log.h"
#include "polling/pollloop.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "support/common/download_road.h"
#include "support/common/log_capture.h"
#include "support/common/qstring_print.h"
#include "ui/flexgrid.h"

namespace vkz {
namespace {

using emu::Fault;
using emu::FaultRule;

// `count` records whose header holds, at its LAEQ of the first channel (85.3 dB,
// bytes 55 03) and the zero LAEQ of the other two, the bytes 03 00 00 00 00:
// a whole identification reply with an empty model text and a right
// checksum.
int storeHeaderWithAFrameInside(emu::Emulator& meter, int count = 60) {
  const std::vector<emu::Record> records = emu::generateRecords(9, count);
  meter.addMeasurement(records);
  emu::Header h = meter.measurement(1).header;
  const std::uint8_t laeq[6] = {0x55, 0x03, 0x00, 0x00, 0x00, 0x00};
  std::copy(std::begin(laeq), std::end(laeq), h.begin() + emu::hdr::LAEQ);
  meter.clearMeasurements();
  return meter.addRawMeasurement(h, records);
}

class HeaderOverABadLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    road_ = std::make_unique<DownloadRoad>(true);
    ASSERT_TRUE(road_->start(tmp_.path().toStdString()));
  }
  void TearDown() override { road_.reset(); }

  Panel* panel() { return road_->panel; }
  emu::Emulator& meter() { return road_->meter; }
  // A click on row 1; true once the download has ended, whichever way.
  bool clickAndEnd() {
    panel()->MSFlexGrid1->setRow(1);
    panel()->MSFlexGrid1_Click();
    return road_->until([] { return !State().poll.downloadRunning(); }, 120000);
  }
  QString lastMessage() const { return road_->messages().isEmpty() ? QString() : road_->messages().back(); }
  // The download of row 1 completes with every row the meter's record.
  void nextClickCompletes() {
    meter().clearFaults();
    const qsizetype shown = road_->messages().size();
    ASSERT_TRUE(road_->download(1, 60000)) << lastMessage().toStdString();
    EXPECT_EQ(road_->recordRows(), road_->expectedRows(1));
    EXPECT_TRUE(road_->pointValuesMatch(1));
    EXPECT_EQ(road_->messages().size(), shown) << lastMessage().toStdString();
  }

  QTemporaryDir tmp_;
  std::unique_ptr<DownloadRoad> road_;
};

// The first header reply's checksum hit, on a header whose payload holds
// a whole frame: nothing is taken from inside the bad frame, and the header
// asked again completes the download.
TEST_F(HeaderOverABadLine, CorruptedHeaderHoldingAFrameCostsOnlyItself) {
  storeHeaderWithAFrameInside(meter());
  ASSERT_TRUE(road_->loadMemoryList());
  test::LogCapture log({LogArea::Link, LogArea::Poll});
  meter().addFault(FaultRule::nth(Fault::CorruptChecksum, 0x0E, 1));
  const qsizetype shown = road_->messages().size();
  ASSERT_TRUE(road_->download(1, 60000)) << lastMessage().toStdString();
  EXPECT_EQ(road_->recordRows(), road_->expectedRows(1));
  EXPECT_TRUE(road_->pointValuesMatch(1));
  EXPECT_EQ(road_->messages().size(), shown) << lastMessage().toStdString();
  EXPECT_EQ(log.matching("COM1 < 03 00 00 00 00"), std::vector<std::string>{});
  EXPECT_EQ(State().polling.MeterModel, "VKZ 418");
}

// The first eleven header replies lost: the download stops, saying the
// header did not arrive; the requests it left unanswered take no reply of
// the next click, whose download completes.
TEST_F(HeaderOverABadLine, HeaderThatNeverCameLeavesTheNextClickFree) {
  meter().addMeasurement(emu::generateRecords(3, 60));
  ASSERT_TRUE(road_->loadMemoryList());
  meter().addFault({Fault::Drop, 0x0E, 0, PollLoop::kMaxResends + 1});
  ASSERT_TRUE(clickAndEnd());
  EXPECT_EQ(lastMessage(),
            QStringLiteral("Download stopped: no usable answer from the meter. The measurement's header did "
                           "not arrive; no records arrived."));
  test::LogCapture log({LogArea::Poll});
  nextClickCompletes();
  EXPECT_EQ(log.matching("link lost"), std::vector<std::string>{});
}

// A header cut short on the line (its rest never comes) sits in the buffer
// while the meter's answer to the download's header request is lost: the
// line is silent all the same, polling comes back with the link watchdog,
// the header is asked again, and the download completes.
TEST_F(HeaderOverABadLine, FrameCutShortOnTheLineHoldsNothingUp) {
  meter().addMeasurement(emu::generateRecords(3, 60));
  ASSERT_TRUE(road_->loadMemoryList());
  const emu::Bytes header = emu::makeReply(0x0E, std::vector<std::uint8_t>(536, 0x11));
  meter().sendRaw({header.begin(), header.begin() + 40});
  meter().addFault(FaultRule::nth(Fault::Drop, 0x0E, 1));
  test::LogCapture log({LogArea::Poll});
  const qsizetype shown = road_->messages().size();
  ASSERT_TRUE(road_->download(1, 60000)) << lastMessage().toStdString();
  EXPECT_EQ(road_->recordRows(), road_->expectedRows(1));
  EXPECT_TRUE(road_->pointValuesMatch(1));
  EXPECT_EQ(road_->messages().size(), shown) << lastMessage().toStdString();
  EXPECT_EQ(log.matching("link lost").size(), 1u);
}

// An identification reply with an empty model text on the line (a stray
// frame of line noise) just before the click: the meter is no longer known
// as a supported one, so the header's reply is not handed to the download,
// and no poll tick asks the model while a download runs. The header's
// re-send asks the model first, and the download completes.
TEST_F(HeaderOverABadLine, StrayIdentificationReplyBeforeTheClick) {
  meter().addMeasurement(emu::generateRecords(3, 60));
  ASSERT_TRUE(road_->loadMemoryList());
  meter().sendRaw({0x03, 0x00, 0x00, 0x00, 0x00});
  ASSERT_TRUE(road_->until([] { return State().polling.MeterModel.empty(); }));
  nextClickCompletes();
  EXPECT_EQ(State().polling.MeterModel, "VKZ 418");
}

// Three alike blocks (records 101 to 130) whose check asks the header
// again, and that header reply hit on the line: its answer is asked again,
// and the download completes.
TEST_F(HeaderOverABadLine, CorruptedHeaderOfACheckIsAskedAgain) {
  std::vector<emu::Record> records = emu::generateRecords(11, 300);
  std::fill(records.begin() + 100, records.begin() + 130, emu::Record::make(0, 0, 0, 0, true));
  meter().addMeasurement(records);
  ASSERT_TRUE(road_->loadMemoryList());
  meter().setPacing(true);
  meter().addFault(FaultRule::nth(Fault::CorruptChecksum, 0x0E, 2));
  const qsizetype shown = road_->messages().size();
  ASSERT_TRUE(road_->download(1, 60000)) << lastMessage().toStdString();
  EXPECT_EQ(road_->recordRows(), road_->expectedRows(1));
  EXPECT_TRUE(road_->pointValuesMatch(1));
  EXPECT_EQ(road_->messages().size(), shown) << lastMessage().toStdString();
  EXPECT_GE(meter().requestCount(0x0E), 3u);
}

// One reply in five of any kind hit on the line at random (the header's
// payload holding a frame's bytes), on a paced line: every download
// completes with every row the meter's record.
class RandomlyCorruptedLine : public HeaderOverABadLine, public ::testing::WithParamInterface<int> {};

TEST_P(RandomlyCorruptedLine, EveryDownloadCompletesRight) {
  const int seed = GetParam();
  storeHeaderWithAFrameInside(meter(), 300);
  ASSERT_TRUE(road_->loadMemoryList());
  meter().setPacing(true);
  meter().addFault(FaultRule::atRandom(Fault::CorruptChecksum, -1, 20, static_cast<std::uint64_t>(seed)));
  const qsizetype shown = road_->messages().size();
  ASSERT_TRUE(road_->download(1, 120000)) << lastMessage().toStdString();
  EXPECT_EQ(road_->recordRows(), road_->expectedRows(1));
  EXPECT_TRUE(road_->pointValuesMatch(1));
  EXPECT_EQ(road_->messages().size(), shown) << lastMessage().toStdString();
  std::size_t corrupted = 0;
  for (const emu::SentReply& r : meter().replies()) corrupted += r.corrupted ? 1 : 0;
  EXPECT_GT(corrupted, 5u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomlyCorruptedLine, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
}  // namespace vkz
