/*
 * Maps each group read code to its request function and to a probe that tells whether the window
 * showing that group is closed, awaiting the meter or showing its values. readOnOpen finds the row
 * for a code and hands the request and probe to askUntilAnswered. An unknown code asks nothing and
 * returns true.
 */
#include "settings/win/readonopen.h"

#include <array>

#include "link/frames.h"
#include "link/win/askuntilanswered.h"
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

ReadState stateOf(const SettingWindow* w) {
  // No window means nothing waits for the answer, so Closed is reported.
  if (!w) return ReadState::Closed;
  return w->meterValuesShown() ? ReadState::Shown : ReadState::Awaited;
}

// The one-value window while it edits setting `s`.
ReadState oneValueWindow(OneSetting s) {
  // The one-value window counts only while the selectors still name s. For example, while it edits
  // Pause, the contrast probe reports Closed.
  OneSetForm* f = FormRegistry::find<OneSetForm>();
  return stateOf(f && oneSettingOf(State().flags) == s ? f : nullptr);
}

template <class Window>
ReadState loaded() {
  return stateOf(FormRegistry::find<Window>());
}

// A group's read: its code, its request and where its answer stands in the
// window it fills.
struct GroupRead {
  std::uint8_t code;
  PortResult (*request)(MeterLine);
  ReadState (*state)();
};

// One row per group read; the codes match the panel buttons' read codes. Lambdas without captures
// convert to the plain function pointers the struct holds.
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

// Linear search that returns the first row with a matching code, or nullptr.
const GroupRead* groupRead(std::uint8_t code) {
  for (const GroupRead& g : kReads)
    if (g.code == code) return &g;
  return nullptr;
}

}  // namespace

bool readOnOpen(std::uint8_t code, double wait) {
  const GroupRead* g = groupRead(code);
  if (!g) return true;
  // The lambda keeps a pointer into the static table, which outlives the call. It reads
  // State().line() at each ask, so every resend uses the line as it then stands.
  return askUntilAnswered(
      code, [g] { return g->request(State().line()); }, g->state, wait);
}

}  // namespace vkz
