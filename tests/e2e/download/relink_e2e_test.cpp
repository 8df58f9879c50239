// A meter whose device goes away and comes back, end to end: the real main
// window against the emulator linked as com/COM1, as the program's first
// run links it. Stopping the emulator takes its com/COM1 entry with it, as
// pulling out an adapter takes its device; COM1's default device is then a
// second pseudo-terminal the test watches, standing as the machine's first
// serial port, which the program must never open nor write to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QToolBar>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/comname.h"
#include "link/frames.h"
#include "link/win/comportsetfrm.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "support/common/download_road.h"
#include "support/common/log_capture.h"
#include "ui/flexgrid.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"
#include "unit/link/testpty.h"
#include "views/win/datalistfrm.h"

namespace vkz {
namespace {

class Relink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(standIn_.ok());
    // Every open of COM1's default device is seen.
    opens_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(opens_, standIn_.slave().c_str(), IN_OPEN), 0);
    road_ = std::make_unique<DownloadRoad>(true);
    ASSERT_TRUE(road_->start(tmp_.path().toStdString()));
    setComDefaultDevices([this](int n) { return n == 1 ? standIn_.slave() : std::string(); });
    link_ = road_->meter.linkPath();
    ASSERT_TRUE(road_->until([&] { return listed() == 1; }));
  }
  void TearDown() override {
    road_.reset();
    if (opens_ >= 0) ::close(opens_);
  }

  Panel* panel() const { return road_->panel; }
  int listed() const { return panel()->ControlListView->count(); }
  // The emulator stops and its com/COM1 entry goes; the read notifier finds
  // the port's device gone.
  bool unplug() {
    road_->meter.stop();
    return road_->until([] { return State().PortApi.IsOpen(1) == 0; });
  }
  // The emulator starts again on the same link; a poll tick finds it back.
  bool plugIn() {
    return road_->meter.start(link_) && road_->until([] { return State().PortApi.IsOpen(1) == -1; });
  }
  // `n` more identification requests answered and handled.
  bool pollTicksAnswered(std::size_t n) {
    const std::size_t asked = road_->meter.requestCount(0x00) + n;
    return road_->until([&] {
      return road_->meter.requestCount(0x00) >= asked && road_->meter.pendingBytes() == 0 &&
             State().link.PortTable[1].RxBuf.empty();
    });
  }

  // Whether COM1's default device was opened since the last call.
  bool standInOpened() const {
    inotify_event events[16];
    bool opened = false;
    while (::read(opens_, events, sizeof events) > 0) opened = true;
    return opened;
  }
  // The port window: `port` chosen ("COM  n"; 0 for what a scan left) and OK.
  void okInPortWindow(int port, bool scan = false) {
    ComPortSetFrm* f = FormRegistry::get<ComPortSetFrm>();
    if (scan) f->PortScanBtn->click();
    if (port > 0) f->ComPortCbx->setCurrentIndex(port - 1);
    f->LinkBtn->click();
    EXPECT_EQ(FormRegistry::find<ComPortSetFrm>(), nullptr);
  }
  QString lastMessage() const { return road_->messages().isEmpty() ? QString() : road_->messages().back(); }

  QTemporaryDir tmp_;
  vkztest::TestPty standIn_;  // COM1's default device
  int opens_ = -1;
  std::unique_ptr<DownloadRoad> road_;
  std::string link_;
};

