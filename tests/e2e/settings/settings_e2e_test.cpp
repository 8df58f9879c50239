// The setting windows against the meter emulator, through the real windows:
// each opens from the setting panel (or the toolbar, the command tree, the
// main window's background), shows what the meter holds, writes a changed
// value as the exact frame the meter receives, shows the meter's
// acknowledgement, and shows the new value when it is read back. A window
// takes the meter's first answer of its opening only: a copy of it that
// comes later leaves what the user changed meanwhile.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <functional>

#include "emulator/emulator.h"
#include "link/win/comportsetfrm.h"
#include "polling/pollstate.h"
#include "settings/setoutcome.h"
#include "settings/win/kalvoxfrm.h"
#include "settings/win/ledalarmfrm.h"
#include "settings/win/lunchtimefrm.h"
#include "settings/win/onesetform.h"
#include "settings/win/readonopen.h"
#include "settings/win/rtcfrm.h"
#include "settings/win/screenfrm.h"
#include "settings/win/setting418panelfrm.h"
#include "settings/win/settingwindows.h"
#include "settings/win/timerfrm.h"
#include "settings/win/valuewindows.h"
#include "settings/win/welcomsetfrm.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "support/common/download_road.h"
#include "support/common/log_capture.h"
#include "support/common/qstring_print.h"
#include "ui/listpos.h"
#include "ui/msgbox.h"
#include "ui/qtext.h"
#include "unit/link/testpty.h"

namespace vkz {
namespace {

using emu::Bytes;
using namespace std::chrono_literals;

// The head of the name's write: start byte, length 12, code 0x8E.
constexpr std::array<std::uint8_t, 4> kNameWriteHead{0x02, 0x00, 0x0C, 0x8E};

class SettingsRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(road_.start(tmp_.path().toStdString())) << road_.meter.lastError();
    installSettingWindows();
  }

