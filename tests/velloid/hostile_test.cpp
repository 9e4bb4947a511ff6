// Hostile drawings: every page of the hostile folder, the corpus and generated million-segment
// paths is built in line and merged mode, and every value it hands out (records, page size,
// snap results) is finite and within range, and every count within the page budget. Counts only:
// time and memory are measured by scripts/measure_pages.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>

#include "budget.h"
#include "build_scratch.h"
#include "document.h"
#include "glyphs.h"
#include "images.h"
#include "outline.h"
#include "path_seg.h"
#include "render_guard.h"
#include "state.h"
#include "test_util.h"
#include "text_raster.h"

#ifndef VEMORA_CORPUS_DIR
#define VEMORA_CORPUS_DIR "../shared/corpus"
#endif
#ifndef VEMORA_HOSTILE_DIR
#define VEMORA_HOSTILE_DIR "../shared/hostile"
#endif
#ifndef VEMORA_FUZZ_FIXTURES
#define VEMORA_FUZZ_FIXTURES "tests/velloid/fuzz_found"
#endif

// PDFium's own parse of these takes tens of seconds and many gigabytes before the library sees
// a single object (a form drawing itself twice, 50,000 nested marked-content sections): no
// in-process build can bound it, so a test run would take the machine with it.
static const char* const PDFIUM_EXPLODES[] = {"R3_form_calls_itself_twice.pdf", "R4a_BMC_nesting_20000.pdf",
                                              "R4b_BDC_nesting_50000.pdf"};
// Pages looked at per document: the page tree of one file claims 65,535 pages.
static const int PAGES_MAX = 40;

