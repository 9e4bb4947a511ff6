// The recording stand-in for the platform's drawing operations (see platform_fake.h).
#include "platform_fake.h"

#include <cstdio>
#include <cstring>

#include "zemui_draw.h"

// Turns drawing calls into lines of text and answers the font queries with fixed sizes, so a test
// can compare what was drawn as strings. Each recording operation appends one line to
// g_fake_calls, in call order, and fake_calls picks lines out by how they start. The list is
// shared by the whole program and grows until someone clears it, as TestUi does when it is built
// and before it renders.
std::vector<std::string> g_fake_calls;
// The last font selected outlives a test, since clearing the recorded calls does not reset it.
static int g_font_size = 13, g_font_weight = 0;

std::vector<std::string> fake_calls(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& s : g_fake_calls)
        if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
    return out;
}

// Formats may use fewer than four values; snprintf ignores the rest.
static void record(const char* fmt, int a, int b, int c, int d) {
    char line[128];
    snprintf(line, sizeof line, fmt, a, b, c, d);
    g_fake_calls.push_back(line);
}

void zemui_set_fill(int rgb) { record("fill 0x%06x", rgb, 0, 0, 0); }
void zemui_set_fill_alpha(int rgb, int a) { record("fill 0x%06x %d", rgb, a, 0, 0); }
void zemui_set_stroke(int rgb) { record("stroke 0x%06x", rgb, 0, 0, 0); }
void zemui_set_line_width(float w) { record("width %d", (int)w, 0, 0, 0); }
void zemui_fill_rect(int x, int y, int w, int h) { record("rect %d %d %d %d", x, y, w, h); }
void zemui_fill_rounded_rect(int x, int y, int w, int h, int r) {
    record("round %d %d %d %d", x, y, w, h);
    g_fake_calls.back() += " r" + std::to_string(r);
}
void zemui_draw_line(int x0, int y0, int x1, int y1) { record("line %d %d %d %d", x0, y0, x1, y1); }
int zemui_draw_icon(int icon, int x, int y, int w, int h) {
    (void)icon, (void)x, (void)y, (void)w, (void)h;
    // 0 reports that no icon was drawn, and no line is recorded.
    return 0;
}
void zemui_push_clip(int x, int y, int w, int h) { record("clip %d %d %d %d", x, y, w, h); }
void zemui_pop_clip(void) { g_fake_calls.push_back("unclip"); }
void zemui_grid_emit(int id) { record("grid %d", id, 0, 0, 0); }
void zemui_draw_image(int slot, int x, int y, int w, int h) {
    record("image %d %d %d %d", x, y, w, h);
    g_fake_calls.back() += " #" + std::to_string(slot);
}
int zemui_select_font(int size, int variant) {
    g_font_size = size, g_font_weight = variant;
    record("font %d %d", size, variant, 0, 0);
    return 1;
}
int zemui_active_font_size(void) { return g_font_size; }
int zemui_active_font_weight(void) { return g_font_weight; }
// Width counts bytes, not characters: é counts as two and gives 12.
int zemui_atlas_text_width(const char* text) { return FAKE_CHAR_W * (int)strlen(text); }
int zemui_atlas_line_height(void) { return FAKE_LINE_H; }
void zemui_draw_atlas_text(const char* text, int x, int y) {
    record("text %d %d", x, y, 0, 0);
    // The text is appended apart from the format, so a percent sign stays as it is and the
    // 128-byte line cannot cut it.
    g_fake_calls.back() += std::string(" ") + text;
}
void zemui_draw_atlas_text_vertical(const char* text, int x, int y) {
    record("vtext %d %d", x, y, 0, 0);
    g_fake_calls.back() += std::string(" ") + text;
}
