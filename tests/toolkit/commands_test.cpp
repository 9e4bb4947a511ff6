// Commands clipped as they are recorded, and the render walk: clip pairs, opaque text, the state
// cache and the fallback icons.
#include <gtest/gtest.h>

#include "toolkit_frame.h"

namespace {

// Draw commands are recorded through the Context calls inside one frame, then either read from the
// command list or rendered and compared with the calls the fake platform logged. Indices kept from
// the recording stay usable after the frame ends.
const Lid PANEL = 0x300000001ull;
const Color RED{255, 0, 0, 255};

TEST(Commands, ClippedAtRecordingAgainstThePanel) {
    TestUi ui;
    // Starts at -2 because -1 means "dropped" and 0 up are real indices, so a draw that never ran
    // cannot pass.
    int half = -2, outside = -2, straddle = -2;
    size_t before = 0;
    ui.frame([&] {
        Context_layout_row(ui.c, 1, 100, 100);
        Context_begin_panel_ex(ui.c, "P", OPT_NO_FRAME | OPT_NO_SCROLL, PANEL);
        half = Context_draw_rect(ui.c, Rect{50, 50, 200, 20}, RED, 0);
        outside = Context_draw_rect(ui.c, Rect{300, 300, 10, 10}, RED, 0);
        // The text crosses x = 105, so it needs a clip pair: clip at before, text at before + 1,
        // clipping off at before + 2.
        before = ui.c->commands.size();
        straddle = Context_draw_text_cmd(ui.c, "straddling", Vec2{90, 20}, RED);
        Context_end_panel(ui.c);
    });
    ASSERT_GE(half, 0);
    const Command& h = ui.c->commands[half];
    EXPECT_EQ(h.x + h.w, 105) << "cut at the panel's right edge (5 + 100)";
    EXPECT_EQ(outside, -1);
    ASSERT_EQ(straddle, (int)before + 1);
    EXPECT_EQ(ui.c->commands[before].type, CMD_CLIP);
    EXPECT_EQ(ui.c->commands[before + 2].type, CMD_CLIP);
    EXPECT_GT(ui.c->commands[before + 2].w, UNCLIPPED - 1) << "clipping off after the text";
    ui.render();
    std::vector<std::string> calls = fake_calls("");
    auto at = std::find(calls.begin(), calls.end(), "text 90 20 straddling");
    ASSERT_NE(at, calls.end());
    EXPECT_EQ((at - 1)->rfind("clip 5 5 100 100", 0), 0u) << *(at - 1);
    EXPECT_EQ(*(at + 1), "unclip");
}

TEST(Commands, TextIsOpaqueAndTheFillIsSetOnlyWhenItChanges) {
    TestUi ui;
    ui.frame([&] {
        Context_draw_rect(ui.c, Rect{1, 1, 5, 5}, Color{10, 20, 30, 128}, 0);
        Context_draw_rect(ui.c, Rect{1, 9, 5, 5}, Color{10, 20, 30, 128}, 3);
        Context_draw_text_cmd(ui.c, "t", Vec2{1, 20}, Color{10, 20, 30, 128});
    });
    ui.render();
    // Both rects share colour and alpha, so one fill serves them. The text ignores its alpha of
    // 128, so the fill is set once more without it.
    EXPECT_EQ(fake_calls("fill"), (std::vector<std::string>{"fill 0x0a141e 128", "fill 0x0a141e"}));
    EXPECT_EQ(fake_calls("round").size(), 1u);
}

TEST(Commands, SizedTextSelectsItsFontAndTheBaseFontComesBack) {
    TestUi ui;
    ui.frame([&] {
        Context_draw_text_cmd_weighted(ui.c, "big", Vec2{0, 0}, RED, 20, 1);
        Context_draw_text_cmd(ui.c, "base", Vec2{0, 30}, RED);
    });
    ui.render();
    // The second text names no size, so the renderer must go back to 13 0 or it would be drawn at
    // 20.
    EXPECT_EQ(fake_calls("font"), (std::vector<std::string>{"font 20 1", "font 13 0"}));
}

TEST(Commands, FallbackIconsDrawInsideTheirInsetBox) {
    TestUi ui;
    ui.frame([&] {
        Context_draw_icon_cmd(ui.c, ICON_CLOSE, Rect{0, 0, 24, 24}, RED);
        Context_draw_icon_cmd(ui.c, ICON_CHECK, Rect{0, 0, 24, 24}, RED);
    });
    ui.render();
    // The 24-pixel box is inset by 4, so the cross runs from 4 to 20.
    EXPECT_EQ(fake_calls("line"), (std::vector<std::string>{"line 4 4 20 20", "line 4 20 20 4",
                                                            "line 8 12 10 16", "line 10 16 16 8"}));
}

TEST(Commands, IterationFollowsTheJumps) {
    TestUi ui;
    ui.frame([&] { Context_draw_rect(ui.c, Rect{0, 0, 5, 5}, RED, 0); });
    int first = Context_next_command(ui.c, 0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(Context_get_command(ui.c, first)->type, CMD_RECT);
    EXPECT_EQ(Context_next_command(ui.c, first + 1), -1);
    std::vector<Command> loop(2);
    loop[0].type = loop[1].type = CMD_JUMP;
    // Two jumps aimed at each other never reach a drawable command, so the walk must stop by
    // itself.
    loop[0].dest = 1, loop[1].dest = 0;
    EXPECT_EQ(next_render_index(loop, 0), -1) << "a looping list ends the walk";
}

}  // namespace
