// Window chrome and toolbar: resize edges, title bar and window buttons, the toolbar's buttons and
// tooltip, the window's outline ring, and the line icons they draw with.
//
// [SECTION] index: Colours and line icons, Resize edges, Title bar, Toolbar, Tooltip, Ring
#include "chrome.h"

#include <cmath>

#include "app.h"
#include "hud.h"
#include "pageview.h"
#include "palette.h"
#include "tabs.h"
#include "tutorial.h"
#include "update_client.h"
#include "zemui.h"
#include "zemui_draw.h"

std::string g_tip_title, g_tip_sub;
int g_tip_x = 0, g_tip_bottom = 0;
int g_tb_x1 = 0;

static Color slot(int s) { return Context_get_color(&ui, s); }
static Color rgba(int r, int g, int b, int a = 255) { return Color{r, g, b, a}; }
static int imax(int a, int b) { return a > b ? a : b; }

// [SECTION] Colours and line icons ------------------------------------------------------------------

Color chrome_lerp(Color a, Color b, int t) {
    return Color{a.r + (b.r - a.r) * t / 100, a.g + (b.g - a.g) * t / 100, a.b + (b.b - a.b) * t / 100, a.a};
}

Color tbi_alpha(Color c, int alpha) { return Color{c.r, c.g, c.b, alpha}; }

Color tbi_soft(Color c) { return chrome_lerp(c, slot(COLOR_TITLE_BG), 45); }

// The renderer draws one-point lines without coverage at their sides; a second line beside the
// first in a colour halfway to the background reads as a soft two-point stroke.
void tbi_line(int x1, int y1, int x2, int y2, Color c) {
    Context_draw_line_cmd(&ui, x1, y1, x2, y2, c);
    int steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    Color soft = tbi_soft(c);
    if (steep)
        Context_draw_line_cmd(&ui, x1 + 1, y1, x2 + 1, y2, soft);
    else
        Context_draw_line_cmd(&ui, x1, y1 + 1, x2, y2 + 1, soft);
}

// A closed path through n points.
static void tbi_path(const int* xy, int n, int cx, int cy, Color c, int closed) {
    for (int i = 0; i + 1 < n; i++)
        tbi_line(cx + xy[2 * i], cy + xy[2 * i + 1], cx + xy[2 * i + 2], cy + xy[2 * i + 3], c);
    if (closed && n > 2) tbi_line(cx + xy[2 * n - 2], cy + xy[2 * n - 1], cx + xy[0], cy + xy[1], c);
}

// A circle outline of radius r as a 16-sided polygon.
static void tbi_ring(int cx, int cy, int r, Color c) {
    int xy[32];
    for (int i = 0; i < 16; i++) {
        double a = i * 3.14159265358979 / 8;
        xy[2 * i] = (int)std::lround(r * std::cos(a));
        xy[2 * i + 1] = (int)std::lround(r * std::sin(a));
    }
    tbi_path(xy, 16, cx, cy, c, 1);
}

void tbi_box(Rect r, int radius, Color fill, Color outline) {
    Context_draw_rect(&ui, Rect{r.x - 1, r.y - 1, r.w + 2, r.h + 2}, outline, radius + 1);
    Context_draw_rect(&ui, r, fill, radius);
}

void tbi_sep(int x, int y, int h) { Context_draw_rect(&ui, Rect{x, y, 1, h}, slot(COLOR_BORDER), 0); }

void tbi_house(int cx, int cy, Color c) {
    static const int roof[] = {-7, -1, 0, -7, 7, -1};
    static const int body[] = {-5, -2, -5, 6, 5, 6, 5, -2};
    static const int door[] = {-2, 6, -2, 2, 2, 2, 2, 6};
    tbi_path(roof, 3, cx, cy, c, 0);
    tbi_path(body, 4, cx, cy, c, 0);
    tbi_path(door, 4, cx, cy, c, 0);
}

void tbi_folder(int cx, int cy, Color c) {
    static const int outline[] = {-8, -5, -3, -5, -1, -3, 8, -3, 8, 6, -8, 6};
    tbi_path(outline, 6, cx, cy, c, 1);
    tbi_line(cx - 8, cy - 1, cx + 8, cy - 1, c);
}

// A 9 x 12 page whose top-right corner is folded.
void tbi_file(int cx, int cy, Color c) {
    static const int page[] = {-4, -6, 2, -6, 5, -3, 5, 6, -4, 6};
    static const int fold[] = {2, -6, 2, -3, 5, -3};
    tbi_path(page, 5, cx, cy, c, 1);
    tbi_path(fold, 3, cx, cy, c, 0);
}

