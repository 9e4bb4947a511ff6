// The drawing of the measuring tools over the page, once a frame after the page itself, in a
// fixed order so that selections sit above shapes and the crosshair above everything drawn on the
// page. It only reads state; tools_input changes it. All coordinates are screen pixels from the
// page transforms; shapes outside the area are culled by clipping before any text is measured.
//
// Index
//   [SECTION] Colours and small painters
//   [SECTION] Shapes
//   [SECTION] Selection, crosshair and badges
//   [SECTION] Dock
//   [SECTION] The stored shapes
//   [SECTION] The frame's drawing
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "app.h"
#include "area.h"
#include "calibrate.h"
#include "hit.h"
#include "hud.h"
#include "measure.h"
#include "notes.h"
#include "palette.h"
#include "pageview.h"
#include "sidebar.h"
#include "takeoff.h"
#include "tools.h"
#include "zemui.h"
#include "zemui_draw.h"
#include "zemui_pdf.h"

// [SECTION] Colours and small painters ----------------------------------------------------------

const int COL_AREA = 0xF5A524, COL_CUT = 0xF2557A, COL_LEN = 0x14B89A, COL_SEL = 0x3D8BFF, COL_XH = 0x202020;
const int ALPHA_AREA = 46, ALPHA_CUT = 36, ALPHA_SEL = 30, ALPHA_MARQUEE = 25;

// The page area of this frame.
static int g_dx, g_dy, g_dw, g_dh;
// How many identical areas the next fill stands for (see stacked_shapes).
static int g_stack = 1;
int g_frame = 0;

static void mark(const char* kind, const std::string& label, int x, int y, int w, int h) {
    if (hud_inspecting()) hud_mark(kind, label.c_str(), x, y, w, h, HUD_UID(HUD_TAG_TOOLS));
}

static void stroke(int x0, int y0, int x1, int y1, int rgb, int width) {
    zemui_set_stroke(rgb);
    zemui_set_line_width((float)width);
    zemui_draw_line(x0, y0, x1, y1);
}

// Clips a segment to the area grown by `grow` pixels; 0 when nothing of it is inside.
static int clip_to_area(int x0, int y0, int x1, int y1, int grow) {
    return cs_clip(x0, y0, x1, y1, g_dx - grow, g_dy - grow, g_dx + g_dw + grow, g_dy + g_dh + grow);
}

// Dashes of 6 pixels every 10, 2 pixels wide, along a segment measured by the integer length.
static void tl_dash(int x0, int y0, int x1, int y1, int rgb) {
    int len = line_len(x0, y0, x1, y1);
    if (len <= 0) return;
    long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
    for (int s = 0; s < len; s += 10) {
        int e = std::min(s + 6, len);
        stroke(x0 + (int)(dx * s / len), y0 + (int)(dy * s / len), x0 + (int)(dx * e / len),
               y0 + (int)(dy * e / len), rgb, 2);
    }
}

// One edge, clipped to the area (with a margin), solid or dashed.
static void ts_edge(int x0, int y0, int x1, int y1, int rgb, int dashed, int width) {
    if (!clip_to_area(x0, y0, x1, y1, 8)) return;
    if (dashed)
        tl_dash(g_cl_x0, g_cl_y0, g_cl_x1, g_cl_y1, rgb);
    else
        stroke(g_cl_x0, g_cl_y0, g_cl_x1, g_cl_y1, rgb, width);
}

static void draw_handle(int x, int y) {
    zemui_set_fill(COL_SEL);
    zemui_fill_rounded_rect(x - 4, y - 4, 8, 8, 2);
    zemui_set_fill(0xFFFFFF);
    zemui_fill_rounded_rect(x - 3, y - 3, 6, 6, 2);
}

static void draw_pill(const std::string& text, int cx, int cy, int rgb) {
    if (!text.empty()) pal_tag(text.c_str(), cx, cy, rgb);
}

static const std::string& row_text(int sel) {
    static const std::string none;
    return sel >= 0 && sel < (int)g_sb_vals.size() ? g_sb_vals[sel] : none;
}

// The opacity of g_stack fills of alpha a laid on one another: 1 - (1 - a)^k.
static int fill_alpha(int cutout) {
    int a = cutout ? ALPHA_CUT : ALPHA_AREA;
    return g_stack <= 1 ? a : (int)lround(255.0 * (1.0 - pow(1.0 - a / 255.0, g_stack)));
}

static int inside_area(int x, int y) { return x >= g_dx && x < g_dx + g_dw && y >= g_dy && y < g_dy + g_dh; }

// [SECTION] Shapes ------------------------------------------------------------------------------

