// Hairlines at a fitted-out zoom against PDFium, the fallback whose picture users compare with:
// the page as the GPU draws it (the CPU reference, line mode on) carries about as much ink as
// PDFium's render, region by region, and its lines are about as dark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "page_pictures.h"
#include "page_ref.h"
#include "pdf_fixture.h"
#include "velloid.h"

namespace {

const float kScale = 0.28f;    // the A1 sheet fitted into the program's window
const int kW = 168, kH = 112;  // a 600 x 400 pt page at that scale

// A closed circle from four cubic arcs.
std::string circle(float cx, float cy, float r) {
    const float k = 0.5523f * r;
    char b[400];
    snprintf(b, sizeof b,
             "%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h S\n",
             cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r,
             cy, cx - r, cy - k, cx - k, cy - r, cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    return b;
}

// What a plan sheet draws in 0.3 pt lines, one kind to a region of the page.
struct Region {
    const char* what;
    int x, y, w, h;  // pixels
};

std::string sheet() {
    std::string c = "0 G 0.3 w 10 10 580 380 re S\n";  // the sheet border
    // Hatching: 45 degree lines 3 pt apart in a 100 pt square at (40, 250).
    for (int k = 0; k <= 66; k++) {
        char b[80];
        float t = k * 3.0f;
        if (t <= 100)
            snprintf(b, sizeof b, "%g 250 m 40 %g l S\n", 40 + t, 250 + t);
        else
            snprintf(b, sizeof b, "140 %g m %g 350 l S\n", 150 + t, t - 60);
        c += b;
    }
    // Grid bubbles and door swings (quarter arcs with their leaves).
    for (int i = 0; i < 5; i++) c += circle(220 + 40 * i, 320, 4 + 3 * i);
    for (int i = 0; i < 4; i++) {
        char b[200];
        float x = 220 + 60 * i, y = 200, r = 25 + 5 * i;
        snprintf(b, sizeof b, "%g %g m %g %g l %g %g %g %g %g %g c S\n", x, y, x, y + r, x + 0.5523f * r,
                 y + r, x + r, y + 0.5523f * r, x + r, y);
        c += b;
    }
    // Dashed and dash-dot lines, a dashed circle.
    c += "[6 3] 0 d 40 150 m 560 150 l S 40 60 m 300 140 l S " + circle(120, 100, 30) + "[] 0 d\n";
    c += "1 J [12 3 0 3] 0 d 40 120 m 560 120 l S 40 40 m 560 90 l S [] 0 d 0 J\n";
    return c;
}

const Region kRegions[] = {
    {"the whole sheet", 0, 0, kW, kH},
    {"hatching", 10, 13, 31, 31},
    {"grid bubbles", 58, 16, 56, 12},
    {"door swings", 58, 43, 70, 15},
    {"dashed and dash-dot lines", 8, 68, 152, 36},
};

double ink(const std::vector<uint8_t>& grey, const Region& r) {
    double sum = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) sum += 255 - grey[y * kW + x];
    return sum;
}

// The darkest grey along the border's top edge (pixel rows 1-4), median over its columns.
int border_grey(const std::vector<uint8_t>& grey) {
    std::vector<int> darkest;
    for (int x = 20; x < kW - 20; x++) {
        int d = 255;
        for (int y = 1; y < 5; y++) d = std::min(d, (int)grey[y * kW + x]);
        darkest.push_back(d);
    }
    std::nth_element(darkest.begin(), darkest.begin() + darkest.size() / 2, darkest.end());
    return darkest[darkest.size() / 2];
}

std::vector<uint8_t> reference(const std::string& path, float least) {
    velloid_set_line_mode(1);
    EXPECT_EQ(velloid_open(path.c_str()), 1);
    EXPECT_EQ(velloid_load_page(0), 0);
    static const PageRefSource src = {velloid_curve_texture, velloid_band_texture, velloid_texture_log2_width,
                                      velloid_instances,     velloid_lines,        velloid_line_groups,
                                      velloid_image_count,   velloid_image};
    slughorn::CoverageView v;
    v.scale = kScale;
    v.pageHeight = velloid_page_height();
    v.leastLinePx = least;
    std::vector<uint8_t> rgb(kW * kH * 3), grey(kW * kH);
    EXPECT_EQ(page_ref_render(page_ref_from(src), v, rgb.data(), kW, kH, 3), 0);
    velloid_close();
    velloid_set_line_mode(0);
    for (int i = 0; i < kW * kH; i++) grey[i] = grey_of(&rgb[i * 3]);
    return grey;
}

}  // namespace

TEST(HairlinesAgainstPdfium, FittedOutSheetIsAsDarkAsPdfiumDrawsIt) {
    FixturePage page;
    page.w = 600, page.h = 400;
    page.content = sheet();
    std::string bytes = fixture_pdf({page});
    std::string path = fixture_write("hairline_sheet.pdf", bytes);
    std::vector<uint8_t> drawn = reference(path, 1), exact = reference(path, 0);
    std::vector<uint8_t> want = pdfium_grey(bytes, 0, kW, kH);
    ASSERT_EQ(want.size(), (size_t)kW * kH);
    for (const Region& r : kRegions) {
        double w = ink(want, r);
        ASSERT_GT(w, 0) << r.what;
        double ratio = ink(drawn, r) / w, exactRatio = ink(exact, r) / w;
        printf("[ hairline ] %-26s ink against PDFium %.3f (exact widths %.3f)\n", r.what, ratio, exactRatio);
        EXPECT_NEAR(ratio, 1, 0.1) << r.what;
        // Exact-area hairlines are what the users saw fade: the check would catch them.
        EXPECT_LT(exactRatio, 0.5) << r.what;
    }
    int got = border_grey(drawn), pdf = border_grey(want);
    printf("[ hairline ] border grey %d, PDFium %d, exact widths %d\n", got, pdf, border_grey(exact));
    EXPECT_NEAR(got, pdf, 20);
}
