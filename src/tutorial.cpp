// The guided tour: step logic (goals watched every frame, buttons, the way back), the card's
// layout and drawing, and the rings around the control each step asks for.
//
// [SECTION] index: Texts, Step logic, Start and finish, Layout, Input, Drawing
#include "tutorial.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "cvui.h"
#include "calibrate.h"
#include "chrome.h"
#include "home.h"
#include "hud.h"
#include "measure.h"
#include "notes.h"
#include "pageview.h"
#include "palette.h"
#include "settings.h"
#include "sidebar.h"
#include "tabs.h"
#include "tools.h"
#include "tut_sample.h"
#include "zemui.h"
#include "zemui_draw.h"

// Set to 1 by tut_start and left set when the tour is finished or skipped.
int g_tut_seen = 0;
// g_tut_ok is a countdown in frames, not a flag: while it is nonzero the goal has been met and the
// card shows "Nice!". g_tut_back0 remembers that the shortcut sheet was opened from the welcome
// card. g_tut_block is 1 on frames where the card has taken the pointer.
int g_tut_on = 0, g_tut_step = 0, g_tut_ok = 0, g_tut_back0 = 0, g_tut_block = 0;
// State at the moment the current step began. tut_task_done compares live values with these, so
// work done before the step does not complete it.
int g_tb_zoom, g_tb_page, g_tb_scale, g_tb_rc, g_tb_ln, g_tb_pl, g_tb_nt, g_tb_total;
// Card rectangle, then button boxes, all written by tut_layout and read by hit testing and
// drawing. Button 0 is the main action at the right, 1 sits to its left, 2 is at the left edge. A
// width of 0 means the button is absent.
int g_tc_x, g_tc_y, g_tc_w, g_tc_h;
int g_tbn_x[3], g_tbn_y[3], g_tbn_w[3], g_tbn_h;
int g_tbn_hover = -1;
std::string g_tut_mod = "Ctrl";
// Path of the sample once it has been written; empty until then. tut_finish uses it to tell the
// sample from the user's own drawings.
std::string g_tut_sample;
// Body text of the current step, filled by tut_goto rather than per frame. Its line count feeds
// the card height in tut_layout, so both change together.
static std::vector<std::string> g_tut_lines;
static int g_tut_started = 0;  // the first start of the run has set up the modifier name

// [SECTION] Texts ---------------------------------------------------------------------------------

static const char* const TUT_TITLES[TUT_STEPS + 1] = {
    "Welcome to Vemora", "Open a drawing",     "Zoom and pan",      "Flip through pages",
    "Set the scale",     "Measure a distance", "Mark out an area",  "Trace a path",
    "Leave a note",      "Undo and redo",      "Keyboard shortcuts"};

const char* tut_title(int step) { return step >= 0 && step <= TUT_SHEET ? TUT_TITLES[step] : ""; }

std::string tut_kicker(int step) {
    if (step == 0) return "TOUR";
    if (step == TUT_SHEET) return "REFERENCE";
    return "STEP " + std::to_string(step) + " OF 9";
}

// The path must match too, as the user may have opened another PDF after the sample.
static int sample_open(void) { return !g_tut_sample.empty() && pv.loaded && pv.path == g_tut_sample; }