static std::vector<std::string> pdfs_in(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            bool skip = std::find(std::begin(PDFIUM_EXPLODES), std::end(PDFIUM_EXPLODES), n) !=
                        std::end(PDFIUM_EXPLODES);
            if (n.size() > 4 && n.substr(n.size() - 4) == ".pdf" && !skip) out.push_back(dir + "/" + n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

static bool sane(double v) { return std::fabs(v) <= COORD_MAX; }  // false for NaN and infinities

// Every value of the current page, and the page budget's counts. Failures name what and where.
static void check_page(const std::string& where) {
    SCOPED_TRACE(where);
    float w = velloid_page_width(), h = velloid_page_height();
    EXPECT_TRUE(w > 0 && h > 0 && w <= PAGE_SIDE_MAX && h <= PAGE_SIDE_MAX) << w << " x " << h;
    int n = 0;
    const VelloidInst* in = velloid_instances(&n);
    int bad = 0;
    auto inst_ok = [](const VelloidInst& r) {
        for (float v : {r.m0, r.m1, r.m2, r.m3, r.m4, r.m5, r.x0, r.y0, r.x1, r.y1})
            if (!sane(v)) return false;
        for (float v : {r.bsx, r.bsy, r.box, r.boy})
            if (!std::isfinite(v)) return false;
        return true;
    };
    for (int i = 0; i < n; i++) bad += !inst_ok(in[i]);
    EXPECT_LE((size_t)n, BUDGET_PLACEMENTS);
    int nm = 0;
    const VelloidInst* mg = velloid_merged(&nm);
    for (int i = 0; i < nm; i++)
        bad += mg[i].pad
                   ? !(sane(mg[i].m0) && sane(mg[i].m1) && sane(mg[i].m2) && sane(mg[i].m3) && sane(mg[i].m4))
                   : !inst_ok(mg[i]);
    EXPECT_LE((size_t)nm, BUDGET_PLACEMENTS + BUDGET_LINES);
    int nl = 0;
    const VelloidLine* ln = velloid_lines(&nl);
    for (int i = 0; i < nl; i++)
        bad += !(sane(ln[i].x0) && sane(ln[i].y0) && sane(ln[i].x1) && sane(ln[i].y1) && sane(ln[i].w));
    EXPECT_LE((size_t)nl, BUDGET_LINES);
    int ng = 0;
    const VelloidLineGroup* g = velloid_line_groups(&ng);
    for (int i = 0; i < ng; i++) EXPECT_LE((int64_t)g[i].first + g[i].count, nl);
    int ni = velloid_image_count();
    EXPECT_LE(ni, PAGE_MAX_IMAGES);
    uint64_t pixels = 0;
    std::vector<const uint8_t*> seen;
    for (int i = 0; i < ni; i++) {
        VelloidImage im;
        ASSERT_EQ(velloid_image(i, &im), 1);
        bad += !(sane(im.m0) && sane(im.m1) && sane(im.m2) && sane(im.m3) && sane(im.m4) && sane(im.m5));
        EXPECT_TRUE(im.width >= 1 && im.height >= 1 && im.width <= IMAGE_MAX_SIDE &&
                    im.height <= IMAGE_MAX_SIDE);
        if (std::find(seen.begin(), seen.end(), im.pixels) == seen.end()) {  // shared pixels once
            seen.push_back(im.pixels);
            pixels += (uint64_t)im.width * im.height;
        }
    }
    EXPECT_LE(pixels, PAGE_IMAGE_PIXELS + TEXT_RASTER_PIXELS);
    const Built& b = *lib().cur;
    EXPECT_LE(b.curves, BUDGET_CURVES + BUDGET_CURVES / 10);  // strips add their cuts' curves
    int nc = 0;
    const float* c = velloid_corners(&nc);
    for (int i = 0; i < nc; i++) bad += !sane(c[i]);
    EXPECT_EQ(bad, 0) << "values beyond range in " << velloid_stats();
    // Snapping answers finite points or nothing, also for questions beyond numbers.
    const float probes[][3] = {{w / 2, h / 2, 1e6f}, {0, 0, 50},       {INFINITY, 0, 10},
                               {NAN, NAN, 10},       {0, 0, INFINITY}, {0, 0, -1}};
    for (const auto& p : probes) {
        float x = 7, y = 7;
        if (velloid_snap(p[0], p[1], p[2], &x, &y)) {
            EXPECT_TRUE(sane(x) && sane(y)) << p[0] << " " << p[2];
        }
    }
    EXPECT_EQ(velloid_snap(NAN, 0, 10, nullptr, nullptr), 0);
    EXPECT_EQ(velloid_snap(0, 0, INFINITY, nullptr, nullptr), 0);
    std::string stats = velloid_stats();
    EXPECT_TRUE(std::regex_search(stats, std::regex("; left out: \\d+ over budget, \\d+ beyond numbers$")))
        << stats;
}

static void sweep(const std::string& path) {
    for (int merged = 0; merged < 2; merged++) {
        velloid_set_line_mode(1);
        velloid_set_merged_mode(merged);
        int n = velloid_open(path.c_str());
        if (n < 0) continue;  // refusing the file is a clean answer
        for (int p = 0; p < n && p < PAGES_MAX; p++) {
            int rc = velloid_load_page(p);
            EXPECT_TRUE(rc == 0 || rc == -2) << path << " page " << p;
            if (rc == 0) check_page(path + " page " + std::to_string(p) + (merged ? " merged" : " lines"));
        }
        wait_worker_idle(std::min(n, PAGES_MAX) - 1, n);
        velloid_close();
    }
    velloid_set_merged_mode(0);
}

TEST(Hostile, EveryHostileDrawingBuildsWithinRangeAndBudget) {
    std::vector<std::string> files = pdfs_in(VEMORA_HOSTILE_DIR);
    if (files.empty()) GTEST_SKIP() << "no hostile folder at " VEMORA_HOSTILE_DIR;
    for (const std::string& f : files) sweep(f);
}

TEST(Hostile, EveryCorpusDrawingBuildsWithinRangeAndBudget) {
    std::vector<std::string> files = pdfs_in(VEMORA_CORPUS_DIR);
    if (files.empty()) GTEST_SKIP() << "no corpus at " VEMORA_CORPUS_DIR;
    for (const std::string& f : files) sweep(f);
}

// Inputs the fuzzing target found that once failed (tests/velloid/fuzz_found).
TEST(Hostile, FuzzFindingsBuildWithinRangeAndBudget) {
    for (const std::string& f : pdfs_in(VEMORA_FUZZ_FIXTURES)) sweep(f);
}

// A path of a million segments, written here rather than kept as a file.
static std::string million_segments() {
    std::string s;
    s.reserve(20u << 20);
    char buf[48];
    for (int i = 0; i < 1000000; i++) {
        snprintf(buf, sizeof buf, "%.2f %.2f l\n", 50 + (i % 1000) * 0.5,
                 100 + (i / 1000) * 0.6 + (i % 2) * 0.3);
        s += buf;
    }
    return s;
}

// 10^e written out as a real: PDF numbers have no exponent notation, and an integer that long
// does not parse.
static std::string ten_to(int e) { return "1" + std::string((size_t)e, '0') + ".0"; }

static int stat_after(const std::string& stats, const char* label) {
    size_t at = stats.find(label);
    return at == std::string::npos ? -1 : atoi(stats.c_str() + at + strlen(label));
}

TEST(Hostile, MillionSegmentPathsBuildWithinRangeAndBudget) {
    const std::string body = million_segments();
    struct Case {
        const char* what;
        std::string content;
        bool drawn;  // something of it reaches the page
    } cases[] = {
        {"stroked", "1 w 100 100 m\n" + body + "S", true},
        {"filled", "100 100 m\n" + body + "f", true},
        {"dashed, round joins, translucent", "/GS gs 1 j 2 w [3 2] 0 d 100 100 m\n" + body + "S", false},
        {"dashed, round joins, opaque", "1 j 2 w [3 2] 0 d 100 100 m\n" + body + "S", false},
    };
    for (const Case& c : cases) {
        FixturePage p;
        p.content = c.content;
        p.extraResources = "/ExtGState << /GS << /CA 0.5 /ca 0.5 >> >>";
        std::string path = fixture_write("million.pdf", fixture_pdf({p}));
        sweep(path);
        ASSERT_EQ(velloid_open(path.c_str()), 1);
        ASSERT_EQ(velloid_load_page(0), 0) << c.what;
        std::string stats = velloid_stats();
        int lines = 0, insts = 0;
        velloid_lines(&lines);
        velloid_instances(&insts);
        EXPECT_EQ(lines + insts > 0, c.drawn) << c.what << ": " << stats;
        EXPECT_GE(stat_after(stats, "left out: "), c.drawn ? 0 : 1) << c.what << ": " << stats;
        velloid_close();
    }
}

// A cubic may become hundreds of quadratics: the outline stops at the curves the page has left
// instead of making them all and being refused afterwards.
TEST(Hostile, OutlinesStopAtTheCurvesLeft) {
    std::vector<PathSeg> wild{{FPDF_SEGMENT_MOVETO, false, 0, 0}};
    for (int i = 0; i < 2000; i++) {  // far-flung control points: no halving is ever flat
        wild.push_back({FPDF_SEGMENT_BEZIERTO, false, 1e6f, -1e6f});
        wild.push_back({FPDF_SEGMENT_BEZIERTO, false, -1e6f, 1e6f});
        wild.push_back({FPDF_SEGMENT_BEZIERTO, false, (float)(i % 2), 0});
    }
    struct Case {
        size_t maxCurves;
        bool fits;
    } cases[] = {{10000, false}, {100000, false}, {(size_t)-1, true}};
    for (const Case& c : cases) {
        std::vector<slughorn::Atlas::Curve> out;
        bool threw = false;
        try {
            outline_from_segments(wild, 0.001f, c.maxCurves, out);
        } catch (const BudgetExceeded&) {
            threw = true;
        }
        EXPECT_EQ(threw, !c.fits) << c.maxCurves;
        if (!c.fits) {
            EXPECT_LE(out.size(), c.maxCurves + 512) << c.maxCurves;  // one cubic's worth past
        }
        if (c.fits) {
            EXPECT_GT(out.size(), (size_t)100000);
        }
    }
}

// Glyph outlines are charged to the page's curves like paths; an outline that does not fit is
// left out, counted, and its characters left to PDFium.
TEST(Hostile, GlyphOutlinesTakeTheirCurvesFromThePage) {
    FixturePage p;
    p.content = "BT /F1 24 Tf 72 600 Td (ABCDEFGHIJKLMNOPQRSTUVWXYZ) Tj ET";
    std::string path = fixture_write("glyph_budget.pdf", fixture_pdf({p}));
    ASSERT_EQ(velloid_open(path.c_str()), 1);
    struct Case {
        uint64_t curvesLeft;
        bool allOutlines;
    } cases[] = {{BUDGET_CURVES, true}, {200, false}, {0, false}};
    for (const Case& c : cases) {
        std::lock_guard<std::recursive_mutex> dl(cache().docLock);
        BuildScratch s;
        s.clear();
        s.page = FPDF_LoadPage(lib().doc, 0);
        ASSERT_TRUE(s.page);
        s.pageW = 612, s.pageH = 792;
        s.atlas = std::make_unique<slughorn::Atlas>(1024);
        band_feed_start(s.bandFeed, *s.atlas);
        s.queue.curvesLeft = c.curvesLeft;
        text_index_build(s);
        int outline = 0, pdfium = 0;
        for (const TextChar& ch : s.chars)
            outline += ch.draw == GLYPH_OUTLINE, pdfium += ch.draw == GLYPH_PDFIUM;
        EXPECT_LE(s.queue.curvesLeft, c.curvesLeft) << c.curvesLeft;  // taken, never wrapped round
        if (c.allOutlines) {
            EXPECT_EQ(outline, 26);
            EXPECT_EQ(s.left.overBudget, 0);
            EXPECT_LT(s.queue.curvesLeft, c.curvesLeft);
        } else {
            EXPECT_GE(s.left.overBudget, 1) << c.curvesLeft;
            EXPECT_GE(pdfium, 1) << c.curvesLeft;
            EXPECT_EQ(outline + pdfium, 26) << c.curvesLeft;  // every letter is still drawn
        }
        if (s.text) FPDFText_ClosePage(s.text);
        FPDF_ClosePage(s.page);
        s.clear();
    }
    velloid_close();
}

// What the budget and the range checks leave out is counted, and the rest of the page drawn.
TEST(Hostile, LeftOutIsCountedAndTheRestDrawn) {
    const int ANY = -2;
    std::string rects;
    for (int i = 0; i < (int)BUDGET_SHAPES + 5000; i++)
        rects += std::to_string(i % 500) + " " + std::to_string(i / 500 % 700) + " 0.5 0.5 re f\n";
    struct Case {
        std::string what;
        std::string content;
        int overBudget, beyond;  // -1: at least one; ANY: whatever PDFium's text page leaves us
        int instsAtLeast;
    } cases[] = {
        {"text matrix of 1e20 beside plain text",
         "BT /F1 12 Tf " + ten_to(20) + " 0 0 " + ten_to(20) +
             " 100 400 Tm (Big) Tj ET BT /F1 12 Tf 72 600 Td (ok) Tj ET",
         0, ANY, 2},
        {"line under a 1e10 matrix over 1e38 coordinates",
         "q " + ten_to(10) + " 0 0 " + ten_to(10) + " 0 0 cm 0 0 m " + ten_to(38) + " " + ten_to(38) +
             " l S Q 0 0 m 9 9 l S",
         0, 1, 0},
        {"stroke width 1e30", ten_to(30) + " w 10 10 m 100 100 l S 1 w 0 0 m 9 9 l S", 0, 1, 0},
        {"more filled shapes than the budget", rects, -1, 0, (int)BUDGET_SHAPES - 10},
        {"dash of a thousandth along a long line", "[0.001] 0 d 10 10 m 300000 10 l S", -1, 0, 0},
    };
    for (const Case& c : cases) {
        FixturePage p;
        p.content = c.content;
        velloid_set_line_mode(1);
        ASSERT_TRUE(load_fixture_page("leftout.pdf", p)) << c.what;
        std::string stats = velloid_stats();
        int over = stat_after(stats, "left out: "), beyond = stat_after(stats, " over budget, ");
        if (c.overBudget < 0)
            EXPECT_GE(over, 1) << c.what << ": " << stats;
        else
            EXPECT_EQ(over, c.overBudget) << c.what << ": " << stats;
        if (c.beyond != ANY) {
            EXPECT_EQ(beyond, c.beyond) << c.what << ": " << stats;
        }
        int insts = 0;
        velloid_instances(&insts);
        EXPECT_GE(insts, c.instsAtLeast) << c.what << ": " << stats;
        check_page(c.what);
        velloid_close();
    }
}

TEST(Hostile, PageOfNoSizeOrBeyondNumbersFailsToLoad) {
    struct Case {
        std::string boxes;
        int rc;
    } cases[] = {
        {"/MediaBox [0 0 " + ten_to(39) + " 792]", -2},  // infinite as a float
        {"/MediaBox [0 0 " + ten_to(9) + " " + ten_to(9) + "]",
         -2},  // finite, beyond the client's page positions
        {"/MediaBox [0 0 595 842] /Rotate 90", 0},
        {"/MediaBox [0 0 0 0]", 0},  // no box: PDFium's Letter
    };
    for (const Case& c : cases) {
        FixturePage p;
        p.boxes = c.boxes;
        p.content = "0 0 m 100 100 l S";
        std::string path = fixture_write("box.pdf", fixture_pdf({p}));
        ASSERT_EQ(velloid_open(path.c_str()), 1);
        EXPECT_EQ(velloid_load_page(0), c.rc) << c.boxes;
        if (c.rc == 0) check_page(c.boxes);
        if (c.rc != 0) {
            EXPECT_EQ(velloid_page_width(), 0.0f);  // no current page was made
        }
        velloid_close();
    }
}

// PDFium's renderer traps (ends the process) on a dashed line under an infinite form matrix; the
// guard switches such objects off before any render, and nothing on a real drawing.
TEST(Hostile, RenderGuardSwitchesOffOnlyObjectsBeyondNumbers) {
    lib_init_pdfium();
    auto guarded = [](const std::string& path, int page) {
        std::vector<uint8_t> bytes;
        if (lib_read_file(path.c_str(), bytes) != 0) return -1;
        std::lock_guard<std::recursive_mutex> dl(cache().docLock);
        FPDF_DOCUMENT doc = FPDF_LoadMemDocument(bytes.data(), (int)bytes.size(), nullptr);
        if (!doc) return -1;
        FPDF_PAGE pg = FPDF_LoadPage(doc, page);
        int off = pg ? render_guard(pg) : -1;
        if (pg) FPDF_ClosePage(pg);
        FPDF_CloseDocument(doc);
        return off;
    };
    for (const std::string& f : pdfs_in(VEMORA_CORPUS_DIR)) EXPECT_LE(guarded(f, 0), 0) << f;
    std::string dir = VEMORA_HOSTILE_DIR;
    for (const char* f :
         {"R7_form_matrix_inf_dashed.pdf", "R7b_cm_inf_dashed.pdf", "R7c_form_matrix_inf_solid.pdf"}) {
        if (access((dir + "/" + f).c_str(), R_OK) != 0) continue;
        EXPECT_GE(guarded(dir + "/" + f, 0), 1) << f;
        // The thumbnail is PDFium's render of the page: it comes back instead of ending the test.
        uint8_t* px = nullptr;
        int w = 0, h = 0;
        EXPECT_EQ(velloid_thumbnail((dir + "/" + f).c_str(), 64, &px, &w, &h), 0) << f;
        velloid_free(px);
    }
}
