// Line records, line groups, dashed-line merging and snap queries.
#include <gtest/gtest.h>

#include <cmath>

#include "build_scratch.h"
#include "dashes.h"
#include "lines.h"
#include "pdf_fixture.h"
#include "snap.h"
#include "state.h"
#include "test_util.h"

static void add_cand(BuildScratch& s, double x0, double y0, double x1, double y1) {
    s.dashCands.insert(s.dashCands.end(), {(float)x0, (float)y0, (float)x1, (float)y1});
}

// n dashes of length len with gaps gap along direction (dx, dy) from (x, y).
static void add_dashes(BuildScratch& s, double x, double y, double dx, double dy, int n, double len,
                       double gap) {
    for (int i = 0; i < n; i++) {
        double a = i * (len + gap);
        add_cand(s, x + dx * a, y + dy * a, x + dx * (a + len), y + dy * (a + len));
    }
}

TEST(DashMerge, CornersOfMergedDashedLines) {
    struct Case {
        const char* what;
        void (*setup)(BuildScratch&);
        size_t corners;
    } cases[] = {
        {"eleven dashes: the two far ends", [](BuildScratch& s) { add_dashes(s, 0, 0, 1, 0, 11, 3, 1.5); },
         2},
        {"a crossing stroke adds its crossing point",
         [](BuildScratch& s) {
             add_dashes(s, 0, 0, 1, 0, 11, 3, 1.5);
             s.edges.insert(s.edges.end(), {20, -10, 20, 10});
         },
         3},
        {"two crossing dashed lines add their crossing",
         [](BuildScratch& s) {
             add_dashes(s, 0, 0, 1, 0, 11, 3, 1.5);
             add_dashes(s, 20, -20, 0, 1, 11, 3, 1.5);
         },
         5},
        {"two parallel dashed lines add none",
         [](BuildScratch& s) {
             add_dashes(s, 0, 0, 1, 0, 11, 3, 1.5);
             add_dashes(s, 0, 10, 1, 0, 11, 3, 1.5);
         },
         4},
        {"uneven gaps are not a dashed line: every end is a corner",
         [](BuildScratch& s) {
             add_cand(s, 0, 0, 3, 0), add_cand(s, 3.5, 0, 6.5, 0), add_cand(s, 9, 0, 12, 0);
             add_cand(s, 12.1, 0, 15, 0);
         },
         8},
        {"a zero-length dot is a corner of its own", [](BuildScratch& s) { add_cand(s, 5, 5, 5, 5); }, 1},
    };
    for (const Case& c : cases) {
        BuildScratch s;
        c.setup(s);
        std::vector<float> corners;
        dashes_merge(s, corners);
        EXPECT_EQ(corners.size() / 2, c.corners) << c.what;
    }
}

TEST(DashMerge, FarEndsAndAngleWrap) {
    BuildScratch s;
    // Dashes alternating between directions of 179.995 and 0.002 degrees: one cluster, one line.
    for (int i = 0; i < 11; i++) {
        double a = i * 4.5;
        if (i % 2)
            add_cand(s, a + 3, 0, a, 3 * std::tan(0.005 * M_PI / 180));
        else
            add_cand(s, a, 0, a + 3, 3 * std::tan(0.002 * M_PI / 180));
    }
    std::vector<float> corners;
    dashes_merge(s, corners);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(corners[0], 0, 1e-3);
    EXPECT_NEAR(corners[2], 48, 1e-3);
}

TEST(LineGroups, CoverTheLineListInPaintOrder) {
    using G = std::vector<VelloidLineGroup>;
    struct Case {
        const char* what;
        std::vector<uint32_t> paintPos, precedes;
        uint32_t insts;
        G want;
    } cases[] = {
        {"no lines, no groups", {}, {0, 1}, 2, {}},
        {"lines before any shape", {0, 0}, {0, 1}, 2, {{0, 0, 2}}},
        {"lines after the last shape", {2, 2}, {0, 1}, 2, {{2, 0, 2}}},
        {"interleaved", {0, 1, 1, 2}, {0, 1}, 2, {{0, 0, 1}, {1, 1, 2}, {2, 3, 1}}},
        // Placement 1 made no instance: lines before and after it fall in one group.
        {"placements without an instance do not count", {1, 2}, {0, 1, 1}, 2, {{1, 0, 2}}},
    };
    for (const Case& c : cases) {
        G got;
        lines_build_groups(c.paintPos, c.precedes, c.insts, got);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].inst, c.want[i].inst) << c.what;
            EXPECT_EQ(got[i].first, c.want[i].first) << c.what;
            EXPECT_EQ(got[i].count, c.want[i].count) << c.what;
        }
    }
}

