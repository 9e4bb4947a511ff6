// The controls through real frames: text box limits and UTF-8, the slider's steps, the number
// field's edit mode, checkbox and button results, and paragraph wrapping.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "toolkit_frame.h"

namespace {

// The text of a recorded "text X Y <text>" call.
std::string drawn(const std::string& call) { return call.substr(call.find(' ', call.find(' ', 5) + 1) + 1); }

const Lid BOX = 0x400000001ull, SLIDER = 0x400000002ull, NUMBER = 0x400000003ull, CHECK = 0x400000004ull,
          BUTTON = 0x400000005ull;

// The root body starts at (5, 5); the first cell of a row is where these controls sit.
struct Controls : ::testing::Test {
    TestUi ui;
    // Two frames only hover before the third sees the press. The button goes up after that third
    // frame, so a caller that needs a frame with it released, as the text box test does, runs one
    // more itself.
    void click_at(int x, int y, std::function<void()> build) {
        ui.move(x, y);
        ui.frame(build);
        ui.frame(build);
        ui.press(x, y);
        ui.frame(build);
        ui.release();
    }
};

TEST_F(Controls, TextBoxKeepsWholeCharactersWithin127Bytes) {
    int res = 0;
    auto build = [&] {
        Context_layout_row(ui.c, 1, 200, 0);
        res = Context_textbox(ui.c, 0, BOX);
    };
    click_at(20, 10, build);
    ui.frame(build);
    ASSERT_NE(ui.c->focus, 0) << "the box holds focus after the release";
    ui.c->input_text = std::string(125, 'a') + "\xC3\xA9";  // 127 bytes exactly
    ui.frame(build);
    EXPECT_EQ(res, RES_CHANGE);
    EXPECT_EQ(Context_edit_buf_len(ui.c, 1), 127);
    ui.c->input_text = "b";
    ui.frame(build);
    EXPECT_EQ(res, 0) << "a full box takes nothing";
    ui.c->key_pressed = KEY_BACKSPACE;
    ui.frame(build);
    EXPECT_EQ(Context_edit_buf_len(ui.c, 1), 125) << "Backspace takes the two-byte character whole";
    // The text is replaced while the box has focus; 126 + 2 = 128 would pass the limit of 127, so
    // the length must stay 126 with no half character.
    Context_set_textbox(ui.c, std::string(126, 'x').c_str());
    ui.c->input_text = "\xC3\xA9";  // one byte of room: the character does not fit
    ui.frame(build);
    EXPECT_EQ(Context_edit_buf_len(ui.c, 1), 126);
    ui.c->key_pressed = KEY_RETURN;
    ui.frame(build);
    EXPECT_EQ(res, RES_SUBMIT);
    EXPECT_EQ(ui.c->focus, 0);
}

TEST_F(Controls, SliderSnapsToItsStep) {
    int value = 0;
    auto build = [&] {
        Context_layout_row(ui.c, 1, 200, 0);
        value = Context_slider(ui.c, value, 0, 100, 10, 0, SLIDER);
    };
    click_at(5 + 94, 10, build);  // 47 % of the 200-wide cell
    // The pointer is at x = 99, 94 into a cell that starts at 5: 94 / 200 of the range 0 to 100 is
    // 47, and the nearest multiple of 10 is 50.
    EXPECT_EQ(value, 50);
    ui.render();
    EXPECT_EQ(drawn(fake_calls("text").back()), "50.00");
}

TEST_F(Controls, ShiftClickEditsTheNumberAndEnterEndsIt) {
    int value = 42, res_edit = 0;
    auto build = [&] {
        Context_layout_row(ui.c, 1, 200, 0);
        int seq = Context_node_begin(ui.c, NUMBER);
        Rect r = Context_layout_next(ui.c);
        res_edit = Context_number_textbox(ui.c, value, r, seq);
        // A result of 0 means the field is not being edited, and the builder then updates and
        // draws the control itself, with the same seq and rectangle.
        if (!res_edit) {
            Context_update_control(ui.c, seq, r, 0);
            Context_draw_control_frame(ui.c, seq, r, COLOR_BASE, 0);
        }
    };
    ui.c->key_down = KEY_SHIFT;
    click_at(20, 10, build);
    EXPECT_EQ(res_edit, RES_ACTIVE);
    EXPECT_STREQ(Context_edit_buf_str(ui.c, 0), "42");
    ui.c->key_down = 0;
    ui.frame(build);
    EXPECT_EQ(res_edit, RES_ACTIVE) << "the text box keeps the field";
    ui.c->key_pressed = KEY_RETURN;
    // This frame takes the Enter key; the next one overwrites res_edit, and that later result is
    // the one checked.
    ui.frame(build);
    ui.frame(build);
    EXPECT_EQ(res_edit, 0);
}

TEST_F(Controls, CheckboxTogglesAndButtonSubmitsOnTheClick) {
    int state = 0, changed = 0, clicked = 0;
    auto build = [&] {
        Context_layout_row(ui.c, 2, 100, 0);
        // OR-ing keeps a result from any of the three frames of a click, so the later check that
        // clicked is 0 covers the hover frames too.
        changed |= Context_checkbox(ui.c, "Snap", &state, CHECK);
        clicked |= Context_button_ex(ui.c, "Go", 0, OPT_ALIGN_CENTER, BUTTON);
    };
    click_at(10, 10, build);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(changed, RES_CHANGE);
    EXPECT_EQ(clicked, 0);
    // The cells are 100 wide with a gap of 4, so the second runs from 109 to 209 and x = 150 hits
    // only the button.
    click_at(150, 10, build);
    EXPECT_EQ(clicked, RES_SUBMIT);
    EXPECT_EQ(state, 1);
}

TEST_F(Controls, ParagraphWrapsAtWordsAndLineBreaks) {
    auto build = [&] {
        Context_layout_row(ui.c, 1, 6 * 11 + 2 * 5, 0);  // room for "aaaa bbbb" (9 characters), not 14
        Context_text(ui.c, "aaaa bbbb cccc\nd");
    };
    ui.frame(build);
    ui.render();
    std::vector<std::string> texts = fake_calls("text");
    // The root window has no title, so the recorded texts come from the paragraph alone, and the
    // space at the wrap is in neither line.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(drawn(texts[0]), "aaaa bbbb");
    EXPECT_EQ(drawn(texts[1]), "cccc");
    EXPECT_EQ(drawn(texts[2]), "d");
}

}  // namespace
