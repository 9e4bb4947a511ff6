// Text without a GPU: UTF-8 decoding, widths and their cache, the monospace grid with fallback
// glyphs, atlas records and glyph cells.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "font_internal.h"
#include "render_internal.h"

namespace {

// Tests the text code that needs no GPU: decoding and hashing on plain bytes, then widths, glyph
// tables and cell eviction on the active atlas record. Tests in the Fonts fixture start from a
// frame at scale 1 and a new 16 px atlas of variant 0, and read the record directly to see what a
// call changed. The records, the active index, the frame scale and the font family are shared by
// the whole process, so a test that changes the scale or family puts it back.
std::vector<int> decode_all(const std::string& s) {
    std::vector<int> out;
    for (size_t at = 0; at < s.size();) {
        int n;
        // The decoder reports in n how many bytes it used; this must be at least 1 even for bad
        // input, or the loop would not end. A sequence cut off at the end meets the string's
        // terminator, which is no continuation byte.
        out.push_back(zem_utf8_decode(s.c_str() + at, &n));
        at += n;
    }
    return out;
}

TEST(Utf8, DecodingTable) {
    const int Q = '?';
    const struct {
        const char* name;
        // Some literals are split before an 'A' or 'B' because a \x escape takes in every hex
        // digit that follows it.
        std::string bytes;
        std::vector<int> cps;
    } cases[] = {
        {"ascii", "Az", {'A', 'z'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {Q, Q, Q, Q}},
        {"stray continuation",
         "\x80"
         "A",
         {Q, 'A'}},
        {"lead F8",
         "\xF8"
         "A",
         {Q, 'A'}},
        {"lead FF", "\xFF", {Q}},
        // a malformed sequence consumes only its lead byte
        {"missing continuation",
         "\xE2\x82"
         "A",
         {Q, Q, 'A'}},
        {"cut at the end", "A\xE2", {'A', Q}},
        {"overlong two bytes", "\xC0\xAF", {Q, Q}},
        {"overlong three bytes", "\xE0\x80\xAF", {Q, Q, Q}},
        {"overlong four bytes", "\xF0\x80\x80\xAF", {Q, Q, Q, Q}},
        {"surrogate", "\xED\xA0\x80", {Q, Q, Q}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), c.cps) << c.name;
}

// The 32-bit FNV-1a hash; empty input returns the starting value unchanged.
TEST(Fnv1a, KnownValues) {
    EXPECT_EQ(zem_fnv1a("", 0), 2166136261u);
    EXPECT_EQ(zem_fnv1a("a", 1), 0xE40C292Cu);
    EXPECT_EQ(zem_fnv1a("foobar", 6), 0xBF9CF968u);
}

// Adds up the flags of the width cache, which gives the number of entries as long as each flag is
// 0 or 1.
int cached_entries(const ZemAtlas* a) {
    int n = 0;
    for (uint8_t u : a->width_used) n += u;
    return n;
}

// Uses zem_glyph_touch because zem_glyph_find gives a negative index for a character that is not
// in the table yet.
int advance_of(int c) {
    ZemAtlas* a = &g_atlases[g_active_atlas];
    return a->glyphs[zem_glyph_touch(a, c)].advance;
}

class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        // The scale is set before the build, so the atlas does not depend on the scale an earlier
        // test left.
        zem_render_begin_frame(0, 0, 1.0f, 1.0f, 0.0f);
        ASSERT_EQ(zemui_build_font_atlas_variant(16, 0), 0);
    }
    // Looks up the index on each call, so it follows every build and selection; a pointer kept
    // across a build may refer to a record that is no longer active.
    ZemAtlas* active() { return &g_atlases[g_active_atlas]; }
};

TEST_F(Fonts, FacesReportedAndFound) {
    EXPECT_STREQ(zemui_mono_font_name(), "Iosevka");
    // This name comes from the opened FreeType face, so it shows which font was really loaded.
    EXPECT_STREQ(active()->face->face->family_name, "Inter");
    EXPECT_GT(zemui_atlas_line_height(), zemui_atlas_ascender());
}

