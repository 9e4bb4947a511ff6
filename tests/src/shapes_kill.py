#!/usr/bin/env python3
"""Kill test of the measurement file: the real program under a private Xvfb draws rectangles and
undoes and redoes them (xdotool), while another thread sends SIGKILL, either at a random moment or
the instant a save's temporary file appears in the docs folder (so the kill lands inside the
write). After every kill the file must be a whole file in the program's format, keep the seeded
measurements, and hold the state before or after the last change sent before the kill.

The file is seeded with many rectangles on the second page so that every save takes a while.

usage: shapes_kill.py VEMORA WRITE_SAMPLE [KILLS (default 200)] [SEED]"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shapes_x as sx  # noqa: E402

vemora, write_sample = sys.argv[1], sys.argv[2]
kills_wanted = int(sys.argv[3]) if len(sys.argv) > 3 else 200
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 17)
SEED_RECTS = 4000
CELLS_X, CELLS_Y = 11, 4  # the drawn rectangles, one cell each, in the empty top of the first page

work = tempfile.mkdtemp(prefix="shapes_kill_")
procs = []
problems = []


def seed_text(pdf):
    lines = ["path=" + pdf, "scale=55555", "unit=0"]
    for i in range(SEED_RECTS):
        x, y = 20000 + (i % 40) * 14000, 30000 + (i // 40) * 18000
        lines.append("rc=1,%d,%d,%d,%d" % (x, y, x + 9000, y + 12000))
    return "\n".join(lines) + "\n"


def cell(i):
    x, y = 470 + (i % CELLS_X) * 58, 90 + (i // CELLS_X) * 70
    return x, y, x + 36, y + 44


try:
    display = sx.start_display(procs)
    pdf = os.path.join(work, "sample.pdf")
    subprocess.run([write_sample, pdf], check=True, stdout=subprocess.DEVNULL)
    state = os.path.join(work, "state")
    sx.prepare_state(state)
    docs = os.path.join(state, "docs")
    dump = os.path.join(work, "dump.txt")
    env = sx.app_env(display, state, dump)
    file = sx.doc_file(state, pdf)
    seed = seed_text(pdf)
    seed_rects = seed.split("\n")[3:3 + SEED_RECTS]
    with open(file, "w") as f:
        f.write(seed)
    count = SEED_RECTS  # rectangles in the file
    kills = intact = display_retries = lost_inputs = 0
    modes = {"random": 0, "in a save": 0}
    started = time.time()
    while kills < kills_wanted:
        if count - SEED_RECTS >= CELLS_X * CELLS_Y - 8:  # the page is full: start again from the seed
            with open(file, "w") as f:
                f.write(seed)
            count = SEED_RECTS
        app = sx.App(vemora, pdf, env, dump)
        procs.append(app.proc)
        missing = app.ready()
        if missing == "no window to drive" and display_retries < 5:  # the shared X server, not the program
            display_retries += 1
            app.kill()
            env = sx.app_env(sx.start_display(procs), state, dump)
            continue
        if missing or not sx.wait_for(lambda: len(app.dump_state().get("rect", [])) == count, 30):
            problems.append("run %d: %s with the %d rectangles of its file (dump %s)"
                            % (kills, missing or "the program did not load", count,
                               app.dump_state().get("rect", [])[-3:]))
            app.kill()
            break
        in_save = kills % 2 == 1
        killed_at = []
        stop = threading.Event()

        def seen():
            try:
                st = os.stat(file)
                return (st.st_ino, st.st_size, st.st_mtime_ns, tuple(sorted(os.listdir(docs))))
            except OSError:
                return None

        def killer():
            # In a save: the instant the folder or the file starts to change (a temporary appears,
            # or the file itself is rewritten), the program dies.
            end = time.time() + (3.0 if in_save else rng.uniform(0.05, 1.5))
            first = seen()
            while time.time() < end and not stop.is_set():
                if in_save and seen() != first:
                    break
                if not in_save:
                    time.sleep(0.005)
            killed_at.append(time.time())
            app.kill()

        th = threading.Thread(target=killer)
        th.start()
        # The model of the history: counts of rectangles.
        cur, undo, redo, sent = count, [], [], []
        try:
            for _ in range(8):
                if app.proc.poll() is not None:
                    break
                r = rng.random()
                before = cur
                if r < 0.5:
                    t = app.rectangle(*cell(cur - SEED_RECTS))
                    undo.append(cur)
                    redo = []
                    cur += 1
                elif r < 0.75:
                    t = app.key("ctrl+z")
                    if undo:
                        redo.append(cur)
                        cur = undo.pop()
                else:
                    t = app.key("ctrl+y")
                    if redo:
                        undo.append(cur)
                        cur = redo.pop()
                sent.append((t, before, cur))
                # Settled: the program shows the change and has nothing unsaved.
                settled = sx.wait_for(lambda: app.proc.poll() is not None or (
                    len(app.dump_state().get("rect", [])) == cur and app.dump_state().get("file", [1])[0] == 0), 3)
                if not settled:  # the input did not arrive as sent: the model stops here
                    lost_inputs += 1
                    sent[-1] = (t, before, len(app.dump_state().get("rect", [])))
                    break
        except subprocess.CalledProcessError:
            pass  # the window went away under xdotool
        stop.set()
        th.join()
        kills += 1
        modes["in a save" if in_save else "random"] += 1
        last = [s for s in sent if s[0] < killed_at[0]]
        allowed = {last[-1][1], last[-1][2]} if last else {count}
        with open(file, "rb") as f:
            raw = f.read()
        problem, recs = sx.check_file(raw.decode("utf-8", "replace"), pdf)
        if not problem and recs["rc"][:SEED_RECTS] != seed_rects:
            problem = "the seeded rectangles changed"
        if not problem and len(recs["rc"]) not in allowed:
            problem = "%d rectangles, expected one of %s" % (len(recs["rc"]), sorted(allowed))
        if problem:
            problems.append("kill %d (%s): %s" % (kills, "in a save" if in_save else "random", problem))
            if raw and not raw.startswith(b"path="):
                break
        else:
            intact += 1
            count = len(recs["rc"])
    # The next start removes what killed writers left behind.
    app = sx.App(vemora, pdf, env, dump)
    procs.append(app.proc)
    app.ready()
    app.close()
    leftovers = [n for n in os.listdir(docs) if n.endswith(".part")]
    if leftovers:
        problems.append("temporaries left after a restart: %s" % leftovers[:5])
    print("kills %d (%d random, %d in a save), intact files %d, problems %d, leftover temporaries %d, "
          "inputs lost by the display %d, %.0f s" % (kills, modes["random"], modes["in a save"], intact,
                                                      len(problems), len(leftovers), lost_inputs,
                                                      time.time() - started))
except Exception as e:  # a step that could not run is a failure, not a pass
    problems.append(repr(e))
finally:
    for p in problems[:20]:
        print("FAIL:", p)
    for p in procs:
        try:
            p.kill()
        except OSError:
            pass
    shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if problems else 0)
