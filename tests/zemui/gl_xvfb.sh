#!/bin/sh
# gl_xvfb.sh PROGRAM [ARGS...]: runs a GL test program under a private Xvfb with a strictly 3.3
# core Mesa context. Listing the tests needs no display. Without Xvfb, or when it does not start,
# the run fails: a GL suite that cannot run has not passed.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "gl_xvfb: Xvfb not found (apt-get install xvfb)" >&2
  exit 1
fi
dir=$(mktemp -d) || exit 1
# -displayfd lets the server pick a free display and report it once it accepts connections, so
# concurrent test runs never race for a number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 100 ] && kill -0 $xpid 2>/dev/null; do
  sleep 0.1
  i=$((i + 1))
done
n=$(head -n 1 "$dir/display")
if [ -z "$n" ]; then
  echo "gl_xvfb: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
# Sanitizer builds: the session bus library and Mesa's JIT keep allocations for the life of the
# process that no test can free; leak checks run in the display-free tests instead.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
DISPLAY=":$n" MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330 "$@"
