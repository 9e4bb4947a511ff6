// The page controls over a stand-in page view of 14 pages: each frame runs their input step and
// then the measuring tools', as the program does. Presses land on the targets the layout publishes
// for the guided tour, so a target that drifts from its button fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app.h"
#include "cvui.h"
#include "chrome.h"
#include "measure.h"
#include "pageview.h"
#include "pageview_fake_client.h"
#include "paint_recorder.h"
#include "palette.h"
#include "tools.h"
#include "zemui.h"

namespace {

const int AX = 288, AY = 48, AW = 1000, AH = 800;

void frame(int mx, int my, int pressed = 0, unsigned keys = 0, const char* typed = "") {
    ToolInput in{};
    in.mx = mx, in.my = my, in.pressed = pressed, in.down = pressed, in.clicks = 1, in.keys = keys;
    in.typed = typed;
    cvui_input(&in, AX, AY, AW, AH);
    tools_input(&in, AX, AY, AW, AH);
}
void click(int mx, int my) {
    frame(mx, my, ZEMUI_BTN_LEFT);
    frame(mx, my);
}
void type(const char* s) { frame(AX + 500, AY + 400, 0, 0, s); }
void key(unsigned k) { frame(AX + 500, AY + 400, 0, k); }

// Centre of a tour target: entries 2..6 of g_hl_x/g_hl_w, 28 high from the panel's top + 5.
int hl_cx(int entry) { return g_hl_x[entry] + g_hl_w[entry] / 2; }
int st_cy(void) { return g_cvui.st_y + 5 + 14; }
int zp_cy(void) { return g_cvui.zp_y + 5 + 14; }
void click_field(void) { click(g_hl_pg_x + 2, st_cy()); }

struct PageControls : ::testing::Test {
    void SetUp() override {
        paint_reset();
        Context_apply_palette(&ui, 1, 0);
        g_fake = FakeClient();
        PdfView_init(&pv);
        pv.loaded = 1;
        pv.page = 0;
        pv.page_count = 14;
        pv.page_w = g_fake.pageW;
        pv.page_h = g_fake.pageH;
        pv.zoom = 1000;
        tools_clear_shapes();
        g_core.tool = TOOL_SELECT;
        cvui_blur();
        frame(AX + 500, AY + 400);  // lays the controls out
    }
    // The chevron lines drawn inside a button box, by colour.
    std::vector<int> line_colours(int bx, int by) {
        std::vector<int> out;
        for (const PaintCall& c : paint_calls('l'))
            if (c.x >= bx && c.x < bx + 28 && c.y >= by && c.y < by + 28) out.push_back(c.rgb);
        return out;
    }
};

TEST_F(PageControls, TourTargetsAreTheButtonsTheyRing) {
    pv.page = 5;
    struct Case {
        int entry, zoom_panel;
        int page, target_zoom;
    } cases[] = {
        {2, 0, 4, 0},     // previous
        {3, 0, 5, 0},     // next (back from 4)
        {4, 1, 5, 800},   // zoom out
        {5, 1, 5, 1250},  // zoom in
    };
    for (const Case& c : cases) {
        pv.zoom = 1000;
        pv.target_zoom = 0;
        frame(AX + 500, AY + 400);
        click(hl_cx(c.entry), c.zoom_panel ? zp_cy() : st_cy());
        EXPECT_EQ(pv.page, c.page) << c.entry;
        EXPECT_EQ(pv.target_zoom, c.target_zoom) << c.entry;
    }
    pv.zoom = 3000;
    pv.target_zoom = 0;
    click(hl_cx(6), zp_cy());  // Fit
    EXPECT_EQ(pv.zoom, PdfView_fit_zoom(&pv, AW, AH));
    EXPECT_EQ(g_hl_w[6], CVUI_FIT_W);
    click_field();
    EXPECT_TRUE(cvui_page_field_focused());
}

TEST_F(PageControls, PreviousIsMutedAndInertOnTheFirstPage) {
    frame(hl_cx(2), st_cy());
    EXPECT_EQ(g_cvui_hov, -1);  // no hover, no tooltip on a disabled control
    EXPECT_EQ(g_cvui_tip, -1);
    click(hl_cx(2), st_cy());
    EXPECT_EQ(pv.page, 0);
    EXPECT_TRUE(g_fake.loads.empty());
    paint_reset();
    cvui_draw(AX, AY, AH, 0);
    int by = g_cvui.st_y + 5;
    ASSERT_NE(pal(20), pal(0));
    std::vector<int> prev = line_colours(g_cvui.prev_x, by), next = line_colours(g_cvui.next_x, by);
    ASSERT_FALSE(prev.empty());
    EXPECT_EQ(prev[0], pal(20));  // muted
    EXPECT_EQ(next[0], pal(0));
    pv.page = 13;
    frame(AX + 500, AY + 400);
    paint_reset();
    cvui_draw(AX, AY, AH, 0);
    EXPECT_EQ(line_colours(g_cvui.prev_x, by)[0], pal(0));
    EXPECT_EQ(line_colours(g_cvui.next_x, by)[0], pal(20));
}

TEST_F(PageControls, TypedPageNumbersAreClampedToTheDocument) {
    struct Case {
        const char* typed;
        int page;
    } cases[] = {
        {"0", 0}, {"999", 13}, {"5", 4}, {"1234567", 13}, {"14", 13}, {"", 7},
    };
    for (const Case& c : cases) {
        pv.page = 7;
        click_field();
        ASSERT_TRUE(cvui_page_field_focused());
        EXPECT_STREQ(cvui_num_label(), "");  // the field starts empty
        for (const char* p = c.typed; *p; p++) {
            char one[2] = {*p, 0};
            type(one);
        }
        EXPECT_LE(g_pg_buf.size(), 6u);
        key(ZEMUI_KEY_ENTER);
        EXPECT_EQ(pv.page, c.page) << c.typed;
        EXPECT_FALSE(cvui_page_field_focused()) << c.typed;
    }
    g_fake.prebuildResult = 1;  // a page still building: the change waits for it
    click_field();
    type("3");
    key(ZEMUI_KEY_ENTER);
    EXPECT_EQ(pv.pending_page, 2);
}

TEST_F(PageControls, TheFieldsKeysAreNotToolKeys) {
    meas_add_rect(0, (AX + 100) * 1000, (AY + 100) * 1000, (AX + 200) * 1000, (AY + 200) * 1000, 0);
    g_sel = 0;
    click_field();
    ASSERT_EQ(g_sel, 0);
    type("t");  // not a digit: ignored, and no Note tool either
    type("4");
    key(ZEMUI_KEY_BACKSPACE);  // the digit goes, the selected rectangle stays
    EXPECT_EQ(g_core.tool, TOOL_SELECT);
    EXPECT_EQ(g_rc_page.size(), 1u);
    EXPECT_EQ(g_pg_buf, "");
    type("2");
    click(AX + 500, AY + 400);  // a press outside the panels: focus gone, page unchanged
    EXPECT_FALSE(cvui_page_field_focused());
    EXPECT_EQ(pv.page, 0);

    type("r");  // an overlapping rectangle opens the subtract prompt
    click(AX + 120, AY + 120);
    click(AX + 180, AY + 180);
    ASSERT_EQ(g_sub_idx, 1);
    click_field();
    type("3");
    key(ZEMUI_KEY_ENTER);  // the field's Enter: page 3, and the new rectangle is no cutout
    EXPECT_EQ(pv.page, 2);
    EXPECT_EQ(g_rc_neg[1], 0);
}

TEST_F(PageControls, PercentageZoomsSmoothlyToExactly100) {
    for (int zoom : {2500, 2440, 3000, 1234, 333}) {
        pv.zoom = zoom;
        pv.target_zoom = 0;
        frame(AX + 500, AY + 400);
        click(g_cvui.pct_x + 4, zp_cy());
        EXPECT_EQ(pv.zoom, zoom) << "smooth: nothing moves in the frame of the click";
        EXPECT_EQ(pv.target_zoom, 1000) << zoom;
        int steps = 0, between = 0;
        while (pv.target_zoom && steps < 100) {
            PdfView_zoom_step(&pv);
            between += pv.zoom != 1000;
            steps++;
        }
        EXPECT_EQ(pv.zoom, 1000) << zoom;
        EXPECT_GT(between, 0) << zoom;
    }
}

TEST_F(PageControls, OverlayTakesTheMouseFromTheTools) {
    type("r");
    click(g_cvui.zp_x + 2, g_cvui.zp_y + 2);  // the zoom panel's rim, on no button
    click(g_cvui.st_x + 2, g_cvui.st_y + 2);
    EXPECT_EQ(g_rc_drag, 0);
    EXPECT_TRUE(g_rc_page.empty());
    frame(hl_cx(6), zp_cy());
    EXPECT_EQ(g_cvui_tip, CVUI_FIT);
    paint_reset();
    cvui_draw(AX, AY, AH, 0);
    bool tip = false;
    for (const PaintCall& c : paint_calls('t')) tip |= c.text == "Fit page to window";
    EXPECT_TRUE(tip);
}

TEST_F(PageControls, SaveStatusFollowsTheDirtyFlag) {
    struct Case {
        int loaded, dirty;
        const char* status;
    } cases[] = {{1, 1, "Saving..."}, {1, 0, "Saved"}, {0, 0, ""}};
    for (const Case& c : cases) {
        pv.loaded = (unsigned char)c.loaded;
        frame(AX + 500, AY + 400);
        paint_reset();
        cvui_draw(AX, AY, AH, c.dirty);
        EXPECT_STREQ(g_cvui_status, c.status);
        bool saved = false, saving = false;
        for (const PaintCall& t : paint_calls('t'))
            saved |= t.text == "Saved", saving |= t.text == "Saving...";
        EXPECT_EQ(saved, std::string(c.status) == "Saved") << c.dirty;
        EXPECT_EQ(saving, std::string(c.status) == "Saving...") << c.dirty;
    }
    EXPECT_FALSE(cvui_hit(AX + 20, AY + 20));  // inactive without a page
}

}  // namespace
