// The window chrome, toolbar and document tabs, built frame by frame as the program builds them
// (tabs synchronised, then the toolkit frame with the root window, then the page view's own step)
// over stand-ins for the page client, the window operations and the drawing. Presses land where
// the toolbar says its buttons are (the tour's targets), so a target that drifts fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app.h"
#include "chrome.h"
#include "pageview.h"
#include "pageview_fake_client.h"
#include "paint_recorder.h"
#include "tabs.h"
#include "tutorial.h"
#include "update_client.h"
#include "window_fake.h"
#include "zemui.h"
#include "zemui_scratch.h"

namespace {

const Lid ROOT = (Lid)0x1F15FF0000000000ull;
const int TAB_Y = 24;  // the middle of the strip

PdfArea area(void) {
    return PdfArea{SIDEBAR_W, TITLEBAR_H, g_paint.view_w - 2 * SIDEBAR_W, g_paint.view_h - TITLEBAR_H};
}

// One frame in the program's order; `pressed` is a left press at the mouse this frame.
void frame(int mx, int my, int pressed = 0, int down = -1) {
    zemui_scratch_end();
    zemui_scratch_begin();
    ui.mouse_x = mx, ui.mouse_y = my;
    ui.mouse_pressed = pressed;
    ui.mouse_down = down < 0 ? pressed : down;
    g_win.press_x = mx, g_win.press_y = my;
    g_win.consumed = 0;
    int w = g_paint.view_w, h = g_paint.view_h;
    tabs_sync();
    Context_begin_frame(&ui);
    Context_apply_palette(&ui, g_core.dark, 0);
    g_dark = g_core.dark;
    build_resize_edges(w, h);
    Context_set_container_rect(&ui, ROOT, Rect{0, 0, w, h});
    if (Context_begin_window_ex(&ui, "Root", Rect{0, 0, w, h}, OPT_NO_TITLE | OPT_NO_RESIZE | OPT_NO_FRAME,
                                ROOT)) {
        build_titlebar(w);
        tb_tip_clear();
        build_toolbar(w);
        tb_tip_draw(w);
        Context_end_window(&ui);
    }
    Context_end_frame(&ui);
    PdfView_poll_open(&pv, area());
    PdfView_poll_pending(&pv);
}

// A press after a frame of hovering, then the release.
void click(int x, int y) {
    frame(x, y);
    frame(x, y, MOUSE_LEFT);
    frame(x, y);
}

void open_doc(const std::string& path) {
    PdfView_open(&pv, path.c_str(), area());
    for (int i = 0; i < 4; i++) frame(500, 400);
}

// The body of the tooltip painted this frame: the one rectangle in its fixed colour.
const PaintCall* tooltip_body(void) {
    static PaintCall found;
    paint_reset();
    g_paint.view_w = 1000, g_paint.view_h = 700;
    tb_tip_paint();
    for (const PaintCall& c : g_paint.calls)
        if (c.op == 'r' && c.rgb == 0x0A0B0D) return &(found = c);
    return nullptr;
}

// Where the tabs are this frame: x of each drawn tab from the automation records.
std::vector<Rect> drawn_tabs(void) {
    std::vector<Rect> out;
    for (const AutoEntry& e : ui.registry)
        if (e.kind == AUTO_NAV) out.push_back(e.rect);
    return out;
}

struct Chrome : ::testing::Test {
    void SetUp() override {
        zemui_scratch_begin();
        paint_reset();
        g_paint.view_w = 1000;
        g_paint.view_h = 700;
        g_fake = FakeClient();
        g_win = FakeWindow();
        Context_init(&ui);
        ui.automation = 1;
        App_init(&g_core);
        g_win_chrome = 1;
        RADIUS_WINDOW = 14;
        g_upd_state = 0;
        PdfView_init(&pv);
        pv.started = 1;
        while (tabs_count()) tab_remove_at(0);
        g_tab_active = -1;
        g_tab_seen = 0;
        if (tut_running()) tut_finish();
        frame(500, 400);
        frame(500, 400);
    }
    void TearDown() override { zemui_scratch_end(); }
    // Centre of a drawn tab and of its close control.
    Vec2 tab_at(int i) {
        frame(500, 400);
        Rect r = drawn_tabs().at(i);
        return Vec2{r.x + 20, TAB_Y};
    }
    Vec2 close_at(int i) {
        frame(500, 400);
        Rect r = drawn_tabs().at(i);
        return Vec2{r.x + r.w - 14, TAB_Y};
    }
};

// [SECTION] Resize edges and window buttons ---------------------------------------------------------

TEST_F(Chrome, EdgeCodes) {
    struct Case {
        int x, y, code;
    } cases[] = {{3, 300, 1},    {997, 300, 2}, {500, 5, 4},   {500, 6, 0},    {500, 694, 8}, {500, 693, 0},
                 {15, 15, 5},    {984, 15, 6},  {15, 684, 9},  {984, 684, 10}, {16, 5, 4},    {5, 16, 1},
                 {995, 695, 10}, {500, 300, 0}, {994, 300, 2}, {993, 300, 0}};
    for (const Case& c : cases) EXPECT_EQ(edge_at(c.x, c.y, 1000, 700), c.code) << c.x << "," << c.y;
}

TEST_F(Chrome, PressNearTheBottomRightCornerResizesAndIsTaken) {
    frame(995, 695);
    EXPECT_EQ(g_fake.cursor, 10);
    frame(995, 695, MOUSE_LEFT);
    EXPECT_EQ(g_win.resize_edge, 10);
    EXPECT_EQ(g_win.consumed, (unsigned)ZEMUI_BTN_LEFT);  // the page area below never sees it
    frame(500, 400, MOUSE_LEFT);
    EXPECT_EQ(g_win.resizes, 1);  // a press inside starts nothing
    EXPECT_EQ(g_win.consumed, 0u);
    g_win_chrome = 2;  // the platform's own frame
    frame(995, 695, MOUSE_LEFT);
    EXPECT_EQ(g_win.resizes, 1);
}

TEST_F(Chrome, NoEdgesDuringALiveResizeOrWithThePointerOutside) {
    g_win.live_resize = 1;
    frame(995, 695, MOUSE_LEFT);
    g_win.live_resize = 0;
    g_fake.cursor = 99;
    frame(-10000, -10000, MOUSE_LEFT);
    EXPECT_EQ(g_win.resizes, 0);
    EXPECT_EQ(g_fake.cursor, 0);
}

TEST_F(Chrome, WindowButtonsAtTheRight) {
    int x0 = 1000 - 192;
    click(x0 + 32, 18);
    EXPECT_EQ(g_win.minimizes, 1);
    click(x0 + 96, 18);
    EXPECT_EQ(g_win.zoom_toggles, 1);
    click(x0 + 160, 18);
    EXPECT_EQ(g_fake.windowCloses, 1);
    EXPECT_EQ(g_win.drags, 0);  // the buttons win over the strip under them
    frame(x0 + 160, 18);
    bool red = false;  // the hovered close button
    for (const Command& c : ui.commands)
        red |= c.type == CMD_RECT && c.color.r == 196 && c.color.g == 43 && c.color.b == 28;
    EXPECT_TRUE(red);
}

TEST_F(Chrome, TheStripMovesTheWindowAndADoubleClickZooms) {
    click(400, 20);
    EXPECT_EQ(g_win.drags, 1);
    g_win.double_click = 1;
    click(400, 20);
    EXPECT_EQ(g_win.drags, 1);
    EXPECT_EQ(g_win.zoom_toggles, 1);
}

TEST_F(Chrome, AQuickClickReachesTheButtonNotTheStrip) {
    // Pressed and released between two frames: no button is held down, so every control under the
    // mouse takes the hover in turn and the strip sees the press first.
    frame(599 + 16, 24, MOUSE_LEFT, 0);
    EXPECT_EQ(g_core.dark, 0);
    EXPECT_EQ(g_win.drags, 0);
    frame(400, 20, MOUSE_LEFT, 0);
    EXPECT_EQ(g_win.drags, 1);
}

// [SECTION] Toolbar -----------------------------------------------------------------------------------

TEST_F(Chrome, RightGroupPositions) {
    struct Case {
        int kind, help, theme;
    } cases[] = {{1, 635, 599}, {2, 956, 920}, {0, 827, 791}};
    for (const Case& c : cases) {
        g_win_chrome = c.kind;
        frame(500, 400);
        EXPECT_EQ(g_hl_x[TB_HELP], c.help) << c.kind;
        EXPECT_EQ(g_hl_x[TB_THEME], c.theme) << c.kind;
        EXPECT_EQ(g_hl_w[TB_HELP], 32);
        EXPECT_EQ(tbar_right_x(1000), c.help);
    }
    g_upd_state = 1;
    g_upd_x = 400;
    EXPECT_EQ(tbar_right_x(1000), 400);  // the update chip starts the group while it shows
}

TEST_F(Chrome, ThemeTooltipHangsBelowTheButtonInsideTheWindow) {
    frame(599 + 16, 24);
    EXPECT_EQ(g_tip_title, "Light theme");
    EXPECT_EQ(g_tip_sub, "Switch between light and dark");
    const PaintCall* body = tooltip_body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->y, 8 + 32 + 10);
    EXPECT_EQ(body->h, 50);
    EXPECT_EQ(body->x + body->w / 2, 615);            // centred while there is room
    std::vector<PaintCall> texts = paint_calls('t');  // painted after the page, which would hide it
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Light theme");
    EXPECT_EQ(texts[0].font_size * 4 + texts[0].font_variant, 12 * 4 + 1);
    EXPECT_EQ(texts[1].y, body->y + 29);
    g_win_chrome = 2;  // theme button 80 from the right edge
    frame(920 + 16, 24);
    body = tooltip_body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->x + body->w, 1000 - 8);
}

