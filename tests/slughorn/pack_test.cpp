// Texture packing: curve texels, header blocks, row placement, capacity failures, formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "shapes.h"

using slughorn::Atlas;
using slughorn::Key;
using namespace shapes;

namespace {

const float* curveTexel(const Atlas& a, size_t i) {
    return static_cast<const float*>(a.curveTextureData()) + i * 4;
}

using Texel = std::pair<uint16_t, uint16_t>;

Texel bandTexel(const Atlas& a, size_t i) {
    return {a.bandTextureData()[i * 2], a.bandTextureData()[i * 2 + 1]};
}

// Curve texels in use, for shapes whose coordinates are all non-zero: every curve's last texel
// holds its end point.
size_t usedCurveTexels(const Atlas& a) {
    size_t n = a.curveTextureBytes() / 16, used = 0;
    for (size_t i = 0; i < n; ++i)
        if (curveTexel(a, i)[0] != 0 || curveTexel(a, i)[1] != 0) used = i + 1;
    return used;
}

std::string buildError(Atlas& a) {
    try {
        a.build();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Pack, CurveTexelsShareConnectedEndPoints) {
    struct {
        const char* name;
        Curves curves;
        size_t texels;
    } cases[] = {
        {"closed_square", rect(1, 1, 5, 5), 5},
        {"closed_triangle", polygon({{1, 1}, {5, 1}, {3, 4}}), 4},
        {"two_disjoint_lines", {line(1, 1, 2, 2), line(3, 3, 4, 4)}, 4},
        {"circle_of_quadratics", circle(10, 10, 5), 9},
        {"square_and_triangle", concat(rect(1, 1, 5, 5), polygon({{6, 1}, {9, 1}, {7, 4}})), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Atlas atlas(8192);
        atlas.addShape(Key(1), info(c.curves));
        atlas.build();
        EXPECT_EQ(usedCurveTexels(atlas), c.texels);
    }
}

TEST(Pack, ConnectedCurveLayout) {
    // Square (1,1) (5,1) (5,5) (1,5): T of curve i is texel i; texel i+1 starts with its end.
    Atlas atlas(8192);
    atlas.addShape(Key(1), info(rect(1, 1, 5, 5)));
    atlas.build();
    const float want[5][4] = {{1, 1, 5, 1}, {5, 1, 5, 5}, {5, 5, 1, 5}, {1, 5, 1, 1}, {1, 1, 0, 0}};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(curveTexel(atlas, i)[k], want[i][k]) << i << "," << k;
}

TEST(Pack, HeaderBlockOfOneBandPerAxis) {
    Atlas atlas(8192);
    atlas.addShape(Key(1), info(rect(1, 1, 5, 5), 1, 1));
    atlas.build();
    auto shape = atlas.getShape(Key(1));
    ASSERT_TRUE(shape && shape->packed);
    EXPECT_EQ(shape->bandLocX, 0u);
    EXPECT_EQ(shape->bandLocY, 0u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bandTexel(atlas, i), (Texel{0, 0}));
    // 64 indirection entries + 1 + 1 headers: the lists start at offset 66.
    EXPECT_EQ(bandTexel(atlas, 64), (Texel{4, 66}));
    EXPECT_EQ(bandTexel(atlas, 65), (Texel{4, 70}));
    // Horizontal list by largest x: curves 0, 1, 2 reach x = 5 (index order), curve 3 x = 1.
    const uint16_t hList[] = {0, 1, 2, 3}, vList[] = {1, 2, 3, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bandTexel(atlas, 66 + k), (Texel{hList[k], 0}));
        EXPECT_EQ(bandTexel(atlas, 70 + k), (Texel{vList[k], 0}));
    }
}

TEST(Pack, BlockThatWouldStraddleARowStartsTheNextRow) {
    // Width 128: the first shape takes 66 + 3 + 3 = 72 texels; a second 66-texel block would
    // cross column 128.
    Atlas atlas(128);
    Curves tri = polygon({{1, 1}, {5, 1}, {3, 4}});
    atlas.addShape(Key(2), info(tri));
    atlas.addShape(Key(1), info(tri));
    atlas.build();
    EXPECT_EQ(atlas.getShape(Key(1))->bandLocX, 0u);
    EXPECT_EQ(atlas.getShape(Key(1))->bandLocY, 0u);
    EXPECT_EQ(atlas.getShape(Key(2))->bandLocX, 0u);
    EXPECT_EQ(atlas.getShape(Key(2))->bandLocY, 1u);
    EXPECT_EQ(atlas.bandTextureHeight(), 2u);
    // Its lists follow the block in the same row; their entries point at the second shape's
    // curves, which start at curve texel 4.
    EXPECT_EQ(bandTexel(atlas, 128 + 64), (Texel{3, 66}));
    EXPECT_EQ(bandTexel(atlas, 128 + 66).first, 4u);
}

TEST(Pack, HeaderBlockWiderThanARowFailsTheBuild) {
    Atlas atlas(64);
    atlas.addShape(Key(1), info(rect(1, 1, 5, 5), 1, 1));
    EXPECT_EQ(buildError(atlas),
              "Atlas::build: Key(0x1)'s band header block (66 texels) does not fit in a texture "
              "row of width 64");
    EXPECT_FALSE(atlas.isBuilt());
}

TEST(Pack, OversizedShapeIsDroppedWhenAddedAndTheRestBuilds) {
    struct {
        int curves;
        const char* message;
    } cases[] = {
        {65536,
         "Atlas::buildShapeBands: Key(0x2)'s band has 65536 curves, exceeding the uint16_t "
         "band-header capacity (65535)"},
        // Both lists hold every curve: the vertical list starts 66 + 65535 texels after H.
        {65535,
         "Atlas::buildShapeBands: Key(0x2)'s band data spans 65601 texels, exceeding the "
         "uint16_t band-header offset capacity (65535)"},
        {65469, ""},  // the vertical list starts exactly at offset 65535
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curves);
        Atlas atlas(8192);
        atlas.addShape(Key(1), info(rect(1, 1, 5, 5)));
        std::string error;
        try {
            atlas.addShape(Key(2), info(Curves(size_t(c.curves), line(1, 1, 2, 2)), 1, 1));
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(atlas.hasShape(Key(2)), error.empty());
        EXPECT_EQ(buildError(atlas), "");
        EXPECT_TRUE(atlas.getShape(Key(1))->packed);
    }
}

TEST(Pack, SmallShapeTexturesAreOneFullRow) {
    Atlas atlas(8192);
    atlas.addShape(Key(1), info(rect(1, 1, 5, 5)));
    atlas.build();
    EXPECT_EQ(atlas.curveTextureHeight(), 1u);
    EXPECT_EQ(atlas.curveTextureBytes(), 8192u * 16);
    EXPECT_EQ(atlas.bandTextureHeight(), 1u);
    EXPECT_EQ(atlas.bandTextureBytes(), 8192u * 4);
}

TEST(Pack, HalfFloatCurveTexture) {
    Atlas atlas(8192);
    atlas.setCurveTextureFormat(Atlas::CurveTextureFormat::RGBA16F);
    atlas.addShape(Key(1), info(rect(1, 1, 5, 5)));
    atlas.build();
    ASSERT_EQ(atlas.curveTextureBytes(), 8192u * 8);
    const uint16_t* t = static_cast<const uint16_t*>(atlas.curveTextureData());
    EXPECT_EQ(t[0], 0x3C00);  // 1
    EXPECT_EQ(t[2], 0x4500);  // 5
    EXPECT_EQ(t[18], 0);      // z of the closing texel
}

TEST(Pack, HalfFromFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        uint16_t out;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.5f, 0xC100},
        {1.0f + 0x1p-11f, 0x3C00},             // tie between 0x3C00 and 0x3C01: to even
        {1.0f + 3 * 0x1p-11f, 0x3C02},         // tie between 0x3C01 and 0x3C02: to even
        {1.0f + 0x1p-11f + 0x1p-20f, 0x3C01},  // just above the tie
        {0x1p-14f, 0x0400},                    // smallest normal
        {0x1p-15f, 0x0000},                    // below it: signed zero, no subnormals
        {-0x1p-15f, 0x8000},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00},  // rounds to 65536: infinity
        {-1e6f, 0xFC00},
        {inf, 0x7C00},
        {-inf, 0xFC00},
    };
    for (const auto& c : cases) EXPECT_EQ(slughorn::halfFromFloat(c.in), c.out) << c.in;
    EXPECT_EQ(slughorn::halfFromFloat(std::numeric_limits<float>::quiet_NaN()) & 0x7C00, 0x7C00);
    EXPECT_NE(slughorn::halfFromFloat(std::numeric_limits<float>::quiet_NaN()) & 0x3FF, 0);
}

