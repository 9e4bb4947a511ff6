// Drawing of the floating page controls, from the layout cvui_pre left for this frame: the two
// panels, their buttons and labels, the tooltip of the hovered control and the save status.
#include <algorithm>

#include "cvui.h"
#include "palette.h"
#include "pageview.h"
#include "zemui.h"
#include "zemui_draw.h"

static int g_cvui_frame = 0;  // caret blink

// The colour drawn beside a 1-pixel line to soften it: about 55 % colour, 45 % panel.
static int cvui_soft(int rgb, int bg) {
    int out = 0;
    for (int s = 0; s < 24; s += 8) {
        long long c = (rgb >> s) & 255, b = (bg >> s) & 255;
        out |= (int)((c * 288365 + b * 235935) >> 19) << s;
    }
    return out;
}

static int cvui_abs(int v) { return v < 0 ? -v : v; }

// A 1-pixel line, then its neighbour (to the right of steep lines, below flat ones) in the softened
// colour, so thin icons read evenly at any angle.
static void cvui_line(int x0, int y0, int x1, int y1, int rgb) {
    zemui_set_line_width(1.0f);
    zemui_set_stroke(rgb);
    zemui_draw_line(x0, y0, x1, y1);
    int steep = cvui_abs(y1 - y0) > cvui_abs(x1 - x0);
    zemui_set_stroke(cvui_soft(rgb, pal(3)));
    zemui_draw_line(x0 + steep, y0 + !steep, x1 + steep, y1 + !steep);
}

static void cvui_chevron(int bx, int by, int dir, int rgb) {
    int tip = bx + (dir < 0 ? 12 : 16), back = bx + (dir < 0 ? 16 : 12);
    cvui_line(back, by + 9, tip, by + 14, rgb);
    cvui_line(tip, by + 14, back, by + 19, rgb);
}

static void cvui_minus(int bx, int by, int rgb) { cvui_line(bx + 9, by + 14, bx + 19, by + 14, rgb); }

static void cvui_plus(int bx, int by, int rgb) {
    cvui_minus(bx, by, rgb);
    cvui_line(bx + 14, by + 9, bx + 14, by + 19, rgb);
}

// Four corner marks of a frame, 12 x 12.
static void cvui_fit(int x, int y, int rgb) {
    const int c[4][2] = {{0, 0}, {12, 0}, {0, 12}, {12, 12}};
    for (const auto& k : c) {
        int px = x + k[0], py = y + k[1], sx = k[0] ? -4 : 4, sy = k[1] ? -4 : 4;
        cvui_line(px, py, px + sx, py, rgb);
        cvui_line(px, py, px, py + sy, rgb);
    }
}

static void cvui_check(int x, int y, int rgb) {
    zemui_set_line_width(2.0f);
    zemui_set_stroke(rgb);
    zemui_draw_line(x + 1, y + 7, x + 4, y + 10);
    zemui_draw_line(x + 4, y + 10, x + 11, y + 3);
}

static void cvui_btn_bg(int x, int y, int w) {
    zemui_set_fill(pal(17));
    zemui_fill_rounded_rect(x, y, w, CVUI_BTN, 8);
}

static int cvui_tw(const char* text) { return pal_tw(text); }

static void cvui_text(const char* text, int x, int y, int rgb) {
    zemui_set_fill(rgb);
    zemui_draw_atlas_text(text, x, y);
}

// Zoom tooltips sit above their panel; the stepper is at the top of the area, where "above" is
// the tab strip, so its tooltips open below it.
static void cvui_tip(int slot) {
    const CvuiLayout& L = g_cvui;
    const char* title = cvui_tip_title(slot);
    const char* key = cvui_tip_key(slot);
    int cx, y;
    switch (slot) {
    case CVUI_PREV: cx = L.prev_x + CVUI_BTN / 2; break;
    case CVUI_NEXT: cx = L.next_x + CVUI_BTN / 2; break;
    case CVUI_MINUS: cx = L.minus_x + CVUI_BTN / 2; break;
    case CVUI_PLUS: cx = L.plus_x + CVUI_BTN / 2; break;
    case CVUI_FIT: cx = L.fit_x + CVUI_FIT_W / 2; break;
    case CVUI_PCT: cx = L.pct_x + L.pct_w / 2; break;
    default: return;
    }
    int w = pal_tooltip_w(title, key, ""), h = pal_tooltip_h("");
    if (slot == CVUI_PREV || slot == CVUI_NEXT)
        y = L.st_y + CVUI_PANEL_H + 5;
    else
        y = L.zp_y - 60 + 20;
    int x = std::max(L.ax + 8, std::min(cx - w / 2, L.ax + L.aw - 8 - w));
    (void)h;
    pal_tooltip(x, y, title, key, "");
}