void tbi_chevron(int cx, int cy, Color c) {
    tbi_line(cx - 2, cy - 4, cx + 2, cy, c);
    tbi_line(cx + 2, cy, cx - 2, cy + 4, c);
}

void tbi_chevron_down(int cx, int cy, Color c) {
    tbi_line(cx - 4, cy - 2, cx, cy + 2, c);
    tbi_line(cx, cy + 2, cx + 4, cy - 2, c);
}

void tbi_help(int cx, int cy, Color c) {
    static const int hook[] = {-3, -2, -2, -4, 2, -4, 3, -2, 0, 1, 0, 2};
    tbi_ring(cx, cy, 8, c);
    tbi_path(hook, 6, cx, cy, c, 0);
    Context_draw_rect(&ui, Rect{cx, cy + 4, 2, 2}, c, 0);
}

void tbi_sun(int cx, int cy, Color c) {
    Context_draw_rect(&ui, Rect{cx - 3, cy - 3, 7, 7}, c, 3);
    static const int rays[8][4] = {{0, -6, 0, -8}, {0, 6, 0, 8},   {-6, 0, -8, 0},   {6, 0, 8, 0},
                                   {4, -4, 6, -6}, {-4, 4, -6, 6}, {-4, -4, -6, -6}, {4, 4, 6, 6}};
    for (const auto& r : rays) tbi_line(cx + r[0], cy + r[1], cx + r[2], cy + r[3], c);
}

// A crescent: a disc with a disc of the background over its upper right.
void tbi_moon(int cx, int cy, Color c, Color background) {
    Context_draw_rect(&ui, Rect{cx - 7, cy - 7, 14, 14}, c, 7);
    Context_draw_rect(&ui, Rect{cx - 3, cy - 10, 14, 14}, background, 7);
}

void tbi_ruler(int cx, int cy, Color c) {
    static const int body[] = {-8, -3, 8, -3, 8, 3, -8, 3};
    tbi_path(body, 4, cx, cy, c, 1);
    for (int k = 0; k < 4; k++) tbi_line(cx - 5 + 3 * k, cy - 3, cx - 5 + 3 * k, cy - (k % 2 ? 1 : 0), c);
}

void tbi_minus(int cx, int cy, Color c) {
    Context_draw_rect(&ui, Rect{cx - 5, cy, 10, 1}, c, 0);
    Context_draw_rect(&ui, Rect{cx - 5, cy + 1, 10, 1}, tbi_alpha(c, 140), 0);
}

void tbi_plus(int cx, int cy, Color c) {
    tbi_minus(cx, cy, c);
    // The upright bar's second stroke goes beside it: below it would only lengthen it.
    Context_draw_rect(&ui, Rect{cx, cy - 5, 1, 11}, c, 0);
    Context_draw_rect(&ui, Rect{cx + 1, cy - 5, 1, 11}, tbi_alpha(c, 140), 0);
}

void tbi_x(int cx, int cy, Color c) {
    tbi_line(cx - 3, cy - 3, cx + 3, cy + 3, c);
    tbi_line(cx - 3, cy + 3, cx + 3, cy - 3, c);
}

// [SECTION] Resize edges ------------------------------------------------------------------------------

int edge_at(int x, int y, int w, int h) {
    if (x < 16 && y < 16) return 5;
    if (y < 16 && x >= w - 16) return 6;
    if (x < 16 && y >= h - 16) return 9;
    if (x >= w - 16 && y >= h - 16) return 10;
    int e = 0;
    if (x < 6) e |= 1;
    if (x >= w - 6) e |= 2;
    if (y <= 5) e |= 4;
    if (y >= h - 6) e |= 8;
    return e;
}

int chrome_right_inset(void) { return g_win_chrome == 1 ? CHROME_BUTTONS_W : 0; }

void build_resize_edges(int w, int h) {
    if (g_win_chrome == 2 || zemui_window_in_live_resize()) return;
    if (ui.mouse_x < -1000) {  // the pointer is outside the window
        zemui_set_cursor(0);
        return;
    }
    zemui_set_cursor(edge_at(ui.mouse_x, ui.mouse_y, w, h));
    if (!(ui.mouse_pressed & MOUSE_LEFT)) return;
    int code = edge_at(zemui_mouse_press_x(), zemui_mouse_press_y(), w, h);
    if (!code) return;
    zemui_window_begin_resize(code);
    // Taken even when the platform refuses the resize: a press on the frame is never a click on
    // what lies under it (the page area reaches the bottom edge).
    ui.mouse_pressed &= ~MOUSE_LEFT;
    zemui_mouse_consume_press(ZEMUI_BTN_LEFT);
}

