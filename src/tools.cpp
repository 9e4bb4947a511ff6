// The measuring tools' input step. Each frame decides, in a fixed order, which surface takes the
// mouse and keyboard (subtract prompt, side panels, dock, drawing) and then runs the gestures:
// rectangle, multiline and measure points, click and marquee selection, vertex editing, deletion
// and snapping. It only changes state; tools_draw shows it.
//
// Index
//   [SECTION] State and tables
//   [SECTION] Stores: delete and insert
//   [SECTION] Hit geometry and snapping
//   [SECTION] Selection and marquee
//   [SECTION] Gestures
//   [SECTION] Subtract prompt and dock
//   [SECTION] The frame step
//   [SECTION] Automation
#include "tools.h"
#include "tutorial.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app.h"
#include "area.h"
#include "bugreport_ui.h"
#include "calibrate.h"
#include "sidebar.h"
#include "cvui.h"
#include "hit.h"
#include "hud.h"
#include "measure.h"
#include "notes.h"
#include "pageview.h"
#include "tabs.h"
#include "takeoff.h"
#include "zemui.h"
#include "zemui_draw.h"
#include "zemui_pdf.h"

// [SECTION] State and tables --------------------------------------------------------------------

int g_sel = -1;
// g_ms holds selection indexes and g_mn note indexes. A selection index counts rectangles, then
// lines, then polylines: with 2 rectangles and 3 lines, polyline 1 is 6. Once a marquee is
// finished the lists stay filled only for two or more items; a single one moves to g_sel or
// g_nt_sel.
std::vector<int> g_ms, g_mn;
int g_ms_page = -1;
// The marquee's corners are screen pixels: the first stays at the press and the second follows the
// mouse.
int g_mq = 0, g_mq_x0, g_mq_y0, g_mq_x1, g_mq_y1;
// g_rc_drag is 1 between the two clicks of a rectangle, not while a button is held. Its corners
// are page coordinates, so they stay on the drawing when the page scrolls.
int g_rc_drag = 0, g_rd_x0, g_rd_y0, g_rd_x1, g_rd_y1;
// The points of an unfinished multiline or measurement, in page coordinates. g_pm_page is the page
// they were placed on and is -1 while there are none.
std::vector<int> g_pm_x, g_pm_y;
int g_pm_page = -1;
// The crosshair holds for one frame: tools_input clears the flag and crosshair() sets it again.
// The point is in page coordinates.
int g_xh_on, g_xh_px, g_xh_py, g_xh_snap;
int g_tcur_on, g_tcur_x, g_tcur_y;
// The polyline being edited and the dragged vertex's place within its run, not within the shared
// pool. Both are -1 when nothing is dragged.
int g_pe_k = -1, g_pe_v = -1;
// An area index: rectangles, then polylines, without the lines. It therefore differs from a
// selection index for polylines as soon as a line exists. The other two are the mouse position
// that the prompt is placed from.
int g_sub_idx = -1, g_sp_ax, g_sp_ay;
// The dock leaves a history request here, 1 for undo and 2 for redo, and does not carry it out
// itself.
int g_tb_hover = -1, g_tb_hist_req = 0;
int g_sn_x, g_sn_y;
std::string g_tools_dump_extra;
// Squared screen distance of the best snap candidate so far; snap_shapes has to set it before
// calling snap_try.
static long long g_sn_best;
// The page view's opens counter as last seen; a difference means another document was opened.
static int g_tools_opens = 0;
static int g_ta_x, g_ta_y, g_ta_w, g_ta_h;  // the page area of the last input step

// A squared distance far above each pick radius compared with it, so "no hit" needs no separate
// test.
const int NO_HIT = 1000000000;

static const char* const TB_LABEL[TOOL_COUNT] = {"Select",  "Rectangle", "Multiline",
                                                 "Measure", "Calibrate", "Note"};
static const char* const TB_TITLE[TOOL_COUNT] = {"Select  (V)",      "Rectangle  (R)",   "Multiline  (L)",
                                                 "Measurement  (M)", "Calibration  (C)", "Note  (T)"};
static const char* const TB_DESC[TOOL_COUNT] = {
    "Click a measurement to select it; drag an area to select everything it touches.",
    "Click one corner, move, then click the opposite corner.",
    "Click to add points (snaps to corners); Enter or click the last point to finish.",
    "Click points to measure; keep clicking for a multi-segment total. Enter or click the last point to "
    "finish.",
    "Click two ends of a known length to set the drawing's scale.",
    "Click the drawing to drop a note; type it, then press Enter."};
// A letter's place is its tool number, so this order has to match the tables above: "l" is at
// place 2, Multiline.
static const char TOOL_KEYS[TOOL_COUNT + 1] = "vrlmct";
static const char* const DOCK_KEY[8] = {
    "V", "R", "L", "M", "C", "T", "\xE2\x8C\x98Z", "\xE2\x87\xA7\xE2\x8C\x98Z"};

static int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
static int tool_index_ok(int t) { return t >= 0 && t < TOOL_COUNT; }
const char* tb_label(int t) { return tool_index_ok(t) ? TB_LABEL[t] : ""; }
const char* tb_title(int t) { return tool_index_ok(t) ? TB_TITLE[t] : ""; }
const char* tb_desc(int t) { return tool_index_ok(t) ? TB_DESC[t] : ""; }
const char* dock_title(int b) { return b == 6 ? "Undo" : b == 7 ? "Redo" : tb_title(b); }
const char* dock_key(int b) { return b >= 0 && b < 8 ? DOCK_KEY[b] : ""; }

static int draws_points(int tool) {
    return tool == TOOL_RECT || tool == TOOL_MULTI || tool == TOOL_MEASURE || tool == TOOL_CAL;
}
static int rect_n(void) { return (int)g_rc_page.size(); }
static int line_n(void) { return (int)g_ln_page.size(); }
static int poly_n(void) { return (int)g_pl_page.size(); }

int pm_len(void) { return path_len(g_pm_x.data(), g_pm_y.data(), (int)g_pm_x.size(), 0); }

static void pm_clear(void) {
    g_pm_x.clear();
    g_pm_y.clear();
    g_pm_page = -1;
}

static void ms_clear(void) {
    g_ms.clear();
    g_mn.clear();
    g_ms_page = -1;
}