static std::vector<std::string> tut_body(int step) {
    const std::string& m = g_tut_mod;
    switch (step) {
    case 0:
        return {"Measure bid drawings: set the scale once, then trace",
                "lengths, areas and notes right on the PDF.",
                "This hands-on tour takes about two minutes. Do each",
                "step on the real app; it moves on when you do."};
    case 1:
        return {"Click Open in the toolbar (or press O) and pick a PDF.",
                "No drawing handy? Use the built-in sample plan."};
    case 2:
        return {"Zoom: scroll the mouse wheel, or press + and - .", "Pan: drag the drawing, or just scroll.",
                "Press F any time to fit the page to the window."};
    case 3:
        return {"Press N / P, use the < > buttons, or click the page",
                "number in the toolbar, type a page and press Enter."};
    case 4: {
        std::vector<std::string> l = {"Measurements need a scale. Pick Calibrate (C), click",
                                      "both ends of something with a known length, type its",
                                      "real length and press Enter. Or choose a preset from",
                                      "the scale menu in the toolbar."};
        // This depends on which drawing is open when tut_goto builds the text; the extra line
        // makes the card one row taller.
        if (sample_open()) l.push_back("On the sample, the long top wall is 30 ft.");
        return l;
    }
    case 5:
        return {"Pick Measure (M), then click two points. Corners snap",
                "to the drawing. The length is written on the line."};
    case 6:
        return {"Pick Rectangle (R) and click two corners of a room. Its area shows",
                "in the sidebar; the highlighted icon copies the value."};
    case 7:
        return {"Pick Multiline (L) and click each corner of a wall run.",
                "Enter or a click on the last point finishes it; click",
                "the first point to close it into an area.", "Backspace removes the last point."};
    case 8:
        return {"Pick Note (T), click the drawing to drop a pin, type your",
                "note and press Enter. Notes are searchable from the",
                "panel at the top right, and from the homepage."};
    case 9:
        return {"Made a mistake? Press " + m + "+Z to undo.", m + "+Shift+Z (or " + m + "+Y) redoes it.",
                "Everything is saved for each PDF automatically."};
    default: return {};
    }
}

// An empty hint also removes the 26 px shortcut row from the card height in tut_layout.
static std::string tut_hint(int step) {
    switch (step) {
    case 2: return "Wheel   + / -   F";
    case 3: return "N / P";
    case 4: return "C";
    case 5: return "M";
    case 6: return "R";
    case 7: return "L";
    case 8: return "T";
    case 9: return g_tut_mod + "+Z";
    default: return "";
    }
}

// An empty label makes tut_layout give the button zero width, so it is neither drawn nor
// clickable.
std::string tut_btn_label(int step, int button) {
    if (button == 0)
        return step == 0           ? "Start tour"
               : step == 1         ? "Use sample drawing"
               : step == TUT_SHEET ? "Done"
                                   : "Skip step";
    if (button == 1) return step == 0 ? "Shortcuts" : "Back";
    return step == TUT_SHEET ? "" : "Skip tour";
}

// Dock tool that the step asks for, or -1 when the step has none; callers test for >= 0 before
// pointing at a button.
int tut_step_tool(int step) {
    switch (step) {
    case 4: return TOOL_CAL;
    case 5: return TOOL_MEASURE;
    case 6: return TOOL_RECT;
    case 7: return TOOL_MULTI;
    case 8: return TOOL_NOTE;
    default: return -1;
    }
}

// The shortcut sheet: two columns of ten rows; a row without a description is a heading.
static void sheet_row(int col, int row, std::string* key, const char** desc) {
    static const char* const LEFT[10][2] = {{"TOOLS", ""},
                                            {"V", "Select / pan"},
                                            {"R", "Rectangle (area)"},
                                            {"L", "Multiline (path)"},
                                            {"M", "Measure distance"},
                                            {"C", "Calibrate scale"},
                                            {"T", "Note"},
                                            {"FILES AND PAGES", ""},
                                            {"O  /  H  /  W", "Open / Home / close tab"},
                                            {"N  /  P", "Next / previous page"}};
    static const char* const RIGHT[10][2] = {{"VIEW", ""},
                                             {"F", "Fit page to window"},
                                             {"+  /  -", "Zoom in / out"},
                                             {"Wheel", "Zoom at the cursor"},
                                             {"Drag / wheel", "Pan"},
                                             {"EDIT", ""},
                                             {"+Z", "Undo"},
                                             {"+Shift+Z", "Redo (also Y)"},
                                             {"Enter", "Finish path / save note"},
                                             {"?", "Open this tutorial"}};
    const char* const* r = col ? RIGHT[row] : LEFT[row];
    *key = (col && (row == 6 || row == 7) ? g_tut_mod : std::string()) + r[0];
    *desc = r[1];
}