  // The meter's acknowledgement of the write just made, shown as a message.
  bool acknowledged() {
    const std::size_t before = seen_;
    const bool ok = road_.until([&] { return static_cast<std::size_t>(road_.messages().size()) > before; });
    seen_ = static_cast<std::size_t>(road_.messages().size());
    return ok && road_.messages().last() == QStringLiteral("Set OK !!!");
  }
  // The last request of `code` the meter received, as it came over the line.
  Bytes lastRequest(int code) {
    const auto r = road_.meter.requests(code);
    return r.empty() ? Bytes{} : r.back().bytes;
  }
  Setting418PanelFrm* settingPanel() {
    road_.panel->Toolbar1_ButtonClick(QStringLiteral("SettingPanel"));
    return FormRegistry::find<Setting418PanelFrm>();
  }
  QTreeWidgetItem* treeNode(const QString& text) {
    const auto found = road_.panel->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // The access test passed: the meter-name panel opened and read.
  void openNamePanel() {
    MsgBox::inputAnswers() = {QStringLiteral("857")};
    road_.panel->MDIForm_DblClick();
  }
  // Until every answer to a request of `code` the meter sent (`count`, a
  // copy counted as one more) has been read and handled by the program.
  bool answersHandled(int code, std::size_t count) {
    const auto written = [&] {
      std::size_t n = 0;
      for (const emu::SentReply& r : road_.meter.replies()) {
        if (r.code != code) continue;
        n += r.written != emu::SteadyClock::time_point{};
        n += r.copyWritten != emu::SteadyClock::time_point{};
      }
      return n;
    };
    return road_.until([&] { return written() >= count && lineDrained(road_.meter); }) &&
           settleLine(road_.meter);
  }

  QTemporaryDir tmp_;
  DownloadRoad road_{true};
  std::size_t seen_ = 0;
};

TEST_F(SettingsRoad, PanelButtonsOpenTheirWindowAndAskForTheirGroup) {
  installValueWindows();
  Setting418PanelFrm* p = settingPanel();
  ASSERT_TRUE(p && p->isVisible());
  EXPECT_EQ(p->frameGeometry().topLeft(),
            road_.panel->frameGeometry().topLeft() + QPoint(road_.panel->frameGeometry().width(), 0));
  struct Button {
    QPushButton* button;
    int code;
    const char* window;
  };
  const Button buttons[] = {
      {p->LcdContrastBtn, 0x01, "OneSetForm"},    {p->LcdAPOBtn, 0x03, "OneSetForm"},
      {p->KalvoxBtn, 0x04, "KalvoxFrm"},          {p->ScreenBtn, 0x05, "ScreenFrm"},
      {p->PauseBtn, 0x06, "OneSetForm"},          {p->LEDAlarmBtn, 0x07, "LEDAlarmFrm"},
      {p->AutoLockKeypadBtn, 0x08, "OneSetForm"}, {p->AutoScrollBtn, 0x09, "OneSetForm"},
      {p->TimersBtn, 0x0A, "TimerFrm"},           {p->WelcomInputBtn, 0x10, "WelcomSetFrm"},
      {p->BtnCalibration, 0x13, "OneSetForm"},    {p->BtnLunchTime, 0x14, "LunchTimeFrm"},
      {p->BtnIntervalTime, 0x15, "OneSetForm"},
  };
  for (const Button& b : buttons) {
    const std::string name = b.button->objectName().toStdString();
    const std::size_t before = road_.meter.requestCount(b.code);
    b.button->click();
    EXPECT_TRUE(road_.meter.waitForRequests(before + 1, b.code)) << name;
    EXPECT_EQ(road_.meter.requestCount(b.code), before + 1) << name;
    EXPECT_TRUE(road_.panel->pollingRunning());
    // The window stands maximised in the main window's client area.
    QMdiSubWindow* sub = road_.panel->mdiArea()->activeSubWindow();
    ASSERT_TRUE(sub && sub->widget()) << name;
    EXPECT_EQ(sub->widget()->objectName(), QLatin1String(b.window)) << name;
    EXPECT_TRUE(sub->widget()->isVisible()) << name;
    EXPECT_TRUE(sub->isMaximized()) << name;
    EXPECT_EQ(sub->geometry(), road_.panel->mdiArea()->viewport()->rect()) << name;
  }
  // One setting window at a time: the screen window closed the dose one.
  EXPECT_FALSE(FormRegistry::loaded<KalvoxFrm>());
  EXPECT_TRUE(road_.messages().isEmpty());
}

TEST_F(SettingsRoad, DoseChannelsShowWriteAndReadBack) {
  Setting418PanelFrm* p = settingPanel();
  p->KalvoxBtn->click();
  KalvoxFrm* f = FormRegistry::find<KalvoxFrm>();
  ASSERT_TRUE(f);
  // The meter's settings: D1 OSHA - 80, D2 on with DOD, D3 off with ISO - 85.
  EXPECT_EQ(f->Meter1EnCbx->currentText(), QStringLiteral("Enabled"));
  EXPECT_EQ(f->Meter2StandCbx->currentText(), QStringLiteral("DOD"));
  EXPECT_EQ(f->Meter2ERCbx->currentText(), QStringLiteral("4"));
  EXPECT_FALSE(f->Meter3StandCbx->isVisibleTo(f));

  // D2 on USER2 with threshold 75 and PW 07:30.
  setListPosition(f->Meter2StandCbx, 11);
  setListPosition(f->Meter2TCbx, 5);
  setListPosition(f->Meter2HrCbx, 7);
  setListPosition(f->Meter2MinCbx, 6);
  f->KalvoxSetBtn->click();
  const Bytes dose{0x00, 0x00, 0x50, 0x5A, 0x05, 0x69, 0x01, 0xE0, 0x01, 0x0B, 0x00, 0x4B, 0x55,
                   0x04, 0x69, 0x01, 0xC2, 0x00, 0x06, 0x01, 0x46, 0x55, 0x03, 0x69, 0x01, 0xE0};
  ASSERT_TRUE(acknowledged()) << road_.messages().join('|').toStdString();
  EXPECT_EQ(lastRequest(0x84), emu::makeRequest(0x84, dose));
  EXPECT_TRUE(road_.panel->pollingRunning());

  p->KalvoxBtn->click();  // loaded afresh and read back
  f = FormRegistry::find<KalvoxFrm>();
  EXPECT_EQ(f->Meter2StandCbx->currentText(), QStringLiteral("USER2"));
  EXPECT_EQ(f->Meter2TCbx->currentText(), QStringLiteral("75"));
  EXPECT_EQ(f->Meter2HrCbx->currentText() + ':' + f->Meter2MinCbx->currentText(), QStringLiteral("07:30"));

  // The meter asks for the dose write again after the user was told "Set
  // OK !!!" and changed the lists: nothing goes out, neither the record of
  // the last Set nor the lists, and no box comes. The log says why.
  test::LogCapture log({LogArea::Poll});
  setListPosition(f->Meter2TCbx, 0);
  const std::size_t writes = road_.meter.requestCount(0x84);
  road_.meter.sendRaw(emu::makeReply(0x55, {0x84}));
  ASSERT_TRUE(road_.until([&] { return !log.matching("write 0x84 not sent again").empty(); }));
  road_.passLongestWait();
  EXPECT_EQ(road_.meter.requestCount(0x84), writes);
  const auto kept = road_.meter.settings().dose;
  EXPECT_EQ(Bytes(kept.begin(), kept.end()), dose);
  EXPECT_EQ(log.matching("answered already and the user told its outcome").size(), 1u);
  EXPECT_EQ(road_.messages().size(), static_cast<int>(seen_)) << road_.messages().join('|').toStdString();
}

// A slow meter asks for the dose write again 2.4 s after the Set and
// confirms the re-sent write 2.5 s later, past the wait's bound counted from
// the Set: the user sees "Set OK !!!" and nothing else.
TEST_F(SettingsRoad, WriteAskedAgainAndConfirmedLateIsSetOkAlone) {
  Setting418PanelFrm* p = settingPanel();
  p->KalvoxBtn->click();
  KalvoxFrm* f = FormRegistry::find<KalvoxFrm>();
  ASSERT_TRUE(f);
  road_.meter.neverAcknowledge(0x84);  // the test answers for the meter
  const std::size_t writes = road_.meter.requestCount(0x84);
  f->KalvoxSetBtn->click();
  ASSERT_TRUE(road_.meter.waitForRequests(writes + 1, 0x84));
  road_.clock->ticks(150);
  road_.meter.sendRaw(emu::makeReply(0x55, {0x84}));
  ASSERT_TRUE(road_.until([&] { return road_.meter.requestCount(0x84) == writes + 2; }));
  road_.clock->ticks(156);
  EXPECT_TRUE(road_.messages().isEmpty()) << road_.messages().join('|').toStdString();
  road_.meter.sendRaw(emu::makeReply(0x84, {0x84}));
  ASSERT_TRUE(acknowledged()) << road_.messages().join('|').toStdString();
  road_.clock->ticks(PollLoop::kSettingWaitTicks);
  EXPECT_EQ(road_.messages(), QStringList{QStringLiteral("Set OK !!!")});
}

// Set in the dose window, its acknowledgement lost, and Set in the
// meter-name panel 0.4 s later: the name is held back with a message that
// says why, and the dose write ends in its own message. Once the dose's
// wait is over, the name goes out and is confirmed.
TEST_F(SettingsRoad, SecondSetWhileAWriteAwaitsItsAnswerIsHeldBack) {
  Setting418PanelFrm* p = settingPanel();
  p->KalvoxBtn->click();
  KalvoxFrm* f = FormRegistry::find<KalvoxFrm>();
  ASSERT_TRUE(f);
  MsgBox::inputAnswers() = {QStringLiteral("857")};
  road_.panel->MDIForm_DblClick();
  ASSERT_FALSE(road_.panel->SNPic->isHidden());
  const QStringList before = road_.messages();  // the code's input box
  road_.meter.neverAcknowledge(0x84);
  const std::size_t doses = road_.meter.requestCount(0x84), names = road_.meter.requestCount(0x8E);
  f->KalvoxSetBtn->click();
  ASSERT_TRUE(road_.meter.waitForRequests(doses + 1, 0x84));
  road_.clock->ticks(25);
  road_.panel->SNTxt->setText(QStringLiteral("VKZ0012"));
  road_.panel->SNSendBtn->click();
  road_.passLongestWait();
  EXPECT_EQ(road_.meter.requestCount(0x8E), names);
  EXPECT_EQ(
      road_.messages().mid(before.size()),
      (QStringList{QStringLiteral("The meter has not answered the setting sent before. Wait for its answer "
                                  "(a few seconds at most), then press Set again."),
                   QString::fromStdString(Waits::settingNotConfirmedText())}));

  seen_ = static_cast<std::size_t>(road_.messages().size());
  road_.panel->SNSendBtn->click();
  ASSERT_TRUE(acknowledged()) << road_.messages().join('|').toStdString();
  EXPECT_EQ(road_.meter.requestCount(0x8E), names + 1);
}

// The meter-name write's acknowledgement comes 9 s late: by then the user
// has been told the meter did not confirm it and has pressed Set in the
// clock window, whose own acknowledgement is lost on the line. The name's
// late answer is no answer to the clock write: no "Set OK !!!" comes, the
// clock write ends in its own message, and the late answer is only logged.
TEST_F(SettingsRoad, LateAcknowledgementEndsNoOtherWrite) {
  using namespace std::chrono_literals;
  const QString notConfirmed = QString::fromStdString(Waits::settingNotConfirmedText());
  test::LogCapture log({LogArea::Poll});
  MsgBox::inputAnswers() = {QStringLiteral("857")};
  road_.panel->MDIForm_DblClick();
  ASSERT_FALSE(road_.panel->SNPic->isHidden());
  const qsizetype before = road_.messages().size();
  road_.meter.neverAcknowledge(0x8E);  // the test answers for the meter, late
  road_.panel->SNTxt->setText(QStringLiteral("VKZ0012"));
  road_.panel->SNSendBtn->click();
  const auto nameSet = road_.clock->now();
  ASSERT_TRUE(road_.until([&] { return road_.messages().size() > before; }));
  EXPECT_EQ(road_.messages().mid(before), QStringList{notConfirmed});

  road_.meter.addFault(emu::FaultRule::nth(emu::Fault::Drop, 0x82, 1));
  road_.panel->Toolbar1_ButtonClick(QStringLiteral("RTC"));
  RTCFrm* f = FormRegistry::find<RTCFrm>();
  ASSERT_TRUE(f);
  road_.panel->Timer1_Timer();  // the computer's time shown
  const std::size_t clockWrites = road_.meter.requestCount(0x82);
  f->RTCSetBtn->click();
  ASSERT_TRUE(road_.until([&] { return road_.meter.requestCount(0x82) == clockWrites + 1; }));
  ASSERT_TRUE(road_.until([&] { return road_.clock->now() >= nameSet + 9s; }));
  road_.meter.sendRaw(emu::makeReply(0x8E, {0x8E}));
  ASSERT_TRUE(road_.until([&] { return road_.messages().size() > before + 1; }));
  road_.passLongestWait();
  EXPECT_EQ(road_.messages().mid(before), (QStringList{notConfirmed, notConfirmed}));
  EXPECT_EQ(log.matching("acknowledgement 0x8E dropped").size(), 1u);
}

TEST_F(SettingsRoad, ScreensShowWriteAndReadBack) {
  const auto meterPages = road_.meter.settings().screens;
  Setting418PanelFrm* p = settingPanel();
  p->ScreenBtn->click();
  ScreenFrm* f = FormRegistry::find<ScreenFrm>();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->UpPageCbx[0]->currentText(), QStringLiteral("Dose"));
  EXPECT_EQ(f->DownPageCbx[0]->currentText(), QStringLiteral("TWA"));
  EXPECT_EQ(f->KalvoxCbx[5]->currentText(), QStringLiteral("Kalvox 3"));