// Drops the selection, the open prompt and half-made gestures along with the measurements, since
// indexes kept from the previous document would point at the wrong shapes or past the end of the
// new lists.
void tools_clear_shapes(void) {
    cal_reset();
    g_sc_open = 0;
    meas_reset();
    pm_clear();
    g_rc_drag = 0;
    g_sub_idx = -1;
    g_sel = -1;
    ms_clear();
    g_mq = 0;
    g_pe_k = g_pe_v = -1;
    nt_reset();
}

void tools_toggle(int tool) {
    pm_clear();
    g_rc_drag = 0;
    cal_reset();
    nt_commit();
    // Choosing the current tool again returns to Select. The unfinished points, rectangle and
    // calibration are dropped before that, so none of them carries over into the next tool.
    g_core.tool = g_core.tool == tool ? TOOL_SELECT : tool;
}

// [SECTION] Stores: delete and insert -----------------------------------------------------------

template <typename... V>
static void erase_at(int i, V*... lists) {
    (lists->erase(lists->begin() + i), ...);
}

// Removing an entry shifts those behind it down by one, so the held indexes are dropped rather
// than adjusted. The -1 makes the next sb_sync rebuild the takeoff rows.
static void after_delete(void) {
    g_sel = -1;
    g_sub_idx = -1;
    g_pe_k = g_pe_v = -1;
    g_sb_count = -1;
}

void rect_delete(int i) {
    if (i < 0 || i >= rect_n()) return;
    erase_at(i, &g_rc_page, &g_rc_x0, &g_rc_y0, &g_rc_x1, &g_rc_y1, &g_rc_neg);
    after_delete();
}

void ln_delete(int i) {
    if (i < 0 || i >= line_n()) return;
    erase_at(i, &g_ln_page, &g_ln_x0, &g_ln_y0, &g_ln_x1, &g_ln_y1);
    after_delete();
}

// The vertex pool is rebuilt in polyline order from each polyline's run, leaving out `skip` and
// putting (x, y) at `position` of polyline `grow`; runs that a damaged file let overlap or stray
// past the pool come out contiguous and cut to what exists.
static void pool_rebuild(int skip, int grow, int position, int x, int y) {
    std::vector<int> xs, ys;
    int pool = (int)g_pv_x.size();
    for (int p = 0; p < poly_n(); p++) {
        int s = g_pl_s[p], n = g_pl_n[p];
        // A run that starts outside the pool or has a negative length becomes empty. One that
        // starts inside is cut to what is there: start 8 and length 5 in a pool of 10 leave 2
        // vertices.
        if (s < 0 || s > pool || n < 0) s = n = 0;
        n = std::min(n, pool - s);
        int start = (int)xs.size();
        if (p != skip) {
            for (int k = 0; k < n; k++) {
                if (p == grow && k == position) xs.push_back(x), ys.push_back(y);
                xs.push_back(g_pv_x[s + k]);
                ys.push_back(g_pv_y[s + k]);
            }
            // A position at or past the end appends, which is how a vertex is added on a closed
            // polyline's closing segment.
            if (p == grow && position >= n) xs.push_back(x), ys.push_back(y);
        }
        // With runs of 3 and 4 vertices, skipping the first gives it length 0 and moves the second
        // from start 3 to 0. The entry of the skipped polyline itself stays for the caller to
        // erase.
        g_pl_s[p] = start;
        g_pl_n[p] = (int)xs.size() - start;
    }
    // The old pool is read until the last run is copied, so the new one takes its place only here.
    g_pv_x.swap(xs);
    g_pv_y.swap(ys);
}

void pl_delete(int i) {
    if (i < 0 || i >= poly_n()) return;
    // The pool has to be rebuilt while entry i still exists; once it is erased, i names the next
    // polyline and that one would lose its vertices.
    pool_rebuild(i, -1, 0, 0, 0);
    erase_at(i, &g_pl_page, &g_pl_s, &g_pl_n, &g_pl_closed, &g_pl_neg);
    after_delete();
}

void pl_insert_vertex(int p, int position, int x, int y) {
    if (p < 0 || p >= poly_n()) return;
    pool_rebuild(-1, p, position, x, y);
    g_sb_count = -1;
}

void sel_delete(int sel) {
    if (sel < rect_n())
        rect_delete(sel);
    else if (sel < rect_n() + line_n())
        ln_delete(sel - rect_n());
    else
        pl_delete(sel - rect_n() - line_n());
}

// [SECTION] Hit geometry and snapping -----------------------------------------------------------

static long long dist2(int ax, int ay, int bx, int by) {
    // Widened before subtracting, because points far off screen can differ by more than an int
    // holds.
    long long dx = (long long)ax - bx, dy = (long long)ay - by;
    return dx * dx + dy * dy;
}

int line_dist2(int i, int mx, int my, int x, int y, int w, int h) {
    int x0 = page_to_sx(g_ln_x0[i]), y0 = page_to_sy(g_ln_y0[i]);
    int x1 = page_to_sx(g_ln_x1[i]), y1 = page_to_sy(g_ln_y1[i]);
    // Measures to the visible piece of the line, whose ends cs_clip leaves in g_cl_*. The 8-pixel
    // margin keeps a line just outside the area within reach of the 7-pixel pick.
    if (!cs_clip(x0, y0, x1, y1, x - 8, y - 8, x + w + 8, y + h + 8)) return NO_HIT;
    return seg_dist2(g_cl_x0, g_cl_y0, g_cl_x1, g_cl_y1, mx, my);
}

// A polyline's vertices on screen.
static int poly_screen(int p, std::vector<int>* xs, std::vector<int>* ys) {
    xs->clear();
    ys->clear();
    int s = g_pl_s[p], n = g_pl_n[p], pool = (int)g_pv_x.size();
    if (s < 0 || s > pool || n < 0) return 0;
    // Callers have to loop to the returned count and not to g_pl_n, since a run reaching past the
    // pool is cut here.
    n = std::min(n, pool - s);
    for (int k = 0; k < n; k++) {
        xs->push_back(page_to_sx(g_pv_x[s + k]));
        ys->push_back(page_to_sy(g_pv_y[s + k]));
    }
    return n;
}

