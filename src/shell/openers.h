// How the shell opens the windows other subsystems build (the setting panel,
// the setting windows, the clock and erase windows, the port window). Each
// is installed by the program's start-up; one that is not installed does
// nothing. One of the program-wide records (ProgramState).
#pragma once
#include <functional>

namespace vkz {

struct ShellWindowOpeners {
  std::function<void()> showSetting418PanelFrm;
  std::function<void()> showRTCFrm;
  std::function<void()> showClearMemoryFrm;
  std::function<void()> showOneSetForm;  // the selector flag is set before it is called
  std::function<void()> showKalvoxFrm;
  std::function<void()> showScreenFrm;
  std::function<void()> showLEDAlarmFrm;
  std::function<void()> showTimerFrm;
  std::function<void()> showWelcomSetFrm;
  std::function<void()> showLunchTimeFrm;
  // The read on open of the setting window just shown: sends the read
  // request `code` of its group, waits `seconds` while the answer is
  // decoded into it, and asks again while it did not come; false when the
  // window stands without the meter's values.
  std::function<bool(int code, double seconds)> readSettingWindow;
  // Shows the port selection window modally (start-up and "COMSET").
  std::function<void()> showComPortSetFrm;
};

}  // namespace vkz
