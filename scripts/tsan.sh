#!/usr/bin/env bash
# Builds the libraries that start threads of their own (the line reader in
# the link core, the meter emulator, the report thread) with
# ThreadSanitizer, and runs their tests, the downloads end to end, where the
# line thread and the window thread share the port, and the reports, drawn
# on their thread while the window thread turns. A data race fails the run
# with both stacks.
#
# Where ThreadSanitizer cannot start, no race is checked: a continuous
# integration run (CI=true) fails, since it would otherwise pass with no race
# check at all; elsewhere a notice says the run was skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
TARGETS=(unit_link unit_emulator e2e_download windows_reports e2e_reports)
JOBS="${VKZ_JOBS:-$(nproc)}"
# Qt is not built with ThreadSanitizer: what happens inside it is not seen,
# and scripts/tsan.supp names the reports that come from that alone.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

cannot_start() {
  if [ "${CI:-}" = true ]; then
    echo "tsan: ThreadSanitizer cannot start here: $1; the run fails (CI=true)" >&2
    exit 1
  fi
  echo "tsan: ThreadSanitizer cannot start here: $1; its run is skipped" >&2
  exit 0
}

# clang 14's ThreadSanitizer cannot map its shadow memory when the kernel
# randomises more than 28 bits of the address space: lower the setting where
# we may, or build and run without address randomisation (the build runs
# each test program to list its tests).
RUN=()
bits="$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)"
if ((bits > 28)); then
  if sysctl -qw vm.mmap_rnd_bits=28 2>/dev/null || sudo -n sysctl -qw vm.mmap_rnd_bits=28 2>/dev/null; then
    :
  elif setarch "$(uname -m)" -R true 2>/dev/null; then
    RUN=(setarch "$(uname -m)" -R)
  else
    cannot_start "vm.mmap_rnd_bits is $bits and cannot be lowered"
  fi
fi
# Whatever else keeps it from starting (memory it cannot map, a kernel it
# does not know), a small program built with it tells before the long build.
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
printf 'int main() { return 0; }\n' >"$probe_dir/probe.cpp"
if ! clang++ -fsanitize=thread "$probe_dir/probe.cpp" -o "$probe_dir/probe" 2>"$probe_dir/log"; then
  cannot_start "a program cannot be built with it ($(head -n1 "$probe_dir/log"))"
fi
if ! "${RUN[@]}" "$probe_dir/probe" >/dev/null 2>"$probe_dir/log"; then
  cannot_start "$(grep -m1 -i 'sanitizer' "$probe_dir/log" || head -n1 "$probe_dir/log")"
fi

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVKZ_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
"${RUN[@]}" cmake --build build-tsan --target "${TARGETS[@]}" -j"$JOBS"
# Only the tests of the executables built here; the others are listed as
# not built (and the window walk under a window manager is not built here).
"${RUN[@]}" ctest --test-dir build-tsan --output-on-failure -j"$JOBS" --timeout 300 -E '_NOT_BUILT$|^e2e_desktop\.'
