// The vector page on the GPU against the CPU reference of the same view: small pages that each
// stress one part of the drawer (glyph curves, holes, caps, paint order, images, interface
// scale), drawn through the retained page image into a stand-in window.
#include <math.h>
#include <algorithm>
#include <stdio.h>

#include "zemui_pdf.h"
#include "pdf_fixture.h"
#include "slug_gl.h"
#include "render_internal.h"
#include "zemui.h"

namespace {

// A circle of radius r around (cx, cy) from four cubic arcs; `ccw` picks the direction.
std::string circle(float cx, float cy, float r, bool ccw) {
    const float k = 0.5523f * r;
    char buf[512];
    float s = ccw ? 1.0f : -1.0f;
    snprintf(buf, sizeof buf,
             "%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g "
             "%g c h\n",
             cx + r, cy,                                              //
             cx + r, cy + s * k, cx + k, cy + s * r, cx, cy + s * r,  //
             cx - k, cy + s * r, cx - r, cy + s * k, cx - r, cy,      //
             cx - r, cy - s * k, cx - k, cy - s * r, cx, cy - s * r,  //
             cx + k, cy - s * r, cx + r, cy - s * k, cx + r, cy);
    return buf;
}

// A w x h RGB image object whose pixels run through a few strong colours, or one grey level.
std::string image_object(int w, int h, int grey = -1) {
    std::string px;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            px += (char)(grey >= 0 ? grey : (x * 37 + y * 11) & 255);
            px += (char)(grey >= 0 ? grey : (y * 53) & 255);
            px += (char)(grey >= 0 ? grey : ((x ^ y) * 29) & 255);
        }
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " + std::to_string(px.size()) +
           " >>\nstream\n" + px + "\nendstream";
}

struct Scene {
    const char* name;
    std::string content;
    std::string resources;  // page resources besides the fonts
    bool image;             // object 1000 is a 64 x 64 image
    SlugCall call;
    int ui_pct;     // interface zoom
    int min_lines;  // line records the scene must produce
};

const SlugCall kView = {0, 0, 300, 260, 8500, 11200, 2370};  // 2.37 px/pt, page off-grid

std::vector<Scene> scenes() {
    return {
        {"glyph", "0 0 0 rg BT /F1 80 Tf 12 22 Td (Ag) Tj ET", "", false, kView, 100, 0},
        {"glyph_ui150",
         "0.1 0.1 0.4 rg BT /F1 60 Tf 10 30 Td (S@) Tj ET",
         "",
         false,
         {0, 0, 200, 170, 4000, 3000, 1300},
         150,
         0},
        {"shape_with_hole",
         "0.8 0.2 0.1 rg " + circle(40, 50, 30, true) + circle(40, 50, 14, true) + "f*\n" +
             "q 0.866 0.5 -0.5 0.866 85 20 cm 0 0.4 0.8 rg 0 0 30 30 re 8 8 14 14 re f* Q",
         "", false, kView, 100, 0},
        {"stadium", "0.2 0.5 0.1 RG 1 J 30 w 40 50 m 52 50 l S 0 0 0.6 RG 1 J 16 w 80 30 m 84 36 l S", "",
         false, kView, 100, 2},
        // Axis-aligned: the reference only visits pixels within half the width (plus one pixel)
        // of the end points' box, which cuts the corners of a diagonal square cap.
        {"square_cap",
         "0.6 0.1 0.1 RG 2 J 12 w 20 30 m 90 30 l S 0 0 0.6 RG 2 J 5 w 100 20 m 100 80 l S "
         "0 0 0 RG 0 J 3 w 20 80 m 80 80 l S",
         "", false, kView, 100, 3},
        {"paint_order",
         "1 0 0 rg 10 10 60 60 re f 0 0 1 RG 6 w 0 40 m 120 40 l S 0 0.8 0 rg 30 20 20 70 re f "
         "0 G 3 w 60 0 m 60 100 l S /GS1 gs 1 0.5 0 rg 50 30 50 30 re f",
         "/ExtGState << /GS1 << /ca 0.5 >> >>", false, kView, 100, 2},
        // Fitted out: 0.3 pt hairlines are 0.18 px, drawn one pixel wide. Straight lines at
        // several angles, a rectangle, a thin circle, a dashed arc and round dots, which the
        // library flattens into records with continuing ends.
        {"hairlines_fit",
         "0 0 0 RG 0.3 w 5 5 m 115 5 l S 5 8 m 115 60 l S 5 95 m 60 10 l S 70 70 40 25 re S " +
             circle(30, 60, 12, true) +
             "S 0.2 0.2 0.8 RG 0.5 w [4 2] 0 d 60 40 m 80 20 100 60 115 30 c S [] 0 d " +
             "1 J 0.3 w 70 90 m 70 90 l S 80 90.4 m 80 90.4 l S 90 90 m 90.5 90.5 l S",
         "",
         false,
         {0, 0, 90, 80, 3300, 2700, 600},
         100,
         40},
        // Close up the same hairline circle is 2.4 px wide: exact, its records tiling it.
        {"hairline_circle_8x",
         "0 0 0 RG 0.3 w " + circle(40, 50, 30, false) + "S 0.6 0 0 RG 0.8 w " + circle(40, 50, 12, true) +
             "S",
         "",
         false,
         {0, 0, 300, 260, -40000, -100000, 8000},
         100,
         40},
        // One texel a pixel on whole pixels, so filtering leaves the texels as they are: the image
        // is kept at its own 64 x 64 pixels and drawn 64 points wide at one pixel a point.
        {"image_under_line",
         "q 64 0 0 64 20 20 cm /Im1 Do Q 0 0 0 RG 2 w 10 52 m 110 52 l S",
         "/XObject << /Im1 1000 0 R >>",
         true,
         {0, 0, 130, 110, 5000, 5000, 1000},
         100,
         1},
    };
}

}  // namespace

