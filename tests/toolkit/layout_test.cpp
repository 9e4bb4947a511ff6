// Rows, cells, columns and placed widgets, in a bare layout of a known body.
#include <gtest/gtest.h>

#include "toolkit_frame.h"

namespace {

// Checks where the toolkit's layout puts successive widgets. A Body pushes a layout straight onto
// a context, with no frame or window around it, and each next() takes one rectangle, so the order
// of the calls decides the result. Cells and rows are 4 apart, a gap the expected numbers include.
// The last test pushes its own layout, because it needs an offset body and a scroll.
bool same(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

struct Body {
    TestUi ui;
    explicit Body(int w = 400, int h = 300) { Context_push_layout(ui.c, Rect{0, 0, w, h}, Vec2{0, 0}); }
    Rect next() { return Context_layout_next(ui.c); }
};

TEST(Layout, RowCells) {
    static const int widths[] = {100, -1}, zero[] = {0};
    const int line = FAKE_LINE_H;
    struct Case {
        const char* name;
        int count, height;
        const int* widths;
        int take;
        Rect last;
    } cases[] = {
        {"a -1 cell reaches the body's right edge", 2, 20, widths, 2, {104, 0, 296, 20}},
        {"five cells in rows of two: the fifth starts row three", 2, 20, widths, 5, {0, 48, 100, 20}},
        {"height 0 is the line height and padding", 1, 0, nullptr, 1, {0, 0, 78, line + 10}},
    };
    // In the first case 100 + 4 puts the second cell at 104, and -1 gives it the remaining 296 of
    // 400. In the second, two rows of 20 + 4 put the third at 48.
    for (const Case& k : cases) {
        Body b;
        Context_layout_cols(b.ui.c, k.count, k.widths ? k.widths : zero, k.height);
        Rect r{};
        for (int i = 0; i < k.take; i++) r = b.next();
        EXPECT_TRUE(same(r, k.last)) << k.name << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        EXPECT_TRUE(same(b.ui.c->last_rect, r)) << k.name;
    }
}

TEST(Layout, AnAbsolutePlacementTakesOneWidgetAndLeavesTheRowAlone) {
    Body b;
    Context_layout_row(b.ui.c, 3, 50, 20);
    Rect first = b.next();
    Context_layout_set_next(b.ui.c, Rect{300, 200, 10, 10}, 0);
    Rect placed = b.next();
    Rect after = b.next();
    EXPECT_TRUE(same(placed, Rect{300, 200, 10, 10}));
    EXPECT_TRUE(same(after, Rect{first.x + 54, 0, 50, 20})) << after.x;
    Context_layout_set_next(b.ui.c, Rect{5, 5, 10, 10}, 1);
    Rect relative = b.next();
    EXPECT_TRUE(same(relative, Rect{5, 5, 10, 10}));
    // The row has three cells and this is the third: the placed widget takes no cell but adds 10 +
    // 4, so x is 108 + 14 = 122.
    EXPECT_EQ(b.next().x, after.x + 50 + 4 + 10 + 4) << "a relative placement moves the row on by its width";
}

TEST(Layout, AColumnPushesTheNextRowBelowItsTallerContent) {
    Body b;
    Context_layout_row(b.ui.c, 2, 100, 20);
    Context_layout_begin_column(b.ui.c);
    Context_layout_row(b.ui.c, 1, -1, 30);
    Rect in1 = b.next();
    Rect in2 = b.next();
    Context_layout_end_column(b.ui.c);
    Rect beside = b.next();
    Rect below = b.next();
    EXPECT_TRUE(same(in1, Rect{0, 0, 100, 30}));
    EXPECT_TRUE(same(in2, Rect{0, 34, 100, 30}));
    EXPECT_TRUE(same(beside, Rect{104, 0, 100, 20}));
    // The column ends at 34 + 30 = 64, and the gap of 4 gives 68. This cell's bottom edge, 68 +
    // 20, is then the 88 in max.y.
    EXPECT_EQ(below.y, 68) << "below the column's second row, not the 20-high neighbour";
    Layout l = Context_get_layout(b.ui.c);
    EXPECT_EQ(l.max.x, 204);
    EXPECT_EQ(l.max.y, 88);
}

TEST(Layout, ScrollShiftsTheBodyAndWidthsListsAreSharedFromDepthFive) {
    TestUi ui;
    Context_push_layout(ui.c, Rect{10, 10, 100, 100}, Vec2{0, 40});
    // The body starts at 10 and is scrolled by 40: 10 - 40 = -30.
    EXPECT_EQ(Context_layout_next(ui.c).y, -30);
    // Depths 5 and 9 name the same list, so widths written at one replace those of the other.
    EXPECT_EQ(&Context_mu_pool_widths(ui.c, 5), &Context_mu_pool_widths(ui.c, 9));
    EXPECT_NE(&Context_mu_pool_widths(ui.c, 4), &Context_mu_pool_widths(ui.c, 5));
}

}  // namespace
