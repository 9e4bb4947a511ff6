// The CPU reference of the line stage: the drawn width (at least one device pixel unless exact
// widths are asked for) and the continuing ends that let the records of a curve tile it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "page_ref.h"

using slughorn::CoverageView;

namespace {

const int kSide = 64;  // the test views are 64 x 64 pixels

// Colour word of a black record with its start and end caps.
uint32_t caps(unsigned start, unsigned end) { return start << 24 | end << 26; }

// Sum over the view of every record's coverage at each pixel, and the largest sum one pixel gets.
struct Ink {
    double total = 0, peak = 0;
};

Ink ink(const std::vector<VelloidLine>& lines, const CoverageView& v) {
    Ink out;
    for (int py = 0; py < kSide; py++)
        for (int px = 0; px < kSide; px++) {
            double sum = 0;
            for (int i = 0; i < (int)lines.size(); i++)
                sum += page_ref_line_coverage(lines.data(), (int)lines.size(), i, v, px, py);
            out.total += sum;
            out.peak = std::fmax(out.peak, sum);
        }
    return out;
}

// The records drawn in order over white, as the page is (8 bits a channel): the grey levels.
std::vector<uint8_t> picture(const std::vector<VelloidLine>& lines, const CoverageView& v) {
    PageRefInput in;
    VelloidLineGroup group = {0, 0, (uint32_t)lines.size()};
    in.lines = lines.data();
    in.nlines = (int)lines.size();
    in.groups = &group;
    in.ngroups = 1;
    std::vector<uint8_t> rgb(kSide * kSide * 3), grey(kSide * kSide);
    EXPECT_EQ(page_ref_render(in, v, rgb.data(), kSide, kSide, 3), 0);
    for (int i = 0; i < kSide * kSide; i++) grey[i] = rgb[i * 3];
    return grey;
}

double ink_of(const std::vector<uint8_t>& grey) {
    double sum = 0;
    for (uint8_t g : grey) sum += (255 - g) / 255.0;
    return sum;
}

// The view: `scale` pixels per point, the page 64 pixels high in the view's pixels.
CoverageView view(float scale, float least) {
    CoverageView v;
    v.scale = scale;
    v.pageHeight = kSide / scale;
    v.leastLinePx = least;
    return v;
}

}  // namespace

// A line's ink per pixel of length is its drawn width in pixels: max(true width, 1) with the
// least width of one pixel, the true width with exact widths. Above one pixel both are exact.
TEST(LineRef, DrawnWidthIsTheTrueWidthButAtLeastOnePixel) {
    struct Case {
        float w, scale, angle;  // width pt, pixels per point, degrees
        float least;
        float want;  // ink per pixel of length
    } cases[] = {
        {0.3f, 0.28f, 0, 1, 1},           // the A1 sheet at fit: a 0.084 px hairline
        {0.3f, 0.28f, 0, 0, 0.084f},      // ... at its true width
        {0.3f, 0.28f, 30, 1, 1},          // slanted
        {0.3f, 1, 0, 1, 1},               //
        {0.3f, 1, 0, 0, 0.3f},            //
        {0.5f, 1.8f, 90, 1, 1},           // 0.9 px
        {0.5f, 2.2f, 0, 1, 1.1f},         // 1.1 px: exact
        {0.5f, 2.2f, 0, 0, 1.1f},         //
        {0.3f, 8, 60, 1, 2.4f},           // 8x the fit zoom of a small sheet: exact
        {2, 3, 45, 1, 6},                 //
        {0.3f, 3.3334f, 0, 1, 1.00002f},  // exactly one pixel
    };
    for (const Case& c : cases) {
        CoverageView v = view(c.scale, c.least);
        // 40 pixels long about the view's centre, butt ends.
        float r = 20 / c.scale, cx = 32.3f / c.scale, cy = 31.6f / c.scale;
        float dx = r * std::cos(c.angle * (float)M_PI / 180), dy = r * std::sin(c.angle * (float)M_PI / 180);
        std::vector<VelloidLine> l = {{cx - dx, cy - dy, cx + dx, cy + dy, c.w, 0}};
        Ink got = ink(l, v);
        EXPECT_NEAR(got.total / 40, c.want, 0.02 * c.want)
            << c.w << " pt at " << c.scale << " px/pt, " << c.angle << " degrees, least " << c.least;
    }
}