// [SECTION] Title bar ---------------------------------------------------------------------------------

// A chrome control: its node, its hit box and whether a left press landed on it this frame.
static int chrome_control(Lid lid, Rect r, int* hovered) {
    int seq = Context_node_begin(&ui, lid);
    Context_update_control(&ui, seq, r, 0);
    *hovered = ui.hover == seq;
    return seq;
}

static int chrome_pressed(int seq) {
    if (!(ui.mouse_pressed & MOUSE_LEFT) || ui.focus != seq) return 0;
    ui.mouse_pressed &= ~MOUSE_LEFT;
    return 1;
}

// The title strip's node: a press that no control built over it took moves the window.
static int g_drag_seq = 0;

static void chrome_drag_step(void) {
    if (chrome_pressed(g_drag_seq) && !zemui_consume_tb_doubleclick()) zemui_window_perform_drag();
}

// Three circles at the left, in the order and colours people know from that layout.
static void window_buttons_left(void) {
    static const char* names[3] = {"Close", "Minimize", "Zoom"};
    static const Color colours[3] = {{255, 95, 87, 255}, {254, 188, 46, 255}, {40, 200, 64, 255}};
    Lid base = HUD_UID(HUD_TAG_CHROME);
    for (int i = 0; i < 3; i++) {
        Rect r{16 + 20 * i, 14, 12, 12};
        int hov;
        int seq = chrome_control(base + i, r, &hov);
        Context_draw_rect(&ui, r, colours[i], 6);
        Context_auto_record(&ui, AUTO_BUTTON, seq, r, names[i], 0, 0);
        if (!chrome_pressed(seq)) continue;
        if (i == 0) zemui_window_close();
        if (i == 1) zemui_window_minimize();
        if (i == 2) zemui_window_toggle_zoom();
    }
}

static void window_glyph(int i, int cx, int cy, Color c) {
    if (i == 0) {
        Context_draw_line_cmd(&ui, cx - 5, cy, cx + 5, cy, c);
    } else if (i == 1 && zemui_window_is_zoomed()) {
        // Restore: the front window and the edges of the one behind it, up and to the right.
        int front[] = {-5, -3, 3, -3, 3, 5, -5, 5};
        int back[] = {-3, -3, -3, -5, 5, -5, 5, 3, 3, 3};
        for (int k = 0; k < 4; k++)
            Context_draw_line_cmd(&ui, cx + front[2 * k], cy + front[2 * k + 1], cx + front[(2 * k + 2) % 8],
                                  cy + front[(2 * k + 3) % 8], c);
        for (int k = 0; k < 4; k++)
            Context_draw_line_cmd(&ui, cx + back[2 * k], cy + back[2 * k + 1], cx + back[2 * k + 2],
                                  cy + back[2 * k + 3], c);
    } else if (i == 1) {
        Context_draw_line_cmd(&ui, cx - 5, cy - 5, cx + 5, cy - 5, c);
        Context_draw_line_cmd(&ui, cx + 5, cy - 5, cx + 5, cy + 5, c);
        Context_draw_line_cmd(&ui, cx + 5, cy + 5, cx - 5, cy + 5, c);
        Context_draw_line_cmd(&ui, cx - 5, cy + 5, cx - 5, cy - 5, c);
    } else {
        Context_draw_line_cmd(&ui, cx - 5, cy - 5, cx + 5, cy + 5, c);
        Context_draw_line_cmd(&ui, cx - 5, cy + 5, cx + 5, cy - 5, c);
    }
}

// Minimise, maximise / restore and close at the right, as tall as three quarters of the strip.
static void window_buttons_right(int w) {
    static const char* names[3] = {"Minimize", "Maximize", "Close"};
    const int bw = CHROME_BUTTONS_W / 3, bh = TITLEBAR_H * 3 / 4;
    Lid base = HUD_UID(HUD_TAG_CHROME);
    Color bg = slot(COLOR_TITLE_BG);
    Color hover_bg = g_dark ? chrome_lerp(bg, rgba(255, 255, 255), 14) : chrome_lerp(bg, rgba(0, 0, 0), 8);
    for (int i = 0; i < 3; i++) {
        Rect r{w - CHROME_BUTTONS_W + bw * i, 0, bw, bh};
        int hov;
        int seq = chrome_control(base + i, r, &hov);
        Color glyph = slot(COLOR_TEXT);
        if (hov && i == 2) {
            // Only the top-right corner follows the window's rounding.
            Color red = rgba(196, 43, 28);
            Context_draw_rect(&ui, r, red, RADIUS_WINDOW);
            Context_draw_rect(&ui, Rect{r.x, r.y, r.w - RADIUS_WINDOW, r.h}, red, 0);
            Context_draw_rect(&ui, Rect{r.x, r.y + RADIUS_WINDOW, r.w, r.h - RADIUS_WINDOW}, red, 0);
            glyph = rgba(255, 255, 255);
        } else if (hov) {
            Context_draw_rect(&ui, r, hover_bg, 0);
        }
        window_glyph(i, r.x + bw / 2, TITLEBAR_H * 3 / 8, glyph);
        Context_auto_record(&ui, AUTO_BUTTON, seq, r, names[i], 0, 0);
        if (!chrome_pressed(seq)) continue;
        if (i == 0) zemui_window_minimize();
        if (i == 1) zemui_window_toggle_zoom();
        if (i == 2) zemui_window_close();
    }
}

