// Packed theme colours and the painters that draw with them straight through the platform.
#include "palette.h"

#include "app.h"
#include "zemui.h"
#include "zemui_draw.h"

int g_pal_base_size = 0, g_pal_base_weight = 0;
int g_hv_lvl[PAL_FADE_SLOTS];
long long g_hv_t[PAL_FADE_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1};

static const int WHITE = 0xFFFFFF;

// ---- colours -------------------------------------------------------------------------------------

int pal(int slot) {
    Color c = Context_get_color(&ui, slot);
    return (c.r << 16) | (c.g << 8) | c.b;
}

int pal_success(void) { return ui.dark ? 0x3CCB7F : 0x1E9E5A; }
int pal_warn(void) { return ui.dark ? 0xF5A524 : 0xB86E00; }
int pal_accent_text(void) { return ui.dark ? 0x7DB2FF : 0x1D4FC4; }
int pal_accent_soft_alpha(void) { return ui.dark ? 46 : 26; }

// ---- fonts ---------------------------------------------------------------------------------------

// The platform's face for a weight: there is no semibold face, and bold is the nearer of the two.
static int pal_variant(int weight) { return weight == PAL_BOLD || weight == PAL_SEMIBOLD ? 1 : 0; }

static void pal_select(int size, int variant) {
    if (!zemui_select_font(size, variant)) zemui_build_font_atlas_variant(size, variant);
}

void pal_font(int size, int weight) {
    if (g_pal_base_size == 0) {
        g_pal_base_size = zemui_active_font_size();
        g_pal_base_weight = zemui_active_font_weight();
    }
    pal_select(size, pal_variant(weight));
}

void pal_font_reset(void) {
    // The base atlas may have been recycled for a painter's size, hence select-or-build.
    if (g_pal_base_size > 0) pal_select(g_pal_base_size, g_pal_base_weight);
    g_pal_base_size = 0;
    g_pal_base_weight = 0;
}

int pal_tw(const char* text) { return text && text[0] ? zemui_atlas_text_width(text) : 0; }
int pal_th(void) { return zemui_atlas_line_height(); }

int pal_text(const char* text, int x, int y, int size, int weight, int rgb) {
    pal_font(size, weight);
    zemui_set_fill(rgb);
    zemui_draw_atlas_text(text ? text : "", x, y);
    int w = pal_tw(text);
    pal_font_reset();
    return w;
}

int pal_text_w(const char* text, int size, int weight) {
    pal_font(size, weight);
    int w = pal_tw(text);
    pal_font_reset();
    return w;
}

int pal_line_h(int size, int weight) {
    pal_font(size, weight);
    int h = pal_th();
    pal_font_reset();
    return h;
}

static int pal_has(const char* text) { return text && text[0]; }

// Painters switch fonts with these rather than pal_font: they put back the exact font that was
// active when they were called, so a caller that chose its own font with pal_font keeps it.
struct PalFont {
    int size, variant;
};

static PalFont pal_font_save(void) { return PalFont{zemui_active_font_size(), zemui_active_font_weight()}; }
static void pal_font_use(int size, int weight) { pal_select(size, pal_variant(weight)); }
static void pal_font_restore(PalFont f) {
    if (f.size > 0) pal_select(f.size, f.variant);
}

// Width of a text in a font, leaving the current font as it was.
static int pal_measure(const char* text, int size, int weight) {
    if (!pal_has(text)) return 0;
    PalFont saved = pal_font_save();
    pal_font_use(size, weight);
    int w = pal_tw(text);
    pal_font_restore(saved);
    return w;
}

static void pal_fill(int rgb, int alpha, int x, int y, int w, int h, int r) {
    zemui_set_fill_alpha(rgb, alpha);
    zemui_fill_rounded_rect(x, y, w, h, r);
}

static void pal_text(const char* text, int x, int y, int rgb, int alpha) {
    zemui_set_fill_alpha(rgb, alpha);
    zemui_draw_atlas_text(text, x, y);
}

// ---- painters ------------------------------------------------------------------------------------

void pal_soft_shadow(int x, int y, int w, int h, int r, int spread, int dy, int strength) {
    // Outer layers are wide and faint, inner ones tight and darker: a blur without a blur pass.
    for (int n = 0; n < 12; n++) {
        int a = strength * (2 * n + 1) / 144;
        if (a < 1) continue;
        int m = spread - n * spread / 12;
        pal_fill(0, a, x - m, y + dy - m, w + 2 * m, h + 2 * m, r + m);
    }
}

void pal_float_panel(int x, int y, int w, int h, int r) {
    // Layers tighten from 14 to 2 points around the panel and sit 6 points low: light from above.
    for (int k = 0; k < 10; k++) {
        int g = (32 + 16 * k) / 12;
        pal_fill(0, (225 + 90 * k) / 144, x + g - 16, y + g - 10, w - 2 * g + 32, h - 2 * g + 32, r - g + 16);
    }
    pal_fill(pal(COLOR_STRONG_BORDER), 255, x - 1, y - 1, w + 2, h + 2, r + 1);
    pal_fill(pal(COLOR_TITLE_BG), 255, x, y, w, h, r);
}

void pal_box(int x, int y, int w, int h, int r, int fill_rgb, int border_rgb) {
    pal_fill(border_rgb, 255, x - 1, y - 1, w + 2, h + 2, r + 1);
    pal_fill(fill_rgb, 255, x, y, w, h, r);
}

void pal_card(int x, int y, int w, int h, int r) {
    pal_box(x, y, w, h, r, pal(COLOR_RAISED), pal(COLOR_BORDER));
}