// A box in screen pixels, normalised and clamped to the area grown by 8; 0 when it lies outside.
static int box_in_area(int x0, int y0, int x1, int y1, int* l, int* t, int* r, int* b) {
    *l = std::min(x0, x1), *r = std::max(x0, x1), *t = std::min(y0, y1), *b = std::max(y0, y1);
    if (*r < g_dx - 8 || *l > g_dx + g_dw + 8 || *b < g_dy - 8 || *t > g_dy + g_dh + 8) return 0;
    *l = std::max(*l, g_dx - 8), *t = std::max(*t, g_dy - 8);
    *r = std::min(*r, g_dx + g_dw + 8), *b = std::min(*b, g_dy + g_dh + 8);
    return 1;
}

static void draw_shape_rect(int x0, int y0, int x1, int y1, int rgb, int cutout, const std::string& label) {
    int l, t, r, b;
    if (!box_in_area(x0, y0, x1, y1, &l, &t, &r, &b)) return;
    zemui_set_fill_alpha(rgb, fill_alpha(cutout));
    zemui_fill_rect(l, t, r - l, b - t);
    int ax = std::min(x0, x1), ay = std::min(y0, y1), bx = std::max(x0, x1), by = std::max(y0, y1);
    ts_edge(ax, ay, bx, ay, rgb, cutout, 2);
    ts_edge(bx, ay, bx, by, rgb, cutout, 2);
    ts_edge(bx, by, ax, by, rgb, cutout, 2);
    ts_edge(ax, by, ax, ay, rgb, cutout, 2);
    int cx = (int)(((long long)x0 + x1) / 2), cy = (int)(((long long)y0 + y1) / 2);
    if (inside_area(cx, cy)) draw_pill(label, cx, cy, rgb);
}

// A length with a perpendicular tick at each end that was not clipped away.
static void draw_line_shape(int x0, int y0, int x1, int y1, int rgb, const std::string& label) {
    if (!clip_to_area(x0, y0, x1, y1, 8)) return;
    int cx0 = g_cl_x0, cy0 = g_cl_y0, cx1 = g_cl_x1, cy1 = g_cl_y1;
    stroke(cx0, cy0, cx1, cy1, rgb, 2);
    int len = line_len(x0, y0, x1, y1);
    if (len > 0) {
        long long nx = -((long long)y1 - y0) * 7 / len, ny = ((long long)x1 - x0) * 7 / len;
        if (cx0 == x0 && cy0 == y0) stroke(x0 - (int)nx, y0 - (int)ny, x0 + (int)nx, y0 + (int)ny, rgb, 2);
        if (cx1 == x1 && cy1 == y1) stroke(x1 - (int)nx, y1 - (int)ny, x1 + (int)nx, y1 + (int)ny, rgb, 2);
    }
    draw_pill(label, (int)(((long long)x0 + x1) / 2), (int)(((long long)y0 + y1) / 2), rgb);
}

// Even-odd spans of a closed outline, row by row inside the area; runs of rows with the same spans
// go out as one rectangle each, so straight-sided shapes cost a few quads.
static void fill_poly(const std::vector<int>& xs, const std::vector<int>& ys, int rgb, int alpha) {
    int n = (int)xs.size();
    int top = *std::min_element(ys.begin(), ys.end()), bottom = *std::max_element(ys.begin(), ys.end());
    top = std::max(top, g_dy), bottom = std::min(bottom, g_dy + g_dh);
    zemui_set_fill_alpha(rgb, alpha);
    std::vector<int> row, run;
    int run_top = top;
    auto flush = [&](int end) {
        for (size_t i = 0; i + 1 < run.size(); i += 2)
            if (run[i + 1] > run[i]) zemui_fill_rect(run[i], run_top, run[i + 1] - run[i], end - run_top);
    };
    for (int y = top; y < bottom; y++) {
        row.clear();
        for (int i = 0, j = n - 1; i < n; j = i++) {
            if ((ys[i] > y) == (ys[j] > y)) continue;
            row.push_back(xs[i] + (int)(((long long)xs[j] - xs[i]) * ((long long)y - ys[i]) /
                                        ((long long)ys[j] - ys[i])));
        }
        std::sort(row.begin(), row.end());
        for (int& x : row) x = std::min(std::max(x, g_dx), g_dx + g_dw);
        if (row != run) {
            flush(y);
            run = row;
            run_top = y;
        }
    }
    flush(bottom);
}

static void poly_highlight(const std::vector<int>& xs, const std::vector<int>& ys, int closed) {
    int n = (int)xs.size(), segs = closed ? n : n - 1;
    for (int k = 0; k < segs && n > 1; k++)
        ts_edge(xs[k], ys[k], xs[(k + 1) % n], ys[(k + 1) % n], COL_SEL, 0, 6);
}