TEST(Pack, PackingFollowsKeyOrderNotInsertionOrder) {
    const Key keys[] = {Key("f10"), Key(3), Key("f2"), Key(1)};
    auto pack = [&](bool reversed) {
        auto atlas = std::make_unique<Atlas>(8192);
        for (int i = 0; i < 4; ++i) {
            int k = reversed ? 3 - i : i;
            atlas->addShape(keys[k], info(circle(10, 10, float(k + 2))));
        }
        atlas->build();
        return atlas;
    };
    auto a = pack(false), b = pack(true);
    ASSERT_EQ(a->curveTextureBytes(), b->curveTextureBytes());
    ASSERT_EQ(a->bandTextureBytes(), b->bandTextureBytes());
    EXPECT_EQ(std::memcmp(a->curveTextureData(), b->curveTextureData(), a->curveTextureBytes()), 0);
    EXPECT_EQ(std::memcmp(a->bandTextureData(), b->bandTextureData(), a->bandTextureBytes()), 0);
    // Numbers first: Key(1) holds the first block and its curves the first texels.
    EXPECT_EQ(a->getShape(Key(1))->bandLocX, 0u);
    EXPECT_FLOAT_EQ(curveTexel(*a, 0)[0], 15);  // Key(1) is the circle of radius 5 about (10, 10)
}

TEST(Pack, RegistryAfterBuild) {
    Atlas atlas(8192);
    atlas.addShape(Key(1), info(rect(1, 1, 5, 5)));
    atlas.addShape(Key(2), info({}));  // no curves: kept, but gets no band block
    auto before = atlas.getShape(Key(1));
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->packed);
    EXPECT_FLOAT_EQ(before->metrics.width, 4);

    EXPECT_THROW(atlas.requestSDF(), std::runtime_error);
    atlas.build();
    EXPECT_TRUE(atlas.hasShape(Key(2)));
    EXPECT_TRUE(atlas.getShape(Key(2))->packed);
    EXPECT_FALSE(atlas.getShape(Key(3)));
    EXPECT_FALSE(atlas.hasShape(Key(3)));

    // Built: later shapes are ignored and a second build changes nothing.
    atlas.addShape(Key(3), info(rect(1, 1, 5, 5)));
    atlas.build();
    EXPECT_FALSE(atlas.hasShape(Key(3)));
    EXPECT_EQ(atlas.shapeCount(), 2u);
    try {
        atlas.setSDF(false);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Atlas::setSDF: must be called before build()");
    }
}
