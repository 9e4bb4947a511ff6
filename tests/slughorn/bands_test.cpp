// Per-shape bands: counts, membership, list order, indirection and the add-time failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "shapes.h"

using slughorn::Atlas;
using slughorn::Key;
using namespace shapes;

namespace {

// n unconnected diagonal segments spread over [0, n] x [0, n].
Curves segments(int n) {
    Curves c;
    for (int i = 0; i < n; ++i) c.push_back(line(float(i), float(i), float(i + 1), float(i + 1)));
    return c;
}

std::string addError(Atlas& atlas, const Key& key, const Atlas::ShapeInfo& info) {
    try {
        atlas.addShape(key, info);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

struct CountCase {
    const char* name;
    int curves;
    uint32_t bandsX, bandsY;
    std::vector<float> splitsY;
    uint32_t wantX, wantY;
};

}  // namespace

TEST(Bands, CountPerAxis) {
    const CountCase cases[] = {
        {"three_curves_automatic", 3, 0, 0, {}, 1, 1},
        {"four_curves_automatic", 4, 0, 0, {}, 2, 2},
        {"forty_curves_capped", 40, 0, 0, {}, 16, 16},
        {"sixty_four_curves", 64, 0, 0, {}, 16, 16},
        {"sixty_five_supplied", 65, 5, 5, {}, 5, 5},
        {"splits_win_over_count", 10, 0, 9, {0.25f, 0.5f}, 5, 3},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        Atlas atlas(8192);
        Atlas::ShapeInfo in = info(segments(c.curves), c.bandsX, c.bandsY);
        in.splitsY = c.splitsY;
        atlas.addShape(Key(1), in);
        const Atlas::ShapeBuild* b = atlas.findShape(Key(1));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->bandMaxX + 1, c.wantX);
        EXPECT_EQ(b->bandMaxY + 1, c.wantY);
        EXPECT_EQ(b->vBands.size(), c.wantX);
        EXPECT_EQ(b->hBands.size(), c.wantY);
    }
}

TEST(Bands, SingleBandMapsEverySlotToZero) {
    Atlas atlas(8192);
    atlas.addShape(Key(1), info(segments(3)));
    const Atlas::ShapeBuild* b = atlas.findShape(Key(1));
    ASSERT_NE(b, nullptr);
    for (int m = 0; m < 32; ++m) {
        EXPECT_EQ(b->yIndirection[m], 0);
        EXPECT_EQ(b->xIndirection[m], 0);
    }
    EXPECT_EQ(b->hBands[0].count, 3u);
}

TEST(Bands, FrameTransformAndIndirection) {
    // Box [10, 50] x [20, 28]; y split at a quarter, x in two equal bands.
    Atlas atlas(8192);
    Atlas::ShapeInfo in = info(rect(10, 20, 50, 28), 2, 0);
    in.splitsY = {0.25f};
    atlas.addShape(Key(1), in);
    const Atlas::ShapeBuild* b = atlas.findShape(Key(1));
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->metrics.minX, 10);
    EXPECT_FLOAT_EQ(b->metrics.maxY, 28);
    EXPECT_FLOAT_EQ(b->metrics.width, 40);
    EXPECT_FLOAT_EQ(b->metrics.height, 8);
    EXPECT_FLOAT_EQ(b->bandScaleX, 32.0f / 40);
    EXPECT_FLOAT_EQ(b->bandOffsetX, -10 * 32.0f / 40);
    EXPECT_FLOAT_EQ(b->bandScaleY, 4);
    EXPECT_FLOAT_EQ(b->bandOffsetY, -80);
    for (int m = 0; m < 32; ++m) {
        EXPECT_EQ(b->yIndirection[m], m < 8 ? 0 : 1) << m;
        EXPECT_EQ(b->xIndirection[m], m < 16 ? 0 : 1) << m;
    }
}

TEST(Bands, CurveOnBoundaryIsListedInBothBands) {
    // Square [0, 32]^2 in two horizontal bands split at y = 16, plus two horizontal lines: one on
    // the boundary (curve 4), one inside the lower band (curve 5).
    Curves c = rect(0, 0, 32, 32);
    c.push_back(line(4, 16, 28, 16));
    c.push_back(line(4, 8, 28, 8));
    Atlas atlas(8192);
    atlas.addShape(Key(1), info(c, 1, 2));
    const Atlas::ShapeBuild* b = atlas.findShape(Key(1));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->hBands.size(), 2u);
    auto has = [](const Atlas::BandEntry& e, uint32_t i) {
        return std::find(e.curves.begin(), e.curves.end(), i) != e.curves.end();
    };
    EXPECT_TRUE(has(b->hBands[0], 4));
    EXPECT_TRUE(has(b->hBands[1], 4));
    EXPECT_TRUE(has(b->hBands[0], 5));
    EXPECT_FALSE(has(b->hBands[1], 5));
    EXPECT_FALSE(has(b->hBands[1], 0));  // the bottom edge lies below the upper band
}