int poly_dist2(int p, int mx, int my) {
    std::vector<int> xs, ys;
    int n = poly_screen(p, &xs, &ys), best = NO_HIT;
    int segs = g_pl_closed[p] ? n : n - 1;
    // A closed polyline has one more segment, from the last vertex back to the first. Testing n >
    // 1 avoids a remainder by zero, and a lone vertex answers NO_HIT.
    for (int k = 0; k < segs && n > 1; k++) {
        int j = (k + 1) % n;
        best = std::min(best, seg_dist2(xs[k], ys[k], xs[j], ys[j], mx, my));
    }
    return best;
}

int poly_inside(int p, int mx, int my) {
    if (!g_pl_closed[p]) return 0;
    std::vector<int> xs, ys;
    int n = poly_screen(p, &xs, &ys);
    // Fewer than three vertices enclose nothing.
    return n >= 3 && pts_inside(xs.data(), ys.data(), n, mx, my);
}

static void snap_try(int px, int py, int mx, int my) {
    long long d = dist2(page_to_sx(px), page_to_sy(py), mx, my);
    if (d < g_sn_best) {
        g_sn_best = d;
        g_sn_x = px;
        g_sn_y = py;
    }
}

// Candidates in a fixed order, only a strictly closer one replacing the best, so the earliest of
// equally near points wins. The vertex being dragged is left out: it follows the mouse and snaps
// only to other measurements.
int snap_shapes(int mx, int my) {
    // Starting at 401 with a strict comparison accepts up to 20 pixels: an offset of (12, 16)
    // gives 400 and snaps, (20, 1) gives 401 and does not.
    g_sn_best = 401;
    int page = pv.page;
    for (int i = 0; i < rect_n(); i++) {
        if (g_rc_page[i] != page) continue;
        snap_try(g_rc_x0[i], g_rc_y0[i], mx, my);
        snap_try(g_rc_x1[i], g_rc_y0[i], mx, my);
        snap_try(g_rc_x0[i], g_rc_y1[i], mx, my);
        snap_try(g_rc_x1[i], g_rc_y1[i], mx, my);
    }
    for (int i = 0; i < line_n(); i++) {
        if (g_ln_page[i] != page) continue;
        snap_try(g_ln_x0[i], g_ln_y0[i], mx, my);
        snap_try(g_ln_x1[i], g_ln_y1[i], mx, my);
    }
    int pool = (int)g_pv_x.size();
    for (int p = 0; p < poly_n(); p++) {
        if (g_pl_page[p] != page) continue;
        for (int k = 0; k < g_pl_n[p] && g_pl_s[p] + k < pool; k++)
            if (g_pl_s[p] + k >= 0 && !(p == g_pe_k && k == g_pe_v))
                snap_try(g_pv_x[g_pl_s[p] + k], g_pv_y[g_pl_s[p] + k], mx, my);
    }
    // The unfinished points are candidates as well, so a click near the first one lands exactly on
    // it and can close the outline.
    if (g_pm_page == page)
        for (size_t k = 0; k < g_pm_x.size(); k++) snap_try(g_pm_x[k], g_pm_y[k], mx, my);
    return g_sn_best <= 400;
}

// The crosshair: the page point under the mouse clamped to the area, snapped to a measurement
// within 20 pixels, else to the drawing's own corners.
static void crosshair(const ToolInput* in, int x, int y, int w, int h) {
    // The clamp keeps the crosshair on the area's last pixel when a drag runs outside, so the page
    // point stays one that is on view.
    int cx = clampi(in->mx, x, x + w - 1), cy = clampi(in->my, y, y + h - 1);
    g_xh_px = sx_to_page(cx);
    g_xh_py = sy_to_page(cy);
    g_xh_snap = 0;
    // Measurements win over the drawing's corners even when a corner is nearer. For the corner
    // search the 20 pixels are converted to page units by the zoom, which has to be positive
    // because it is the divisor.
    if (snap_shapes(cx, cy)) {
        g_xh_px = g_sn_x;
        g_xh_py = g_sn_y;
        g_xh_snap = 1;
    } else if (pv.zoom > 0 && zemui_pdf_snap(g_xh_px, g_xh_py, zemui_pdf_muldiv(20, 1000000, pv.zoom))) {
        g_xh_px = zemui_pdf_snap_x();
        g_xh_py = zemui_pdf_snap_y();
        g_xh_snap = 1;
    }
    g_xh_on = 1;
    zemui_set_cursor(18);
}

// [SECTION] Selection and marquee ---------------------------------------------------------------

int ms_has(int sel) { return std::find(g_ms.begin(), g_ms.end(), sel) != g_ms.end(); }

// Everything on the current page that the marquee touches, in selection-index order.
static void ms_collect(int x0, int y0, int x1, int y1) {
    ms_clear();
    // A marquee can be dragged in any direction, so its corners are put in order first.
    int l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
    int page = pv.page;
    for (int i = 0; i < rect_n(); i++) {
        if (g_rc_page[i] != page) continue;
        int ax = page_to_sx(g_rc_x0[i]), bx = page_to_sx(g_rc_x1[i]);
        int ay = page_to_sy(g_rc_y0[i]), by = page_to_sy(g_rc_y1[i]);
        // Two boxes touch unless one lies wholly beside, above or below the other, so a rectangle
        // that surrounds the marquee is caught as well.
        if (std::max(ax, bx) >= l && std::min(ax, bx) <= r && std::max(ay, by) >= t && std::min(ay, by) <= b)
            g_ms.push_back(i);
    }
    for (int i = 0; i < line_n(); i++) {
        if (g_ln_page[i] != page) continue;
        if (cs_clip(page_to_sx(g_ln_x0[i]), page_to_sy(g_ln_y0[i]), page_to_sx(g_ln_x1[i]),
                    page_to_sy(g_ln_y1[i]), l, t, r, b))
            g_ms.push_back(rect_n() + i);
    }
    std::vector<int> xs, ys;
    for (int p = 0; p < poly_n(); p++) {
        if (g_pl_page[p] != page) continue;
        // The centre test catches a marquee drawn wholly inside a closed polyline, where no edge
        // would cross it.
        int n = poly_screen(p, &xs, &ys), hit = poly_inside(p, (l + r) / 2, (t + b) / 2);
        int segs = g_pl_closed[p] ? n : n - 1;
        for (int k = 0; k < segs && n > 1 && !hit; k++)
            hit = cs_clip(xs[k], ys[k], xs[(k + 1) % n], ys[(k + 1) % n], l, t, r, b);
        if (hit) g_ms.push_back(rect_n() + line_n() + p);
    }
    for (size_t i = 0; i < g_nt_page.size(); i++) {
        if (g_nt_page[i] != page) continue;
        int sx = page_to_sx(g_nt_x[i]), sy = page_to_sy(g_nt_y[i]);
        // A note counts when its point lies within 13 pixels of the marquee, so touching the edge
        // of its marker is enough.
        if (sx >= l - 13 && sx <= r + 13 && sy >= t - 13 && sy <= b + 13) g_mn.push_back((int)i);
    }
    g_ms_page = page;
}

