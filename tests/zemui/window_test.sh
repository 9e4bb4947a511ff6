#!/usr/bin/env bash
# The platform window for real: starts its own Xvfb, runs zemui_probe in it, drives it with
# xdotool and a real XDND drop, and checks what the probe recorded, the screenshot, the trace log,
# the TERM close and the crash log.
#
#   window_test.sh PROBE XDND_DROP
set -u
probe=$1
dropper=$2

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is not installed (apt-get install xvfb xdotool)"
    exit 1
  fi
done

work=$(mktemp -d /tmp/zemui_window_test.XXXXXX)
xvfb_pid=
probe_pid=
cleanup() {
  [ -n "$probe_pid" ] && kill -KILL "$probe_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "${ZEMUI_TEST_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and reports it on fd 3.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"
export MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330
export ZEMUI_STATE_DIR="$work/state" XDG_STATE_HOME="$work/xdgstate"
unset LOCALAPPDATA VEMORA_POPEN_LOG ZEMUI_SHOT_FRAME VEMORA_SHOT ZEMUI_UNBOUNDED

passed=0
failed=0
check() { # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; fi
}
has() { grep -qxF -- "$2" "$1"; }

# Waits until the probe's log has a line matching the pattern (at most 30 s).
wait_for() {
  for _ in $(seq 300); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  echo "timed out waiting for '$2' in $1"; return 1
}

# --- 1. Screenshot on frame 3, then a normal close --------------------------------------------
ZEMUI_SHOT_FRAME=3 VEMORA_SHOT="$work/shot.png" timeout 60 "$probe" >"$work/shot.log" 2>&1
rc=$?
check "shot run exits 0 (rc=$rc)" [ "$rc" = 0 ]
check "screenshot line" has "$work/shot.log" "[zemui] screenshot $work/shot.png"
check "shot run terminates normally" has "$work/shot.log" "terminate"
check "PNG written" bash -c "head -c 8 '$work/shot.png' | od -An -tx1 | grep -q '89 50 4e 47'"
# The probe's red square sits near the top-left, the green one near the bottom-right: a flipped
# read-back would swap them. Pillow comes with Debian's own python3.
if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  check "screenshot is upright and sized 800x500" /usr/bin/python3 - "$work/shot.png" <<'EOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
ok = im.size == (800, 500) and im.getpixel((50, 98)) == (255, 0, 0) \
    and im.getpixel((750, 450)) == (0, 255, 0) and im.getpixel((400, 10))[0] < 40
sys.exit(0 if ok else 1)
EOF
fi

# --- 2. Input through the X server ------------------------------------------------------------
VEMORA_POPEN_LOG="$work/trace.log" "$probe" >"$work/input.log" 2>&1 &
probe_pid=$!
wait_for "$work/input.log" '^ready wid=' || { cat "$work/input.log"; exit 1; }
wid=$(sed -n 's/^ready wid=//p' "$work/input.log")
# The window is 800 x 500 at (100, 100) on a scale-1 screen: client = screen - 100.
xdotool mousemove 400 300 click 1
sleep 0.7 # past the double-click time
xdotool mousemove 500 300 click --repeat 2 --delay 80 1
sleep 0.7
xdotool click 4 click 4 click 4 click 5 click 7
xdotool windowfocus "$wid"
sleep 0.2
xdotool type "hi"
xdotool key Tab ctrl+z ctrl+shift+z ctrl+k ctrl+c ctrl+equal ctrl+minus BackSpace F1 Escape
sleep 0.3
mkdir -p "$work/drop"
touch "$work/drop/a.txt" "$work/drop/B.PDF" "$work/drop/c.pdf"
"$dropper" "$wid" 400 300 "$work/drop/a.txt" "$work/drop/B.PDF" "$work/drop/c.pdf"
rc=$?
check "drop source finished (rc=$rc)" [ "$rc" = 0 ]
sleep 0.7
# Title strip: double click zooms to the work area, a second double click restores.
xdotool mousemove 400 120 click --repeat 2 --delay 80 1
wait_for "$work/input.log" '^size 1600 1000$'
sleep 0.7
xdotool mousemove 400 20 click --repeat 2 --delay 80 1
wait_for "$work/input.log" '^tb-double zoomed=0$'
sleep 0.7
# Move by the title strip, then resize from the bottom-right corner.
xdotool mousemove 300 120 mousedown 1
sleep 0.3
xdotool mousemove 400 220
sleep 0.3
xdotool mouseup 1
wait_for "$work/input.log" '^drag-end'
sleep 0.3
xdotool mousemove 997 697
sleep 0.2
xdotool mousedown 1
sleep 0.3
xdotool mousemove 1097 747
sleep 0.3
xdotool mouseup 1
wait_for "$work/input.log" '^size 900 550$'
kill -TERM "$probe_pid"
wait "$probe_pid"
rc=$?
probe_pid=

log=$work/input.log
check "TERM closes with exit 0 (rc=$rc)" [ "$rc" = 0 ]
check "TERM runs the terminate callback" has "$log" "terminate"
check "single click" has "$log" "press buttons=1 x=300 y=200 clicks=1"
check "double click" has "$log" "press buttons=1 x=400 y=200 clicks=2"
dy=$(awk '/^scroll /{sub("dy=","",$3); s+=$3} END{print s+0}' "$log")
dx=$(awk '/^scroll /{sub("dx=","",$2); s+=$2} END{print s+0}' "$log")
check "wheel steps: 3 up, 1 down (dy=$dy)" [ "$dy" = 2 ]
check "horizontal wheel right gives dx -1 (dx=$dx)" [ "$dx" = -1 ]
text=$(sed -n 's/^text "\(.*\)"$/\1/p' "$log" | tr -d '\n')
check "typed text is hi + tab, no chord characters (text=$text)" [ "$text" = 'hi\t' ]
for line in "edge zy 1" "edge zy 2" "edge k 1" "edge clip 2" "edge digit 11" "zoom 110" \
            "edge digit 12" "zoom 100" "hud 1" "rich code=53 mods=0 char=0" \
            "rich code=48 mods=0 char=0" "rich code=0 mods=0 char=104" \
            "drop $work/drop/B.PDF" "tb-double zoomed=1" "size 1600 1000" "tb-double zoomed=0" \
            "size 800 500" "drag-end x=200 y=200" "size 900 550"; do
  check "recorded: $line" has "$log" "$line"
done
# Backspace's release may land in the same frame, so only its pressed bit is certain.
check "Backspace pressed" grep -q '^keys 8 down=' "$log"
check "trace has frame#5" grep -q '^[0-9]* age=[0-9]*ms frame#5 on_draw=' "$work/trace.log"
check "trace has the start line" \
  grep -q "zemui_run enter (everything before this is main()'s init)" "$work/trace.log"

# --- 3. A stalled frame is reported; another thread wakes the idle loop -----------------------
VEMORA_POPEN_LOG="$work/stall.log" "$probe" --frames --stall-ms 1500 --invalidate-after 4000 \
  >"$work/wake.log" 2>&1 &
probe_pid=$!
wait_for "$work/wake.log" '^invalidate-thread$'
sleep 0.5
kill -TERM "$probe_pid"
wait "$probe_pid"
probe_pid=
check "frames follow another thread's invalidation" \
  bash -c "sed -n '/^invalidate-thread$/,\$p' '$work/wake.log' | grep -q '^frame '"
check "watchdog reports the stall" \
  grep -q 'UI STALL [0-9]*ms, in-flight shell-outs: (none -- stalled outside popen)$' "$work/stall.log"
check "watchdog reports the recovery" grep -q 'UI recovered after [0-9]*ms$' "$work/stall.log"

# --- 4. A crash writes crash.log with a backtrace ---------------------------------------------
# (the shell's own "Segmentation fault" notice is expected; keep it out of the test output)
rc=$( { timeout 60 "$probe" --crash-at 3 >"$work/crash.out" 2>&1; echo $?; } 2>/dev/null )
crash=$work/xdgstate/Vemora/crash.log
check "crash ends the process (rc=$rc)" [ "$rc" != 0 ]
check "crash.log header" grep -q '^---- [0-9-]* [0-9:]*  exception 0x0000000b at ' "$crash"
check "crash.log backtrace names the program" grep -q '^  #[0-9]* 0x[0-9a-f]*  .*zemui_probe+0x' "$crash"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