TEST_F(Relink, LostPortStaysClosedAndComesBackOnlyAsTheDeviceItWas) {
  // The frame log, from the device's going to its coming back.
  std::optional<test::LogCapture> gone(std::in_place, std::initializer_list<LogArea>{LogArea::Link});
  ASSERT_TRUE(unplug());
  EXPECT_EQ(panel()->statusPanelText(2), QStringLiteral("Disconnection"));
  // Poll and receive ticks meanwhile write nowhere, COM1's default device
  // included; an exchange started meanwhile says it was not sent.
  for (int i = 0; i < 10; ++i) {
    panel()->Timer1_Timer();
    road_->clock->ticks(13);
  }
  EXPECT_EQ(State().PortApi.IsOpen(1), 0);
  EXPECT_TRUE(standIn_.drain().empty());
  panel()->Toolbar1_ButtonClick(QStringLiteral("Memory"));
  ASSERT_EQ(road_->messages().size(), 1);
  EXPECT_TRUE(road_->messages()[0].startsWith(QStringLiteral("The meter was not asked for its memory.")))
      << road_->messages()[0].toStdString();
  EXPECT_EQ(State().PortApi.IsOpen(1), 0);
  EXPECT_EQ(State().link.PortCount, 1);
  EXPECT_EQ(panel()->statusPanelText(2), QStringLiteral("Disconnection"));
  EXPECT_TRUE(standIn_.drain().empty());
  // No frame is logged as written meanwhile; the one the Memory action
  // tried is logged as not sent.
  EXPECT_EQ(gone->matching("COM1 >"), std::vector<std::string>{});
  EXPECT_FALSE(gone->matching("COM1 frame not sent whole").empty());
  gone.reset();

  ASSERT_TRUE(road_->meter.start(link_));
  {
    // Back but still held by another program: every poll tick tries it
    // again, and no attempt takes an entry of the port table.
    const int holder = ::open(link_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    for (int i = 0; i < 5; ++i) panel()->Timer1_Timer();
    EXPECT_EQ(State().PortApi.IsOpen(1), 0);
    ::close(holder);
  }
  // Opened again in its own entry: the meter answers, is listed once, and
  // its replies are decoded as they arrive.
  ASSERT_TRUE(road_->until([] { return State().PortApi.IsOpen(1) == -1; }));
  EXPECT_EQ(State().link.PortCount, 1);
  EXPECT_EQ(State().link.CurPort, 1);
  ASSERT_TRUE(pollTicksAnswered(6));
  EXPECT_EQ(panel()->statusPanelText(2), QStringLiteral("Connection"));
  EXPECT_EQ(listed(), 1);
  ASSERT_TRUE(road_->until([&] {
    for (QSocketNotifier* n : panel()->findChildren<QSocketNotifier*>())
      if (n->isEnabled()) return true;
    return false;
  }));
  panel()->TotalSizeNumLbl->clear();
  CmdReadMemorySize(State().line());
  // No receive tick from here: only the arrival of the bytes decodes them.
  QElapsedTimer waited;
  waited.start();
  while (panel()->TotalSizeNumLbl->text().isEmpty() && waited.elapsed() < 2000)
    QCoreApplication::processEvents();
  EXPECT_EQ(panel()->TotalSizeNumLbl->text(), QStringLiteral("4194304"));
  EXPECT_TRUE(standIn_.drain().empty());
  EXPECT_FALSE(standInOpened());
}

TEST_F(Relink, TwentyRelinksTakeNoEntryOfThePortTable) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(unplug()) << i;
    ASSERT_TRUE(plugIn()) << i;
  }
  EXPECT_EQ(State().link.PortCount, 1);
  EXPECT_EQ(State().link.CurPort, 1);
  ASSERT_TRUE(pollTicksAnswered(6));
  EXPECT_EQ(listed(), 1);
  EXPECT_TRUE(road_->messages().isEmpty());
  EXPECT_TRUE(standIn_.drain().empty());
  EXPECT_FALSE(standInOpened());
}