static void ms_apply(int x0, int y0, int x1, int y1) {
    ms_collect(x0, y0, x1, y1);
    g_sel = -1;
    g_nt_sel = -1;
    // Two or more items stay as a group. A single one becomes the ordinary selection, which vertex
    // editing requires, and nothing at all leaves everything deselected.
    if (g_ms.size() + g_mn.size() >= 2) return;
    if (g_ms.size() == 1) g_sel = g_ms[0];
    if (g_mn.size() == 1) g_nt_sel = g_mn[0];
    ms_clear();
}

// Shapes in descending selection index, then notes in descending note index, so the indexes still
// to be deleted stay valid.
static void ms_delete(void) {
    std::vector<int> shapes = g_ms, notes = g_mn;
    std::sort(shapes.rbegin(), shapes.rend());
    std::sort(notes.rbegin(), notes.rend());
    // With 2 rectangles and shapes 1 and 4 selected, deleting rectangle 1 first would turn the
    // line at 4 into 3.
    for (int s : shapes) sel_delete(s);
    for (int n : notes) nt_delete(n);
    ms_clear();
}

// A note's marker, else lines within 7 pixels, then polylines near or around the mouse, then
// rectangles grown by 2 pixels; newest first in each store.
static void click_select(const ToolInput* in, int x, int y, int w, int h) {
    g_sel = -1;
    ms_clear();
    g_nt_sel = nt_hit(in->mx, in->my);
    if (g_nt_sel >= 0) return;
    int page = pv.page;
    // Lines are tried before anything with an interior, so a line drawn across an area can still
    // be picked. The limit of 49 is 7 squared.
    for (int i = line_n() - 1; i >= 0 && g_sel < 0; i--)
        if (g_ln_page[i] == page && line_dist2(i, in->mx, in->my, x, y, w, h) <= 49) g_sel = rect_n() + i;
    for (int p = poly_n() - 1; p >= 0 && g_sel < 0; p--)
        if (g_pl_page[p] == page && (poly_dist2(p, in->mx, in->my) < 50 || poly_inside(p, in->mx, in->my)))
            g_sel = rect_n() + line_n() + p;
    // Rectangles come last because a click anywhere inside one selects it and would hide what lies
    // on top.
    for (int i = rect_n() - 1; i >= 0 && g_sel < 0; i--) {
        if (g_rc_page[i] != page) continue;
        int ax = page_to_sx(g_rc_x0[i]), bx = page_to_sx(g_rc_x1[i]);
        int ay = page_to_sy(g_rc_y0[i]), by = page_to_sy(g_rc_y1[i]);
        if (in->mx >= std::min(ax, bx) - 2 && in->mx <= std::max(ax, bx) + 2 &&
            in->my >= std::min(ay, by) - 2 && in->my <= std::max(ay, by) + 2)
            g_sel = i;
    }
}

// [SECTION] Gestures ----------------------------------------------------------------------------

// Vertex editing of the selected polyline: a press near a vertex drags it, a double click near a
// segment inserts a vertex there and drags it. 1 when it took the mouse.
static int pl_edit_input(const ToolInput* in, int in_area) {
    // Negative for a selected rectangle or line and for no selection, so the check below also ends
    // a drag whose polyline was deselected or is on another page.
    int p = g_sel - rect_n() - line_n();
    if (p < 0 || p >= poly_n() || g_pl_page[p] != pv.page) {
        g_pe_k = g_pe_v = -1;
        return 0;
    }
    if (g_pe_k >= 0) {
        if (!(in->down & ZEMUI_BTN_LEFT)) {
            g_pe_k = g_pe_v = -1;
            return 0;
        }
        // The vertex goes to the mouse, or to a nearby measurement point. snap_shapes leaves out
        // this very vertex through g_pe_k and g_pe_v; otherwise it would keep snapping to where it
        // already is.
        int px = sx_to_page(in->mx), py = sy_to_page(in->my);
        if (snap_shapes(in->mx, in->my)) px = g_sn_x, py = g_sn_y;
        int at = g_pl_s[p] + g_pe_v;
        if (at >= 0 && at < (int)g_pv_x.size() && (g_pv_x[at] != px || g_pv_y[at] != py)) {
            g_pv_x[at] = px;
            g_pv_y[at] = py;
            // The number of measurements does not change, so the rows have to be marked stale by
            // hand.
            g_sb_count = -1;
        }
        pv.mouse_allowed = 0;
        zemui_invalidate();
        return 1;
    }
    if (!(in->pressed & ZEMUI_BTN_LEFT) || !in_area) return 0;
    std::vector<int> xs, ys;
    int n = poly_screen(p, &xs, &ys);
    // The first vertex within 8 pixels is taken (8 * 8 = 64, below 65). This comes before the
    // double-click test, so a double click on a vertex drags it and inserts nothing.
    for (int k = 0; k < n; k++)
        if (dist2(xs[k], ys[k], in->mx, in->my) < 65) {
            g_pe_k = p, g_pe_v = k;
            pv.mouse_allowed = 0;
            return 1;
        }
    if (in->clicks < 2) return 0;
    int segs = g_pl_closed[p] ? n : n - 1;
    for (int k = 0; k < segs && n > 1; k++) {
        int j = (k + 1) % n;
        if (seg_dist2(xs[k], ys[k], xs[j], ys[j], in->mx, in->my) < 50) {
            // The new vertex goes between k and k + 1. On a closed polyline's last segment k + 1
            // equals the count, and pool_rebuild appends it.
            pl_insert_vertex(p, k + 1, sx_to_page(in->mx), sy_to_page(in->my));
            // The button is still down from the double click, so the new vertex can be dragged at
            // once.
            g_pe_k = p, g_pe_v = k + 1;
            pv.mouse_allowed = 0;
            return 1;
        }
    }
    return 0;
}

