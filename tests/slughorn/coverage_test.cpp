// The CPU coverage reference on packed atlases: inside, outside, edges, holes, transforms, and
// the 8-bit render built on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "coverage.h"
#include "shapes.h"

using slughorn::Atlas;
using slughorn::CoverageTextures;
using slughorn::CoverageView;
using slughorn::Key;
using namespace shapes;

namespace {

VelloidInst instance(const Atlas::Shape& s, const float* m = nullptr, uint32_t color = 0xFF000000) {
    const float id[6] = {1, 0, 0, 1, 0, 0};
    if (!m) m = id;
    return {m[0],
            m[1],
            m[2],
            m[3],
            m[4],
            m[5],
            s.metrics.minX,
            s.metrics.maxY - s.metrics.height,
            s.metrics.minX + s.metrics.width,
            s.metrics.maxY,
            s.bandScaleX,
            s.bandScaleY,
            s.bandOffsetX,
            s.bandOffsetY,
            s.bandLocX,
            s.bandLocY,
            s.bandMaxX,
            s.bandMaxY,
            color,
            0};
}

CoverageTextures textures(const Atlas& a) {
    return {static_cast<const float*>(a.curveTextureData()), a.curveTextureHeight(), a.bandTextureData(),
            a.bandTextureHeight(), 13};
}

// A one-shape atlas and its black instance; the view maps page points 1:1 to pixels of a page
// 100 points high (pixel row 0 at page y = 100).
struct Scene {
    Atlas atlas{8192};
    VelloidInst inst{};
    CoverageTextures tex;
    CoverageView view{1, 100, 0, 0};

    explicit Scene(const Curves& curves, const float* m = nullptr) {
        atlas.addShape(Key(1), info(curves));
        atlas.build();
        inst = instance(*atlas.getShape(Key(1)), m);
        tex = textures(atlas);
    }

    // Coverage at the pixel whose centre is page point (x, y).
    float at(float x, float y, uint32_t* curves = nullptr) const {
        int px = int(std::floor(x)), py = int(std::floor(100 - y));
        return slughorn::coverage_at(tex, inst, view, px, py, curves);
    }
};

struct Probe {
    float x, y, want, tol;
};

struct CoverageCase {
    const char* name;
    Curves curves;
    std::vector<float> m;  // instance transform, empty = identity
    std::vector<Probe> probes;
};

const float kCos30 = std::sqrt(3.0f) / 2;

}  // namespace

TEST(Coverage, InsideOutsideAndEdges) {
    const std::vector<Probe> rectProbes = {
        {20.5f, 40.5f, 1, 0.001f},   {5.5f, 40.5f, 0, 0},         {20.5f, 70.5f, 0, 0},
        {10.5f, 40.5f, 0.5f, 0.02f}, {30.5f, 40.5f, 0.5f, 0.02f}, {20.5f, 60.5f, 0.5f, 0.02f},
        {20.5f, 20.5f, 0.5f, 0.02f}, {11.5f, 21.5f, 1, 0.001f},   {9.5f, 40.5f, 0, 0},
    };
    const CoverageCase cases[] = {
        {"rectangle_ccw", rect(10.5f, 20.5f, 30.5f, 60.5f), {}, rectProbes},
        {"rectangle_cw", rect(10.5f, 20.5f, 30.5f, 60.5f, false), {}, rectProbes},
        // Edge probes avoid the circles' axis extremes, where one ray runs tangent to the
        // outline and the result hangs on the last bit of the arc's control point.
        {"glyph_O",
         concat(circle(50.5f, 50.5f, 25), circle(50.5f, 50.5f, 10, false)),
         {},
         {{67.5f, 50.5f, 1, 0.001f},
          {50.5f, 32.5f, 1, 0.001f},
          {50.5f, 50.5f, 0, 0},
          {80.5f, 50.5f, 0, 0},
          {65.5f, 70.5f, 0.5f, 0.05f},
          {30.5f, 35.5f, 0.5f, 0.05f},
          {56.5f, 58.5f, 0.5f, 0.05f},
          {44.5f, 42.5f, 0.5f, 0.05f}}},
        {"square_with_hole",
         concat(rect(10.5f, 10.5f, 90.5f, 90.5f), rect(30.5f, 30.5f, 70.5f, 70.5f, false)),
         {},
         {{50.5f, 50.5f, 0, 0},
          {20.5f, 50.5f, 1, 0.001f},
          {30.5f, 50.5f, 0.5f, 0.02f},
          {50.5f, 70.5f, 0.5f, 0.02f},
          {95.5f, 50.5f, 0, 0}}},
        // Nonzero winding: an inner loop turning the same way adds to the fill.
        {"square_with_same_turning_inner_loop",
         concat(rect(10.5f, 10.5f, 90.5f, 90.5f), rect(30.5f, 30.5f, 70.5f, 70.5f)),
         {},
         {{50.5f, 50.5f, 1, 0.001f}, {30.5f, 50.5f, 1, 0.001f}, {95.5f, 50.5f, 0, 0}}},
        // Centred square of side 20, scaled 2 and turned 30 degrees; its right edge's midpoint
        // lands on the pixel centre (50.5, 50.5).
        {"rotated_scaled_square",
         rect(-10, -10, 10, 10),
         {2 * kCos30, 1, -1, 2 * kCos30, 50.5f - 20 * kCos30, 40.5f},
         {{50.5f - 20 * kCos30, 40.5f, 1, 0.001f},
          {50.5f, 50.5f, 0.5f, 0.02f},
          {90.5f, 50.5f, 0, 0},
          {10.5f, 90.5f, 0, 0}}},
    };
    for (const CoverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.curves, c.m.empty() ? nullptr : c.m.data());
        for (const Probe& p : c.probes) EXPECT_NEAR(s.at(p.x, p.y), p.want, p.tol) << p.x << "," << p.y;
    }
}