// The meter unplugged in the middle of a download and plugged in again half
// a minute later (program time): while the port is closed nothing is asked
// of it and nothing counts as unanswered, so the download waits however
// long, and goes on to every row once the meter is back, read on the line
// thread again.
TEST_F(Relink, DownloadGoesOnToEveryRowAfterAnUnplugOfHalfAMinute) {
  road_->meter.addMeasurement(emu::generateRecords(5, 300));
  ASSERT_TRUE(road_->loadMemoryList());
  const QStringList listed = road_->messages();
  road_->meter.setPacing(true);  // a download of about half a second
  panel()->MSFlexGrid1->setRow(1);
  panel()->MSFlexGrid1_Click();
  ASSERT_TRUE(road_->until([&] { return road_->recordRows().size() >= 60; }));
  test::LogCapture log({LogArea::Poll});
  ASSERT_TRUE(unplug());
  // The rows held back for the display come out within a second.
  road_->until([] { return false; }, 1000);
  const qsizetype rows = road_->recordRows().size();
  ASSERT_LT(rows, 300);

  // Half a minute without the meter: five times what kMaxResends re-sends
  // take on a silent line.
  EXPECT_GE(30000, 5 * PollLoop::kMaxResends * 3 * Panel::kPollTickMs);
  road_->until([] { return false; }, 29000);
  EXPECT_TRUE(State().poll.downloadRunning());
  EXPECT_TRUE(State().poll.blockAwaited());
  EXPECT_EQ(road_->messages(), listed);
  EXPECT_EQ(road_->recordRows().size(), rows);
  EXPECT_EQ(panel()->statusPanelText(2), QStringLiteral("Disconnection"));
  EXPECT_TRUE(log.matching("data block request not sent").empty());
  EXPECT_TRUE(standIn_.drain().empty());

  ASSERT_TRUE(plugIn());
  ASSERT_TRUE(road_->untilComplete());
  EXPECT_EQ(road_->recordRows(), road_->expectedRows(1));
  EXPECT_TRUE(road_->pointValuesMatch(1));
  EXPECT_EQ(road_->messages(), listed);
  EXPECT_FALSE(log.matching("its port is open again").empty());
  EXPECT_FALSE(log.matching("read on the line thread").empty());
}

// The meter unplugged in the middle of a download and never plugged in
// again: the download waits for it, and the user ends it through the data
// list window's question (its save is greyed while the download runs),
// keeping what arrived. The file holds those records, counted as such;
// nothing is asked of the meter when it comes back later.
TEST_F(Relink, UserEndsADownloadWhosePortWaitsForItsDevice) {
  road_->meter.addMeasurement(emu::generateRecords(5, 300));
  ASSERT_TRUE(road_->loadMemoryList());
  road_->meter.setPacing(true);
  panel()->MSFlexGrid1->setRow(1);
  panel()->MSFlexGrid1_Click();
  ASSERT_TRUE(road_->until([&] { return road_->recordRows().size() >= 60; }));
  ASSERT_TRUE(unplug());
  road_->until([] { return false; }, 5000);
  ASSERT_TRUE(State().poll.downloadRunning());
  DataListFrm* list = FormRegistry::find<DataListFrm>();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->Toolbar1->isEnabled());
  const qsizetype rows = road_->recordRows().size();
  ASSERT_LT(rows, 300);

  const QString file = tmp_.filePath(QStringLiteral("part.vkz"));
  MsgBox::answers().push_back(MsgResult::Yes);
  MsgBox::fileAnswers().push_back(file);
  MsgBox::filterAnswers().push_back(1);
  EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(list->parentWidget())->close());
  EXPECT_FALSE(State().poll.downloadRunning());
  EXPECT_EQ(panel()->MemoryMessageLbl->text(), QStringLiteral("Stopped ==> %1 / 300").arg(rows));
  EXPECT_EQ(State().measurement.PointValue1.size(), static_cast<std::size_t>(rows));
  EXPECT_TRUE(QFileInfo::exists(file));

  ASSERT_TRUE(plugIn());
  const std::size_t asked = road_->meter.requestCount(0x12);
  road_->passLongestWait();
  EXPECT_EQ(road_->meter.requestCount(0x12), asked);
  EXPECT_EQ(FormRegistry::find<DataListFrm>(), nullptr);
}

