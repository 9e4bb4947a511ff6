// Pixel checks of the quad renderer on small off-screen targets: shape coverage against the
// documented distance functions, clipping and the batch limit.
#include <math.h>

#include <functional>

#include "render_gl.h"
#include "render_internal.h"
#include "window_geom.h"

namespace {

// Draws shapes with the renderer, reads the target back and compares it with an image computed on
// the CPU from signed distances, or with boxes and counts worked out by hand. Shapes are white on
// opaque black, so a colour channel equals the coverage times 255. For the shape test, shape_cases
// pairs each draw call with its reference and expected_image evaluates that reference at the pixel
// centres. Statistics of a frame are read after the next one has begun. The last two tests have no
// target and look at the vertex queue instead.
const int W = 48, H = 32;

float sat(float x) { return x < 0 ? 0 : x > 1 ? 1 : x; }

// Signed distance to a rounded box centred on the origin, negative inside. qx and qy are measured
// from the inner box whose corners are the arc centres; out counts beyond it and the fminf term
// within it. With half sizes 18 x 11 and r = 8, the centre gives q = (-10, -3), so 0 - 3 - 8 =
// -11, the distance to the nearest side.
float round_box(float px, float py, float hx, float hy, float r) {
    float qx = fabsf(px) - (hx - r), qy = fabsf(py) - (hy - r);
    float out = hypotf(fmaxf(qx, 0), fmaxf(qy, 0));
    return out + fminf(fmaxf(qx, qy), 0) - r;
}

// Zero exactly on the outline but an approximation elsewhere, scaled by the shorter half axis.
// With half axes 17 x 11, the point (34, 0) gives (2 - 1) * 11 = 11, although it is 17 away from
// the outline.
float ellipse(float px, float py, float hx, float hy) {
    return (hypotf(px / hx, py / hy) - 1) * fminf(hx, hy);
}

// Coverage of one shape at a logical point; quad = the padded box the renderer draws.
struct Ref {
    // Left, top, width and height in logical units.
    float quad[4];
    std::function<float(float, float)> alpha;
};

// The draw call and the reference state the same geometry twice, so a change to one needs the same
// change in the other.
struct ShapeCase {
    const char* name;
    std::function<void()> draw;
    Ref ref;
};

// Geometry stays in logical units, and scale enters only where a distance becomes coverage. The
// capsule's reference radius is 5, the whole-number half of its height of 11, not 5.5.
std::vector<ShapeCase> shape_cases(float scale) {
    std::vector<ShapeCase> cases;
    auto box = [scale](int x, int y, int w, int h, float r, float hw, bool ell) {
        // Fills are padded by 1 unit and strokes by their half width as well, since half of a
        // stroke lies outside the box. A stroke of width 3 around 6, 6, 30 x 18 has p = 2.5 and
        // the quad 3.5, 3.5, 35 x 23.
        float cx = x + w / 2.0f, cy = y + h / 2.0f, p = hw > 0 ? 1 + hw : 1;
        Ref ref{{x - p, y - p, w + 2 * p, h + 2 * p}, nullptr};
        // Captured by value, because the function is called after box has returned.
        ref.alpha = [=](float px, float py) {
            float d = ell ? ellipse(px - cx, py - cy, w / 2.0f, h / 2.0f)
                          : round_box(px - cx, py - cy, w / 2.0f, h / 2.0f, r);
            // Coverage is a ramp one pixel wide, centred on the edge: d = 0 gives 0.5, and at
            // scale 1.5 a point 1/3 unit inside gives 1/3 * 1.5 + 0.5 = 1. A stroke uses the
            // distance from its centre line, less the half width.
            return hw > 0 ? sat((hw - fabsf(d)) * scale + 0.5f) : sat(-d * scale + 0.5f);
        };
        return ref;
    };
    cases.push_back(
        {"rounded_rect", [] { zemui_fill_rounded_rect(4, 5, 36, 22, 8); }, box(4, 5, 36, 22, 8, 0, false)});
    // A radius beyond half the shorter side gives a capsule.
    cases.push_back(
        {"capsule", [] { zemui_fill_rounded_rect(4, 5, 30, 11, 40); }, box(4, 5, 30, 11, 5, 0, false)});
    cases.push_back({"stroked_rounded_rect",
                     [] {
                         // Must be twice the half width given to the reference, here 1.5.
                         zemui_set_line_width(3);
                         zemui_stroke_rounded_rect(6, 6, 30, 18, 6);
                     },
                     box(6, 6, 30, 18, 6, 1.5f, false)});
    cases.push_back({"ellipse", [] { zemui_fill_ellipse(5, 4, 34, 22); }, box(5, 4, 34, 22, 0, 0, true)});
    cases.push_back({"stroked_ellipse",
                     [] {
                         zemui_set_line_width(2);
                         zemui_stroke_ellipse(5, 4, 34, 22);
                     },
                     box(5, 4, 34, 22, 0, 1, true)});
    // Butt-ended segment: a box in the segment's own frame.
    {
        // With p = 2.5 the quad is 3.5, 4.5, 37 x 23, the bounding box of the end points padded on
        // all sides.
        float x0 = 6, y0 = 25, x1 = 38, y1 = 7, hw = 1.5f, p = 1 + hw;
        Ref ref{{fminf(x0, x1) - p, fminf(y0, y1) - p, fabsf(x1 - x0) + 2 * p, fabsf(y1 - y0) + 2 * p},
                nullptr};
        ref.alpha = [=](float px, float py) {
            float len = hypotf(x1 - x0, y1 - y0), dx = (x1 - x0) / len, dy = (y1 - y0) / len;
            float rx = px - (x0 + x1) / 2, ry = py - (y0 + y1) / 2;
            // Projects the point on the line's direction and on its normal, so the slanted line
            // becomes an upright box of half length len / 2 and radius 0.
            float lx = rx * dx + ry * dy, ly = -rx * dy + ry * dx;
            return sat(-round_box(lx, ly, len / 2, hw, 0) * scale + 0.5f);
        };
        cases.push_back({"line",
                         [] {
                             zemui_set_line_width(3);
                             zemui_draw_line(6, 25, 38, 7);
                         },
                         ref});
    }
    return cases;
}

std::vector<uint8_t> expected_image(const Ref& ref, float scale, int w, int h) {
    std::vector<uint8_t> img((size_t)w * h * 4, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The pixel's centre in logical units: at scale 1.5 pixel 0 is sampled at 0.5 / 1.5 =
            // 0.33.
            float px = (x + 0.5f) / scale, py = (y + 0.5f) / scale;
            uint8_t* o = &img[((size_t)y * w + x) * 4];
            // Set before the quad test, as pixels outside the quad are opaque black too.
            o[3] = 255;
            // a pixel whose centre lies on the quad's right or bottom edge is not rasterised
            if (px < ref.quad[0] || py < ref.quad[1] || px >= ref.quad[0] + ref.quad[2] ||
                py >= ref.quad[1] + ref.quad[3])
                continue;
            o[0] = o[1] = o[2] = (uint8_t)lroundf(ref.alpha(px, py) * 255);
        }
    return img;
}

class QuadPixels : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        target = gl_target_make(W * 2, H * 2);
        zemui_set_fill(0xFFFFFF);
        zemui_set_stroke(0xFFFFFF);
        zemui_set_line_width(1);
    }
    void TearDown() override {
        if (target.fbo) gl_target_free(&target);
    }
    GlTarget target;
};

