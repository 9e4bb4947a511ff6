#!/usr/bin/env python3
"""The guided tour in the real window: "?" starts it over an open drawing of two pages; Start tour
goes straight to zooming; "+" zooms, "Nice!" shows and the tour moves on to paging by itself; "n"
turns the page and it moves on again. The home button closes the drawing and the tour returns to
"Open a drawing"; "Use sample drawing" writes and opens the sample and moves on; Skip tour closes
the sample and leaves it out of the recent files. Buttons are found where the card puts them (the
state dump's "tut" line).

usage: tutorial_e2e.py VEMORA WRITE_SAMPLE"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Session  # noqa: E402

vemora, write_sample = sys.argv[1:3]
pdf = os.path.join(tempfile.mkdtemp(prefix="tutorial_e2e_pdf_"), "two_pages.pdf")
subprocess.run([write_sample, pdf], check=True, stdout=subprocess.DEVNULL)
session = Session(vemora, pdf, prefix="tutorial_e2e_")
failures = []


def check(what, ok):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def tut(d):
    return d.get("tut", [0] * 14)


def press(button):
    """Clicks the card's button (0 primary, 1 secondary, 2 skip)."""
    t = tut(session.dump())
    x, y, w = t[4 + 3 * button: 7 + 3 * button]
    session.click(x + w // 2, y + t[13] // 2)


def step_is(n, seconds=20):
    d = session.wait(lambda d: tut(d)[0] == 1 and tut(d)[1] == n and tut(d)[2] == 0, seconds)
    return tut(d)[1] == n


try:
    check("the drawing opens", session.start())
    pages = session.dump()["doc"][0]
    session.type("?")
    check("? starts the tour at its welcome", step_is(0))
    press(0)
    check("Start tour with a drawing open goes to zooming", step_is(2))
    zoom = session.dump()["view"][1]
    session.move(800, 500)
    session.key("plus")
    d = session.wait(lambda d: tut(d)[2] > 0 or tut(d)[1] != 2, 10)
    check("zooming shows Nice!", tut(d)[2] > 0 or tut(d)[1] == 3)
    check("the tour moves on to paging by itself", step_is(3 if pages > 1 else 4))
    check("the zoom changed", session.dump()["view"][1] != zoom)
    session.key("n")
    check("turning the page moves on to the scale", step_is(4))
    session.click(12 + 16, 24)  # the home button closes the drawing
    check("a closed drawing sends the tour back to opening one", step_is(1))
    press(0)
    check("Use sample drawing opens it and moves on", step_is(2, seconds=60))
    sample = os.path.join(session.state, "tutorial_sample.pdf")
    check("the sample is written in the data folder", os.path.getsize(sample) > 1000)
    press(2)
    d = session.wait(lambda d: tut(d)[0] == 0, 10)
    check("Skip tour ends it", tut(d)[0] == 0)
    d = session.wait(lambda d: d["doc"][1] == 0, 10)
    check("the sample is closed", d["doc"][1] == 0)
    session.click(1600 - 32, 18)  # the window's close button: the settings are saved on the way out
    try:
        session.procs[-1].wait(timeout=20)
    except subprocess.TimeoutExpired:
        pass
    check("the window closes", session.procs[-1].poll() is not None)
    with open(os.path.join(session.state, "settings.txt")) as f:
        settings = f.read()
    check("the settings were saved with the drawing among the recent files", "two_pages.pdf" in settings)
    check("the sample is not among the recent files", "tutorial_sample" not in settings)
finally:
    session.close()
sys.exit(1 if failures else 0)