TEST_F(Chrome, ThemeButtonSwitchesTheTheme) {
    click(599 + 16, 24);
    EXPECT_EQ(g_core.dark, 0);
    frame(599 + 16, 24);
    EXPECT_EQ(g_tip_title, "Dark theme");
    click(599 + 16, 24);
    EXPECT_EQ(g_core.dark, 1);
}

TEST_F(Chrome, HelpButtonStartsAndEndsTheTour) {
    click(635 + 16, 24);
    EXPECT_TRUE(tut_running());
    click(635 + 16, 24);
    EXPECT_FALSE(tut_running());
}

TEST_F(Chrome, HomeButtonReturnsToTheHomeScreen) {
    open_doc("/d/plan.pdf");
    ASSERT_TRUE(pv.loaded);
    EXPECT_EQ(g_hl_x[TB_HOME], 12);
    click(12 + 16, 24);
    EXPECT_FALSE(pv.loaded);
    EXPECT_EQ(pv.page_count, 0);
    EXPECT_TRUE(pv.path.empty());
    EXPECT_EQ(g_fake.closes, 1);
    EXPECT_EQ(tabs_count(), 1);  // the list stays for when a document opens again
    EXPECT_EQ(tabs_active(), -1);
    EXPECT_EQ(g_tb_x1, 42 + 42 + 4);  // the mark and the name (6 bold bytes) are back
    open_doc("/d/plan.pdf");
    EXPECT_EQ(tabs_count(), 1);
    EXPECT_EQ(tabs_active(), 0);
}

