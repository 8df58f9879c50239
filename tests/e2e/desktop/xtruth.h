// The X server's own account of the program's windows, asked directly (a
// round trip to the server), beside what Qt believes: where a top-level
// window's client area stands on the root window, in the screen's pixels,
// the frame the window manager says it put around it (_NET_FRAME_EXTENTS),
// and the desktop's work area (_NET_WORKAREA).
#pragma once
#include <QMargins>
#include <QRect>
#include <optional>

class QWidget;

namespace vkz::test {

struct XWindowState {
  bool viewable = false;          // mapped, and its parents too
  QRect client;                   // on the root window, in the screen's pixels
  std::optional<QMargins> frame;  // as the window manager tells it; none before it has framed the window
  // The client area with the frame around it.
  QRect outer() const { return frame ? client.marginsAdded(*frame) : client; }
};

// The state of top-level window `w`; nothing when it has no X window or
// the program does not run on X.
std::optional<XWindowState> xWindowState(const QWidget* w);

// A barrier through the window manager: asks it for the frame of a window
// of the test's own that is never shown (_NET_REQUEST_FRAME_EXTENTS) and
// waits, turning the event loop, until it has answered. The window manager
// handles what it is asked in order, so by then it has done every move,
// resize and map the program asked for before. False when no answer came
// within `guardMs` of real time. It waits without spinning: a window
// manager that never answers costs the machine next to nothing.
bool xWindowManagerBarrier(int guardMs);

// How many times the X server told the program that top-level window `w`
// was moved or resized (ConfigureNotify, the window manager's own notices
// included) since the first barrier: a window that the program and the
// window manager keep resizing shows as a count that keeps growing.
int xConfigureNotifies(const QWidget* w);

// The work area the window manager gives windows (its first desktop's), in
// the screen's pixels; the root window when it gives none.
QRect xWorkArea();

}  // namespace vkz::test