  // Unchanged, the pages go back to the meter exactly as read: their
  // channels included.
  f->ScreenSetBtn->click();
  ASSERT_TRUE(acknowledged());
  EXPECT_EQ(lastRequest(0x85), emu::makeRequest(0x85, Bytes(meterPages.begin(), meterPages.end())));

  // Page 3 shows LAVG above LAFMax: the upper line goes OFF.
  setListPosition(f->UpPageCbx[0], 17);
  setListPosition(f->DownPageCbx[0], 32);
  setListPosition(f->KalvoxCbx[0], 1);
  f->ScreenSetBtn->click();
  ASSERT_TRUE(acknowledged());
  Bytes pages(meterPages.begin(), meterPages.end());
  pages[0] = 1;
  pages[1] = 132;
  pages[2] = 34;
  EXPECT_EQ(lastRequest(0x85), emu::makeRequest(0x85, pages));

  p->ScreenBtn->click();
  f = FormRegistry::find<ScreenFrm>();
  EXPECT_EQ(f->UpPageCbx[0]->currentText(), QStringLiteral("OFF"));
  EXPECT_EQ(f->DownPageCbx[0]->currentText(), QStringLiteral("LAFMax"));
  EXPECT_EQ(f->KalvoxCbx[0]->currentText(), QStringLiteral("Kalvox 2"));
}