// [SECTION] Tabs --------------------------------------------------------------------------------------

TEST_F(Chrome, SwitchingBackRestoresPageAndView) {
    g_fake.openResult = 5;
    open_doc("/d/a.pdf");
    PdfView_load_page(&pv, 3, area());
    pv.zoom = 1700;
    pv.origin_x = 123000;
    pv.origin_y = -45000;
    frame(500, 400);
    open_doc("/d/b.pdf");
    ASSERT_EQ(tabs_count(), 2);
    EXPECT_EQ(tabs_active(), 1);
    EXPECT_EQ(pv.page, 0);
    Vec2 a = tab_at(0);
    click(a.x, a.y);
    for (int i = 0; i < 3; i++) frame(500, 400);
    EXPECT_EQ(pv.path, "/d/a.pdf");
    EXPECT_EQ(tabs_active(), 0);
    EXPECT_EQ(pv.page, 3);
    EXPECT_EQ(pv.zoom, 1700);
    EXPECT_EQ(pv.origin_x, 123000);
    EXPECT_EQ(pv.origin_y, -45000);
    EXPECT_EQ(tabs_count(), 2);  // the switch's own open adds no tab
    tabs_step(1);
    for (int i = 0; i < 3; i++) frame(500, 400);
    EXPECT_EQ(pv.path, "/d/b.pdf");
    EXPECT_EQ(pv.page, 0);
}

TEST_F(Chrome, ASwitchThatTakesFramesShowsItsTabAndRestoresOnArrival) {
    open_doc("/d/a.pdf");
    PdfView_load_page(&pv, 2, area());
    frame(500, 400);
    open_doc("/d/b.pdf");
    PdfView_load_page(&pv, 1, area());
    frame(500, 400);
    g_fake.openPolls = 3;
    tabs_switch(0);
    frame(500, 400);
    EXPECT_EQ(tabs_active(), 0);     // the strip shows the tab asked for
    EXPECT_EQ(pv.path, "/d/b.pdf");  // while the other document is still on screen
    EXPECT_EQ(pv.page, 1);
    EXPECT_EQ(g_tab_page[0], 2);  // and its view is not written into the tab
    for (int i = 0; i < 6; i++) frame(500, 400);
    EXPECT_EQ(pv.path, "/d/a.pdf");
    EXPECT_EQ(pv.page, 2);
    EXPECT_EQ(tabs_count(), 2);
}

TEST_F(Chrome, ATabWhoseDocumentIsGoneIsRemovedOnSwitch) {
    open_doc("/d/a.pdf");
    open_doc("/d/b.pdf");
    g_fake.openResult = -1;
    tabs_switch(0);
    ASSERT_EQ(tabs_count(), 1);
    EXPECT_EQ(g_tab_names[0], "b.pdf");
    EXPECT_EQ(tabs_active(), 0);
    EXPECT_EQ(pv.path, "/d/b.pdf");
}