TEST_F(QuadPixels, ShapeCoverageFollowsDistanceFunctions) {
    for (float scale : {1.0f, 1.5f}) {
        GlTarget t = gl_target_make((int)(W * scale), (int)(H * scale));
        for (const ShapeCase& c : shape_cases(scale)) {
            // The stroked cases leave their own line width behind, so it is reset before the next
            // shape.
            zemui_set_line_width(1);
            gl_frame_begin(t, scale);
            c.draw();
            gl_frame_end();
            std::string name = std::string(c.name) + (scale == 1.0f ? "_100" : "_150");
            EXPECT_TRUE(
                gl_images_near(gl_target_read(t), expected_image(c.ref, scale, t.w, t.h), t.w, t.h, 2, name));
        }
        gl_target_free(&t);
    }
}

// A zero-length line shows at most its butt box, never the whole padded quad.
TEST_F(QuadPixels, ZeroLengthLineStaysInsideItsWidth) {
    zemui_set_line_width(4);
    gl_frame_begin(target);
    zemui_draw_line(20, 20, 20, 20);
    gl_frame_end();
    std::vector<uint8_t> img = gl_target_read(target);
    for (int y = 0; y < target.h; y++)
        for (int x = 0; x < target.w; x++) {
            bool inside = x >= 18 && x < 22 && y >= 18 && y < 22;
            // Pixels within the 4 x 4 box around (20, 20) may have any value; the test limits just
            // where the line can spread.
            if (!inside) {
                ASSERT_EQ(img[((size_t)y * target.w + x) * 4], 0) << x << "," << y;
            }
        }
}

