#!/usr/bin/env python3
"""The update chip and the bug-report form in the real window, driven with xdotool: a pretended
update state (VEMORA_UPDATE_DEBUG) shows the chip and, hovered, the "What's new" card from a notes
file; the "Report bug" button opens the form, a report is typed and sent to a stand-in server on
this machine, the form shows the sent state and closes; then the real updater beside the program
acknowledges an "updated" state in the program's data folder. What is on screen is read back from
screenshots (PPM pixels).

Over a drawing (the sample, written by WRITE_SAMPLE), the open form keeps typed keys and clicks
from the measuring tools beneath it.

usage: overlay_e2e.py VEMORA WRITE_SAMPLE [SHOT_DIR]   (SHOT_DIR keeps the screenshots)"""
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Session  # noqa: E402

W, H = 1280, 800
ACCENT = (61, 139, 255)      # the dark theme's accent
SUCCESS = (0x3C, 0xCB, 0x7F)  # the dark theme's success colour

vemora, write_sample = sys.argv[1], sys.argv[2]
shot_dir = sys.argv[3] if len(sys.argv) > 3 else ""
failures = []
received = []


class Report(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        received.append((self.path, self.headers.get("Content-Type"), body))
        answer = b'{"ok":1,"id":7}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)
    return cond


class Shot:
    """A screenshot's pixels."""

    def __init__(self, s, name):
        png, path = os.path.join(s.work, name + ".png"), os.path.join(s.work, name + ".ppm")
        subprocess.run(["import", "-window", "root", png], env=s.env, check=True)
        subprocess.run(["convert", png, "-depth", "8", path], check=True)
        if shot_dir:
            shutil.copy(png, shot_dir)
        data = open(path, "rb").read()
        # P6, width, height, maxval, then RGB bytes; no comments in what import writes.
        parts = data.split(maxsplit=4)
        self.w, self.h, self.px = int(parts[1]), int(parts[2]), parts[4]

    def at(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])

    def find(self, rgb, x0, y0, x1, y1, tol=12, test=None):
        """Bounding box (x0, y0, x1, y1) of the pixels near rgb (or passing test) inside the box, or
        None."""
        xs, ys = [], []
        for y in range(y0, y1):
            for x in range(x0, x1):
                p = self.at(x, y)
                if test(p) if test else all(abs(p[k] - rgb[k]) <= tol for k in range(3)):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def brightness(p):
    return sum(p)