// A stored polyline, or the in-progress points with the preview segment to the crosshair.
static void draw_polyline(const std::vector<int>& xs, const std::vector<int>& ys, int closed, int preview,
                          int px, int py, int rgb, int cutout, const std::string& label) {
    int n = (int)xs.size();
    if (n == 0) return;
    if (closed && n >= 3) fill_poly(xs, ys, rgb, fill_alpha(cutout));
    int segs = closed ? n : n - 1;
    for (int k = 0; k < segs; k++) ts_edge(xs[k], ys[k], xs[(k + 1) % n], ys[(k + 1) % n], rgb, cutout, 2);
    if (preview) ts_edge(xs[n - 1], ys[n - 1], px, py, rgb, 0, 2);
    for (int k = 0; k < n; k++) {
        if (!inside_area(xs[k], ys[k])) continue;
        zemui_set_fill(0xFFFFFF);
        zemui_fill_rect(xs[k] - 4, ys[k] - 4, 8, 8);
        zemui_set_fill(rgb);
        zemui_fill_rect(xs[k] - 3, ys[k] - 3, 6, 6);
    }
    if (preview) {
        draw_pill(label, (int)(((long long)xs[n - 1] + px) / 2), (int)(((long long)ys[n - 1] + py) / 2) - 16,
                  rgb);
    } else if (closed) {
        long long sx = 0, sy = 0;
        for (int k = 0; k < n; k++) sx += xs[k], sy += ys[k];
        draw_pill(label, (int)(sx / n), (int)(sy / n), rgb);
    } else {
        draw_pill(label, xs[n - 1], ys[n - 1] - 16, rgb);
    }
}

static void poly_screen_pts(int p, std::vector<int>* xs, std::vector<int>* ys) {
    xs->clear(), ys->clear();
    int s = g_pl_s[p], n = g_pl_n[p], pool = (int)g_pv_x.size();
    if (s < 0 || s > pool || n < 0) return;
    n = std::min(n, pool - s);
    for (int k = 0; k < n; k++)
        xs->push_back(page_to_sx(g_pv_x[s + k])), ys->push_back(page_to_sy(g_pv_y[s + k]));
}

// [SECTION] Selection, crosshair and badges -----------------------------------------------------

static void sel_box(int x0, int y0, int x1, int y1, int handles) {
    int l, t, r, b;
    if (!box_in_area(x0, y0, x1, y1, &l, &t, &r, &b)) return;
    zemui_set_fill_alpha(COL_SEL, ALPHA_SEL);
    zemui_fill_rect(l, t, r - l, b - t);
    zemui_set_stroke(COL_SEL);
    zemui_set_line_width(2.0f);
    zemui_stroke_rect(l, t, r - l, b - t);
    if (!handles) return;
    int ax = std::min(x0, x1), bx = std::max(x0, x1), ay = std::min(y0, y1), by = std::max(y0, y1);
    int mx = (int)(((long long)ax + bx) / 2);
    const int hx[6] = {ax, bx, ax, bx, mx, mx}, hy[6] = {ay, ay, by, by, ay, by};
    for (int i = 0; i < 6; i++)
        if (inside_area(hx[i], hy[i])) draw_handle(hx[i], hy[i]);
}

static void draw_crosshair(void) {
    int x = page_to_sx(g_xh_px), y = page_to_sy(g_xh_py);
    zemui_push_clip(g_dx, g_dy, g_dw, g_dh);
    stroke(x - 12, y, x + 12, y, 0xFFFFFF, 3);
    stroke(x, y - 12, x, y + 12, 0xFFFFFF, 3);
    int rgb = g_xh_snap ? COL_SEL : COL_XH;
    stroke(x - 12, y, x + 12, y, rgb, 1);
    stroke(x, y - 12, x, y + 12, rgb, 1);
    if (g_xh_snap) {
        zemui_set_stroke(COL_SEL);
        zemui_set_line_width(2.0f);
        zemui_stroke_rounded_rect(x - 6, y - 6, 12, 12, 3);
    }
    zemui_pop_clip();
}

// Tool icons in a 20 x 20 box: arrow, rectangle, polyline, ruler, calipers, note.
static void draw_tool_icon(int tool, int x, int y, int rgb) {
    zemui_set_stroke(rgb);
    zemui_set_line_width(2.0f);
    switch (tool) {
    case TOOL_SELECT:
        zemui_draw_line(x + 5, y + 2, x + 5, y + 17);
        zemui_draw_line(x + 5, y + 2, x + 16, y + 13);
        zemui_draw_line(x + 5, y + 17, x + 9, y + 13);
        zemui_draw_line(x + 9, y + 13, x + 16, y + 13);
        break;
    case TOOL_RECT: zemui_stroke_rect(x + 3, y + 5, 14, 10); break;
    case TOOL_MULTI:
        zemui_draw_line(x + 2, y + 16, x + 7, y + 5);
        zemui_draw_line(x + 7, y + 5, x + 13, y + 14);
        zemui_draw_line(x + 13, y + 14, x + 18, y + 3);
        break;
    case TOOL_MEASURE:
        zemui_draw_line(x + 2, y + 10, x + 18, y + 10);
        for (int k = 0; k < 4; k++) zemui_draw_line(x + 3 + 5 * k, y + 6, x + 3 + 5 * k, y + 10);
        break;
    case TOOL_CAL:
        zemui_draw_line(x + 2, y + 10, x + 18, y + 10);
        zemui_draw_line(x + 2, y + 5, x + 2, y + 15);
        zemui_draw_line(x + 18, y + 5, x + 18, y + 15);
        zemui_draw_line(x + 5, y + 7, x + 2, y + 10);
        zemui_draw_line(x + 15, y + 7, x + 18, y + 10);
        break;
    default:
        zemui_stroke_rounded_rect(x + 4, y + 2, 12, 16, 2);
        zemui_draw_line(x + 7, y + 7, x + 13, y + 7);
        zemui_draw_line(x + 7, y + 11, x + 13, y + 11);
        break;
    }
}