TEST(SlugScenes, GpuMatchesCpuReference) {
    REQUIRE_SLUG_GL();
    for (const Scene& sc : scenes()) {
        SCOPED_TRACE(sc.name);
        FixturePage page;
        page.w = 120, page.h = 100;
        page.content = sc.content;
        page.extraResources = sc.resources;
        std::vector<std::pair<int, std::string>> extra;
        if (sc.image) extra.push_back({1000, image_object(64, 64)});
        std::string path = fixture_write(std::string(sc.name) + ".pdf", fixture_pdf({page}, extra));
        ASSERT_TRUE(slug_load(path));
        EXPECT_GE(g_sl_nlines, sc.min_lines);
        EXPECT_EQ(g_sl_nimg, sc.image ? 1 : 0);

        zemui_set_ui_zoom_pct(sc.ui_pct);
        float f = sc.ui_pct / 100.0f;
        int win_w = (int)ceil(sc.call.w * f), win_h = (int)ceil(sc.call.h * f);
        SlugWindow win = slug_window_make(win_w, win_h);
        slug_frame_begin(win, f);
        const SlugCall& c = sc.call;
        zemui_pdf_draw(c.x, c.y, c.w, c.h, c.page_x, c.page_y, c.zoom);
        std::vector<uint8_t> got = slug_window_read(win);
        ZemRect vis;
        std::vector<uint8_t> want = slug_reference(c, f, win_w, win_h, &vis);
        ASSERT_GT(vis.w, 0);
        SlugDiff d = slug_diff(got, want, win_w, vis);
        // Outside the visible part of the page (the page's size in pixels is rounded, the reference
        // does not clip to it) the window keeps its white.
        long touched = 0;
        for (int y = 0; y < win_h; y++)
            for (int x = 0; x < win_w; x++)
                if (x < vis.x || y < vis.y || x >= vis.x + vis.w || y >= vis.y + vis.h)
                    touched += got[((size_t)y * win_w + x) * 4] != 255;
        EXPECT_EQ(touched, 0);
        printf("[ scene    ] %-17s %4dx%-4d mean %.4f  max %3d  >1: %ld of %ld\n", sc.name, vis.w, vis.h,
               d.mean, d.max, d.over1, d.pixels);
        // Nearly every pixel within one level: single pixels may round the other way where the
        // 8-bit blend lands on a half level.
        EXPECT_TRUE(d.over1 * 1000 <= d.pixels && d.mean < 0.05)
            << "mean " << d.mean << " max " << d.max << " over1 " << d.over1 << "; pictures in "
            << slug_write_pngs(sc.name, got, want, win_w, win_h);
        slug_window_free(&win);
        slug_unload();
        zemui_set_ui_zoom_pct(100);
    }
}

// Linear-colour shading (run by its own test entry with ZEMUI_SRGB_LINEAR=1): the window blends
// in linear light and encodes to sRGB, so image texels must be decoded as shape colours are, or
// images come out brighter than the same colour filled.
TEST(SlugLinear, ImagesAndFillsOfOneColourMatch) {
    if (!zem_srgb_linear_enabled()) GTEST_SKIP() << "needs ZEMUI_SRGB_LINEAR=1";
    REQUIRE_SLUG_GL();
    FixturePage page;
    page.w = 120, page.h = 100;
    // Grey 128 as an image on the left half and as a fill on the right half.
    page.content = "q 60 0 0 100 0 0 cm /Im1 Do Q 0.50196 g 60 0 60 100 re f";
    page.extraResources = "/XObject << /Im1 1000 0 R >>";
    std::string path = fixture_write("linear.pdf", fixture_pdf({page}, {{1000, image_object(4, 4, 128)}}));
    ASSERT_TRUE(slug_load(path));
    SlugWindow win = slug_window_make(120, 100, true);
    slug_frame_begin(win);
    zemui_pdf_draw(0, 0, 120, 100, 0, 0, 1000);
    std::vector<uint8_t> got = slug_window_read(win);
    const uint8_t *image = &got[(50 * 120 + 30) * 4], *fill = &got[(50 * 120 + 90) * 4];
    EXPECT_NEAR(fill[0], 128, 1);
    EXPECT_NEAR(image[0], 128, 1) << "the fill reads " << (int)fill[0];
    slug_window_free(&win);
    slug_unload();
}

