// Boxes left up while the line is busy, through the real main window
// against the meter emulator. The engine's outcomes ("Set OK !!!", "Set
// Fail !!!", a write the meter did not confirm, "Get Memory Info OK !!!",
// a memory size that never came, a download stopped) are shown by the main
// window once the engine's step has returned, one box at a time, each with
// an event loop of its own in which the engine goes on: a download whose
// block replies come 300 ms late runs to its last record whatever box is
// up and for however long, and a late acknowledgement never ends a write
// it does not answer. Nor does a window's own box come up inside the
// engine's step: the meter-name prompt a double click asks for waits until
// the step under way has returned.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "emulator/emulator.h"
#include "polling/pollloop.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "support/common/download_road.h"
#include "support/common/qstring_print.h"
#include "ui/flexgrid.h"
#include "ui/msgbox.h"

namespace vkz {
namespace {

using namespace std::chrono_literals;
using emu::Fault;
using emu::FaultRule;

const QString kSetOk = QStringLiteral("Set OK !!!");
const QString kSetFail = QStringLiteral("Set Fail !!!");
const QString kListOk = QStringLiteral("Get Memory Info OK !!!");
QString notConfirmed() {
  return QString::fromStdString(Waits::settingNotConfirmedText());
}
QString sizeMissing() {
  return QString::fromStdString(Waits::memorySizeMissingText());
}

// What the program did while a box was up: taken as it appeared and as it
// went.
struct BoxSeen {
  QString text;
  qsizetype rowsAtShow = -1, rowsAtClose = -1;
  bool runningAtClose = true;
};

class HeldBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    road_ = std::make_unique<DownloadRoad>(true);
    ASSERT_TRUE(road_->start(tmp_.path().toStdString()));
    road_->meter.addMeasurement(emu::generateRecords(21, kRecords));
  }
  void TearDown() override { road_.reset(); }

 public:
  // The measurement downloaded from the click on its row, its block replies
  // 300 ms after their request; true once `rows` records are on screen.
  bool startDownload(qsizetype rows = 50) {
    road_->meter.addFault({Fault::Delay, 0x12, 0, -1, 300ms});
    road_->panel->MSFlexGrid1->setRow(1);
    road_->panel->MSFlexGrid1_Click();
    return road_->until([&] { return road_->recordRows().size() >= rows; });
  }
  // The box of `text` stays up `span` of the program's time when it comes;
  // every other box is answered at once.
  void holdUp(const QString& text, std::chrono::nanoseconds span) {
    MsgBox::holdTime() = [text, span](const MsgRecord& r) {
      return r.text == text ? span : std::chrono::nanoseconds{};
    };
    MsgBox::onShow() = [this, text](const MsgRecord& r) {
      if (r.text == text) seen_.push_back({r.text, road_->recordRows().size()});
    };
    MsgBox::onClose() = [this](const MsgRecord&) {
      seen_.back().rowsAtClose = road_->recordRows().size();
      seen_.back().runningAtClose = State().poll.downloadRunning();
    };
  }
  // Set in the meter-name panel, opened with its code as the user opens it.
  void setMeterName() {
    MsgBox::inputAnswers() = {QStringLiteral("857")};
    road_->panel->MDIForm_DblClick();
    ASSERT_FALSE(road_->panel->SNPic->isHidden());
    road_->panel->SNTxt->setText(QStringLiteral("VKZ0012"));
    road_->panel->SNSendBtn->click();
  }
  // Every record downloaded, each in its own row, and the memory panel
  // says so.
  void expectComplete() {
    ASSERT_TRUE(road_->untilComplete(120000)) << road_->recordRows().size() << " rows";
    EXPECT_EQ(road_->recordRows(), road_->expectedRows(1));
    EXPECT_TRUE(road_->pointValuesMatch(1));
    EXPECT_EQ(road_->panel->MemoryMessageLbl->text(), QStringLiteral("Load Complete"));
  }
  QString allBoxes() const { return road_->messages().join(QLatin1Char('|')); }

  static constexpr int kRecords = 300;
  QTemporaryDir tmp_;
  std::unique_ptr<DownloadRoad> road_;
  std::vector<BoxSeen> seen_;
};

// A box the engine reports during a download, and how the user brings it
// about.
struct HeldBox {
  const char* name;
  std::function<void(HeldBoxes&)> cause;
  QString (*text)();
};

const HeldBox kBoxes[] = {
    {"SetOk", [](HeldBoxes& t) { t.setMeterName(); }, [] { return kSetOk; }},
    {"SetFail",
     [](HeldBoxes& t) {
       t.road_->meter.failNextWrites();
       t.setMeterName();
     },
     [] { return kSetFail; }},
    {"NotConfirmed",
     [](HeldBoxes& t) {
       t.road_->meter.neverAcknowledge(0x8E);
       t.setMeterName();
     },
     notConfirmed},
    {"MemoryInfoOk", [](HeldBoxes& t) { t.road_->panel->Toolbar1_ButtonClick(QStringLiteral("Memory")); },
     [] { return kListOk; }},
};