TEST_F(SettingsRoad, ClockFromTheToolbarSetsTheMeterToTheComputerTime) {
  road_.meter.setClock({2019, 1, 2, 3, 4, 5});
  State().poll.setClock([] { return DateTime{2024, 3, 7, 9, 5, 1}; });
  const std::size_t asked = road_.meter.requestCount(0x02);
  road_.panel->Toolbar1_ButtonClick(QStringLiteral("RTC"));
  RTCFrm* f = FormRegistry::find<RTCFrm>();
  ASSERT_TRUE(f && f->isVisible());
  EXPECT_TRUE(road_.panel->pollingRunning());
  EXPECT_EQ(road_.meter.requestCount(0x02), asked);  // opening sends nothing

  road_.panel->Timer1_Timer();
  EXPECT_EQ(f->PcTimeNowLbl->text(), QStringLiteral("2024/03/07 09:05:01"));
  ASSERT_TRUE(
      road_.until([&] { return f->MeterTimeNowLbl->text().startsWith(QStringLiteral("2019/01/02 03:04")); }));

  f->RTCSetBtn->click();
  ASSERT_TRUE(acknowledged());
  EXPECT_EQ(emu::toHex(lastRequest(0x82)), "02 00 08 82 07 E8 03 07 09 05 01 6C");
  road_.panel->Timer1_Timer();
  EXPECT_TRUE(
      road_.until([&] { return f->MeterTimeNowLbl->text().startsWith(QStringLiteral("2024/03/07 09:0")); }));
}