static void arm_subtract(int area_index, const ToolInput* in) {
    // Without an overlap there is nothing to subtract from, so no prompt opens.
    if (!shape_overlaps_any(area_index)) return;
    g_sub_idx = area_index;
    g_sp_ax = in->mx;
    g_sp_ay = in->my;
}

static void rect_gesture(const ToolInput* in, int in_area) {
    int press = (in->pressed & ZEMUI_BTN_LEFT) && in_area;
    // The first click sets both corners to the crosshair and the second one finishes; in between,
    // the second corner follows the crosshair with no button held.
    if (!g_rc_drag) {
        if (!press) return;
        g_rc_drag = 1;
        g_rd_x0 = g_rd_x1 = g_xh_px;
        g_rd_y0 = g_rd_y1 = g_xh_py;
        return;
    }
    g_rd_x1 = g_xh_px;
    g_rd_y1 = g_xh_py;
    if (!press) return;
    g_rc_drag = 0;
    // A rectangle 2 pixels or less across on screen in either direction is dropped, so a double
    // click leaves no sliver behind. The gesture has already ended, and the next click starts a
    // new one.
    if (std::abs(page_to_sx(g_rd_x0) - page_to_sx(g_rd_x1)) <= 2 ||
        std::abs(page_to_sy(g_rd_y0) - page_to_sy(g_rd_y1)) <= 2)
        return;
    int i = meas_add_rect(pv.page, g_rd_x0, g_rd_y0, g_rd_x1, g_rd_y1, 0);
    // Rectangles come first in both numberings, so i serves as selection index and as area index.
    g_sel = i;
    arm_subtract(i, in);
}

static void points_finish(int closed, const ToolInput* in) {
    int n = (int)g_pm_x.size();
    // Enter after a single point does nothing, and the point stays for the next click.
    if (n < 2) return;
    // Two measured points are stored as a line; a longer path, or anything from the multiline
    // tool, becomes a polyline.
    if (n == 2 && g_core.tool == TOOL_MEASURE) {
        g_sel = rect_n() + meas_add_line(g_pm_page, g_pm_x[0], g_pm_y[0], g_pm_x[1], g_pm_y[1]);
    } else {
        int p = meas_add_poly(g_pm_page, g_pm_x.data(), g_pm_y.data(), n, closed, 0);
        // With 2 rectangles and 3 lines, polyline 0 is selected as 5 but offered for subtraction
        // as area 2.
        g_sel = rect_n() + line_n() + p;
        if (closed) arm_subtract(rect_n() + p, in);
    }
    pm_clear();
    // Back in Select with the new shape selected, its vertices can be dragged straight away.
    g_core.tool = TOOL_SELECT;
}

static void points_gesture(const ToolInput* in, int in_area) {
    unsigned keys = pv.keyboard_taken ? 0 : in->keys;
    if (keys & ZEMUI_KEY_BACKSPACE && !g_pm_x.empty()) {
        g_pm_x.pop_back();
        g_pm_y.pop_back();
        // Restores the rule that the page is -1 without points, so the next first click may fall
        // on another page.
        if (g_pm_x.empty()) g_pm_page = -1;
    }
    int finish = (keys & ZEMUI_KEY_ENTER) != 0, closed = 0;
    if ((in->pressed & ZEMUI_BTN_LEFT) && in_area) {
        int n = (int)g_pm_x.size(), sx = page_to_sx(g_xh_px), sy = page_to_sy(g_xh_py), add = 1;
        // Closing needs three points already placed and a click within 3 pixels of the first,
        // measured from the snapped crosshair and not from the mouse.
        if (g_core.tool == TOOL_MULTI && n >= 3 &&
            dist2(sx, sy, page_to_sx(g_pm_x[0]), page_to_sy(g_pm_y[0])) < 10) {
            closed = finish = 1;
        } else if (n >= 1 && dist2(sx, sy, page_to_sx(g_pm_x[n - 1]), page_to_sy(g_pm_y[n - 1])) <= 9) {
            // A second click on the last point finishes the path without storing that point twice.
            finish = 1;
            add = 0;
        }
        if (add) {
            if (g_pm_x.empty()) g_pm_page = pv.page;
            g_pm_x.push_back(g_xh_px);
            g_pm_y.push_back(g_xh_py);
        }
    }
    if (finish) points_finish(closed, in);
}

// Within 40 pixels of an edge the page scrolls toward it, at most 16 pixels a frame.
static void edge_pan(const ToolInput* in, int x, int y, int w, int h) {
    int px = 0, py = 0;
    if (in->mx < x + 40) px = x + 40 - in->mx;
    if (in->mx > x + w - 40) px = x + w - 40 - in->mx;
    if (in->my < y + 40) py = y + 40 - in->my;
    if (in->my > y + h - 40) py = y + h - 40 - in->my;
    if (!px && !py) return;
    // Ten pixels inside the left edge gives 30 * 200 = 6000, which is 6 pixels a frame. The speed
    // stops rising 40 pixels outside the edge, where the clamp reaches 80.
    pv.origin_x += clampi(px, -80, 80) * 200LL;
    pv.origin_y += clampi(py, -80, 80) * 200LL;
    // Asks for another frame, so the page keeps scrolling while the mouse rests near the edge.
    zemui_invalidate();
}

// [SECTION] Subtract prompt and dock ------------------------------------------------------------

static int line_h(void) {
    int h = zemui_atlas_line_height();
    return h > 0 ? h : 16;
}

