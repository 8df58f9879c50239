// Every window of the program on a desktop with a window manager (openbox,
// on an X server of the test run's own: run_under_wm.sh): the main window
// as the program opens it, its frame and its status bar inside the screen's
// work area, and after the window manager's maximise too; then every window
// the program opens, after a working shift was downloaded from the meter
// emulator, opened the ways the program opens it, maximised and restored:
// each top-level window with its frame inside the work area (as the X
// server and the window manager tell it, not as the program believes), each
// window of the client area with its title bar and buttons in sight, and
// every control of every window in sight in its window or a scroll away.
// In English and in Portuguese; CTest runs it on 1366 x 768, 1280 x 800
// and 1920 x 1080 screens, and at 125 % (QT_SCALE_FACTOR, QT_FONT_DPI).
//
// The test waits only for the window manager: until every window shown is
// mapped and framed, and the X server's account of it agrees with the
// program's (each move or resize the program asked for has been done). A
// bound of real time only ends a run that would otherwise hang: a minute
// for one wait, two for all of a walk; a window manager that did not finish
// once (one that has gone away) ends the walk, with what the program and
// the X server had of each window, instead of failing every window after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "base/appdir.h"
#include "link/comname.h"
#include "link/win/comportsetfrm.h"
#include "settings/win/clearmemoryfrm.h"
#include "settings/win/rtcfrm.h"
#include "settings/win/setting418panelfrm.h"
#include "settings/win/settingwindows.h"
#include "settings/win/timerfrm.h"
#include "settings/win/valuewindows.h"
#include "shell/layout.h"
#include "shell/win/helpfrm.h"
#include "shell/win/languagefrm.h"
#include "shell/win/panel.h"
#include "shell/win/startup.h"
#include "state/programstate.h"
#include "support/common/download_road.h"
#include "support/common/program_reset.h"
#include "support/common/qt_app.h"
#include "ui/formregistry.h"
#include "ui/listpos.h"
#include "ui/msgbox.h"
#include "ui/twips.h"
#include "views/win/datalistfrm.h"
#include "views/win/filelistfrm.h"
#include "views/win/histogramfrm.h"
#include "views/win/plotfrm.h"
#include "windows/fit/insight.h"
#include "xtruth.h"