// The port window while COM1 waits for its device: OK on "COM  1", Auto
// Scan then OK, and OK with a com/COM1 of the user's own that leads to
// nothing reach COM1 only through the device it was linked by. COM1's
// default device is never opened, the box says the device has gone, and
// COM1 goes on waiting; once the meter is back on com/COM1 they open COM1
// there, and it is polled again. A port never linked still opens on its
// default device, and ends the wait.
TEST_F(Relink, PortWindowReachesTheWaitingPortOnlyThroughItsOwnDevice) {
  test::LogCapture log({LogArea::Poll});
  ASSERT_TRUE(unplug());
  const QString gone = QString::fromStdString("COM1 waits for its device " + link_ + ", which has gone.");
  okInPortWindow(1);
  EXPECT_TRUE(lastMessage().startsWith(gone)) << lastMessage().toStdString();
  okInPortWindow(0, true);
  EXPECT_EQ(lastMessage(),
            QString::fromStdString("The scan found no port to link: COM1 stays linked and waits "
                                   "for its device " +
                                   link_ + " to come back."));
  ASSERT_EQ(::symlink((tmp_.path().toStdString() + "/nowhere").c_str(), link_.c_str()), 0);
  okInPortWindow(1);
  EXPECT_TRUE(lastMessage().startsWith(gone)) << lastMessage().toStdString();
  ASSERT_EQ(::unlink(link_.c_str()), 0);
  EXPECT_EQ(road_->messages().size(), 3);
  for (int i = 0; i < 5; ++i) panel()->Timer1_Timer();
  EXPECT_EQ(State().link.PortCount, 1);
  EXPECT_EQ(State().PortApi.IsOpen(1), 0);
  EXPECT_TRUE(State().poll.awaitedPort().has_value());
  EXPECT_EQ(panel()->statusPanelText(2), QStringLiteral("Disconnection"));
  EXPECT_FALSE(standInOpened());
  EXPECT_TRUE(standIn_.drain().empty());

  // Back, but still held by another program: OK says so, and the port is
  // tried again until it opens.
  ASSERT_TRUE(road_->meter.start(link_));
  {
    const int holder = ::open(link_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    okInPortWindow(1);
    EXPECT_TRUE(lastMessage().startsWith(
        QString::fromStdString("COM1: its device " + link_ +
                               " is back but cannot be opened yet; it is tried again at every poll tick.")))
        << lastMessage().toStdString();
    EXPECT_EQ(State().PortApi.IsOpen(1), 0);
    ::close(holder);
  }
  // Let go: the scan lists COM1, probed on its own device, and OK opens it
  // there again in its own entry.
  ComPortSetFrm* f = FormRegistry::get<ComPortSetFrm>();
  f->PortScanBtn->click();
  EXPECT_EQ(f->ComPortCbx->count(), 1);
  EXPECT_EQ(f->ComPortCbx->currentText(), QStringLiteral("COM  1"));
  f->LinkBtn->click();
  EXPECT_EQ(State().PortApi.IsOpen(1), -1);
  EXPECT_EQ(State().PortApi.DevicePath(1), link_);
  ASSERT_TRUE(pollTicksAnswered(6));
  EXPECT_EQ(panel()->statusPanelText(2), QStringLiteral("Connection"));
  EXPECT_EQ(State().link.PortCount, 1);
  EXPECT_EQ(listed(), 1);
  EXPECT_EQ(road_->messages().size(), 4);
  EXPECT_TRUE(log.matching("no longer waited for").empty());
  EXPECT_FALSE(standInOpened());
  EXPECT_TRUE(standIn_.drain().empty());

  // COM2, never linked: opened on what its name maps to, and COM1 is no
  // longer waited for.
  vkztest::TestPty com2;
  setComDefaultDevices([&](int n) {
    return n == 1 ? standIn_.slave() : n == 2 ? com2.slave() : std::string();
  });
  ASSERT_TRUE(unplug());
  okInPortWindow(2);
  EXPECT_EQ(State().PortApi.IsOpen(2), -1);
  EXPECT_EQ(State().PortApi.DevicePath(2), com2.slave());
  EXPECT_EQ(State().link.CurPort, 2);
  panel()->Timer1_Timer();
  EXPECT_FALSE(State().poll.awaitedPort().has_value());
  EXPECT_EQ(log.matching("COM1: no longer waited for").size(), 1u);
  EXPECT_FALSE(standInOpened());
  setComDefaultDevices([this](int n) { return n == 1 ? standIn_.slave() : std::string(); });
}

// A port picked in the port window that does not open leaves COM1 as it
// was, waiting for its device or linked and open: no entry is added, COM1
// stays current, and the box says why the pick did not open and that COM1
// stays linked. COM1 waiting opens again by itself once the meter is back,
// and is polled; linked, it is polled on. Device Manager shows COM1's own
// device while it waits, never its default device.
TEST_F(Relink, APortThatCannotOpenLeavesTheLinkedPortAsItWas) {
  const std::string com = link_.substr(0, link_.rfind('/'));
  const std::string file = tmp_.path().toStdString() + "/notes.txt";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  ASSERT_EQ(::symlink(file.c_str(), (com + "/COM3").c_str()), 0);
  vkztest::TestPty four;
  ASSERT_EQ(::symlink(four.slave().c_str(), (com + "/COM4").c_str()), 0);
  struct Pick {
    int port;
    bool scan;  // Auto Scan lists it; another program takes it before OK
    std::string says;
  } picks[] = {
      {2, false, "COM2 cannot be opened: no device is mapped to it (Device Manager shows the map)."},
      {3, false, "COM3 (" + com + "/COM3 -> " + file + ") is not a serial device: it is an ordinary file."},
      {4, true, "COM4 (" + com + "/COM4) cannot be opened.\nError (16): "},
  };
  test::LogCapture log({LogArea::Poll});
  auto pickEach = [&](const std::string& kept) {
    for (const Pick& p : picks) {
      SCOPED_TRACE(p.port);
      const qsizetype shown = road_->messages().size();
      ComPortSetFrm* f = FormRegistry::get<ComPortSetFrm>();
      int holder = -1;
      if (p.scan) {
        f->PortScanBtn->click();
        EXPECT_EQ(f->ComPortCbx->currentText(), QStringLiteral("COM  %1").arg(p.port));
        holder = ::open(four.slave().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
      } else {
        f->ComPortCbx->setCurrentIndex(p.port - 1);
      }
      f->LinkBtn->click();
      if (holder >= 0) ::close(holder);
      EXPECT_EQ(FormRegistry::find<ComPortSetFrm>(), nullptr);
      ASSERT_EQ(road_->messages().size(), shown + 1);
      EXPECT_TRUE(lastMessage().startsWith(QString::fromStdString(p.says))) << lastMessage().toStdString();
      EXPECT_TRUE(lastMessage().endsWith(QString::fromStdString("\n\n" + kept)))
          << lastMessage().toStdString();
      EXPECT_EQ(State().link.PortCount, 1);
      EXPECT_EQ(State().link.CurPort, 1);
    }
  };
  auto deviceManager = [&] {
    ComPortSetFrm* f = FormRegistry::get<ComPortSetFrm>();
    f->DeviceManager->click();
    FormRegistry::unload(f);
    return lastMessage().toStdString();
  };

  ASSERT_TRUE(unplug());
  const std::string map = deviceManager();
  EXPECT_NE(map.find("COM1  ->  " + link_ + "  (waiting for its device)\n"), std::string::npos) << map;
  EXPECT_EQ(map.find(standIn_.slave()), std::string::npos) << map;
  pickEach("COM1 stays linked and waits for its device " + link_ +
           ": it opens again by itself when that device is back.");
  for (int i = 0; i < 5; ++i) panel()->Timer1_Timer();
  EXPECT_TRUE(State().poll.awaitedPort().has_value());
  EXPECT_EQ(State().PortApi.IsOpen(1), 0);

  // The meter back on its link: the poll tick opens COM1 there and polls it.
  ASSERT_TRUE(plugIn());
  ASSERT_TRUE(pollTicksAnswered(6));
  EXPECT_EQ(panel()->statusPanelText(2), QStringLiteral("Connection"));
  EXPECT_EQ(State().PortApi.DevicePath(1), link_);
  const std::string back = deviceManager();
  EXPECT_NE(back.find("COM1  ->  " + link_ + "  ("), std::string::npos) << back;
  EXPECT_EQ(back.find("waiting"), std::string::npos) << back;

  pickEach("COM1 stays linked.");
  EXPECT_EQ(State().PortApi.IsOpen(1), -1);
  ASSERT_TRUE(pollTicksAnswered(6));
  EXPECT_EQ(panel()->statusPanelText(2), QStringLiteral("Connection"));
  EXPECT_EQ(listed(), 1);
  EXPECT_TRUE(log.matching("no longer waited for").empty());
  EXPECT_FALSE(standInOpened());
  EXPECT_TRUE(standIn_.drain().empty());
}

}  // namespace
}  // namespace vkz
