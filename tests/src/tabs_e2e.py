#!/usr/bin/env python3
"""Document tabs in the real window: the program starts on a 14-page paper, which is left on its
second page zoomed in; a second drawing dropped on the window gets a second tab; a click on the
first tab brings the paper back on that page and zoom, "]" steps to the drawing again. The home
button returns to the home screen and keeps both tabs; dropping the paper again activates its
tab. Closing the active last tab activates its left neighbour; closing the only tab returns to the
home screen. Tabs are found where the strip puts them (their widths come with the state dump).

usage: tabs_e2e.py VEMORA DROP_TOOL PAPER_14_PAGES DRAWING"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Session, finish  # noqa: E402

vemora, drop_tool, paper, drawing = sys.argv[1:5]
# The paper is started with the path as given (ctest's has a "..") and later dropped by its canonical
# path: the program takes both for the same file, so the drop reuses the paper's tab.
session = Session(vemora, paper, prefix="tabs_e2e_")
failures = []
STRIP_X, STRIP_Y = 12 + 49, 24  # where the first tab starts (the home button before it), mid-strip


def check(what, ok):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def tabs():
    """[(page, zoom, width)] of every tab and the active index, from the dump."""
    out, active = [], None
    try:
        with open(session.dump_path) as f:
            for ln in f:
                parts = ln.split()
                if parts and parts[0] == "tab":
                    out.append(tuple(int(v) for v in parts[1:4]))
                elif parts and parts[0] == "tabs":
                    active = int(parts[2])
    except OSError:
        pass
    return out, active


def tab_x(i):
    x = STRIP_X
    for page, zoom, width in tabs()[0][:i]:
        x += width + 2
    return x


def click_tab(i):
    session.click(tab_x(i) + 20, STRIP_Y)


def click_close(i):
    session.click(tab_x(i) + tabs()[0][i][2] - 14, STRIP_Y)


def wait_tabs(count, active, pages, seconds=60):
    """Until the tabs are `count` with `active` active and a document of `pages` pages is shown (a
    switch shows its tab at once, the document once it has been opened)."""
    d = session.wait(lambda d: d.get("tabs") == [count, active] and d.get("doc", [0, 0])[:2] == [pages, 1],
                     seconds)
    t, a = tabs()
    return len(t) == count and a == active and d.get("doc", [0, 0])[:2] == [pages, 1]


def settled_view(seconds=30):
    """Page and zoom once a zoom animation has ended: the same in two dumps half a second apart."""
    end = time.time() + seconds
    last = None
    while time.time() < end:
        view = session.dump().get("view", [])[:2]
        if view and view == last:
            return view
        last = view
        time.sleep(0.5)
    return last or []


def drop(path):
    win = subprocess.run(["xdotool", "search", "--name", "."], env=session.env, capture_output=True,
                         text=True).stdout.split()
    return subprocess.run([drop_tool, win[0] if win else "0", "700", "500", path], env=session.env,
                          capture_output=True).returncode == 0


try:
    check("the program shows the paper", session.start())
    check("the paper has a tab of its own", wait_tabs(1, 0, 14))
    session.key("n")
    session.key("equal")
    paper_view = settled_view()
    t = tabs()[0]
    check("the paper is on its second page, zoomed, and its tab knows (view %s, tab %s)" % (paper_view, t),
          len(paper_view) == 2 and paper_view[0] == 1 and len(t) == 1 and list(t[0][:2]) == paper_view)

    check("a second drawing dropped on the window", drop(drawing))
    check("it opens in a second, active tab", wait_tabs(2, 1, 1))

    click_tab(0)
    check("a click on the first tab brings the paper back", wait_tabs(2, 0, 14))
    d = session.wait(lambda d: d["view"][:2] == paper_view, seconds=30)
    check("on the page and zoom it was left at (view %s, left at %s)" % (d["view"][:2], paper_view),
          d["view"][:2] == paper_view)

    session.key("bracketright")
    check("] steps to the drawing's tab", wait_tabs(2, 1, 1))

    session.click(12 + 16, STRIP_Y)
    d = session.wait(lambda d: d.get("doc", [1])[0] == 0 and d.get("tabs") == [2, -1], seconds=10)
    check("the home button returns to the home screen and keeps both tabs (doc %s, tabs %s)" %
          (d.get("doc"), d.get("tabs")), d.get("doc", [1])[0] == 0 and d.get("tabs") == [2, -1])

    check("the paper dropped again", drop(paper))
    check("activates its tab instead of adding one", wait_tabs(2, 0, 14))

    session.key("bracketright")
    wait_tabs(2, 1, 1)
    click_close(1)
    check("closing the last tab while active activates its left neighbour, the paper", wait_tabs(1, 0, 14))

    click_close(0)
    d = session.wait(lambda d: d.get("doc", [1])[0] == 0 and d.get("tabs") == [0, -1], seconds=10)
    check("closing the only tab returns to the home screen (doc %s, tabs %s)" % (d.get("doc"), d.get("tabs")),
          d.get("doc", [1])[0] == 0 and d.get("tabs") == [0, -1])
    check("the program still runs", session.procs[-1].poll() is None)
finally:
    session.close()

finish(failures)
