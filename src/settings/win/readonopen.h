// The read on open of a setting window. Its opener shows the window, sends
// the read request of its group and waits while the meter's answer is
// decoded into it. An answer that never reaches the window (lost on the
// line, cut short by noise, behind a busy download) is asked for again, a
// few times at most and paced on the program's clock (askUntilAnswered,
// which the meter-name panel reads its name with too); then the opener
// tells the user the meter could not be read, and the window's Set refuses
// until the meter's values have come (SettingWindow::refuseUnread). The
// window takes the first answer of its opening only: an answer to the read
// asked again that comes after it is a copy, which the decoder drops.
#pragma once
#include <cstdint>

#include "link/win/askuntilanswered.h"

namespace vkz {

// The read request of each group (its code, which the meter's answer
// carries too: 0x01 LCD contrast ... 0x15 the logging interval) is sent,
// and the program waits `wait` seconds while the answer is decoded into
// the window. While the window still shows none of the meter's values the
// request goes out again, kReadAsks times in all, each ask after the first
// awaited for its row of the table of timers (Timer::SettingReadAgain).
// False when the window stands open without the meter's values; true when
// they came, or the window has been closed meanwhile (nothing to say then).
bool readOnOpen(std::uint8_t code, double wait);

}  // namespace vkz