struct ClipCase {
    const char* name;
    float scale;
    std::vector<std::array<int, 4>> clips;  // pushed in order
    std::array<int, 4> expect_px;           // visible pixel box: left, top, right, bottom
};

TEST_F(QuadPixels, ClipStackIntersectsAndRounds) {
    const ClipCase cases[] = {
        {"single", 1.0f, {{3, 4, 20, 10}}, {3, 4, 23, 14}},
        {"nested", 1.0f, {{3, 4, 20, 10}, {10, 2, 30, 30}}, {10, 4, 23, 14}},
        {"disjoint", 1.0f, {{0, 0, 10, 10}, {20, 20, 5, 5}}, {0, 0, 0, 0}},
        // 3 x 1.5 = 4.5 rounds to 5, 8 x 1.5 = 12
        {"scaled", 1.5f, {{3, 3, 5, 5}}, {5, 5, 12, 12}},
    };
    for (const ClipCase& c : cases) {
        gl_frame_begin(target, c.scale);
        for (const auto& r : c.clips) zemui_push_clip(r[0], r[1], r[2], r[3]);
        // Larger than the target at both scales, so what shows is decided by the clips alone.
        zemui_fill_rect(-5, -5, 200, 200);
        for (size_t i = 0; i < c.clips.size(); i++) zemui_pop_clip();
        gl_frame_end();
        std::vector<uint8_t> want((size_t)target.w * target.h * 4);
        for (int y = 0; y < target.h; y++)
            for (int x = 0; x < target.w; x++) {
                bool in =
                    x >= c.expect_px[0] && x < c.expect_px[2] && y >= c.expect_px[1] && y < c.expect_px[3];
                uint8_t* o = &want[((size_t)y * target.w + x) * 4];
                o[0] = o[1] = o[2] = in ? 255 : 0;
                o[3] = 255;
            }
        EXPECT_TRUE(gl_images_near(gl_target_read(target), want, target.w, target.h, 0, c.name));
    }
}

// The pop restores the outer clip for what follows.
TEST_F(QuadPixels, PopRestoresOuterClip) {
    gl_frame_begin(target);
    zemui_push_clip(0, 0, 10, 10);
    // Lies outside the first clip, so the overlap is empty. If the pop failed to bring the outer
    // clip back, the fill would draw nothing and the check at (5, 5) would fail.
    zemui_push_clip(20, 20, 5, 5);
    zemui_pop_clip();
    zemui_fill_rect(-5, -5, 200, 200);
    zemui_pop_clip();
    gl_frame_end();
    std::vector<uint8_t> img = gl_target_read(target);
    EXPECT_EQ(img[((size_t)5 * target.w + 5) * 4], 255);
    EXPECT_EQ(img[((size_t)12 * target.w + 12) * 4], 0);
}

// The frame adds the window's two border rings to what the program draws; the 4,097th quad is
// drawn after the batch flushed itself.
TEST_F(QuadPixels, BatchFlushesWhenFull) {
    // With the two rings, 4094 quads make exactly 4096 and fit one batch, while 4097 make 4099 and
    // need a second draw.
    const struct { int quads, draws; } cases[] = {{4094, 1}, {4097, 2}};
    for (const auto& c : cases) {
        gl_frame_begin(target);
        // Walks 90 columns by 60 rows, 5400 places, so no quad covers another here. The last of
        // 4097 is number 4096, at x = 46, y = 45, and its pixel shows that the quads after the
        // flush are drawn too.
        for (int i = 0; i < c.quads; i++) zemui_fill_rect(i % 90, (i / 90) % 60, 1, 1);
        ZemRing rings[2];
        zem_border_rings(target.w, target.h, 8.0f, 1.0f, rings);
        for (const ZemRing& r : rings)
            zem_push_shape(ZEM_MODE_STROKE_BOX, r.x, r.y, r.w, r.h, r.cx, r.cy, r.ex, r.ey, r.radius,
                           r.half_width, 0xFF0000FFu);
        gl_frame_end();
        int last = c.quads - 1;
        std::vector<uint8_t> img = gl_target_read(target);
        EXPECT_EQ(img[((size_t)((last / 90) % 60) * target.w + last % 90) * 4 + 1], 255) << c.quads;
        // Beginning another frame makes the counts of the finished one available, so this must
        // come before the two checks.
        zem_render_begin_frame(target.w, target.h, 1.0f, 1.0f, 0.0f);
        EXPECT_EQ(zem_render_draws_last(), c.draws) << c.quads;
        EXPECT_EQ(zemui_frame_quads(), c.quads + 2) << c.quads;
    }
}