int pal_tooltip_w(const char* title, const char* key, const char* line) {
    int first = pal_measure(title, 12, PAL_BOLD);
    if (pal_has(key)) first += pal_measure(key, 11, PAL_SEMIBOLD) + 18;
    int second = pal_measure(line, 12, PAL_REGULAR);
    return (first > second ? first : second) + 22;
}

int pal_tooltip_h(const char* line) { return pal_has(line) ? 55 : 35; }

void pal_tooltip(int x, int y, const char* title, const char* key, const char* line) {
    int w = pal_tooltip_w(title, key, line), h = pal_tooltip_h(line);
    pal_fill(0, 60, x, y + 4, w, h, 8);
    pal_fill(WHITE, 36, x - 1, y - 1, w + 2, h + 2, 9);
    pal_fill(0x0A0B0D, 255, x, y, w, h, 8);
    // Title and key chip share the 16-point band below y + 9.
    PalFont saved = pal_font_save();
    pal_font_use(12, PAL_BOLD);
    int title_w = pal_tw(title);
    pal_text(title, x + 11, y + 9 + (16 - pal_th()) / 2, WHITE, 255);
    if (pal_has(key)) {
        pal_font_use(11, PAL_SEMIBOLD);
        int kx = x + 11 + title_w + 8, key_w = pal_tw(key);
        pal_fill(WHITE, 31, kx, y + 9, key_w + 10, 16, 4);
        pal_text(key, kx + 5, y + 9 + (16 - pal_th()) / 2, WHITE, 204);
    }
    if (pal_has(line)) {
        pal_font_use(12, PAL_REGULAR);
        pal_text(line, x + 11, y + 29, WHITE, 166);
    }
    pal_font_restore(saved);
}

// Width of a key cap's text: never below 8, so an empty cap is still a cap.
static int pal_kbd_text_w(const char* text) {
    int d = pal_measure(text, 11, PAL_BOLD);
    return d < 8 ? 8 : d;
}

int pal_kbd_w(const char* text) { return pal_kbd_text_w(text) + 10; }

int pal_kbd(const char* text, int x, int y) {
    int d = pal_kbd_text_w(text);
    pal_fill(pal(COLOR_STRONG_BORDER), 255, x - 1, y - 1, d + 12, 20, 5);
    pal_fill(pal(COLOR_HOVER_SURFACE), 255, x, y, d + 10, 18, 4);
    if (pal_has(text)) {
        PalFont saved = pal_font_save();
        pal_font_use(11, PAL_BOLD);
        pal_text(text, x + (d + 10 - pal_tw(text)) / 2, y + (18 - pal_th()) / 2, pal(COLOR_TEXT_SECONDARY),
                 255);
        pal_font_restore(saved);
    }
    return d + 10;
}

int pal_tag_w(const char* text) { return pal_measure(text, 12, PAL_SEMIBOLD) + 28; }

void pal_tag(const char* text, int cx, int cy, int dot_rgb) {
    int w = pal_tag_w(text), left = cx - w / 2, top = cy - 11;
    pal_fill(0, 45, left, top + 2, w, 22, 11);
    pal_fill(0x15181C, 240, left, top, w, 22, 11);
    zemui_set_fill_alpha(dot_rgb, 255);
    zemui_fill_ellipse(left + 7, cy - 3, 7, 7);
    if (pal_has(text)) {
        PalFont saved = pal_font_save();
        pal_font_use(12, PAL_SEMIBOLD);
        pal_text(text, left + 20, cy - pal_th() / 2, WHITE, 255);
        pal_font_restore(saved);
    }
}

int pal_status_chip_w(const char* text) { return pal_measure(text, 11, PAL_BOLD) + 26; }

int pal_status_chip(const char* text, int x, int y, int rgb) {
    int w = pal_status_chip_w(text);
    pal_fill(rgb, 38, x, y, w, 20, 10);
    zemui_set_fill_alpha(rgb, 255);
    zemui_fill_ellipse(x + 8, y + 7, 6, 6);
    if (pal_has(text)) {
        PalFont saved = pal_font_save();
        pal_font_use(11, PAL_BOLD);
        pal_text(text, x + 18, y + (20 - pal_th()) / 2, rgb, 255);
        pal_font_restore(saved);
    }
    return w;
}

void pal_label(const char* text, int x, int y) {
    if (!pal_has(text)) return;
    PalFont saved = pal_font_save();
    pal_font_use(11, PAL_BOLD);
    pal_text(text, x, y, pal(COLOR_TEXT_MUTED), 255);
    pal_font_restore(saved);
}

// ---- hover fades ---------------------------------------------------------------------------------

int pal_hover_fade_at(int slot, int hovered, long long now_ms) {
    if (slot < 0 || slot >= PAL_FADE_SLOTS) return 0;
    long long since = now_ms - g_hv_t[slot];
    // After a pause the elapsed time says nothing about the frame rate: take one frame's step, so a
    // control hovered on the first frame after idling fades in instead of jumping.
    int step = g_hv_t[slot] < 0 || since > 50 || since < 0 ? 29 : (int)(since * 255 / 140);
    int level = g_hv_lvl[slot] + (hovered ? step : -step);
    g_hv_lvl[slot] = level < 0 ? 0 : level > 255 ? 255 : level;
    g_hv_t[slot] = now_ms;
    return g_hv_lvl[slot];
}

int pal_hover_fade(int slot, int hovered) { return pal_hover_fade_at(slot, hovered, zemui_now_us() / 1000); }
