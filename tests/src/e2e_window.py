"""The real program in a private Xvfb, driven with xdotool: start it on a drawing with its state dump
(VEMORA_TOOLS_DUMP), read the dump, move, click, type and take screenshots. Used by the end-to-end
scripts beside it."""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


class Session:
    def __init__(self, vemora, pdf, width=1600, height=1000, prefix="e2e_"):
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.procs = []
        self.dump_path = os.path.join(self.work, "dump.txt")
        self.display = self._start_display(width, height)
        self.state = os.path.join(self.work, "state")
        os.makedirs(self.state)
        with open(os.path.join(self.state, "settings.txt"), "w") as f:
            f.write("dark=1\nwin_x=0\nwin_y=0\nwin_w=%d\nwin_h=%d\ntutorial=1\n" % (width, height))
        self.env = dict(os.environ, DISPLAY=self.display, MESA_GL_VERSION_OVERRIDE="3.3",
                        MESA_GLSL_VERSION_OVERRIDE="330", ZEMUI_STATE_DIR=self.state, VEMORA_NO_TUTORIAL="1",
                        VEMORA_TOOLS_DUMP=self.dump_path)
        self.vemora, self.pdf = vemora, pdf

    def _start_display(self, width, height):
        """A private Xvfb that answers; a display number another server still holds in the abstract
        socket namespace makes a fresh server give up, so a few numbers are tried."""
        screen = ["-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"]
        for attempt in range(8):
            number = random.randrange(200, 60000)
            x = subprocess.Popen(["Xvfb", ":%d" % number] + screen, stderr=subprocess.DEVNULL)
            env = dict(os.environ, DISPLAY=":%d" % number)
            for _ in range(100):
                if x.poll() is not None:
                    break
                ok = subprocess.run(["xdotool", "getmouselocation"], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode == 0
                if ok:
                    self.procs.append(x)
                    return ":%d" % number
                time.sleep(0.1)
            x.kill()
            x.wait()
        raise SystemExit("e2e: Xvfb did not start")

    def launch(self, args=()):
        """Starts the program with the arguments and focuses its window; whether it came up."""
        app = subprocess.Popen([self.vemora] + list(args), env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        self.procs.append(app)
        win = []
        for _ in range(1200):
            win = subprocess.run(["xdotool", "search", "--name", "."], env=self.env, capture_output=True,
                                 text=True).stdout.split()
            if win:
                break
            time.sleep(0.1)
        if not win:
            return False
        # The window may be found before it is mapped; focusing it fails until then.
        for _ in range(100):
            r = subprocess.run(["xdotool", "windowfocus", win[0]], env=self.env, stderr=subprocess.DEVNULL)
            if r.returncode == 0:
                break
            time.sleep(0.1)
        return True

    def start(self):
        if not self.launch([self.pdf]):
            raise RuntimeError("no window")
        # Frames come on input; a software renderer may take a while for the first page.
        self.move(800, 500)
        d = self.wait(lambda d: d.get("cvui", ["0"])[0] == "1", seconds=60)
        return d.get("cvui", ["0"])[0] == "1"

    def close(self):
        for p in reversed(self.procs):
            p.kill()
            p.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def dump(self):
        """The dump as a dictionary: "rect", "line", "poly" and "note" are lists of records (a note's
        text kept whole), every other line its fields."""
        try:
            with open(self.dump_path) as f:
                lines = f.read().split("\n")
        except OSError:
            return {}
        d = {"rect": [], "line": [], "poly": [], "note": []}
        for ln in lines:
            parts = ln.split(" ")
            if not parts or not parts[0]:
                continue
            if parts[0] == "note":
                d["note"].append([int(v) for v in parts[1:4]] + [" ".join(parts[4:])])
            elif parts[0] == "notes":
                d["notes"] = [int(v) for v in parts[1:9]] + [" ".join(parts[9:])]
            elif parts[0] == "cvui":
                d["cvui"] = parts[1:]
            elif parts[0] in d:
                d[parts[0]].append([int(v) for v in parts[1:] if v])
            else:
                d[parts[0]] = [int(v) for v in parts[1:] if v]
        return d

    def xdo(self, *args, pause=0.25):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True)
        time.sleep(pause)

    def move(self, x, y):
        self.xdo("mousemove", x, y)
        self.xdo("mousemove", x + 1, y)  # a second motion makes sure the frame after it sees the spot
        self.xdo("mousemove", x, y)

    def click(self, x, y):
        self.move(x, y)
        self.xdo("click", 1)

    def key(self, *names):
        self.xdo("key", *names)

    def type(self, text, delay_ms=20):
        self.xdo("type", "--delay", delay_ms, text, pause=0.4)

    def wait(self, cond, seconds=30.0):
        """Polls the dump until cond(dump) holds; the last dump either way."""
        end = time.time() + seconds
        d = self.dump()
        while not cond(d) and time.time() < end:
            time.sleep(0.05)
            d = self.dump()
        return d

    def to_screen(self, px, py):
        page, zoom, ox, oy = self.dump()["view"]
        return int(ox / 1000) + px * zoom // 1000000, int(oy / 1000) + py * zoom // 1000000

    def shot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env)


def finish(failures):
    """Ends a script: exit status 1 with the count when a check failed, else 0."""
    if failures:
        print("%d failed" % len(failures))
        sys.exit(1)
    print("all passed")
