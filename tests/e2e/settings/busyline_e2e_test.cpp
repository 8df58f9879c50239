// The setting windows, the clock and the memory actions while a measurement
// is being downloaded over a paced line, through the real windows against
// the meter emulator: a setting window opened between the blocks shows the
// meter's values (or says it could not read them) and its Set, unchanged,
// writes the meter's own values; the status bar clock and the clock window
// keep time; an erase is refused until the download has ended; and a
// stopped download is never followed by "Load Complete" beside the records
// it kept.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>

#include "emulator/emulator.h"
#include "polling/pollloop.h"
#include "settings/setoutcome.h"
#include "settings/win/clearmemoryfrm.h"
#include "settings/win/kalvoxfrm.h"
#include "settings/win/onesetform.h"
#include "settings/win/readonopen.h"
#include "settings/win/rtcfrm.h"
#include "settings/win/setting418panelfrm.h"
#include "settings/win/settingwindows.h"
#include "settings/win/valuewindows.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "support/common/download_road.h"
#include "ui/flexgrid.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"
#include "ui/qtext.h"
#include "views/win/datalistfrm.h"

namespace vkz {
namespace {

using emu::Bytes;
using namespace std::chrono_literals;

class BusyLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(road_.start(tmp_.path().toStdString())) << road_.meter.lastError();
    installSettingWindows();
    installValueWindows();
  }

  // A stored measurement of `records` listed, the line paced at the
  // meter's rate, and a click on its row: true once `rows` of its records
  // are on screen and more are on their way.
  bool downloadUntil(int records, int rows) {
    road_.meter.addMeasurement(emu::generateRecords(11, records));
    if (!road_.loadMemoryList()) return false;
    road_.meter.setPacing(true);
    road_.panel->MSFlexGrid1->setRow(1);
    road_.panel->MSFlexGrid1_Click();
    return road_.until([&] { return road_.recordRows().size() >= rows; }) && State().poll.downloadRunning();
  }
  // The download goes on to its end, every row the meter's.
  void downloadEndsWhole() {
    ASSERT_TRUE(road_.untilComplete(120000));
    EXPECT_EQ(road_.recordRows(), road_.expectedRows(1));
    EXPECT_TRUE(road_.pointValuesMatch(1));
  }
  Setting418PanelFrm* settingPanel() {
    road_.panel->Toolbar1_ButtonClick(QStringLiteral("SettingPanel"));
    return FormRegistry::find<Setting418PanelFrm>();
  }
  // The message boxes shown from `from` on.
  QStringList messagesFrom(int from) const { return road_.messages().mid(from); }
  // The meter's acknowledgement of the write just made, shown.
  bool acknowledged() {
    const int before = static_cast<int>(road_.messages().size());
    return road_.until([&] { return road_.messages().size() > before; }) &&
           road_.messages().last() == QStringLiteral("Set OK !!!");
  }
  Bytes lastParams(int code) const {
    const auto r = road_.meter.requests(code);
    return r.empty() ? Bytes{} : r.back().params;
  }

  QTemporaryDir tmp_;
  DownloadRoad road_{true};
};

