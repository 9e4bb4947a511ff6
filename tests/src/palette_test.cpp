// The program's painters against a recording stand-in for the platform: sizes that callers lay
// out with, the fonts they leave behind, and the hover fades on a simulated clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app.h"
#include "paint_recorder.h"
#include "palette.h"

namespace {

struct Painters : ::testing::Test {
    void SetUp() override {
        paint_reset();
        Context_init(&ui);
    }
};

struct FixedColours {
    int dark, success, warn, accent_text, soft_alpha, accent;
};

TEST_F(Painters, ThemeColours) {
    const FixedColours cases[] = {{1, 0x3CCB7F, 0xF5A524, 0x7DB2FF, 46, 0x3D8BFF},
                                  {0, 0x1E9E5A, 0xB86E00, 0x1D4FC4, 26, 0x2563EB}};
    for (const FixedColours& t : cases) {
        Context_apply_palette(&ui, t.dark, 0);
        EXPECT_EQ(pal_success(), t.success) << t.dark;
        EXPECT_EQ(pal_warn(), t.warn) << t.dark;
        EXPECT_EQ(pal_accent_text(), t.accent_text) << t.dark;
        EXPECT_EQ(pal_accent_soft_alpha(), t.soft_alpha) << t.dark;
        EXPECT_EQ(pal(COLOR_ACCENT), t.accent) << t.dark;
    }
    EXPECT_EQ(pal(COLOR_COUNT), 0);
}

// An empty key cap keeps the 8-point minimum text width: an 18 by 18 face in a 20-high border.
TEST_F(Painters, KeyCapSizes) {
    struct {
        const char* text;
        int face_w;
    } cases[] = {{"", 18}, {nullptr, 18}, {"K", 18}, {"Ctrl", paint_text_w("Ctrl", 11, 1) + 10}};
    for (auto& t : cases) {
        paint_reset();
        EXPECT_EQ(pal_kbd_w(t.text), t.face_w);
        EXPECT_EQ(pal_kbd(t.text, 100, 50), t.face_w);
        std::vector<PaintCall> boxes = paint_calls('r');
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].h, 20);
        EXPECT_EQ(boxes[0].w, t.face_w + 2);
        EXPECT_EQ(boxes[1].h, 18);
        EXPECT_EQ(boxes[1].w, t.face_w);
        EXPECT_EQ(boxes[1].rgb, pal(COLOR_HOVER_SURFACE));
    }
}

// The measuring half and the drawing half of each painter agree, whatever the fonts.
TEST_F(Painters, DrawnBoxesHaveMeasuredSizes) {
    struct {
        const char* title;
        const char* key;
        const char* line;
    } tips[] = {{"Open", "Ctrl O", ""},
                {"Open", nullptr, "Open a drawing from the disk"},
                {"Length", "L", "Click to start, double-click to end"},
                {"", "", nullptr}};
    for (auto& t : tips) {
        paint_reset();
        int w = pal_tooltip_w(t.title, t.key, t.line), h = pal_tooltip_h(t.line);
        pal_tooltip(10, 20, t.title, t.key, t.line);
        std::vector<PaintCall> boxes = paint_calls('r');
        ASSERT_GE(boxes.size(), 3u);
        EXPECT_EQ(boxes[2].w, w) << t.title;
        EXPECT_EQ(boxes[2].h, h) << t.title;
        EXPECT_EQ(h, t.line && t.line[0] ? 55 : 35);
    }

    paint_reset();
    int chip_w = pal_status_chip("Up to date", 5, 5, 0x3CCB7F);
    EXPECT_EQ(chip_w, pal_status_chip_w("Up to date"));
    EXPECT_EQ(paint_calls('r')[0].w, chip_w);

    paint_reset();
    pal_tag("12 ft 4 in", 200, 100, 0xFF0000);
    PaintCall body = paint_calls('r')[1];
    EXPECT_EQ(body.w, pal_tag_w("12 ft 4 in"));
    EXPECT_EQ(body.h, 22);
    EXPECT_EQ(body.x + body.w / 2, 200);
    EXPECT_EQ(body.y + body.h / 2, 100);
}

// Title, key and line widths in their own fonts: the widest of the two rows, plus the margins.
TEST_F(Painters, TooltipWidth) {
    int title = paint_text_w("Open", 12, 1), key = paint_text_w("Ctrl O", 11, 1);
    int line = paint_text_w("Open a drawing from the disk", 12, 0);
    EXPECT_EQ(pal_tooltip_w("Open", "Ctrl O", ""), title + key + 18 + 22);
    EXPECT_EQ(pal_tooltip_w("Open", "", "Open a drawing from the disk"), line + 22);
    EXPECT_EQ(pal_tooltip_w("Open", nullptr, nullptr), title + 22);
}

TEST_F(Painters, FontsComeBack) {
    pal_tooltip(0, 0, "Title", "K", "line");
    pal_tag("tag", 50, 50, 0);
    pal_status_chip("chip", 0, 0, 0);
    pal_label("label", 0, 0);
    pal_kbd("K", 0, 0);
    EXPECT_EQ(g_paint.font_size, 13);
    EXPECT_EQ(g_paint.font_variant, 0);
    EXPECT_EQ(g_pal_base_size, 0);

    // A caller's own font survives a painter; the reset returns to the font before it.
    pal_font(20, PAL_BOLD);
    pal_tooltip(0, 0, "Title", "K", "line");
    pal_kbd("K", 0, 0);
    EXPECT_EQ(g_paint.font_size, 20);
    EXPECT_EQ(g_paint.font_variant, 1);
    pal_font(16, PAL_REGULAR);
    pal_font_reset();
    EXPECT_EQ(g_paint.font_size, 13);
    EXPECT_EQ(g_paint.font_variant, 0);
    EXPECT_EQ(g_pal_base_size, 0);
}