// A batch is drawn by the smallest shader variant that holds its modes: the shapes must look the
// same whether a glyph shares their batch or not, and icons and grids (drawn in runs of their
// own) change nothing around them.
TEST_F(QuadPixels, ShaderVariantsDrawAlike) {
    ASSERT_EQ(zemui_build_font_atlas_variant(14, 0), 0);
    // Sets the line width itself, so both passes draw from the same state.
    auto shapes = [] {
        zemui_set_line_width(2);
        zemui_fill_rounded_rect(3, 3, 30, 20, 6);
        zemui_stroke_ellipse(5, 30, 36, 24);
        zemui_draw_line(2, 60, 40, 40);
        zemui_fill_rounded_rect(10, 8, 20, 12, 65536 | (6 << 8) | 4);
    };
    gl_frame_begin(target);
    shapes();
    gl_frame_end();
    std::vector<uint8_t> plain = gl_target_read(target);
    gl_frame_begin(target);
    // Comes before the shapes so that the glyph is in their batch; in the plain pass they have a
    // batch without one.
    zemui_draw_atlas_text("W", 60, 40);
    shapes();
    zemui_draw_icon(24, 60, 8, 24, 24);
    zem_push_shape(ZEM_MODE_GRID, 60, 50, 8, 8, 60, 50, 4, 4, 2, 0, 0xFFFFFFFFu);
    zemui_fill_rect(80, 50, 4, 4);
    gl_frame_end();
    std::vector<uint8_t> mixed = gl_target_read(target);
    // The glyph, icon, grid and last fill start at x = 60 or beyond, and the shapes end left of
    // 56. Blacking out the right part leaves the shapes as the sole thing compared, with no
    // difference allowed.
    for (int y = 0; y < target.h; y++)
        for (int x = 56; x < target.w; x++) {
            uint8_t* o = &mixed[((size_t)y * target.w + x) * 4];
            o[0] = o[1] = o[2] = 0;
        }
    EXPECT_TRUE(gl_images_near(mixed, plain, target.w, target.h, 0, "variants"));
    zem_render_begin_frame(target.w, target.h, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(zem_render_draws_last(), 3);  // glyph and shapes, icon and grid, the last fill
}

// Drawing without a render target queues nothing and never overruns the batch.
TEST(QuadBatch, FlushWithoutTargetEmptiesBatch) {
    zem_render_begin_frame(0, 0, 1.0f, 1.0f, 0.0f);
    // Three full batches and 5 quads more, at four vertices a quad, so the queue would pass its
    // limit of 16384 vertices if it just kept growing.
    for (int i = 0; i < 3 * 4096 + 5; i++) zemui_fill_rect(0, 0, 1, 1);
    EXPECT_LE(g_render.vert_count, 4 * 4096);
    zem_flush();
    EXPECT_EQ(g_render.vert_count, 0);
}

TEST(QuadBatch, IconRangeAndEmptyBox) {
    zem_render_begin_frame(0, 0, 1.0f, 1.0f, 0.0f);
    // Icons 11 to 30 are drawn; both ends are tested with their outside neighbours, and an empty
    // or negative side refuses a valid icon.
    const struct {
        int icon, w, h, drawn;
    } cases[] = {{10, 16, 16, 0}, {11, 16, 16, 1}, {30, 16, 16, 1},
                 {31, 16, 16, 0}, {20, 0, 16, 0},  {20, 16, -1, 0}};
    for (const auto& c : cases) {
        // Counted as a difference because accepted icons stay queued from case to case; a refused
        // one must add no vertices.
        int before = g_render.vert_count;
        EXPECT_EQ(zemui_draw_icon(c.icon, 0, 0, c.w, c.h), c.drawn) << c.icon;
        EXPECT_EQ(g_render.vert_count - before, c.drawn * 4) << c.icon;
    }
    // Drops the 8 vertices of the two accepted icons, so they do not carry over into a later test.
    g_render.vert_count = 0;
}

}  // namespace
