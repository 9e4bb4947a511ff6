// Records the platform drawing and font calls the painters and the overlay make.
#include "paint_recorder.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "zemui.h"
#include "zemui_draw.h"

// Keeps a list of the shapes and texts drawn, so tests can check what was painted without a
// window. The colour setters store the current fill and stroke, and each drawing call copies the
// matching one into its entry together with the active font. Fonts and images are simulated with
// small lists that decide whether a selection or a load succeeds. paint_reset starts a new
// recording but leaves the current colours alone, so painters must set them before drawing.
PaintRecorder g_paint;
static int g_fill_rgb, g_fill_alpha, g_stroke_rgb, g_stroke_alpha;

void paint_reset(void) {
    g_paint.calls.clear();
    g_paint.images.clear();
    // Atlases are keyed as size * 4 + variant, so this entry (52) is size 13, variant 0, which can
    // be selected without being built. Keys are distinct only for variants 0 to 3: size 13 with
    // variant 4 would equal size 14 with variant 0.
    g_paint.atlases = {13 * 4};
    g_paint.font_size = 13;
    g_paint.font_variant = 0;
    g_paint.hud_visible = 0;
    g_paint.view_w = 1280;
    g_paint.view_h = 800;
}

// Counts bytes, not characters, and multiplies before halving: "abc" at size 13, variant 0 is 3 *
// 13 / 2 = 19. Null text has width 0.
int paint_text_w(const char* text, int size, int variant) {
    return text ? (int)strlen(text) * (size + variant) / 2 : 0;
}

std::vector<PaintCall> paint_calls(char op) {
    std::vector<PaintCall> out;
    for (const PaintCall& c : g_paint.calls)
        if (c.op == op) out.push_back(c);
    return out;
}

// The font is copied at the time of the call, so a later font change does not alter earlier
// entries.
static void record(char op, int rgb, int alpha, int x, int y, int w, int h, int r, const char* text = "") {
    g_paint.calls.push_back(
        PaintCall{op, rgb, alpha, x, y, w, h, r, text ? text : "", g_paint.font_size, g_paint.font_variant});
}

extern "C" {
void zemui_set_fill_alpha(int rgb, int a) { g_fill_rgb = rgb, g_fill_alpha = a; }
void zemui_set_stroke_alpha(int rgb, int a) { g_stroke_rgb = rgb, g_stroke_alpha = a; }
void zemui_set_line_width(float) {}
void zemui_set_fill(int rgb) { g_fill_rgb = rgb, g_fill_alpha = 255; }
void zemui_fill_rect(int x, int y, int w, int h) { record('f', g_fill_rgb, g_fill_alpha, x, y, w, h, 0); }
void zemui_fill_rounded_rect(int x, int y, int w, int h, int r) {
    record('r', g_fill_rgb, g_fill_alpha, x, y, w, h, r);
}
void zemui_fill_ellipse(int x, int y, int w, int h) { record('e', g_fill_rgb, g_fill_alpha, x, y, w, h, 0); }
void zemui_stroke_rect(int x, int y, int w, int h) {
    record('s', g_stroke_rgb, g_stroke_alpha, x, y, w, h, 0);
}
void zemui_set_stroke(int rgb) { g_stroke_rgb = rgb, g_stroke_alpha = 255; }
void zemui_draw_line(int x0, int y0, int x1, int y1) {
    // For a line, the w and h fields hold the end point, not a size.
    record('l', g_stroke_rgb, g_stroke_alpha, x0, y0, x1, y1, 0);
}
void zemui_stroke_ellipse(int x, int y, int w, int h) {
    record('o', g_stroke_rgb, g_stroke_alpha, x, y, w, h, 0);
}
void zemui_stroke_rounded_rect(int x, int y, int w, int h, int r) {
    record('q', g_stroke_rgb, g_stroke_alpha, x, y, w, h, r);
}
void zemui_push_clip(int, int, int, int) {}
// No retained layers here: everything is drawn, and recorded, directly.
int zemui_layer_begin(int, int, int) { return -1; }
int zemui_atlas_scale(void) { return 1; }
void zemui_layer_end(void) {}
void zemui_layer_draw(int, int, int) {}
void zemui_layer_draw_sized(int, int, int, int, int) {}
void zemui_layer_draw_outside(int, int, int, int, int, const int*) {}
void zemui_pop_clip(void) {}
void zemui_draw_atlas_text(const char* text, int x, int y) {
    record('t', g_fill_rgb, g_fill_alpha, x, y, 0, 0, 0, text);
}

int zemui_build_font_atlas_variant(int size, int variant) {
    // Success is 0 here but 1 in zemui_select_font. A refused size leaves the active font as it
    // was.
    if (size <= 0) return 1;
    g_paint.atlases.push_back(size * 4 + variant);
    g_paint.font_size = size;
    g_paint.font_variant = variant;
    return 0;
}
int zemui_select_font(int size, int variant) {
    const std::vector<int>& a = g_paint.atlases;
    // A font that was not built leaves the active one in place, so following texts are still
    // measured and recorded with it.
    if (std::find(a.begin(), a.end(), size * 4 + variant) == a.end()) return 0;
    g_paint.font_size = size;
    g_paint.font_variant = variant;
    return 1;
}
int zemui_active_font_size(void) { return g_paint.font_size; }
int zemui_active_font_weight(void) { return g_paint.font_variant; }
int zemui_atlas_text_width(const char* text) {
    return paint_text_w(text, g_paint.font_size, g_paint.font_variant);
}
int zemui_atlas_line_height(void) { return g_paint.font_size + 4; }

int zemui_load_image(const char* path) {
    std::string p(path ? path : "");
    // "a/plan.png" is looked up as "a/plan.ppm"; other names are used unchanged.
    if (p.size() > 4 && p.compare(p.size() - 4, 4, ".png") == 0) p.replace(p.size() - 4, 4, ".ppm");
    // Checked before the list, so a file that has since gone gives -1 even if it already holds a
    // slot.
    if (access(p.c_str(), R_OK) != 0) return -1;
    std::vector<std::string>& seen = g_paint.images;
    auto it = std::find(seen.begin(), seen.end(), p);
    // A slot is the index in order of first load, so loading the same path again returns the same
    // number until paint_reset empties the list.
    if (it != seen.end()) return (int)(it - seen.begin());
    seen.push_back(p);
    return (int)seen.size() - 1;
}
int zemui_image_width(int slot) { return slot >= 0 && slot < (int)g_paint.images.size() ? 362 : 0; }
int zemui_image_height(int slot) { return slot >= 0 && slot < (int)g_paint.images.size() ? 512 : 0; }
int zemui_hud_visible(void) { return g_paint.hud_visible; }
int zemui_hud_reset_edge(void) { return 0; }
int zemui_view_width(void) { return g_paint.view_w; }
int zemui_view_height(void) { return g_paint.view_h; }
uint64_t zemui_rss_bytes(void) { return 64u << 20; }
}
