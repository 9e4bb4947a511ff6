// The takeoff sidebar: input and drawing over the takeoff view.
//
// Index
//   [SECTION] Geometry
//   [SECTION] Input
//   [SECTION] Reveal
//   [SECTION] Drawing
#include "sidebar.h"

#include <algorithm>
#include <string>

#include "app.h"
#include "calibrate.h"
#include "hud.h"
#include "measure.h"
#include "palette.h"
#include "pageview.h"
#include "takeoff.h"
#include "tools.h"
#include "zemui.h"
#include "zemui_draw.h"

// Draws the takeoff sidebar and turns mouse input over it into copying, exporting, scrolling,
// scope changes and selection. Each frame tk_tick must run before tk_pointer, because it clears
// the hover state that tk_pointer sets and draw_sidebar reads. Input and drawing share the row
// order and scroll globals and take row positions from tk_row_top, so a row is hit where it is
// drawn. Copies and finished exports leave a code and a countdown that the drawing turns into a
// tip.
int g_copied = 0, g_copied_what = 0;
int g_tk_hover = -1, g_tk_copy_hover = 0, g_tk_foot_hover = 0;
int g_tk_copy_x = 0, g_tk_copy_y = 0;
int g_tk_link_x = 0, g_tk_link_y = 0, g_tk_link_w = 0, g_tk_link_h = 0;
// Set only when the save panel really started; tk_tick clears it once the panel stops running and
// then takes the path.
static int g_export_waiting = 0;
// The selection at the last draw. Comparing against it lets the list follow a new selection
// without undoing the user's own scrolling on later frames.
static int g_last_sel = -1;

const int SB_KIND_RGB[3] = {0xF5A524, 0xF2557A, 0x14B89A};
// One pixel below the divider at 211. With h = 800 the list is 530 high and spans 212 to 742,
// exactly where the footer starts, so a change here needs the 270 in tk_list_h changed too.
const int LIST_TOP = 212;

// [SECTION] Geometry ----------------------------------------------------------------------------

int tk_list_h(int h) { return std::max(0, h - 270); }
int tk_footer_y(int h) { return h - 58; }

// Sections in the order areas, cutouts, lengths: a 28-pixel header, rows of 32 on a 33 pitch from
// 29 below it, the next section 38 after the last row's pitch.
int tk_row_top(int pos) {
    // Example with counts 2, 0, 1: the first two rows are at 37 and 70, the empty section takes no
    // room, the next section starts at 8 + 38 + 66 = 112 and its row is at 141.
    int offset = 8, seen = 0;
    for (int kind = 0; kind < 3; kind++) {
        int n = g_tk_count[kind];
        if (!n) continue;
        if (pos < seen + n) return offset + 29 + 33 * (pos - seen);
        seen += n;
        offset += 38 + 33 * n;
    }
    return -1;
}

// Adding the scroll turns the visible y into a content y. Section headers and the one-pixel gap
// between rows match nothing and give -1.
int tk_hit_row(int list_y) {
    int y = list_y + g_tk_scroll;
    for (int pos = 0; pos < (int)g_tk_order.size(); pos++) {
        int top = tk_row_top(pos);
        if (y >= top && y < top + 32) return pos;
    }
    return -1;
}

// Content shorter than the list gives a range of 0, which pins the scroll to the top. Content of
// 900 in a list of 530 allows 0 to 370.
static void clamp_scroll(int list_h) {
    int range = std::max(0, tk_content_h() - list_h);
    g_tk_scroll = std::max(0, std::min(g_tk_scroll, range));
}

void tk_reveal(int row, int list_h) {
    tk_view();
    auto at = std::find(g_tk_order.begin(), g_tk_order.end(), row);
    // The row is a measurement index, not a display position, and may be absent from the current
    // order; the scroll then stays as it was.
    if (at == g_tk_order.end()) return;
    int top = tk_row_top((int)(at - g_tk_order.begin()));
    if (top < g_tk_scroll) g_tk_scroll = top;
    // A row at 600 in a list of 530 with scroll 0 ends at 632, so the scroll becomes 102 and the
    // row sits at the bottom edge. A row already in full view moves nothing.
    if (top + 32 > g_tk_scroll + list_h) g_tk_scroll = top + 32 - list_h;
    clamp_scroll(list_h);
}