TEST_F(SettingsRoad, MeterNameFromTheBackgroundInCodePage1252) {
  MsgBox::inputAnswers() = {QStringLiteral("code 857")};
  road_.panel->MDIForm_DblClick();
  ASSERT_FALSE(road_.panel->SNPic->isHidden());
  ASSERT_TRUE(road_.until([&] { return road_.panel->SNTxt->text() == QStringLiteral("VKZ00012345 "); }));

  road_.panel->SNTxt->setText(QStringLiteral("Zähler 7"));
  seen_ = static_cast<std::size_t>(road_.messages().size());  // the code prompt is not an answer
  road_.panel->SNSendBtn->click();
  EXPECT_EQ(road_.panel->SNTxt->text(), QStringLiteral("Zähler 7   "));
  ASSERT_TRUE(acknowledged());
  EXPECT_EQ(emu::toHex(lastRequest(0x8E)),
            emu::toHex(emu::makeRequest(0x8E, {'Z', 0xE4, 'h', 'l', 'e', 'r', ' ', '7', ' ', ' ', ' '})));

  road_.panel->SNExitBtn->click();
  road_.panel->SNTxt->clear();
  MsgBox::inputAnswers() = {QStringLiteral("857")};
  road_.panel->MDIForm_DblClick();
  EXPECT_TRUE(
      road_.until([&] { return road_.panel->SNTxt->text().startsWith(QStringLiteral("Zähler 7   ")); }));
}