TEST(Coverage, QuadIsDilatedByOneAndAHalfPixels) {
    Scene s(rect(10.5f, 20.5f, 30.5f, 60.5f));
    uint32_t curves = 99;
    EXPECT_EQ(s.at(9.5f, 40.5f, &curves), 0);  // one pixel out: a fragment that covers nothing
    EXPECT_GT(curves, 0u);
    EXPECT_EQ(s.at(8.5f, 40.5f, &curves), 0);  // two pixels out: no fragment at all
    EXPECT_EQ(curves, 0u);
}

TEST(Coverage, RenderCompositesOverWhite) {
    // Opaque red rectangle, then half-transparent blue overlapping its right part.
    Atlas atlas(8192);
    atlas.addShape(Key(1), info(rect(10.5f, 20.5f, 30.5f, 60.5f)));
    atlas.addShape(Key(2), info(rect(25.5f, 20.5f, 45.5f, 60.5f)));
    atlas.build();
    const VelloidInst insts[2] = {instance(*atlas.getShape(Key(1)), nullptr, 0xFF0000FF),
                                  instance(*atlas.getShape(Key(2)), nullptr, 0x80FF0000)};
    const CoverageTextures tex = textures(atlas);
    std::vector<uint8_t> img(100 * 100 * 3);
    slughorn::CoverageStats stats;
    ASSERT_EQ(slughorn::coverage_render(tex, insts, 2, {1, 100, 0, 0}, img.data(), 100, 100, 3, &stats), 0);
    auto px = [&](float x, float y) {
        const uint8_t* p = &img[(size_t(100 - y) * 100 + size_t(x)) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(px(15.5f, 40.5f), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(px(5.5f, 40.5f), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(px(27.5f, 40.5f), (std::vector<int>{127, 0, 128}));    // blue at 128/255 over red
    EXPECT_EQ(px(40.5f, 40.5f), (std::vector<int>{127, 127, 255}));  // over white
    std::vector<int> edge = px(10.5f, 40.5f);
    EXPECT_NEAR(edge[0], 255, 0);
    EXPECT_NEAR(edge[1], 128, 2);
    EXPECT_NEAR(edge[2], 128, 2);

    EXPECT_GT(stats.fragments, stats.covered);
    EXPECT_GT(stats.covered, 2u * 20 * 40);
    EXPECT_GE(stats.coveredCurves, stats.covered);
    EXPECT_LE(stats.coveredCurves, 8 * stats.covered);  // a rectangle's bands hold 4 + 4 curves
}

TEST(Coverage, RenderAgreesWithPointCoverage) {
    // Black glyph at 3 pixels per point, page offset in the target: every rendered pixel is
    // white minus its coverage, so the two entry points cannot drift apart.
    Scene s(concat(circle(20, 20, 12), circle(20, 20, 6, false)));
    s.view = {3, 40, 7, 11};
    const int W = 140, H = 140;
    std::vector<uint8_t> img(W * H * 4);
    ASSERT_EQ(slughorn::coverage_render(s.tex, &s.inst, 1, s.view, img.data(), W, H, 4), 0);
    int partial = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            float a = slughorn::coverage_at(s.tex, s.inst, s.view, x, y);
            int want = a < 0.001f ? 255 : 255 - int(std::nearbyint(a * 255));
            ASSERT_EQ(img[(y * W + x) * 4], want) << x << "," << y;
            ASSERT_EQ(img[(y * W + x) * 4 + 3], 255);
            partial += a > 0.01f && a < 0.99f;
        }
    }
    EXPECT_GT(partial, 100);  // the antialiased rims
}

TEST(Coverage, RenderRejectsBadArguments) {
    Scene s(rect(1, 1, 2, 2));
    uint8_t px[12];
    EXPECT_EQ(slughorn::coverage_render(s.tex, &s.inst, 1, s.view, px, 2, 2, 2), -1);
    EXPECT_EQ(slughorn::coverage_render(s.tex, &s.inst, 1, s.view, nullptr, 2, 2, 3), -1);
    EXPECT_EQ(slughorn::coverage_render(s.tex, nullptr, 1, s.view, px, 2, 2, 3), -1);
}

TEST(Coverage, DataWrappingRowEndsReadsTheSame) {
    // In a 128-texel-wide atlas, 60 loose segments fill most of the first curve row, so the
    // glyph's curves and band lists run across row ends; its pixels must not change.
    Curves filler;
    for (int i = 0; i < 60; ++i) filler.push_back(line(float(i), 1, float(i) + 0.5f, 2));
    const Curves glyph = concat(circle(20, 20, 12), circle(20, 20, 6, false));
    auto render = [&](uint32_t width, uint32_t log2) {
        Atlas atlas(width);
        atlas.addShape(Key(1), info(filler));
        atlas.addShape(Key(2), info(glyph));
        atlas.build();
        EXPECT_GE(atlas.curveTextureHeight(), width == 128 ? 2u : 1u);
        CoverageTextures tex = textures(atlas);
        tex.log2Width = log2;
        VelloidInst inst = instance(*atlas.getShape(Key(2)));
        std::vector<uint8_t> img(48 * 48 * 3);
        EXPECT_EQ(slughorn::coverage_render(tex, &inst, 1, {1, 40, 0, 0}, img.data(), 48, 48, 3), 0);
        return img;
    };
    const std::vector<uint8_t> narrow = render(128, 7);
    EXPECT_EQ(narrow, render(8192, 13));
    EXPECT_GT(std::count(narrow.begin(), narrow.end(), 0), 3 * 250);  // the ring is drawn
}
