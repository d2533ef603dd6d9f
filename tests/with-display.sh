#!/usr/bin/env bash
# Runs a test program on a display of its own, as users run the program: an
# X server (Xvfb) with a window manager (openbox) and OpenGL from Mesa's
# software renderer. Listing the tests needs no display.
set -euo pipefail

for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then exec "$@"; fi
done

for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-display: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

scratch="$(mktemp -d)"
server=""
manager=""
finish() {
  # Only the two processes started here.
  if [ -n "$manager" ]; then kill "$manager" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT

# The first free display from LUMVEX_TEST_DISPLAY_BASE on (20 unless told):
# Xvfb writes its number once it takes clients, or fails at once on a
# display in use.
display=""
first="${LUMVEX_TEST_DISPLAY_BASE:-20}"
for ((number = first; number < first + 40; number++)); do
  rm -f "$scratch/display"
  mkfifo "$scratch/display"
  Xvfb ":$number" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset \
    3>"$scratch/display" 2>"$scratch/xvfb.log" &
  server=$!
  read -r display <"$scratch/display" || true
  if [ -n "$display" ]; then break; fi
  wait "$server" 2>/dev/null || true
  server=""
done
if [ -z "$display" ]; then
  echo "with-display: Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

# openbox runs its start-up command once it manages the screen.
mkfifo "$scratch/manager"
# Opened both ways, so a window manager that never starts ends in the
# ceiling below rather than in a read that waits for ever.
exec 4<>"$scratch/manager"
openbox --sm-disable --startup "sh -c 'echo ready >\"$scratch/manager\"'" >"$scratch/openbox.log" 2>&1 4>&- &
manager=$!
ready=""
read -r -t 60 ready <&4 || true
if [ "$ready" != "ready" ]; then
  echo "with-display: openbox did not start:" >&2
  cat "$scratch/openbox.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
unset WAYLAND_DISPLAY
exec 4<&-
status=0
"$@" || status=$?
exit "$status"