# The open form over a drawing: tool keys typed and a click on the tool dock reach only the form.
d = Session(vemora, "", width=W, height=H, prefix="overlay_e2e_doc_")
try:
    d.pdf = os.path.join(d.work, "sample.pdf")
    subprocess.run([write_sample, d.pdf], check=True, stdout=subprocess.DEVNULL)
    d.env["VEMORA_BUGFORM"] = "1"
    check(d.start(), "the drawing opened")
    # The switch opens the form on the tenth frame: frames come with motion.
    for k in range(40):
        if d.dump().get("bugform") == [1]:
            break
        d.move(100 + k % 2, 600)
    check(d.dump().get("bugform") == [1], "the form opened")
    tool = d.dump().get("tool")
    d.type("lrc")
    d.click(W // 2 + 60, H - 40)
    time.sleep(0.5)
    check(d.dump().get("tool") == tool, "keys and clicks under the form reach no tool")
    d.key("Escape")
    d.move(W // 2, H // 2)
    d.type("l")
    check(d.wait(lambda x: x.get("tool") != tool, seconds=10).get("tool") != tool, "closed, the keys work again")
except Exception as e:  # a step that could not run is a failure, not a pass
    failures.append("exception: %s" % e)
finally:
    d.close()

server = http.server.HTTPServer(("127.0.0.1", 0), Report)
threading.Thread(target=server.serve_forever, daemon=True).start()
s = Session(vemora, "", width=W, height=H, prefix="overlay_e2e_")
try:
    os.makedirs(os.path.join(s.state, "update"))
    with open(os.path.join(s.state, "update", "notes"), "w") as f:
        f.write("V\t9.9.9\t2026-11-20\nI\tnew\tTakeoff\tCSV export keeps the page order\n"
                "I\tfix\t\tCalibrating on a rotated page keeps the scale\n")
    s.env["VEMORA_UPDATE_DEBUG"] = "available"
    s.env["VEMORA_BUGREPORT_URL"] = "http://127.0.0.1:%d/report" % server.server_port
    s.env.pop("VEMORA_TOOLS_DUMP", None)
    for k in ("http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"):
        s.env.pop(k, None)  # the stand-in server is on this machine
    check(s.launch(), "the window came up")
    s.move(100, 600)
    time.sleep(1.0)

    # The chip ends 173 + 192 + 52 from the right edge; hovering it shows the card below it.
    chip_right = W - 173 - 192 - 52
    rest = Shot(s, "chip")
    # The chip's fill is the accent, faint over the title bar: blue well above red.
    chip = rest.find(None, chip_right - 200, 11, chip_right + 20, 37, test=lambda p: p[2] > p[0] + 25)
    check(chip is not None and abs(chip[2] - chip_right) <= 6, "the chip shows at its place (%r)" % (chip,))
    card_probe = (chip_right - 190, 90)  # between the card's heading and its first line
    s.move(chip_right - 20, 24)
    hover = Shot(s, "chip_hover")
    check(brightness(hover.at(*card_probe)) > brightness(rest.at(*card_probe)) + 15,
          "hovering the chip shows the What's new card")
    s.move(100, 600)

    # The "Report bug" button opens the form: everything below the title bar dims.
    calm = Shot(s, "before_form")
    s.click(W - 135 - 192 + 60, 24)
    dimmed = Shot(s, "form_open")
    check(brightness(dimmed.at(40, 700)) < brightness(calm.at(40, 700)), "the form dims the window")

    s.type("Door schedule totals wrong")
    s.key("Tab")
    s.type("Open the sample, measure the doors.")
    s.key("Return")
    s.type("The total is off by one.")
    s.key("Tab")
    s.type("me@example.org")
    typed = Shot(s, "form_typed")
    # The primary button: the lowest accent block at the card's right (the focused e-mail box's
    # border above it is the accent too).
    low = typed.find(ACCENT, W // 2 + 60, H // 2, W // 2 + 300, H - 20, tol=10)
    send = low and typed.find(ACCENT, W // 2 + 60, low[3] - 20, W // 2 + 300, low[3] + 1, tol=10)
    check(send is not None, "the Send button is drawn in the accent colour")
    if send:
        s.click((send[0] + send[2]) // 2, (send[1] + send[3]) // 2)
        for _ in range(200):
            if received:
                break
            time.sleep(0.1)
        check(len(received) == 1, "one report reached the server")
        if received:
            path, ctype, body = received[0]
            check(path == "/report" and ctype == "application/json", "posted as JSON to /report")
            doc = json.loads(body)
            check(doc["title"] == "Door schedule totals wrong", "the typed title (%r)" % doc["title"])
            check(doc["body"] == "Open the sample, measure the doors.\nThe total is off by one.",
                  "the typed description with its line break (%r)" % doc["body"])
            check(doc["contact"] == "me@example.org" and doc["category"] == "bug", "e-mail and category")
            check(doc["diagnostics"].startswith("app: Vemora\n"), "diagnostics are included by default")
        sent = None
        for _ in range(40):
            time.sleep(0.25)
            shot = Shot(s, "form_sent")
            sent = shot.find(SUCCESS, W // 2 - 280, H // 2, W // 2 + 280, H - 20, tol=30)
            if sent:
                break
        check(sent is not None, "the status line says the report was sent")
        # The button now reads "Close" and closes the form.
        s.click((send[0] + send[2]) // 2, (send[1] + send[3]) // 2)
        closed = Shot(s, "form_closed")
        check(abs(brightness(closed.at(40, 700)) - brightness(calm.at(40, 700))) <= 6, "Close closes the form")

    # The real updater beside the program, started with the data folder in its environment: an
    # "updated" state found at start-up is acknowledged (the updater writes "idle") and no chip shows.
    s.procs[-1].kill()
    s.procs[-1].wait()
    state = os.path.join(s.state, "update", "state")
    with open(state, "w") as f:
        f.write("updated|9.9.9|Vemora was updated\n")
    del s.env["VEMORA_UPDATE_DEBUG"]
    s.procs.append(subprocess.Popen([vemora], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    line = ""
    for _ in range(200):
        time.sleep(0.1)
        line = open(state).read() if os.path.exists(state) else ""
        if line.startswith("idle"):
            break
    check(line == "idle||\n", "the updater acknowledged the update in the program's data folder (%r)" % line)
    after = Shot(s, "after_update")
    check(after.find(None, chip_right - 200, 11, chip_right + 20, 37, test=lambda p: p[2] > p[0] + 25) is None,
          "no chip after an update")
except Exception as e:  # a step that could not run is a failure, not a pass
    import traceback
    traceback.print_exc()
    failures.append("exception: %s" % e)
finally:
    s.close()
    server.shutdown()

if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("overlay_e2e: all checks passed")
