#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb, screen WIDTHxHEIGHT)
# under the openbox window manager, the way a user's desktop frames and
# places the program's windows:
#   run_under_wm.sh WIDTHxHEIGHT PROGRAM [ARGS...]
# The program starts once the window manager has taken the screen (it has
# set _NET_SUPPORTING_WM_CHECK on the root window); no fixed pause.
set -euo pipefail
if [ "${1:-}" = --inside ]; then
  shift
  # The server answers first; then the window manager starts, again if it
  # could not open the display (a server under load can refuse a client for
  # a moment). It is ready when it names its check window on the root; the
  # bounds only end a run whose server or window manager never starts.
  for _ in $(seq 600); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
  done
  wm=""
  trap '[ -n "$wm" ] && kill "$wm" 2>/dev/null || true' EXIT
  starts=0
  for _ in $(seq 600); do
    if [ -z "$wm" ] || ! kill -0 "$wm" 2>/dev/null; then
      starts=$((starts + 1))
      if [ "$starts" -gt 5 ]; then
        echo "run_under_wm: openbox did not start" >&2
        exit 1
      fi
      openbox --sm-disable >/dev/null 2>&1 &
      wm=$!
    fi
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "run_under_wm: no window manager" >&2; exit 1; }
  # The test's X server has no session bus: without an address, libdbus
  # (which Qt's X platform asks for one) would try to launch a bus through
  # the X server, and keeps a buffer of that attempt it never frees.
  export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent}"
  # Under AddressSanitizer (scripts/asan.sh): the X keyboard library hands
  # strndup names that end at their length, not at a zero byte, which strndup
  # allows but the sanitizer's strict string checks report; they are left
  # out for the X platform alone.
  if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
  fi
  QT_QPA_PLATFORM=xcb "$@"
  exit $?
fi
screen="$1"
shift
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "run_under_wm: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
# The X server picks a display number that is free and tells it (-displayfd):
# runs started at once never share a server (xvfb-run -a can hand two of them
# the same number, and the second window manager then finds the first).
shown="$(mktemp)"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$shown" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$shown"' EXIT
# The server is ready once it has written its number; the bound only ends a
# run whose server never starts.
for _ in $(seq 600); do
  [ -s "$shown" ] && break
  kill -0 "$server" 2>/dev/null || { echo "run_under_wm: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$shown" ] || { echo "run_under_wm: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$shown")" "$0" --inside "$@"
