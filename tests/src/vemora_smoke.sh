#!/bin/sh
# vemora_smoke.sh VEMORA WRITE_SAMPLE IMGDIFF: the real program end to end under a private Xvfb.
# Opens the sample drawing in both back ends, takes the page view's screenshot, exits 0, and the
# two pictures agree (the fallback is PDFium's own render of the same view).
vemora=$1 write_sample=$2 imgdiff=$3
command -v Xvfb >/dev/null 2>&1 || { echo "vemora_smoke: Xvfb not found"; exit 1; }
dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
n=$(head -n 1 "$dir/display")
[ -n "$n" ] || { echo "vemora_smoke: Xvfb did not start"; exit 1; }
"$write_sample" "$dir/sample.pdf" >/dev/null || exit 1
fail=0
for backend in vector cpu; do
  cpu=0
  [ $backend = cpu ] && cpu=1
  mkdir -p "$dir/state_$backend"
  DISPLAY=":$n" MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330 ZEMUI_PDF_CPU=$cpu \
    ZEMUI_STATE_DIR="$dir/state_$backend" VEMORA_NO_TUTORIAL=1 VEMORA_SHOT="$dir/$backend.png" \
    timeout 120 "$vemora" "$dir/sample.pdf" >"$dir/$backend.out" 2>&1
  rc=$?
  if [ $rc -ne 0 ] || [ ! -s "$dir/$backend.png" ]; then
    echo "FAIL: $backend run (rc=$rc)"; cat "$dir/$backend.out"; fail=1
  fi
done
grep -q "pdf: page 1 (gpu)" "$dir/vector.out" || { echo "FAIL: the vector back end did not serve the page"; fail=1; }
grep -q "pdf: page 1/2" "$dir/cpu.out" || { echo "FAIL: the fallback did not open the page"; fail=1; }
if [ $fail = 0 ]; then
  r=$("$imgdiff" "$dir/vector.png" "$dir/cpu.png") || { echo "FAIL: imgdiff: $r"; exit 1; }
  echo "vector vs fallback: $r"
  tol=$(echo "$r" | sed 's/.*tolerant \([0-9.]*\)%.*/\1/')
  awk -v t="$tol" 'BEGIN { exit !(t < 0.5) }' || { echo "FAIL: pictures differ (tolerant $tol%)"; fail=1; }
fi
[ $fail = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