// The meter's name read as it is; then another meter holds the line (the
// meter's name changed) and every answer to the name's read is lost. The
// panel opened again shows no name, not the previous meter's: it asks three
// times, says it could not read the meter, and its Set writes nothing,
// neither the box's blanks nor what the user typed. Once the meter
// answers, the panel opened again shows the new meter's name.
TEST_F(SettingsRoad, MeterNameNotReadIsNeitherShownNorWritten) {
  openNamePanel();
  ASSERT_EQ(road_.panel->SNTxt->text(), QStringLiteral("VKZ00012345 "));
  road_.panel->SNExitBtn->click();

  emu::Settings other = road_.meter.settings();
  other.meterName = emu::Settings::text<12>("KRD00067890 ");
  road_.meter.setSettings(other);
  road_.meter.addFault(emu::FaultRule::always(emu::Fault::Drop, 0x11));
  const std::size_t asked = road_.meter.requestCount(0x11), names = road_.meter.requestCount(0x8E);
  const qsizetype before = road_.messages().size();
  openNamePanel();
  ASSERT_FALSE(road_.panel->SNPic->isHidden());
  EXPECT_EQ(road_.meter.requestCount(0x11), asked + kReadAsks);
  EXPECT_TRUE(road_.panel->SNTxt->text().isEmpty());
  EXPECT_EQ(road_.messages().mid(before).last(), q(meterNotReadText()));
  EXPECT_TRUE(road_.panel->pollingRunning());

  for (const QString& typed : {QString(), QStringLiteral("VKZ00012345")}) {
    SCOPED_TRACE(typed.toStdString());
    road_.panel->SNTxt->selectAll();
    QTest::keyClicks(road_.panel->SNTxt, typed);
    road_.panel->SNSendBtn->click();
    EXPECT_EQ(road_.messages().last(), q(settingsUnreadText()));
    EXPECT_EQ(MsgBox::shown().back().icon, MsgIcon::Critical);
  }
  road_.passLongestWait();
  EXPECT_EQ(road_.meter.requestCount(0x8E), names);
  EXPECT_EQ(road_.meter.settings().meterName, other.meterName);

  road_.meter.clearFaults();
  openNamePanel();
  EXPECT_EQ(road_.panel->SNTxt->text(), QStringLiteral("KRD00067890 "));
}

// The name was read from the meter on COM1; then the user links COM2 (a
// device with another meter, or none) and presses Set: the box holds COM1's
// meter's name, which is never written to the meter on COM2 as its own.
TEST_F(SettingsRoad, MeterNameReadOnAnotherPortIsNotWritten) {
  openNamePanel();
  ASSERT_EQ(road_.panel->SNTxt->text(), QStringLiteral("VKZ00012345 "));
  vkztest::TestPty com2;
  ASSERT_TRUE(com2.ok());
  ASSERT_TRUE(QFile::link(q(com2.slave()), tmp_.filePath(QStringLiteral("com/COM2"))));
  ComPortSetFrm* f = FormRegistry::get<ComPortSetFrm>();
  f->ComPortCbx->setCurrentIndex(1);
  f->LinkBtn->click();
  ASSERT_EQ(State().PortApi.IsOpen(2), -1);
  ASSERT_EQ(State().link.CurPort, 2);
  com2.drain();

  const std::size_t names = road_.meter.requestCount(0x8E);
  road_.panel->SNSendBtn->click();
  EXPECT_EQ(road_.messages().last(), q(settingsUnreadText()));
  EXPECT_TRUE(road_.panel->SNTxt->text().isEmpty());
  road_.passLongestWait();
  EXPECT_EQ(road_.meter.requestCount(0x8E), names);
  const std::vector<std::uint8_t> sent = com2.drain();
  EXPECT_EQ(std::search(sent.begin(), sent.end(), kNameWriteHead.begin(), kNameWriteHead.end()), sent.end())
      << emu::toHex(Bytes(sent.begin(), sent.end()));
}