static std::vector<PathSeg> segs_of(std::initializer_list<PathSeg> l) { return l; }

// A closed regular polygon of n corners on a circle of radius 10.
static std::vector<PathSeg> polygon(int n) {
    std::vector<PathSeg> segs;
    for (int i = 0; i < n; i++)
        segs.push_back({i ? FPDF_SEGMENT_LINETO : FPDF_SEGMENT_MOVETO, i == n - 1,
                        10 * std::cos(2 * M_PI * i / n), 10 * std::sin(2 * M_PI * i / n)});
    return segs;
}

// Records of one stroke run on from each other: every start is the previous record's end,
// and a closed one ends where it began.
static void expect_chained(const VelloidLine* l, int n, bool closed, const char* what) {
    for (int i = 1; i < n; i++) {
        EXPECT_EQ(l[i].x0, l[i - 1].x1) << what << " record " << i;
        EXPECT_EQ(l[i].y0, l[i - 1].y1) << what << " record " << i;
    }
    if (closed && n > 0) {
        EXPECT_EQ(l[n - 1].x1, l[0].x0) << what;
        EXPECT_EQ(l[n - 1].y1, l[0].y0) << what;
    }
}

TEST(LineRecords, CapsFromTheStrokeAndItsJoins) {
    const int M = FPDF_SEGMENT_MOVETO, L = FPDF_SEGMENT_LINETO, C = FPDF_SEGMENT_BEZIERTO;
    using Caps = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        std::vector<PathSeg> segs;
        int cap, join;
        bool fits;
        Caps caps;
    } cases[] = {
        {"closed rectangle: join caps everywhere",
         segs_of({{M, false, 0, 0}, {L, false, 10, 0}, {L, false, 10, 10}, {L, true, 0, 10}}),
         0,
         0,
         true,
         {{2, 2}, {2, 2}, {2, 2}, {2, 2}}},
        {"open three points, round caps, miter joins",
         segs_of({{M, false, 0, 0}, {L, false, 10, 0}, {L, false, 10, 10}}),
         1,
         0,
         true,
         {{1, 2}, {2, 1}}},
        {"single segment keeps its cap at both ends",
         segs_of({{M, false, 0, 0}, {L, false, 10, 0}}),
         2,
         1,
         true,
         {{2, 2}}},
        {"round joins",
         segs_of({{M, false, 0, 0}, {L, false, 10, 0}, {L, false, 10, 10}}),
         0,
         1,
         true,
         {{0, 1}, {1, 0}}},
        {"a turn of 16.7 degrees continues the stroke",
         segs_of({{M, false, 0, 0}, {L, false, 10, 0}, {L, false, 20, 3}}),
         0,
         1,
         true,
         {{0, 3}, {3, 0}}},
        {"a turn of 20.3 degrees keeps the join's cap",
         segs_of({{M, false, 0, 0}, {L, false, 10, 0}, {L, false, 20, 3.7}}),
         0,
         0,
         true,
         {{0, 2}, {2, 0}}},
        {"a smooth closed loop (an octadecagon) runs from the middle of its first side round to it",
         polygon(18), 0, 0, true, Caps(19, {3, 3})},
        {"a curve rules lines out",
         segs_of({{M, false, 0, 0}, {C, false, 1, 1}, {C, false, 2, 1}, {C, false, 3, 0}}),
         0,
         0,
         false,
         {}},
        {"a line before any move rules lines out",
         segs_of({{L, false, 1, 1}, {L, false, 2, 2}}),
         0,
         0,
         false,
         {}},
        {"a lone point gives no line", segs_of({{M, false, 1, 1}, {L, false, 1, 1}}), 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_stroke_fits(c.segs), c.fits) << c.what;
        if (!c.fits) continue;
        BuildScratch s;
        lines_from_stroke(s, c.segs, 0.1, c.cap, c.join, 0x336699);
        ASSERT_EQ(s.lines.size(), c.caps.size()) << c.what;
        for (size_t i = 0; i < s.lines.size(); i++) {
            EXPECT_EQ((s.lines[i].color >> 24) & 3, (uint32_t)c.caps[i].first) << c.what << " line " << i;
            EXPECT_EQ((s.lines[i].color >> 26) & 3, (uint32_t)c.caps[i].second) << c.what << " line " << i;
            EXPECT_EQ(s.lines[i].color & 0xFFFFFF, 0x336699u);
            EXPECT_FLOAT_EQ(s.lines[i].w, 0.3f);
        }
        if (c.caps.size() > 4) {
            expect_chained(s.lines.data(), (int)s.lines.size(), true, c.what);
            // The first record starts in the middle of the first side.
            EXPECT_NEAR(s.lines[0].x0, (10 + 10 * std::cos(2 * M_PI / 18)) / 2, 1e-5) << c.what;
        }
    }
}