// Lcd contrast and Kalvox opened again and again between the blocks: each
// shows the meter's values, and Set without a change writes exactly them;
// the download goes on to every row.
TEST_F(BusyLine, SettingWindowsOpenedBetweenTheBlocksShowAndWriteTheMetersValues) {
  const emu::Settings meter = road_.meter.settings();
  ASSERT_EQ(meter.lcdContrast, 20);  // level 5
  ASSERT_TRUE(downloadUntil(10000, 50));
  Setting418PanelFrm* p = settingPanel();
  ASSERT_TRUE(p);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("open " + std::to_string(i));
    ASSERT_TRUE(State().poll.downloadRunning());
    const int seen = static_cast<int>(road_.messages().size());
    // Asked once: nothing of the line was cut or lost.
    const std::size_t asked = road_.meter.requestCount(i % 2 == 0 ? 0x01 : 0x04);
    if (i % 2 == 0) {
      p->LcdContrastBtn->click();
      OneSetForm* f = FormRegistry::find<OneSetForm>();
      ASSERT_TRUE(f);
      EXPECT_EQ(f->SetCbx->currentText(), QStringLiteral("5"));
      f->SetBtn->click();
      ASSERT_TRUE(acknowledged()) << messagesFrom(seen).join('|').toStdString();
      EXPECT_EQ(lastParams(0x81), Bytes{20});
    } else {
      p->KalvoxBtn->click();
      KalvoxFrm* f = FormRegistry::find<KalvoxFrm>();
      ASSERT_TRUE(f);
      EXPECT_EQ(f->Meter2StandCbx->currentText(), QStringLiteral("DOD"));
      f->KalvoxSetBtn->click();
      ASSERT_TRUE(acknowledged()) << messagesFrom(seen).join('|').toStdString();
      EXPECT_EQ(lastParams(0x84), Bytes(meter.dose.begin(), meter.dose.end()));
    }
    EXPECT_EQ(messagesFrom(seen), QStringList{QStringLiteral("Set OK !!!")});
    EXPECT_EQ(road_.meter.requestCount(i % 2 == 0 ? 0x01 : 0x04), asked + 1);
  }
  EXPECT_EQ(road_.meter.settings().lcdContrast, meter.lcdContrast);
  EXPECT_EQ(road_.meter.settings().dose, meter.dose);
  downloadEndsWhole();
  // Every block asked once: no reply on its way was cut by a window's
  // opening (a cut one is asked again).
  EXPECT_EQ(road_.meter.requestCount(0x12), 10000u / 10);
}