TEST_F(Painters, WeightsPickFaces) {
    struct {
        int weight, variant;
    } cases[] = {{PAL_REGULAR, 0}, {PAL_BOLD, 1}, {PAL_SEMIBOLD, 1}, {7, 0}};
    for (auto& t : cases) {
        pal_font(11, t.weight);
        EXPECT_EQ(g_paint.font_size, 11);
        EXPECT_EQ(g_paint.font_variant, t.variant) << t.weight;
        pal_font_reset();
    }
}

TEST_F(Painters, SoftShadowSkipsInvisibleLayers) {
    struct {
        int strength, layers;
    } cases[] = {{0, 0}, {12, 6}, {144, 12}};
    for (auto& t : cases) {
        paint_reset();
        pal_soft_shadow(100, 100, 40, 20, 6, 12, 3, t.strength);
        std::vector<PaintCall> layers = paint_calls('r');
        ASSERT_EQ((int)layers.size(), t.layers) << t.strength;
        if (layers.empty()) continue;
        // The innermost layer is one point out, moved down by dy.
        const PaintCall& in = layers.back();
        EXPECT_EQ(in.x, 99);
        EXPECT_EQ(in.y, 102);
        EXPECT_EQ(in.w, 42);
        EXPECT_EQ(in.r, 7);
    }
}

TEST_F(Painters, FloatPanelLayers) {
    pal_float_panel(100, 100, 200, 80, 8);
    std::vector<PaintCall> boxes = paint_calls('r');
    ASSERT_EQ(boxes.size(), 12u);
    // The shadow tightens from 14 points around to 2, and sits 6 points low.
    EXPECT_EQ(boxes[0].x, 86);
    EXPECT_EQ(boxes[0].y, 92);
    EXPECT_EQ(boxes[0].w, 228);
    EXPECT_EQ(boxes[0].h, 108);
    EXPECT_EQ(boxes[9].x, 98);
    EXPECT_EQ(boxes[9].y, 104);
    EXPECT_EQ(boxes[9].w, 204);
    EXPECT_EQ(boxes[10].rgb, pal(COLOR_STRONG_BORDER));
    EXPECT_EQ(boxes[10].x, 99);
    EXPECT_EQ(boxes[10].r, 9);
    EXPECT_EQ(boxes[11].rgb, pal(COLOR_TITLE_BG));
    EXPECT_EQ(boxes[11].w, 200);
}

// ---- hover fades on a simulated clock ----------------------------------------------------------

// Polls a slot every `period` ms from `t` on until it reaches `level`; the time that took.
long long fade_time(int slot, int hovered, int level, long long& t, int period) {
    long long start = t;
    for (int i = 0; i < 1000 && pal_hover_fade_at(slot, hovered, t) != level; i++) t += period;
    return t - start;
}

// The stand-in's 13-point regular face is 6.5 points a character: 40 points hold 6 characters.
TEST_F(Painters, WrapFillsLinesAndKeepsBreaks) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"ab cd ef", {"ab cd", "ef"}},
        {"  ab   cd  ", {"ab cd"}},
        {"abcdefghij", {"abcdef", "ghij"}},    // too wide: broken between characters
        {"ab\n\ncd\n", {"ab", "", "cd", ""}},  // a trailing break opens an empty line
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},  // whole characters
    };
    for (const Case& c : cases) EXPECT_EQ(pal_wrap(c.text, 40), c.lines) << c.text;
}

TEST(HoverFade, PauseMovesOneStep) {
    long long t = 1000;
    EXPECT_EQ(pal_hover_fade_at(0, 1, t), 29);  // never updated: one step
    fade_time(0, 1, 255, t, 16);
    t += 2000;
    EXPECT_EQ(pal_hover_fade_at(0, 0, t), 255 - 29);
    t += 2000;
    EXPECT_EQ(pal_hover_fade_at(0, 1, t), 255);
}

// Fading in starts on the first frame after a pause; fading out is timed from the last hovered
// frame. Steps are whole levels, so a fade ends within a frame of 140 ms.
TEST(HoverFade, FullFadeTakesAbout140MsAtAnyFrameRate) {
    const int periods[] = {4, 8, 16, 33, 50};
    long long t = 10000;
    for (int period : periods) {
        t += 1000;
        fade_time(1, 0, 0, t, 60);  // a known start: empty
        t += 1000;
        long long in = fade_time(1, 1, 255, t, period);
        EXPECT_GE(in, 120) << period;
        EXPECT_LE(in, 170) << period;
        t += period;
        long long out = period + fade_time(1, 0, 0, t, period);
        EXPECT_GE(out, 120) << period;
        EXPECT_LE(out, 170) << period;
    }
}

TEST(HoverFade, SlotsAreIndependentAndBounded) {
    long long t = 50000;
    fade_time(2, 1, 255, t, 16);
    t += 16;
    EXPECT_EQ(pal_hover_fade_at(3, 0, t), 0);
    EXPECT_EQ(pal_hover_fade_at(2, 1, t), 255);
    EXPECT_EQ(pal_hover_fade_at(-1, 1, t), 0);
    EXPECT_EQ(pal_hover_fade_at(PAL_FADE_SLOTS, 1, t), 0);
}

}  // namespace
