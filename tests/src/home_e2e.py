#!/usr/bin/env python3
"""The home screen in the real program, driven with xdotool under a private Xvfb: started without a
drawing on a settings file that lists two corpus drawings as recents, it shows both as cards whose
thumbnails the page client writes into the data folder's "thumbs"; a click on the second card opens
that drawing (the state dump, VEMORA_TOOLS_DUMP, reports its pages) and moves it to the front of the
recents in the settings file at once.

usage: home_e2e.py VEMORA FIRST.pdf SECOND.pdf"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Session  # noqa: E402

vemora, first, second = sys.argv[1], sys.argv[2], sys.argv[3]
for p in (first, second):
    if not os.path.exists(p):
        print("home_e2e: no drawing at", p, "- skipped")
        sys.exit(0)
W, H = 1600, 1000
failures = []
s = Session(vemora, None, width=W, height=H, prefix="home_e2e_")
settings = os.path.join(s.state, "settings.txt")
with open(settings, "a") as f:
    f.write("recent=%s\nrecent=%s\n" % (first, second))


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, "\n  dump:", s.dump())
    return cond


def screen():
    """The screen as (width, height, rgb bytes), read from a PPM the X server's picture is put in."""
    path = os.path.join(s.work, "screen.ppm")
    subprocess.run(["import", "-window", "root", "-depth", "8", path], env=s.env, check=True)
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(b"\n", 3)
    w, h = (int(v) for v in parts[1].split())
    return w, h, parts[3]


def light_share(img, x, y, w, h):
    """Share of nearly white pixels in the rectangle: page paper, never the dark theme's surfaces."""
    sw, _, px = img
    n = light = 0
    for yy in range(y, y + h, 2):
        for xx in range(x, x + w, 2):
            i = (yy * sw + xx) * 3
            n += 1
            light += px[i] > 220 and px[i + 1] > 220 and px[i + 2] > 220
    return light / n


# The grid at 1600 points: content 1240 wide from x 180, three 278-wide cells 16 apart, the first
# being the drop cell; the cells' top lies about 220 below the window's top (the title and the
# header are font-sized), and each card's thumbnail box is 136 high from 15 below its top.
CARD_X = [180 + 294 * k for k in (1, 2)]
THUMB_Y = 250

try:
    check(s.launch(), "the window opened")
    s.move(40, H - 40)
    thumbs = os.path.join(s.state, "thumbs")
    for _ in range(300):
        if os.path.isdir(thumbs) and len([n for n in os.listdir(thumbs) if n.endswith(".ppm")]) == 2:
            break
        time.sleep(0.1)
    check(len([n for n in os.listdir(thumbs) if n.endswith(".ppm")]) == 2, "both thumbnails were written")
    s.move(40, H - 60)  # frames: the cards pick the files up on a later frame
    time.sleep(1.0)
    s.move(40, H - 40)
    img = screen()
    s.shot(os.path.join(s.work, "home.png"))
    for k, x in enumerate(CARD_X):
        share = light_share(img, x + 30, THUMB_Y, 278 - 60, 100)
        check(share > 0.3, "card %d shows its drawing's paper (light share %.2f)" % (k + 1, share))
    share = light_share(img, 180 + 30, THUMB_Y, 278 - 60, 100)
    check(share < 0.05, "the drop cell shows no paper (light share %.2f)" % share)
    d = s.dump()
    check(d.get("doc", [0])[0] == 0, "no document is open on the home screen")

    s.click(CARD_X[1] + 139, THUMB_Y + 40)
    d = s.wait(lambda d: d.get("doc", [0, 0])[1] == 1, seconds=60)
    check(d.get("doc", [0, 0])[0] > 0 and d["doc"][1] == 1, "the second drawing opened")
    with open(settings) as f:
        recents = [ln[7:] for ln in f.read().split("\n") if ln.startswith("recent=")]
    check(recents == [second, first], "the opened drawing leads the recents: %s" % recents)
finally:
    keep = os.environ.get("HOME_E2E_SHOT")  # where to keep the home screen's screenshot
    if keep and os.path.exists(os.path.join(s.work, "home.png")):
        subprocess.run(["cp", os.path.join(s.work, "home.png"), keep])
    s.close()

if failures:
    print("home_e2e: %d failure(s)" % len(failures))
    sys.exit(1)
print("home_e2e: ok")