// Answers that do not reach the window: lost twice, the contrast is asked
// a third time and shown; never coming, the dose window says it could not
// read the meter and its Set writes nothing.
TEST_F(BusyLine, ReadBackLostIsAskedAgainAndNeverComingIsSaid) {
  ASSERT_TRUE(downloadUntil(4000, 50));
  Setting418PanelFrm* p = settingPanel();
  ASSERT_TRUE(p);
  const int seen = static_cast<int>(road_.messages().size());
  road_.meter.addFault({emu::Fault::Drop, 0x01, 0, 2});
  const std::size_t contrastAsked = road_.meter.requestCount(0x01);
  p->LcdContrastBtn->click();
  EXPECT_EQ(road_.meter.requestCount(0x01), contrastAsked + 3);
  ASSERT_TRUE(FormRegistry::find<OneSetForm>());
  EXPECT_EQ(FormRegistry::find<OneSetForm>()->SetCbx->currentText(), QStringLiteral("5"));
  EXPECT_TRUE(messagesFrom(seen).isEmpty()) << messagesFrom(seen).join('|').toStdString();

  road_.meter.addFault(emu::FaultRule::always(emu::Fault::Drop, 0x04));
  const std::size_t doseAsked = road_.meter.requestCount(0x04);
  p->KalvoxBtn->click();
  EXPECT_EQ(road_.meter.requestCount(0x04), doseAsked + kReadAsks);
  EXPECT_EQ(messagesFrom(seen), QStringList{q(meterNotReadText())});
  KalvoxFrm* f = FormRegistry::find<KalvoxFrm>();
  ASSERT_TRUE(f);
  const std::size_t writes = road_.meter.requestCount(0x84);
  f->KalvoxSetBtn->click();
  EXPECT_EQ(road_.messages().last(), q(settingsUnreadText()));

  // The command tree's node asks again the same way, and says so alike.
  road_.meter.addFault(emu::FaultRule::always(emu::Fault::Drop, 0x03));
  const std::size_t apoAsked = road_.meter.requestCount(0x03);
  const auto node =
      road_.panel->TreeView1->findItems(QStringLiteral("Lcd APO"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(node.isEmpty());
  road_.panel->TreeView1_NodeClick(node.first());
  EXPECT_EQ(road_.meter.requestCount(0x03), apoAsked + kReadAsks);
  EXPECT_EQ(road_.messages().last(), q(meterNotReadText()));
  EXPECT_TRUE(State().poll.downloadRunning());
  downloadEndsWhole();
  EXPECT_EQ(road_.meter.requestCount(0x84), writes);
}

// The status bar clock and a clock window opened mid-download keep time;
// no identification request goes between the blocks, the clock window's
// own requests do.
TEST_F(BusyLine, ClockAndClockWindowKeepTimeDuringADownload) {
  // The computer's clock on the program's: 2024/03/07 09:05:00 as the
  // download starts, on by the program's time.
  const auto start = road_.clock->now();
  const auto pcSecond = [this, start] {
    return std::chrono::duration_cast<std::chrono::seconds>(road_.clock->now() - start).count();
  };
  const QDateTime origin(QDate(2024, 3, 7), QTime(9, 5, 0), QTimeZone::utc());
  State().poll.setClock([&] {
    const QDateTime t = origin.addSecs(pcSecond());
    return DateTime{t.date().year(), t.date().month(),  t.date().day(),
                    t.time().hour(), t.time().minute(), t.time().second()};
  });
  road_.meter.setClock({2019, 1, 2, 3, 4, 5});
  ASSERT_TRUE(downloadUntil(10000, 20));
  const std::size_t models = road_.meter.requestCount(0x00), clocks = road_.meter.requestCount(0x02);

  // Wherever the download is, the status bar shows the computer's second
  // of now or of the second before.
  long long worst = 0, samples = 0;
  const auto lag = [&] {
    const QDateTime shown =
        QDateTime::fromString(road_.panel->statusPanelText(4), QStringLiteral("yyyy / MM / dd   hh:mm:ss"));
    if (!shown.isValid()) return 1000LL;
    return pcSecond() - origin.secsTo(QDateTime(shown.date(), shown.time(), QTimeZone::utc()));
  };
  ASSERT_TRUE(road_.until([&] {
    worst = std::max(worst, lag());
    ++samples;
    return pcSecond() >= 3;
  }));
  EXPECT_LE(worst, 1) << samples << " samples";
  EXPECT_EQ(road_.meter.requestCount(0x00), models);
  EXPECT_EQ(road_.meter.requestCount(0x02), clocks);

  // The clock window opened now shows both clocks, and they go on.
  road_.panel->Toolbar1_ButtonClick(QStringLiteral("RTC"));
  RTCFrm* rtc = FormRegistry::find<RTCFrm>();
  ASSERT_TRUE(rtc);
  ASSERT_TRUE(State().poll.downloadRunning());
  ASSERT_TRUE(road_.until(
      [&] {
        return rtc->PcTimeNowLbl->text().startsWith(QStringLiteral("2024/03/07 09:05:0")) &&
               rtc->MeterTimeNowLbl->text().startsWith(QStringLiteral("2019/01/02 03:04"));
      },
      1000));
  const QString pcThen = rtc->PcTimeNowLbl->text(), meterThen = rtc->MeterTimeNowLbl->text();
  ASSERT_TRUE(road_.until(
      [&] {
        worst = std::max(worst, lag());
        return rtc->PcTimeNowLbl->text() != pcThen && rtc->MeterTimeNowLbl->text() != meterThen;
      },
      2000));
  EXPECT_TRUE(State().poll.downloadRunning());
  EXPECT_LE(worst, 1);
  EXPECT_GT(road_.meter.requestCount(0x02), clocks);
  EXPECT_EQ(road_.meter.requestCount(0x00), models);
  downloadEndsWhole();
}

// Clear Memory while the download runs: refused, no question, no erase on
// the line; once the download has ended the erase goes as ever.
TEST_F(BusyLine, EraseIsRefusedWhileADownloadRuns) {
  ASSERT_TRUE(downloadUntil(3000, 30));
  const int seen = static_cast<int>(road_.messages().size());
  road_.panel->Toolbar1_ButtonClick(QStringLiteral("Clear"));
  ClearMemoryFrm* f = FormRegistry::find<ClearMemoryFrm>();
  ASSERT_TRUE(f);
  MsgBox::answers().push_back(MsgResult::Ok);  // for a question that must not come
  f->ClearBtn->click();
  EXPECT_EQ(messagesFrom(seen), QStringList{q(eraseDuringDownloadText())});
  EXPECT_EQ(MsgBox::shown().back().icon, MsgIcon::Critical);
  road_.passLongestWait();
  EXPECT_EQ(road_.meter.requestCount(0x0B), 0u);
  downloadEndsWhole();

  f = FormRegistry::find<ClearMemoryFrm>();
  ASSERT_TRUE(f);
  f->ClearBtn->click();
  EXPECT_EQ(road_.messages().last(), q(State().texts.TxtClearMemoryAreYouSure));
  EXPECT_TRUE(road_.meter.waitForRequests(1, 0x0B));
}

// Memory while a download runs: the list is read between the blocks, and
// its end leaves the download's progress on the panel, never "Load
// Complete" before the download's own end.
TEST_F(BusyLine, MemoryDuringADownloadLeavesItsProgress) {
  ASSERT_TRUE(downloadUntil(3000, 30));
  bool completeTooEarly = false;
  const auto watch = [&] {
    if (State().poll.downloadRunning() &&
        road_.panel->MemoryMessageLbl->text() == QStringLiteral("Load Complete"))
      completeTooEarly = true;
  };
  road_.panel->Toolbar1_ButtonClick(QStringLiteral("Memory"));
  ASSERT_TRUE(road_.until([&] {
    watch();
    return road_.messages().count(QStringLiteral("Get Memory Info OK !!!")) == 2;
  }));
  ASSERT_TRUE(State().poll.downloadRunning());
  ASSERT_TRUE(road_.until(
      [&] {
        watch();
        return !State().poll.downloadRunning();
      },
      120000));
  EXPECT_FALSE(completeTooEarly);
  EXPECT_EQ(road_.panel->MemoryMessageLbl->text(), QStringLiteral("Load Complete"));
  EXPECT_EQ(road_.recordRows(), road_.expectedRows(1));
}

// A download stopped short (the meter fell silent), then Memory: the list
// is read again and the panel goes on saying where the download stopped,
// beside the records kept; once the data list window has gone, the list's
// end says "Load Complete" again.
TEST_F(BusyLine, AfterAStoppedDownloadMemoryDoesNotSayLoadComplete) {
  ASSERT_TRUE(downloadUntil(300, 50));
  road_.meter.setSilent(true);
  ASSERT_TRUE(road_.until([] { return !State().poll.downloadRunning(); }, 60000));
  const QString stopped = road_.panel->MemoryMessageLbl->text();
  ASSERT_TRUE(stopped.startsWith(QStringLiteral("Stopped ==> "))) << stopped.toStdString();
  const int kept = static_cast<int>(road_.recordRows().size());
  EXPECT_EQ(stopped, QStringLiteral("Stopped ==> %1 / 300").arg(kept));
  ASSERT_LT(kept, 300);

  road_.meter.setSilent(false);
  ASSERT_TRUE(road_.loadMemoryList());
  road_.passLongestWait();
  EXPECT_EQ(road_.panel->MemoryMessageLbl->text(), stopped);
  EXPECT_EQ(road_.recordRows().size(), kept);

  // The records kept let go with the data list window.
  MsgBox::answers().push_back(MsgResult::No);
  DataListFrm* list = FormRegistry::find<DataListFrm>();
  ASSERT_TRUE(list);
  ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(list->parentWidget())->close());
  ASSERT_TRUE(road_.loadMemoryList());
  EXPECT_EQ(road_.panel->MemoryMessageLbl->text(), QStringLiteral("Load Complete"));
}

}  // namespace
}  // namespace vkz