// [SECTION] Step logic ----------------------------------------------------------------------------

int tut_total(void) {
    return (int)(g_rc_page.size() + g_ln_page.size() + g_pl_page.size() + g_nt_page.size());
}

static void take_baseline(void) {
    g_tb_zoom = pv.zoom, g_tb_page = pv.page, g_tb_scale = g_core.scale;
    g_tb_rc = (int)g_rc_page.size(), g_tb_ln = (int)g_ln_page.size(), g_tb_pl = (int)g_pl_page.size();
    g_tb_nt = (int)g_nt_page.size();
    g_tb_total = tut_total();
}

// Single entry point for changing step. Redirects come first, then the baseline is taken and the
// countdown cleared, so the goal is measured from this moment. Going to the same step again
// restarts its goal.
void tut_goto(int step) {
    // Steps with nothing to do are passed over: opening a file when one is loaded, and paging in a
    // one-page drawing. A request for step 3 with a single page lands on 4.
    if (step == 1 && pv.loaded) step = 2;
    if (step == 3 && pv.loaded && pv.page_count < 2) step = 4;
    g_tut_step = step;
    take_baseline();
    g_tut_ok = 0;
    g_tut_lines = step == TUT_SHEET ? std::vector<std::string>() : tut_body(step);
    zemui_invalidate();
}

// Nonzero once the live state differs from the baseline in the way the step asks for. Steps 0 and
// the shortcut sheet have no goal and return 0, so they wait for a button.
int tut_task_done(int step) {
    switch (step) {
    case 1: return pv.loaded;
    // A zoom change in either direction counts; panning alone does not.
    case 2: return pv.zoom != g_tb_zoom;
    case 3: return pv.page != g_tb_page;
    // Choosing the scale that was already set leaves the value equal to the baseline and does not
    // complete the step.
    case 4: return g_core.scale > 0 && g_core.scale != g_tb_scale;
    case 5: return (int)g_ln_page.size() > g_tb_ln;
    case 6: return (int)g_rc_page.size() > g_tb_rc;
    case 7: return (int)g_pl_page.size() > g_tb_pl;
    // The count can rise while the note is still being typed, so the step also waits until no note
    // is in edit.
    case 8: return (int)g_nt_page.size() > g_tb_nt && g_nt_edit < 0;
    // Undo is recognised by a falling total: with 3 items on entry, the step completes at 2 or
    // fewer.
    case 9: return tut_total() < g_tb_total;
    default: return 0;
    }
}

// Reached both from the main button, which skips the step, and from tut_input when the countdown
// runs out.
static void advance(void) {
    if (g_tut_step == 0 && pv.loaded) {
        tut_goto(2);
        return;
    }
    int next = g_tut_step + 1;
    if (next == 3 && pv.page_count < 2) next = 4;
    if (next >= TUT_SHEET) {
        next = TUT_SHEET;
        g_tut_back0 = 0;  // reached from the last step: Back returns there
    }
    tut_goto(next);
}

// Target of the Back button. Step 2 goes back to the welcome card, because tut_goto(1) would send
// the user straight to 2 again while a drawing is loaded. Step 4 jumps over paging for a one-page
// drawing for the same reason.
int tut_prev(int step) {
    if (step <= 2) return 0;
    if (step == 4 && pv.page_count < 2) return 2;
    return step - 1;
}

