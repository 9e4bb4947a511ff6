// Clipped pages: drawn as the GPU draws them (the CPU reference of the page shaders) against
// PDFium's own render of the same page (rectangle, rotated, non-convex and nested form clips,
// lines in line mode, clipped text, images, fills too large for one shape); the line records and
// snap corners of clipped content.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "page_pictures.h"
#include "pdf_fixture.h"
#include "test_util.h"

namespace {

int stat_after(const char* label) {
    const char* s = strstr(velloid_stats(), label);
    return s ? atoi(s + strlen(label)) : -1;
}

// A 200 x 200 uniform grey image drawn on the unit square (one texel a pixel at 1 px/pt).
std::string grey_image() { return "BI /W 200 /H 200 /CS /G /BPC 8 ID " + std::string(40000, '\x50') + " EI"; }

// A clip path: a star of n points between radii 50 and 95 around (100, 100).
std::string star_clip(int n) {
    std::string s;
    char buf[64];
    for (int i = 0; i < n; i++) {
        double a = 2 * M_PI * i / n + 0.1, r = i % 2 ? 50 : 95;
        snprintf(buf, sizeof buf, "%.3f %.3f %s ", 100 + r * std::cos(a), 100 + r * std::sin(a),
                 i ? "l" : "m");
        s += buf;
    }
    return s + "h W n ";
}

// A star of n points around (100, 100): a fill of n straight segments.
std::string star_fill(int n) {
    std::string s = "0 0.4 0 rg ";
    char buf[64];
    for (int i = 0; i < n; i++) {
        double a = 2 * M_PI * i / n, r = i % 2 ? 90 : 84;
        snprintf(buf, sizeof buf, "%.4f %.4f %s ", 100 + r * std::cos(a), 100 + r * std::sin(a),
                 i ? "l" : "m");
        s += buf;
    }
    return s + "h f";
}

// A hatch of n thin full-width bars in one fill: every long edge lies in every vertical band.
std::string bar_fill(int n) {
    std::string s = "0 0 0.5 rg ";
    char buf[64];
    for (int i = 0; i < n; i++) {
        snprintf(buf, sizeof buf, "10 %.3f 180 %.3f re ", 10 + i * 180.0 / n, 90.0 / n);
        s += buf;
    }
    return s + "f";
}

const char* FORM_OUTER =
    "<< /Type /XObject /Subtype /Form /BBox [0 0 150 150] /Matrix [1 0 0 1 20 20] /Resources "
    "<< /XObject << /X2 1001 0 R >> >> /Length %zu >>\nstream\n%s\nendstream";
const char* FORM_INNER =
    "<< /Type /XObject /Subtype /Form /BBox [0 0 80 80] /Matrix [0.7 0.7 -0.7 0.7 70 10] /Length %zu >>\n"
    "stream\n%s\nendstream";

std::string form(const char* fmt, const std::string& content) {
    std::vector<char> buf(content.size() + 512);
    snprintf(buf.data(), buf.size(), fmt, content.size(), content.c_str());
    return buf.data();
}

}  // namespace

