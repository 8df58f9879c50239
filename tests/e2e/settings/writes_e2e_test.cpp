// Only the writes the user made reach the meter, and every Set's box tells
// that write's fate: through the real windows against the meter emulator.
// A meter's request to send a write again goes nowhere in a fresh program
// and after the user was told the outcome; a meter that answers a write
// late, keeping the line's order, never has that answer taken for the next
// write of the same setting, which waits for it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

#include "emulator/emulator.h"
#include "polling/pollloop.h"
#include "settings/win/kalvoxfrm.h"
#include "settings/win/onesetform.h"
#include "settings/win/screenfrm.h"
#include "settings/win/setting418panelfrm.h"
#include "settings/win/settingwindows.h"
#include "settings/win/timerfrm.h"
#include "settings/win/valuewindows.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "support/common/download_road.h"
#include "support/common/log_capture.h"
#include "support/common/qstring_print.h"
#include "ui/formregistry.h"
#include "ui/listpos.h"
#include "ui/msgbox.h"

namespace vkz {
namespace {

using emu::Bytes;
using namespace std::chrono_literals;

class WritesRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(road_.start(tmp_.path().toStdString())) << road_.meter.lastError();
    installSettingWindows();
    installValueWindows();
  }

  Setting418PanelFrm* settingPanel() {
    road_.panel->Toolbar1_ButtonClick(QStringLiteral("SettingPanel"));
    return FormRegistry::find<Setting418PanelFrm>();
  }
  // The meter's setting records, as they stand.
  Bytes held() const {
    const emu::Settings s = road_.meter.settings();
    Bytes b(s.dose.begin(), s.dose.end());
    b.insert(b.end(), s.screens.begin(), s.screens.end());
    b.insert(b.end(), s.ledAlarm.begin(), s.ledAlarm.end());
    b.insert(b.end(), s.timers.begin(), s.timers.end());
    return b;
  }
  // The boxes shown since the test began looking.
  QStringList messagesSince(qsizetype from) const { return road_.messages().mid(from); }

  QTemporaryDir tmp_;
  DownloadRoad road_{true};
};

// A fresh program, linked, no Set pressed: the meter asks for each write it
// may ask for again. None of them goes out (the program's records are all
// zeros), no box comes, and the log says why.
TEST_F(WritesRoad, ResendRequestsInAFreshProgramWriteNothing) {
  test::LogCapture log({LogArea::Poll});
  const Bytes before = held();
  for (const std::uint8_t code : {0x84, 0x85, 0x87, 0x8A, 0x8B, 0x8C})
    road_.meter.sendRaw(emu::makeReply(0x55, {code}));
  ASSERT_TRUE(road_.until([&] { return log.matching("not sent again").size() == 6; }));
  road_.passLongestWait();
  for (const int code : {0x84, 0x85, 0x87, 0x8A, 0x8B, 0x8C})
    EXPECT_EQ(road_.meter.requestCount(code), 0u) << code;
  EXPECT_EQ(held(), before);
  EXPECT_EQ(log.matching("no write of that code was made in this run").size(), 6u);
  EXPECT_TRUE(road_.messages().isEmpty()) << road_.messages().join('|').toStdString();
}

// The meter refuses a write ("Set Fail !!!") and then asks for it again:
// nothing goes out, so the meter holds what the user was told it holds. The
// same for the dose channels, the screens and the timers' first frame.
TEST_F(WritesRoad, AfterSetFailAResendRequestLeavesTheMeterAsTheUserWasTold) {
  struct Case {
    const char* what;
    std::function<void(Setting418PanelFrm*)> set;  // opens the window, changes a value, presses Set
    std::uint8_t code;
  };
  const std::vector<Case> cases{
      {"dose channels",
       [](Setting418PanelFrm* p) {
         p->KalvoxBtn->click();
         KalvoxFrm* f = FormRegistry::find<KalvoxFrm>();
         ASSERT_TRUE(f);
         setListPosition(f->Meter2TCbx, 5);
         f->KalvoxSetBtn->click();
       },
       0x84},
      {"screens",
       [](Setting418PanelFrm* p) {
         p->ScreenBtn->click();
         ScreenFrm* f = FormRegistry::find<ScreenFrm>();
         ASSERT_TRUE(f);
         setListPosition(f->UpPageCbx[0], 17);
         f->ScreenSetBtn->click();
       },
       0x85},
      {"timers",
       [&](Setting418PanelFrm* p) {
         p->TimersBtn->click();
         TimerFrm* f = FormRegistry::find<TimerFrm>();
         ASSERT_TRUE(f);
         ASSERT_TRUE(road_.until([&] { return listPosition(f->RepeatCntCbx) == 0; }));
         setListPosition(f->TimerManuallyCbx, 0);
         f->TimerBtn->click();
       },
       0x8A},
  };
  Setting418PanelFrm* p = settingPanel();
  ASSERT_TRUE(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes before = held();
    const qsizetype from = road_.messages().size();
    road_.meter.failNextWrites(1);
    c.set(p);
    ASSERT_TRUE(road_.until([&] { return road_.messages().size() > from; }));
    EXPECT_EQ(messagesSince(from), QStringList{QStringLiteral("Set Fail !!!")});
    road_.meter.sendRaw(emu::makeReply(0x55, {c.code}));
    road_.passLongestWait();
    EXPECT_EQ(road_.meter.requestCount(c.code), 1u);
    EXPECT_EQ(held(), before);
    EXPECT_EQ(messagesSince(from), QStringList{QStringLiteral("Set Fail !!!")});
    EXPECT_TRUE(road_.panel->pollingRunning());
  }
}