void tut_act(int button) {
    if (button == 2) {
        tut_finish();
    } else if (button == 0) {
        // Opening the sample does not move the tour on itself; tut_input sees the loaded drawing
        // and starts the countdown, just as for a file the user picked.
        if (g_tut_step == 1)
            tut_open_sample();
        else if (g_tut_step == TUT_SHEET)
            tut_finish();
        else
            advance();
    } else if (button == 1) {
        if (g_tut_step == 0) {
            g_tut_back0 = 1;
            tut_goto(TUT_SHEET);
        } else if (g_tut_step == TUT_SHEET) {
            // The sheet has two ways in: from the welcome card Back returns to 0, from the end of
            // the tour to step 9.
            tut_goto(g_tut_back0 ? 0 : 9);
        } else {
            tut_goto(tut_prev(g_tut_step));
        }
    }
}

// [SECTION] Start and finish ----------------------------------------------------------------------

static PdfArea tut_area(void) { return PdfArea{cv_x(), cv_y(), cv_w(), cv_h()}; }

// Writes the sample into the app data folder and asks the viewer to open it. Returns -1 if there
// is no folder or the write fails, leaving g_tut_sample and the current drawing as they were. A 0
// does not report whether the viewer managed to load the file.
int tut_open_sample(void) {
    const char* dir = zemui_app_data_dir();
    if (!dir || !*dir) return -1;
    std::string path = std::string(dir) + "/tutorial_sample.pdf";
    if (tut_write_sample(path.c_str()) < 0) return -1;
    g_tut_sample = path;
    PdfView_open(&pv, path.c_str(), tut_area());
    zemui_invalidate();
    return 0;
}

// Also restarts a tour that is already running, from the welcome card and with the select tool
// active.
void tut_start(void) {
    if (!g_tut_started) {
        g_tut_started = 1;
        g_tut_mod = "Ctrl";
    }
    g_tut_seen = 1;
    g_tut_on = 1;
    g_tut_back0 = 0;
    g_core.tool = TOOL_SELECT;
    tut_goto(0);
    // The environment variable starts the tour at a given step with the sample opened. Values are
    // clamped, so -3 gives 0 and 99 gives the shortcut sheet; text that is not a number reads as
    // 0. The redirects in tut_goto still apply.
    const char* at = getenv("VEMORA_TUT_STEP");
    if (at && *at) {
        tut_open_sample();
        int step = atoi(at);
        tut_goto(step < 0 ? 0 : step > TUT_SHEET ? TUT_SHEET : step);
    }
}

// Ends the tour from any step and removes the sample from the viewer, the tabs and the recent
// list. The file itself stays on disk.
void tut_finish(void) {
    g_tut_on = 0;
    g_tut_block = 0;
    g_tut_ok = 0;
    if (!g_tut_sample.empty()) {
        // Checking opening_path covers a sample whose load is still under way. A different drawing
        // that the user has opened is left alone.
        if (pv.path == g_tut_sample || pv.opening_path == g_tut_sample) PdfView_close(&pv);
        tabs_remove_path(g_tut_sample.c_str());
        recent_remove(g_tut_sample.c_str());
    }
    g_core.tool = TOOL_SELECT;
    zemui_invalidate();
}

int tut_running(void) { return g_tut_on; }

// Appends one line: on, step, countdown, block, then x, y and width for buttons 0 to 2, and last
// their shared height. Existing text in out is kept.
void tut_dump(std::string* out) {
    char line[160];
    snprintf(line, sizeof line, "tut %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", g_tut_on, g_tut_step,
             g_tut_ok, g_tut_block, g_tbn_x[0], g_tbn_y[0], g_tbn_w[0], g_tbn_x[1], g_tbn_y[1], g_tbn_w[1],
             g_tbn_x[2], g_tbn_y[2], g_tbn_w[2], g_tbn_h);
    *out += line;
}

void tut_keys(void) {
    // The typed text must be exactly "?", and nothing happens while pv.keyboard_taken is set. The
    // key toggles the tour, so it also closes a running one.
    const char* typed = zemui_input_text();
    if (pv.keyboard_taken || !typed || strcmp(typed, "?") != 0) return;
    if (g_tut_on)
        tut_finish();
    else
        tut_start();
}

