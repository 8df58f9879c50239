// The main window's side of the polling loop: its timers and its read
// notifier call the poll engine (polling/pollloop.h), and the engine shows
// what it must through the window. Timer1 (200 ms) runs the poll tick while
// polling runs and moves the status bar's clock on while it is paused; it
// keeps its rhythm through every pause and resume. Its companion Timer2
// follows the engine's pause and resume; the receive timer (Timer3) runs
// out when the engine asked it to, and the engine counts the receive ticks
// (16 ms each) that have passed from the monotonic clock.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimeZone>
#include <QTimer>

#include "base/programclock.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "ui/flexgrid.h"
#include "ui/msgbox.h"
#include "ui/qtext.h"

namespace vkz {

void Panel::Timer1_Timer() {
  if (State().poll.running())
    State().poll.tick1();
  else
    movePausedClock();
}

void Panel::receiveNow() {
  State().poll.bytesArrived();
}

void Panel::receiveTimerRanOut() {
  State().poll.receiveTimer();
}

void Panel::scheduleReceive(int ms) {
  if (frozen_ || ms < 0)
    Timer3->stop();
  else
    Timer3->start(ms);
}

bool Panel::pollingRunning() const {
  return State().poll.running();
}

void Panel::pollingSwitched(bool running) {
  // Timer1 is not restarted: a resume that followed every block of a
  // download would put its next tick off for ever.
  if (running)
    Timer2->start();
  else
    Timer2->stop();
}

namespace {
// The status bar's clock as the poll tick writes it: "2018 / 05 / 23   08:05:56".
const QString kStatusClockFormat = QStringLiteral("yyyy / MM / dd   hh:mm:ss");
}  // namespace

void Panel::movePausedClock() {
  if (!clockShown_.isValid()) return;
  const auto passed = std::chrono::duration_cast<std::chrono::seconds>(monotonicNow() - clockShownAt_);
  const QString text = clockShown_.addSecs(passed.count()).toString(kStatusClockFormat);
  if (statusPanelText(4) != text) setStatusPanelText(4, text);
}

void Panel::watchPort(int handle, bool enabled) {
  if (handle != notifierFd_) {
    delete notifier_;
    notifier_ = nullptr;
    notifierFd_ = handle;
    if (handle >= 0) {
      notifier_ = new QSocketNotifier(handle, QSocketNotifier::Read, this);
      connect(notifier_, &QSocketNotifier::activated, this, &Panel::receiveNow);
    }
  }
  if (notifier_) notifier_->setEnabled(enabled);
}

void Panel::setStatusText(int panel, const std::string& text) {
  // The engine writes the same link state at every receive tick.
  const QString t = q(text);
  if (panel == 4) {
    // Where the clock goes on from while polling is paused (a plain count
    // of seconds: no time zone's change of hour in between).
    const QDateTime shown = QDateTime::fromString(t, kStatusClockFormat);
    clockShown_ = shown.isValid() ? QDateTime(shown.date(), shown.time(), QTimeZone::utc()) : QDateTime();
    clockShownAt_ = monotonicNow();
  }
  if (statusPanelText(panel) != t) setStatusPanelText(panel, t);
}

void Panel::enableMeterActions() {
  QAction* b3 = toolbarButton(3);
  if (b3 && !b3->isEnabled())
    for (int i : {3, 6, 7, 8})
      if (QAction* a = toolbarButton(i)) a->setEnabled(true);
}

void Panel::addDetectedMeter(const std::string& text, int icon, int portIndex) {
  addDetectedMeter(q(text), icon, portIndex);
}

void Panel::outcomesWaiting() {
  // A box up already takes the rest in turn once it is closed.
  if (outcomesAsked_ || outcomeShown_) return;
  outcomesAsked_ = true;
  QMetaObject::invokeMethod(this, &Panel::showOutcomes, Qt::QueuedConnection);
}

void Panel::showOutcomes() {
  outcomesAsked_ = false;
  if (outcomeShown_) return;
  outcomeShown_ = true;
  // Called where the event loop turned inside the engine's step, it gets
  // nothing: the engine tells again once the step has returned.
  while (const std::optional<Outcome> o = State().poll.nextOutcome())
    MsgBox::show(q(o->text), o->icon == MessageIcon::Critical ? MsgIcon::Critical : MsgIcon::None);
  outcomeShown_ = false;
}

void Panel::showMemorySize(std::int32_t total, std::int32_t remain) {
  TotalSizeNumLbl->setText(QString::number(total));
  RemainSizeNumLbl->setText(QString::number(remain));
}

void Panel::setMemoryMessage(const std::string& text) {
  MemoryMessageLbl->setText(q(text));
}

void Panel::addMemoryListRow(const std::string& tabText, std::int32_t row, bool first) {
  if (first) MSFlexGrid1->setRows(1);
  MSFlexGrid1->AddItem(q(tabText));
  MSFlexGrid1->setRow(row);
}

bool Panel::meterNameShown() const {
  return !SNPic->isHidden();
}

void Panel::showMeterName(const std::string& name) {
  nameCame_ = true;
  nameLine_ = lineNow();
  // What the user typed stays: the name the meter holds is read, not
  // written back over it.
  if (!nameTyped_) SNTxt->setText(q(name));
}

}  // namespace vkz
