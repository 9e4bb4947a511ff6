// The guided tour's steps over a stand-in page view and document: goals that move it on, the
// buttons and the way back, the sample drawing's open and close, and the card taking the mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app.h"
#include "measure.h"
#include "notes.h"
#include "pageview.h"
#include "pageview_fake_client.h"
#include "paint_recorder.h"
#include "settings.h"
#include "tools.h"
#include "tutorial.h"
#include "zemui.h"

namespace {

// The tour, shapes, page view and mouse are globals, so the fixture resets them before a test and
// switches the tour off after it.
struct Tour : ::testing::Test {
    void SetUp() override {
        paint_reset();
        g_fake = FakeClient();
        PdfView_init(&pv);
        tools_clear_shapes();
        g_core.scale = 0;
        g_tut_sample.clear();
        ui.mouse_x = ui.mouse_y = 0;
        ui.mouse_pressed = ui.mouse_down = 0;
    }
    void TearDown() override {
        g_tut_on = 0;
        g_tut_sample.clear();
    }
    void open_doc(int pages) {
        pv.loaded = 1;
        pv.page_count = pages;
        pv.page = 0;
        pv.zoom = 1000;
        pv.path = "/plans/a.pdf";
    }
    // Frames until the step changes (at most the "Nice!" countdown and one more).
    void settle() {
        // Frames left over after the step changes do not carry the tour further, because the next
        // step waits for a goal of its own.
        for (int i = 0; i <= TUT_NICE_FRAMES + 1; i++) tut_input(1280, 800);
    }
};

TEST_F(Tour, StartWithADocumentOpenGoesToZoomingAndOnePageSkipsPaging) {
    open_doc(1);
    tut_start();
    EXPECT_EQ(g_tut_step, 0);
    tut_act(0);  // Start tour
    // Step 1 asks for an open drawing, which is already there, so the tour goes straight to step
    // 2.
    EXPECT_EQ(g_tut_step, 2);
    pv.zoom = 1500;
    settle();
    EXPECT_EQ(g_tut_step, 4) << "paging is skipped on a one-page drawing";
    tut_act(1);  // Back
    EXPECT_EQ(g_tut_step, 2) << "and skipped going back";
    open_doc(3);
    tut_goto(2);
    // Button 0 moves on without the zoom goal being met; with three pages, step 3 is no longer
    // skipped.
    tut_act(0);
    EXPECT_EQ(g_tut_step, 3);
}

TEST_F(Tour, ClosingTheDrawingReturnsToOpenADrawing) {
    open_doc(3);
    tut_start();
    tut_goto(5);
    pv.loaded = 0;
    // One frame is enough here: losing the drawing sends the tour back at once, without the
    // "Nice!" countdown.
    tut_input(1280, 800);
    EXPECT_EQ(g_tut_step, 1);
    open_doc(3);
    settle();
    EXPECT_EQ(g_tut_step, 2) << "a loaded page completes step one";
}

// Each task step completes when its goal moves away from the baseline the step began with.
TEST_F(Tour, GoalsOfTheTaskSteps) {
    struct Case {
        int step;
        void (*act)();
    } cases[] = {
        {3, [] { pv.page = 1; }},
        {4, [] { g_core.scale = 12000; }},
        {5, [] { meas_add_line(0, 0, 0, 1000, 0); }},
        {6, [] { meas_add_rect(0, 0, 0, 1000, 1000, 0); }},
        {7,
         [] {
             int xs[] = {0, 10, 20}, ys[] = {0, 10, 0};
             meas_add_poly(0, xs, ys, 3, 0, 0);
         }},
        {8, [] { meas_add_note(0, 5, 5, "door"); }},
    };
    for (const Case& k : cases) {
        // Shapes, scale and page go back to their start before tut_goto, so that what the previous
        // case did is not part of this step's baseline.
        tools_clear_shapes();
        g_core.scale = 0;
        open_doc(3);
        tut_start();
        tut_goto(k.step);
        // A frame before the action shows that the step does not complete by itself.
        tut_input(1280, 800);
        EXPECT_EQ(g_tut_ok, 0) << "step " << k.step << " waits";
        k.act();
        tut_input(1280, 800);
        EXPECT_EQ(g_tut_ok, TUT_NICE_FRAMES) << "step " << k.step;
        settle();
        EXPECT_EQ(g_tut_step, k.step + 1);
    }
}

TEST_F(Tour, UndoingOneMeasurementCompletesTheLastStep) {
    open_doc(3);
    meas_add_line(0, 0, 0, 1000, 0);
    meas_add_rect(0, 0, 0, 1000, 1000, 0);
    tut_start();
    tut_goto(9);
    tut_input(1280, 800);
    EXPECT_EQ(g_tut_ok, 0);
    // One of two measurements goes and the rectangle stays, so the goal is a falling count and not
    // an empty drawing.
    ln_delete(0);
    tut_input(1280, 800);
    EXPECT_EQ(g_tut_ok, TUT_NICE_FRAMES);
}

TEST_F(Tour, BackFromTheSheetGoesWhereItCameFrom) {
    open_doc(3);
    tut_start();
    tut_act(1);  // Shortcuts
    EXPECT_EQ(g_tut_step, TUT_SHEET);
    tut_act(1);
    EXPECT_EQ(g_tut_step, 0);
    tut_goto(9);
    meas_add_line(0, 0, 0, 1000, 0);
    // Entering step 9 again takes a new baseline that includes the line. Against the earlier
    // baseline of no measurements, deleting it would not count as a drop.
    tut_goto(9);
    ln_delete(0);
    settle();
    EXPECT_EQ(g_tut_step, TUT_SHEET) << "the last step leads to the sheet";
    // The sheet was reached from step 9 this time, so Back leads there, whereas above it led to
    // step 0.
    tut_act(1);
    EXPECT_EQ(g_tut_step, 9);
    tut_goto(TUT_SHEET);
    tut_act(0);  // Done
    EXPECT_FALSE(tut_running());
}

TEST_F(Tour, TheSampleIsWrittenOpenedAndForgottenAtTheEnd) {
    char dir[] = "/tmp/tour_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    // The sample is written into this folder, so the variable must be set before the button is
    // pressed.
    setenv("ZEMUI_STATE_DIR", dir, 1);
    tut_start();
    tut_goto(1);
    tut_act(0);  // Use sample drawing
    std::string sample = std::string(dir) + "/tutorial_sample.pdf";
    EXPECT_EQ(g_tut_sample, sample);
    ASSERT_FALSE(g_fake.starts.empty());
    EXPECT_EQ(g_fake.starts.back(), sample);
    EXPECT_GT(zemui_file_size(sample.c_str()), 1000);
    open_doc(2);
    pv.path = sample;
    // Puts the sample among the recent files, so that the loop below shows that ending the tour
    // takes it out again.
    recent_add(sample.c_str());
    tut_act(2);  // Skip tour
    EXPECT_FALSE(pv.loaded);
    for (const std::string& r : g_recent) EXPECT_NE(r, sample);
    unsetenv("ZEMUI_STATE_DIR");
}

TEST_F(Tour, TheCardTakesTheMouseAndItsButtonsAct) {
    open_doc(3);
    tut_start();
    // The button positions come from the layout, so it has to run before they are read; the 4
    // pixels put the pointer inside button 0.
    tut_layout(1280, 800);
    int bx = g_tbn_x[0] + 4, by = g_tbn_y[0] + 4;
    ui.mouse_x = bx, ui.mouse_y = by;
    ui.mouse_down = ui.mouse_pressed = ZEMUI_BTN_LEFT;
    tut_input(1280, 800);
    EXPECT_EQ(g_tut_block, 1);
    // The card uses up the press: the pointer is moved far outside the window and the press
    // cleared, so code reading ui later in the frame finds neither.
    EXPECT_EQ(ui.mouse_x, -10000);
    EXPECT_EQ(ui.mouse_pressed, 0);
    EXPECT_EQ(g_tut_step, 2) << "the press started the tour";
    ui.mouse_x = 5, ui.mouse_y = 5;  // off the card
    // The block flag is worked out again in this frame, and off the card the pointer keeps its
    // place.
    tut_input(1280, 800);
    EXPECT_EQ(g_tut_block, 0);
    EXPECT_EQ(ui.mouse_x, 5);
}

// These texts depend on the step number alone, so no fixture is needed. The count runs over steps
// 1 to 9; the welcome card and the sheet have kickers of their own.
TEST(TourTexts, KickersAndButtons) {
    EXPECT_EQ(tut_kicker(0), "TOUR");
    EXPECT_EQ(tut_kicker(4), "STEP 4 OF 9");
    EXPECT_EQ(tut_kicker(TUT_SHEET), "REFERENCE");
    EXPECT_EQ(tut_btn_label(1, 0), "Use sample drawing");
    EXPECT_EQ(tut_btn_label(TUT_SHEET, 2), "");
    EXPECT_EQ(tut_step_tool(4), TOOL_CAL);
    EXPECT_EQ(tut_step_tool(2), -1);
}

}  // namespace
