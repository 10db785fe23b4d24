#!/usr/bin/env bash
# Runs a widget test program on a private X server (Xvfb). Options before the
# program: --wm adds the window manager openbox, --scale N runs Qt at a device
# pixel ratio of N (QT_SCALE_FACTOR). Listing tests needs no display.
set -uo pipefail

with_wm=0
scale=""
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) with_wm=1; shift ;;
    --scale) scale=${2:?--scale needs a factor}; shift 2 ;;
    *) break ;;
  esac
done
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then
    exec "$@"
  fi
done

# Libraries under Qt keep some allocations until exit; our own leaks still count.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"

work=$(mktemp -d)
x_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$x_pid" ] && kill "$x_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 10 s for a file to be non-empty (or to exist, with -e).
wait_for_file() {
  local test_op=$1 file=$2 pid=$3
  for _ in $(seq 1 500); do
    [ "$test_op" "$file" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.02
  done
  return 1
}

# -displayfd picks a free display and reports it once the server accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
x_pid=$!
if ! wait_for_file -s "$work/display" "$x_pid"; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
# Widgets need no OpenGL; the GL driver Mesa loads keeps an allocation LeakSanitizer reports.
export QT_XCB_GL_INTEGRATION=none
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
if [ -n "$scale" ]; then
  export QT_SCALE_FACTOR="$scale"
fi
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export HOME="$work/home"
mkdir -p "$HOME"

if [ "$with_wm" = 1 ]; then
  # openbox runs the start-up command once it manages the screen.
  openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  if ! wait_for_file -e "$work/wm-ready" "$wm_pid"; then
    echo "openbox did not start:" >&2
    cat "$work/openbox.log" >&2
    exit 1
  fi
  export TAVRIN_TEST_WM=openbox
fi

"$@"