void sub_box(int x, int y, int w, int h, int* bx, int* by, int* bw, int* bh) {
    *bw = 300;
    *bh = 2 * line_h() + 86;
    *bx = g_sp_ax + 16;
    *by = g_sp_ay + 16;
    // The box flips to the other side of the anchor when it would pass the margin: 316 is its
    // width plus the 16-pixel gap. With the right edge at 1000 and the anchor at 900, 916 + 300
    // exceeds 992 and the box moves to 584. In a small area the left and top margins win
    // afterwards.
    if (*bx + *bw > x + w - 8) *bx = g_sp_ax - 316;
    if (*by + *bh > y + h - 8) *by = g_sp_ay - 2 * line_h() - 102;
    *bx = std::max(*bx, x + 8);
    *by = std::max(*by, y + 8);
}

void sub_answer(int yes) {
    int k = g_sub_idx;
    // The area index is split like a selection index but without lines, so polylines start right
    // after the rectangles. The range checks let an index that no longer fits change nothing.
    if (yes && k >= 0 && k < rect_n()) g_rc_neg[k] = 1;
    if (yes && k >= rect_n() && k < rect_n() + poly_n()) g_pl_neg[k - rect_n()] = 1;
    g_sub_idx = -1;
    // The answer can change kinds and net areas without changing the number of rows, so they are
    // marked stale.
    g_sb_count = -1;
}

static void sub_input(const ToolInput* in, int x, int y, int w, int h) {
    int bx, by, bw, bh;
    sub_box(x, y, w, h, &bx, &by, &bw, &bh);
    // The two buttons are 130 wide at 16 and 154, which leaves 8 between them and 16 at the right
    // edge of the 300-pixel box. Enter answers yes.
    int top = by + 2 * line_h() + 36;
    auto on = [&](int left) {
        return in->mx >= left && in->mx < left + 130 && in->my >= top && in->my < top + 34;
    };
    // Enter typed into the page-number field goes to a page; it answers nothing here.
    int enter = (in->keys & ZEMUI_KEY_ENTER) && !pv.keyboard_taken;
    if (enter || ((in->pressed & ZEMUI_BTN_LEFT) && on(bx + 16)))
        sub_answer(1);
    else if ((in->pressed & ZEMUI_BTN_LEFT) && on(bx + 154))
        sub_answer(0);
}

int tb_x(int x, int w) { return x + (w - 364) / 2; }
int tb_y(int y, int h) { return y + h - 72; }
int tb_by(int y, int h) { return y + h - 66; }
int tb_sep_x(int x, int w) { return tb_x(x, w) + 270; }
// In an area 1000 wide starting at 0 the dock begins at 318: Multiline is at 318 + 6 + 88 = 412
// and Undo, past the separator, at 591.
int tb_btn_x(int x, int w, int b) { return tb_x(x, w) + (b < TOOL_COUNT ? 6 + 44 * b : b == 6 ? 273 : 317); }

int tb_hit(int x, int y, int w, int h, int mx, int my) {
    int top = tb_by(y, h);
    if (my < top || my >= top + TB_BTN) return -1;
    for (int b = 0; b < 8; b++) {
        int left = tb_btn_x(x, w, b);
        if (mx >= left && mx < left + TB_BTN) return b;
    }
    // Gaps between the buttons answer -1, though over_dock still counts them as dock and keeps the
    // press off the page.
    return -1;
}

static int over_dock(int x, int y, int w, int h, int mx, int my) {
    int left = tb_x(x, w);
    return mx >= left && mx < left + TB_W && my >= y + h - 72 && my < y + h - 18;
}

static void dock_input(const ToolInput* in, int x, int y, int w, int h) {
    g_tb_hover = tb_hit(x, y, w, h, in->mx, in->my);
    if (g_tb_hover >= 0) zemui_set_cursor(16);
    if (!(in->pressed & ZEMUI_BTN_LEFT)) return;
    // A press here ends a half-drawn rectangle even when it hits no button.
    g_rc_drag = 0;
    if (g_tb_hover >= 0 && g_tb_hover < TOOL_COUNT) tools_toggle(g_tb_hover);
    if (g_tb_hover == 6) g_tb_hist_req = 1;
    if (g_tb_hover == 7) g_tb_hist_req = 2;
}

// [SECTION] The frame step ----------------------------------------------------------------------

void tools_pre(int x, int y, int w, int h) {
    ToolInput in;
    in.mx = zemui_mouse_x();
    in.my = zemui_mouse_y();
    in.pressed = (int)zemui_mouse_pressed();
    in.down = zemui_mouse_down();
    in.clicks = zemui_mouse_click_count();
    in.keys = zemui_key_pressed();
    in.typed = zemui_input_text();
    // Shortcut edges last until taken: taken every frame, so a Ctrl+V pressed on the drawing does
    // not paste into the next note opened.
    in.clip = zemui_cmd_clip_edge();
    // The clipboard is read only in the frame of a paste shortcut.
    in.paste = in.clip == 3 ? zemui_get_clipboard() : "";
    in.wheel = zemui_scroll_dy();
    in.find = zemui_cmd_f_edge();
    tools_input(&in, x, y, w, h);
}

