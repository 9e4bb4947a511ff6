#!/usr/bin/env python3
"""Notes and the page controls in the real program on a 14-page paper, driven with xdotool under a
private Xvfb; every step is checked in the program's state dump (VEMORA_TOOLS_DUMP).

Notes: 250 typed characters keep 240, "v" typed into a note is text, a two-line paste keeps its
first line, Ctrl+F gives the search field the keyboard and WALL finds "wall north", a note near the
right edge opens its card to the left. Page controls: the previous chevron is muted on page 1 and a
click on it does nothing, 0 and Enter goes to page 1, 999 and Enter to page 14, the percentage
zooms smoothly back to exactly 100 %, and the status reads "Saved" once an edit has settled.

usage: notes_e2e.py VEMORA PAPER.pdf"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Session  # noqa: E402

vemora, paper = sys.argv[1], sys.argv[2]
if not os.path.exists(paper):
    print("notes_e2e: no drawing at", paper, "- skipped")
    sys.exit(0)
failures = []
s = Session(vemora, paper, prefix="notes_e2e_")


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, "\n  dump:", s.dump())
    return cond


def cvl():
    st_y, prev_x, label_x, label_w, next_x, zp_y, minus_x, pct_x, pct_w, plus_x, fit_x, num_x = s.dump()["cvl"]
    return dict(st_cy=st_y + 19, prev=prev_x + 14, field=label_x + label_w // 2, next=next_x + 14,
                zp_cy=zp_y + 19, pct=pct_x + pct_w // 2)


def notes():
    return s.dump()["note"]


try:
    check(s.start(), "the paper opened")
    cx, cy = s.to_screen(200000, 300000)

    # A new note keeps 240 of 250 typed characters, and "v" is text while it is edited.
    s.move(cx, cy)
    s.key("t")
    s.click(cx, cy)
    s.type("x" * 248 + "vv", delay_ms=8)
    d = s.wait(lambda d: d["note"] and len(d["note"][0][3]) >= 240)
    check(d["note"] and d["note"][0][3] == "x" * 240, "250 typed characters keep the first 240")
    check(d["tool"] == [0] and d["notes"][1] == 0, "typing never switched tools or ended editing")
    s.key("BackSpace")
    s.type("v")
    d = s.wait(lambda d: d["note"][0][3].endswith("v"))
    check(d["note"][0][3] == "x" * 239 + "v" and d["tool"] == [0], '"v" typed into a note is a "v"')
    s.key("Return")
    check(s.wait(lambda d: d["notes"][1] == -1)["notes"][1] == -1, "Enter ends editing")

    # A two-line clipboard text pastes its first line.
    subprocess.run(["xclip", "-selection", "clipboard", "-l", "4"], input=b"wall north\nsecond line",
                   env=s.env, check=True, stderr=subprocess.DEVNULL)
    time.sleep(0.3)
    x2, y2 = s.to_screen(100000, 650000)  # clear of the first note's card
    s.key("t")
    s.click(x2, y2)
    s.key("ctrl+v")
    d = s.wait(lambda d: len(d["note"]) == 2 and d["note"][1][3])
    check(len(d["note"]) == 2 and d["note"][1][3] == "wall north", "a two-line paste keeps its first line")
    s.key("Return")

    # Ctrl+F: the search field has the keyboard; WALL finds the pasted note.
    s.key("ctrl+f")
    check(s.wait(lambda d: d["notes"][4] == 1)["notes"][4] == 1, "Ctrl+F gives the search field the keyboard")
    s.type("WALL")
    d = s.wait(lambda d: d["notes"][8] == "WALL" and d["notes"][5] == 1)
    check(d["notes"][8] == "WALL" and d["notes"][5] == 1 and d["tool"] == [0],
          "WALL finds wall north (and no L switched tools)")
    s.key("Return")
    check(s.wait(lambda d: d["notes"][4] == 0)["notes"][4] == 0, "Enter gives the keyboard back")

    # A note near the right edge opens its card to its left.
    area_right = 1600 - 288
    s.key("t")
    s.click(area_right - 20, 500)
    s.type("edge")
    s.key("Return")
    d = s.dump()
    last = d["note"][-1]
    mx, _ = s.to_screen(last[1], last[2])
    s.move(mx, 500)
    d = s.wait(lambda d: d["notes"][2] == len(d["note"]) - 1)
    check(d["notes"][2] == len(d["note"]) - 1 and d["notes"][6] + 280 <= mx,
          "a note near the right edge shows its card left of its marker")

    # Page controls: the previous chevron is muted and inert on page 1.
    L = cvl()
    check(s.dump()["cvui"][3] == "0", "the previous page control is disabled (muted) on page 1")
    s.click(L["prev"], L["st_cy"])
    time.sleep(0.3)
    check(s.dump()["view"][0] == 0, "a click on the muted previous chevron does nothing")

    # The page field: 999 and Enter goes to page 14, 0 and Enter to page 1.
    for typed, page in (("999", 13), ("0", 0)):
        s.click(L["field"], L["st_cy"])
        check(s.wait(lambda d: d["cvui"][1] == "1")["cvui"][1] == "1", "a click gives the page field the keyboard")
        s.type(typed)
        s.key("Return")
        d = s.wait(lambda d: d["view"][0] == page, seconds=10)
        check(d["view"][0] == page and d["cvui"][1] == "0", "%s and Enter goes to page %d" % (typed, page + 1))

    # The percentage: from 244 % (four zoom-in steps from 100 %) smoothly back to exactly 100 %.
    L = cvl()
    s.click(L["pct"], L["zp_cy"])
    s.wait(lambda d: d["view"][1] == 1000)
    for _ in range(4):
        s.type("+")
    d = s.wait(lambda d: d["view"][1] == 2440)
    check(d["view"][1] == 2440, "four zoom-in steps from 100 % reach 244 %")
    L = cvl()
    s.move(L["pct"], L["zp_cy"])
    seen = set()
    subprocess.run(["xdotool", "click", "1"], env=s.env, check=True)
    end = time.time() + 30
    while time.time() < end:
        z = s.dump().get("view", [0, 0])[1]
        seen.add(z)
        if z == 1000:
            break
        time.sleep(0.004)
    check(s.dump()["view"][1] == 1000, "the percentage zooms to exactly 100 %")
    check(any(1000 < z < 2440 for z in seen), "the zoom passes through steps between (smooth)")

    # The status after an edit settles: "Saved".
    s.key("t")
    s.click(cx, cy + 60)
    s.type("settled")
    s.key("Return")
    check(s.wait(lambda d: d["cvui"][6] == "Saved")["cvui"][6] == "Saved", "the status reads Saved once settled")

    if os.environ.get("NOTES_E2E_SHOT"):
        s.shot(os.environ["NOTES_E2E_SHOT"])
except Exception as e:  # a step that could not run is a failure, not a pass
    failures.append(repr(e))
    print("FAIL:", repr(e))
finally:
    print(("1 passed, 0 failed" if not failures else "0 passed, 1 failed"))
    s.close()
sys.exit(1 if failures else 0)