struct HeldCase {
  HeldBox box;
  std::chrono::seconds span;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
  *os << c.box.name << " up " << c.span.count() << " s";
}

class BoxUpDuringADownload : public HeldBoxes, public ::testing::WithParamInterface<HeldCase> {};

// The box left up 10 s and 60 s while the blocks come 300 ms late: the
// download goes on behind it (its rows grow while the box is up; left up a
// minute, it ends while the box is still up), and ends complete with every
// row right, no stop, the box shown once.
TEST_P(BoxUpDuringADownload, TheDownloadEndsCompleteBehindIt) {
  const HeldCase& c = GetParam();
  ASSERT_TRUE(road_->loadMemoryList());
  const qsizetype before = road_->messages().size();
  const QString text = c.box.text();
  holdUp(text, c.span);
  ASSERT_TRUE(startDownload());
  c.box.cause(*this);
  ASSERT_TRUE(road_->until([&] { return !seen_.empty() && seen_.back().rowsAtClose >= 0; }, 90000))
      << allBoxes().toStdString();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_GT(seen_[0].rowsAtClose, seen_[0].rowsAtShow);
  if (c.span >= 60s) {
    EXPECT_FALSE(seen_[0].runningAtClose);
  }
  expectComplete();
  road_->passLongestWait();
  EXPECT_EQ(road_->messages().mid(before).filter(text), QStringList{text}) << allBoxes().toStdString();
  EXPECT_TRUE(road_->messages().filter(QStringLiteral("Download stopped")).isEmpty())
      << allBoxes().toStdString();
  EXPECT_EQ(MsgBox::boxesUp(), 0);
}

std::vector<HeldCase> heldCases() {
  std::vector<HeldCase> out;
  for (const HeldBox& b : kBoxes)
    for (const std::chrono::seconds span : {10s, 60s}) out.push_back({b, span});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxUpDuringADownload, ::testing::ValuesIn(heldCases()),
                         [](const ::testing::TestParamInfo<HeldCase>& i) {
                           return std::string(i.param.box.name) + "Up" +
                                  std::to_string(i.param.span.count()) + "s";
                         });

// The memory size never comes: the Memory action's list ends, the download
// starts, and the size's wait runs out a few seconds into it. One box says
// so, left up a minute, and the download ends complete behind it.
TEST_F(HeldBoxes, MemorySizeThatNeverComesIsOneBoxAndTheDownloadGoesOn) {
  road_->meter.addFault(FaultRule::always(Fault::Drop, 0x0F));
  ASSERT_TRUE(road_->loadMemoryList());
  holdUp(sizeMissing(), 60s);
  ASSERT_TRUE(startDownload(1));
  ASSERT_TRUE(road_->until([&] { return !seen_.empty() && seen_.back().rowsAtClose >= 0; }, 90000))
      << allBoxes().toStdString();
  EXPECT_LT(seen_[0].rowsAtShow, kRecords);
  EXPECT_FALSE(seen_[0].runningAtClose);
  expectComplete();
  road_->passLongestWait();
  EXPECT_EQ(road_->messages(), (QStringList{kListOk, sizeMissing()}));
}

// Runs `seen` whenever `w` is shown.
class ShowSpy : public QObject {
 public:
  ShowSpy(QWidget* w, std::function<void()> seen) : seen_(std::move(seen)) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) seen_();
    return false;
  }

 private:
  std::function<void()> seen_;
};

// A double click on the main window's empty client area asks for the
// meter-name code; here the engine's receive timer runs out before the main
// loop turns again, as it may while the blocks come. The prompt, and the
// panel it opens, come up once that step has returned, never inside it, and
// the download goes on to its end.
TEST_F(HeldBoxes, MeterNamePromptOfADoubleClickComesUpOutsideTheEnginesStep) {
  ASSERT_TRUE(road_->loadMemoryList());
  ASSERT_TRUE(startDownload());
  Panel* panel = road_->panel;
  std::vector<bool> inStep;
  const ShowSpy spy(panel->SNPic, [&] { inStep.push_back(State().poll.inStep()); });
  QWidget* area = panel->mdiArea()->viewport();
  const QPointF at(20, 20);
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    panel->SNPic->hide();
    MsgBox::inputAnswers() = {QStringLiteral("857")};
    // What the windowing system sends for a double click: press, release,
    // double click, release.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent e(t, at, area->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QCoreApplication::sendEvent(area, &e);
    }
    road_->clock->ticks(1);
    ASSERT_TRUE(road_->until([&] { return !panel->SNPic->isHidden(); }));
  }
  EXPECT_EQ(inStep, std::vector<bool>(kRounds, false));
  expectComplete();
}

}  // namespace
}  // namespace vkz