// Every answer to the name's read comes 2 s late: the panel has said it
// could not read the meter, and the user types a name. The answer leaves
// the box to the user (the answers to the read asked again too), and once
// it came, Set writes what was typed.
TEST_F(SettingsRoad, LateMeterNameLeavesWhatTheUserTyped) {
  road_.meter.addFault({emu::Fault::Delay, 0x11, 0, -1, 2000ms});
  const std::size_t asked = road_.meter.requestCount(0x11);
  openNamePanel();
  EXPECT_EQ(road_.messages().last(), q(meterNotReadText()));
  EXPECT_TRUE(road_.panel->SNTxt->text().isEmpty());
  QTest::keyClicks(road_.panel->SNTxt, QStringLiteral("NEW 7"));
  road_.panel->SNSendBtn->click();
  EXPECT_EQ(road_.messages().last(), q(settingsUnreadText()));

  ASSERT_TRUE(answersHandled(0x11, asked + kReadAsks));
  EXPECT_EQ(road_.panel->SNTxt->text(), QStringLiteral("NEW 7"));
  seen_ = static_cast<std::size_t>(road_.messages().size());
  const std::size_t names = road_.meter.requestCount(0x8E);
  road_.panel->SNSendBtn->click();
  ASSERT_TRUE(acknowledged()) << road_.messages().join('|').toStdString();
  EXPECT_EQ(road_.meter.requestCount(0x8E), names + 1);
  EXPECT_EQ(emu::toHex(lastRequest(0x8E)),
            emu::toHex(emu::makeRequest(0x8E, {'N', 'E', 'W', ' ', '7', ' ', ' ', ' ', ' ', ' ', ' '})));
}

// The meter answers the dose window's read twice, 2.5 s apart, and the user
// picks MSHA - 80 for D1 in between: the second answer leaves the pick, and
// Set writes it.
TEST_F(SettingsRoad, DoseReadAnsweredTwiceLeavesThePickThatSetWrites) {
  road_.meter.addFault({emu::Fault::Duplicate, 0x04, 0, 1, 2500ms});
  const std::size_t asked = road_.meter.requestCount(0x04);
  settingPanel()->KalvoxBtn->click();
  KalvoxFrm* f = FormRegistry::find<KalvoxFrm>();
  ASSERT_TRUE(f);
  EXPECT_EQ(road_.meter.requestCount(0x04), asked + 1);
  EXPECT_EQ(f->Meter1StandCbx->currentText(), QStringLiteral("OSHA - 80"));
  setListPosition(f->Meter1StandCbx, 2);
  ASSERT_TRUE(answersHandled(0x04, asked + 2));
  EXPECT_EQ(f->Meter1StandCbx->currentText(), QStringLiteral("MSHA - 80"));

  auto dose = road_.meter.settings().dose;
  f->KalvoxSetBtn->click();
  ASSERT_TRUE(acknowledged()) << road_.messages().join('|').toStdString();
  dose[0] = 2;  // D1's standard; its values are OSHA - 80's
  EXPECT_EQ(lastRequest(0x84), emu::makeRequest(0x84, Bytes(dose.begin(), dose.end())));
  EXPECT_EQ(road_.meter.settings().dose, dose);
}

// What a window shows in its lists, text boxes and check boxes, by name.
QStringList shownIn(const QWidget* w) {
  QStringList out;
  for (const QComboBox* c : w->findChildren<QComboBox*>())
    out << c->objectName() + '=' + QString::number(c->currentIndex());
  for (const QLineEdit* e : w->findChildren<QLineEdit*>()) out << e->objectName() + '=' + e->text();
  for (const QCheckBox* c : w->findChildren<QCheckBox*>())
    out << c->objectName() + '=' + QString::number(c->isChecked());
  return out;
}