// The least line width reaches the line stage: a 0.3 pt hairline at 1 px/pt puts one pixel of
// ink in every column it crosses, or its true 0.3 px with ZEMUI_PDF_EXACT_WIDTH=1 (run by its own
// test entry: the switch is read once a process).
TEST(SlugWidth, HairlineInkPerColumn) {
    REQUIRE_SLUG_GL();
    FixturePage page;
    page.w = 120, page.h = 100;
    // Between pixel rows 49 and 50, and through the middle of row 30.
    page.content = "0 G 0.3 w 10 50 m 110 50 l S 10 69.5 m 110 69.5 l S";
    std::string path = fixture_write("hairline_width.pdf", fixture_pdf({page}));
    ASSERT_TRUE(slug_load(path));
    SlugWindow win = slug_window_make(120, 100);
    slug_frame_begin(win);
    zemui_pdf_draw(0, 0, 120, 100, 0, 0, 1000);
    std::vector<uint8_t> got = slug_window_read(win);
    const double want = sl_least_line_px() > 0 ? 1.0 : 0.3;
    for (int line = 0; line < 2; line++) {
        double ink = 0;
        for (int x = 20; x < 100; x++)
            for (int y = line ? 25 : 45; y < (line ? 35 : 55); y++)
                ink += (255 - got[((size_t)y * 120 + x) * 4]) / 255.0;
        EXPECT_NEAR(ink / 80, want, 0.02) << "line " << line;
    }
    ZemRect vis;
    SlugDiff d = slug_diff(got, slug_reference({0, 0, 120, 100, 0, 0, 1000}, 1, 120, 100, &vis), 120, vis);
    EXPECT_LE(d.max, 1);
    slug_window_free(&win);
    slug_unload();
}

// A minified image keeps one weight from end to end: its texture's mip levels must agree on where
// its texels lie. An image of odd size (as text rasters are) got mip levels that each dropped a
// column or row, so they drifted apart across the image and a line of text came out bold in one
// word and faint in the next. Stems two texels wide every eight, seen five texels to the pixel: the
// darkest pixel of each stretch of the image must be as dark as that of every other stretch.
TEST(SlugImages, AMinifiedImageKeepsOneWeightFromEndToEnd) {
    REQUIRE_SLUG_GL();
    const int w = 403, h = 61;
    std::string px;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px += std::string(3, (char)(x % 8 < 2 ? 0 : 255));
    std::string image = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                        std::to_string(h) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                        std::to_string(px.size()) + " >>\nstream\n" + px + "\nendstream";
    FixturePage page;
    page.w = 120, page.h = 100;
    page.content = "q 80.6 0 0 30 10 40 cm /Im1 Do Q";  // 5 texels a point across
    page.extraResources = "/XObject << /Im1 1000 0 R >>";
    std::string path = fixture_write("minified_image.pdf", fixture_pdf({page}, {{1000, image}}));
    ASSERT_TRUE(slug_load(path));
    ASSERT_EQ(g_sl_nimg, 1);
    SlugWindow win = slug_window_make(120, 100);
    slug_frame_begin(win);
    zemui_pdf_draw(0, 0, 120, 100, 0, 0, 1000);  // one pixel a point
    std::vector<uint8_t> got = slug_window_read(win);
    // Row 45 crosses the image (y 30..60 px from the top); x 12..88 px lies inside it.
    int darkest[4] = {255, 255, 255, 255};
    for (int x = 12; x < 88; x++) {
        int v = got[((size_t)45 * 120 + x) * 4];
        darkest[(x - 12) / 19] = std::min(darkest[(x - 12) / 19], v);
    }
    int lo = *std::min_element(darkest, darkest + 4), hi = *std::max_element(darkest, darkest + 4);
    EXPECT_LE(hi - lo, 12) << "darkest pixel of each quarter: " << darkest[0] << " " << darkest[1] << " "
                           << darkest[2] << " " << darkest[3];
    slug_window_free(&win);
    slug_unload();
}
