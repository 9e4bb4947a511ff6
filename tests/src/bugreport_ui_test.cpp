// The bug-report form over stand-ins for the platform: each frame gets a pointer, keys, typed
// text and a clipboard; curl's start is recorded instead of run, and the payload it would send is
// read from the data folder. Clicks land on the rectangles the layout publishes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "app.h"
#include "bugreport.h"
#include "bugreport_ui.h"
#include "disk.h"
#include "pageview_fake_client.h"
#include "paint_recorder.h"
#include "spawn_recorder.h"
#include "zemui.h"

namespace {

// Click positions in these tests come from this size: here the card is 560 wide and runs from x
// 360 to 920.
const int W = 1280, H = 800;

// The defaults describe an idle frame: pointer outside the window, nothing pressed, typed or
// pasted. A helper therefore sets only what its own frame needs, and nothing carries over into the
// next one.
struct Input {
    int mx = -1, my = -1, press = 0;
    unsigned keys = 0;
    std::string typed;
    int clip = 0;
};

// Runs one step of the form's input. Typed text goes both to the toolkit and to the fake client,
// and `hidden` is zeroed first so that a test sees only what this very frame hid from the controls
// below.
void frame(const Input& in) {
    ui.mouse_x = in.mx, ui.mouse_y = in.my;
    ui.mouse_down = ui.mouse_pressed = in.press ? ZEMUI_BTN_LEFT : 0;
    ui.input_text = in.typed;
    g_fake.keys = in.keys;
    g_fake.typed = in.typed;
    g_fake.clipEdge = in.clip;
    g_fake.hidden = 0;
    bugui_input(W, H);
}
void type(const std::string& text) {
    Input in;
    in.typed = text;
    frame(in);
}
void key(unsigned k) {
    Input in;
    in.keys = k;
    frame(in);
}
// The clipboard has to be filled before the frame runs, because `bugui_input` handles the paste
// within that call.
void paste(const std::string& text) {
    g_fake.clipboard = text;
    Input in;
    in.clip = 3;
    frame(in);
}
// A click is a single frame with the button both down and newly pressed; no release frame follows,
// so the form must act on the press itself.
void click(int x, int y) {
    Input in;
    in.mx = x, in.my = y, in.press = 1;
    frame(in);
}
// Centres of the card's parts (from the last layout).
void click_chip(int i) { click(bf_chip_x(i) + 4, g_bf.chip_y + 4); }
void click_body(void) { click(g_bf.left + 30, g_bf.body_y + 5); }
void click_mail(void) { click(g_bf.left + 30, g_bf.mail_y + 5); }
void click_check(void) { click(g_bf.left + 4, g_bf.check_y + 4); }
void click_send(void) { click(g_bf.send_x + 4, g_bf.btn_y + 4); }
void click_cancel(void) { click(g_bf.cancel_x + 4, g_bf.btn_y + 4); }

// The form keeps its state in globals that outlive a test, so SetUp puts them back by hand, sets
// the endpoint, opens the card and runs an idle frame. That frame must come last: the click
// helpers read positions from `g_bf`.
struct BugForm : ::testing::Test {
    void SetUp() override {
        paint_reset();
        spawn_reset();
        Context_apply_palette(&ui, 1, 0);
        g_fake = FakeClient();
        g_win_chrome = 1;
        g_bf_open = 0;
        g_bf_focus = BF_TITLE;
        // Reopening the card keeps its text, so `bf_open` below would not clear what an earlier
        // test typed.
        g_bf_title = g_bf_body = g_bf_contact = "";
        g_bf_cat = 0;
        g_bf_diag = 1;
        g_bf_frames = 100;  // past the frame VEMORA_BUGFORM opens on
        g_bug_phase = BUG_IDLE;
        g_bug_sending = 0;
        g_bug_retry_done = 1;
        // With an endpoint set, a send gets as far as the recorded spawn; without one it stops at
        // BUG_NO_ENDPOINT.
        setenv("VEMORA_BUGREPORT_URL", "http://127.0.0.1:9/report", 1);
        bf_open();
        frame(Input());  // lays the card out
    }
    // The environment belongs to the whole process and would leak into tests that run later.
    void TearDown() override { unsetenv("VEMORA_BUGREPORT_URL"); }
    // The texts drawn by bugui_draw, in order.
    std::vector<std::string> drawn(void) {
        // Dropping the recorded calls first limits the result to this one draw.
        g_paint.calls.clear();
        bugui_draw(W, H);
        std::vector<std::string> out;
        for (const PaintCall& c : paint_calls('t')) out.push_back(c.text);
        return out;
    }
    int drawn_has(const std::string& text) {
        // Matches a whole drawn string, not a part of one, so expected texts must be complete.
        for (const std::string& t : drawn())
            if (t == text) return 1;
        return 0;
    }
    // Caret bars (1 wide) drawn.
    int carets(void) {
        g_paint.calls.clear();
        bugui_draw(W, H);
        int n = 0;
        for (const PaintCall& c : paint_calls('f')) n += c.w == 1;
        return n;
    }
};

TEST_F(BugForm, TypingKeepsPrintableAsciiUpToTheLimit) {
    // The two bytes of the accented letter, the tab and the DEL byte are dropped, while the space
    // stays. A tab inside longer text does not move the focus either: the next text still lands in
    // the title.
    type("Caf\xC3\xA9 \tcrash\x7F!");
    EXPECT_EQ(g_bf_title, "Caf crash!");
    type(std::string(200, 'x'));
    EXPECT_EQ(g_bf_title.size(), (size_t)BF_TITLE_MAX);
    key(ZEMUI_KEY_BACKSPACE);
    EXPECT_EQ(g_bf_title.size(), (size_t)BF_TITLE_MAX - 1);
    click_mail();
    type(std::string(300, 'm'));
    EXPECT_EQ(g_bf_contact.size(), (size_t)BF_CONTACT_MAX);
}

TEST_F(BugForm, PastingKeepsTheFirstCharactersThatFit) {
    click_body();
    // Too long a paste is cut, not refused: of 5000 characters the first 4000 stay, which also
    // pins BF_BODY_MAX to 4000.
    paste(std::string(5000, 'p'));
    EXPECT_EQ(g_bf_body.size(), (size_t)BF_BODY_MAX);
    EXPECT_EQ(g_bf_body, std::string(4000, 'p'));
}

// In the description a CR LF pair or a lone CR becomes one LF; the single-line fields drop line
// ends without putting a space in their place. Other control bytes, such as 0x01, vanish.
TEST_F(BugForm, PastedLineEnds) {
    struct Case {
        int field;
        const char* clip;
        const char* want;
    } cases[] = {
        {BF_BODY, "one\r\ntwo\r\n", "one\ntwo\n"},
        {BF_BODY, "old\rmac\nunix\x01!", "old\nmac\nunix!"},
        {BF_TITLE, "one\r\ntwo\rthree\n", "onetwothree"},
        {BF_CONTACT, "a@b.c\n", "a@b.c"},
    };
    for (const Case& c : cases) {
        *bf_field(c.field) = "";
        g_bf_focus = c.field;
        paste(c.clip);
        EXPECT_EQ(*bf_field(c.field), c.want) << c.clip;
    }
}

TEST_F(BugForm, EnterBreaksTheDescriptionAndMovesOnElsewhere) {
    type("Title");
    key(ZEMUI_KEY_ENTER);
    EXPECT_EQ(g_bf_focus, BF_BODY);
    type("a");
    key(ZEMUI_KEY_ENTER);
    type("b");
    EXPECT_EQ(g_bf_body, "a\nb");
    click_mail();
    EXPECT_EQ(carets(), 1);
    // Enter moves the focus on by one without wrapping, so from the e-mail field it reaches 3,
    // which is no field. Tab, in contrast, wraps back to the title.
    key(ZEMUI_KEY_ENTER);
    EXPECT_EQ(g_bf_focus, 3);
    EXPECT_EQ(carets(), 0) << "past the e-mail field the caret is gone";
    type("me@x.org");
    EXPECT_EQ(g_bf_contact, "me@x.org") << "yet typing still goes there";
}

TEST_F(BugForm, TabMovesBetweenFieldsAndEscapeCloses) {
    // Tab reaches the form as typed text, not as a key bit. Three of them go through description
    // and e-mail back to the title, and none is inserted.
    type("\t");
    EXPECT_EQ(g_bf_focus, BF_BODY);
    type("\t");
    type("\t");
    EXPECT_EQ(g_bf_focus, BF_TITLE);
    EXPECT_EQ(g_bf_title, "");
    key(ZEMUI_KEY_ESCAPE);
    EXPECT_EQ(bugui_open(), 0);
}

TEST_F(BugForm, ClicksPickCategoryFocusAndDiagnostics) {
    click_chip(3);
    EXPECT_EQ(g_bf_cat, 3);
    click_body();
    EXPECT_EQ(g_bf_focus, BF_BODY);
    click(g_bf.x + 5, g_bf.y + 5);  // the card's margin keeps the focus
    EXPECT_EQ(g_bf_focus, BF_BODY);
    click_check();
    EXPECT_EQ(g_bf_diag, 0);
    click_check();
    EXPECT_EQ(g_bf_diag, 1);
    click_cancel();
    EXPECT_EQ(bugui_open(), 0);
}

TEST_F(BugForm, SendNeedsTitleAndDescription) {
    EXPECT_TRUE(drawn_has("Add a title and a description to send."));
    type("Only a title");
    click_send();
    EXPECT_TRUE(g_spawn.calls.empty());
    EXPECT_EQ(bug_phase(), BUG_IDLE);
    click_body();
    // The outer spaces are typed on purpose: the payload below must hold the trimmed "and a body".
    type("  and a body  ");
    EXPECT_FALSE(drawn_has("Add a title and a description to send."));
    click_chip(2);
    click_mail();
    type("me@x.org");
    // Switching diagnostics off leaves that payload field empty, so the whole JSON can be compared
    // with a fixed text.
    click_check();
    click_send();
    ASSERT_EQ(g_spawn.calls.size(), 1u);
    std::string payload = disk_read_file(disk_join_path(g_spawn.data_dir, "bugreports/out.json").c_str());
    EXPECT_EQ(payload, std::string("{\"app_version\":\"0.1.5768\",\"platform\":\"") + BUG_PLATFORM +
                           "\",\"category\":\"ui\",\"title\":\"Only a title\",\"body\":\"and a body\","
                           "\"contact\":\"me@x.org\",\"diagnostics\":\"\"}");
    EXPECT_EQ(bug_phase(), BUG_SENDING);
    EXPECT_EQ(std::string(bf_primary_label()), "Sending...");
    EXPECT_EQ(bf_can_press(), 0);
    click_send();
    EXPECT_EQ(g_spawn.calls.size(), 1u) << "no second send while one runs";
}

TEST_F(BugForm, AfterASuccessfulSendTheFieldsClearAndTheButtonCloses) {
    type("T");
    click_body();
    type("B");
    click_send();
    ASSERT_EQ(g_spawn.calls.size(), 1u);
    spawn_write_data("bugreports/resp.json", "{\"ok\":1,\"id\":7}");
    // The `.done` file holds curl's exit status and marks the end of the run; 0 lets the response
    // count, and its id 7 shows up in the status line.
    spawn_write_data("bugreports/resp.json.done", "0\n");
    // Polls are spaced BUG_POLL_US apart; moving the last one back by that much makes the next
    // frame poll at once instead of waiting.
    g_bug_last_poll_us = -BUG_POLL_US;
    frame(Input());
    EXPECT_EQ(bug_phase(), BUG_SENT);
    EXPECT_EQ(g_bf_title + g_bf_body, "");
    EXPECT_TRUE(drawn_has("Sent - report #7. Thank you!"));
    type("late");
    EXPECT_EQ(g_bf_title, "") << "nothing stays in the fields after a send";
    EXPECT_EQ(std::string(bf_primary_label()), "Close");
    click_send();
    EXPECT_EQ(bugui_open(), 0);
}

TEST_F(BugForm, ReopenedAfterAFailedSendKeepsTheTextWithAnEmptyStatus) {
    type("T");
    click_body();
    type("B");
    click_send();
    // A non-zero exit status is enough for BUG_FAILED; no response file is written here.
    spawn_write_data("bugreports/resp.json.done", "7\n");
    g_bug_last_poll_us = -BUG_POLL_US;
    frame(Input());
    EXPECT_EQ(bug_phase(), BUG_FAILED);
    EXPECT_TRUE(drawn_has("Couldn't send. Saved; it will retry on the next launch."));
    click_cancel();
    bf_open();
    frame(Input());
    EXPECT_EQ(g_bf_title, "T");
    EXPECT_EQ(g_bf_body, "B");
    EXPECT_EQ(bf_status(), "");
}

TEST_F(BugForm, StatusAndPrimaryLabelByPhase) {
    // With either field empty, the idle status would be the hint to add a title and a description
    // instead of "".
    g_bf_title = "T", g_bf_body = "B";
    g_bug_last_id = 42;
    struct Case {
        int phase;
        const char* status;
        const char* primary;
    } cases[] = {
        {BUG_IDLE, "", "Send"},
        {BUG_SENDING, "Sending...", "Sending..."},
        {BUG_SENT, "Sent - report #42. Thank you!", "Close"},
        {BUG_FAILED, "Couldn't send. Saved; it will retry on the next launch.", "Send"},
        {BUG_NO_ENDPOINT, "No server configured (set VEMORA_BUGREPORT_URL).", "Send"},
    };
    for (const Case& c : cases) {
        // The phase is set directly and no frame runs in between, so no poll can change it before
        // the checks.
        g_bug_phase = c.phase;
        EXPECT_EQ(bf_status(), c.status);
        EXPECT_EQ(std::string(bf_primary_label()), c.primary);
    }
}

TEST_F(BugForm, NoEndpointSaysSo) {
    unsetenv("VEMORA_BUGREPORT_URL");
    // The address can come from the environment or from this default, so both must be empty to
    // reach BUG_NO_ENDPOINT.
    g_bug_default_url = "";
    type("T");
    click_body();
    type("B");
    click_send();
    EXPECT_EQ(bug_phase(), BUG_NO_ENDPOINT);
    EXPECT_TRUE(g_spawn.calls.empty());
}

TEST_F(BugForm, TheOpenCardTakesPointerAndKeysFromEverythingBelow) {
    Input in;
    // x 5 lies left of the card, which starts at 360, so the press would otherwise reach whatever
    // is under the dimmed background.
    in.mx = 5, in.my = 300, in.press = 1, in.typed = "r";
    frame(in);
    EXPECT_EQ(g_fake.hidden, ZEMUI_HIDE_POINTER | ZEMUI_HIDE_KEYS);
    EXPECT_EQ(ui.mouse_x, -10000);
    EXPECT_EQ(ui.mouse_pressed, 0);
    EXPECT_EQ(ui.input_text, "");
    EXPECT_EQ(g_bf_title, "r") << "the form read them first";
    // Closed, it takes nothing (away from its title-bar button).
    key(ZEMUI_KEY_ESCAPE);
    frame(in);
    EXPECT_EQ(g_fake.hidden, 0);
    EXPECT_EQ(ui.input_text, "r");
}

TEST_F(BugForm, TheTitleBarButtonOpensTheCard) {
    bf_close();
    // The button's left edge is 1280 - 135 - 192 = 953. While the card is closed, hovering there
    // hides only the pointer from the controls below; keys still pass.
    int bx = W - 135 - 192, by = 9;
    Input hover;
    hover.mx = bx + 60, hover.my = by + 15;
    frame(hover);
    EXPECT_EQ(g_bf_hot, BF_HOT_BUTTON);
    EXPECT_EQ(g_fake.hidden, ZEMUI_HIDE_POINTER);
    EXPECT_TRUE(drawn_has("Report bug"));
    click(bx + 60, by + 15);
    EXPECT_EQ(bugui_open(), 1);
    EXPECT_EQ(g_bf_focus, BF_TITLE);
    click(bx - 2, by + 15);  // left of the button, on the dimmed background: nothing
    EXPECT_EQ(bugui_open(), 1);
}

TEST_F(BugForm, CardLayoutInNarrowAndWideWindows) {
    for (int vw : {200, 420, 640, 1280, 2000}) {
        for (int vh : {300, 900}) {
            bf_layout(vw, vh);
            // The card is 40 narrower than the window, up to a window width of 600: 200 gives 160
            // at x 20, and 2000 gives 560 at x 720.
            int cw = std::min(vw, 600) - 40;
            EXPECT_EQ(g_bf.w, cw) << vw;
            EXPECT_GE(g_bf.x, 0) << vw;
            EXPECT_EQ(g_bf.x, std::max(0, (vw - cw) / 2)) << vw;
            EXPECT_GE(g_bf.y, 48 + 8) << vh;
            EXPECT_EQ(g_bf.send_x + g_bf.btn_w, g_bf.x + g_bf.w - 20) << vw;
            EXPECT_EQ(g_bf.cancel_x + g_bf.btn_w + 8, g_bf.send_x) << vw;
            EXPECT_LE(g_bf.btn_y + g_bf.btn_h, g_bf.y + g_bf.h) << "the buttons sit inside the card";
        }
    }
    // This height leaves room to centre the card; in short windows the minimum top of 48 + 8 takes
    // over.
    bf_layout(1280, 2000);
    EXPECT_EQ(g_bf.y - 48, (2000 - 48 - g_bf.h) / 2) << "centred below the title bar";
}

TEST_F(BugForm, FittingTextWithDots) {
    // The stand-in's 13-point regular face: 6 points a character (6.5, truncated per text).
    struct Case {
        const char* text;
        int width;
        const char* want;
    } cases[] = {
        {"abcdef", 100, "abcdef"},
        {"abcdefghij", 40, "abcd.."},
        {"abc", 5, ".."},
        {"", 0, ""},
    };
    // For width 40, "abcd.." measures 39 and fits, while one more letter would give 45. At width 5
    // not even the dots fit, yet they are returned.
    for (const Case& c : cases) EXPECT_EQ(bf_fit(c.text, c.width), c.want) << c.text;
    // `bf_tail` keeps the end of the text and adds no dots: four characters at 6.5 fill 26
    // exactly.
    EXPECT_EQ(bf_tail("abcdefghij", 26), "ghij");
}

TEST_F(BugForm, OpensWithASampleUnderTheSwitch) {
    bf_close();
    g_bf_title = g_bf_body = "";
    g_bf_frames = 0;
    setenv("VEMORA_BUGFORM", "1", 1);
    // Counting from 0, nine frames leave the card closed and the tenth opens it with the sample
    // text.
    for (int i = 0; i < 9; i++) frame(Input());
    EXPECT_EQ(bugui_open(), 0);
    frame(Input());
    unsetenv("VEMORA_BUGFORM");
    EXPECT_EQ(bugui_open(), 1);
    EXPECT_EQ(g_bf_title, "Hi");
    EXPECT_FALSE(g_bf_body.empty());
}

}  // namespace
