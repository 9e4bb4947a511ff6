// The measuring arithmetic against worked figures: presets, scale labels, number formats, integer
// lengths, gross, cut and net areas at a known scale, large sheets without wrap-around, and the
// page <-> screen transforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app.h"
#include "area.h"
#include "measure.h"
#include "pageview.h"
#include "takeoff.h"
#include "tools.h"

namespace {

const int FT_AT_QUARTER_INCH = 18000;  // page units of one foot at "1/4 in = 1 ft"
const int INCH = 72000;

void set_scale(int scale, int unit) {
    g_core.scale = scale;
    g_unit = unit;
}

struct Fresh : ::testing::Test {
    void SetUp() override { tools_clear_shapes(); }
};

TEST(Presets, ValuesNamesAndUnits) {
    const int micro[SC_PRESETS] = {444444, 222222, 111111, 74069,  55555, 37041, 27777, 18513,
                                   13888,  138888, 277777, 694444, 17638, 35277, 70555};
    for (int i = 0; i < SC_PRESETS; i++) {
        EXPECT_EQ(sc_pre_micro(i), micro[i]) << i;
        EXPECT_EQ(sc_pre_unit(i), i < 12 ? 0 : 3) << i;
    }
    EXPECT_STREQ(sc_pre_name(3), "3/16 in = 1 ft");
    EXPECT_STREQ(sc_pre_name(99), "1:200 (m)");
    EXPECT_EQ(sc_pre_ftin(12), 0);
    EXPECT_EQ(sc_pre_ratio(13), 100);
    EXPECT_EQ(sc_pre_ratio(40), 200);
    EXPECT_STREQ(unit_name(4), "cm");
    EXPECT_STREQ(unit_name(9), "ft");
}

TEST_F(Fresh, ScaleLabelAndCurrentPreset) {
    struct Case {
        int scale, unit;
        const char* label;
        int preset;
    } cases[] = {
        {0, 0, "No scale set.", -1},
        {13889, 0, "1 in = 1 ft", 8},      // within 2 of the preset
        {13891, 0, "1 in = 1.00 ft", -1},  // 3 away
        {100000, 0, "1 in = 7.20 ft", -1},
        {17638, 0, "1 in = 1.26 ft", -1},  // a metric preset's value in the wrong unit
        {17638, 3, "1:50 (m)", 12},
        {-5, 3, "No scale set.", -1},
    };
    for (const Case& c : cases) {
        set_scale(c.scale, c.unit);
        EXPECT_STREQ(sc_label(), c.label) << c.scale << " " << c.unit;
        EXPECT_EQ(sc_current_preset(), c.preset) << c.scale;
    }
    // The label follows a change of unit alone.
    set_scale(100000, 0);
    EXPECT_STREQ(sc_label(), "1 in = 7.20 ft");
    g_unit = 3;
    EXPECT_STREQ(sc_label(), "1 in = 7.20 m");
}

TEST_F(Fresh, ApplyingAPresetSetsScaleUnitAndAsksForRebuild) {
    g_sb_count = 7;
    sc_apply(13);
    EXPECT_EQ(g_core.scale, 35277);
    EXPECT_EQ(g_unit, 3);
    EXPECT_EQ(g_sb_count, -1);
}

TEST_F(Fresh, NumberFormats) {
    const std::pair<int, const char*> milli[] = {
        {5, "0.00"},   {1050, "1.05"}, {12345, "12.34"},          {1005, "1.00"},
        {999, "0.99"}, {0, "0.00"},    {2147483647, "2147483.64"}};
    for (auto& c : milli) EXPECT_EQ(milli_str(c.first), c.second);
    EXPECT_EQ(fmt_len(INCH), "1.00 in (paper)");
    EXPECT_EQ(fmt_area(0), "0.00 sq in");
    sc_apply(8);
    EXPECT_EQ(fmt_len(INCH), "0.99 ft");  // 72000 * 13888 / 10^6 = 999 milli-feet
    EXPECT_EQ(fmt_area(99980), "99.98 sq ft");
    sc_apply(4);
    EXPECT_EQ(fmt_len(10 * FT_AT_QUARTER_INCH), "9.99 ft");  // the presets' intended truncation
}

TEST_F(Fresh, LiveLabelChangesInStepsOfTenPageUnits) {
    sc_apply(8);
    std::string first = live_label(INCH);
    EXPECT_EQ(first, "0.99 ft");
    EXPECT_EQ(live_label(INCH + 9), first);  // same step of ten: the old text stays
    EXPECT_EQ(live_label(INCH + 80), "1.00 ft");
    g_core.scale = 0;
    EXPECT_EQ(live_label(INCH + 80), "1.00 in (paper)");  // losing the scale always redraws
}

TEST(Lengths, IntegerLengthTable) {
    struct Case {
        int x0, y0, x1, y1, len;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {0, 0, 30000, 0, 30000},      // even extents survive the halving
        {0, 0, 30001, 40001, 50000},  // odd ones lose the lowest bit
        {0, 0, 900000, 0, 899968},
        {0, 0, 3, 4, 5},
        {100, 100, 97, 96, 5},
        {-2147483647, 0, 2147483647, 0, 2147483647},  // an extent past 2^31 clamps, never wraps
    };
    for (const Case& c : cases) EXPECT_EQ(line_len(c.x0, c.y0, c.x1, c.y1), c.len) << c.x1 << "," << c.y1;
}

TEST_F(Fresh, PolylineLengthsCloseOnlyWhenClosed) {
    int xs[] = {0, 30000, 30000}, ys[] = {0, 0, 40000};
    int open = meas_add_poly(0, xs, ys, 3, 0, 0);
    int closed = meas_add_poly(0, xs, ys, 3, 1, 0);
    EXPECT_EQ(poly_len(open), 70000);
    EXPECT_EQ(poly_len(closed), 120000);
}

// Areas at "1/4 in = 1 ft" (1 ft = 18000 page units) and on paper, as area indexes.
int rect_ft(double x0, double y0, double x1, double y1, int neg) {
    const int f = FT_AT_QUARTER_INCH;
    return meas_add_rect(0, (int)(x0 * f), (int)(y0 * f), (int)(x1 * f), (int)(y1 * f), neg);
}

TEST_F(Fresh, RectangleCutoutsAtAQuarterInchScale) {
    sc_apply(4);
    int area = rect_ft(0, 0, 10, 10, 0);
    EXPECT_EQ(sh_area(area), 99980);
    EXPECT_EQ(fmt_area(sh_area(area)), "99.98 sq ft");
    rect_ft(4, 4, 6, 6, 1);
    EXPECT_EQ(shape_net_milli(area), 95984);

    tools_clear_shapes();
    sc_apply(4);
    int big = meas_add_rect(0, 0, 0, 360000, 360000, 0);
    int a = meas_add_rect(0, 36000, 36000, 108000, 108000, 1);
    int b = meas_add_rect(0, 72000, 72000, 144000, 144000, 1);
    int both[] = {a, b};
    EXPECT_EQ(shape_cut_milli(big, both, 2), 27979);  // the doubly covered part counts once
    EXPECT_EQ(shape_net_milli(big), 371981);
    EXPECT_EQ(shape_net_milli(a), sh_area(a));  // a cutout's own value is its gross area

    tools_clear_shapes();
    sc_apply(4);
    area = rect_ft(0, 0, 10, 10, 0);
    rect_ft(5, 5, 15, 15, 1);
    EXPECT_EQ(shape_net_milli(area), 74990);
}

TEST_F(Fresh, TouchingShapesNeitherCutNorOverlap) {
    sc_apply(4);
    int area = rect_ft(0, 0, 10, 10, 0);
    int edge = rect_ft(10, 0, 20, 10, 1);
    EXPECT_EQ(shape_cut_milli(area, &edge, 1), 0);
    EXPECT_EQ(g_cut_hit, 0);
    EXPECT_EQ(shape_net_milli(area), 99980);
    int neighbour = rect_ft(0, 10, 10, 20, 0);  // shares only the lower edge
    EXPECT_FALSE(shape_overlaps_any(neighbour));
    int inside = rect_ft(2, 2, 3, 3, 0);
    EXPECT_TRUE(shape_overlaps_any(inside));
}

TEST_F(Fresh, CutoutsOnlyCountOnTheirPageAndAsAreas) {
    sc_apply(4);
    int area = rect_ft(0, 0, 10, 10, 0);
    meas_add_rect(1, 0, 0, 90000, 90000, 1);  // another page
    int xs[] = {0, 90000, 0}, ys[] = {0, 0, 90000};
    meas_add_poly(0, xs, ys, 3, 0, 1);  // open: a length, never a cutout
    EXPECT_EQ(shape_net_milli(area), 99980);
    rect_ft(-5, -5, 20, 20, 1);  // larger than the area: never below zero
    EXPECT_EQ(shape_net_milli(area), 0);
}

TEST_F(Fresh, PolygonAreasAndPolygonCutouts) {
    sc_apply(4);
    int sx[] = {0, 180000, 180000, 0}, sy[] = {0, 0, 180000, 180000};
    meas_add_poly(0, sx, sy, 4, 1, 0);
    EXPECT_EQ(sh_area(0), 99980);  // the same square as a closed polyline
    int tx[] = {0, 180000, 0}, ty[] = {0, 0, 180000};
    int tri = meas_add_poly(0, tx, ty, 3, 1, 1);
    EXPECT_EQ(shape_cut_milli(0, &tri, 1), 49985);

    // Without a scale: thousandths of a paper square inch.
    tools_clear_shapes();
    int px[] = {0, INCH, 0}, py[] = {0, 0, INCH};
    meas_add_poly(0, px, py, 3, 1, 0);
    EXPECT_EQ(sh_area(0), 500);
    int sq = meas_add_rect(0, 0, 0, INCH, INCH, 0);
    EXPECT_EQ(sh_area(sq), 1000);
    // A bow-tie's two halves cancel in the shoelace sum; as a cutout its middle slab spans the
    // square, since only crossings between different shapes cut slabs.
    int bx[] = {0, INCH, INCH, 0}, by[] = {0, INCH, 0, INCH};
    int bow = meas_add_poly(0, bx, by, 4, 1, 1) + 1;
    EXPECT_EQ(sh_area(bow), 0);
    EXPECT_EQ(shape_cut_milli(sq, &bow, 1), 1000);
}

TEST_F(Fresh, LargeSheetsNeitherWrapNorOverflow) {
    // ARCH E (36 x 48 in) at "1/32 in = 1 ft": the area is the product of the side lengths.
    sc_apply(0);
    const int w = 36 * INCH, h = 48 * INCH;
    int r = meas_add_rect(0, 0, 0, w, h, 0);
    long long side_w = (long long)w * 444444 / 1000000, side_h = (long long)h * 444444 / 1000000;
    EXPECT_EQ(sh_area(r), side_w * side_h / 1000);
    int xs[] = {0, w, w, 0}, ys[] = {0, 0, h, h};
    meas_add_poly(0, xs, ys, 4, 1, 0);
    EXPECT_EQ(sh_area(1), sh_area(r));
    int inner = meas_add_rect(0, INCH, INCH, w - INCH, h - INCH, 1);
    EXPECT_EQ(shape_net_milli(r), sh_area(r) - sh_area(inner));

    // A 36 x 24 in sheet at "1 in = 50 ft" is 2,160,000 sq ft: past the 32-bit range, clamped.
    tools_clear_shapes();
    sc_apply(11);
    r = meas_add_rect(0, 0, 0, 36 * INCH, 24 * INCH, 0);
    EXPECT_EQ(sh_area(r), 2147483647);
}

TEST(Crossings, HeightsOfCrossingTouchingAndParallelSegments) {
    ShEdge diag{0, 0, 64000, 64000, 0}, anti{0, 64000, 64000, 0, 1};
    EXPECT_EQ(edge_cross_y(&diag, &anti), 32000);
    ShEdge from_end{64000, 64000, 128000, 0, 1};  // touches only at diag's end
    EXPECT_EQ(edge_cross_y(&diag, &from_end), 64000);
    ShEdge parallel{0, 6400, 64000, 70400, 1}, apart{100000, 0, 100000, 9000, 1};
    EXPECT_EQ(edge_cross_y(&diag, &parallel), -1);
    EXPECT_EQ(edge_cross_y(&diag, &apart), -1);
    // Beyond 41 inches the products pass 32 bits; they are formed in 64.
    ShEdge long_a{0, 0, 8000000, 8000000, 0}, long_b{0, 8000000, 8000000, 0, 1};
    EXPECT_EQ(edge_cross_y(&long_a, &long_b), 4000000);
}

TEST(Transforms, PageAndScreenRoundTripWithinOnePixel) {
    const int zooms[] = {137, 1000, 2333, 64000, 200000};
    const long long origins[] = {-123456789, 0, 5432100, -400000000000LL};
    for (int z : zooms)
        for (long long o : origins) {
            if (o / z * -1000 > 2000000000LL) continue;  // beyond the page-unit range at this zoom
            pv.zoom = z;
            pv.origin_x = o;
            pv.origin_y = -o / 3;
            for (int s = -50; s < 2000; s += 97) {
                int back = page_to_sx(sx_to_page(s));
                EXPECT_LE(std::abs(back - s), 1) << z << " " << o << " " << s;
                back = page_to_sy(sy_to_page(s));
                EXPECT_LE(std::abs(back - s), 1) << z << " " << o << " " << s;
            }
        }
    pv.zoom = 2000;
    pv.origin_x = 10500;
    EXPECT_EQ(page_to_sx(INCH), 10 + 144);
    EXPECT_EQ(sx_to_page(154), 71750);  // (154000 - 10500) * 1000 / 2000: truncated both ways
}

TEST_F(Fresh, ClearingForgetsShapesNotesAndScale) {
    sc_apply(4);
    rect_ft(0, 0, 1, 1, 0);
    meas_add_line(0, 0, 0, 5, 5);
    int xs[] = {0, 1}, ys[] = {0, 1};
    meas_add_poly(0, xs, ys, 2, 0, 0);
    meas_add_note(0, 1, 1, "door");
    int ver = g_nt_ver;
    g_sb_count = 3;
    tools_clear_shapes();
    EXPECT_TRUE(g_rc_page.empty() && g_ln_page.empty() && g_pl_page.empty() && g_pv_x.empty() &&
                g_nt_text.empty());
    EXPECT_EQ(g_core.scale, 0);
    EXPECT_EQ(g_unit, 0);
    EXPECT_EQ(g_sb_count, -1);
    EXPECT_GT(g_nt_ver, ver);
}

TEST_F(Fresh, APolylineCountPastThePoolReadsOnlyThePool) {
    int xs[] = {0, INCH, INCH, 0}, ys[] = {0, 0, INCH, INCH};
    meas_add_poly(0, xs, ys, 4, 1, 0);
    g_pl_n[0] = 1000;  // as a damaged file could state it
    EXPECT_EQ(sh_area(0), 1000);
    EXPECT_EQ(poly_len(0), 4 * INCH);
}

}  // namespace
