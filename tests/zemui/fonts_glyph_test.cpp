// Glyphs on screen: at 100 % a glyph's cell lands texel for texel on the pixels (crisp text), in
// both faces; vertical text turns the same cell a quarter clockwise.
#include <string>

#include "font_internal.h"
#include "render_gl.h"
#include "render_internal.h"

namespace {

// Horizontal text starts at (X0, Y0); vertical text is centred on x = XV from y = Y0.
const int TW = 64, TH = 48, X0 = 7, XV = 30, Y0 = 5;

// The target as white-on-black text should show it: the glyph's cell copied from the atlas.
std::vector<uint8_t> cell_image(const ZemAtlas* a, int slot, bool vertical) {
    std::vector<uint8_t> img((size_t)TW * TH * 4, 0);
    for (size_t i = 0; i < img.size(); i += 4) img[i + 3] = 255;
    int col = slot % a->columns, row = slot / a->columns;
    for (int y = 0; y < a->cell_h; y++)
        for (int x = 0; x < a->cell_w; x++) {
            uint8_t v = a->pixels[(size_t)(row * a->cell_h + y) * a->width + col * a->cell_w + x];
            // turned clockwise: the glyph's left edge along the top, its bottom along the left side
            int tx = vertical ? XV - a->line_height / 2 + (a->cell_h - 1 - y) : X0 + x;
            int ty = vertical ? Y0 + x : Y0 + y;
            uint8_t* o = &img[((size_t)ty * TW + tx) * 4];
            o[0] = o[1] = o[2] = v;
        }
    return img;
}

TEST(GlyphsOnScreen, CellLandsTexelForTexel) {
    REQUIRE_GL();
    const struct {
        int size, variant, cp;
        bool vertical;
    } cases[] = {{13, 0, 'g', false}, {20, 0, 'R', false}, {20, 1, '&', false}, {14, 2, 'Q', false},
                 {20, 3, '@', false}, {20, 0, 'k', true},  {14, 2, 'y', true}};
    GlTarget t = gl_target_make(TW, TH);
    for (const auto& c : cases) {
        ASSERT_EQ(zemui_build_font_atlas_variant(c.size, c.variant), 0);
        gl_frame_begin(t);
        zemui_set_fill(0xFFFFFF);
        char text[8] = {(char)c.cp, 0};
        if (c.vertical)
            zemui_draw_atlas_text_vertical(text, XV, Y0);
        else
            zemui_draw_atlas_text(text, X0, Y0);
        gl_frame_end();
        const ZemAtlas* a = &g_atlases[g_active_atlas];
        const ZemGlyph& g = a->glyphs[zem_glyph_find(a, c.cp)];
        ASSERT_GE(g.slot, 0);
        EXPECT_GT(g.ink_width, 0);
        EXPECT_LE(g.ink_width, a->cell_w);
        std::string name = "glyph_" + std::to_string(c.size) + "_" + std::to_string(c.variant) + "_" +
                           std::to_string(c.cp) + (c.vertical ? "_v" : "");
        EXPECT_TRUE(gl_images_near(gl_target_read(t), cell_image(a, g.slot, c.vertical), TW, TH, 1, name));
    }
    gl_target_free(&t);
}

}  // namespace
