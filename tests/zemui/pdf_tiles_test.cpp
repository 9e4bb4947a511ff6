// The fallback tiles: view geometry, what a pan renders, and pixels equal to PDFium's own render
// of the same view.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <thread>

#include "pdf_test_util.h"

static bool same(ZemRect a, ZemRect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

static std::string str(ZemRect r) {
    char buf[64];
    snprintf(buf, sizeof buf, "(%d,%d %dx%d)", r.x, r.y, r.w, r.h);
    return buf;
}

// A page of 4000 x 3000 pixels viewed through 1000 x 800; the first render has no margin.
TEST(PdfTiles, PansRenderOnlyWhatIsNew) {
    const int pw = 4000, ph = 3000;
    PdfTileCache c = {};
    ZemRect v = {1000, 1000, 1000, 800};
    PdfJob first = pdf_plan_job(&c, 0, v, pw, ph, 7);
    EXPECT_TRUE(same(first.r, v));
    EXPECT_EQ(first.keep, 0);
    EXPECT_EQ(first.reuse, 0);
    c = PdfTileCache{first.r, pw, ph, first.keep, first.gen};
    EXPECT_TRUE(pdf_cache_covers(&c, v, pw, ph));

    struct Step {
        const char* name;
        int dx, dy;
        int covered;  // nothing to render
        ZemRect job;  // otherwise: the job rectangle
        int strips;   // rectangles left to render after the copy
        int strip_area;
    } steps[] = {
        // margin = min(max(w/4, 256), (8192 - w)/2, 1024): 256 across, 256 down
        {"first pan", 10, 0, 0, {754, 744, 1512, 1312}, 4, 1512 * 1312 - 1000 * 800},
        {"small pan inside the keep-margin", 100, 50, 1, {}, 0, 0},
        {"pan past the keep-margin", 200, 0, 0, {1054, 794, 1512, 1312}, 2, 1512 * 50 + 300 * 1262},
        {"jump far away", 2000, 1000, 0, {3054, 1794, 946, 1206}, 1, 946 * 1206},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        v.x += s.dx;
        v.y += s.dy;
        ASSERT_EQ(pdf_cache_covers(&c, v, pw, ph), s.covered) << str(v) << " in " << str(c.r);
        if (s.covered) continue;
        PdfJob j = pdf_plan_job(&c, 1, v, pw, ph, 7);
        EXPECT_TRUE(same(j.r, s.job)) << str(j.r);
        EXPECT_EQ(j.reuse, 1);
        ZemRect strips[4], o;
        int n = pdf_plan_strips(j.prev, j.reuse, j.r, strips, &o);
        EXPECT_EQ(n, s.strips);
        long area = 0;
        for (int i = 0; i < n; i++) area += (long)strips[i].w * strips[i].h;
        EXPECT_EQ(area, s.strip_area);
        EXPECT_EQ(area + (long)o.w * o.h, (long)j.r.w * j.r.h);  // strips and copy tile the job
        c = PdfTileCache{j.r, pw, ph, j.keep, j.gen};
    }
    // The page's own edges need no margin: a view flush with the corner stays covered.
    c = PdfTileCache{{0, 0, 1300, 1100}, pw, ph, 128, 7};
    EXPECT_TRUE(pdf_cache_covers(&c, ZemRect{0, 0, 1000, 800}, pw, ph));
    EXPECT_FALSE(pdf_cache_covers(&c, ZemRect{0, 0, 1200, 800}, pw, ph));
    EXPECT_FALSE(pdf_cache_covers(&c, ZemRect{0, 0, 1000, 800}, pw + 1, ph));  // other zoom
    PdfJob zoomed = pdf_plan_job(&c, 1, ZemRect{0, 0, 1000, 800}, pw + 1, ph, 7);
    EXPECT_EQ(zoomed.reuse, 0);
    // The job never exceeds 8192 pixels whatever the margin.
    PdfJob wide = pdf_plan_job(&c, 1, ZemRect{100, 0, 8000, 800}, 9000, ph, 7);
    EXPECT_LE(wide.r.w, PDF_TILE_MAX);
}

// The fallback page at zoom z: its page pixel size as the draw computes it.
static void page_px(float zoom, int* pw, int* ph) {
    *pw = (int)lround(pdfw_page_w() * zoom);
    *ph = (int)lround(pdfw_page_h() * zoom);
}

static std::vector<uint8_t> run(const PdfJob& j, const std::vector<uint8_t>& front) {
    std::vector<uint8_t> back((size_t)j.r.w * j.r.h * 4, 0);
    EXPECT_EQ(pdf_job_run(&j, front.data(), back.data()), 1);
    return back;
}

struct PanResult {
    long differing;   // pixels
    int worst;        // largest channel difference
    double tolerant;  // imgdiff's tolerant share in percent, 0 when nothing differs
};

// Renders `first`, pans to `second` reusing it, and compares with PDFium's own render of the
// second job's rectangle; differing renders are written for imgdiff.
static PanResult strip_vs_full(const std::string& doc, int page, float zoom, ZemRect first, ZemRect second,
                               const std::string& tag) {
    PanResult res = {0, 0, 0};
    EXPECT_GT(zemui_pdf_open(doc.c_str()), page);
    EXPECT_EQ(zemui_pdf_load_page(page), 0);
    int pw, ph;
    page_px(zoom, &pw, &ph);
    PdfTileCache none = {};
    PdfJob a = pdf_plan_job(&none, 0, first, pw, ph, pdfw_gen());
    std::vector<uint8_t> front = run(a, {});
    PdfTileCache c = {a.r, pw, ph, a.keep, a.gen};
    PdfJob b = pdf_plan_job(&c, 1, second, pw, ph, pdfw_gen());
    EXPECT_EQ(b.reuse, 1);
    std::vector<uint8_t> strips = run(b, front);
    std::vector<uint8_t> full = reference_render(doc, page, pw, ph, b.r);
    for (size_t i = 0; i < full.size(); i += 4) {
        res.differing += memcmp(&strips[i], &full[i], 4) != 0;
        for (int k = 0; k < 4; k++) res.worst = std::max(res.worst, abs(strips[i + k] - full[i + k]));
    }
    if (res.differing == 0) return res;
    std::string pa = fixture_dir() + "/" + tag + "_strips.ppm";
    std::string pb = fixture_dir() + "/" + tag + "_full.ppm";
    write_ppm(pa, strips, b.r.w, b.r.h);
    write_ppm(pb, full, b.r.w, b.r.h);
    res.tolerant = imgdiff_tolerant(pa, pb);
    printf("%s page %d: %ld of %d pixels differ (at most %d levels), tolerant share %.3f%%\n", tag.c_str(),
           page, res.differing, b.r.w * b.r.h, res.worst, res.tolerant);
    return res;
}

TEST(PdfTiles, RenderEqualsPdfiumOwnRender) {
    bind_cpu();
    ASSERT_EQ(zemui_pdf_open(vector_fixture_path().c_str()), 2);
    for (int page = 0; page < 2; page++) {
        ASSERT_EQ(zemui_pdf_load_page(page), 0);
        const float zoom = 1.75f;
        int pw, ph;
        page_px(zoom, &pw, &ph);
        ZemRect view = {137, 211, 700, 500};
        PdfTileCache none = {};
        PdfJob j = pdf_plan_job(&none, 0, view, pw, ph, pdfw_gen());
        std::vector<uint8_t> tile = run(j, {});
        std::vector<uint8_t> ref = reference_render(vector_fixture_path(), page, pw, ph, view);
        EXPECT_EQ(first_difference(tile, ref), -1) << "page " << page;
        // Against a crop of the whole page PDFium itself differs by antialiasing rounding only.
        std::vector<uint8_t> whole = crop(reference_render(vector_fixture_path(), page, pw, ph), pw, view);
        int worst = 0;
        for (size_t i = 0; i < tile.size(); i++) worst = std::max(worst, abs(tile[i] - whole[i]));
        EXPECT_LE(worst, 1) << "page " << page;
    }
    zemui_pdf_close();
}

TEST(PdfTiles, StripsAfterPanEqualFullRenderOnVectorFixtures) {
    bind_cpu();
    std::string grid = fixture_write("grid.pdf", fixture_pdf({grid_page()}));
    struct Pan {
        ZemRect a, b;
    } pans[] = {
        {{300, 300, 500, 400}, {310, 300, 500, 400}},  // right by 10
        {{300, 300, 500, 400}, {250, 340, 500, 400}},  // left and down
        {{0, 0, 500, 400}, {600, 700, 500, 400}},      // far: a disjoint rectangle
    };
    for (const Pan& p : pans) {
        SCOPED_TRACE(str(p.a) + " -> " + str(p.b));
        // Pixel-aligned edges and text: exactly the pixels of one render of the new rectangle.
        EXPECT_EQ(strip_vs_full(grid, 0, 2.0f, p.a, p.b, "grid").differing, 0);
        // Slanted strokes and curves: PDFium's own antialiasing moves by a level with the bitmap's
        // origin and size, but no line or fill may be missing.
        for (int page = 0; page < 2; page++) {
            PanResult r = strip_vs_full(vector_fixture_path(), page, 2.0f, p.a, p.b, "vector");
            EXPECT_LE(r.worst, 2);
            EXPECT_EQ(r.tolerant, 0);
        }
    }
    zemui_pdf_close();
}

TEST(PdfTiles, StripsAfterPanOnCorpusDrawings) {
    const char* files[] = {"mech_flange_A3_qcad.pdf", "arch_floorplan_A2_1to50_autocad_illustrator.pdf",
                           "survey_A0_rot90_rotated_text.pdf", "linetypes_chart_A4_qcad.pdf"};
    bind_cpu();
    for (const char* name : files) {
        std::string doc = std::string(VEMORA_CORPUS_DIR) + "/" + name;
        if (access(doc.c_str(), R_OK) != 0) GTEST_SKIP() << "corpus missing: " << doc;
        PanResult r = strip_vs_full(doc, 0, 1.5f, {400, 300, 900, 700}, {437, 271, 900, 700}, name);
        RecordProperty(name, std::to_string(r.tolerant));
        EXPECT_GE(r.tolerant, 0) << name;
        EXPECT_LE(r.tolerant, 0.01) << name;
    }
    zemui_pdf_close();
}

// A page change while a job is out: the job's render is refused.
TEST(PdfTiles, StaleGenerationIsDiscarded) {
    bind_cpu();
    ASSERT_EQ(zemui_pdf_open(vector_fixture_path().c_str()), 2);
    ASSERT_EQ(zemui_pdf_load_page(0), 0);
    PdfTileCache none = {};
    PdfJob j = pdf_plan_job(&none, 0, ZemRect{0, 0, 64, 64}, 612, 792, pdfw_gen());
    ASSERT_EQ(zemui_pdf_load_page(1), 0);
    std::vector<uint8_t> back(64 * 64 * 4);
    EXPECT_EQ(pdf_job_run(&j, nullptr, back.data()), 0);
    j.gen = pdfw_gen();
    EXPECT_EQ(pdf_job_run(&j, nullptr, back.data()), 1);
    zemui_pdf_close();
    EXPECT_EQ(pdf_job_run(&j, nullptr, back.data()), 0);  // no page at all
}

// Every thread that calls PDFium must work, not only the UI thread: a drawing with non-embedded
// TrueType fonts makes PDFium's text rendering read the C library's locale tables, which a
// thread we started has to set up in PDFium's namespace first. The library's worker and band
// threads build the same drawing's pages in the background.
TEST(PdfTiles, EveryThreadCanRenderText) {
    std::string path = std::string(VEMORA_CORPUS_DIR) + "/eng_frame_A3_clibpdf.pdf";
    bind_cpu();
    ASSERT_GT(zemui_pdf_open(path.c_str()), 0);
    ASSERT_EQ(zemui_pdf_load_page(0), 0);
    int pw = 0, ph = 0;
    page_px(1.0f, &pw, &ph);
    std::vector<uint8_t> there((size_t)pw * ph * 4), here(there.size());
    int gen = pdfw_gen();
    int rendered = 0;
    std::thread job([&] { rendered = pdfw_render(there.data(), pw, 0, 0, pw, ph, pw, ph, gen, 1); });
    job.join();
    EXPECT_EQ(rendered, 1);
    ASSERT_EQ(pdfw_render(here.data(), pw, 0, 0, pw, ph, pw, ph, gen, 1), 1);
    EXPECT_EQ(here, there);
    zemui_pdf_close();

    bind_vector();
    int pages = zemui_pdf_open(path.c_str());
    ASSERT_GT(pages, 0);
    ASSERT_EQ(pdfw_gpu_active(), 1);
    int r = 1;
    for (int i = 0; i < 2000 && r == 1; i++) {
        r = zemui_pdf_prebuild(0);
        if (r == 1) usleep(5000);
    }
    EXPECT_EQ(r, 0);
    zemui_pdf_close();
}
