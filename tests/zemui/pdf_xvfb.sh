#!/bin/sh
# pdf_xvfb.sh PROGRAM [ARGS...]: runs the page client's GPU tests under a private Xvfb with a
# strictly 3.3 core Mesa context. Listing the tests needs no display. Without Xvfb the program runs
# as it is and its tests skip.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
command -v Xvfb >/dev/null 2>&1 || exec "$@"
dir=$(mktemp -d) || exit 1
# The server picks a free display itself, so parallel runs never compete for a number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 100 ] && kill -0 $xpid 2>/dev/null; do
  sleep 0.1
  i=$((i + 1))
done
n=$(head -n 1 "$dir/display")
[ -n "$n" ] || { cat "$dir/log" >&2; DISPLAY= "$@"; exit $?; }
# Sanitizer builds: the session bus library and Mesa's JIT (unwind tables it registers) keep
# allocations for the life of the process that no test can free; leak checks run in the
# display-free page client tests instead.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
DISPLAY=":$n" MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330 "$@"