// One text in its own font; its width.
static int tut_text(const std::string& s, int x, int y, int size, int weight, int rgb) {
    return pal_text(s.c_str(), x, y, size, weight, rgb);
}

// [SECTION] Layout --------------------------------------------------------------------------------

void tut_layout(int w, int h) {
    // Computes the card and button boxes from the current step and window size. Both tut_input and
    // tut_draw call it, which keeps the clickable areas and the picture in agreement.
    int sheet = g_tut_step == TUT_SHEET;
    int cw = sheet ? 640 : 500;
    // Keeps 16 px free on each side: a 400 px wide window gives a 368 px card.
    if (cw > w - 32) cw = w - 32;
    int lh = pal_line_h(13, PAL_REGULAR);
    g_tbn_h = lh + 14;
    // The sum must match the offsets in tut_draw. The 56 is 38 px of gaps above the body (18, 6
    // and 14) plus 18 below it; the sheet's 316 is ten 26 px rows plus the same 56.
    int ch = pal_line_h(11, PAL_BOLD) + pal_line_h(15, PAL_BOLD) +
             (sheet ? 316 : (int)g_tut_lines.size() * (lh + 4) + 56) +
             (tut_hint(g_tut_step).empty() ? 0 : 26) + g_tbn_h + 16;
    int x = (w - cw) / 2, y;
    int area_bottom = cv_y() + cv_h();
    if (g_tut_step == 0 || sheet) {
        y = TITLEBAR_H + (h - TITLEBAR_H - ch) / 2;
    } else if (g_tut_step == 2 && g_cvui_on) {
        // Sits 16 px above the zoom controls, right edges aligned, so the rings drawn around them
        // stay visible.
        y = g_cvui.zp_y - 16 - ch;
        x = g_cvui.zp_x + g_cvui.zp_w - cw;
        if (x < 16) x = 16;
    } else if (g_tut_step == 3 && g_cvui_on) {
        // Placed to the right of the page controls, then pulled left to keep 304 px free: with w =
        // 1200 and a 500 px card, x is at most 396.
        y = g_cvui.st_y;
        x = g_cvui.st_x + g_cvui.st_w + 16;
        // Clear of the notes panel on the right.
        if (w - (x + cw) < 304) x = w - 304 - cw;
        // The left margin wins over the free space on the right. At w = 700 the line above gives
        // -104, which becomes 16.
        if (x < 16) x = 16;
    } else {
        // The card ends 104 px above the canvas bottom, 37 px above the dock buttons, which leaves
        // room for the small triangle and the ring.
        y = area_bottom - 88 - 16 - ch;
    }
    // Applied last, so a card too tall for its place moves down rather than under the title bar.
    if (y < TITLEBAR_H + 8) y = TITLEBAR_H + 8;
    g_tc_x = x, g_tc_y = y, g_tc_w = cw, g_tc_h = ch;
    int by = y + ch - 16 - g_tbn_h;
    for (int b = 0; b < 3; b++) {
        std::string label = tut_btn_label(g_tut_step, b);
        g_tbn_w[b] = label.empty() ? 0 : pal_text_w(label.c_str(), 13, PAL_BOLD) + 28;
        g_tbn_y[b] = by;
    }
    // Laid out from the right edge inwards. With x = 100, cw = 500 and widths 100 and 60, button 0
    // starts at 484, button 1 at 416, and button 2 at 116.
    g_tbn_x[0] = x + cw - 16 - g_tbn_w[0];
    g_tbn_x[1] = g_tbn_x[0] - 8 - g_tbn_w[1];
    g_tbn_x[2] = x + 16;
}

int tut_btn_at(int x, int y) {
    for (int b = 0; b < 3; b++)
        if (g_tbn_w[b] > 0 && x >= g_tbn_x[b] && x < g_tbn_x[b] + g_tbn_w[b] && y >= g_tbn_y[b] &&
            y < g_tbn_y[b] + g_tbn_h)
            return b;
    return -1;
}