TEST(ClipRender, ClippedPagesDrawAsPdfiumDrawsThem) {
    const std::string everything =
        "0 0 1 rg 0 0 200 200 re f 1 0 0 RG 6 w 1 J 10 20 m 190 150 l S 0 0 0 rg "
        "BT /F1 48 Tf 20 90 Td (Clip) Tj ET";
    struct Case {
        const char* what;
        std::string content;
        bool lineMode;
        int exact, byBox, minStrips, images;
        std::vector<std::pair<int, std::string>> forms = {};
        // Page points left out of the comparison: where a clip kept by its box differs.
        std::vector<int> skip = {0, 0, 0, 0};
        int imageWidth = 0;  // placed width (points) of the first image, once its clip has cropped it
        int rotate = 0;      // the page's /Rotate
    } cases[] = {
        {"rectangle clip", "50 40 100 110 re W n " + everything, false, 1, 0, 0, 0},
        {"rotated clip (a diamond)", "100 10 m 190 100 l 100 190 l 10 100 l h W n " + everything, false, 1, 0,
         0, 0},
        {"non-convex clip (an L)", "20 20 m 180 20 l 180 80 l 80 80 l 80 180 l 20 180 l h W n " + everything,
         false, 1, 0, 0, 0},
        {"non-convex clip (a 12-point star)", star_clip(12) + everything, false, 1, 0, 0, 0},
        {"two clip paths in turn",
         "20 20 160 160 re W n 100 0 m 200 100 l 100 200 l 0 100 l h W n " + everything, false, 2, 0, 0, 0},
        // Even-odd (W*) leaves a hole PDFium does not draw in; the box draws it. Outside the hole
        // the two agree.
        {"nested squares, fill rule unknown: the box",
         "20 20 120 120 re 60 60 40 40 re W* n " + everything,
         false,
         0,
         1,
         0,
         0,
         {},
         {60, 60, 100, 100}},
        {"clip of curves (a circle)",
         "100 30 m 139 30 170 61 170 100 c 170 139 139 170 100 170 c 61 170 30 139 30 100 c 30 61 61 30 100 "
         "30 c "
         "h W n " +
             everything,
         false, 1, 0, 0, 0},
        {"straight and dashed lines in line mode",
         "40 40 120 120 re W n 0 0 0 RG 3 w 2 J 10 20 m 190 150 l S 10 100 m 190 100 l 190 60 l S "
         "1 0 0 RG 1 J [9 5] 0 d 10 60 m 190 180 l S",
         true, 1, 0, 0, 0},
        // The curved stroke waits in the stroke batch when the straight white line comes; the
        // line must still land above it.
        {"a line above a batched stroke, clipped",
         "20 20 160 160 re W n 0.5 G 12 w 70 100 m 90 103 110 97 130 100 c S 1 1 1 RG 3 w 0 100 m 200 100 l "
         "S",
         true, 1, 0, 0, 0},
        {"clipped fill of curves in a diamond",
         "100 10 m 190 100 l 100 190 l 10 100 l h W n 0 0.6 0 rg 100 20 m 160 20 180 80 180 100 c "
         "180 160 120 180 100 180 c 40 180 20 120 20 100 c 20 40 60 20 100 20 c f",
         false, 1, 0, 0, 0},
        {"nested form clips",
         "30 30 140 140 re W n /X1 Do",
         false,
         3,
         0,
         0,
         0,
         {{1000, form(FORM_OUTER, "0 0 m 150 30 l 30 150 l h W n 0 0.5 0 rg -20 -20 200 200 re f /X2 Do")},
          {1001, form(FORM_INNER, "0 0 1 rg -50 -50 300 300 re f 1 0 0 RG 3 w -50 40 m 200 40 l S")}}},
        {"image across a diamond clip",
         "100 10 m 190 100 l 100 190 l 10 100 l h W n q 150 0 0 150 25 25 cm " + grey_image() + " Q",
         false,
         1,
         0,
         0,
         1,
         {},
         {0, 0, 0, 0},
         150},
        // PDFium's rendered image already leaves out what its clip hides; what is left is cropped.
        {"image half outside a rectangle clip",
         "0 0 100 200 re W n q 150 0 0 150 25 25 cm " + grey_image() + " Q",
         false,
         1,
         0,
         0,
         1,
         {},
         {0, 0, 0, 0},
         75},
        {"image outside its clip", "0 0 20 20 re W n q 100 0 0 100 90 90 cm " + grey_image() + " Q", false, 1,
         0, 0, 0},
        {"a page turned a quarter, clip in unturned space",
         "100 10 m 190 100 l 100 190 l 10 100 l h W n 20 20 80 160 re W n " + everything,
         false,
         2,
         0,
         0,
         0,
         {},
         {0, 0, 0, 0},
         0,
         90},
        {"40,000-segment fill", star_fill(40000), false, 0, 0, 2, 0},
        {"2,000 full-width bars in one fill", bar_fill(2000), false, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        FixturePage p;
        p.w = p.h = 200;
        p.rotate = c.rotate;
        p.content = c.content;
        if (!c.forms.empty()) p.extraResources = "/XObject << /X1 1000 0 R >>";
        std::string bytes = fixture_pdf({p}, c.forms);
        std::string path = fixture_write("clip_render.pdf", bytes);
        velloid_set_line_mode(c.lineMode);
        ASSERT_EQ(velloid_open(path.c_str()), 1) << c.what;
        ASSERT_EQ(velloid_load_page(0), 0) << c.what;
        EXPECT_EQ(stat_after("clip paths "), c.exact) << c.what << ": " << velloid_stats();
        EXPECT_EQ(stat_after(" exact, "), c.byBox) << c.what << ": " << velloid_stats();
        int strips = stat_after(" by box; ");
        if (c.minStrips) {
            EXPECT_GE(strips, c.minStrips) << c.what << ": " << velloid_stats();
        } else {
            EXPECT_EQ(strips, 0) << c.what << ": " << velloid_stats();
        }
        EXPECT_EQ(velloid_image_count(), c.images) << c.what;
        VelloidImage im{};
        if (c.imageWidth) {
            ASSERT_EQ(velloid_image(0, &im), 1) << c.what;
            // The 200-texel image is placed 150 points wide: 4 texels for every 3 points.
            EXPECT_EQ(im.width, c.imageWidth * 4 / 3) << c.what;
            EXPECT_NEAR(im.m0, c.imageWidth, 1e-3) << c.what;
        }
        PagePictures pics = page_pictures(path, 0, 2.0);
        velloid_close();
        // Pixel rows run down from the page's top edge.
        int skip[4] = {c.skip[0] * 2, (200 - c.skip[3]) * 2, c.skip[2] * 2, (200 - c.skip[1]) * 2};
        double share = 100 * pictures_differ(pics, skip);
        printf("%-45s tolerant %.3f%%\n", c.what, share);
        EXPECT_LT(share, 0.3) << c.what;
    }
    velloid_set_line_mode(0);
}

TEST(ClipLines, RecordsEndButtWhereTheClipCutsThem) {
    struct Rec {
        float x0, y0, x1, y1;
        unsigned startCap, endCap;
    };
    const std::string square = "40 40 120 120 re W n ", twoSquares = "20 20 60 160 re 120 20 60 160 re W n ";
    struct Case {
        const char* what;
        std::string content;
        std::vector<Rec> want;
    } cases[] = {
        {"crossing both edges", square + "2 J 10 100 m 190 100 l S", {{40, 100, 160, 100, 0, 0}}},
        {"starting inside keeps its start cap",
         square + "1 J 100 100 m 190 100 l S",
         {{100, 100, 160, 100, 1, 0}}},
        {"ending inside keeps its end cap", square + "2 J 10 50 m 100 50 l S", {{40, 50, 100, 50, 0, 2}}},
        {"wholly outside", square + "2 J 10 10 m 30 190 l S", {}},
        {"a polyline keeps its join caps",
         square + "0 J 1 j 10 100 m 100 100 l 100 190 l S",
         {{40, 100, 100, 100, 0, 1}, {100, 100, 100, 160, 1, 0}}},
        {"out and back in: two runs",
         twoSquares + "2 J 10 100 m 190 100 l S",
         {{20, 100, 80, 100, 0, 0}, {120, 100, 180, 100, 0, 0}}},
        {"along the clip's edge", square + "2 J 40 40 m 40 160 l S", {{40, 40, 40, 160, 2, 2}}},
    };
    velloid_set_line_mode(1);
    for (const Case& c : cases) {
        FixturePage p;
        p.w = p.h = 200;
        p.content = "0 0 0 RG 2 w " + c.content;
        ASSERT_TRUE(load_fixture_page("clip_lines.pdf", p)) << c.what;
        int n = 0;
        const VelloidLine* l = velloid_lines(&n);
        ASSERT_EQ(n, (int)c.want.size()) << c.what;
        for (int i = 0; i < n; i++) {
            const Rec& w = c.want[i];
            EXPECT_NEAR(l[i].x0, w.x0, 1e-3) << c.what << " record " << i;
            EXPECT_NEAR(l[i].y0, w.y0, 1e-3) << c.what << " record " << i;
            EXPECT_NEAR(l[i].x1, w.x1, 1e-3) << c.what << " record " << i;
            EXPECT_NEAR(l[i].y1, w.y1, 1e-3) << c.what << " record " << i;
            EXPECT_EQ(l[i].color >> 24 & 3, w.startCap) << c.what << " record " << i;
            EXPECT_EQ(l[i].color >> 26 & 3, w.endCap) << c.what << " record " << i;
            EXPECT_FLOAT_EQ(l[i].w, 2) << c.what;
        }
        int groups = 0;
        const VelloidLineGroup* g = velloid_line_groups(&groups);
        uint32_t grouped = 0;
        for (int i = 0; i < groups; i++) grouped += g[i].count;
        EXPECT_EQ(grouped, (uint32_t)n) << c.what;  // the groups still cover exactly the records
        velloid_close();
    }
    velloid_set_line_mode(0);
}

// Nothing snaps to what the clip hides: path corners, merged dashed lines and their crossings
// outside the clip are gone, those inside stay.
TEST(ClipSnap, CornersOnlyWhereSomethingShows) {
    FixturePage p;
    p.w = p.h = 200;
    p.content =
        "50 50 100 100 re W n 0 0 0 RG 1 w 20 20 160 160 re S 0 0 1 rg 70 70 m 130 70 l 100 120 l h f "
        "20 30 m 180 170 l S";
    for (int i = 0; i < 30; i++)
        p.content += std::to_string(i * 6) + " 100 m " + std::to_string(i * 6 + 4) + " 100 l S ";
    ASSERT_TRUE(load_fixture_page("clip_snap.pdf", p));
    int n = 0;
    const float* c = velloid_corners(&n);
    ASSERT_GT(n, 0);
    int outside = 0;
    for (int i = 0; i + 1 < n; i += 2)
        outside += c[i] < 50 - 1e-3 || c[i] > 150 + 1e-3 || c[i + 1] < 50 - 1e-3 || c[i + 1] > 150 + 1e-3;
    EXPECT_EQ(outside, 0);
    float x, y;
    EXPECT_EQ(velloid_snap(21, 21, 5, &x, &y), 0);   // the hidden square's corner
    EXPECT_EQ(velloid_snap(131, 71, 3, &x, &y), 1);  // the triangle's corner
    EXPECT_FLOAT_EQ(x, 130);
    velloid_close();
}
