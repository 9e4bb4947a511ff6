#!/usr/bin/env python3
"""Damaged measurement files in the real program: each file of the table is put in place of the
sample drawing's file, the program opens the drawing, and it must come up with what can be read
loaded, answer a key and close normally. The time from start until the shapes are loaded is
printed next to the same time for a clean file, and the time until it answers.

usage: shapes_corrupt.py VEMORA WRITE_SAMPLE [--big]   (--big adds the 100 MB file of polylines)"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shapes_x as sx  # noqa: E402

vemora, write_sample = sys.argv[1], sys.argv[2]
big = "--big" in sys.argv[3:]
work = tempfile.mkdtemp(prefix="shapes_corrupt_")
procs = []
failures = []


def table(pdf):
    head = "path=%s\nscale=55555\nunit=0\n" % pdf
    junk = bytes(random.Random(5).randrange(256) for _ in range(4096))
    cases = [
        # what, bytes, rectangles, lines, polylines expected
        ("clean", head + "rc=0,1000,1000,9000,9000\nln=0,0,0,5000,0\npl=0,1,3,0,0,9000,0,0,9000\n", 1, 1, 1),
        ("cut in the middle of a polyline", head + "rc=0,1000,1000,9000,9000\npl=0,1,5,0,0,9000,0,90", 1, 0, 1),
        ("huge and negative counts", head + "pl=0,1,2147483647,0,0,9000,0,0,9000\npl=0,0,-7,1,2\n"
         "pl=0,0,99999999999999999999,1,2,3,4\n", 0, 0, 2),
        ("pages out of range", head + "rc=2,1,2,3,4\nrc=-1,1,2,3,4\nln=99999,1,2,3,4\nrc=1,1,2,30000,40000\n", 1, 0, 0),
        ("CRLF line ends", (head + "rc=0,1000,1000,9000,9000\nln=0,0,0,5000,0\n").replace("\n", "\r\n"), 1, 1, 0),
        ("binary junk", head.encode() + b"rc=0,1,2,3000,4000\n" + junk + b"\nln=0,5,6,7000,8000\n", 1, 1, 0),
        ("huge coordinates", head + "rc=0,2147483647,-2147483647,99999999999,-99999999999\n"
         "pl=0,1,3,2147483647,2147483647,-2147483647,0,0,-2147483647\n", 1, 0, 1),
    ]
    if big:
        line = b"pl=0,1,4,100000,100000,300000,100000,300000,300000,100000,300000\n"
        cases.append(("100 MB of polylines", head.encode() + line * (100 * 1000 * 1000 // len(line)), 0, 0, 10000))
    return cases


try:
    display = sx.start_display(procs)
    pdf = os.path.join(work, "sample.pdf")
    subprocess.run([write_sample, pdf], check=True, stdout=subprocess.DEVNULL)
    dump = os.path.join(work, "dump.txt")
    clean_s = None
    for what, data, nr, nl, npl in table(pdf):
        state = os.path.join(work, "state")
        shutil.rmtree(state, ignore_errors=True)
        sx.prepare_state(state)
        with open(sx.doc_file(state, pdf), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        t0 = time.time()
        app = sx.App(vemora, pdf, sx.app_env(display, state, dump), dump)
        procs.append(app.proc)

        def loaded():
            d = app.dump_state()
            return d.get("file") and (len(d["rect"]), len(d["line"]), len(d["poly"])) == (nr, nl, npl)

        ok = sx.wait_for(loaded, 60)
        took = time.time() - t0
        missing = app.ready(10)
        # Answering again: a key typed now is seen once the first frames with the loaded shapes
        # are drawn (slow with thousands of filled shapes under a software renderer).
        if ok and not missing:
            app.key("r")
            ok = sx.wait_for(lambda: app.dump_state().get("tool") == [1], 300)
        answered = time.time() - t0
        if what == "clean":
            clean_s = took
        alive = app.proc.poll() is None
        d = app.dump_state()
        if not ok or not alive or missing:
            failures.append("%s: %s, loaded %s" % (what, missing or ("alive" if alive else "ended with %s"
                                                                   % app.proc.returncode),
                                                   (len(d.get("rect", [])), len(d.get("line", [])),
                                                    len(d.get("poly", []))) if d else "nothing"))
        code = app.close(120)
        if code != 0:
            failures.append("%s: closing ended with %s" % (what, code))
        print("%-32s loaded after %.2f s (clean file %.2f s), answering after %.2f s"
              % (what, took, clean_s or took, answered))
except Exception as e:  # a step that could not run is a failure, not a pass
    failures.append(repr(e))
finally:
    for p in failures:
        print("FAIL:", p)
    for p in procs:
        try:
            p.kill()
        except OSError:
            pass
    shutil.rmtree(work, ignore_errors=True)
print("1 passed, 0 failed" if not failures else "0 passed, 1 failed")
sys.exit(1 if failures else 0)