void build_titlebar(int w) {
    Color bg = slot(COLOR_TITLE_BG);
    Context_draw_rect(&ui, Rect{0, 0, w, TITLEBAR_H}, bg, RADIUS_WINDOW);
    Context_draw_rect(&ui, Rect{0, TITLEBAR_H - RADIUS_WINDOW, w, RADIUS_WINDOW}, bg, 0);
    Context_draw_rect(&ui, Rect{0, TITLEBAR_H - 1, w, 1}, slot(COLOR_BORDER), 0);
    // The whole strip moves the window; the buttons and tabs built after it take the hover and the
    // press where they lie, because the later control wins. The strip acts on the press only once
    // they all have been built (chrome_drag_step).
    int hov;
    g_drag_seq = chrome_control(HUD_UID(HUD_TAG_CHROME), Rect{0, 0, w, TITLEBAR_H}, &hov);
    zemui_set_drag_handle();
    if (g_win_chrome == 0) window_buttons_left();
    if (g_win_chrome == 1) window_buttons_right(w);
}

// [SECTION] Toolbar -----------------------------------------------------------------------------------

static int tbar_r(int w) { return g_win_chrome == 2 ? w - 44 : w - chrome_right_inset() - TBAR_RIGHT_INSET; }

int tbar_help_x(int w) { return tbar_r(w); }
int tbar_theme_x(int w) { return tbar_r(w) - 36; }
int tbar_right_x(int w) { return g_upd_state != 0 ? g_upd_x : tbar_r(w); }

// A text's width in a font, leaving the current font as it was.
static int text_w(const char* text, int size, int weight) {
    pal_font(size, weight);
    int tw = pal_tw(text);
    pal_font_reset();
    return tw;
}

static int text_h(int size, int weight) {
    pal_font(size, weight);
    int th = pal_th();
    pal_font_reset();
    return th;
}

int tb_button(int kind, int x, int y) {
    Rect r{x, y, 32, 32};
    int hov;
    int seq = chrome_control(HUD_UID(HUD_TAG_CHROME) + kind, r, &hov);
    if (kind >= 0 && kind < 9) g_hl_x[kind] = x, g_hl_w[kind] = 32;
    const char *title = "", *line = "", *name = "";
    if (kind == TB_HOME) title = "Home", line = "Shortcut: H", name = "Home";
    if (kind == TB_HELP) title = "Tutorial and shortcuts", line = "Shortcut: ?", name = "Help";
    if (kind == TB_THEME) {
        title = g_dark ? "Light theme" : "Dark theme";
        line = "Switch between light and dark";
        name = "Theme";
    }
    Color back = slot(COLOR_TITLE_BG), icon = slot(COLOR_TEXT_SECONDARY);
    if (hov) {
        back = slot(COLOR_HOVER_SURFACE);
        icon = slot(COLOR_TEXT);
        Context_draw_rect(&ui, r, back, 8);
        zemui_set_cursor(16);
        g_tip_title = title;
        g_tip_sub = line;
        g_tip_x = x + 16;
        g_tip_bottom = y + 32;
    }
    int cx = x + 16, cy = y + 16;
    if (kind == TB_HOME) tbi_house(cx, cy, icon);
    if (kind == TB_HELP) tbi_help(cx, cy, icon);
    if (kind == TB_THEME && g_dark) tbi_sun(cx, cy, icon);
    if (kind == TB_THEME && !g_dark) tbi_moon(cx, cy, icon, back);
    Context_auto_record(&ui, AUTO_BUTTON, seq, r, name, 0, 0);
    if (!chrome_pressed(seq)) return 0;
    if (kind == TB_HOME) PdfView_close(&pv);
    if (kind == TB_HELP) {
        if (tut_running())
            tut_finish();
        else
            tut_start();
    }
    if (kind == TB_THEME) App_toggle_dark(&g_core);
    return 1;
}

