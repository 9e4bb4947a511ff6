#!/usr/bin/env python3
"""Full disk: the real program keeps its data folder on a tiny tmpfs (as root) or, failing that, in
a folder made read-only. With the disk full, measuring goes on, the unsaved state never reads as
saved (the page controls say "Saved" only when the file step is not dirty), the old file stays
whole, the failure is logged once, and once there is room again the changes reach the file.

usage: shapes_disk_full.py VEMORA WRITE_SAMPLE      (exit 77: no way to make a disk fail here)"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shapes_x as sx  # noqa: E402

vemora, write_sample = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="shapes_disk_full_")
procs = []
failures = []
mounted = False


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)
    return cond


def status(dump):
    """The page controls' save status as last drawn ("Saving..." or "Saved")."""
    try:
        with open(dump) as f:
            for ln in f:
                if ln.startswith("cvui "):
                    return ln.split()[7]
    except (OSError, IndexError):
        pass
    return None


def rects_in(file):
    try:
        with open(file) as f:
            return sum(1 for ln in f if ln.startswith("rc="))
    except OSError:
        return -1


try:
    state = os.path.join(work, "state")
    os.makedirs(state)
    if os.geteuid() == 0 and subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", state],
                                            stderr=subprocess.DEVNULL).returncode == 0:
        mounted = True
    sx.prepare_state(state)
    docs = os.path.join(state, "docs")
    filler = os.path.join(state, "filler")

    def disk_full(full):
        if mounted and full:
            fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
            try:
                while os.write(fd, b"\0" * 4096) > 0:
                    pass
            except OSError:
                pass
            os.close(fd)
        elif mounted:
            os.unlink(filler)
        else:
            os.chmod(docs, 0o500 if full else 0o700)

    if not mounted:
        os.chmod(docs, 0o500)
        probe = os.path.join(docs, "probe")
        try:
            open(probe, "w").close()
            os.unlink(probe)
            print("skipped: cannot make a folder fail here (not root, or no tmpfs)")
            sys.exit(77)
        except OSError:
            os.chmod(docs, 0o700)

    display = sx.start_display(procs)
    pdf = os.path.join(work, "sample.pdf")
    subprocess.run([write_sample, pdf], check=True, stdout=subprocess.DEVNULL)
    dump = os.path.join(work, "dump.txt")
    log = open(os.path.join(work, "err.txt"), "w")
    app = sx.App(vemora, pdf, sx.app_env(display, state, dump), dump, log)
    procs.append(app.proc)
    missing = app.ready()
    if missing:
        raise RuntimeError(missing)
    file = sx.doc_file(state, pdf)

    def settled(n):
        return sx.wait_for(lambda: len(app.dump_state().get("rect", [])) == n, 5)

    app.rectangle(480, 100, 520, 140)
    check(settled(1) and sx.wait_for(lambda: rects_in(file) == 1, 5),
          "the first rectangle is saved (%s, file %d)" % (app.dump_state(), rects_in(file)))
    check(sx.wait_for(lambda: status(dump) == "Saved", 5), "the page controls read Saved (%s)" % status(dump))

    disk_full(True)
    app.rectangle(560, 100, 600, 140)
    app.rectangle(640, 100, 680, 140)
    check(settled(2 + 1), "measuring goes on with the disk full")
    states, shown = [], []
    end = time.time() + 2
    while time.time() < end:
        states.append(app.dump_state().get("file", [None])[0])
        shown.append(status(dump))
        time.sleep(0.02)
    check(states and all(s == 1 for s in states), "the state stays unsaved while the disk is full: %s"
          % sorted(set(states)))
    check(shown and all(s == "Saving..." for s in shown), "the page controls never read Saved while "
          "the disk is full: %s" % sorted(set(map(str, shown))))
    check(rects_in(file) == 1, "the old file is still whole (%d rectangles)" % rects_in(file))
    app.key("ctrl+z")
    check(settled(2), "undo works with the disk full")
    app.key("ctrl+y")
    check(settled(3), "redo works with the disk full")

    disk_full(False)
    app.rectangle(720, 100, 760, 140)
    check(settled(4) and sx.wait_for(lambda: rects_in(file) == 4, 5),
          "with room again the next change writes all four rectangles (%d)" % rects_in(file))
    check(sx.wait_for(lambda: app.dump_state().get("file", [1])[0] == 0, 5), "and the state is saved")
    check(sx.wait_for(lambda: status(dump) == "Saved", 5), "and the page controls read Saved again")
    app.close()
    log.close()
    with open(os.path.join(work, "err.txt")) as f:
        text = f.read()
    check(text.count("cannot write") == 1, "the failure is logged once (%d)" % text.count("cannot write"))
    print("data folder on %s" % ("a 256 KiB tmpfs" if mounted else "a read-only folder"))
except Exception as e:  # a step that could not run is a failure, not a pass
    failures.append(repr(e))
    print("FAIL:", repr(e))
finally:
    for p in procs:
        try:
            p.kill()
        except OSError:
            pass
    if mounted:
        subprocess.run(["umount", "-l", os.path.join(work, "state")], stderr=subprocess.DEVNULL)
    shutil.rmtree(work, ignore_errors=True)
print("1 passed, 0 failed" if not failures else "0 passed, 1 failed")
sys.exit(1 if failures else 0)