// Every window the read on open fills, its read answered twice 2.5 s apart
// and a control changed by the user in between: the copy changes nothing
// the window shows.
TEST_F(SettingsRoad, EveryWindowTakesOneReadBackPerOpening) {
  installValueWindows();
  Setting418PanelFrm* p = settingPanel();
  ASSERT_TRUE(p);
  const auto pickAnother = [](QComboBox* list) {
    setListPosition(list, (listPosition(list) + 1) % list->count());
  };
  const auto type = [](QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
  };
  // A button of the setting panel: the window it opened.
  const auto button = [&](QPushButton* Setting418PanelFrm::*b) {
    return [&, b]() -> QWidget* {
      (p->*b)->click();
      QMdiSubWindow* sub = road_.panel->mdiArea()->activeSubWindow();
      return sub ? sub->widget() : nullptr;
    };
  };
  using P = Setting418PanelFrm;
  struct Row {
    const char* what;
    int code;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> change;
  };
  const auto oneValue = [&](QWidget* w) { pickAnother(static_cast<OneSetForm*>(w)->SetCbx); };
  const Row rows[] = {
      {"Lcd contrast", 0x01, button(&P::LcdContrastBtn), oneValue},
      {"pause", 0x06, button(&P::PauseBtn), oneValue},
      {"calibration", 0x13, button(&P::BtnCalibration), oneValue},
      {"logging interval", 0x15, button(&P::BtnIntervalTime), oneValue},
      {"dose channels", 0x04, button(&P::KalvoxBtn),
       [&](QWidget* w) { pickAnother(static_cast<KalvoxFrm*>(w)->Meter2StandCbx); }},
      {"screens", 0x05, button(&P::ScreenBtn),
       [&](QWidget* w) { pickAnother(static_cast<ScreenFrm*>(w)->UpPageCbx[0]); }},
      {"LED alarm", 0x07, button(&P::LEDAlarmBtn),
       [&](QWidget* w) { type(static_cast<LEDAlarmFrm*>(w)->UpperTxt[0], QStringLiteral("99")); }},
      {"timers", 0x0A, button(&P::TimersBtn),
       [&](QWidget* w) { pickAnother(static_cast<TimerFrm*>(w)->TimerManuallyCbx); }},
      {"welcome text", 0x10, button(&P::WelcomInputBtn),
       [&](QWidget* w) { type(static_cast<WelcomSetFrm*>(w)->WelLineTxt[0], QStringLiteral("HELLO")); }},
      {"lunch time", 0x14, button(&P::BtnLunchTime),
       [&](QWidget* w) { pickAnother(static_cast<LunchTimeFrm*>(w)->CbxEn); }},
      {"meter name", 0x11,
       [&]() -> QWidget* {
         openNamePanel();
         return road_.panel->SNPic;
       },
       [&](QWidget*) { type(road_.panel->SNTxt, QStringLiteral("NEW 7")); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    road_.meter.addFault({emu::Fault::Duplicate, r.code, 0, 1, 2500ms});
    const std::size_t asked = road_.meter.requestCount(r.code);
    QWidget* w = r.open();
    ASSERT_TRUE(w);
    EXPECT_EQ(road_.meter.requestCount(r.code), asked + 1);  // the first answer came
    const QStringList read = shownIn(w);
    r.change(w);
    const QStringList changed = shownIn(w);
    ASSERT_NE(changed, read);
    ASSERT_TRUE(answersHandled(r.code, asked + 2));
    EXPECT_EQ(shownIn(w), changed);
  }
  EXPECT_FALSE(road_.messages().contains(q(meterNotReadText())));
}

TEST_F(SettingsRoad, MeterListToolbarAndCommandTreeOpenTheWindows) {
  // A click on the detected meter opens the setting panel.
  ASSERT_TRUE(road_.until([&] { return road_.panel->ControlListView->count() > 0; }));
  road_.panel->ControlListView_ItemClick(road_.panel->ControlListView->item(0));
  ASSERT_TRUE(FormRegistry::find<Setting418PanelFrm>() &&
              FormRegistry::find<Setting418PanelFrm>()->isVisible());

  const std::pair<const char*, int> nodes[] = {{"Kalvox", 0x04}, {"Screen", 0x05}};
  for (auto [text, code] : nodes) {
    QTreeWidgetItem* node = treeNode(QString::fromLatin1(text));
    ASSERT_TRUE(node) << text;
    const std::size_t before = road_.meter.requestCount(code);
    road_.panel->TreeView1_NodeClick(node);
    EXPECT_TRUE(road_.meter.waitForRequests(before + 1, code)) << text;
    EXPECT_TRUE(road_.panel->pollingRunning());
  }
  ScreenFrm* screens = FormRegistry::find<ScreenFrm>();
  ASSERT_TRUE(screens && screens->isVisible());
  EXPECT_EQ(screens->UpPageCbx[0]->currentText(), QStringLiteral("Dose"));  // the meter's page 3
  EXPECT_FALSE(FormRegistry::loaded<KalvoxFrm>());

  road_.panel->TreeView1_NodeClick(treeNode(QStringLiteral("RTC")));
  EXPECT_TRUE(FormRegistry::find<RTCFrm>() && FormRegistry::find<RTCFrm>()->isVisible());
  EXPECT_FALSE(FormRegistry::loaded<ScreenFrm>());
}

}  // namespace
}  // namespace vkz
