"""Helpers of the scripts that drive the real program under a private Xvfb and check its
measurement file: the display, the program with its own data folder, xdotool, the automation dump
(VEMORA_TOOLS_DUMP) and a strict reader of the file format."""
import os
import random
import re
import signal
import subprocess
import time


def start_display(procs):
    """A private Xvfb; its display name once a client can connect. The number is drawn at random
    from a high range: other programs on this machine take the lowest free numbers, and a client of
    theirs that outlives its own server must not find ours under the same number."""
    rng = random.Random()
    for _ in range(8):
        n = rng.randrange(100, 1000)
        if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
            continue
        r, w = os.pipe()
        x = subprocess.Popen(["Xvfb", ":%d" % n, "-displayfd", str(w), "-screen", "0", "1600x1000x24",
                              "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        procs.append(x)
        os.close(w)
        got = os.read(r, 16).decode().strip()
        os.close(r)
        env = dict(os.environ, DISPLAY=":%d" % n)
        if got == str(n) and wait_for(lambda: subprocess.run(["xdotool", "getmouselocation"], env=env,
                                                             capture_output=True).returncode == 0, 10):
            return ":%d" % n
        x.kill()
    raise SystemExit("Xvfb did not start")


def path_hash(path):
    """The file name number: FNV-1a over the bytes, each sign-extended, as a signed 32-bit value."""
    h = 0x811C9DC5
    for b in path.encode():
        h ^= b if b < 0x80 else b | 0xFFFFFF00
        h = (h * 16777619) & 0xFFFFFFFF
    return h - (1 << 32) if h >= 1 << 31 else h


def doc_file(state, path):
    return os.path.join(state, "docs", "%d.txt" % path_hash(path))


def prepare_state(state):
    os.makedirs(os.path.join(state, "docs"), exist_ok=True)
    with open(os.path.join(state, "settings.txt"), "w") as f:
        f.write("dark=1\nwin_x=0\nwin_y=0\nwin_w=1600\nwin_h=1000\ntutorial=1\n")


def app_env(display, state, dump):
    return dict(os.environ, DISPLAY=display, MESA_GL_VERSION_OVERRIDE="3.3", MESA_GLSL_VERSION_OVERRIDE="330",
                ZEMUI_STATE_DIR=state, VEMORA_NO_TUTORIAL="1", VEMORA_TOOLS_DUMP=dump)


def read_dump(dump):
    try:
        with open(dump) as f:
            lines = f.read().split("\n")
    except OSError:
        return {}
    d = {"rect": [], "line": [], "poly": []}
    for ln in lines:
        parts = ln.split()
        if not parts:
            continue
        try:
            vals = [int(v) for v in parts[1:]]
        except ValueError:  # lines with texts (notes, page controls) are not these scripts'
            continue
        if parts[0] in d:
            d[parts[0]].append(vals)
        else:
            d[parts[0]] = vals
    return d


def wait_for(cond, seconds):
    end = time.time() + seconds
    while time.time() < end:
        v = cond()
        if v:
            return v
        time.sleep(0.02)
    return cond()


class App:
    """The program on one drawing; `dump` is its automation dump."""

    def __init__(self, vemora, pdf, env, dump, log=None):
        self.env, self.dump = env, dump
        if os.path.exists(dump):
            os.unlink(dump)
        self.proc = subprocess.Popen([vemora, pdf], env=env, stdout=subprocess.DEVNULL,
                                     stderr=log if log else subprocess.DEVNULL)
        self.win = None

    def ready(self, seconds=60):
        """"" when the program runs and its window has the keyboard, else what is missing."""
        def up():
            d = self.dump_state()  # the page shown: the document opens, and its first page builds, in the background
            return d.get("file") and d.get("view") and d.get("doc", [0, 0])[1] == 1
        if not wait_for(up, seconds):
            return "the program did not come up"
        ids = wait_for(lambda: subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid)], env=self.env,
                                              capture_output=True, text=True).stdout.split(), 20)
        if not ids:
            return "no window to drive"
        self.win = ids[-1]
        subprocess.run(["xdotool", "windowfocus", self.win], env=self.env, stderr=subprocess.DEVNULL)
        return ""

    def dump_state(self):
        return read_dump(self.dump)

    def xdo(self, *args, pause=0.05):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                       stderr=subprocess.DEVNULL)
        if pause:
            time.sleep(pause)

    def move(self, x, y):
        """Moves the mouse and waits until a frame has seen it (the crosshair or the view moved)."""
        before = self.dump_state().get("xh")
        self.xdo("mousemove", x, y, pause=0)
        self.xdo("mousemove", x + 1, y, pause=0)  # a second motion makes sure a frame sees the spot
        self.xdo("mousemove", x, y, pause=0)
        wait_for(lambda: self.dump_state().get("xh") != before, 0.5)
        time.sleep(0.03)

    def rectangle(self, x0, y0, x1, y1):
        """Draws a rectangle with the rectangle tool; returns the time the change was sent (the
        second corner's press). Each step waits for the program to take the one before, so events
        never pile up in one frame on a loaded machine."""
        if self.dump_state().get("tool") != [1]:
            self.xdo("key", "r", pause=0)
            wait_for(lambda: self.dump_state().get("tool") == [1], 2)
        self.move(x0, y0)
        self.xdo("click", 1, pause=0.1)
        self.move(x1, y1)
        t = time.time()
        self.xdo("click", 1, pause=0)
        return t

    def key(self, name):
        t = time.time()
        self.xdo("key", name, pause=0)
        return t

    def kill(self):
        try:
            self.proc.send_signal(signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()

    def close(self, seconds=30):
        """Ends the program as closing its window does (SIGTERM arrives as the window's quit);
        its exit code, or None when it had to be killed."""
        try:
            self.proc.send_signal(signal.SIGTERM)
            return self.proc.wait(seconds)
        except ProcessLookupError:
            return self.proc.wait()
        except subprocess.TimeoutExpired:
            self.kill()
            return None


LINE = re.compile(r"(scale=-?\d+|unit=[0-5]|rc=\d+(,-?\d+){4}|rn=\d+|ln=\d+(,-?\d+){4}|"
                  r"pl=\d+,[01],\d+(,-?\d+)*|pn=\d+|nt=\d+,-?\d+,-?\d+,[^\n]+)")


def check_file(text, path):
    """A measurement file exactly as the program writes it: (None, records) or (problem, None)."""
    if not text:
        return "empty", None
    if not text.endswith("\n"):
        return "cut off (no final line end)", None
    lines = text[:-1].split("\n")
    if lines[0] != "path=" + path:
        return "first line %r" % lines[0][:80], None
    if len(lines) < 3 or not lines[1].startswith("scale=") or not lines[2].startswith("unit="):
        return "no scale and unit", None
    recs = {"rc": [], "ln": [], "pl": [], "nt": []}
    for ln in lines[1:]:
        if not LINE.fullmatch(ln):
            return "bad line %r" % ln[:80], None
        key = ln[:2]
        if key == "pl":
            v = [int(x) for x in ln[3:].split(",")]
            if len(v) != 3 + 2 * v[2]:
                return "polyline count %d with %d values" % (v[2], len(v) - 3), None
        if key in recs:
            recs[key].append(ln)
    return None, recs