// The right and bottom edges are outside, so boxes that touch never both match.
static int within(int mx, int my, int x, int y, int w, int h) {
    return mx >= x && mx < x + w && my >= y && my < y + h;
}

// The "Change" link's text box in sidebar coordinates.
static void change_link(int* lx, int* lw) {
    // Must be the size and weight draw_sidebar uses for the link, or the press box drifts from the
    // drawn text. The text is right-aligned to 263, so one 45 wide starts at 218.
    pal_font(12, PAL_BOLD);
    *lw = pal_tw("Change");
    pal_font_reset();
    *lx = 12 + 263 - 12 - *lw;
}

// [SECTION] Input -------------------------------------------------------------------------------

static void copy(const std::string& text, int what) {
    zemui_set_clipboard(text.c_str());
    // Restarts the countdown at 90 ticks; a second copy replaces the first one's tip.
    g_copied = 90;
    g_copied_what = what;
}

void tk_export(void) {
    if (zemui_save_panel_start() == 1) g_export_waiting = 1;
}

void tk_tick(void) {
    if (g_copied > 0) g_copied--;
    g_tk_hover = -1, g_tk_copy_hover = 0, g_tk_foot_hover = 0;
    if (g_export_waiting && !zemui_save_panel_running()) {
        g_export_waiting = 0;
        const char* path = zemui_save_panel_take();
        // A null or empty path ends the wait without a file and without a tip.
        if (path && *path) {
            int failed = tk_write_csv(path) != 0;
            g_copied = 90;
            g_copied_what = failed ? -7 : -6;
            if (failed) fprintf(stderr, "export: cannot write %s\n", path);
        }
    }
}

void tk_pointer(const ToolInput* in, int x, int y, int w, int h) {
    (void)w;
    tk_view();
    // x is the page area's left edge, so the sidebar's width is subtracted to get sidebar
    // coordinates.
    int mx = in->mx - (x - SIDEBAR_W), my = in->my - y, list_h = tk_list_h(h), foot = tk_footer_y(h);
    int hand = 0;
    // The hover codes equal the feedback codes of the tiles, which lets tk_tile compare both with
    // one argument.
    if (within(mx, my, 12, 139, 127, 60)) g_tk_copy_hover = -2, hand = 1;
    if (within(mx, my, 147, 139, 128, 60)) g_tk_copy_hover = -4, hand = 1;
    if (within(mx, my, 12, foot + 13, 127, 34)) g_tk_foot_hover = 1, hand = 1;
    if (within(mx, my, 147, foot + 13, 128, 34)) g_tk_foot_hover = 2, hand = 1;
    if (within(mx, my, 163, 14, 112, 30)) hand = 1;
    int lx, lw;
    change_link(&lx, &lw);
    int on_link = within(mx, my, lx - 4, 94, lw + 8, 20);
    hand |= on_link;
    // The list box is tested first, so rows scrolled beneath the tiles or the footer cannot be
    // hit.
    int pos = within(mx, my, 0, LIST_TOP, 287, list_h) ? tk_hit_row(my - LIST_TOP) : -1;
    int on_copy = 0;
    if (pos >= 0) {
        g_tk_hover = g_tk_order[pos];
        on_copy = mx >= 245 && mx <= 270;
        hand |= on_copy;
    }
    if (within(mx, my, 0, LIST_TOP, 287, list_h)) {
        int px = zemui_scroll_px_y(), notch = zemui_scroll_dy();
        if (px || notch) {
            // A pixel delta wins over wheel notches when both are present; a notch counts as 40
            // pixels.
            g_tk_scroll -= px ? px : notch * 40;
            clamp_scroll(list_h);
        }
    }
    if (hand) zemui_set_cursor(16);
    // Hover, cursor and scrolling are done by here; the rest runs only on a left press, and the
    // first matching branch takes it.
    if (!(in->pressed & ZEMUI_BTN_LEFT)) return;
    g_rc_drag = 0;
    if (within(mx, my, 163, 14, 112, 30)) {
        // The toggle spans 163 to 274, so 218 is the last pixel of its left half. The scroll
        // restarts because the other scope lists different rows.
        g_tk_all = mx > 218;
        g_tk_scroll = 0;
    } else if (on_link) {
        sc_menu_toggle(x - SIDEBAR_W + lx - 4, y + 94, lw + 8, 20);
    } else if (g_tk_foot_hover == 2) {
        tk_export();
    } else if (g_tk_foot_hover == 1) {
        copy(tk_table(0), -5);
    } else if (g_tk_copy_hover == -2) {
        copy(tk_net_text(0), -2);
    } else if (g_tk_copy_hover == -4) {
        copy(tk_len_text(0), -4);
    } else if (pos >= 0 && on_copy) {
        // Tested before the plain row branch, so pressing the copy icon does not also change the
        // selection.
        copy(g_sb_vals[g_tk_order[pos]], g_tk_order[pos]);
    } else if (pos >= 0) {
        g_sel = g_tk_order[pos];
        tk_reveal(g_sel, list_h);
        sel_reveal(g_sel, x, y, w, h);
    }
}