// A meter that answers a write 9 s late (the line's order kept: every reply
// behind it waits too). The user is told the meter did not confirm it, and
// a second Set of that setting waits, saying why, until that answer has
// come; pressed again then, it goes out and ends with its own answer. So a
// late acknowledgement never gives "Set OK !!!" to a write the meter
// refused, and a late refusal never gives "Set Fail !!!" to one it took. In
// the meter-name panel and the LCD contrast window.
TEST_F(WritesRoad, LateAnswerNeverEndsTheNextWriteOfItsSetting) {
  const QString notConfirmed = QString::fromStdString(Waits::settingNotConfirmedText());
  const QString heldBack = QString::fromStdString(SettingWrites::owedText());
  struct Window {
    const char* what;
    std::uint8_t code;
    std::function<void()> open;          // until it shows the meter's value
    std::function<void(int value)> set;  // value 1 or 2 typed or picked, and Set
    std::function<bool(int value)> meterHolds;
  };
  const std::vector<Window> windows{
      {"meter name", 0x8E,
       [&] {
         MsgBox::inputAnswers() = {QStringLiteral("857")};
         road_.panel->MDIForm_DblClick();
         const auto name = road_.meter.settings().meterName;
         const QString shown = QString::fromLatin1(reinterpret_cast<const char*>(name.data()), 12);
         ASSERT_TRUE(road_.until([&] { return road_.panel->SNTxt->text() == shown; }));
       },
       [&](int value) {
         road_.panel->SNTxt->setText(value == 1 ? QStringLiteral("AAAA") : QStringLiteral("BBBB"));
         road_.panel->SNSendBtn->click();
       },
       [&](int value) {
         const auto name = road_.meter.settings().meterName;
         return name[0] == (value == 1 ? 'A' : 'B') && name[3] == name[0] && name[4] == ' ';
       }},
      {"LCD contrast", 0x81,
       [&] {
         settingPanel()->LcdContrastBtn->click();
         OneSetForm* f = FormRegistry::find<OneSetForm>();
         ASSERT_TRUE(f);
         const QString level = QString::number(road_.meter.settings().lcdContrast / 4);
         ASSERT_TRUE(road_.until([&] { return f->SetCbx->currentText() == level; }));
       },
       [&](int value) {
         OneSetForm* f = FormRegistry::find<OneSetForm>();
         ASSERT_TRUE(f);
         setListPosition(f->SetCbx, value == 1 ? 1 : 8);
         f->SetBtn->click();
       },
       [&](int value) { return road_.meter.settings().lcdContrast == (value == 1 ? 8 : 36); }},
  };
  struct Answers {
    const char* what;
    bool firstTaken;  // the late answer takes the first write, else refuses it
    QString shown;    // what the second write's own answer shows
    int meterHolds;   // the value the meter ends with
  };
  const Answers answers[] = {
      {"late acknowledgement, second refused", true, QStringLiteral("Set Fail !!!"), 1},
      {"late refusal, second taken", false, QStringLiteral("Set OK !!!"), 2},
  };
  for (const Window& w : windows) {
    for (const Answers& a : answers) {
      SCOPED_TRACE(std::string(w.what) + ", " + a.what);
      test::LogCapture log({LogArea::Poll});
      w.open();
      const qsizetype from = road_.messages().size();
      const std::size_t writes = road_.meter.requestCount(w.code);
      road_.meter.addFault({emu::Fault::Delay, w.code, 0, 1, 9000ms});
      if (a.firstTaken)
        road_.meter.addFault({emu::Fault::Fail, w.code, 1, 1});  // the second write
      else
        road_.meter.addFault({emu::Fault::Fail, w.code, 0, 1});  // the first, late
      w.set(1);
      const auto firstSet = road_.clock->now();
      ASSERT_TRUE(road_.until([&] { return road_.messages().size() > from; }));
      EXPECT_EQ(messagesSince(from), QStringList{notConfirmed});

      w.set(2);
      EXPECT_EQ(messagesSince(from), (QStringList{notConfirmed, heldBack}));
      EXPECT_EQ(MsgBox::shown().back().icon, MsgIcon::Exclamation);
      EXPECT_EQ(road_.meter.requestCount(w.code), writes + 1);

      ASSERT_TRUE(road_.until([&] { return !log.matching("came late").empty(); }));
      EXPECT_GE(road_.clock->now() - firstSet, 9s);
      EXPECT_EQ(messagesSince(from), (QStringList{notConfirmed, heldBack}));
      w.set(2);
      ASSERT_TRUE(road_.until([&] { return road_.messages().size() > from + 2; }));
      road_.passLongestWait();
      EXPECT_EQ(messagesSince(from), (QStringList{notConfirmed, heldBack, a.shown}));
      EXPECT_EQ(road_.meter.requestCount(w.code), writes + 2);
      EXPECT_TRUE(w.meterHolds(a.meterHolds));
      road_.meter.clearFaults();
    }
  }
}

}  // namespace
}  // namespace vkz