// Curved arrows for Undo (left) and Redo (right).
static void draw_dock_hist_icon(int button, int x, int y, int rgb) {
    zemui_set_stroke(rgb);
    zemui_set_line_width(2.0f);
    int s = button == 6 ? 1 : -1, cx = x + 10;
    zemui_draw_line(cx - 6 * s, y + 8, cx + 4 * s, y + 8);
    zemui_draw_line(cx + 4 * s, y + 8, cx + 7 * s, y + 11);
    zemui_draw_line(cx + 7 * s, y + 11, cx + 4 * s, y + 15);
    zemui_draw_line(cx - 6 * s, y + 8, cx - 2 * s, y + 4);
    zemui_draw_line(cx - 6 * s, y + 8, cx - 2 * s, y + 12);
}

// [SECTION] Dock --------------------------------------------------------------------------------

static void dk_dock_panel(int x, int y, int w, int h, int r) {
    for (int k = 0; k < 11; k++) {  // from large and faint to small and denser
        int m = 11 - k;
        zemui_set_fill_alpha(0, 4 + k);
        zemui_fill_rounded_rect(x - m, y - m + 4, w + 2 * m, h + 2 * m, r + m);
    }
    pal_box(x, y, w, h, r, pal(3), pal(18));
}

static void draw_dock(void) {
    int x = tb_x(g_dx, g_dw), y = tb_y(g_dy, g_dh), by = tb_by(g_dy, g_dh);
    dk_dock_panel(x, y, TB_W, TB_H, 14);
    mark("tool palette", "", x, y, TB_W, TB_H);
    for (int b = 0; b < 8; b++) {
        int bx = tb_btn_x(g_dx, g_dw, b);
        int active = b < TOOL_COUNT && b == g_core.tool;
        if (active || b == g_tb_hover) {
            zemui_set_fill(active ? pal(21) : pal(17));
            zemui_fill_rounded_rect(bx, by, TB_BTN, TB_BTN, 10);
        }
        int ink = active ? 0xFFFFFF : pal(0);
        if (b < TOOL_COUNT) {
            draw_tool_icon(b, bx + 11, by + 11, ink);
            pal_font(9, PAL_BOLD);
            zemui_set_fill(active ? 0xFFFFFF : pal(20));
            zemui_draw_atlas_text(dock_key(b), bx + 31, by + 27);
            pal_font_reset();
        } else {
            draw_dock_hist_icon(b, bx + 11, by + 11, ink);
        }
        mark("tool button", dock_title(b), bx, by, TB_BTN, TB_BTN);
    }
    zemui_set_fill(pal(18));
    zemui_fill_rect(tb_sep_x(g_dx, g_dw), y + 15, 1, 24);
}

static void draw_tooltip(int b) {
    const char* title = dock_title(b);
    const char* desc = b < TOOL_COUNT ? tb_desc(b) : "";
    int w = pal_tooltip_w(title, dock_key(b), desc), h = pal_tooltip_h(desc);
    int x = tb_btn_x(g_dx, g_dw, b) + TB_BTN / 2 - w / 2;
    x = std::max(g_dx + 8, std::min(x, g_dx + g_dw - 8 - w));
    int y = g_dy + g_dh - 135 + (desc[0] ? 0 : 20);
    pal_tooltip(x, y, title, dock_key(b), desc);
    mark("tool tooltip", title, x, y, w, h);
}

// [SECTION] The stored shapes --------------------------------------------------------------------