// [SECTION] Reveal ------------------------------------------------------------------------------

void sel_reveal(int sel, int x, int y, int w, int h) {
    // One index runs over rectangles, then lines, then the g_pl entries. With 3 rectangles and 2
    // lines, 4 is the second line and 5 the first g_pl entry.
    int rects = (int)g_rc_page.size(), lines = (int)g_ln_page.size();
    long long x0, y0, x1, y1;
    int page;
    if (sel < 0) return;
    if (sel < rects) {
        page = g_rc_page[sel];
        // The two corners may be stored in either order, so the box is sorted here.
        x0 = std::min(g_rc_x0[sel], g_rc_x1[sel]), x1 = std::max(g_rc_x0[sel], g_rc_x1[sel]);
        y0 = std::min(g_rc_y0[sel], g_rc_y1[sel]), y1 = std::max(g_rc_y0[sel], g_rc_y1[sel]);
    } else if (sel < rects + lines) {
        int i = sel - rects;
        page = g_ln_page[i];
        x0 = std::min(g_ln_x0[i], g_ln_x1[i]), x1 = std::max(g_ln_x0[i], g_ln_x1[i]);
        y0 = std::min(g_ln_y0[i], g_ln_y1[i]), y1 = std::max(g_ln_y0[i], g_ln_y1[i]);
    } else if (sel - rects - lines < (int)g_pl_page.size()) {
        int p = sel - rects - lines, s = g_pl_s[p], n = g_pl_n[p], pool = (int)g_pv_x.size();
        page = g_pl_page[p];
        if (s < 0 || s >= pool || n < 1) return;
        // Points live in one shared pool. A run of 5 starting at 10 in a pool of 12 is cut to 2,
        // which keeps the loop inside the vectors.
        n = std::min(n, pool - s);
        x0 = x1 = g_pv_x[s], y0 = y1 = g_pv_y[s];
        for (int k = 1; k < n; k++) {
            x0 = std::min<long long>(x0, g_pv_x[s + k]), x1 = std::max<long long>(x1, g_pv_x[s + k]);
            y0 = std::min<long long>(y0, g_pv_y[s + k]), y1 = std::max<long long>(y1, g_pv_y[s + k]);
        }
    } else {
        return;
    }
    if (page == pv.page) {
        // A box already wholly inside the area leaves the view alone, so selecting a visible
        // measurement does not make the page jump.
        if (page_to_sx((int)x0) >= x && page_to_sx((int)x1) < x + w && page_to_sy((int)y0) >= y &&
            page_to_sy((int)y1) < y + h)
            return;
    } else {
        PdfView_load_page(&pv, page, PdfArea{x, y, w, h});
    }
    // The origin is in thousandths of a pixel. With x = 288, w = 1000, a box centre of 200000 and
    // zoom 1500, it is 788000 - 300000 = 488000. The zoom is kept, so a box larger than the area
    // is only centred.
    pv.origin_x = (long long)(x + w / 2) * 1000 - zemui_pdf_muldiv64((x0 + x1) / 2, pv.zoom, 1000);
    pv.origin_y = (long long)(y + h / 2) * 1000 - zemui_pdf_muldiv64((y0 + y1) / 2, pv.zoom, 1000);
}