// [SECTION] Input ---------------------------------------------------------------------------------

void tut_input(int w, int h) {
    // Per-frame step: check the goal or run the countdown, lay out the card for the resulting
    // step, then handle the pointer. Layout must follow the step change, or clicks would be tested
    // against the previous card.
    if (!g_tut_on) return;
    g_tut_block = 0;
    g_tbn_hover = -1;
    // Goals are not checked during the countdown. If the drawing is closed meanwhile, that is
    // noticed on a later frame, after the countdown has ended.
    if (g_tut_ok == 0) {
        // A drawing still being opened is not a closed one: the step waits for it.
        if (g_tut_step >= 2 && g_tut_step <= 9 && !pv.loaded && !PdfView_loading(&pv))
            tut_goto(1);
        else if ((g_tut_step == 1 && pv.loaded) || tut_task_done(g_tut_step))
            g_tut_ok = TUT_NICE_FRAMES;
    } else if (--g_tut_ok == 0) {
        advance();
    }
    if (g_tut_ok) zemui_invalidate();  // the countdown runs on frames
    tut_layout(w, h);
    int mx = ui.mouse_x, my = ui.mouse_y;
    int over = mx >= g_tc_x && mx < g_tc_x + g_tc_w && my >= g_tc_y && my < g_tc_y + g_tc_h;
    // While g_rc_drag or g_pt_state is set the card does not take the pointer, so a shape being
    // drawn keeps receiving the mouse even across the card.
    if (!over || g_rc_drag || g_pt_state) return;
    // Read before App_hide_input, which hides the pointer state from everything that runs later in
    // the frame.
    int pressed = ui.mouse_pressed & ZEMUI_BTN_LEFT;
    // Nothing under the card reacts: the toolkit sees the mouse far away and no button.
    g_tut_block = 1;
    App_hide_input(ZEMUI_HIDE_POINTER);
    g_tbn_hover = tut_btn_at(mx, my);
    zemui_set_cursor(g_tbn_hover >= 0 ? 16 : 0);
    // Done last because tut_act may change the step, leaving the boxes above out of date until
    // tut_draw lays out again.
    if (pressed && g_tbn_hover >= 0) tut_act(g_tbn_hover);
}

// [SECTION] Drawing -------------------------------------------------------------------------------

// About 45 % of the way to white.
static int tut_bright(int rgb) {
    // Each 8-bit channel is moved separately, with 235935 / 2^19 as a fixed-point 0.45. A channel
    // of 100 gains 69 and becomes 169; 255 stays 255, so no channel can overflow into its
    // neighbour.
    int out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int c = (rgb >> shift) & 255;
        c += (int)(((long long)(255 - c) * 235935) >> 19);
        out |= c << shift;
    }
    return out;
}

// Strokes go from wide and soft to thin and sharp, so the later ones lie on top. Each grows the
// box evenly: x - 5 with w + 10 adds 5 px on both sides.
static void tut_ring(int x, int y, int w, int h) {
    int soft = tut_bright(pal(21));
    zemui_set_stroke(soft);
    zemui_set_line_width(8);
    zemui_stroke_rounded_rect(x - 5, y - 5, w + 10, h + 10, 14);
    zemui_set_line_width(3);
    zemui_stroke_rounded_rect(x - 3, y - 3, w + 6, h + 6, 12);
    zemui_set_stroke(pal_accent_text());
    zemui_set_line_width(1);
    zemui_stroke_rounded_rect(x - 1, y - 1, w + 2, h + 2, 10);
}

static int dock_top(void) { return cv_y() + cv_h() - 67; }

static void tut_ring_dock(int tool) { tut_ring(tb_btn_x(cv_x(), cv_w(), tool), dock_top(), TB_BTN, TB_BTN); }