TEST(Bands, ListsSortByFarEndThenIndex) {
    // Largest x per curve: 5, 9, 5, 9, 1; largest y: 2, 2, 7, 1, 7.
    Curves c = {line(0, 0, 5, 2), line(1, 0, 9, 2), line(2, 7, 5, 3), line(0, 1, 9, 0), line(0, 7, 1, 0)};
    Atlas atlas(8192);
    atlas.addShape(Key(1), info(c, 1, 1));
    const Atlas::ShapeBuild* b = atlas.findShape(Key(1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->hBands[0].curves, (std::vector<uint32_t>{1, 3, 0, 2, 4}));
    EXPECT_EQ(b->vBands[0].curves, (std::vector<uint32_t>{2, 4, 0, 1, 3}));
}

// Every band lists exactly the curves whose extent meets it (ends inclusive), largest far end
// first and ties by index, however the curves lie: scattered, sharing ends with the bounds,
// wider than the frame's bands, with ascending splits, with splits out of order.
TEST(Bands, ListsHoldExactlyTheCurvesMeetingEachBand) {
    struct Case {
        const char* name;
        int curves;
        uint32_t bandsX, bandsY;
        std::vector<float> splitsX, splitsY;
    } cases[] = {
        {"automatic", 90, 0, 0, {}, {}},
        {"few curves", 40, 0, 0, {}, {}},
        {"many bands", 300, 64, 200, {}, {}},
        {"splits", 120, 0, 0, {0.125f, 0.5f, 0.53f}, {0.25f, 0.75f}},
        {"splits out of order", 60, 0, 0, {0.75f, 0.25f}, {0.5f, 0.1f, 0.9f}},
    };
    uint32_t seed = 12345;
    auto next = [&] {  // coordinates on a 1/8 grid, so curve ends often fall on band bounds
        seed = seed * 1664525u + 1013904223u;
        return float((seed >> 8) % 257) / 8.0f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curves curves;
        for (int i = 0; i < c.curves; ++i) {
            // Every third curve left of and below the origin: far ends of either sign.
            float x = next() - (i % 3 == 0 ? 24 : 0), y = next() - (i % 3 == 0 ? 24 : 0);
            bool wide = i % 7 == 0;
            curves.push_back({{x, y}, {x + next() / 4, y}, {wide ? 32 - x : x + next() / 8, y + next() / 8}});
        }
        Atlas atlas(8192);
        Atlas::ShapeInfo in = info(curves, c.bandsX, c.bandsY);
        in.splitsX = c.splitsX;
        in.splitsY = c.splitsY;
        atlas.addShape(Key(1), in);
        const Atlas::ShapeBuild* b = atlas.findShape(Key(1));
        ASSERT_NE(b, nullptr);
        auto lo = [](const Atlas::Curve& q, bool x) {
            return x ? std::min({q.p0.x, q.p1.x, q.p2.x}) : std::min({q.p0.y, q.p1.y, q.p2.y});
        };
        auto hi = [](const Atlas::Curve& q, bool x) {
            return x ? std::max({q.p0.x, q.p1.x, q.p2.x}) : std::max({q.p0.y, q.p1.y, q.p2.y});
        };
        // A band reaches from its lower bound to its upper one: the frame's ends (the curves'
        // box), or a split snapped to the 32 slots.
        for (bool xAxis : {false, true}) {
            const std::vector<Atlas::BandEntry>& bands = xAxis ? b->vBands : b->hBands;
            float start = lo(curves[0], xAxis), end = hi(curves[0], xAxis);
            for (const Atlas::Curve& q : curves)
                start = std::min(start, lo(q, xAxis)), end = std::max(end, hi(q, xAxis));
            float size = end - start;
            const std::vector<float>& splits = xAxis ? c.splitsX : c.splitsY;
            size_t count = bands.size();
            for (size_t k = 0; k < count; ++k) {
                auto edge = [&](size_t j) {
                    if (j == 0) return start;
                    if (j == count) return end;
                    float frac = splits.empty() ? float(j) / float(count) : splits[j - 1];
                    return std::round(frac * 32) / 32 * size + start;
                };
                std::vector<uint32_t> want;
                for (uint32_t i = 0; i < curves.size(); ++i)
                    if (lo(curves[i], xAxis) <= edge(k + 1) && hi(curves[i], xAxis) >= edge(k))
                        want.push_back(i);
                std::stable_sort(want.begin(), want.end(), [&](uint32_t p, uint32_t q) {
                    return hi(curves[p], !xAxis) > hi(curves[q], !xAxis);
                });
                EXPECT_EQ(bands[k].curves, want) << (xAxis ? "vertical band " : "horizontal band ") << k;
                EXPECT_EQ(bands[k].count, want.size());
            }
        }
    }
}

TEST(Bands, TooManyBandsFailNamingTheKey) {
    struct {
        uint32_t bandsX, bandsY;
        const char* message;
    } cases[] = {
        {0, 300,
         "Atlas::buildShapeBands: Key(\"name\")'s splitsY produced 300 bands, exceeding the "
         "256-band-per-axis limit"},
        {300, 0,
         "Atlas::buildShapeBands: Key(\"name\")'s splitsX produced 300 bands, exceeding the "
         "256-band-per-axis limit"},
    };
    for (const auto& c : cases) {
        Atlas atlas(8192);
        EXPECT_EQ(addError(atlas, Key("name"), info(segments(8), c.bandsX, c.bandsY)), c.message);
        EXPECT_FALSE(atlas.hasShape(Key("name")));
    }
    Atlas atlas(8192);
    EXPECT_EQ(addError(atlas, Key("ok"), info(segments(8), 256, 256)), "");
}

TEST(Bands, HalfFloatAtlasRefusesCoordinatesBeyondItsRange) {
    Atlas atlas(8192);
    atlas.setCurveTextureFormat(Atlas::CurveTextureFormat::RGBA16F);
    EXPECT_EQ(addError(atlas, Key(7), info({line(0, 0, 70000, 1)})),
              "Atlas::buildShapeBands: shape 'Key(0x7)' reaches coordinate 70000, beyond "
              "binary16's largest finite value (65504). Under setCurveTextureFormat(RGBA16F) this "
              "coordinate cannot be represented exactly; it will be rounded to the finite limit "
              "or, when sufficiently larger, overflow to Inf. Author the shape relative to its own "
              "origin and position it with Layer::transform instead.");
    EXPECT_FALSE(atlas.hasShape(Key(7)));
    EXPECT_EQ(addError(atlas, Key(8), info({line(0, 0, 65504, 1)})), "");
}

TEST(Bands, KeysPrintAndCompare) {
    EXPECT_EQ(Key(0x1f).str(), "Key(0x1f)");
    EXPECT_EQ(Key("f12").str(), "Key(\"f12\")");
    EXPECT_TRUE(Key(7) < Key(9));
    EXPECT_TRUE(Key(0xFFFFFFFF) < Key(""));  // numbers before texts
    EXPECT_FALSE(Key(3) == Key("3"));
}

TEST(Bands, ShapeFarFromItsOriginWarnsButIsKept) {
    struct {
        Curves curves;
        const char* warning;  // empty: no warning
    } cases[] = {
        {{line(1e6f, 1e6f, 1e6f + 1, 1e6f + 1)},
         "slughorn: shape 'Key(0x3)' sits far from its own origin; coordinates reach 1e+06 while "
         "the shape spans 1x1. Only about 8 storage steps land across it (slughorn expects at "
         "least 16384), so its outline is quantized before rendering even begins."},
        {{line(-0.5f, -0.5f, 0.5f, 0.5f)}, ""},
        {{line(-0.5f, 0, 0.5f, 0)}, ""},  // a flat axis at the origin has nothing to quantize
    };
    for (const auto& c : cases) {
        Atlas atlas(8192);
        testing::internal::CaptureStderr();
        atlas.addShape(Key(3), info(c.curves));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(atlas.hasShape(Key(3)));
        if (*c.warning)
            EXPECT_EQ(err.rfind(c.warning, 0), 0u) << err;
        else
            EXPECT_EQ(err, "");
    }
}

// The band texels foreseen before a build (so an oversized shape can be cut up in advance) are
// the texels the build lays out: header block, horizontal lists, vertical lists.
TEST(Bands, BandTexelsForeseeTheBuild) {
    Curves bars;  // long thin bars: every long edge lies in every vertical band
    for (int i = 0; i < 50; ++i) bars = concat(bars, rect(0, float(i) * 2, 300, float(i) * 2 + 1));
    Curves onBounds = rect(0, 0, 32, 32);  // edges on band boundaries: listed in both bands
    struct Case {
        const char* name;
        Curves curves;
        uint32_t bandsX, bandsY;
    } cases[] = {
        {"automatic bands", segments(40), 0, 0},
        {"one curve", segments(1), 0, 0},
        {"circle, 12 bands", circle(5, 7, 30, true, 64), 12, 12},
        {"bars, 16 by 32 bands", bars, 16, 32},
        {"edges on boundaries", concat(onBounds, segments(32)), 32, 32},
    };
    for (const Case& c : cases) {
        Atlas atlas(8192);
        atlas.addShape(Key(1), info(c.curves, c.bandsX, c.bandsY));
        const Atlas::ShapeBuild* b = atlas.findShape(Key(1));
        ASSERT_NE(b, nullptr) << c.name;
        uint64_t h = 0, v = 0;
        for (const auto& band : b->hBands) h += band.count;
        for (const auto& band : b->vBands) v += band.count;
        Atlas::BandTexels t = Atlas::bandTexels(c.curves, c.bandsX, c.bandsY);
        EXPECT_EQ(t.header, 64 + b->hBands.size() + b->vBands.size()) << c.name;
        EXPECT_EQ(t.horizontal, h) << c.name;
        EXPECT_EQ(t.vertical, v) << c.name;
        EXPECT_GE(Atlas::bandTexelsBound(c.curves), t.total()) << c.name;
    }
    EXPECT_EQ(Atlas::bandTexels({}, 0, 0).total(), 0u);
}