// [SECTION] Drawing -----------------------------------------------------------------------------

static void mark(const char* kind, const std::string& label, int x, int y, int w, int h) {
    if (hud_inspecting()) hud_mark(kind, label.c_str(), x, y, w, h, HUD_UID(HUD_TAG_TOOLS));
}

// Passes on the width from pal_text, which tk_draw_list uses to place the count chip after the
// section name.
static int text(const std::string& s, int x, int y, int size, int weight, int rgb) {
    return pal_text(s.c_str(), x, y, size, weight, rgb);
}

static int text_w(const std::string& s, int size, int weight) { return pal_text_w(s.c_str(), size, weight); }

static void draw_copy_icon(int x, int y, int rgb) {
    zemui_set_stroke(rgb);
    zemui_set_line_width(1.5f);
    zemui_stroke_rounded_rect(x + 4, y + 4, 9, 9, 2);
    zemui_stroke_rounded_rect(x + 1, y + 1, 9, 9, 2);
}

static void draw_tip(const char* tip, int x, int y) {
    int w = pal_tooltip_w(tip, nullptr, nullptr);
    pal_tooltip(x - w / 2, y, tip, nullptr, nullptr);
}

static const char* feedback_tip(void) {
    return g_copied_what == -6 ? "Exported" : g_copied_what == -7 ? "Export failed" : "Copied";
}

static void tk_tile(int sx, int y, int tx, int tw, const char* label, int accent, const std::string& value,
                    int what) {
    pal_card(sx + tx, y + 139, tw, 59, 10);
    zemui_set_fill(accent);
    zemui_fill_rounded_rect(sx + tx + 10, y + 149, 3, 12, 1);
    text(label, sx + tx + 18, y + 147, 11, PAL_BOLD, pal(20));
    text(value, sx + tx + 10, y + 170, 14, PAL_BOLD, pal(0));
    draw_copy_icon(sx + tx + tw - 24, y + 162, g_tk_copy_hover == what ? pal(21) : pal(20));
    // Only the net tile publishes its icon position.
    if (what == -2) g_tk_copy_x = sx + tx + tw - 24, g_tk_copy_y = y + 162;
    if (g_copied > 0 && g_copied_what == what) draw_tip("Copied", sx + tx + tw / 2, y + 139 - 40);
}