// The net-area tile's copy icon, with the tip that says what it does.
static void tut_ring_copy(void) {
    tut_ring(g_tk_copy_x, g_tk_copy_y, 14, 14);
    const char* tip = "Click to copy the total";
    int tw = pal_tooltip_w(tip, nullptr, nullptr);
    // Centres the tip under the 14 px icon, 12 px below its lower edge.
    pal_tooltip(g_tk_copy_x + 7 - tw / 2, g_tk_copy_y + 14 + 12, tip, nullptr, nullptr);
}

// Rings are chosen from the step and from what is on screen. With no drawing loaded, step 1 alone
// has a target; the others point at controls that belong to an open drawing.
static void tut_highlight(void) {
    if (g_tut_step == 1 && !pv.loaded) {
        if (g_hm_bw > 0) tut_ring(g_hm_bx, g_hm_by, g_hm_bw, 40);
        return;
    }
    if (!pv.loaded) return;
    if (g_tut_step == 2 && g_cvui_on)
        for (int k = 4; k <= 6; k++) tut_ring(g_hl_x[k], g_cvui.zp_y + 5, g_hl_w[k], CVUI_BTN);
    if (g_tut_step == 3 && g_cvui_on) {
        for (int k = 2; k <= 3; k++) tut_ring(g_hl_x[k], g_cvui.st_y + 5, g_hl_w[k], CVUI_BTN);
        tut_ring(g_hl_pg_x, g_cvui.st_y + 5, g_hl_pg_w, CVUI_BTN);
    }
    // Step 4 gets two rings, this one and the dock's calibrate button below, as either route sets
    // the scale.
    if (g_tut_step == 4) tut_ring(g_tk_link_x, g_tk_link_y, g_tk_link_w, g_tk_link_h);
    int tool = tut_step_tool(g_tut_step);
    if (tool >= 0) tut_ring_dock(tool);
    if (g_tut_step == 6 || g_tut_step == TUT_SHEET) tut_ring_copy();
}

static void tut_button(int b) {
    std::string label = tut_btn_label(g_tut_step, b);
    if (label.empty()) return;
    int x = g_tbn_x[b], y = g_tbn_y[b], w = g_tbn_w[b], h = g_tbn_h;
    int hover = g_tbn_hover == b;
    if (b == 0) {
        zemui_set_fill(hover ? pal(22) : pal(21));
        zemui_fill_rounded_rect(x, y, w, h, 8);
    } else {
        pal_box(x, y, w, h, 8, hover ? pal(17) : pal(15), pal(18));
    }
    int tw = pal_text_w(label.c_str(), 13, PAL_BOLD);
    tut_text(label, x + (w - tw) / 2, y + (h - pal_line_h(13, PAL_BOLD)) / 2, 13, PAL_BOLD,
             b == 0 ? 0xFFFFFF : pal(0));
    if (hud_inspecting()) hud_mark("tour button", label.c_str(), x, y, w, h, HUD_UID(HUD_TAG_MAIN));
}

// Two columns of ten 26 px rows. For a 640 px card each column is 304 px, starting at x + 16 and x
// + 320; descriptions begin 112 px into the column so they line up whatever the key's width.
static void tut_draw_sheet(int x, int y, int w) {
    int col_w = (w - 32) / 2;
    for (int col = 0; col < 2; col++)
        for (int row = 0; row < 10; row++) {
            std::string key;
            const char* desc;
            sheet_row(col, row, &key, &desc);
            int cx = x + 16 + col * col_w, cy = y + row * 26;
            if (!*desc) {
                pal_label(key.c_str(), cx, cy + 6);
                continue;
            }
            pal_kbd(key.c_str(), cx, cy);
            tut_text(desc, cx + 112, cy + 2, 13, PAL_REGULAR, pal(19));
        }
}