// FNV-1a over raw bytes: the keys of shapes and of the layer.
static unsigned long long key_add(unsigned long long h, const void* data, size_t n) {
    const unsigned char* p = (const unsigned char*)data;
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

template <class T>
static unsigned long long key_vec(unsigned long long h, const std::vector<T>& v) {
    size_t n = v.size();
    h = key_add(h, &n, sizeof n);
    return n ? key_add(h, v.data(), n * sizeof(T)) : h;
}

// Identical shapes of the page laid on one another (a paste repeated, a damaged file) are drawn
// once: their edges and labels would cover one another exactly, and the one fill takes the
// opacity of all of theirs. Thousands of full-screen fills stacked cost a software renderer
// seconds a frame. Per selection index: how many shapes the drawing stands for, 0 for a shape
// drawn by an earlier twin. Selected polylines stay apart (their highlight is drawn with them).
static std::vector<int> stacked_shapes(void) {
    int page = pv.page, rects = (int)g_rc_page.size(), lines = (int)g_ln_page.size();
    std::vector<int> count(rects + lines + g_pl_page.size(), 1);
    std::unordered_map<unsigned long long, int> first;
    auto group = [&](int sel, unsigned long long key, auto same) {
        auto [at, fresh] = first.emplace(key, sel);
        if (!fresh && same(at->second)) count[at->second]++, count[sel] = 0;
    };
    for (int i = 0; i < rects; i++) {
        if (g_rc_page[i] != page) continue;
        const int v[5] = {g_rc_x0[i], g_rc_y0[i], g_rc_x1[i], g_rc_y1[i], g_rc_neg[i]};
        group(i, key_add(1, v, sizeof v), [&](int j) {
            return g_rc_x0[j] == v[0] && g_rc_y0[j] == v[1] && g_rc_x1[j] == v[2] && g_rc_y1[j] == v[3] &&
                   g_rc_neg[j] == v[4];
        });
    }
    for (int i = 0; i < lines; i++) {
        if (g_ln_page[i] != page) continue;
        const int v[4] = {g_ln_x0[i], g_ln_y0[i], g_ln_x1[i], g_ln_y1[i]};
        group(rects + i, key_add(2, v, sizeof v), [&](int j) {
            j -= rects;
            return g_ln_x0[j] == v[0] && g_ln_y0[j] == v[1] && g_ln_x1[j] == v[2] && g_ln_y1[j] == v[3];
        });
    }
    int pool = (int)g_pv_x.size();
    for (int p = 0; p < (int)g_pl_page.size(); p++) {
        int sel = rects + lines + p, s = g_pl_s[p], n = g_pl_n[p];
        if (g_pl_page[p] != page || sel == g_sel || ms_has(sel) || s < 0 || n < 0 || s > pool - n) continue;
        const int v[3] = {g_pl_closed[p], g_pl_neg[p], n};
        unsigned long long k = key_add(3, v, sizeof v);
        k = key_add(key_add(k, g_pv_x.data() + s, n * sizeof(int)), g_pv_y.data() + s, n * sizeof(int));
        group(sel, k, [&](int j) {
            int q = j - rects - lines, t = g_pl_s[q];
            return g_pl_closed[q] == v[0] && g_pl_neg[q] == v[1] && g_pl_n[q] == n &&
                   std::equal(g_pv_x.data() + s, g_pv_x.data() + s + n, g_pv_x.data() + t) &&
                   std::equal(g_pv_y.data() + s, g_pv_y.data() + s + n, g_pv_y.data() + t);
        });
    }
    return count;
}

// Rectangles, lines and polylines of the page in store order, with their labels, the highlight
// of selected polylines and the handles of a selected line or polyline.
static void draw_stored(void) {
    int page = pv.page, rects = (int)g_rc_page.size(), lines = (int)g_ln_page.size();
    std::vector<int> stack = stacked_shapes();
    for (int i = 0; i < rects; i++) {
        if (g_rc_page[i] != page || !stack[i]) continue;
        int x0 = page_to_sx(g_rc_x0[i]), y0 = page_to_sy(g_rc_y0[i]), x1 = page_to_sx(g_rc_x1[i]),
            y1 = page_to_sy(g_rc_y1[i]);
        g_stack = stack[i];
        draw_shape_rect(x0, y0, x1, y1, g_rc_neg[i] ? COL_CUT : COL_AREA, g_rc_neg[i], row_text(i));
        g_stack = 1;
    }
    for (int i = 0; i < lines; i++) {
        if (g_ln_page[i] != page || !stack[rects + i]) continue;
        int x0 = page_to_sx(g_ln_x0[i]), y0 = page_to_sy(g_ln_y0[i]), x1 = page_to_sx(g_ln_x1[i]),
            y1 = page_to_sy(g_ln_y1[i]);
        draw_line_shape(x0, y0, x1, y1, COL_LEN, row_text(rects + i));
    }
    if (g_sel >= rects && g_sel < rects + lines && g_ln_page[g_sel - rects] == page) {
        int i = g_sel - rects;
        draw_handle(page_to_sx(g_ln_x0[i]), page_to_sy(g_ln_y0[i]));
        draw_handle(page_to_sx(g_ln_x1[i]), page_to_sy(g_ln_y1[i]));
    }
    std::vector<int> xs, ys;
    for (int p = 0; p < (int)g_pl_page.size(); p++) {
        int sel = rects + lines + p;
        if (g_pl_page[p] != page || !stack[sel]) continue;
        poly_screen_pts(p, &xs, &ys);
        if (xs.empty()) continue;
        if (sel == g_sel || ms_has(sel)) poly_highlight(xs, ys, g_pl_closed[p]);
        int rgb = g_pl_neg[p] ? COL_CUT : g_pl_closed[p] ? COL_AREA : COL_LEN;
        g_stack = stack[sel];
        draw_polyline(xs, ys, g_pl_closed[p], 0, 0, 0, rgb, g_pl_neg[p], row_text(sel));
        g_stack = 1;
        if (sel == g_sel)
            for (size_t k = 0; k < xs.size(); k++)
                if (inside_area(xs[k], ys[k])) draw_handle(xs[k], ys[k]);
    }
}

// The stored shapes' boxes for the inspector, in screen pixels.
static void mark_stored(void) {
    if (!hud_inspecting()) return;
    int page = pv.page, rects = (int)g_rc_page.size(), lines = (int)g_ln_page.size();
    for (int i = 0; i < rects; i++) {
        if (g_rc_page[i] != page) continue;
        int x0 = page_to_sx(g_rc_x0[i]), y0 = page_to_sy(g_rc_y0[i]), x1 = page_to_sx(g_rc_x1[i]),
            y1 = page_to_sy(g_rc_y1[i]);
        mark("rectangle shape", row_text(i), std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0),
             std::abs(y1 - y0));
    }
    for (int i = 0; i < lines; i++) {
        if (g_ln_page[i] != page) continue;
        int x0 = page_to_sx(g_ln_x0[i]), y0 = page_to_sy(g_ln_y0[i]), x1 = page_to_sx(g_ln_x1[i]),
            y1 = page_to_sy(g_ln_y1[i]);
        mark("measure line", row_text(rects + i), std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0),
             std::abs(y1 - y0));
    }
    std::vector<int> xs, ys;
    for (int p = 0; p < (int)g_pl_page.size(); p++) {
        if (g_pl_page[p] != page) continue;
        poly_screen_pts(p, &xs, &ys);
        if (!xs.empty()) mark("polyline", row_text(rects + lines + p), xs[0], ys[0], 1, 1);
    }
}

