// A read of the meter whose answer fills a window: the setting windows'
// read on open (settings/win/readonopen.h) and the main window's meter-name
// panel. An answer that never reaches the window (lost on the line, cut
// short by noise, behind a busy download) is asked for again, a few times
// at most and paced on the program's clock; then the caller tells the user
// the meter could not be read.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

#include "link/comportapi.h"
#include "link/timers.h"

namespace vkz {

// Where the answer to a read stands: the window it fills has been closed
// meanwhile (nothing more to ask or to say), has shown the meter's values,
// or awaits them.
enum class ReadState { Closed, Shown, Awaited };

inline constexpr int kReadAsks = 3;
// How long a read asked again is awaited, in seconds: its row of the table
// of timers (Timer::SettingReadAgain).
inline constexpr double kReadAgainSeconds =
    std::chrono::duration<double>(timerSpan(Timer::SettingReadAgain)).count();

// Sends `request` (the read of code `code`) and waits `wait` seconds while
// the answer is decoded into the window, the event loop turning. While
// `state` says the answer is still awaited the request goes out again,
// kReadAsks times in all, each ask after the first awaited for its row of
// the table of timers (Timer::SettingReadAgain). False when the window
// stands open without the meter's values; true when they came, or the
// window has been closed meanwhile.
bool askUntilAnswered(std::uint8_t code, const std::function<PortResult()>& request,
                      const std::function<ReadState()>& state, double wait);

}  // namespace vkz
