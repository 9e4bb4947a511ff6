#!/usr/bin/env python3
"""Calibrate, measure and export in the real program, driven with xdotool: the sample's top wall
(30 ft) calibrated by its two corners, a line measured along it, the rows copied ("Copy all", read
back from the clipboard with xclip) and exported as CSV through the save panel, whose dialog
program is a stand-in on PATH answering a path with spaces.

usage: takeoff_e2e.py VEMORA WRITE_SAMPLE"""
import os
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Session  # noqa: E402

vemora, write_sample = sys.argv[1], sys.argv[2]
failures = []
s = Session(vemora, "", prefix="takeoff_e2e_")


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, "\n  dump:", s.dump())
    return cond


try:
    s.pdf = os.path.join(s.work, "sample.pdf")
    subprocess.run([write_sample, s.pdf], check=True, stdout=subprocess.DEVNULL)
    stub = os.path.join(s.work, "bin")
    os.makedirs(stub)
    out = os.path.join(s.work, "take off.csv")
    with open(os.path.join(stub, "zenity"), "w") as f:
        f.write("#!/bin/sh\nprintf '%s\\n' '" + out + "'\n")
    os.chmod(os.path.join(stub, "zenity"), stat.S_IRWXU)
    s.env["PATH"] = stub + ":" + s.env.get("PATH", "/usr/bin:/bin")
    check(s.start(), "the page opened")

    # The top wall of the sample runs from (126, 490) to (486, 490) pt on a 792 pt page.
    a = s.to_screen(126000, 302000)
    b = s.to_screen(486000, 302000)
    s.move(800, 500)
    s.key("c")
    s.wait(lambda d: d.get("tool") == [4])
    s.click(a[0] + 3, a[1] + 2)
    s.click(b[0] - 3, b[1] + 2)
    d = s.wait(lambda d: d.get("scale", [0, 0, 0])[2] == 2)
    check(d.get("scale", [0, 0, 0])[2] == 2, "two clicks open the calibration dialog")
    s.type("30")
    s.key("Return")
    d = s.wait(lambda d: d.get("scale", [0])[0] == 83333)
    check(d.get("scale", [0, 0, 0])[:3] == [83333, 0, 0], "30 ft over the 360 pt wall: scale 83333 in ft")

    # A line along the wall, snapped to its corners: 30 ft.
    s.key("m")
    s.wait(lambda d: d.get("tool") == [3])
    s.click(a[0] + 3, a[1] + 2)
    s.click(b[0] - 3, b[1] + 2)
    s.key("Return")
    d = s.wait(lambda d: len(d.get("line", [])) == 1)
    check(d.get("line") == [[0, 126000, 302000, 486000, 302000]], "the line lands on the wall's corners")

    ax, ay, aw, ah = s.dump()["area"]
    foot = ay + ah - 58
    s.click(ax - 288 + 60, foot + 25)  # "Copy all"
    s.wait(lambda d: d.get("copied", [0, 0])[1] == -5)
    clip = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=s.env, capture_output=True,
                          text=True, timeout=10).stdout
    check(clip == "Line 1\t1\t29.99\tft\n", "Copy all puts the rows on the clipboard (got %r)" % clip)

    s.click(ax - 288 + 200, foot + 25)  # "Export CSV"
    d = s.wait(lambda d: d.get("copied", [0, 0])[1] in (-6, -7))
    check(d.get("copied", [0, 0])[1] == -6, "the export reports success")
    text = open(out).read() if os.path.exists(out) else ""
    check(text == 'Name,Kind,Page,Value,Unit\n"Line 1",Length,1,29.99,ft\n', "the CSV file (got %r)" % text)
except Exception as e:  # a step that could not run is a failure, not a pass
    import traceback

    traceback.print_exc()
    failures.append(repr(e))
finally:
    s.close()
    print("1 passed, 0 failed" if not failures else "0 passed, 1 failed")
sys.exit(1 if failures else 0)