static void tk_draw_list(int sx, int y, int list_h) {
    int top = y + LIST_TOP;
    zemui_push_clip(sx, top, 287, list_h);
    if (g_tk_order.empty()) {
        const char* empty = g_sb_names.empty() ? "No measurements yet" : "No measurements on this page";
        text(empty, sx + (287 - text_w(empty, 13, PAL_REGULAR)) / 2, top + 40, 13, PAL_REGULAR, pal(20));
    }
    // Headers use this offset while rows use tk_row_top, so the start of 8 and the step of 38 + 33
    // * n must stay equal in both.
    int offset = 8, pos = 0;
    for (int kind = 0; kind < 3; kind++) {
        int n = g_tk_count[kind];
        if (!n) continue;
        int hy = top + offset - g_tk_scroll;
        int tw = text(tk_sec_name(kind), sx + 16, hy + 8, 11, PAL_BOLD, pal(20));
        pal_status_chip(std::to_string(n).c_str(), sx + 24 + tw, hy + 4, SB_KIND_RGB[kind]);
        int totw = text_w(g_tk_total[kind], 12, PAL_BOLD);
        text(g_tk_total[kind], sx + 272 - totw, hy + 7, 12, PAL_BOLD, pal(19));
        // pos runs on across the sections and also advances for skipped rows, keeping it in step
        // with g_tk_order.
        for (int i = 0; i < n; i++, pos++) {
            int row = g_tk_order[pos], ry = top + tk_row_top(pos) - g_tk_scroll;
            // Skips rows wholly outside the list; partly visible ones are cut by the clip.
            if (ry + 32 < top || ry > top + list_h) continue;
            if (row == g_sel) {
                zemui_set_fill_alpha(pal(21), 46);
                zemui_fill_rounded_rect(sx + 8, ry, 271, 32, 8);
            } else if (row == g_tk_hover) {
                zemui_set_fill(pal(17));
                zemui_fill_rounded_rect(sx + 8, ry, 271, 32, 8);
            }
            zemui_set_fill(SB_KIND_RGB[kind]);
            zemui_fill_rounded_rect(sx + 16, ry + 11, 10, 10, 3);
            const std::string& val =
                kind == SB_LENGTH ? tk_len_val(g_sb_raw[row], 1) : tk_num(g_sb_raw[row], 1);
            // The hovered row moves its value 22 left to make room for the copy icon at 251.
            int vx = 265 - (row == g_tk_hover ? 22 : 0);
            int vw = text_w(val, 12, PAL_BOLD);
            int pw = text_w(g_sb_pages[row], 11, PAL_REGULAR);
            // Laid out from the right: with vx 265, a value 50 wide and a page text 20 wide, the
            // value starts at 215, the page text at 185, and the name is clipped at 179.
            int name_right = vx - vw - pw - 16;
            zemui_push_clip(sx + 34, ry, std::max(0, name_right - 34), 32);
            text(g_sb_names[row], sx + 34, ry + 8, 13, PAL_REGULAR, pal(0));
            zemui_pop_clip();
            text(g_sb_pages[row], sx + name_right + 6, ry + 10, 11, PAL_REGULAR, pal(20));
            text(val, sx + vx - vw, ry + 9, 12, PAL_BOLD, pal(0));
            if (row == g_tk_hover) draw_copy_icon(sx + 251, ry + 9, pal(19));
            mark("sidebar row", g_sb_names[row], sx + 8, ry, 271, 32);
        }
        offset += 38 + 33 * n;
    }
    zemui_pop_clip();
}