// The product mark and name, in place of the home button and tabs on the home screen.
static int toolbar_mark(int left) {
    Context_draw_rect(&ui, Rect{left, (TITLEBAR_H - 24) / 2, 24, 24}, slot(COLOR_ACCENT), 6);
    tbi_ruler(left + 12, TITLEBAR_H / 2, rgba(255, 255, 255));
    int x = 42 + (g_win_chrome == 0 ? 72 : 0);
    int nw = text_w("Vemora", 13, PAL_BOLD);
    Context_draw_text_cmd_weighted_pw(&ui, "Vemora", Vec2{x, (TITLEBAR_H - text_h(13, PAL_BOLD)) / 2},
                                      slot(COLOR_TEXT), 13, PAL_BOLD, nw);
    return x + nw;
}

void build_toolbar(int w) {
    int y = (TITLEBAR_H - 32) / 2;
    int left = g_win_chrome ? 12 : 84;
    int end;
    if (tabs_doc_open()) {
        tb_button(TB_HOME, left, y);
        Context_draw_rect(&ui, Rect{left + 38, (TITLEBAR_H - 18) / 2, 1, 18}, slot(COLOR_STRONG_BORDER), 0);
        end = left + 39;
        // The home button may just have closed the document: the strip then waits for the next one.
        if (tabs_doc_open()) end = build_tabs(left + 49, tbar_right_x(w) - 36 - 12);
    } else {
        end = toolbar_mark(left);
    }
    g_tb_x1 = end + 4;
    tb_button(TB_THEME, tbar_theme_x(w), y);
    tb_button(TB_HELP, tbar_help_x(w), y);
    chrome_drag_step();
}

// [SECTION] Tooltip -----------------------------------------------------------------------------------

void tb_tip_clear(void) {
    g_tip_title.clear();
    g_tip_sub.clear();
}

// The tooltip placed this frame: its box and texts (g_tip_box_w 0 = none).
static int g_tip_box_x, g_tip_box_y, g_tip_box_w, g_tip_box_h;
static std::string g_tip_shown_title, g_tip_shown_sub;

void tb_tip_draw(int w) {
    g_tip_box_w = 0;
    if (g_tip_title.empty()) return;
    int tw = text_w(g_tip_title.c_str(), 12, PAL_BOLD), sw = text_w(g_tip_sub.c_str(), 12, PAL_REGULAR);
    int width = imax(tw, sw) + 20;
    int x = imax(g_tip_x - width / 2, 8);
    if (x + width > w - 8) x = w - 8 - width;
    g_tip_box_x = x;
    g_tip_box_y = g_tip_bottom + 10;
    g_tip_box_w = width;
    g_tip_box_h = g_tip_sub.empty() ? 30 : 50;
    g_tip_shown_title = g_tip_title;
    g_tip_shown_sub = g_tip_sub;
}

void tb_tip_paint(void) {
    if (g_tip_box_w <= 0) return;
    int x = g_tip_box_x, top = g_tip_box_y, w = g_tip_box_w, h = g_tip_box_h;
    zemui_set_fill_alpha(0x000000, 60);
    zemui_fill_rounded_rect(x, top + 4, w, h, 8);
    zemui_set_fill(0x2A2E35);
    zemui_fill_rounded_rect(x - 1, top - 1, w + 2, h + 2, 9);
    zemui_set_fill(0x0A0B0D);
    zemui_fill_rounded_rect(x, top, w, h, 8);
    pal_font(12, PAL_BOLD);
    zemui_set_fill(0xFFFFFF);
    zemui_draw_atlas_text(g_tip_shown_title.c_str(), x + 10, top + 8);
    if (!g_tip_shown_sub.empty()) {
        pal_font(12, PAL_REGULAR);
        zemui_set_fill(0xA9B0BA);
        zemui_draw_atlas_text(g_tip_shown_sub.c_str(), x + 10, top + 29);
    }
    pal_font_reset();
}

// [SECTION] Ring --------------------------------------------------------------------------------------

void draw_window_ring(void) {
    if (g_win_chrome != 1) return;
    Color c = slot(COLOR_WINDOW_BG);
    zemui_set_stroke((c.r * 3 / 4) << 16 | (c.g * 3 / 4) << 8 | (c.b * 3 / 4));
    zemui_set_line_width(2);
    zemui_stroke_rounded_rect(0, 0, zemui_view_width(), zemui_view_height(), RADIUS_WINDOW);
    zemui_set_line_width(1);
}