// The stored shapes are drawn into a retained layer that reaches LAYER_MARGIN pixels beyond the
// area on every side, and the layer is put on the screen each frame. It is drawn again only when
// what it shows changes (the stores, the labels, the selection, the zoom, the area) or when the
// page has moved further than the margin since; while the zoom moves it is put on stretched (see
// stretched_layer). Shapes near the area's edge are cut by the layer's larger area rather
// than the page area's: a label or vertex marker whose centre lies just outside the area shows
// its inner part, as line labels always do.
static const int LAYER_MARGIN = 256;
static struct {
    int valid;
    unsigned long long key;
    int sx0, sy0;  // screen position of page point 0, 0 when it was drawn
    int x, y;      // its top-left on the screen then
    int zoom, w, h;
} g_lay;
static int g_lay_zoom;
// Where the layer goes on this frame: set by place_layer, used by tools_draw.
static struct {
    int frame;  // the tools_draw frame it was placed for
    int ok;     // 0: no layer could be made, the shapes are drawn directly
    int x, y, w, h;
} g_put;

// Everything the stored shapes' drawing reads but the page's position and zoom.
static unsigned long long stored_key(int x, int y, int w, int h) {
    const int head[9] = {pv.page, x, y, w, h, g_sel, g_ms_page, zemui_atlas_scale(), hud_inspecting()};
    unsigned long long k = key_add(14695981039346656037ULL, head, sizeof head);
    for (const std::vector<int>* v :
         {&g_rc_page, &g_rc_x0, &g_rc_y0, &g_rc_x1, &g_rc_y1, &g_rc_neg, &g_ln_page, &g_ln_x0, &g_ln_y0,
          &g_ln_x1, &g_ln_y1, &g_pl_page, &g_pl_s, &g_pl_n, &g_pl_closed, &g_pl_neg, &g_pv_x, &g_pv_y, &g_ms})
        k = key_vec(k, *v);
    for (const std::string& t : g_sb_vals) {
        size_t n = t.size();
        k = key_add(key_add(k, &n, sizeof n), t.data(), n);
    }
    return k;
}

// While the zoom moves, a layer drawn at another zoom is put on stretched (soft, and its labels
// and edges change size with the page) as long as it still covers the area, for at most a
// factor of two; the first frame at a settled zoom draws it sharp again.
static int stretched_layer(int x, int y, int w, int h, int sx0, int sy0) {
    double r = (double)pv.zoom / g_lay.zoom;
    if (r < 0.5 || r > 2.0) return 0;
    double lx = sx0 + (g_lay.x - g_lay.sx0) * r, ly = sy0 + (g_lay.y - g_lay.sy0) * r;
    double lw = g_lay.w * r, lh = g_lay.h * r;
    if (lx > x || ly > y || lx + lw < x + w || ly + lh < y + h) return 0;
    g_put.x = (int)lround(lx), g_put.y = (int)lround(ly), g_put.w = (int)lround(lw),
    g_put.h = (int)lround(lh);
    return 1;
}