void draw_sidebar(int x, int y, int h) {
    tk_view();
    int sx = x - SIDEBAR_W, list_h = tk_list_h(h), foot = tk_footer_y(h);
    // The content or the window height may have changed since the last scroll, so the limit is
    // applied again before drawing.
    clamp_scroll(list_h);
    if (g_sel != g_last_sel) {
        // Recorded for an empty selection too, so selecting the same row again later reveals it
        // again.
        g_last_sel = g_sel;
        if (g_sel >= 0) tk_reveal(g_sel, list_h);
    }
    zemui_set_fill(pal(3));
    zemui_fill_rect(sx, y, SIDEBAR_W, h);
    zemui_set_fill(pal(1));
    zemui_fill_rect(sx + 287, y, 1, h);
    mark("sidebar", "", sx, y, SIDEBAR_W, h);
    pal_font(15, PAL_BOLD);
    int th = pal_th();
    pal_font_reset();
    text("Takeoff", sx + 16, y + 29 - th / 2, 15, PAL_BOLD, pal(0));

    pal_box(sx + 163, y + 14, 112, 30, 8, pal(9), pal(18));
    const char* scopes[2] = {"Page", "All"};
    for (int i = 0; i < 2; i++) {
        int ox = sx + (i ? 220 : 166);
        if (g_tk_all == i) {
            zemui_set_fill(pal(15));
            zemui_fill_rounded_rect(ox, y + 17, 52, 24, 6);
        }
        int tw = text_w(scopes[i], 12, PAL_BOLD);
        text(scopes[i], ox + (52 - tw) / 2, y + 21, 12, PAL_BOLD, g_tk_all == i ? pal(0) : pal(20));
    }
    mark("scope toggle", "", sx + 163, y + 14, 112, 30);

    int dark = g_core.dark, scaled = g_core.scale > 0;
    pal_card(sx + 12, y + 56, 263, 71, 10);
    // The page index counts from 0, hence the + 1. The escapes are a UTF-8 middle dot, and the
    // space after them ends the hex sequence.
    text("SCALE \xC2\xB7 PAGE " + std::to_string(pv.page + 1), sx + 24, y + 66, 11, PAL_BOLD, pal(20));
    int chip_rgb = scaled ? (dark ? 0x3CCB7F : 0x1E9E5A) : (dark ? 0xF5A524 : 0xB86E00);
    const char* chip = scaled ? "Calibrated" : "No scale";
    pal_status_chip(chip, sx + 263 - pal_status_chip_w(chip), y + 62, chip_rgb);
    zemui_set_stroke(pal(19));
    zemui_set_line_width(1.5f);
    zemui_stroke_rounded_rect(sx + 24, y + 94, 18, 18, 3);
    if (scaled) {
        // Keeps a long label from running into the "Change" link.
        zemui_push_clip(sx + 50, y + 86, 159, 32);
        text(sc_label(), sx + 50, y + 92, 17, PAL_BOLD, pal(0));
        zemui_pop_clip();
    } else {
        text("No scale set.", sx + 50, y + 96, 13, PAL_REGULAR, pal(19));
    }
    int lx, lw;
    change_link(&lx, &lw);
    text("Change", sx + lx, y + 96, 12, PAL_BOLD, dark ? 0x7DB2FF : 0x1D4FC4);
    mark("change scale link", "Change", sx + lx, y + 96, lw, 16);
    // The same box tk_pointer tests for the link, moved to screen coordinates; the two must change
    // together.
    g_tk_link_x = sx + lx - 4, g_tk_link_y = y + 94, g_tk_link_w = lw + 8, g_tk_link_h = 20;

    tk_tile(sx, y, 12, 127, "Net area", 0xF5A524, tk_net_text(1), -2);
    tk_tile(sx, y, 147, 128, "Length", 0x14B89A, tk_len_text(1), -4);
    zemui_set_fill(pal(18));
    zemui_fill_rect(sx, y + 211, 287, 1);
    tk_draw_list(sx, y, list_h);

    zemui_set_fill(pal(18));
    zemui_fill_rect(sx, y + foot, 287, 1);
    pal_box(sx + 12, y + foot + 13, 127, 34, 8, g_tk_foot_hover == 1 ? pal(7) : pal(6), pal(18));
    draw_copy_icon(sx + 26, y + foot + 23, pal(0));
    text("Copy all", sx + 46, y + foot + 21, 13, PAL_BOLD, pal(0));
    zemui_set_fill(g_tk_foot_hover == 2 ? pal(22) : pal(21));
    zemui_fill_rounded_rect(sx + 147, y + foot + 13, 128, 34, 8);
    zemui_set_stroke(pal(23));
    zemui_set_line_width(1.5f);
    zemui_draw_line(sx + 165, y + foot + 22, sx + 165, y + foot + 33);
    zemui_draw_line(sx + 161, y + foot + 29, sx + 165, y + foot + 33);
    zemui_draw_line(sx + 169, y + foot + 29, sx + 165, y + foot + 33);
    text("Export CSV", sx + 178, y + foot + 21, 13, PAL_BOLD, pal(23));
    mark("copy all button", "Copy all", sx + 12, y + foot + 13, 127, 34);
    mark("export csv button", "Export CSV", sx + 147, y + foot + 13, 128, 34);
    if (g_copied > 0 && (g_copied_what == -5 || g_copied_what == -6 || g_copied_what == -7))
        draw_tip(feedback_tip(), sx + (g_copied_what == -5 ? 75 : 211), y + foot - 40);
    if (g_copied > 0 && g_copied_what >= 0) {
        // The copied row may have left the list since, for example after a scope change; then no
        // tip is drawn. Drawing it after the list keeps the list's clip from cutting it.
        auto at = std::find(g_tk_order.begin(), g_tk_order.end(), g_copied_what);
        if (at != g_tk_order.end())
            draw_tip("Copied", sx + 258,
                     y + LIST_TOP + tk_row_top((int)(at - g_tk_order.begin())) - g_tk_scroll - 38);
    }
}