// Widths are plain sums of advances, with no kerning between pairs. A malformed byte counts as '?'
// and a tab as one space.
TEST_F(Fonts, WidthIsTheSumOfAdvances) {
    const struct {
        const char* text;
        std::vector<int> cps;
    } cases[] = {
        {"", {}},
        {"AB", {'A', 'B'}},
        {"Hello, world", {'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"A\xFF"
         "B",
         {'A', '?', 'B'}},
        {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
        {"tab\there", {'t', 'a', 'b', '\t', 'h', 'e', 'r', 'e'}},
    };
    for (const auto& c : cases) {
        int sum = 0;
        for (int cp : c.cps) sum += advance_of(cp);
        EXPECT_EQ(zemui_atlas_text_width(c.text), sum) << c.text;
        // The same text again must give the same width when it is answered from the cache.
        EXPECT_EQ(zemui_atlas_text_width(c.text), sum) << c.text << " (cached)";
    }
    EXPECT_EQ(advance_of('\t'), active()->space_advance);
    EXPECT_EQ(zemui_atlas_text_width(nullptr), 0);
}

// The cache limit lies between 48 and 49 bytes. The count can rise by exactly one because the
// build in SetUp emptied the cache.
TEST_F(Fonts, OnlyShortTextsAreCached) {
    const std::string s48(48, 'x'), s49(49, 'x');
    int before = cached_entries(active());
    int w48 = zemui_atlas_text_width(s48.c_str());
    EXPECT_EQ(cached_entries(active()), before + 1);
    int w49 = zemui_atlas_text_width(s49.c_str());
    EXPECT_EQ(cached_entries(active()), before + 1);
    // The longer text is still measured correctly without the cache: one more 'x' adds one
    // advance.
    EXPECT_EQ(w49 - w48, advance_of('x'));
}

TEST_F(Fonts, GlyphAdvanceOfOneByte) {
    // Measuring the text puts 'W' in the glyph table; the calls below only look glyphs up and fall
    // back to the space advance.
    zemui_atlas_text_width("W");
    EXPECT_EQ(zemui_atlas_glyph_advance('W'), advance_of('W'));
    // Only the low byte counts, so 'W' + 256 is again 'W'.
    EXPECT_EQ(zemui_atlas_glyph_advance('W' + 256), advance_of('W'));
    EXPECT_EQ(zemui_atlas_glyph_advance(' '), active()->space_advance);
    EXPECT_EQ(zemui_atlas_glyph_advance('Q'), active()->space_advance);  // never touched
}

// The monospace grid holds for every character, including one found in a fallback face.
TEST_F(Fonts, MonospaceKeepsTheGrid) {
    ASSERT_EQ(zemui_build_font_atlas_variant(16, 2), 0);
    int f = active()->space_advance;
    EXPECT_EQ(f, 8);
    for (int c = 33; c < 127; c++) EXPECT_EQ(advance_of(c), f) << (char)c;
    unsigned gi;
    int adv;
    float em;
    ZemFace* face = zem_glyph_face(active(), 0x4E2D, &gi, &adv, &em);  // a CJK ideograph
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->face->family_name, "Droid Sans Fallback");
    EXPECT_EQ(adv, f);
    // The ideograph is scaled below the 16 px em so that it fits the 8 px advance of the grid.
    EXPECT_LT(em, 16.0f);
    // the interface face gives the same glyph its own width, capped at the cell
    ASSERT_EQ(zemui_build_font_atlas_variant(16, 0), 0);
    zem_glyph_face(active(), 0x4E2D, &gi, &adv, &em);
    EXPECT_EQ(adv, 16);
    EXPECT_EQ(em, 16.0f);
}

TEST_F(Fonts, RebuildEmptiesTablesAndTheOldestRecordGoes) {
    zemui_atlas_text_width("abc");
    EXPECT_GE(zem_glyph_find(active(), 'a'), 0);
    ASSERT_EQ(zemui_build_font_atlas_variant(16, 0), 0);
    EXPECT_LT(zem_glyph_find(active(), 'a'), 0);
    EXPECT_EQ(cached_entries(active()), 0);

    // Fills every record with sizes from 30 upwards, which pushes out the 16 px one. Selecting 30
    // then renews it, so 31 is the oldest and the build of size 99 takes its place.
    for (int i = 0; i < ZEM_ATLAS_RECORDS; i++) ASSERT_EQ(zemui_build_font_atlas_variant(30 + i, 1), 0);
    ASSERT_EQ(zemui_select_font(30, 1), 1);  // 30 is now newer than 31
    ASSERT_EQ(zemui_build_font_atlas_variant(99, 3), 0);
    EXPECT_EQ(zemui_select_font(31, 1), 0);
    EXPECT_EQ(zemui_select_font(30, 1), 1);
    EXPECT_EQ(zemui_active_font_size(), 30);
    EXPECT_EQ(zemui_active_font_weight(), 1);
    EXPECT_EQ(zemui_select_font(99, 3), 1);
    EXPECT_EQ(zemui_select_font(99, 7), 0);  // variants above 3 mean 0
    // A size of 0 is refused with a nonzero result.
    EXPECT_EQ(zemui_build_font_atlas_variant(0, 0), 1);
}

// When every cell is taken, the glyph drawn longest ago gives up its cell.
TEST_F(Fonts, FullAtlasEvictsTheOldestGlyph) {
    // Large glyphs leave few cells, so the atlas can be filled with a short run of characters.
    ASSERT_EQ(zemui_build_font_atlas_variant(64, 0), 0);
    ZemAtlas* a = active();
    // Below 40 cells the characters from 'A' onwards end at 'h' at the latest, so all are
    // printable ASCII.
    ASSERT_LT(a->slot_count, 40);
    std::vector<int> cps;
    for (int i = 0; i < a->slot_count; i++) cps.push_back('A' + i);
    for (int c : cps) {
        // Raising the stamp by hand gives each glyph its own age; with equal stamps there would be
        // no single oldest one.
        a->glyph_stamp++;
        ASSERT_GE(zemui_glyph_prepare(c), 0);
    }
    a->glyph_stamp++;
    zemui_glyph_prepare(cps[0]);  // the first is used again: the second is now the oldest
    a->glyph_stamp++;
    const ZemGlyph& g = a->glyphs[zemui_glyph_prepare(0x4E2D)];
    // Cells were handed out in order, so slot 1 belonged to 'B', the second character. 'B' keeps
    // its table entry but loses its cell, shown by slot -1.
    EXPECT_EQ(g.slot, 1);
    EXPECT_EQ(a->slot_owner[1], 0x4E2D);
    EXPECT_EQ(a->glyphs[zem_glyph_find(a, cps[1])].slot, -1);
    EXPECT_GE(a->glyphs[zem_glyph_find(a, cps[0])].slot, 0);
}

// A line taller than the atlas gets one clipped row of cells; glyphs stay inside the pixels.
TEST_F(Fonts, LineTallerThanTheAtlas) {
    ASSERT_EQ(zemui_build_font_atlas_variant(300, 0), 0);
    ZemAtlas* a = active();
    EXPECT_GT(a->line_height, 256);
    EXPECT_EQ(a->rows, 1);
    const ZemGlyph& g = a->glyphs[zemui_glyph_prepare('g')];
    EXPECT_GE(g.slot, 0);
    EXPECT_GT(g.ink_width, 0);
}

// Moving to a display with another integer scale rebuilds the atlas at the next draw.
TEST_F(Fonts, ScaleChangeRebuildsAtDraw) {
    EXPECT_EQ(zemui_atlas_scale(), 1);
    zem_render_begin_frame(0, 0, 2.0f, 2.0f, 0.0f);
    // Starting the frame only records the new scale; this draw is what triggers the rebuild.
    zemui_draw_atlas_text("hi", 0, 0);
    EXPECT_EQ(zemui_atlas_scale(), 2);
    EXPECT_EQ(zemui_atlas_width(), 1024);
    EXPECT_EQ(zemui_atlas_height(), 512);
    // Back to scale 1, because the FontFamily test builds its atlases without the fixture's SetUp.
    zem_render_begin_frame(0, 0, 1.0f, 1.0f, 0.0f);
}

// Which face replaces the unknown family depends on the system, so the test only requires that it
// is not Inter. A family change takes effect at the next build, and nullptr restores the default
// that other tests expect.
TEST(FontFamily, UnknownFamilyFallsBackToSansSerif) {
    zemui_set_font_family("No Such Family At All");
    ASSERT_EQ(zemui_build_font_atlas_variant(17, 0), 0);
    EXPECT_STRNE(g_atlases[g_active_atlas].face->face->family_name, "Inter");
    zemui_set_font_family(nullptr);
    ASSERT_EQ(zemui_build_font_atlas_variant(17, 0), 0);
    EXPECT_STREQ(g_atlases[g_active_atlas].face->face->family_name, "Inter");
}

}  // namespace
