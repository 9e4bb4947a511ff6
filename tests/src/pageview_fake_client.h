#ifndef TESTS_PAGEVIEW_FAKE_CLIENT_H
#define TESTS_PAGEVIEW_FAKE_CLIENT_H

#include <cstdint>
#include <string>
#include <vector>

struct FakeClient {
    int openResult = 3;  // page count an open ends with; below 0 the start is refused
    int openPolls = 0;   // polls that answer "still opening" before the open ends
    int openRunning = 0;
    std::vector<std::string> starts;  // every open started
    int loadResult = 0;
    int prebuildResult = 0;
    int pageW = 612000, pageH = 792000;  // Letter, thousandths of a point
    std::string opened;
    std::vector<int> loads;
    int closes = 0, draws = 0;
    int mx = 0, my = 0, mouseDown = 0, scrollX = 0, scrollY = 0, mods = 0;
    unsigned keys = 0;
    int richKey = 0;  // code of this frame's non-character key, 0 = none
    int digit = 0;    // Ctrl digit edge, taken once
    std::string typed;
    int snapOn = 0, snapX = 0, snapY = 0;  // the drawing's corner that zemui_pdf_snap reports
    int snapRadius = 0;                    // radius of the last snap request
    std::string clipboard;                 // the last text put on the clipboard
    std::string savePath;                  // what the save panel answers ("" = cancelled)
    int saveOpen = 0;                      // the save panel is showing
    int clipEdge = 0, findEdge = 0;        // Ctrl+V/C/X/A and Ctrl+F edges, taken once
    int hidden = 0;                        // ZEMUI_HIDE_* parts hidden by an overlay
    int windowCloses = 0;                  // zemui_window_close calls
    int cmdK = 0;                          // the Ctrl+K edge, taken once
    std::vector<std::string> thumbAsks;    // documents whose thumbnail was asked for
    int cursor = 0;                        // the cursor kind set last
};

extern FakeClient g_fake;

#endif