// A widened line has full coverage where it covers a whole pixel, as PDFium draws it: a hairline
// centred on a pixel row is black there, one centred between two rows covers each half.
TEST(LineRef, WidenedHairlineCoversItsPixel) {
    struct Case {
        float y;  // page y of the line, 1 px/pt; pixel row k spans y in (63 - k, 64 - k)
        int row;
        float want;
    } cases[] = {{31.5f, 32, 1}, {32, 31, 0.5f}, {32, 32, 0.5f}, {31.75f, 32, 0.75f}};
    CoverageView v = view(1, 1);
    for (const Case& c : cases) {
        VelloidLine l = {10, c.y, 50, c.y, 0.3f, 0};
        EXPECT_NEAR(page_ref_line_coverage(&l, 1, 0, v, 30, c.row), c.want, 1e-4) << c.y;
    }
}

// Records meeting at continuing ends (cap 3) share the pixels of the seam: each pixel goes to
// one of them, so the sum of the records' coverages never passes one, the ink drawn is the
// stroke's area, and a straight run draws exactly as one record. Square caps (what a join gives)
// would cover a seam twice; butt ends would blend two half-covered pixels into a lighter one.
TEST(LineRef, ContinuingEndsTileTheStroke) {
    struct Case {
        const char* what;
        float scale, w;
        float cx, cy, radius;  // a circle (radius > 0) of n records, or
        int n;                 // a straight run of n records along x from cx
        float least;
    } cases[] = {
        {"straight run, one-pixel hairline between two rows", 1, 0.3f, 12.25f, 32, 0, 9, 1},
        {"straight run, 3 px, seams on pixel centres", 1, 3, 12.5f, 32.2f, 0, 8, 1},
        {"circle of radius 1.5 px, hairline", 1, 0.3f, 32.3f, 31.9f, 1.5f, 40, 1},
        {"circle of radius 6 px, 1 px", 4, 0.25f, 8.1f, 8, 1.5f, 40, 1},
        // Centred on a pixel corner: the diagonal seams run through pixel centres.
        {"circle of radius 12 px, 4 px, seams through pixel centres", 8, 0.5f, 4, 4, 1.5f, 40, 1},
        {"circle of radius 10 px, 2 px at the exact width", 1, 2, 32, 32.5f, 10, 48, 0},
    };
    for (const Case& c : cases) {
        CoverageView v = view(c.scale, c.least);
        std::vector<VelloidLine> l;
        auto add = [&](float x0, float y0, float x1, float y1, unsigned start, unsigned end) {
            l.push_back({x0, y0, x1, y1, c.w, caps(start, end)});
        };
        if (c.radius > 0) {
            // As the library closes a smooth loop: from the middle of its first side round to it.
            std::vector<float> x(c.n), y(c.n);
            for (int i = 0; i < c.n; i++) {
                x[i] = c.cx + c.radius * (float)std::cos(2 * M_PI * i / c.n);
                y[i] = c.cy + c.radius * (float)std::sin(2 * M_PI * i / c.n);
            }
            float mx = (x[0] + x[1]) / 2, my = (y[0] + y[1]) / 2;
            add(mx, my, x[1], y[1], 3, 3);
            for (int i = 1; i < c.n; i++) add(x[i], y[i], x[(i + 1) % c.n], y[(i + 1) % c.n], 3, 3);
            add(x[0], y[0], mx, my, 3, 3);
        } else {
            for (int i = 0; i < c.n; i++)
                add(c.cx + i * 4.5f, c.cy, c.cx + (i + 1) * 4.5f, c.cy, i == 0 ? 0 : 3, i + 1 == c.n ? 0 : 3);
        }
        double length = 0;
        for (const VelloidLine& r : l) length += std::hypot(r.x1 - r.x0, r.y1 - r.y0);
        float drawn = std::fmax(c.w * c.scale, c.least);
        double want = length * c.scale * drawn;
        EXPECT_LE(ink(l, v).peak, 1.0001) << c.what;
        std::vector<uint8_t> got = picture(l, v);
        EXPECT_NEAR(ink_of(got), want, 0.04 * want) << c.what;
        if (c.radius > 0) continue;
        std::vector<VelloidLine> one = {{l[0].x0, l[0].y0, l.back().x1, l.back().y1, c.w, 0}};
        std::vector<uint8_t> whole = picture(one, v);
        int worst = 0;
        for (int i = 0; i < kSide * kSide; i++) worst = std::max(worst, std::abs(got[i] - whole[i]));
        EXPECT_LE(worst, 1) << c.what;
    }
}
