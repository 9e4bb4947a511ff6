// Retained layers: shapes drawn into a layer and put on the target at an offset look as they do
// drawn there directly, the layer keeps to the clip it is put under, and misuse draws nothing.
#include "render_gl.h"
#include "render_internal.h"

namespace {

const int W = 96, H = 64;

// Translucent and opaque shapes of every kind, with nothing symmetric, at (ox, oy).
void scene(int ox, int oy) {
    zemui_set_fill_alpha(0xF5A524, 46);
    zemui_fill_rect(ox + 4, oy + 6, 50, 30);
    zemui_set_fill_alpha(0xF2557A, 120);
    zemui_fill_rounded_rect(ox + 30, oy + 20, 40, 24, 8);
    zemui_set_fill(0x14B89A);
    zemui_fill_ellipse(ox + 60, oy + 4, 14, 9);
    zemui_set_stroke(0x3D8BFF);
    zemui_set_line_width(2.0f);
    zemui_draw_line(ox + 2, oy + 50, ox + 80, oy + 38);
    zemui_set_fill_alpha(0x000000, 200);
    zemui_fill_rect(ox + 70, oy + 40, 6, 18);
}

std::vector<uint8_t> draw(bool layered, int clip_w) {
    GlTarget t = gl_target_make(W, H);
    gl_frame_begin(t);
    zemui_clear(0x336699);  // a coloured ground: premultiplied colour put on twice would darken it
    zemui_push_clip(0, 0, clip_w, H);
    if (!layered) {
        scene(7, 3);
    } else {
        // The layer is larger than the target and starts left of and above it.
        EXPECT_EQ(zemui_layer_begin(0, W + 40, H + 40), 0);
        scene(7 + 20, 3 + 20);
        zemui_layer_end();
        zemui_layer_draw(0, -20, -20);
    }
    zemui_pop_clip();
    gl_frame_end();
    std::vector<uint8_t> px = gl_target_read(t);
    gl_target_free(&t);
    return px;
}

TEST(Layers, PutAtAnOffsetMatchesDirectDrawing) {
    REQUIRE_GL();
    for (int clip_w : {W, W / 2}) {
        std::string name = "layer_clip" + std::to_string(clip_w);
        EXPECT_TRUE(gl_images_near(draw(true, clip_w), draw(false, clip_w), W, H, 2, name));
    }
}

TEST(Layers, StretchedFillsItsNewBoxOnly) {
    REQUIRE_GL();
    GlTarget t = gl_target_make(W, H);
    gl_frame_begin(t);
    zemui_clear(0x336699);
    ASSERT_EQ(zemui_layer_begin(0, 20, 10), 0);
    zemui_set_fill(0xF5A524);
    zemui_fill_rect(0, 0, 20, 10);
    zemui_layer_end();
    zemui_layer_draw_sized(0, 10, 20, 40, 20);  // twice the size
    gl_frame_end();
    std::vector<uint8_t> px = gl_target_read(t);
    auto at = [&](int x, int y) {
        return px[(size_t)(y * W + x) * 4] * 65536 + px[(size_t)(y * W + x) * 4 + 1] * 256 +
               px[(size_t)(y * W + x) * 4 + 2];
    };
    EXPECT_EQ(at(10, 20), 0xF5A524);
    EXPECT_EQ(at(49, 39), 0xF5A524);
    EXPECT_EQ(at(9, 20), 0x336699);
    EXPECT_EQ(at(50, 39), 0x336699);
    EXPECT_EQ(at(49, 40), 0x336699);
    gl_target_free(&t);
}

TEST(Layers, MisuseDrawsNothing) {
    REQUIRE_GL();
    GlTarget t = gl_target_make(W, H);
    gl_frame_begin(t);
    zemui_clear(0x336699);
    gl_frame_end();
    std::vector<uint8_t> ground = gl_target_read(t);
    gl_frame_begin(t);
    zemui_clear(0x336699);
    EXPECT_EQ(zemui_layer_begin(ZEM_LAYERS, 10, 10), -1);
    EXPECT_EQ(zemui_layer_begin(1, 0, 10), -1);
    ASSERT_EQ(zemui_layer_begin(1, 10, 10), 0);
    EXPECT_EQ(zemui_layer_begin(2, 10, 10), -1);  // no layer inside a layer
    zemui_layer_end();
    zemui_layer_draw(1, 0, 0);  // an empty layer
    zemui_layer_draw(3, 0, 0);  // never made
    gl_frame_end();
    EXPECT_TRUE(gl_images_near(gl_target_read(t), ground, W, H, 0, "layer_misuse"));
    gl_target_free(&t);
}

}  // namespace
