// Input rules as tables: chords and their edges, click counting, wheel remainders, text, drops.
#include "input.h"
#include "zemui.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Feeds synthetic key, mouse, wheel, character and drop events into a ZemInput and checks the
// state they leave behind. Table tests build a new input per row, so rows cannot affect one
// another. Tests of the zemui_ readers use the shared g_input instead, because those readers take
// no input argument, and they initialise it first to shed what an earlier test left. An event sets
// edges, levels and queues; a reader takes an edge, and the frame-end clear drops per-frame state
// while carrying over remainders, unread edges and waiting rich keys.
const int S = ZEMUI_MOD_SHIFT, C = ZEMUI_MOD_CTRL, A = ZEMUI_MOD_ALT;

ZemInput fresh() {
    ZemInput in;
    zem_input_init(&in);
    return in;
}

// Every edge, pressed-key bit and rich key one key-down left behind, as text.
std::string after_key(int32_t key, int mods) {
    // Zero fields are left out, so an empty result means that none of the listed fields was set.
    // The level key_down is not listed and has its own test. Example: Ctrl+Return sets two fields
    // and gives "return=1 keys=16".
    ZemInput in = fresh();
    zem_input_key_down(&in, key, mods);
    std::string s;
    auto add = [&](const char* name, int v) {
        if (v) s += (s.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(v);
    };
    // The order of these calls is the order of the names in the text, so moving one breaks
    // expected strings that hold more than one entry.
    add("k", in.cmd_k), add("p", in.cmd_p), add("shift_p", in.cmd_shift_p), add("f", in.cmd_f);
    add("s", in.cmd_s), add("w", in.cmd_w), add("n", in.cmd_n), add("g", in.cmd_g);
    add("comma", in.cmd_comma), add("backslash", in.cmd_backslash), add("digit", in.cmd_digit);
    add("zy", in.cmd_zy), add("return", in.cmd_return), add("task", in.task);
    add("clip", in.cmd_clip), add("hud_reset", in.hud_reset), add("keys", (int)in.key_pressed);
    // Tested by its fired flag and written as code/mods/character. A character of 0 is printed
    // too, unlike a zero edge.
    if (in.rich_fired)
        s += (s.empty() ? "" : " ") + std::string("rich=") + std::to_string(in.rich.code) + "/" +
             std::to_string(in.rich.mods) + "/" + std::to_string(in.rich.ch);
    return s;
}

// One key-down and the exact text after_key must return for it. The modifiers are bits: Shift 1,
// Ctrl 2, Alt 4, so Ctrl+Shift+Tab shows mods 3 in its rich part.
struct KeyCase {
    int32_t key;
    int mods;
    const char* want;
};

TEST(Input, KeyChordsSetTheirEdges) {
    // The value of an edge tells variants of a chord apart: F gives 1 with Ctrl, 2 with Alt added
    // and 3 with Shift added. Digit 0 reports 10, since 0 means no edge. An empty string pins a
    // chord that must stay silent, such as Ctrl+Alt+Tab, while Ctrl+Alt+Z still acts as Ctrl+Z.
    const KeyCase cases[] = {
        {'z', C, "zy=1"},
        {'z', C | S, "zy=2"},
        {'z', C | A, "zy=1"},
        {'y', C, "zy=2"},
        {'y', C | S, ""},
        {'k', C, "k=1"},
        {'k', C | S, "k=1"},
        {'p', C, "p=1"},
        {'p', C | S, "shift_p=1"},
        {'f', C, "f=1"},
        {'f', C | A, "f=2"},
        {'f', C | S, "f=3"},
        {'n', C, "n=1"},
        {'s', C, "s=1"},
        {'w', C, "w=1"},
        {'r', C | A, "task=1"},
        {'r', C | S, "clip=12"},
        {'.', C, "clip=12"},
        {'r', C, "clip=10"},
        {'r', C | S | A, ""},
        {'.', C | S, ""},
        {'t', C, "rich=17/2/116"},
        {'l', C, "rich=50/3/96"},
        {'b', C, "rich=11/2/98"},
        {'d', C, "rich=2/2/100"},
        {'u', C, "rich=32/2/117"},
        {SDLK_TAB, C, "rich=48/2/9"},
        {SDLK_TAB, C | S, "rich=48/3/9"},
        {SDLK_TAB, C | A, ""},
        {'g', C, "g=1"},
        {'g', C | S, "g=2"},
        {',', C, "comma=1"},
        {'\\', C, "backslash=1"},
        {'1', C, "digit=1"},
        {'9', C, "digit=9"},
        {'1', C | S, ""},
        {'0', C, "digit=10"},
        {SDLK_KP_0, C, "digit=10"},
        {'=', C, "digit=11"},
        {'=', C | S, "digit=11"},
        {SDLK_KP_PLUS, C, "digit=11"},
        {'=', C | A, ""},
        {'-', C, "digit=12"},
        {SDLK_KP_MINUS, C, "digit=12"},
        {'d', C | S, "clip=6"},
        {'d', C | S | A, ""},
        {SDLK_RETURN, C, "return=1 keys=16"},
        {SDLK_RETURN, C | S, "return=1 keys=16"},
        {SDLK_KP_ENTER, C, "return=1 keys=16"},
        {'/', C, "clip=5"},
        {'a', C, "clip=4"},
        {'c', C, "clip=2"},
        {'v', C, "clip=3"},
        {'x', C, "clip=1"},
        {'c', C | S, ""},
        {'a', 0, ""},
        {SDLK_F2, 0, "clip=11"},
        {SDLK_BACKQUOTE, C, "rich=50/2/0"},
        {SDLK_BACKQUOTE, 0, ""},
        {SDLK_ESCAPE, 0, "keys=128 rich=53/0/0"},
        {SDLK_BACKSPACE, 0, "keys=8 rich=51/0/0"},
        {SDLK_BACKSPACE, C, "keys=8"},
        {SDLK_LEFT, S, "keys=32 rich=123/1/0"},
        {SDLK_RIGHT, 0, "keys=64 rich=124/0/0"},
        {SDLK_DELETE, 0, "keys=256 rich=117/0/0"},
        {SDLK_TAB, 0, "rich=48/0/0"},
        {SDLK_F5, 0, "rich=96/0/0"},
        {SDLK_PAGEDOWN, 0, "rich=121/0/0"},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(after_key(c.key, c.mods), c.want) << "key " << c.key << " mods " << c.mods;
}

// The level is the modifier bits plus 8 for Backspace or 16 for Enter: Shift+Backspace is 1 + 8 =
// 9 and Ctrl+Return is 2 + 16 = 18. Delete adds nothing here although it sets a pressed-key bit.
TEST(Input, KeyDownLevelCarriesModifiersAndBackspaceOrEnter) {
    const struct {
        int32_t key;
        int mods;
        int want;
    } cases[] = {{SDLK_BACKSPACE, S, 9}, {SDLK_RETURN, C, 18}, {'a', A, 4}, {SDLK_DELETE, 0, 0}};
    for (auto& c : cases) {
        ZemInput in = fresh();
        zem_input_key_down(&in, c.key, c.mods);
        EXPECT_EQ(in.key_down, c.want) << c.key;
    }
    ZemInput in = fresh();
    zem_input_key_down(&in, SDLK_BACKSPACE, S);
    // Key-up is given the modifiers still held, and the level falls back to just those: 9 becomes
    // 1.
    zem_input_key_up(&in, S);
    EXPECT_EQ(in.key_down, S);
}

TEST(Input, F1TogglesOverlayAndF2FollowsIt) {
    ZemInput in = fresh();
    zem_input_key_down(&in, SDLK_F1, 0);
    EXPECT_EQ(in.hud_visible, 1);
    // Must run on the same input as F1: with the overlay showing, F2 resets it, while the key
    // table has F2 giving clip 11 on a fresh input.
    zem_input_key_down(&in, SDLK_F2, 0);
    EXPECT_EQ(in.hud_reset, 1);
    EXPECT_EQ(in.cmd_clip, 0);
}

TEST(Input, EdgeReadsOnceAndTaskEdgeDoubles) {
    zem_input_init(&g_input);
    zem_input_key_down(&g_input, 'z', C | S);
    EXPECT_EQ(zemui_cmd_zy_edge(), 2);
    EXPECT_EQ(zemui_cmd_zy_edge(), 0);
    zem_input_key_down(&g_input, 'r', C | A);
    // The field itself holds 1, as the key table shows; the reader returns it doubled.
    EXPECT_EQ(zemui_task_edge(), 2);
    EXPECT_EQ(zemui_task_edge(), 0);
    // Edges survive the frame-end clear until they are read.
    zem_input_key_down(&g_input, 'k', C);
    zemui_input_clear();
    EXPECT_EQ(zemui_cmd_k_edge(), 1);
}

// An overlay that owns the frame hides it from later readers; the next frame is whole again.
TEST(Input, HiddenUntilTheFrameEnds) {
    zem_input_init(&g_input);
    zem_input_mouse_move(&g_input, 300, 200, 1000);
    zem_input_button_down(&g_input, ZEMUI_BTN_LEFT, 300, 200, 1000, 500);
    zem_input_wheel(&g_input, 120, 3, 0);
    zem_input_char(&g_input, 'a', 0);
    zem_input_key_down(&g_input, SDLK_BACKSPACE, 0);
    zem_input_key_down(&g_input, 'v', C);
    zem_input_key_down(&g_input, 'z', C);
    // Read before hiding, so the check after the clear compares two results of the same reader and
    // does not assume that it returns the 300 passed in.
    int x = zemui_mouse_x();
    // Hiding the pointer makes the readers report a far-off position, no buttons and no scroll.
    // The keyboard is hidden separately below.
    zemui_input_hide(ZEMUI_HIDE_POINTER);
    EXPECT_EQ(zemui_mouse_x(), -10000);
    EXPECT_EQ(zemui_mouse_y(), -10000);
    EXPECT_EQ(zemui_mouse_down(), 0);
    EXPECT_EQ(zemui_mouse_pressed(), 0u);
    EXPECT_EQ(zemui_mouse_press_x(), -10000);
    EXPECT_EQ(zemui_scroll_dy(), 0);
    EXPECT_STREQ(zemui_input_text(), "a") << "the keyboard is still there";
    zemui_input_hide(ZEMUI_HIDE_KEYS);
    EXPECT_STREQ(zemui_input_text(), "");
    EXPECT_EQ(zemui_key_pressed(), 0u);
    EXPECT_EQ(zemui_cmd_clip_edge(), 0);
    EXPECT_EQ(zemui_cmd_zy_edge(), 0);
    // Masked to the Ctrl bit, because Backspace also went down earlier and may contribute its own
    // bit to the level.
    EXPECT_EQ(zemui_key_down() & C, C) << "held modifiers are levels, not taken";
    zemui_input_clear();
    EXPECT_EQ(zemui_mouse_x(), x);
    EXPECT_EQ(zemui_mouse_down(), ZEMUI_BTN_LEFT) << "the button is still held";
}

// One press of a sequence, with its time in milliseconds from the start of the row.
struct Press {
    int t_ms, x, y;
};

// Both limits are inclusive. Distance is compared squared: offsets 3 and 4 give 9 + 16 = 25, which
// still counts, while 5 and 1 give 26, which does not. A press outside either limit starts again
// at 1, as in the last row, where the gap is 900 - 200 = 700 ms.
TEST(Input, ClickCountFollowsTimeAndDistance) {
    const struct {
        std::vector<Press> presses;
        int want;
    } cases[] = {
        {{{0, 100, 100}, {100, 103, 100}}, 2},  // 3 px apart
        {{{0, 100, 100}, {100, 106, 100}}, 1},  // 6 px apart
        {{{0, 100, 100}, {100, 103, 104}}, 2},  // 25 px² is close enough
        {{{0, 100, 100}, {100, 105, 101}}, 1},  // 26 px² is not
        {{{0, 100, 100}, {500, 100, 100}}, 2},  // exactly the double-click time
        {{{0, 100, 100}, {501, 100, 100}}, 1},
        {{{0, 100, 100}, {200, 100, 100}, {400, 101, 100}}, 3},
        {{{0, 100, 100}, {200, 100, 100}, {900, 100, 100}}, 1},
    };
    for (auto& c : cases) {
        ZemInput in = fresh();
        for (const Press& p : c.presses) {
            // Event times are in microseconds but the double-click time is in milliseconds, so a
            // gap of 500 ms arrives as 500,000 against a limit of 500.
            zem_input_button_down(&in, ZEMUI_BTN_LEFT, p.x, p.y, 1000000 + (int64_t)p.t_ms * 1000, 500);
            zem_input_button_up(&in, ZEMUI_BTN_LEFT, 1000000 + (int64_t)p.t_ms * 1000);
        }
        EXPECT_EQ(in.click_count, c.want) << "presses " << c.presses.size();
    }
}

TEST(Input, PressesAccumulateAndCaptureLastsWhileAnyButtonIsHeld) {
    ZemInput in = fresh();
    EXPECT_TRUE(zem_input_button_down(&in, ZEMUI_BTN_RIGHT, 5, 6, 10, 500) & ZEM_FX_CAPTURE);
    zem_input_button_down(&in, ZEMUI_BTN_LEFT, 7, 8, 20, 500);
    // Both buttons' bits are kept until the clear, while the press position is that of the latest
    // press.
    EXPECT_EQ(in.mouse_pressed, 3u);
    EXPECT_EQ(in.press_x, 7);
    EXPECT_FALSE(zem_input_button_up(&in, ZEMUI_BTN_LEFT, 30) & ZEM_FX_RELEASE);
    EXPECT_EQ(in.mouse_down, ZEMUI_BTN_RIGHT);
    // Release is signalled only when the last held button goes up; letting go of the left one
    // above left the right one held.
    EXPECT_TRUE(zem_input_button_up(&in, ZEMUI_BTN_RIGHT, 40) & ZEM_FX_RELEASE);
    // Positions outside the window are stored unclamped, as a drag under capture can produce them.
    zem_input_mouse_move(&in, -20, 900, 50);
    EXPECT_EQ(in.mouse_x, -20);
    // The clear drops the pressed bits but keeps the press position, so a drag can still find its
    // origin in later frames.
    zem_input_clear(&in);
    EXPECT_EQ(in.mouse_pressed, 0u);
    EXPECT_EQ(in.press_x, 7);
}

// The expected steps equal the summed delta times lines, divided by 360 and cut toward zero: 120
// at 30 lines is 3600 / 360 = 10, and 60 at 3 lines is half a step, so 0. Horizontal movement has
// its sign reversed.
TEST(Input, WheelStepsWithinOneFrame) {
    const struct {
        std::vector<int> deltas;
        int lines, horizontal, want;
    } cases[] = {
        {{120, 120, 120}, 3, 0, 3}, {{60}, 3, 0, 0},    {{60, 60}, 3, 0, 1},
        {{120}, 30, 0, 10},         {{-120}, 3, 0, -1}, {{-60, -60}, 3, 0, -1},
        {{60, -60}, 3, 0, 0},       {{120}, 3, 1, -1},  {{-240}, 3, 1, 2},
    };
    for (auto& c : cases) {
        ZemInput in = fresh();
        for (int d : c.deltas) zem_input_wheel(&in, d, c.lines, c.horizontal);
        EXPECT_EQ(c.horizontal ? in.scroll_dx : in.scroll_dy, c.want) << c.deltas[0];
    }
}

TEST(Input, WheelRemainderOutlivesTheFrame) {
    ZemInput in = fresh();
    zem_input_wheel(&in, 60, 3, 0);
    EXPECT_EQ(in.scroll_dy, 0);
    // Clearing here is the point of the test: 60 at 3 lines leaves half a step, which must survive
    // so that the second half completes one.
    zem_input_clear(&in);
    zem_input_wheel(&in, 60, 3, 0);
    EXPECT_EQ(in.scroll_dy, 1);
}

TEST(Input, TextKeepsTabAndWholeCharacters) {
    ZemInput in = fresh();
    // Code point 13 must not reach the text. The others take 1, 1, 4 and 2 bytes in UTF-8.
    for (uint32_t cp : {(uint32_t)'h', (uint32_t)'\t', 13u, 0x1F600u, 0xE9u}) zem_input_char(&in, cp, 0);
    EXPECT_STREQ(in.text, "h\t\xF0\x9F\x98\x80\xC3\xA9");
    // Tab goes into the text but is not a printable rich key; 'h' fired first.
    EXPECT_EQ(in.rich.ch, 'h');
    // Counts only the waiting keys: 'h' is already current, and the two non-ASCII characters queue
    // behind it.
    EXPECT_EQ(in.rich_count, 2);

    ZemInput full = fresh();
    for (int i = 0; i < 1022; i++) zem_input_char(&full, 'a', 0);
    zem_input_char(&full, 0xE9, 0);  // two bytes would pass 1,023: dropped whole
    EXPECT_EQ(full.text_len, 1022);
    // A dropped character does not close the text: one byte still fits, at index 1022.
    zem_input_char(&full, 'b', 0);
    EXPECT_EQ(full.text_len, 1023);
    zem_input_char(&full, 'c', 0);
    EXPECT_EQ(full.text_len, 1023);
    EXPECT_EQ(full.text[1022], 'b');

    ZemInput ctrl = fresh();
    zem_input_char(&ctrl, 'q', C);
    EXPECT_STREQ(ctrl.text, "q");
    // With Ctrl held the character still enters the text but fires no rich key, so a chord is not
    // also reported as typing.
    EXPECT_EQ(ctrl.rich_fired, 0);
}

TEST(Input, RichKeysQueueOnePerFrame) {
    ZemInput in = fresh();
    // The first key becomes current at once, the next ones fill the queue up to ZEM_RICH_QUEUE,
    // and later ones are lost.
    for (int i = 0; i < 300; i++) zem_input_fire_rich(&in, 100 + i, 0, 0);
    EXPECT_EQ(in.rich.code, 100);
    EXPECT_EQ(in.rich_count, ZEM_RICH_QUEUE);  // the rest were dropped
    // The clear moves the next waiting key into place and asks for a redraw, so that another frame
    // runs to deliver it. With nothing waiting it returns 0, as checked below.
    EXPECT_TRUE(zem_input_clear(&in) & ZEM_FX_REDRAW);
    EXPECT_EQ(in.rich_fired, 1);
    EXPECT_EQ(in.rich.code, 101);
    ZemInput one = fresh();
    zem_input_fire_rich(&one, 7, 0, 0);
    EXPECT_EQ(zem_input_clear(&one), 0);
    EXPECT_EQ(one.rich_fired, 0);
}

// The extension is matched in either case and must end the name. A bare ".pdf" is accepted here.
TEST(Input, DropTakesTheFirstPdfOfEachDrop) {
    const struct {
        std::vector<const char*> files;
        const char* want;
    } cases[] = {
        {{"/d/a.txt", "/d/B.PDF", "/d/c.pdf"}, "/d/B.PDF"},
        {{".pdf"}, ".pdf"},
        {{"pdf", "/d/x.pdfx"}, ""},
    };
    for (auto& c : cases) {
        ZemInput in = fresh();
        char dst[64] = "";
        zem_input_drop_begin(&in);
        // The whole row is one drop, so once B.PDF is taken the later c.pdf must not replace it.
        for (const char* f : c.files) zem_input_drop_file(&in, f, dst, sizeof dst);
        EXPECT_STREQ(dst, c.want);
    }
    ZemInput in = fresh();
    char small[8];
    zem_input_drop_begin(&in);
    zem_input_drop_file(&in, "/long/name.pdf", small, sizeof small);
    // The path is cut to the buffer: 7 characters plus the terminator fill the 8 bytes.
    EXPECT_STREQ(small, "/long/n");
    // A new drop must begin before another file is accepted, because the previous one already took
    // its file.
    zem_input_drop_begin(&in);
    EXPECT_TRUE(zem_input_drop_file(&in, "/n.pdf", small, sizeof small));
}

TEST(Input, UiZoomIsClamped) {
    const int cases[][2] = {{10, 50}, {125, 125}, {500, 200}};
    for (auto& c : cases) {
        zemui_set_ui_zoom_pct(c[0]);
        EXPECT_EQ(zemui_get_ui_zoom_pct(), c[1]);
    }
    // The zoom is shared by the whole process, so it is set to 100 for the tests that run
    // afterwards.
    zemui_set_ui_zoom_pct(100);
}

}  // namespace
