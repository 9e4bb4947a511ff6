// Windows (drag, resize, scroll, z-order), popups, panels and tree nodes over several frames.
#include <gtest/gtest.h>

#include "toolkit_frame.h"

namespace {

// A build lambda declares the same widgets every frame, and the mouse is moved, pressed or
// released between frames. Position, scroll, z-order and expansion must therefore survive in the
// context from one frame to the next. Hover is settled from the frame before, so most gestures
// move the pointer and run frames before they press, and release before the next gesture begins.
const Lid WIN_A = 0x200000001ull, WIN_B = 0x200000002ull, POPUP = 0x200000003ull, NODE = 0x200000004ull;

TEST(Windows, ResizeStopsAt96By64AndTheTitleDragsTheWindow) {
    TestUi ui;
    Rect start{50, 50, 200, 150};
    auto build = [&] {
        if (Context_begin_window_ex(ui.c, "A", start, 0, WIN_A)) Context_end_window(ui.c);
    };
    int a = 0;
    // The window ends at (250, 200), so this point lies 10 inside its corner.
    ui.move(240, 190);  // the resize square at the bottom-right corner
    ui.frame(build, false);
    ui.frame(build, false);
    ui.press(240, 190);
    ui.frame(build, false);
    // The pointer goes 240 left and 190 up, which would leave the 200 by 150 window at -40 by -40,
    // so both limits are tested at once.
    ui.move(0, 0);  // dragged far past the minimum
    ui.frame(build, false);
    a = Context_get_container_by_id(ui.c, WIN_A, 0);
    EXPECT_EQ(ui.c->containers[a].rect.w, 96);
    EXPECT_EQ(ui.c->containers[a].rect.h, 64);
    ui.release();
    ui.move(60, 55);  // the title bar: hovered from the second frame the mouse is over it
    ui.frame(build, false);
    ui.frame(build, false);
    ui.press(60, 55);
    ui.frame(build, false);
    ui.move(70, 75);
    ui.frame(build, false);
    // The pointer moved by (10, 20) from the press, and the window's corner moves by the same
    // amount, from (50, 50) to (60, 70).
    EXPECT_EQ(ui.c->containers[a].rect.x, 60);
    EXPECT_EQ(ui.c->containers[a].rect.y, 70);
}

TEST(Windows, TallContentScrollsAndTheScrollIsClamped) {
    TestUi ui;
    auto build = [&] {
        if (Context_begin_window_ex(ui.c, "A", Rect{0, 0, 200, 100}, OPT_NO_TITLE | OPT_NO_RESIZE, WIN_A)) {
            Context_layout_row(ui.c, 1, -1, 40);
            for (int i = 0; i < 10; i++) Context_layout_next(ui.c);
            Context_end_window(ui.c);
        }
    };
    ui.move(50, 50);
    ui.frame(build, false);
    ui.frame(build, false);
    int a = Context_get_container_by_id(ui.c, WIN_A, 0);
    EXPECT_EQ(ui.c->containers[a].body.w, 200 - 12) << "the vertical bar takes its width from the body";
    ui.c->scroll_y = 10000;
    ui.frame(build, false);
    ui.frame(build, false);
    // Ten rows of 40, nine gaps of 4 and padding of 5 at both ends make 446. With 100 visible, the
    // scroll stops at 346 however large the wheel step was.
    int content = 10 * 40 + 9 * 4 + 2 * 5;
    EXPECT_EQ(ui.c->containers[a].scroll.y, content - 100);
}

TEST(Windows, AClickOnTheWindowBehindBringsItToTheFrontAtFrameEnd) {
    TestUi ui;
    auto build = [&] {
        if (Context_begin_window_ex(ui.c, "A", Rect{0, 0, 200, 200}, OPT_NO_TITLE, WIN_A))
            Context_end_window(ui.c);
        if (Context_begin_window_ex(ui.c, "B", Rect{100, 100, 200, 200}, OPT_NO_TITLE, WIN_B))
            Context_end_window(ui.c);
    };
    ui.move(150, 150);  // where they overlap
    ui.frame(build, false);
    int a = Context_get_container_by_id(ui.c, WIN_A, 0), b = Context_get_container_by_id(ui.c, WIN_B, 0);
    EXPECT_EQ(ui.c->hover_root, -1) << "known from the frame after";
    EXPECT_EQ(ui.c->next_hover_root, b);
    ui.frame(build, false);
    EXPECT_EQ(ui.c->hover_root, b) << "the front window is hovered where they overlap";
    // Only A covers this point, since B starts at 100. No frame runs between the move and the
    // press, so B is still the hovered window when the press frame begins, yet A must be in front
    // when it ends.
    ui.press(20, 20);
    ui.frame(build, false);
    EXPECT_GT(ui.c->containers[a].zindex, ui.c->containers[b].zindex);
    // Rendered in z-order: B's frame first, then A's.
    ui.release();
    ui.frame(build, false);
    ui.render();
    std::vector<std::string> rounds = fake_calls("round");
    // Each window gives two round calls, so index 0 is B's border and index 2 is A's. A border
    // lies 1 outside its window: B's starts at 99, while A's would run from -1 to 201 and loses
    // the column left of 0.
    ASSERT_GE(rounds.size(), 4u);
    EXPECT_EQ(rounds[0].rfind("round 99 99", 0), 0u) << rounds[0];
    EXPECT_EQ(rounds[2].rfind("round 0 0 201 201", 0), 0u) << rounds[2] << " (A's border, cut at the view)";
}

TEST(Popups, OpenAtTheClickAndCloseOnAPressOutside) {
    TestUi ui;
    bool open_now = false, shown = false;
    auto build = [&] {
        // The request is made in a single frame. Left on, it would open the popup again after the
        // outside press and hide whether that press closed it.
        if (open_now) Context_open_popup(ui.c, POPUP);
        shown = Context_begin_popup(ui.c, "P", POPUP);
        if (shown) {
            Context_layout_row(ui.c, 1, 60, 20);
            Context_layout_next(ui.c);
            Context_end_popup(ui.c);
        }
    };
    ui.move(120, 80);
    ui.frame(build);
    EXPECT_FALSE(shown);
    open_now = true;
    // The press that opens the popup must not also count as a press outside it.
    ui.press(120, 80);
    ui.frame(build);
    open_now = false;
    ui.release();
    EXPECT_TRUE(shown);
    ui.frame(build);
    ui.frame(build);
    int p = Context_get_container_by_id(ui.c, POPUP, 0);
    EXPECT_EQ(ui.c->containers[p].rect.x, 120);
    EXPECT_EQ(ui.c->containers[p].rect.w, 60 + 2 * 5) << "sized to its content";
    ui.press(125, 85);  // inside: stays
    ui.frame(build);
    ui.release();
    ui.frame(build);
    EXPECT_TRUE(shown);
    ui.move(5, 5);  // the hover root follows the mouse a frame late, as the pointer moves there
    ui.frame(build);
    ui.press(5, 5);
    ui.frame(build);
    ui.release();
    // One more frame runs before the check, because shown holds what the latest build returned.
    ui.frame(build);
    EXPECT_FALSE(shown);
}

TEST(TreeNodes, ExpandedStateLivesInThePoolOnlyWhileExpanded) {
    TestUi ui;
    int expanded = 0;
    auto build = [&] {
        expanded = Context_begin_treenode_ex(ui.c, "Node", 0, NODE);
        if (expanded) {
            EXPECT_EQ(Context_get_layout(ui.c).indent, 24);
            Context_end_treenode(ui.c);
        }
    };
    ui.move(20, 10);
    ui.frame(build);
    ui.frame(build);
    EXPECT_EQ(expanded, 0);
    ui.press(20, 10);
    ui.frame(build);
    ui.release();
    // Idle frames show that the node stays expanded with no further input.
    for (int i = 0; i < 3; i++) {
        ui.frame(build);
        EXPECT_EQ(expanded, RES_ACTIVE);
    }
    // The pool is keyed by seq, not by lid, so the lid is translated first. This seq is used again
    // after the collapse, where -1 shows that its entry is gone.
    int seq = Context_seq_of_lid(ui.c, NODE);
    EXPECT_GE(Context_treenode_pool_get(ui.c, seq), 0);
    ui.press(20, 10);
    ui.frame(build);
    ui.release();
    ui.frame(build);
    EXPECT_EQ(expanded, 0);
    EXPECT_EQ(Context_treenode_pool_get(ui.c, seq), -1);
}

}  // namespace