// The fit test runs without building records. Should it pass a stroke that yields none, the
// stroke would vanish from the page (neither line records nor an outline); should it fail one
// that yields some, line mode would quietly outline it.
TEST(LineRecords, FitsExactlyWhenRecordsComeOut) {
    const int M = FPDF_SEGMENT_MOVETO, L = FPDF_SEGMENT_LINETO, C = FPDF_SEGMENT_BEZIERTO;
    const double nan = std::nan(""), inf = INFINITY;
    const std::vector<std::vector<PathSeg>> cases = {
        {},
        {{M, false, 0, 0}},
        {{M, true, 0, 0}, {L, true, 0, 0}},
        {{M, false, 0, 0}, {L, false, 5e-7, 5e-7}},  // within the duplicate-point tolerance
        {{M, false, 0, 0}, {L, false, 2e-6, 0}},
        {{M, false, 0, 0}, {L, false, 9e-7, 0}, {L, false, 1.8e-6, 0}},  // creeps past it
        {{M, false, 0, 0}, {L, false, 1, 0}, {L, true, 0, 0}},           // closed back onto its start
        {{M, false, 0, 0}, {L, true, 1, 0}},
        {{M, false, 0, 0}, {L, false, 0, 0}, {M, false, 1, 1}, {L, false, 2, 2}},
        {{M, false, 1, 1}, {L, false, 2, 2}, {M, false, 3, 3}},
        {{M, false, nan, nan}, {L, false, 1, 1}},
        {{M, false, 0, 0}, {L, false, nan, 0}},
        {{M, false, 0, 0}, {L, false, nan, 5}},
        {{M, false, 0, 0}, {L, false, inf, 0}},
        {{M, false, 0, 0}, {L, false, 1, 1}, {C, false, 2, 1}, {C, false, 3, 1}, {C, false, 4, 0}},
        {{L, false, 1, 1}, {M, false, 0, 0}, {L, false, 2, 2}},
        {{M, false, 0, 0}, {99, false, 1, 1}},
    };
    for (size_t i = 0; i < cases.size(); i++) {
        BuildScratch s;
        lines_from_stroke(s, cases[i], 1, 0, 0, 0);
        EXPECT_EQ(lines_stroke_fits(cases[i]), !s.lines.empty()) << "case " << i;
    }
}