// A small triangle pointing down from the card at the step's dock button.
static void tut_pointer(int tool) {
    int cx = tb_btn_x(cv_x(), cv_w(), tool) + TB_BTN / 2;
    int top = g_tc_y + g_tc_h + 4;
    zemui_set_fill(tut_bright(pal(21)));
    // One pixel row at a time: widths run 16, 14, down to 2, each starting one pixel further
    // right, so the tip stays centred on the button.
    for (int i = 0; i < 8; i++) zemui_fill_rect(cx - 8 + i, top + i, 16 - 2 * i, 1);
}

// Layout is repeated here because a click handled in tut_input may have changed the step since.
// Rings are drawn before the panel, so the card covers them where they overlap.
void tut_draw(int w, int h) {
    if (!g_tut_on) return;
    tut_layout(w, h);
    if (!g_tut_ok) tut_highlight();
    int x = g_tc_x, y = g_tc_y, cw = g_tc_w;
    pal_float_panel(x, y, cw, g_tc_h, 14);
    int dark = g_core.dark;
    int accent = dark ? 0x7DB2FF : 0x1D4FC4;
    tut_text(tut_kicker(g_tut_step), x + 18, y + 18, 11, PAL_BOLD, accent);
    for (int i = 0; i <= TUT_SHEET; i++) {
        zemui_set_fill(i <= g_tut_step ? pal(21) : pal(18));
        // One bar per step, filled up to the current one, at a 16 px pitch. The bar for step 10
        // ends 18 px from the card's right edge, the same margin as the text on the left.
        zemui_fill_rounded_rect(x + cw - 190 + 16 * i, y + 22, 12, 4, 2);
    }
    int ty = y + 18 + pal_line_h(11, PAL_BOLD) + 6;
    // The returned title width places the tick and "Nice!" right after the title.
    int tw = tut_text(tut_title(g_tut_step), x + 18, ty, 15, PAL_BOLD, pal(0));
    if (g_tut_ok) {
        int green = dark ? 0x3CCB7F : 0x1E9E5A;
        int cx = x + 18 + tw + 12, cy = ty + pal_line_h(15, PAL_BOLD) / 2;
        zemui_set_stroke(green);
        zemui_set_line_width(2);
        zemui_draw_line(cx, cy, cx + 4, cy + 4);
        zemui_draw_line(cx + 4, cy + 4, cx + 11, cy - 4);
        tut_text("Nice!", cx + 17, ty + 2, 13, PAL_BOLD, green);
    }
    int by = ty + pal_line_h(15, PAL_BOLD) + 14;
    int lh = pal_line_h(13, PAL_REGULAR);
    if (g_tut_step == TUT_SHEET) {
        tut_draw_sheet(x, by, cw);
    } else {
        for (size_t i = 0; i < g_tut_lines.size(); i++)
            tut_text(g_tut_lines[i], x + 18, by + (int)i * (lh + 4), 13, PAL_REGULAR, pal(19));
    }
    std::string hint = tut_hint(g_tut_step);
    if (!hint.empty()) {
        // Measured up from the buttons: a 24 px row with 16 px below it, which falls in the 26 px
        // that tut_layout adds for steps with a hint.
        int hy = g_tbn_y[0] - 16 - 24;
        int lw = tut_text("SHORTCUT", x + 18, hy + 4, 11, PAL_BOLD, pal(20));
        pal_kbd(hint.c_str(), x + 18 + lw + 10, hy);
    }
    int tool = tut_step_tool(g_tut_step);
    // The triangle needs a loaded drawing, as the rings do, but unlike them it stays during the
    // countdown.
    if (tool >= 0 && pv.loaded) tut_pointer(tool);
    for (int b = 0; b < 3; b++) tut_button(b);
    if (hud_inspecting())
        hud_mark("tour card", tut_title(g_tut_step), x, y, cw, g_tc_h, HUD_UID(HUD_TAG_MAIN));
}