void tools_input(const ToolInput* in, int x, int y, int w, int h) {
    g_ta_x = x, g_ta_y = y, g_ta_w = w, g_ta_h = h;
    cp_demo(x, y, w, h);
    // Has to come before any gesture runs, because the selection and the drag state still refer to
    // the previous document.
    if (pv.opens != g_tools_opens) {
        g_tools_opens = pv.opens;
        tools_clear_shapes();
    }
    pv.mouse_allowed = 1;
    // The page-number field's digits, Backspace and Enter are its own, not tool keys.
    pv.keyboard_taken = cvui_page_field_focused();
    // Cleared ahead of the early returns below, so a frame that stops early leaves no crosshair or
    // hover from the frame before.
    g_tb_hover = -1;
    g_xh_on = g_tcur_on = g_xh_snap = 0;
    nt_frame_begin();
    if (hud_blocks_input() || g_tut_block) {
        pv.mouse_allowed = 0;
        g_rc_drag = 0;
        return;
    }
    if (!pv.loaded) {
        g_rc_drag = 0;
        cal_reset();
        // With no page to show, the note being typed is committed, while the rectangle and
        // calibration in progress are given up.
        nt_commit();
        g_ns_focus = 0;
        return;
    }
    if (sc_menu_input(in)) {
        pv.mouse_allowed = 0;
        g_rc_drag = 0;
        return;
    }
    int mx = in->mx, my = in->my;
    int in_area = mx >= x && mx < x + w && my >= y && my < y + h;
    int canvas = !over_dock(x, y, w, h, mx, my) && !cvui_hit(mx, my);

    // The asked-about area may have been removed, or the page changed, since the prompt opened.
    // The range test comes first so that sh_page is not called with an index past the end.
    if (g_sub_idx >= 0 && (g_sub_idx >= rect_n() + poly_n() || sh_page(g_sub_idx) != pv.page)) g_sub_idx = -1;
    // An open prompt holds the mouse and the tool keys until it is answered; the steps below do
    // not run meanwhile.
    if (g_sub_idx >= 0) {
        pv.mouse_allowed = 0;
        g_rc_drag = 0;
        sub_input(in, x, y, w, h);
        return;
    }

    // Runs before the tool letters are read, so that typing in a note does not switch tools.
    if (nt_pre(in, x, y, w, h)) pv.keyboard_taken = 1;

    const char* typed = in->typed ? in->typed : "";
    if (g_cal_state) {
        // The dialog holds the keyboard and the page; it reacts to its own clicks only.
        pv.keyboard_taken = 1;
        cal_input(in, x, y, w, h);
        int bx, by;
        cal_box(x, y, w, h, &bx, &by);
        // The page view loses the mouse only over the dialog's 340 by 352 box; elsewhere it keeps
        // it.
        if (mx >= bx && mx < bx + 340 && my >= by && my < by + 352) pv.mouse_allowed = 0;
        return;
    }
    if (!pv.keyboard_taken && strlen(typed) == 1) {
        const char* key = strchr(TOOL_KEYS, typed[0]);
        if (key && typed[0]) tools_toggle((int)(key - TOOL_KEYS));
    }
    // The points are coordinates on one page, so turning the page or leaving the two point tools
    // drops them.
    if (g_pm_page >= 0 &&
        (g_pm_page != pv.page || (g_core.tool != TOOL_MULTI && g_core.tool != TOOL_MEASURE)))
        pm_clear();

    // The takeoff sidebar on the left and the notes panel on the right take their own mouse.
    tk_tick();
    // A rectangle or calibration in progress keeps the mouse even over the sidebar, so a drag can
    // run past the left edge and go on scrolling the page.
    if (!g_rc_drag && !g_pt_state && my >= y && my < y + h && mx >= x - SIDEBAR_W && mx < x) {
        pv.mouse_allowed = 0;
        tk_pointer(in, x, y, w, h);
        return;
    }
    if (!g_rc_drag && np_contains(x, y, w, h, mx, my)) {
        pv.mouse_allowed = 0;
        nq_panel_input(in, x, y, w, h);
        return;
    }
    if (!canvas) {
        pv.mouse_allowed = 0;
        if (in->pressed & ZEMUI_BTN_LEFT) g_pt_state = 0;
        dock_input(in, x, y, w, h);
        return;
    }

    int tool = g_core.tool, sel_before = g_sel;
    if (tool != TOOL_SELECT) {
        pv.mouse_allowed = 0;
        ms_clear();
    }
    if (g_ms_page >= 0 && g_ms_page != pv.page) ms_clear();

    // Over the shown note card the press is the card's; the gestures below see none.
    ToolInput masked;
    int may_hover = (tool == TOOL_SELECT || tool == TOOL_NOTE) && !g_rc_drag && g_pm_x.empty();
    if (nt_canvas_input(in, x, y, w, h, may_hover)) {
        // The caller's input is const, so the press is cleared in a copy; keys, position and the
        // held button stay visible to the steps below.
        masked = *in;
        masked.pressed = 0;
        in = &masked;
    }
    int press = (in->pressed & ZEMUI_BTN_LEFT) && in_area;

    if (tool == TOOL_SELECT && !pv.keyboard_taken && g_nt_edit < 0 &&
        (in->keys & (ZEMUI_KEY_BACKSPACE | ZEMUI_KEY_DELETE))) {
        // One key press removes one kind of thing: the selected note first, then the marquee's
        // group, then the single shape.
        if (g_nt_sel >= 0)
            nt_delete(g_nt_sel);
        else if (!g_ms.empty() || !g_mn.empty())
            ms_delete();
        else if (g_sel >= 0)
            sel_delete(g_sel);
    }
    int taken = 0;
    if (tool == TOOL_SELECT) {
        // Vertex editing has the first claim on a press, otherwise picking up a vertex of the
        // selected polyline could select another shape lying there.
        taken = pl_edit_input(in, in_area);
        if (press && !taken) {
            click_select(in, x, y, w, h);
            // A press that hit nothing, with no note card shown or being edited, starts a marquee.
            if (g_sel < 0 && g_nt_sel < 0 && g_nt_show < 0 && g_nt_edit < 0) {
                g_mq = 1;
                g_mq_x0 = g_mq_x1 = mx;
                g_mq_y0 = g_mq_y1 = my;
            }
        }
    }
    if (g_mq) {
        pv.mouse_allowed = 0;
        g_mq_x1 = clampi(mx, x, x + w - 1);
        g_mq_y1 = clampi(my, y, y + h - 1);
        // Letting go or switching to another tool ends the marquee. If it moved less than 4 pixels
        // both ways it was a plain click, and the selection click_select made stands.
        if (!(in->down & ZEMUI_BTN_LEFT) || tool != TOOL_SELECT) {
            g_mq = 0;
            if (std::abs(g_mq_x1 - g_mq_x0) >= 4 || std::abs(g_mq_y1 - g_mq_y0) >= 4)
                ms_apply(g_mq_x0, g_mq_y0, g_mq_x1, g_mq_y1);
            else
                ms_clear();
        } else {
            // Collected again each frame, so the lists follow the marquee while it is still being
            // dragged.
            ms_collect(g_mq_x0, g_mq_y0, g_mq_x1, g_mq_y1);
        }
    }
    if (tool == TOOL_NOTE && press) nt_tool_press(mx, my);
    int gesture = g_rc_drag || g_pt_state || !g_pm_x.empty();
    // Scrolling comes before the crosshair, which then takes its page point from the new origin.
    // Outside the area the crosshair is kept up only for a rectangle or calibration in progress.
    if (draws_points(tool) && gesture) edge_pan(in, x, y, w, h);
    if (draws_points(tool) && (g_rc_drag || g_pt_state || in_area)) crosshair(in, x, y, w, h);
    if (tool != TOOL_SELECT && in_area) {
        g_tcur_on = 1;
        g_tcur_x = mx;
        g_tcur_y = my;
    }
    // Returning here keeps a click or Enter in the same frame from adding to what was just
    // cancelled. The tool itself stays chosen.
    if ((in->keys & ZEMUI_KEY_ESCAPE) || ((in->pressed & ZEMUI_BTN_RIGHT) && in_area)) {
        g_rc_drag = 0;
        g_pt_state = 0;
        pm_clear();
        return;
    }
    // The gestures place their points at the crosshair, so they have to follow the step that
    // computes it.
    if (tool == TOOL_RECT) rect_gesture(in, in_area);
    if (tool == TOOL_MULTI || tool == TOOL_MEASURE) points_gesture(in, in_area);
    if (tool == TOOL_CAL) cal_gesture(in, in_area, g_xh_px, g_xh_py);
    // A measurement just drawn is what Delete removes next, not a note selected before it.
    if (g_sel >= 0 && g_sel != sel_before) g_nt_sel = -1;
}

