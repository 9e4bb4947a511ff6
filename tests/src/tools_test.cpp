// The measuring tools' input step driven frame by frame through its input record over a page at
// 1 pixel per point (1 screen pixel = 1000 page units, origin at the area's corner): gestures to
// store contents, snapping order, selection, marquee, deletion, vertex editing, the subtract
// prompt and the dock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app.h"
#include "area.h"
#include "measure.h"
#include "pageview.h"
#include "pageview_fake_client.h"
#include "paint_recorder.h"
#include "tools.h"
#include "zemui.h"

namespace {

const int AX = 0, AY = 0, AW = 1000, AH = 800;  // the page area; the dock sits at its bottom centre

void frame(int mx, int my, int pressed = 0, int down = 0, unsigned keys = 0, const char* typed = "",
           int clicks = 1) {
    ToolInput in{};
    in.mx = mx, in.my = my, in.pressed = pressed, in.down = down, in.clicks = clicks, in.keys = keys;
    in.typed = typed;
    tools_input(&in, AX, AY, AW, AH);
}
void click(int mx, int my, int clicks = 1) {
    frame(mx, my, ZEMUI_BTN_LEFT, ZEMUI_BTN_LEFT, 0, "", clicks);
    frame(mx, my);
}
void key(unsigned k) { frame(500, 300, 0, 0, k); }
void type(const char* s) { frame(500, 300, 0, 0, 0, s); }
void drag(int x0, int y0, int x1, int y1) {
    frame(x0, y0, ZEMUI_BTN_LEFT, ZEMUI_BTN_LEFT);
    frame((x0 + x1) / 2, (y0 + y1) / 2, 0, ZEMUI_BTN_LEFT);
    frame(x1, y1, 0, ZEMUI_BTN_LEFT);
    frame(x1, y1);
}
int K(int px) { return px * 1000; }  // screen pixel -> page units at this zoom

struct Tools : ::testing::Test {
    void SetUp() override {
        g_fake = FakeClient();
        PdfView_init(&pv);
        pv.loaded = 1;
        pv.page = 0;
        pv.zoom = 1000;
        pv.origin_x = pv.origin_y = 0;
        tools_clear_shapes();
        g_core.tool = TOOL_SELECT;
    }
    std::vector<int> poly_points(int p) {
        std::vector<int> out;
        for (int k = 0; k < g_pl_n[p]; k++) {
            out.push_back(g_pv_x[g_pl_s[p] + k] / 1000);
            out.push_back(g_pv_y[g_pl_s[p] + k] / 1000);
        }
        return out;
    }
};

TEST_F(Tools, RectangleNeedsTwoCornersMoreThanTwoPixelsApart) {
    type("r");
    EXPECT_EQ(g_core.tool, TOOL_RECT);
    click(100, 100);
    frame(300, 200);
    click(300, 200);
    ASSERT_EQ(g_rc_page.size(), 1u);
    EXPECT_EQ(g_rc_x0[0], K(100));
    EXPECT_EQ(g_rc_y1[0], K(200));
    EXPECT_EQ(g_sel, 0);
    EXPECT_EQ(g_core.tool, TOOL_RECT);  // the rectangle tool stays
    click(500, 500);
    click(502, 540);  // only 2 pixels apart horizontally: nothing, and the gesture ends
    EXPECT_EQ(g_rc_page.size(), 1u);
    EXPECT_EQ(g_rc_drag, 0);
    click(600, 100);
    key(ZEMUI_KEY_ESCAPE);  // a half-drawn rectangle is cancelled
    EXPECT_EQ(g_rc_drag, 0);
    click(700, 300);
    EXPECT_EQ(g_rc_page.size(), 1u);
}

TEST_F(Tools, MeasureAndMultilineMakeLinesOpenAndClosedPolylines) {
    type("m");
    click(100, 100);
    click(200, 100);
    key(ZEMUI_KEY_ENTER);
    ASSERT_EQ(g_ln_page.size(), 1u);
    EXPECT_EQ(g_ln_x1[0], K(200));
    EXPECT_EQ(g_core.tool, TOOL_SELECT);
    EXPECT_EQ(g_sel, 0);  // the line's selection index: no rectangles before it

    type("m");
    click(100, 300);
    click(200, 300);
    click(200, 400);
    key(ZEMUI_KEY_ENTER);
    ASSERT_EQ(g_pl_page.size(), 1u);
    EXPECT_EQ(g_pl_closed[0], 0);
    EXPECT_EQ(poly_points(0), (std::vector<int>{100, 300, 200, 300, 200, 400}));

    type("l");
    click(500, 100);
    click(600, 100);
    click(600, 200);  // a click on the last point finishes without a duplicate
    click(600, 200);
    ASSERT_EQ(g_pl_page.size(), 2u);
    EXPECT_EQ(poly_points(1), (std::vector<int>{500, 100, 600, 100, 600, 200}));

    type("l");
    click(300, 500);
    click(400, 500);
    click(400, 600);
    click(300, 600);
    click(302, 501);  // snaps onto the first point and closes: the last vertex equals the first
    ASSERT_EQ(g_pl_page.size(), 3u);
    EXPECT_EQ(g_pl_closed[2], 1);
    EXPECT_EQ(poly_points(2), (std::vector<int>{300, 500, 400, 500, 400, 600, 300, 600, 300, 500}));
    EXPECT_EQ(g_sel, 1 + 2);  // one line, then the third polyline

    type("m");
    click(100, 700);
    key(ZEMUI_KEY_ENTER);  // one point finishes nothing
    EXPECT_EQ(g_pm_x.size(), 1u);
    key(ZEMUI_KEY_BACKSPACE);
    EXPECT_TRUE(g_pm_x.empty());
}

TEST_F(Tools, SnapsToMeasurementsFirstEarliestOnTiesThenTheDrawing) {
    meas_add_rect(0, K(100), K(100), K(200), K(200), 0);
    meas_add_line(0, K(130), K(100), K(300), K(300));
    g_fake.snapOn = 1, g_fake.snapX = 7, g_fake.snapY = 9;
    type("m");
    frame(110, 104);  // the rectangle's corner (10.8 px) beats the drawing's corner
    EXPECT_TRUE(g_xh_snap);
    EXPECT_EQ(g_xh_px, K(100));
    EXPECT_EQ(g_xh_py, K(100));
    frame(115, 100);  // 15 px from both the corner and the line's end: the earlier one wins
    EXPECT_EQ(g_xh_px, K(100));
    frame(500, 500);  // no measurement near: the drawing's corner, searched within 20 px
    EXPECT_EQ(g_xh_px, 7);
    EXPECT_EQ(g_fake.snapRadius, 20000);
    g_fake.snapOn = 0;
    frame(500, 500);
    EXPECT_FALSE(g_xh_snap);
    EXPECT_EQ(g_xh_px, K(500));
}

TEST_F(Tools, OverlappingAreaOpensTheSubtractPromptOnlyWayToACutout) {
    meas_add_rect(0, K(100), K(100), K(400), K(400), 0);
    type("r");
    click(150, 150);
    click(250, 250);
    ASSERT_EQ(g_sub_idx, 1);
    click(900, 700);  // the prompt is modal: nothing else reacts
    EXPECT_EQ(g_rc_drag, 0);
    key(ZEMUI_KEY_ENTER);
    EXPECT_EQ(g_rc_neg[1], 1);
    EXPECT_EQ(g_sub_idx, -1);
    EXPECT_EQ(shape_net_milli(0), sh_area(0) - sh_area(1));

    click(500, 100);  // a rectangle touching nothing asks nothing
    click(600, 200);
    EXPECT_EQ(g_sub_idx, -1);
    click(120, 300);
    click(130, 390);
    ASSERT_EQ(g_sub_idx, 3);
    int bx, by, bw, bh;
    sub_box(AX, AY, AW, AH, &bx, &by, &bw, &bh);
    click(bx + 154 + 5, by + bh - 50 + 5);  // "Keep both": two text lines and 36 points below the top
    EXPECT_EQ(g_sub_idx, -1);
    EXPECT_EQ(g_rc_neg[3], 0);
}

TEST_F(Tools, ClickSelectionPrefersLinesThenPolylinesThenRectangles) {
    meas_add_rect(0, K(100), K(100), K(500), K(500), 0);
    meas_add_line(0, K(150), K(300), K(450), K(300));
    int xs[] = {K(600), K(700), K(700)}, ys[] = {K(100), K(100), K(200)};
    meas_add_poly(0, xs, ys, 3, 1, 0);
    struct Case {
        int x, y, sel;
    } cases[] = {
        {300, 306, 1},   // 6 px from the line inside the rectangle: the line
        {300, 308, 0},   // 8 px: the rectangle around it
        {98, 300, 0},    // on the rectangle's 2-pixel margin
        {690, 150, 2},   // inside the closed polyline
        {900, 600, -1},  // nothing
    };
    for (const Case& c : cases) {
        click(c.x, c.y);
        EXPECT_EQ(g_sel, c.sel) << c.x << "," << c.y;
    }
}

TEST_F(Tools, MarqueeSelectsWhatItTouchesAndDeleteRemovesExactlyThat) {
    meas_add_rect(0, K(100), K(100), K(200), K(200), 0);
    meas_add_rect(0, K(300), K(100), K(400), K(200), 0);
    meas_add_rect(0, K(700), K(100), K(800), K(200), 0);
    meas_add_line(0, K(150), K(400), K(450), K(400));
    drag(50, 50, 52, 52);  // 2 x 2: selects nothing
    EXPECT_TRUE(g_ms.empty());
    EXPECT_EQ(g_sel, -1);
    drag(50, 450, 320, 150);  // from empty paper: touches both left rectangles and crosses the line
    EXPECT_EQ(g_ms, (std::vector<int>{0, 1, 3}));
    key(ZEMUI_KEY_DELETE);
    ASSERT_EQ(g_rc_page.size(), 1u);
    EXPECT_EQ(g_rc_x0[0], K(700));
    EXPECT_TRUE(g_ln_page.empty());
    drag(690, 150, 900, 160);  // one item: the single selection
    EXPECT_EQ(g_sel, 0);
    EXPECT_TRUE(g_ms.empty());
}

TEST_F(Tools, VertexDragInsertAndPoolRebuild) {
    int ax[] = {K(10), K(20)}, ay[] = {K(10), K(10)};
    meas_add_poly(0, ax, ay, 2, 0, 0);
    int xs[] = {K(100), K(300), K(300)}, ys[] = {K(100), K(100), K(300)};
    meas_add_poly(0, xs, ys, 3, 0, 0);
    int cx[] = {K(900), K(950)}, cy[] = {K(10), K(10)};
    meas_add_poly(0, cx, cy, 2, 0, 0);
    click(200, 101);
    ASSERT_EQ(g_sel, 1);
    frame(300, 300, ZEMUI_BTN_LEFT, ZEMUI_BTN_LEFT);  // press on the last vertex and drag it
    frame(350, 320, 0, ZEMUI_BTN_LEFT);
    frame(350, 320);
    EXPECT_EQ(poly_points(1), (std::vector<int>{100, 100, 300, 100, 350, 320}));
    click(200, 100, 2);  // a double click on the first segment inserts a vertex there
    EXPECT_EQ(poly_points(1), (std::vector<int>{100, 100, 200, 100, 300, 100, 350, 320}));
    EXPECT_EQ(poly_points(2), (std::vector<int>{900, 10, 950, 10}));  // later runs moved along
    pl_delete(0);
    EXPECT_EQ(g_pl_s[0], 0);
    EXPECT_EQ(poly_points(1), (std::vector<int>{900, 10, 950, 10}));
    EXPECT_EQ(g_pv_x.size(), 6u);
}

TEST_F(Tools, DockSwitchesToolsAndRequestsHistory) {
    int top = tb_by(AY, AH) + 5;
    click(tb_btn_x(AX, AW, TOOL_MULTI) + 5, top);
    EXPECT_EQ(g_core.tool, TOOL_MULTI);
    click(tb_btn_x(AX, AW, TOOL_MULTI) + 5, top);  // again: back to Select
    EXPECT_EQ(g_core.tool, TOOL_SELECT);
    click(tb_btn_x(AX, AW, 7) + 5, top);
    EXPECT_EQ(g_tb_hist_req, 2);
    EXPECT_EQ(tb_hit(AX, AY, AW, AH, tb_sep_x(AX, AW), top), -1);
    EXPECT_STREQ(dock_title(6), "Undo");
    EXPECT_STREQ(tb_title(TOOL_MEASURE), "Measurement  (M)");
}

// Identical shapes laid on one another are drawn once, the fill with the opacity of all of them;
// a shape that differs in anything, and a selected polyline, is drawn on its own.
TEST_F(Tools, IdenticalShapesAreDrawnOnceWithTheirStackedOpacity) {
    for (int i = 0; i < 3; i++) meas_add_rect(0, K(100), K(100), K(300), K(200), 0);
    meas_add_rect(0, K(100), K(100), K(300), K(201), 0);
    meas_add_rect(0, K(100), K(100), K(300), K(200), 1);  // a cutout of the same box
    meas_add_line(0, K(50), K(400), K(500), K(400));
    meas_add_line(0, K(50), K(400), K(500), K(400));
    const int xs[4] = {K(600), K(700), K(650), K(600)}, ys[4] = {K(100), K(100), K(200), K(100)};
    for (int i = 0; i < 3; i++) meas_add_poly(0, xs, ys, 4, 1, 0);
    g_sel = 5 + 2 + 2;  // the third polyline
    paint_reset();
    tools_draw(AX, AY, AW, AH);
    std::vector<int> area_fills, cut_fills;
    for (const PaintCall& c : paint_calls('f')) {
        if (c.rgb == 0xF5A524 && c.x == 100 && c.y == 100) area_fills.push_back(c.alpha);
        if (c.rgb == 0xF2557A && c.x == 100 && c.y == 100) cut_fills.push_back(c.alpha);
    }
    // 1 - (1 - 46/255)^3 = 0.4494 of 255
    EXPECT_EQ(area_fills, (std::vector<int>{115, 46}));
    EXPECT_EQ(cut_fills, (std::vector<int>{36}));
    int pills = 0;
    for (const PaintCall& c : paint_calls('r')) pills += c.rgb == 0x15181C;
    EXPECT_EQ(pills, 3 + 1 + 2);  // rectangles 3, lines 1, polylines: the twin pair once and the selected one
}

TEST_F(Tools, AnotherDocumentClearsEverything) {
    meas_add_rect(0, 0, 0, 10, 10, 0);
    g_sel = 0;
    pv.opens++;
    frame(10, 10);
    EXPECT_TRUE(g_rc_page.empty());
    EXPECT_EQ(g_sel, -1);
}

}  // namespace