// Brings the layer up to date (drawn offscreen when stale) and decides where it goes this frame.
static void place_layer(int x, int y, int w, int h) {
    g_put = {g_frame + 1, 1, 0, 0, 0, 0};
    unsigned long long key = stored_key(x, y, w, h);
    int sx0 = page_to_sx(0), sy0 = page_to_sy(0), dx = sx0 - g_lay.sx0, dy = sy0 - g_lay.sy0;
    int zoom_moving = pv.zoom != g_lay_zoom;
    g_lay_zoom = pv.zoom;
    if (g_lay.valid && g_lay.key == key && g_lay.zoom == pv.zoom && std::abs(dx) <= LAYER_MARGIN &&
        std::abs(dy) <= LAYER_MARGIN) {
        g_put.x = g_lay.x + dx, g_put.y = g_lay.y + dy, g_put.w = g_lay.w, g_put.h = g_lay.h;
        return;
    }
    if (zoom_moving && g_lay.valid && g_lay.key == key && stretched_layer(x, y, w, h, sx0, sy0)) return;
    g_lay.valid = 0;
    const int m = LAYER_MARGIN;
    if (zemui_layer_begin(0, w + 2 * m, h + 2 * m) != 0) {
        g_put.ok = 0;
        return;
    }
    g_draw_ox = x - m, g_draw_oy = y - m;
    g_dx = m, g_dy = m, g_dw = w + 2 * m, g_dh = h + 2 * m;
    zemui_push_clip(0, 0, g_dw, g_dh);
    draw_stored();
    zemui_pop_clip();
    zemui_layer_end();
    g_draw_ox = g_draw_oy = 0;
    g_dx = x, g_dy = y, g_dw = w, g_dh = h;
    g_lay = {1, key, sx0, sy0, x - m, y - m, pv.zoom, w + 2 * m, h + 2 * m};
    g_put.x = x - m, g_put.y = y - m, g_put.w = g_lay.w, g_put.h = g_lay.h;
}

// VEMORA_BENCH_AB: every other frame goes without the stored shapes, so that one benchmark run
// times frames with and without them side by side (the page view prints which was which).
static int ab_left_out(void) {
    static const char* ab = getenv("VEMORA_BENCH_AB");
    return ab && (pv.frames & 1);
}

void tools_place(int x, int y, int w, int h) {
    if (!pv.loaded || ab_left_out()) return;
    g_dx = x, g_dy = y, g_dw = w, g_dh = h;
    sb_sync();
    place_layer(x, y, w, h);
    // The page goes on in the same pass as the layer where it can (zemui_pdf_overlay).
    const int clip[4] = {x, y, w, h};
    if (g_put.ok) zemui_pdf_overlay(0, g_put.x, g_put.y, g_put.w, g_put.h, clip);
}

static void draw_stored_layer(int x, int y, int w, int h) {
    if (ab_left_out()) return;
    mark_stored();
    int hole[4], *taken = nullptr;
    if (g_put.frame != g_frame)
        place_layer(x, y, w, h);  // no tools_place this frame: nothing went on with the page
    else if (zemui_pdf_overlay_taken(hole))
        taken = hole;
    if (!g_put.ok)
        draw_stored();
    else
        zemui_layer_draw_outside(0, g_put.x, g_put.y, g_put.w, g_put.h, taken);
}

// [SECTION] The frame's drawing -----------------------------------------------------------------

static void draw_subtract_prompt(void) {
    int bx, by, bw, bh;
    sub_box(g_dx, g_dy, g_dw, g_dh, &bx, &by, &bw, &bh);
    pal_float_panel(bx, by, bw, bh, 12);
    pal_font(14, PAL_BOLD);
    int lh = pal_th();
    zemui_set_fill(pal(0));
    zemui_draw_atlas_text("Subtract?", bx + 16, by + 16);
    pal_font_reset();
    pal_font(12, PAL_REGULAR);
    zemui_set_fill(pal(19));
    zemui_draw_atlas_text("This overlaps another rectangle.", bx + 16, by + 16 + lh + 4);
    int top =
        by + bh - 50;  // two lines of text and 36 points below the card's top, as the input step places them
    const char* captions[2] = {"Subtract", "Keep both"};
    for (int i = 0; i < 2; i++) {
        int x = bx + (i ? 154 : 16);
        zemui_set_fill(i ? pal(6) : pal(21));
        zemui_fill_rounded_rect(x, top, 130, 34, 8);
        zemui_set_fill(i ? pal(0) : pal(23));
        zemui_draw_atlas_text(captions[i], x + (130 - pal_tw(captions[i])) / 2, top + (34 - pal_th()) / 2);
        mark(i ? "subtract no" : "subtract yes", captions[i], x, top, 130, 34);
    }
    pal_font_reset();
    mark("subtract prompt", "Subtract?", bx, by, bw, bh);
}

