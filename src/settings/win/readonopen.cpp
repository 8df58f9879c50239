#include "settings/win/readonopen.h"

#include <array>
#include <chrono>
#include <string>

#include "base/log.h"
#include "link/frames.h"
#include "link/timers.h"
#include "link/win/waitseconds.h"
#include "settings/onevalue.h"
#include "settings/win/kalvoxfrm.h"
#include "settings/win/ledalarmfrm.h"
#include "settings/win/lunchtimefrm.h"
#include "settings/win/onesetform.h"
#include "settings/win/screenfrm.h"
#include "settings/win/timerfrm.h"
#include "settings/win/welcomsetfrm.h"
#include "state/programstate.h"
#include "ui/formregistry.h"

namespace vkz {

namespace {

// The one-value window while it edits setting `s`.
SettingWindow* oneValueWindow(OneSetting s) {
  OneSetForm* f = FormRegistry::find<OneSetForm>();
  return f && oneSettingOf(State().flags) == s ? f : nullptr;
}

template <class Window>
SettingWindow* loaded() {
  return FormRegistry::find<Window>();
}

// A group's read: its code, its request and the window its answer fills
// (nullptr while that window is not open).
struct GroupRead {
  std::uint8_t code;
  PortResult (*request)(MeterLine);
  SettingWindow* (*window)();
};

const std::array<GroupRead, 13> kReads = {{
    {0x01, &CmdReadLcdContrast, [] { return oneValueWindow(OneSetting::LcdContrast); }},
    {0x03, &CmdReadLcdApo, [] { return oneValueWindow(OneSetting::LcdAPO); }},
    {0x04, &CmdReadDoseSettings, &loaded<KalvoxFrm>},
    {0x05, &CmdReadScreens, &loaded<ScreenFrm>},
    {0x06, &CmdReadPause, [] { return oneValueWindow(OneSetting::Pause); }},
    {0x07, &CmdReadLedAlarm, &loaded<LEDAlarmFrm>},
    {0x08, &CmdReadKeypadLock, [] { return oneValueWindow(OneSetting::AutoLockKeypad); }},
    {0x09, &CmdReadAutoScroll, [] { return oneValueWindow(OneSetting::AutoScroll); }},
    {0x0A, &CmdReadTimers, &loaded<TimerFrm>},
    {0x10, &CmdReadWelcomeText, &loaded<WelcomSetFrm>},
    {0x13, &CmdReadCalibration, [] { return oneValueWindow(OneSetting::Calibration); }},
    {0x14, &CmdReadLunchTime, &loaded<LunchTimeFrm>},
    {0x15, &CmdReadIntervalTime, [] { return oneValueWindow(OneSetting::IntervalTime); }},
}};

// How long a read asked again is awaited, in seconds.
constexpr double kReadAgain = std::chrono::duration<double>(timerSpan(Timer::SettingReadAgain)).count();

const GroupRead* groupRead(std::uint8_t code) {
  for (const GroupRead& g : kReads)
    if (g.code == code) return &g;
  return nullptr;
}

}  // namespace

bool readOnOpen(std::uint8_t code, double wait) {
  const GroupRead* g = groupRead(code);
  if (!g) return true;
  // The window is looked up afresh at every step: the event loop turns
  // during the waits, and the user may close it or open another.
  for (int ask = 1;; ++ask) {
    const SettingWindow* w = g->window();
    if (!w || w->meterValuesShown()) return true;
    if (ask > kReadAsks) return false;
    if (ask > 1)
      logLazy(LogArea::Ui, LogLevel::Info, [&] {
        return "setting read " + std::to_string(code) + " unanswered, asked again (ask " +
               std::to_string(ask) + ")";
      });
    // A request that did not go out is logged (vkz.link says why); the
    // window then stays unread and the user is told.
    if (!g->request(State().line()))
      logWrite(LogArea::Ui, LogLevel::Warning, "setting read request " + std::to_string(code) + " not sent");
    WaitSeconds(ask == 1 ? wait : kReadAgain);
  }
}

}  // namespace vkz
