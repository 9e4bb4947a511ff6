#!/usr/bin/env python3
"""The measuring tools in the real program, driven as a user would with xdotool under a private
Xvfb: one of each kind drawn on the sample drawing, the subtract prompt, click and marquee
selection, deletion, a vertex drag and cancelling. The program writes its stores to the file named
by VEMORA_TOOLS_DUMP whenever they change; every step checks them.

usage: tools_e2e.py VEMORA WRITE_SAMPLE"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Session  # noqa: E402

vemora, write_sample = sys.argv[1], sys.argv[2]
session = Session(vemora, "", prefix="tools_e2e_")
work, env = session.work, session.env
failures = []


def read_dump():
    return session.dump()


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], env=env, check=True)
    time.sleep(0.25)


def move(x, y):
    xdo("mousemove", x, y)
    xdo("mousemove", x + 1, y)  # a second motion makes sure the frame after it sees the spot
    xdo("mousemove", x, y)


def crosshair_at(x, y):
    """The crosshair's page point once the program has seen the mouse at (x, y): the raw point
    under the mouse or a snap target within 20 pixels of it."""
    move(x, y)
    for _ in range(50):
        d = read_dump()
        page, zoom, ox, oy = d["view"]
        rx, ry = (x * 1000 - ox) * 1000 // zoom, (y * 1000 - oy) * 1000 // zoom
        near = 21 * 1000000 // zoom
        xh = d["xh"]
        if d["tool"] == [0]:  # the Select tool shows no crosshair
            return xh[1:3]
        if xh[0] and abs(xh[1] - rx) <= near and abs(xh[2] - ry) <= near:
            return xh[1:3]
        time.sleep(0.1)
    return read_dump()["xh"][1:3]


def click(x, y):
    """Clicks and returns the crosshair point the click should have stored."""
    point = crosshair_at(x, y)
    xdo("click", 1)
    return point


def to_screen(px, py):
    page, zoom, ox, oy = read_dump()["view"]
    return int(ox / 1000) + px * zoom // 1000000, int(oy / 1000) + py * zoom // 1000000


def key(name):
    xdo("key", name)


TOOLS = {"v": 0, "r": 1, "l": 2, "m": 3}


def tool_key(name):
    """Presses a tool's key and waits until the program has switched to it."""
    key(name)
    for _ in range(50):
        if read_dump()["tool"] == [TOOLS[name]]:
            return
        time.sleep(0.1)


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, "\n  dump:", read_dump())
    return cond


try:
    session.pdf = os.path.join(work, "sample.pdf")
    subprocess.run([write_sample, session.pdf], check=True, stdout=subprocess.DEVNULL)
    check(session.start(), "the page opened")

    # Rectangle: two corners.
    move(500, 300)
    tool_key("r")
    a = click(500, 300)
    b = click(700, 450)
    d = read_dump()
    check(d["rect"] == [[0] + a + b + [0]], "r and two clicks make one rectangle at the crosshair points")

    # Closed polygon: four points and a click on the first.
    tool_key("l")
    pts = [click(x, y) for x, y in [(800, 300), (950, 300), (950, 420), (800, 420)]]
    click(801, 301)
    d = read_dump()
    poly = d["poly"][-1] if d["poly"] else []
    check(poly[:4] == [0, 1, 0, 5] and poly[4:] == sum(pts + [pts[0]], []),
          "l, four clicks and a click on the first point make a closed polygon ending on its first vertex")

    # Measure: two clicks and Enter make a line; three and Enter an open polyline.
    tool_key("m")
    l0, l1 = click(450, 600), click(650, 600)
    key("Return")
    d = read_dump()
    check(d["line"] == [[0] + l0 + l1], "m, two clicks and Enter make a line")
    tool_key("m")
    opts = [click(x, y) for x, y in [(800, 600), (900, 620), (1000, 600)]]
    key("Return")
    d = read_dump()
    check(len(d["poly"]) == 2 and d["poly"][1][:4] == [0, 0, 0, 3] and d["poly"][1][4:] == sum(opts, []),
          "m, three clicks and Enter make an open polyline")
    check(d["tool"] == [0], "finishing returns to the Select tool")

    # A rectangle over the first one: the subtract prompt, and Enter makes it a cutout.
    tool_key("r")
    click(550, 340)
    click(620, 400)
    key("Return")
    d = read_dump()
    check(len(d["rect"]) == 2 and d["rect"][1][5] == 1, "a rectangle over an area, then Enter, is a cutout")

    # Escape cancels a half-drawn rectangle.
    click(1100, 300)
    key("Escape")
    click(1150, 350)
    check(len(read_dump()["rect"]) == 2, "Escape cancels a half-drawn rectangle")
    tool_key("v")
    check(read_dump()["tool"] == [0], "v selects the Select tool")

    # Selection: a click a few pixels off the line selects it.
    click(550, 604)
    check(read_dump()["sel"] == [2], "a click 4 px from the line selects the line (selection index 2)")

    # A vertex drag of the selected open polyline: select it near its first segment, then drag
    # its middle vertex down.
    p = read_dump()["poly"][1]
    (ax, ay), (bx, by) = to_screen(p[4], p[5]), to_screen(p[6], p[7])
    click((ax + bx) // 2, (ay + by) // 2 + 3)
    check(read_dump()["sel"] == [4], "a click 3 px off the open polyline selects it")
    move(bx, by)
    xdo("mousedown", 1)
    move(bx + 5, by + 80)
    xdo("mouseup", 1)
    moved = read_dump()["poly"][1][6:8]
    check(moved[1] > p[7] + 50000, "dragging a vertex moves it")

    # Marquee over the line and the open polyline, then Delete removes exactly those two.
    move(420, 560)
    xdo("mousedown", 1)
    move(1020, 720)
    move(1030, 730)
    xdo("mouseup", 1)
    key("Delete")
    d = read_dump()
    check(d["line"] == [] and len(d["poly"]) == 1 and d["poly"][0][1] == 1 and len(d["rect"]) == 2,
          "a marquee over the line and the open polyline, then Delete, removes exactly those")

    if os.environ.get("TOOLS_E2E_SHOT"):
        subprocess.run(["import", "-window", "root", os.environ["TOOLS_E2E_SHOT"]], env=env)
except Exception as e:  # a step that could not run is a failure, not a pass
    failures.append(repr(e))
    print("FAIL:", repr(e))
finally:
    print(("1 passed, 0 failed" if not failures else "0 passed, 1 failed"))
    session.close()
sys.exit(1 if failures else 0)