// In line mode, opaque strokes up to 1 pt that straight records cannot take (curves, dashes,
// dots) are flattened into records, so the line stage can hold them at one device pixel; wider
// or translucent ones keep their outline.
TEST(LineMode, ThinCurvesDashesAndDotsBecomeRecords) {
    const std::string circle =
        "60 50 m 60 61 51 70 40 70 c 29 70 20 61 20 50 c 20 39 29 30 40 30 c "
        "51 30 60 39 60 50 c h S";
    struct Case {
        const char* what;
        std::string content;
        int minLines, maxLines;
        bool outlined;  // some instance was made (the outline's stroke batch)
        bool chained;   // the records run on from each other round a closed loop
        int capsOfDot;  // -1, or the caps of the single zero-length record
    } cases[] = {
        {"a 0.3 pt circle", "0.3 w " + circle, 40, 400, false, true, -1},
        {"a 1 pt circle: at the limit", "1 w " + circle, 40, 400, false, true, -1},
        {"a 1.5 pt circle keeps its outline", "1.5 w " + circle, 0, 0, true, false, -1},
        {"a translucent hairline circle keeps its outline", "/GS1 gs 0.3 w " + circle, 0, 0, true, false, -1},
        {"a dashed hairline: one record a dash", "0.3 w [3 2] 0 d 0 10 m 100 10 l S", 20, 20, false, false,
         -1},
        {"a dashed 1.5 pt line keeps its outline", "1.5 w [3 2] 0 d 0 10 m 100 10 l S", 0, 0, true, false,
         -1},
        {"a round dot", "1 J 0.3 w 10 10 m 10 10 l S", 1, 1, false, false, 1},
        {"a square dot", "2 J 0.3 w 10 10 m 10 10 l S", 1, 1, false, false, 2},
        {"a butt dot draws nothing", "0 J 0.3 w 10 10 m 10 10 l S", 0, 0, false, false, -1},
        {"a lone move after a curve draws nothing", "1 J 0.3 w 10 10 m 20 20 30 20 30 10 c 40 40 m S", 10,
         200, false, false, -1},
    };
    velloid_set_line_mode(1);
    for (const Case& c : cases) {
        FixturePage p;
        p.content = c.content;
        p.extraResources = "/ExtGState << /GS1 << /CA 0.5 >> >>";
        ASSERT_TRUE(load_fixture_page("thin.pdf", p)) << c.what;
        int nl = 0, ni = 0;
        const VelloidLine* l = velloid_lines(&nl);
        velloid_instances(&ni);
        EXPECT_GE(nl, c.minLines) << c.what;
        EXPECT_LE(nl, c.maxLines) << c.what;
        EXPECT_EQ(ni > 0, c.outlined) << c.what;
        if (c.chained) expect_chained(l, nl, true, c.what);
        if (c.capsOfDot >= 0 && nl == 1) {
            EXPECT_EQ(l[0].x0, l[0].x1) << c.what;
            EXPECT_EQ(l[0].color >> 24, (uint32_t)(c.capsOfDot | c.capsOfDot << 2)) << c.what;
        }
        // Only a dot is a zero-length record (a lone move is none).
        for (int i = 0; i < nl && c.capsOfDot < 0; i++)
            EXPECT_FALSE(l[i].x0 == l[i].x1 && l[i].y0 == l[i].y1) << c.what << " record " << i;
        velloid_close();
    }
    velloid_set_line_mode(0);
}

TEST(SnapMaterial, CollectionStopsAtItsCaps) {
    const int M = FPDF_SEGMENT_MOVETO, L = FPDF_SEGMENT_LINETO;
    BuildScratch s;
    std::vector<PathSeg> two = {{M, false, 0, 0}, {L, false, 5, 0}};
    std::vector<PathSeg> tri = {{M, false, 0, 0}, {L, false, 5, 0}, {L, false, 5, 5}};
    s.edges.assign(500000 * 4, 0);
    s.dashCands.assign(250000 * 4, 0);
    s.corners.assign(2000000 * 2, 0);
    snap_collect_path(s, two, false, true);
    snap_collect_path(s, tri, false, true);
    EXPECT_EQ(s.edges.size(), 500000u * 4);
    EXPECT_EQ(s.dashCands.size(), 250000u * 4);
    EXPECT_EQ(s.corners.size(), 2000000u * 2);
    s.clear();
    snap_collect_path(s, two, false, true);  // a dash candidate: no corners of its own
    EXPECT_EQ(s.dashCands.size(), 4u);
    EXPECT_TRUE(s.corners.empty());
    snap_collect_path(s, two, true, true);  // filled: not a candidate
    EXPECT_EQ(s.corners.size(), 4u);
}