void tools_draw(int x, int y, int w, int h) {
    g_frame++;
    if (!pv.loaded) return;
    g_dx = x, g_dy = y, g_dw = w, g_dh = h;
    sb_sync();
    int page = pv.page, rects = (int)g_rc_page.size(), lines = (int)g_ln_page.size();
    zemui_push_clip(x, y, w, h);
    draw_stored_layer(x, y, w, h);
    std::vector<int> xs, ys;
    if (!g_pm_x.empty() && g_pm_page == page) {
        xs.clear(), ys.clear();
        for (size_t k = 0; k < g_pm_x.size(); k++)
            xs.push_back(page_to_sx(g_pm_x[k])), ys.push_back(page_to_sy(g_pm_y[k]));
        int n = (int)g_pm_x.size();
        long long len = (long long)pm_len() + line_len(g_pm_x[n - 1], g_pm_y[n - 1], g_xh_px, g_xh_py);
        const std::string& label = live_label((int)std::min(len, 2147483647LL));
        draw_polyline(xs, ys, 0, 1, page_to_sx(g_xh_px), page_to_sy(g_xh_py), COL_LEN, 0, label);
    }
    if (g_pt_state) {
        int x0 = page_to_sx(g_pt_x0), y0 = page_to_sy(g_pt_y0), x1 = page_to_sx(g_pt_x1),
            y1 = page_to_sy(g_pt_y1);
        draw_line_shape(x0, y0, x1, y1, COL_LEN, live_label(line_len(g_pt_x0, g_pt_y0, g_pt_x1, g_pt_y1)));
    } else if (g_cal_state) {
        int len = line_len(g_cal_ax, g_cal_ay, g_cal_bx, g_cal_by);
        draw_line_shape(page_to_sx(g_cal_ax), page_to_sy(g_cal_ay), page_to_sx(g_cal_bx),
                        page_to_sy(g_cal_by), COL_SEL, live_label(len));
        draw_cal_dialog(x, y, w, h);
    }
    if (g_sub_idx >= 0) draw_subtract_prompt();
    if (g_sel >= 0 && g_sel < rects && g_rc_page[g_sel] == page)
        sel_box(page_to_sx(g_rc_x0[g_sel]), page_to_sy(g_rc_y0[g_sel]), page_to_sx(g_rc_x1[g_sel]),
                page_to_sy(g_rc_y1[g_sel]), 1);
    if (g_ms_page == page)
        for (int s : g_ms) {
            if (s < rects)
                sel_box(page_to_sx(g_rc_x0[s]), page_to_sy(g_rc_y0[s]), page_to_sx(g_rc_x1[s]),
                        page_to_sy(g_rc_y1[s]), 0);
            else if (s < rects + lines) {
                int i = s - rects;
                draw_handle(page_to_sx(g_ln_x0[i]), page_to_sy(g_ln_y0[i]));
                draw_handle(page_to_sx(g_ln_x1[i]), page_to_sy(g_ln_y1[i]));
            }
        }
    if (g_mq) {
        int l = std::min(g_mq_x0, g_mq_x1), t = std::min(g_mq_y0, g_mq_y1);
        int mw = std::abs(g_mq_x1 - g_mq_x0), mh = std::abs(g_mq_y1 - g_mq_y0);
        zemui_set_fill_alpha(COL_SEL, ALPHA_MARQUEE);
        zemui_fill_rect(l, t, mw, mh);
        zemui_set_stroke(COL_SEL);
        zemui_set_line_width(1.0f);
        zemui_stroke_rect(l, t, mw, mh);
    }
    if (g_rc_drag) {
        int x0 = page_to_sx(g_rd_x0), y0 = page_to_sy(g_rd_y0), x1 = page_to_sx(g_rd_x1),
            y1 = page_to_sy(g_rd_y1);
        draw_shape_rect(x0, y0, x1, y1, COL_AREA, 0,
                        fmt_area(rect_area_dims(g_rd_x1 - g_rd_x0, g_rd_y1 - g_rd_y0)));
    }
    draw_note_markers(x, y, w, h);
    draw_note_card(x, y, w, h);
    if (g_xh_on) draw_crosshair();
    if (g_tcur_on) {
        zemui_set_fill(pal(21));
        zemui_fill_rounded_rect(g_tcur_x + 16, g_tcur_y + 16, 26, 26, 7);
        draw_tool_icon(g_core.tool, g_tcur_x + 19, g_tcur_y + 19, 0xFFFFFF);
    }
    zemui_pop_clip();

    draw_sidebar(x, y, h);
    draw_notes_panel(x, y, w, h);
    draw_dock();
    if (g_tb_hover >= 0) draw_tooltip(g_tb_hover);
    sc_menu_draw();
}