namespace vkz {
namespace {

// How long the window manager may take at most to map, frame, move or size
// the windows (real time), once and over a whole walk: guards that end a
// run that would hang.
constexpr int kWindowManagerGuardMs = 60000;
constexpr int kWalkGuardMs = 120000;

struct Language {
  const char* name;
  int number;
};
void PrintTo(const Language& l, std::ostream* os) {
  *os << l.name;
}

QString rectText(const QRect& r) {
  return QStringLiteral("%1 x %2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The program's top-level windows the user sees (not Qt's pop-ups).
std::vector<QWidget*> shownWindows() {
  std::vector<QWidget*> out;
  for (QWidget* t : QApplication::topLevelWidgets()) {
    if (!t->isVisible() || !t->windowHandle()) continue;
    const Qt::WindowType type = t->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
    out.push_back(t);
  }
  return out;
}

// Where the X server has a window and its frame, and where the program
// has it.
struct Seen {
  std::optional<test::XWindowState> x;
  QRect ours;
  QMargins frame;
  bool operator==(const Seen& o) const {
    return x.has_value() == o.x.has_value() &&
           (!x || (x->viewable == o.x->viewable && x->client == o.x->client && x->frame == o.x->frame)) &&
           ours == o.ours && frame == o.frame;
  }
};

Seen seen(const QWidget* t) {
  return {test::xWindowState(t), t->geometry(), t->windowHandle()->frameMargins()};
}

// Whether the X server's account of a window agrees with the program's:
// mapped, framed by the window manager, its client area where and as large
// as the program has it (within a pixel of the scaled size), and its frame
// known to the program.
bool agrees(const QWidget* t, const Seen& s) {
  if (!s.x || !s.x->viewable || !s.x->frame || s.frame.isNull()) return false;
  const qreal scale = t->windowHandle()->devicePixelRatio();
  const QRect theirs(QPoint(qRound(s.x->client.x() / scale), qRound(s.x->client.y() / scale)),
                     QSize(qRound(s.x->client.width() / scale), qRound(s.x->client.height() / scale)));
  const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
  return near(s.ours.x(), theirs.x()) && near(s.ours.y(), theirs.y()) &&
         near(s.ours.width(), theirs.width()) && near(s.ours.height(), theirs.height());
}

QString marginsText(const QMargins& m) {
  return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

// A window as the program and the X server have it, for a failure.
QString seenText(const QWidget* t, const Seen& s, int notifies) {
  QString x = QStringLiteral("none");
  if (s.x)
    x = rectText(s.x->client) + (s.x->viewable ? QString() : QStringLiteral(" unmapped")) +
        (s.x->frame ? QStringLiteral(", frame ") + marginsText(*s.x->frame) : QStringLiteral(", no frame"));
  return t->objectName() + QStringLiteral(": the program's ") + rectText(s.ours) +
         QStringLiteral(" (frame ") + marginsText(s.frame) + QStringLiteral("), the X server's ") + x +
         QStringLiteral(" at scale ") + QString::number(t->windowHandle()->devicePixelRatio()) +
         QStringLiteral(", ") + QString::number(notifies) +
         QStringLiteral(" configure notices while waiting");
}

// The waits of one walk for the window manager: each within its guard, all
// of them within the walk's, and none after one has failed (the rest of the
// walk would only wait out the guard again, window after window); none in
// any walk once the window manager has not answered.
class WindowManagerWaits {
 public:
  // Turns the event loop until the window manager has done with every
  // window shown: through a barrier of the window manager (every request
  // before it done) and the program's handling of what came back, twice
  // with nothing changed and every window as the program has it. False,
  // with what was seen last in `why`, when that did not come within the
  // guard; at once (and `why` empty) once a wait has failed.
  bool done(QString& why) {
    why.clear();
    if (failed_) return false;
    if (silent_) {
      why = QStringLiteral("the window manager stopped answering in an earlier walk");
      return fail();
    }
    QDeadlineTimer guard(std::min<qint64>(kWindowManagerGuardMs, walk_.remainingTime()));
    std::vector<std::pair<const QWidget*, Seen>> last;
    std::map<const QWidget*, int> notifiesBefore;
    for (const QWidget* t : shownWindows()) notifiesBefore[t] = test::xConfigureNotifies(t);
    for (;;) {
      if (!test::xWindowManagerBarrier(static_cast<int>(std::max<qint64>(1, guard.remainingTime())))) {
        why = QStringLiteral("the window manager did not answer within the guard (has it gone?)");
        silent_ = true;
        return fail();
      }
      test::settleEvents();
      std::vector<std::pair<const QWidget*, Seen>> now;
      bool all = true;
      for (const QWidget* t : shownWindows()) {
        now.emplace_back(t, seen(t));
        all = all && agrees(t, now.back().second);
      }
      if (all && now == last) return true;
      if (guard.hasExpired()) {
        for (const auto& [t, s] : now)
          why += QStringLiteral("\n  ") + (agrees(t, s) ? QString() : QStringLiteral("disagrees: ")) +
                 seenText(t, s, test::xConfigureNotifies(t) - notifiesBefore[t]);
        return fail();
      }
      last = std::move(now);
    }
  }

  // Turns the event loop until `done` holds and the window manager has done
  // with every window shown, as above.
  bool until(const std::function<bool()>& done, QString& why) {
    why.clear();
    if (failed_) return false;
    QDeadlineTimer guard(std::min<qint64>(kWindowManagerGuardMs, walk_.remainingTime()));
    while (!done()) {
      if (guard.hasExpired()) {
        why = QStringLiteral("the window manager did not do what was asked within the guard");
        return fail();
      }
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    return this->done(why);
  }

  bool failed() const { return failed_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  QDeadlineTimer walk_{kWalkGuardMs};
  bool failed_ = false;
  // A window manager that did not answer is gone for every walk after it.
  static inline bool silent_ = false;
};

class Desktop : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }
  void TearDown() override {
    road_.reset();
    test::resetProgram();
  }

  // Every window shown lies inside the work area with its frame, as the X
  // server tells it; the main window's status bar on the screen; the window
  // in front in the client area with its title bar and buttons in sight;
  // and every control of every window in sight or a scroll away in it, out
  // from under the setting panel. Each fault is told once; once the window
  // manager has not finished with the windows, nothing more is looked at.
  void expectOnTheScreen(const QString& state) {
    const std::string at = state.toStdString();
    if (wm_.failed()) return;
    QString why;
    ASSERT_TRUE(wm_.done(why)) << at << ": the window manager did not finish with the windows: "
                               << why.toStdString();
    const QRect work = test::xWorkArea();
    for (QWidget* t : shownWindows()) {
      const std::optional<test::XWindowState> x = test::xWindowState(t);
      ASSERT_TRUE(x.has_value()) << at;
      if (!work.contains(x->outer()))
        tell(at, t->objectName() + QStringLiteral(" with its frame ") + rectText(x->outer()) +
                     QStringLiteral(" is not inside the work area ") + rectText(work));
      // The setting panel may stand over the main window's right side (its
      // toolbar's empty end, the meter strip) where the screen has no room
      // beside it, never over the windows of the client area.
      const bool main = t == ThePanel();
      expectInSight(t, main ? std::vector<const QWidget*>{} : overs(), at);
      if (main) {
        const QMdiSubWindow* front = ThePanel()->mdiArea()->activeSubWindow();
        if (front && front->widget()) expectInSight(front->widget(), overs(), at);
      }
    }
    if (Panel* p = ThePanel()) {
      expectStatusBarOnTheScreen(*p, at);
      if (const QMdiSubWindow* front = p->mdiArea()->activeSubWindow()) {
        const QRect view = p->mdiArea()->viewport()->rect();
        if (front->isVisible() && !view.contains(front->geometry()))
          tell(at, front->widget()->objectName() + QStringLiteral("'s frame ") + rectText(front->geometry()) +
                       QStringLiteral(" is not inside the client area ") + rectText(view));
      }
    }
  }

  static std::vector<const QWidget*> overs() { return {FormRegistry::find<Setting418PanelFrm>()}; }

  void expectInSight(const QWidget* w, const std::vector<const QWidget*>& over, const std::string& at) {
    for (const test::ControlOutOfSight& o : test::controlsOutOfSight(w, over))
      tell(at, o.control + QStringLiteral(" at ") + rectText(o.where) + QStringLiteral(" is ") + o.why);
  }

  void expectStatusBarOnTheScreen(const Panel& p, const std::string& at) {
    const QStatusBar* bar = p.StatusBar1;
    const QRect onScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QRect area = p.screen()->availableGeometry();
    if (!bar->isVisible() || bar->height() <= 0 || !area.contains(onScreen))
      tell(at, QStringLiteral("the status bar ") + rectText(onScreen) + QStringLiteral(" is not inside ") +
                   rectText(area));
  }

  void tell(const std::string& at, const QString& what) {
    if (told_.insert(what).second) ADD_FAILURE() << at << ": " << what.toStdString();
  }

  // A window of the client area as it opens, restored, and maximised again.
  void expectMaximisedAndRestored(QWidget* w, const QString& state) {
    ASSERT_NE(w, nullptr) << state.toStdString();
    expectOnTheScreen(state);
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (!frame) return;
    frame->showNormal();
    expectOnTheScreen(state + QStringLiteral(", restored"));
    frame->showMaximized();
  }

  QWidget* windowInFront() const {
    const QMdiSubWindow* frame = ThePanel()->mdiArea()->activeSubWindow();
    return frame ? frame->widget() : nullptr;
  }

  void walkMeasurement();
  void walkSettings();
  void walkOtherWindows();

  QTemporaryDir tmp_;
  std::unique_ptr<DownloadRoad> road_;
  std::set<QString> told_;
  WindowManagerWaits wm_;
};

TEST_P(Desktop, TheMainWindowOpensWholeWithItsFrameAndStatusBar) {
  test::resetProgram();
  ASSERT_TRUE(installLanguage(tmp_.path().toStdString(), GetParam().number));
  setAppDir(tmp_.path().toStdString());
  setComFallback(false);
  // The port window the load shows is walked below; here it links nothing.
  State().openers.showComPortSetFrm = [] {};
  // The program's start-up: the window opens as large as the screen lets
  // it, before the window manager has said how large its frame is.
  StartMainWindow();
  QPointer<Panel> panel = ThePanel();
  ASSERT_NE(panel, nullptr);
  // Gone at the end whatever failed, so the next walk finds no window of
  // this one.
  const auto closeMainWindow = qScopeGuard([&] {
    delete panel.data();
    test::settleEvents();
  });
  expectOnTheScreen(QStringLiteral("main window as it opens"));
  if (HasFatalFailure()) return;
  // As tall as it opens on a screen of this size, frame included: no room
  // lost to a frame counted twice.
  const std::optional<test::XWindowState> x = test::xWindowState(panel);
  ASSERT_TRUE(x.has_value());
  const qreal scale = panel->windowHandle()->devicePixelRatio();
  const int opens = std::min(pxY(kPanelDesignHeight), panel->screen()->availableGeometry().height());
  EXPECT_NEAR(x->outer().height() / scale, opens, 1);

  // The window manager's maximise (as a double click on the title bar asks
  // it) is the user's: the window stays maximised, its status bar in sight.
  panel->windowHandle()->setWindowStates(Qt::WindowMaximized);
  QString why;
  ASSERT_TRUE(wm_.until([&] { return panel->isMaximized(); }, why)) << why.toStdString();
  expectOnTheScreen(QStringLiteral("main window maximised by the window manager"));
}

// The memory list; the first measurement downloaded into the data list with
// every header item chosen, its level graph and histogram; the measurement
// saved and opened again in the file list.
void Desktop::walkMeasurement() {
  Panel* panel = road_->panel;
  ASSERT_TRUE(road_->loadMemoryList());
  expectOnTheScreen(QStringLiteral("memory list"));
  ASSERT_TRUE(road_->download(1));
  DataListFrm* dl = FormRegistry::find<DataListFrm>();
  ASSERT_NE(dl, nullptr);
  dl->ItemBtn_Click();
  expectOnTheScreen(QStringLiteral("header-item panel"));
  dl->AllSelBtn_Click();
  dl->SetBtn_Click();
  expectMaximisedAndRestored(dl, QStringLiteral("data list"));

  dl->Toolbar1_ButtonClick(QStringLiteral("Plot"));
  dl->Option1[0]->click();
  dl->BtnSelectOK_Click();
  Plot* plot = FormRegistry::find<Plot>();
  ASSERT_NE(plot, nullptr);
  expectOnTheScreen(QStringLiteral("level graph"));
  // Its buttons in sight as it opens, not a scroll away (the graph gives up
  // the height a low screen lacks).
  for (const QWidget* b : {static_cast<QWidget*>(plot->CmdReset), static_cast<QWidget*>(plot->CmdPrint)})
    EXPECT_TRUE(plot->rect().contains(QRect(b->mapTo(plot, QPoint(0, 0)), b->size())))
        << b->objectName().toStdString() << " at "
        << rectText(QRect(b->mapTo(plot, QPoint(0, 0)), b->size())).toStdString() << " in the level graph's "
        << rectText(plot->rect()).toStdString();
  dl->Toolbar1_ButtonClick(QStringLiteral("Ln"));
  dl->Option1[0]->click();
  dl->BtnSelectOK_Click();
  dl->Btn01dB_Click();
  ASSERT_NE(FormRegistry::find<Histogram>(), nullptr);
  expectOnTheScreen(QStringLiteral("histogram"));
  FormRegistry::unload<Plot>();
  FormRegistry::unload<Histogram>();

  const QString file = tmp_.filePath(QStringLiteral("shift.vkz"));
  MsgBox::fileAnswers().push_back(file);
  dl->Toolbar1_ButtonClick(QStringLiteral("save"));
  ASSERT_TRUE(QFile::exists(file));
  MsgBox::fileAnswers().push_back(file);
  panel->Toolbar1_ButtonClick(QStringLiteral("Open"));
  FileListFrm* fl = FormRegistry::find<FileListFrm>();
  ASSERT_NE(fl, nullptr);
  expectMaximisedAndRestored(fl, QStringLiteral("file list"));
}

// The setting panel beside the main window or over it and every setting
// window it opens; the timer window in each of its modes.
void Desktop::walkSettings() {
  road_->panel->Toolbar1_ButtonClick(QStringLiteral("SettingPanel"));
  Setting418PanelFrm* settings = FormRegistry::find<Setting418PanelFrm>();
  ASSERT_NE(settings, nullptr);
  expectOnTheScreen(QStringLiteral("setting panel"));
  for (QPushButton* button : {settings->KalvoxBtn, settings->ScreenBtn, settings->LEDAlarmBtn,
                              settings->LcdContrastBtn, settings->WelcomInputBtn, settings->BtnLunchTime}) {
    button->click();
    expectMaximisedAndRestored(windowInFront(), QStringLiteral("from the setting panel: ") + button->text());
  }
  settings->TimersBtn->click();
  auto* timers = FormRegistry::find<TimerFrm>();
  ASSERT_NE(timers, nullptr);
  for (int mode = 0; mode < 4; ++mode) {
    setListPosition(timers->TimerManuallyCbx, mode);
    expectMaximisedAndRestored(timers, QStringLiteral("timer window, mode %1").arg(mode));
  }
  FormRegistry::unload(settings);
}

// The erase and clock windows, the meter-name panel, the port window, the
// help and language windows.
void Desktop::walkOtherWindows() {
  Panel* panel = road_->panel;
  panel->Toolbar1_ButtonClick(QStringLiteral("Clear"));
  expectMaximisedAndRestored(FormRegistry::find<ClearMemoryFrm>(), QStringLiteral("erase window"));
  panel->Toolbar1_ButtonClick(QStringLiteral("RTC"));
  expectMaximisedAndRestored(FormRegistry::find<RTCFrm>(), QStringLiteral("clock window"));
  MsgBox::inputAnswers() = {QStringLiteral("code 857")};
  panel->MDIForm_DblClick();
  ASSERT_TRUE(road_->until([&] { return !panel->SNTxt->text().isEmpty(); }));
  expectOnTheScreen(QStringLiteral("meter-name panel"));
  ComPortSetFrm* port = FormRegistry::get<ComPortSetFrm>();
  port->show();
  expectOnTheScreen(QStringLiteral("port window"));
  FormRegistry::unload(port);
  panel->Toolbar1_ButtonClick(QStringLiteral("Help"));
  expectMaximisedAndRestored(FormRegistry::find<HelpFrm>(), QStringLiteral("help window"));
  panel->Toolbar1_ButtonClick(QStringLiteral("Language"));
  expectMaximisedAndRestored(FormRegistry::find<LanguageFrm>(), QStringLiteral("language window"));
}

TEST_P(Desktop, EveryWindowAndEveryControlLieOnTheScreen) {
  road_ = std::make_unique<DownloadRoad>(true);
  emu::MeasurementInfo info;
  info.interval = 10;
  info.start = {2024, 5, 6, 7, 30, 0};
  for (int n = 0; n < 2; ++n) road_->meter.addMeasurement(emu::generateRecords(21 + n, 600), info);
  ASSERT_TRUE(road_->start(tmp_.path().toStdString(), GetParam().number)) << road_->meter.lastError();
  installSettingWindows();
  installValueWindows();
  // Opened as the program opens it.
  road_->panel->showOnScreen();
  expectOnTheScreen(QStringLiteral("main window"));
  walkMeasurement();
  walkSettings();
  walkOtherWindows();
}

INSTANTIATE_TEST_SUITE_P(OpenBox, Desktop,
                         ::testing::Values(Language{"English", 1}, Language{"Portuguese", 2}),
                         [](const ::testing::TestParamInfo<Language>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace vkz
