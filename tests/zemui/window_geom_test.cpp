// Window arithmetic: zoom toggle, edge resize, cursor kinds, GL rectangles, the scaled product.
#include "window_geom.h"
#include "zem.h"

#include <gtest/gtest.h>

namespace {

const ZemRect kWork = {0, 0, 1600, 1000};

bool same(ZemRect a, ZemRect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

TEST(WindowGeom, ZoomedMeansWithinFourPixelsOnEverySide) {
    const struct {
        ZemRect win;
        int want;
    } cases[] = {
        {{0, 0, 1600, 1000}, 1}, {{3, 0, 1597, 1000}, 1}, {{0, 0, 1600, 997}, 1},
        {{5, 0, 1595, 1000}, 0}, {{0, 0, 1600, 995}, 0},  {{-4, -4, 1608, 1008}, 1},
    };
    for (auto& c : cases) EXPECT_EQ(zem_rect_fills(c.win, kWork), c.want) << c.win.x << "," << c.win.w;
}

TEST(WindowGeom, ZoomToggleRestoresOrFallsBackToThreeQuarters) {
    ZemRect restore = {0, 0, 0, 0};
    // Zoomed from the start: nothing saved, so a centred three-quarter window.
    EXPECT_TRUE(same(zem_zoom_toggle_target(kWork, kWork, &restore), {200, 125, 1200, 750}));
    // From there, zooming saves the window and fills the work area; toggling again goes back.
    ZemRect win = {300, 200, 800, 500};
    EXPECT_TRUE(same(zem_zoom_toggle_target(win, kWork, &restore), kWork));
    EXPECT_TRUE(same(restore, win));
    EXPECT_TRUE(same(zem_zoom_toggle_target(kWork, kWork, &restore), win));
}

TEST(WindowGeom, OnlyRealEdgesStartAResize) {
    for (int e = -1; e <= 16; e++) {
        bool valid = e == 1 || e == 2 || e == 4 || e == 5 || e == 6 || e == 8 || e == 9 || e == 10;
        EXPECT_EQ(zem_resize_edge_valid(e), valid ? 1 : 0) << e;
    }
}

TEST(WindowGeom, ResizeMovesOnlyTheDraggedEdges) {
    const ZemRect s = {100, 100, 800, 500};
    const struct {
        int edge, dx, dy;
        ZemRect want;
    } cases[] = {
        {10, 100, 50, {100, 100, 900, 550}}, {1, 50, 0, {150, 100, 750, 500}},
        {4, 0, -30, {100, 70, 800, 530}},    {5, -10, -20, {90, 80, 810, 520}},
        {6, 40, 10, {100, 110, 840, 490}},   {9, 20, 30, {120, 100, 780, 530}},
        {1, 700, 0, {580, 100, 320, 500}},   {8, 0, -400, {100, 100, 800, 200}},
    };
    for (auto& c : cases)
        EXPECT_TRUE(same(zem_resize_rect(s, c.edge, c.dx, c.dy, 320, 200), c.want)) << c.edge;
}

TEST(WindowGeom, CursorKinds) {
    const struct {
        int kind;
        ZemCursor want;
    } cases[] = {
        {1, ZEM_CURSOR_WE},    {2, ZEM_CURSOR_WE},     {4, ZEM_CURSOR_NS},    {8, ZEM_CURSOR_NS},
        {5, ZEM_CURSOR_NWSE},  {10, ZEM_CURSOR_NWSE},  {6, ZEM_CURSOR_NESW},  {9, ZEM_CURSOR_NESW},
        {16, ZEM_CURSOR_HAND}, {17, ZEM_CURSOR_IBEAM}, {0, ZEM_CURSOR_ARROW}, {3, ZEM_CURSOR_ARROW},
    };
    for (auto& c : cases) EXPECT_EQ(zem_cursor_for_kind(c.kind), c.want) << c.kind;
}

TEST(WindowGeom, BorderRingsHugTheClientEdge) {
    ZemRing r[2];
    zem_border_rings(200, 100, 10.0f, 2.0f, r);
    // Outer ring: centred half a pixel in, one pixel wide, in logical units at scale 2.
    EXPECT_FLOAT_EQ(r[0].cx, 50.0f);
    EXPECT_FLOAT_EQ(r[0].ex, (200 - 1.0f) / 4);
    EXPECT_FLOAT_EQ(r[0].half_width, 0.25f);
    EXPECT_FLOAT_EQ(r[0].radius, 9.5f / 2);
    EXPECT_FLOAT_EQ(r[1].ey, (100 - 3.0f) / 4);
    EXPECT_FLOAT_EQ(r[1].radius, 8.5f / 2);
    zem_border_rings(200, 100, 0.0f, 1.0f, r);
    EXPECT_FLOAT_EQ(r[1].radius, 0.0f);
}

TEST(WindowGeom, GlRectFlipsToBottomLeft) {
    const struct {
        int x, y, w, h, fb_h;
        ZemRect want;
    } cases[] = {
        {10, 20, 30, 40, 100, {10, 40, 30, 40}},
        {0, 0, 50, 100, 100, {0, 0, 50, 100}},
        {0, 90, 5, 10, 100, {0, 0, 5, 10}},
    };
    for (auto& c : cases) {
        ZemRect r = zem_gl_rect_from_top_left(c.x, c.y, c.w, c.h, c.fb_h);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

TEST(WindowGeom, MuldivTruncatesAndClamps) {
    const int cases[][4] = {
        {2, 3, 4, 1},
        {-7, 1, 2, -3},
        {5, 5, 0, 0},
        {2000000000, 4, 2, 2147483647},
        {-2000000000, 4, 2, -2147483647},
        {2000000000, 1000, 1000, 2000000000},
    };
    for (auto& c : cases) EXPECT_EQ(zemui_pdf_muldiv(c[0], c[1], c[2]), c[3]) << c[0];
}

}  // namespace