// [SECTION] Automation --------------------------------------------------------------------------

// With VEMORA_TOOLS_DUMP naming a file, the stores, the selection, the view and the crosshair
// are written there whenever they change (through a temporary file renamed over it), so scripts
// that drive the real window can check what each gesture made.
static void tools_dump(const char* path) {
    static std::string last;
    std::string t;
    char line[160];
    snprintf(line, sizeof line, "view %d %d %lld %lld\nsel %d\ntool %d\nxh %d %d %d %d\n", pv.page, pv.zoom,
             pv.origin_x, pv.origin_y, g_sel, g_core.tool, g_xh_on, g_xh_px, g_xh_py, g_xh_snap);
    t += line;
    snprintf(line, sizeof line, "doc %d %d %d %d %d\n", pv.page_count, pv.loaded, pv.pending_page, pv.opening,
             pv.opens);
    t += line;
    snprintf(line, sizeof line, "area %d %d %d %d\nscale %d %d %d\ncopied %d %d\n", g_ta_x, g_ta_y, g_ta_w,
             g_ta_h, g_core.scale, g_unit, g_cal_state, g_copied, g_copied_what);
    t += line;
    for (int i = 0; i < rect_n(); i++) {
        snprintf(line, sizeof line, "rect %d %d %d %d %d %d\n", g_rc_page[i], g_rc_x0[i], g_rc_y0[i],
                 g_rc_x1[i], g_rc_y1[i], g_rc_neg[i]);
        t += line;
    }
    for (int i = 0; i < line_n(); i++) {
        snprintf(line, sizeof line, "line %d %d %d %d %d\n", g_ln_page[i], g_ln_x0[i], g_ln_y0[i], g_ln_x1[i],
                 g_ln_y1[i]);
        t += line;
    }
    for (int p = 0; p < poly_n(); p++) {
        snprintf(line, sizeof line, "poly %d %d %d %d", g_pl_page[p], g_pl_closed[p], g_pl_neg[p], g_pl_n[p]);
        t += line;
        // Stops at the pool's end, so a run that claims more vertices than exist is listed short.
        for (int k = 0; k < g_pl_n[p] && g_pl_s[p] + k < (int)g_pv_x.size(); k++) {
            snprintf(line, sizeof line, " %d %d", g_pv_x[g_pl_s[p] + k], g_pv_y[g_pl_s[p] + k]);
            t += line;
        }
        t += "\n";
    }
    nt_dump(&t);
    cvui_dump(&t);
    tabs_dump(&t);
    tut_dump(&t);
    t += bugui_open() ? "bugform 1\n" : "bugform 0\n";
    t += g_tools_dump_extra;
    if (t == last) return;
    last = t;
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return;
    bool ok = fwrite(t.data(), 1, t.size(), f) == t.size();
    // Buffered data can still fail to be written when the file is closed, so the close has to
    // succeed as well before the old dump is replaced.
    ok = fclose(f) == 0 && ok;
    if (ok) rename(tmp.c_str(), path);
}

// With VEMORA_TOOLS_FILL=N, the first page shown gets N measurements spread over it (rectangles,
// lines, closed and open polylines in turn, every tenth area a cutout), for frame-cost benchmarks.
static void tools_fill(int n) {
    int w = zemui_pdf_page_w(), h = zemui_pdf_page_h(), cols = 1;
    while (cols * cols < n) cols++;
    // The grid is the smallest square that holds n cells: 10 measurements take 4 columns, and each
    // stays inside its own cell.
    int cw = w / cols, ch = h / cols;
    for (int i = 0; i < n; i++) {
        // 36 is a multiple of 4, so the cutouts fall on rectangles: i = 36, 76, 116, one rectangle
        // in ten.
        int x = (i % cols) * cw, y = (i / cols) * ch, neg = i % 40 == 36;
        switch (i % 4) {
        case 0: meas_add_rect(pv.page, x + cw / 8, y + ch / 8, x + cw * 7 / 8, y + ch * 7 / 8, neg); break;
        case 1: meas_add_line(pv.page, x + cw / 8, y + ch / 2, x + cw * 7 / 8, y + ch / 3); break;
        default: {
            // The fifth point repeats the first. Closed outlines use all five, open ones the first
            // four.
            int xs[5] = {x + cw / 8, x + cw * 7 / 8, x + cw * 6 / 8, x + cw / 4, x + cw / 8};
            int ys[5] = {y + ch / 8, y + ch / 4, y + ch * 7 / 8, y + ch * 6 / 8, y + ch / 8};
            meas_add_poly(pv.page, xs, ys, i % 4 == 2 ? 5 : 4, i % 4 == 2, i % 4 == 2 && neg);
        }
        }
    }
}

void tools_script_post(void) {
    static const char* fill = getenv("VEMORA_TOOLS_FILL");
    if (fill && pv.loaded) {
        tools_fill(atoi(fill));
        // Cleared after the first fill, so later frames and pages get none.
        fill = nullptr;
    }
    static const char* dump = getenv("VEMORA_TOOLS_DUMP");
    if (dump && *dump) tools_dump(dump);
}
