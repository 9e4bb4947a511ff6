// Text glyphs: one outline per (font, character), one placement per visible character.
#include <gtest/gtest.h>

#include <set>

#include "pdf_fixture.h"
#include "test_util.h"

static int glyph_count() {
    int n = 0;
    sscanf(strstr(velloid_stats(), "strokes, ") + 9, "%d glyphs", &n);
    return n;
}

static std::set<std::pair<uint32_t, uint32_t>> distinct_shapes() {
    int n = 0;
    const VelloidInst* in = velloid_instances(&n);
    std::set<std::pair<uint32_t, uint32_t>> s;
    for (int i = 0; i < n; i++) s.insert({in[i].tx, in[i].ty});
    return s;
}

static void load_content(const std::string& content, const std::string& res = "") {
    FixturePage p;
    p.content = content;
    p.extraResources = res;
    ASSERT_TRUE(load_fixture_page("glyphs.pdf", p));
}

TEST(Glyphs, PlacementsPerCharacterAndOutlinesPerKey) {
    std::string many(500, 'A');
    struct Case {
        const char* what;
        std::string content;
        int glyphs;
        size_t outlines;
        std::string res = "";
    } cases[] = {
        {"a character repeated", "BT /F1 10 Tf 20 700 Td (" + many + ") Tj ET", 500, 1},
        {"spaces, tabs and line breaks paint nothing", "BT /F1 10 Tf 20 700 Td (A \\t\\r\\nB) Tj ET", 2, 2},
        {"invisible text", "BT 3 Tr /F1 10 Tf 20 700 Td (ABC) Tj ET", 0, 0},
        {"clip-only text", "BT 7 Tr /F1 10 Tf 20 700 Td (ABC) Tj ET", 0, 0},
        {"stroke-only text is filled", "BT 1 Tr /F1 10 Tf 20 700 Td (AB) Tj ET", 2, 2},
        {"two fonts, two outlines", "BT /F1 10 Tf 20 700 Td (AA) Tj /F2 10 Tf (AA) Tj ET", 4, 2},
        {"zero fill alpha", "/GS0 gs BT /F1 10 Tf 20 700 Td (AB) Tj ET", 0, 0,
         "/ExtGState << /GS0 << /ca 0 >> >>"},
    };
    for (const Case& c : cases) {
        load_content(c.content, c.res);
        EXPECT_EQ(glyph_count(), c.glyphs) << c.what;
        int n = 0;
        velloid_instances(&n);
        EXPECT_EQ(n, c.glyphs) << c.what;
        EXPECT_EQ(distinct_shapes().size(), c.outlines) << c.what;
        velloid_close();
    }
}

TEST(Glyphs, PlacementMapsTheOutlineToTheCharacterOrigin) {
    load_content("BT /F1 20 Tf 100 600 Td (H) Tj ET");
    int n = 0;
    const VelloidInst* in = velloid_instances(&n);
    ASSERT_EQ(n, 1);
    // The glyph is stored in em units: the matrix scales by the font size and the outline's
    // left edge lands just right of the origin.
    EXPECT_NEAR(in[0].m0, 20.0f, 1e-4);
    EXPECT_NEAR(in[0].m3, 20.0f, 1e-4);
    EXPECT_NEAR(in[0].m4, 100.0f, 1e-3);
    EXPECT_NEAR(in[0].m5, 600.0f, 1e-3);
    EXPECT_GT(in[0].x0, 0.0f);
    EXPECT_LT(in[0].x1, 1.0f);
    EXPECT_NEAR(in[0].y0, 0.0f, 0.01);  // baseline
    velloid_close();
}