TEST(Snap, NearestCornerWithinTheRadius) {
    FixturePage p;
    // Corners: (100,100) (200,100) (200,200) then a second path at (100,100) again and (110,100).
    p.content = "100 100 m 200 100 l 200 200 l S 100 100 m 110 100 l 110 110 l S";
    ASSERT_TRUE(load_fixture_page("snap.pdf", p));
    struct Case {
        float x, y, r;
        int found;
        float cx, cy;
    } cases[] = {
        {100, 100, 0, 1, 100, 100},  // radius 0 on a corner: found; the later duplicate wins
        {205, 100, 5, 1, 200, 100},  // exactly at the radius
        {205.01f, 100, 5, 0, 0, 0},  // just beyond
        {105, 100, 5, 1, 110, 100},  // equal distance to (100,100) and (110,100): the later one
        {150, 150, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        float x = -1, y = -1;
        EXPECT_EQ(velloid_snap(c.x, c.y, c.r, &x, &y), c.found) << c.x << "," << c.y;
        if (c.found) {
            EXPECT_EQ(x, c.cx);
            EXPECT_EQ(y, c.cy);
        }
    }
    velloid_close();
}

TEST(Snap, RotatedPageAnswersInDisplayedOrientation) {
    FixturePage p;
    p.w = 300, p.h = 500, p.rotate = 90;
    p.content = "10 20 m 50 20 l 50 60 l S";
    ASSERT_TRUE(load_fixture_page("snaprot.pdf", p));
    float x, y;
    // Quarter turn clockwise: displayed (y, W - x) = (20, 290).
    ASSERT_EQ(velloid_snap(20, 290, 0.5f, &x, &y), 1);
    EXPECT_FLOAT_EQ(x, 20);
    EXPECT_FLOAT_EQ(y, 290);
    velloid_close();
}

TEST(LineMode, StrokesBecomeLinesInPaintOrder) {
    FixturePage p;
    p.content =
        "0 0 1 rg 10 10 20 20 re f 1 0 0 RG 2 w 0 0 m 100 0 l 100 100 l S "
        "0 1 0 rg 50 50 10 10 re f 0 0 m 1 1 l 3 1 2 2 v S";
    std::string path = fixture_write("linemode.pdf", fixture_pdf({p}));
    velloid_set_line_mode(1);
    ASSERT_EQ(velloid_open(path.c_str()), 1);
    ASSERT_EQ(velloid_load_page(0), 0);
    int nl = 0, ng = 0, ni = 0;
    const VelloidLine* l = velloid_lines(&nl);
    const VelloidLineGroup* g = velloid_line_groups(&ng);
    velloid_instances(&ni);
    ASSERT_EQ(nl, 2);
    EXPECT_EQ(l[0].color & 0xFFFFFF, 0x0000FFu);  // red: R in the low byte
    EXPECT_FLOAT_EQ(l[0].w, 2);
    ASSERT_EQ(ng, 1);
    EXPECT_EQ(g[0].inst, 1u);  // after the blue fill, before the green one
    EXPECT_EQ(g[0].count, 2u);
    EXPECT_EQ(ni, 3);  // two fills and the curved stroke
    velloid_close();

    velloid_set_merged_mode(1);
    ASSERT_EQ(velloid_open(path.c_str()), 1);
    ASSERT_EQ(velloid_load_page(0), 0);
    int nm = 0;
    const VelloidInst* m = velloid_merged(&nm);
    ASSERT_EQ(nm, 5);
    uint32_t pads[5] = {m[0].pad, m[1].pad, m[2].pad, m[3].pad, m[4].pad};
    EXPECT_EQ(std::vector<uint32_t>(pads, pads + 5), (std::vector<uint32_t>{0, 1, 1, 0, 0}));
    EXPECT_FLOAT_EQ(m[1].m2, 100);  // x1 of the first line
    velloid_instances(&ni);
    velloid_lines(&nl);
    EXPECT_EQ(ni + nl, 0);  // emptied in merged mode
    velloid_close();
    velloid_set_merged_mode(0);
    velloid_set_line_mode(0);
}

TEST(DashMerge, FloorPlanDashDotLinesMergeAndKeepTheirDots) {
    std::string path = std::string(VEMORA_CORPUS_DIR) + "/arch_floorplan_A2_1to50_autocad_illustrator.pdf";
    if (velloid_open(path.c_str()) != 1) GTEST_SKIP() << "corpus drawing missing";
    ASSERT_EQ(velloid_load_page(0), 0);
    const DashStats& d = lib().cur->dashes;
    EXPECT_EQ(d.dots, 325);  // the dash-dot lines' zero-length dots stay corners of their own
    EXPECT_GT(d.dashedLines, 10);
    EXPECT_GT(d.crossings, 0);
    int n = 0;
    velloid_corners(&n);
    printf("A2 plan: %d candidates, %d dots, %d dashed lines, %d crossings, %d corners\n", d.candidates,
           d.dots, d.dashedLines, d.crossings, n / 2);
    velloid_close();
}