void cvui_draw(int x, int y, int h, int dirty) {
    g_cvui_frame++;
    g_cvui_status = "";
    if (!g_cvui_on) return;
    const CvuiLayout& L = g_cvui;
    int sy = L.st_y + 5, zy = L.zp_y + 5;

    pal_float_panel(L.st_x, L.st_y, L.st_w, CVUI_PANEL_H, 10);
    if (g_cvui_hov == CVUI_PREV) cvui_btn_bg(L.prev_x, sy, CVUI_BTN);
    if (g_cvui_hov == CVUI_NEXT) cvui_btn_bg(L.next_x, sy, CVUI_BTN);
    cvui_chevron(L.prev_x, sy, -1, cvui_slot_enabled(CVUI_PREV) ? pal(0) : pal(20));
    cvui_chevron(L.next_x, sy, +1, cvui_slot_enabled(CVUI_NEXT) ? pal(0) : pal(20));
    if (g_pg_focus)
        pal_box(L.label_x, sy, L.label_w, CVUI_BTN, 8, pal(9), pal(21));
    else if (g_cvui_hov == CVUI_FIELD)
        cvui_btn_bg(L.label_x, sy, L.label_w);
    pal_font(13, PAL_REGULAR);
    cvui_text("Page", L.label_x + 12, sy + (CVUI_BTN - pal_th()) / 2, pal(19));
    pal_font(12, PAL_SEMIBOLD);
    int ty = sy + (CVUI_BTN - pal_th()) / 2;
    const char* num = cvui_num_label();
    int nx = L.num_x + L.num_w - cvui_tw(num);
    cvui_text(num, nx, ty, g_pg_focus ? pal_accent_text() : pal(0));
    if (g_pg_focus && (g_cvui_frame / 30) % 2 == 0) {
        zemui_set_fill(pal_accent_text());
        zemui_fill_rect(L.num_x + L.num_w + 1, ty, 1, pal_th());
    }
    cvui_text(cvui_pages_label(), L.num_x + L.num_w + (g_pg_focus ? 3 : 0), ty, pal(19));

    pal_float_panel(L.zp_x, L.zp_y, L.zp_w, CVUI_PANEL_H, 10);
    if (g_cvui_hov == CVUI_MINUS) cvui_btn_bg(L.minus_x, zy, CVUI_BTN);
    if (g_cvui_hov == CVUI_PCT) cvui_btn_bg(L.pct_x, zy, L.pct_w);
    if (g_cvui_hov == CVUI_PLUS) cvui_btn_bg(L.plus_x, zy, CVUI_BTN);
    if (g_cvui_hov == CVUI_FIT) cvui_btn_bg(L.fit_x, zy, CVUI_FIT_W);
    cvui_minus(L.minus_x, zy, pal(0));
    cvui_plus(L.plus_x, zy, pal(0));
    const char* zl = cvui_zoom_label();
    cvui_text(zl, L.pct_x + (L.pct_w - cvui_tw(zl)) / 2, zy + (CVUI_BTN - pal_th()) / 2, pal(0));
    zemui_set_fill(pal(18));
    zemui_fill_rect(L.fit_x - 3, L.zp_y + 11, 1, 16);
    cvui_fit(L.fit_x + 10, zy + 8, pal(0));
    pal_font(13, PAL_BOLD);
    cvui_text("Fit", L.fit_x + 30, zy + (CVUI_BTN - pal_th()) / 2, pal(0));

    // Whether the measurements are on disk: never "Saved" while anything is unsaved.
    pal_font(12, PAL_REGULAR);
    int by = y + h - 25;
    if (dirty) {
        g_cvui_status = "Saving...";
        cvui_text(g_cvui_status, x + 16, by, pal(20));
    } else {
        g_cvui_status = "Saved";
        cvui_check(x + 16, by + 1, pal_success());
        cvui_text(g_cvui_status, x + 36, by, pal(20));
    }
    pal_font_reset();
    if (g_cvui_tip >= 0) cvui_tip(g_cvui_tip);
}
