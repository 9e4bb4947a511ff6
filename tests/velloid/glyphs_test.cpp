// Text glyphs: one outline per (font, character), one placement per visible character; characters
// whose outline cannot be trusted appear as PDFium draws them.
#include <gtest/gtest.h>

#include <set>

#include "glyphs.h"
#include "page_pictures.h"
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

// [SECTION] Characters PDFium draws for us

// DejaVu Sans from the system fonts, embedded whole; empty when it is not installed.
static std::string dejavu_bytes() {
    FILE* f = fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    if (!f) return "";
    std::string b;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.append(buf, n);
    fclose(f);
    return b;
}

static std::string stream_obj(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A one-byte ToUnicode map of (code, UTF-16BE hex) pairs.
static std::string to_unicode(const std::vector<std::pair<int, std::string>>& map) {
    std::string body =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Test-UCS def /CMapType 2 def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n" +
        std::to_string(map.size()) + " beginbfchar\n";
    char line[64];
    for (auto& [code, hex] : map) {
        snprintf(line, sizeof line, "<%02X> <%s>\n", code, hex.c_str());
        body += line;
    }
    return body + "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
}

// Objects from 1000: the font file, its descriptor, a simple TrueType font (F9, WinAnsi, with
// ToUnicode map `tu` when not empty), a Type 0 font over the same file (F8, Identity-H, glyph
// indices as codes, no ToUnicode), a Type 3 font (F7: A a square, B a triangle) and a form that
// shows F7 turned and clipped.
static std::vector<std::pair<int, std::string>> font_objects(const std::string& ttf, const std::string& tu) {
    std::string widths;
    for (int i = 32; i <= 126; i++) widths += "600 ";
    std::vector<std::pair<int, std::string>> o = {
        {1000, stream_obj("/Length1 " + std::to_string(ttf.size()), ttf)},
        {1001,
         "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
         "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 1000 0 R >>"},
        {1002,
         "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 /Widths [" +
             widths + "] /Encoding /WinAnsiEncoding /FontDescriptor 1001 0 R" +
             (tu.empty() ? "" : " /ToUnicode 1003 0 R") + " >>"},
        {1004,
         "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /DescendantFonts "
         "[1005 0 R] >>"},
        {1005,
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << /Registry (Adobe) "
         "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 1001 0 R /DW 700 /CIDToGIDMap /Identity >>"},
        {1006,
         "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
         "/CharProcs << /sq 1007 0 R /tri 1008 0 R >> /Encoding << /Type /Encoding /Differences [65 /sq "
         "/tri] >> "
         "/FirstChar 65 /LastChar 66 /Widths [1000 1000] /Resources << >> >>"},
        {1007, stream_obj("", "1000 0 100 100 900 900 d1 100 100 800 800 re f")},
        {1008, stream_obj("", "1000 0 100 100 900 900 d1 100 100 m 900 100 l 500 900 l f")},
        {1009, stream_obj("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Matrix [0.9 0.3 -0.3 0.9 20 0] "
                          "/Resources << /Font << /F7 1006 0 R >> >>",
                          "q 10 10 70 40 re W n 0.7 0 0 rg BT /F7 40 Tf 10 20 Td (ABAB) Tj ET Q")},
    };
    if (!tu.empty()) o.push_back({1003, stream_obj("", tu)});
    return o;
}

TEST(Glyphs, UntrustworthyCharactersAppearAsPdfiumDrawsThem) {
    std::string ttf = dejavu_bytes();
    if (ttf.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    const std::string fonts =
        "/Font << /F1 3 0 R /F9 1002 0 R /F8 1004 0 R /F7 1006 0 R >> /XObject << /Fm1 1009 0 R >>";
    struct Case {
        const char* what;
        std::string content, toUnicode;
        int outlines;  // characters still drawn from their outlines
        int rasters;   // text rasters
        int rotate = 0;
    } cases[] = {
        {"Type 3 glyphs have no outlines", "0 0 0.6 rg BT /F7 40 Tf 20 30 Td (AB) Tj ET", "", 0, 1},
        {"a CID font without ToUnicode (codes are glyph indices)",
         "BT /F8 40 Tf 20 30 Td <002400250026> Tj ET", "", 0, 1},
        {"two codes mapped to one character: only the one whose outline differs",
         "BT /F9 40 Tf 20 30 Td (A) Tj 90 0 Td (B) Tj ET", to_unicode({{'A', "0041"}, {'B', "0041"}}), 1, 1},
        {"one glyph for two characters", "BT /F9 40 Tf 20 30 Td (X) Tj 90 0 Td (Y) Tj ET",
         to_unicode({{'X', "00660069"}, {'Y', "0059"}}), 1, 1},
        {"code 13 without a mapping is a glyph, not a line break", "BT /F8 40 Tf 20 30 Td <000D0024> Tj ET",
         "", 0, 1},
        {"a font with outlines and Unicode stays vector",
         "BT /F9 40 Tf 20 30 Td (AB) Tj /F1 30 Tf (Hi) Tj ET", "", 4, 0},
        {"on a page turned a quarter", "0 0 0.6 rg BT /F7 40 Tf 20 30 Td (AB) Tj ET", "", 0, 1, 90},
        {"on a page turned three quarters", "BT /F8 30 Tf 20 30 Td <00240025> Tj ET", "", 0, 1, 270},
        {"in a turned form, clipped, beside vector text",
         "q 1 0 0 1 30 -10 cm /Fm1 Do Q BT /F1 20 Tf 10 65 Td (Hi) Tj ET", "", 2, 1},
    };
    for (const Case& c : cases) {
        FixturePage p;
        p.w = 240, p.h = 90;
        p.rotate = c.rotate;
        p.content = c.content;
        p.extraResources = fonts;
        std::string path = fixture_write("text_case.pdf", fixture_pdf({p}, font_objects(ttf, c.toUnicode)));
        ASSERT_EQ(velloid_open(path.c_str()), 1);
        ASSERT_EQ(velloid_load_page(0), 0);
        EXPECT_EQ(glyph_count(), c.outlines) << c.what;
        EXPECT_EQ(velloid_image_count(), c.rasters) << c.what;
        PagePictures pics = page_pictures(path, 0, 3.0);
        EXPECT_LT(pictures_differ(pics), 0.003)
            << c.what << "; pictures " << pictures_write(pics, "text_case");
        velloid_close();
    }
}

// Characters are weighed before their outlines are banded, on the promise that the atlas takes
// any outline of up to GLYPH_SURE_CURVES curves: even when every curve crosses every band. A few
// hundred more such curves overflow the band headers, so the promise is no idle margin.
TEST(Glyphs, TheAtlasTakesEveryOutlineOfTheSureSize) {
    auto spanning = [](size_t n) {
        slughorn::Atlas::ShapeInfo info;
        for (size_t i = 0; i < n; i++) {
            float t = (float)i / (float)n;  // distinct curves, each from corner to corner
            info.curves.push_back({{0, 0}, {t, 1 - t}, {1, 1}});
        }
        return info;
    };
    slughorn::Atlas atlas(1024);
    atlas.addShape(slughorn::Key("sure"), spanning(GLYPH_SURE_CURVES));
    EXPECT_TRUE(atlas.hasShape(slughorn::Key("sure")));
    EXPECT_THROW(atlas.addShape(slughorn::Key("over"), spanning(GLYPH_SURE_CURVES + 200)),
                 std::runtime_error);
}
