#!/usr/bin/env python3
"""The window while PDFium is stuck inside a page: the real program opens a drawing whose first
page keeps PDFium busy for many seconds (R4a, 20,000 nested marked-content sections), and while
that build runs the window must go on drawing frames and answering keys: page down, then "h"
closes the document, and the frames go on after it while the abandoned build finishes. With
ZEMUI_PDF_CPU=1 in the environment the PDFium fallback serves the drawing, and its page load is
the one that is stuck.

Then another drawing is dropped on the window: it opens, and its page is shown, once PDFium is
free again, and the frames go on meanwhile.

Prints the frame times (gap from one frame's start to the next, from the trace log with every
frame) while the build is stuck; fails when a frame waits 2 s or more, or a key is not answered.

usage: stuck_build_e2e.py VEMORA DRAWING DROP_TOOL SECOND_DRAWING [SECONDS_OF_FRAMES]"""
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Session, finish  # noqa: E402

vemora, drawing, drop_tool, second = sys.argv[1:5]
watch = float(sys.argv[5]) if len(sys.argv) > 5 else 3.0
session = Session(vemora, drawing, prefix="stuck_e2e_")
trace = os.path.join(session.work, "trace.log")
session.env.update(VEMORA_POPEN_LOG=trace, ZEMUI_TRACE_FRAMES="1")
failures = []
backend = "fallback" if os.environ.get("ZEMUI_PDF_CPU", "").startswith("1") else "vector"
print("back end: %s" % backend, flush=True)


def check(what, ok):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def doc():
    """page count, loaded, pending page, opening, opens; [] before the first dump."""
    return session.dump().get("doc", [])


def frames(since_ms):
    """(tick, gap) of the frames the trace log has since the tick since_ms."""
    out = []
    try:
        with open(trace) as f:
            for ln in f:
                m = re.match(r"(\d+) age=\d+ms frame#\d+ .* gap=(\d+)ms", ln)
                if m and int(m.group(1)) >= since_ms:
                    out.append((int(m.group(1)), int(m.group(2))))
    except OSError:
        pass
    return out


def last_tick():
    ticks = [t for t, _ in frames(0)]
    return ticks[-1] if ticks else 0


def wiggle(seconds):
    """Moves the mouse for a while: every motion asks for a frame."""
    end = time.time() + seconds
    x = 0
    while time.time() < end:
        session.xdo("mousemove", 700 + x % 200, 500, pause=0.05)
        x += 37


try:
    app = subprocess.Popen([vemora, drawing], env=session.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    session.procs.append(app)
    t0 = time.time()
    d = session.wait(lambda d: d.get("doc", [0])[0] > 0, seconds=40)
    check("the document opens while its first page builds (doc %s after %.1f s)" % (d.get("doc"), time.time() - t0),
          d.get("doc", [0])[0] > 0)
    win = subprocess.run(["xdotool", "search", "--name", "."], env=session.env, capture_output=True,
                         text=True).stdout.split()
    if win:
        subprocess.run(["xdotool", "windowfocus", win[0]], env=session.env, stderr=subprocess.DEVNULL)
    start_tick = last_tick()
    wiggle(watch)
    d = doc()
    building = len(d) == 5 and d[1] == 0 and d[2] == 0
    check("the first page is still building after %.0f s of frames (doc %s)" % (watch, d), building)
    session.key("Next")
    session.key("h")
    d = session.wait(lambda d: d.get("doc", [1])[0] == 0, seconds=5)
    check("h closes the document while PDFium is busy (doc %s)" % d.get("doc"), d.get("doc", [1])[0] == 0)
    wiggle(1.0)
    dropped = subprocess.run([drop_tool, win[0] if win else "0", "700", "500", second], env=session.env,
                             capture_output=True).returncode if win else -1
    check("the window took a drawing dropped while PDFium is busy (drop tool exit %d)" % dropped, dropped == 0)
    t_drop = time.time()
    d = session.wait(lambda d: len(d.get("doc", [])) == 5 and d["doc"][0] > 0 and d["doc"][1] == 1,
                     seconds=60)
    check("the dropped drawing opens and shows its page once PDFium is free (doc %s after %.1f s)" %
          (d.get("doc"), time.time() - t_drop), len(d.get("doc", [])) == 5 and d["doc"][1] == 1)
    stuck = frames(start_tick)
    gaps = [g for _, g in stuck]
    if gaps:
        print("frames while stuck (%s): %d, gap max %d ms, median %.1f ms" %
              (backend, len(gaps), max(gaps), statistics.median(gaps)), flush=True)
    check("frames kept coming while the page was stuck", len(gaps) >= 10)
    check("no frame waited 2 s or more", bool(gaps) and max(gaps) < 2000)
    check("the program still runs", app.poll() is None)
finally:
    session.close()

finish(failures)
