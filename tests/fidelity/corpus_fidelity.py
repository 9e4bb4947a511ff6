#!/usr/bin/python3
"""The vector page against PDFium's picture of the same view, for every corpus drawing.

usage: corpus_fidelity.py VEMORA IMGDIFF CORPUS_DIR OUT_DIR

Runs the real program under one private Xvfb in a 1600 x 1000 window, at fit and at 8x the fit
zoom, in the vector back end and in the fallback (ZEMUI_PDF_CPU=1, which is PDFium's own render
of the view), and compares the two screenshots with imgdiff's tolerant measure. Keeps the
screenshots and heat maps in OUT_DIR and prints one line a view.

Limits (tolerant share of pixels): at fit the median over the corpus at most 0.5 % and no drawing
above 1.5 %; at 8x every drawing at most 0.1 %, the scan at most 1 % (image filtering).
A drawing listed in KNOWN is held to its own recorded figure instead, until the fault it names
is mended; it may only get better.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

FIT_MEDIAN, FIT_MAX, ZOOM_MAX, SCAN_ZOOM_MAX = 0.5, 1.5, 0.1, 1.0
# drawing -> (fit limit, 8x limit, what is still wrong)
KNOWN = {}


def start_xvfb(tmp):
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    display = b""
    deadline = time.time() + 20
    while time.time() < deadline and not display.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        display += chunk
    os.close(r)
    if not display.strip():
        proc.kill()
        sys.exit("corpus_fidelity: Xvfb did not start")
    return proc, ":" + display.decode().strip()


def shot(vemora, display, pdf, png, zoom, cpu):
    with tempfile.TemporaryDirectory() as state:
        with open(os.path.join(state, "settings.txt"), "w") as f:
            f.write("dark=1\nwin_x=0\nwin_y=0\nwin_w=1600\nwin_h=1000\n")
        env = dict(os.environ, DISPLAY=display, VEMORA_NO_TUTORIAL="1", ZEMUI_STATE_DIR=state,
                   VEMORA_SHOT=png, MESA_GL_VERSION_OVERRIDE="3.3", MESA_GLSL_VERSION_OVERRIDE="330",
                   ZEMUI_PDF_CPU="1" if cpu else "0")
        if zoom:
            env["VEMORA_ZOOM"] = "1"
        for _ in range(2):  # one retry: a loaded machine can miss the program's own deadline
            if os.path.exists(png):
                os.remove(png)
            try:
                subprocess.run([vemora, pdf], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=300)
            except subprocess.TimeoutExpired:
                continue
            if os.path.exists(png):
                return True
    return False


def main(argv):
    if len(argv) != 5:
        print(__doc__)
        return 2
    vemora, imgdiff, corpus, out = argv[1:]
    os.makedirs(out, exist_ok=True)
    drawings = sorted(f[:-4] for f in os.listdir(corpus) if f.endswith(".pdf") and not f.startswith("broken_"))
    with tempfile.TemporaryDirectory() as tmp:
        xvfb, display = start_xvfb(tmp)
        try:
            jobs = [(d, view, cpu) for d in drawings for view in ("fit", "8x") for cpu in (0, 1)]

            def run(job):
                d, view, cpu = job
                png = os.path.join(out, f"{d}_{view}_{'cpu' if cpu else 'vector'}.png")
                return job, shot(vemora, display, os.path.join(corpus, d + ".pdf"), png, view == "8x", cpu)

            with ThreadPoolExecutor(max_workers=2) as pool:
                made = dict(pool.map(run, jobs))
        finally:
            xvfb.kill()
    shares, failures = {}, []
    for d in drawings:
        for view in ("fit", "8x"):
            vec = os.path.join(out, f"{d}_{view}_vector.png")
            ref = os.path.join(out, f"{d}_{view}_cpu.png")
            if not made[(d, view, 0)] or not made[(d, view, 1)]:
                failures.append(f"{d} {view}: no screenshot")
                continue
            r = subprocess.run([imgdiff, vec, ref, "--heat", os.path.join(out, f"{d}_{view}_heat.png")],
                               capture_output=True, text=True).stdout
            tol = float(r.split("tolerant")[1].strip().rstrip("%"))
            shares[(d, view)] = tol
            print(f"{d:48s} {view:4s} tolerant {tol:.3f}%")
    for d in drawings:
        fit_limit, zoom_limit = FIT_MAX, SCAN_ZOOM_MAX if d.startswith("scan_") else ZOOM_MAX
        if d in KNOWN:
            fit_limit, zoom_limit = KNOWN[d][0], KNOWN[d][1]
        for view, limit in (("fit", fit_limit), ("8x", zoom_limit)):
            if (d, view) in shares and shares[(d, view)] > limit:
                failures.append(f"{d} {view}: {shares[(d, view)]:.3f}% > {limit}%")
    fits = [v for (d, view), v in shares.items() if view == "fit"]
    if fits:
        median = statistics.median(fits)
        print(f"median at fit {median:.3f}%")
        if median > FIT_MEDIAN:
            failures.append(f"median at fit {median:.3f}% > {FIT_MEDIAN}%")
    for f in failures:
        print("FAIL:", f)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
