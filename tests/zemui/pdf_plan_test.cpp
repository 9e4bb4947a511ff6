// View planning without a GPU: where the page lies and what is visible (both back ends), the
// retained image's size and what each frame must draw into it.
#include <gtest/gtest.h>

#include "pdf_vector.h"

static bool same(ZemRect a, ZemRect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Page position, page size and zoom go in as thousandths, and f scales the result to pixels. In
// the first case the page starts at 100 x 1.5 = 150 and is 600 x 4 x 1.5 = 3600 wide. The canvas
// ends at 849 x 1.5 = 1273.5, rounded up to 1274, so the height from 72 is 1202. The page origin
// is rounded to nearest instead: -5.5 x 1.5 = -8.25 becomes -8.
TEST(PdfPlan, WhereThePageLiesAndWhatIsVisible) {
    struct Case {
        const char* what;
        int x, y, w, h, page_x, page_y, zoom;
        float f;
        int clip[4];
        int win_w, win_h;
        int visible;
        ZemRect page, vis;
    };
    // A 600 x 400 pt page.
    // clang-format off
    const Case cases[] = {
        {"canvas scaled out, floor and ceil", 288, 48, 1024, 801, 100000, 20000, 4000, 1.5f,
         {0, 0, 3000, 3000}, 3000, 3000, 1, {150, 30, 3600, 2400}, {432, 72, 1536, 1202}},
        {"whole page inside", 0, 0, 1000, 1000, 10000, 20000, 1000, 1.0f, {0, 0, 1000, 1000}, 1000,
         1000, 1, {10, 20, 600, 400}, {10, 20, 600, 400}},
        {"canvas cuts the page", 100, 50, 300, 200, 0, 0, 2000, 1.0f, {0, 0, 2000, 2000}, 2000,
         2000, 1, {0, 0, 1200, 800}, {100, 50, 300, 200}},
        {"innermost clip", 0, 0, 1000, 800, 0, 0, 1000, 1.0f, {100, 50, 200, 70}, 1000, 800, 1,
         {0, 0, 600, 400}, {100, 50, 200, 70}},
        {"page left of the window, rounded origin", 0, 0, 1000, 800, -5500, 333, 1000, 1.5f,
         {0, 0, 1500, 1200}, 1500, 1200, 1, {-8, 0, 900, 600}, {0, 0, 892, 600}},
        {"fractional origin, scale 1.5", 0, 0, 400, 300, -10500, -20250, 1000, 1.5f,
         {0, 0, 600, 450}, 600, 450, 1, {-16, -30, 900, 600}, {0, 0, 600, 450}},
        {"canvas past the window", -50, -50, 3000, 3000, 0, 0, 3000, 1.0f, {-50, -50, 3000, 3000},
         1200, 700, 1, {0, 0, 1800, 1200}, {0, 0, 1200, 700}},
        {"page beside the canvas", 0, 0, 500, 500, 600000, 0, 1000, 1.0f, {0, 0, 2000, 2000}, 2000,
         2000, 0, {600, 0, 600, 400}, {}},
        {"page below one pixel", 0, 0, 500, 500, 0, 0, 0, 1.0f, {0, 0, 500, 500}, 500, 500, 0,
         {0, 0, 0, 0}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PdfPlace p = {};
        EXPECT_EQ(pdf_place(c.x, c.y, c.w, c.h, c.page_x, c.page_y, c.zoom, 600000, 400000, c.f, c.clip,
                            c.win_w, c.win_h, &p),
                  c.visible);
        // The page rectangle is expected even for a hidden page, such as the one starting at 600
        // beside a canvas that ends at 500. What pdf_place writes to p is compared only when a
        // part is visible.
        EXPECT_TRUE(same(pdf_page_px(c.page_x, c.page_y, c.zoom, 600000, 400000, c.f), c.page));
        if (c.visible) {
            EXPECT_TRUE(same(p.page, c.page));
            EXPECT_TRUE(same(p.vis, c.vis)) << p.vis.x << "," << p.vis.y << " " << p.vis.w << "x" << p.vis.h;
        }
    }
}

// The first two results are the window side plus 512, a margin of 256 at either end. For 9000 the
// sum would be 9512, so the limit of 8192 applies.
TEST(PdfPlan, CacheSideFollowsTheWindowUpTo7680) {
    EXPECT_EQ(sl_cache_side(1600), 2112);
    EXPECT_EQ(sl_cache_side(7680), 8192);
    EXPECT_EQ(sl_cache_side(9000), 8192);
}

// With page.x at -760, page pixels 760 to 1760 are visible, four past the held edge at 244 + 1512
// = 1756. The new rectangle runs from 760 - 256 = 504 to 2016, so 1252 columns are copied and the
// strip from 1756 is 260 wide. A visible width of 1400 leaves 1512 - 1400 = 112 to spare, which
// cuts the side margin to 56 and puts the start at 444.
TEST(PdfPlan, WhatAFrameDraws) {
    // The view: a 4000 x 3000 px page at 2 px/pt, 1000 x 800 visible at page pixels (500, 400).
    PdfPlace view = {2.0f, {-500, -400, 4000, 3000}, {0, 0, 1000, 800}};
    // The visible part grown by 256 on each side: 500 - 256 = 244 and 1000 + 512 = 1512. The 7 is
    // the generation a request has to match.
    const SlCacheRec held = {1, 7, 2.0f, 4000, 3000, {244, 144, 1512, 1312}};
    struct Case {
        const char* what;
        SlCacheRec rec;
        unsigned gen;
        int left, top, vis_w;
        int cw, ch;
        int composite_only, reuse;
        ZemRect r, overlap;
        int nstrips;
        ZemRect strips[4];
    };
    // clang-format off
    const Case cases[] = {
        {"nothing held: the visible part, no margin", {}, 7, -500, -400, 1000, 1512, 1312, 0, 0,
         {500, 400, 1000, 800}, {}, 1, {{500, 400, 1000, 800}}},
        {"held and covering: composite only", held, 7, -500, -400, 1000, 1512, 1312, 1, 0,
         {244, 144, 1512, 1312}, {}, 0, {}},
        {"pan past the held part: margin, copy, the new strip", held, 7, -760, -400, 1000, 1512,
         1312, 0, 1, {504, 144, 1512, 1312}, {504, 144, 1252, 1312}, 1, {{1756, 144, 260, 1312}}},
        {"diagonal pan: strip below and strip right", held, 7, -760, -500, 1000, 1512, 1312, 0, 1,
         {504, 244, 1512, 1312}, {504, 244, 1252, 1212}, 2,
         {{504, 1456, 1512, 100}, {1756, 244, 260, 1212}}},
        {"another generation: drawn afresh", held, 8, -500, -400, 1000, 1512, 1312, 0, 0,
         {500, 400, 1000, 800}, {}, 1, {{500, 400, 1000, 800}}},
        {"margin cut by the page edge, nothing to reuse", held, 7, -3000, -2200, 1000, 1512, 1312,
         0, 0, {2744, 1944, 1256, 1056}, {}, 1, {{2744, 1944, 1256, 1056}}},
        {"margin cut by the image size", held, 7, -500, -400, 1400, 1512, 1312, 0, 1,
         {444, 144, 1512, 1312}, {444, 144, 1312, 1312}, 1, {{1756, 144, 200, 1312}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PdfPlace v = view;
        // A pan moves the page, not the visible rectangle: vis keeps its origin at 0, so the first
        // visible page pixel is (-left, -top).
        v.page.x = c.left, v.page.y = c.top, v.vis.w = c.vis_w;
        SlCachePlan p = sl_plan_cache(&c.rec, c.gen, &v, c.cw, c.ch);
        EXPECT_EQ(p.composite_only, c.composite_only);
        EXPECT_EQ(p.reuse, c.reuse);
        EXPECT_TRUE(same(p.r, c.r)) << p.r.x << "," << p.r.y << " " << p.r.w << "x" << p.r.h;
        if (c.overlap.w) {
            EXPECT_TRUE(same(p.overlap, c.overlap));
        }
        if (c.composite_only) continue;
        // Has to hold before the loop indexes the strips; a failed ASSERT leaves the whole test,
        // later cases included. The two strips of the diagonal pan share no pixel: the lower one
        // takes the full width and the right one ends where it begins, at 244 + 1212 = 1456.
        ASSERT_EQ(p.nstrips, c.nstrips);
        for (int i = 0; i < c.nstrips; i++) EXPECT_TRUE(same(p.strips[i], c.strips[i])) << "strip " << i;
    }
}

// An instance of a w x h box at the origin, turned a quarter.
static VelloidInst turned_box(float w, float h) {
    // The turn swaps the extents, so a box of 10 x 20 covers 20 x 10. The fields left at zero put
    // one corner on the origin.
    VelloidInst r{};
    r.m0 = 0, r.m1 = 1, r.m2 = -1, r.m3 = 0;
    r.x1 = w, r.y1 = h;
    return r;
}

// What a full pass shades, to tell a page a software renderer draws in a frame from one that
// would hold it for seconds: quads cut by the view, a line along at most the view's diagonal.
TEST(PdfPlan, PixelsOfAFullPass) {
    const double vw = 400, vh = 300;  // diagonal 500
    // Lengths are doubled to pixels and padded by 2. The hairline is 49 x 2 + 2 = 100 long, and
    // its width of 0.6 is raised to 1 before padding, giving 3. The turned box gives 20 x 2 + 2 =
    // 42 by 10 x 2 + 2 = 22.
    struct Case {
        const char* what;
        std::vector<VelloidInst> inst;
        std::vector<VelloidLine> lines;
        std::vector<VelloidImage> images;
        double px;
    } cases[] = {
        {"nothing", {}, {}, {}, 0},
        {"a hairline 98 px long: drawn one pixel wide, padded", {}, {{0, 0, 49, 0, 0.3f, 0}}, {}, 100 * 3},
        {"a line far longer than the view: its diagonal", {}, {{0, 0, 1e6f, 0, 1, 0}}, {}, 502 * 4},
        {"a line wider than the view: the view", {}, {{0, 0, 10, 0, 1e6f, 0}}, {}, vw * vh},
        {"a shape of 10 x 20 pt turned a quarter", {turned_box(10, 20)}, {}, {}, 42 * 22},
        {"an image placed over more than the view",
         {},
         {},
         {{1000, 0, 0, 1000, 0, 0, 8, 8, nullptr}},
         vw * vh},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(
            pdf_vector_pass_px(c.inst.data(), (int)c.inst.size(), c.lines.data(), (int)c.lines.size(),
                               c.images.data(), (int)c.images.size(), 2.0, vw, vh),
            c.px)
            << c.what;
}

// While the zoom moves on a slow renderer the retained image is put on stretched: placed by the
// ratio of the zooms, only while it covers the visible part and within a factor of two.
TEST(PdfPlan, StretchingTheRetainedImageWhileTheZoomMoves) {
    // At zoom 2.2 the ratio is 1.1, so the left edge goes to 400 x 1.1 - 500 = -60. At 1.6 the
    // right edge lands on 1600 x 0.8 - 500 = 780, short of the 1000 visible.
    const SlCacheRec held = {1, 7, 2.0f, 4000, 3000, {400, 300, 1200, 1000}};
    // Holds the entire page, so coverage cannot be what refuses zoom 4.5; the ratio of 2.25 is. At
    // zoom 1 plain scaling would give 2000 x 1500, one pixel short of the page's 2001 x 1501 each
    // way.
    const SlCacheRec whole = {1, 7, 2.0f, 4000, 3000, {0, 0, 4000, 3000}};
    struct Case {
        const char* what;
        SlCacheRec rec;
        unsigned gen;
        PdfPlace view;
        int ok;
        ZemRect place;
    } cases[] = {
        {"zoomed in by a tenth: placed by the ratio",
         held,
         7,
         {2.2f, {-500, -400, 4400, 3300}, {0, 0, 1000, 800}},
         1,
         {-60, -70, 1320, 1100}},
        {"zoomed out past what it covers",
         held,
         7,
         {1.6f, {-500, -400, 3200, 2400}, {0, 0, 1000, 800}},
         0,
         {}},
        {"beyond a factor of two", whole, 7, {4.5f, {-500, -400, 9000, 6750}, {0, 0, 1000, 800}}, 0, {}},
        {"another page generation", held, 8, {2.2f, {-500, -400, 4400, 3300}, {0, 0, 1000, 800}}, 0, {}},
        {"edges on the page's edges stay there though the sizes round apart",
         whole,
         7,
         {1.0f, {10, 20, 2001, 1501}, {10, 20, 2001, 1501}},
         1,
         {10, 20, 2001, 1501}},
    };
    for (const Case& c : cases) {
        ZemRect place = {};
        EXPECT_EQ(sl_plan_stretch(&c.rec, c.gen, &c.view, &place), c.ok) << c.what;
        if (c.ok) {
            EXPECT_TRUE(same(place, c.place))
                << c.what << ": " << place.x << "," << place.y << " " << place.w << "x" << place.h;
        }
    }
}

// Zooming out, the image is drawn at half the zoom over the visible part's extent, inside the
// page, and stretched back it covers the view it was drawn for.
TEST(PdfPlan, CoarseImageWhileZoomingOut) {
    struct Case {
        const char* what;
        PdfPlace view;
        ZemRect r;
    } cases[] = {
        {"around the visible part's centre",
         {2.0f, {-500, -400, 4000, 3000}, {0, 0, 1000, 800}},
         {0, 0, 1000, 800}},
        {"moved inside the page",
         {2.0f, {-3000, -2200, 4000, 3000}, {0, 0, 1000, 800}},
         {1000, 700, 1000, 800}},
        {"a page smaller than that: all of it",
         {2.0f, {100, 50, 600, 400}, {100, 50, 600, 400}},
         {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At half the zoom the page is 2000 x 1500 and the image keeps the visible 1000 x 800,
        // spanning twice the view each way. In the second case the centre is 3500 / 2 = 1750,
        // which would start the image at 1250; the page edge moves it back to 1000.
        SlCachePlan p = sl_plan_cache_coarse(&c.view, 1512, 1312, 0.5f);
        EXPECT_FLOAT_EQ(p.s, c.view.s * 0.5f);
        EXPECT_TRUE(same(p.r, c.r)) << p.r.x << "," << p.r.y << " " << p.r.w << "x" << p.r.h;
        ASSERT_EQ(p.nstrips, 1);
        EXPECT_TRUE(same(p.strips[0], p.r));
        // Stands for the record left once the plan is drawn. The zooms differ by exactly two here,
        // so sl_plan_stretch has to accept that limit itself.
        const SlCacheRec drawn = {1, 3, p.s, p.pw, p.ph, p.r};
        ZemRect place;
        EXPECT_EQ(sl_plan_stretch(&drawn, 3, &c.view, &place), 1);
    }
}