TEST_F(Chrome, ClosingTheActiveTabActivatesANeighbour) {
    open_doc("/d/a.pdf");
    open_doc("/d/b.pdf");
    open_doc("/d/c.pdf");
    tabs_switch(1);
    for (int i = 0; i < 3; i++) frame(500, 400);
    ASSERT_EQ(pv.path, "/d/b.pdf");
    Vec2 x = close_at(1);
    click(x.x, x.y);
    for (int i = 0; i < 3; i++) frame(500, 400);
    ASSERT_EQ(tabs_count(), 2);
    EXPECT_EQ(pv.path, "/d/c.pdf");  // the right-hand neighbour
    EXPECT_EQ(tabs_active(), 1);
    x = close_at(1);  // the last one: its left neighbour
    click(x.x, x.y);
    for (int i = 0; i < 3; i++) frame(500, 400);
    ASSERT_EQ(tabs_count(), 1);
    EXPECT_EQ(pv.path, "/d/a.pdf");
    EXPECT_EQ(tabs_active(), 0);
    x = close_at(0);  // the only one: home
    click(x.x, x.y);
    EXPECT_EQ(tabs_count(), 0);
    EXPECT_FALSE(tabs_doc_open());
    EXPECT_EQ(g_fake.closes, 1);
}

TEST_F(Chrome, ClosingAnInactiveTabKeepsTheDocument) {
    open_doc("/d/a.pdf");
    open_doc("/d/b.pdf");
    int starts = (int)g_fake.starts.size();
    tabs_close(0);
    EXPECT_EQ(tabs_count(), 1);
    EXPECT_EQ(tabs_active(), 0);
    EXPECT_EQ((int)g_fake.starts.size(), starts);
}

TEST_F(Chrome, TheSeventeenthDocumentDropsTheOldest) {
    for (int i = 0; i < 17; i++) open_doc("/d/doc" + std::to_string(i) + ".pdf");
    ASSERT_EQ(tabs_count(), TABS_MAX);
    EXPECT_EQ(g_tab_names[0], "doc1.pdf");
    EXPECT_EQ(g_tab_names[15], "doc16.pdf");
    EXPECT_EQ(tabs_active(), 15);
}

TEST_F(Chrome, TabsKeyStepsWrap) {
    open_doc("/d/a.pdf");
    open_doc("/d/b.pdf");
    open_doc("/d/c.pdf");
    tabs_step(1);
    for (int i = 0; i < 3; i++) frame(500, 400);
    EXPECT_EQ(pv.path, "/d/a.pdf");
    tabs_step(-1);
    for (int i = 0; i < 3; i++) frame(500, 400);
    EXPECT_EQ(pv.path, "/d/c.pdf");
}

TEST_F(Chrome, ManyTabsInANarrowWindowShrinkButNotBelow64) {
    // Text is 6.5 points a byte here: a 33-byte name is 214 wide, its tab 241 at most.
    for (int i = 0; i < 10; i++) open_doc("/d/a_rather_long_drawing_name_" + std::to_string(10 + i) + ".pdf");
    tabs_layout(61, 1000);
    int avail = 1000 - 91, cap = (avail - 18) / 10;
    for (int i = 0; i < 10; i++) EXPECT_EQ(g_tab_wd[i], cap);
    tabs_layout(61, 300);
    for (int i = 0; i < 10; i++) EXPECT_EQ(g_tab_wd[i], 64);
    g_paint.view_w = 780;  // the tabs end at 780 - 192 - 173 - 48 = 367, the last tab at 337
    frame(50, 400);
    std::vector<Rect> drawn = drawn_tabs();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[3].x + drawn[3].w, 61 + 4 * 64 + 3 * 2);
    tabs_fit(0);
    EXPECT_EQ(g_tab_labels[0].substr(g_tab_labels[0].size() - 3), "...");
}

TEST_F(Chrome, LabelsAreCutAtWholeCharacters) {
    std::string name = "Gr\xc3\xbc\xc3\x9f\xc3\xa9.pdf";  // 9 characters, 12 bytes
    EXPECT_EQ(tabs_shorten(name, 1000), name);
    EXPECT_EQ(tabs_shorten(name, 45), "Gr\xc3\xbc...");
    EXPECT_EQ(tabs_shorten(name, 40), "Gr...");  // a byte-wise cut would leave half a character
    EXPECT_EQ(tabs_shorten(name, 3), "...");
}

TEST_F(Chrome, OpenPdfControlAfterTheTabs) {
    open_doc("/d/a.pdf");
    Rect t = drawn_tabs().at(0);
    int x = t.x + t.w + 2 + 14;
    frame(x, TAB_Y);
    EXPECT_EQ(g_tip_title, "Open PDF");
    EXPECT_EQ(g_tip_sub, "Shortcut: O");
    EXPECT_EQ(g_fake.cursor, 16);
}

}  // namespace
