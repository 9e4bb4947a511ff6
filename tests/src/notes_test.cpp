// Notes driven through the measuring tools' input step, frame by frame, over a page at 1 pixel per
// point (1 screen pixel = 1000 page units, origin at the area's corner; the notes panel is the
// 288 pixels right of the area): the text rules, markers and cards, the panel's tabs, search,
// rows and scrolling, jumps, and what the drawing shows. Text widths come from the recording
// stand-in: 6 pixels per character of the note font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app.h"
#include "cvui.h"
#include "measure.h"
#include "notes.h"
#include "pageview.h"
#include "pageview_fake_client.h"
#include "paint_recorder.h"
#include "tools.h"
#include "zemui.h"

namespace {

const int AX = 0, AY = 0, AW = 1000, AH = 800;
const int PX = AX + AW;  // the notes panel's left edge

struct In {
    int mx = 500, my = 300, pressed = 0, down = 0;
    unsigned keys = 0;
    const char* typed = "";
    int clip = 0;
    const char* paste = "";
    int wheel = 0, find = 0;
};

void run(const In& i) {
    ToolInput in{};
    in.mx = i.mx, in.my = i.my, in.pressed = i.pressed, in.down = i.down, in.clicks = 1;
    in.keys = i.keys, in.typed = i.typed, in.clip = i.clip, in.paste = i.paste, in.wheel = i.wheel;
    in.find = i.find;
    tools_input(&in, AX, AY, AW, AH);
}
void move(int mx, int my) { run(In{mx, my}); }
void click(int mx, int my) {
    run(In{mx, my, ZEMUI_BTN_LEFT, ZEMUI_BTN_LEFT});
    run(In{mx, my});
}
void type(const char* s) {
    In i;
    i.typed = s;
    run(i);
}
void key(unsigned k) {
    In i;
    i.keys = k;
    run(i);
}
int K(int px) { return px * 1000; }

std::vector<std::string> texts(void) {
    std::vector<std::string> out;
    for (const PaintCall& c : paint_calls('t')) out.push_back(c.text);
    return out;
}
bool drew(const std::string& text) {
    for (const std::string& t : texts())
        if (t == text) return true;
    return false;
}

struct Notes : ::testing::Test {
    void SetUp() override {
        paint_reset();
        g_fake = FakeClient();
        PdfView_init(&pv);
        pv.loaded = 1;
        pv.page = 0;
        pv.page_count = 3;
        pv.zoom = 1000;
        pv.origin_x = pv.origin_y = 0;
        tools_clear_shapes();
        g_core.tool = TOOL_SELECT;
        g_ns_buf.clear();
        g_ns_qver++;
        g_nq_tab = 0;
        g_nq_scroll = 0;
        cvui_blur();
    }
    // A note with text on a page, without the editor.
    int add(int page, int x, int y, const char* text) { return meas_add_note(page, K(x), K(y), text); }
};

TEST(NoteText, WrapClipClampAndMatch) {
    paint_reset();
    struct Wrap {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } wraps[] = {
        {"", 100, {}},
        {"wall north", 60, {"wall north"}},  // exactly the width still fits
        {"wall north", 59, {"wall", "north"}},
        {"ab   cd", 60, {"ab cd"}},  // runs of spaces separate words, one space joins them
        {"abcdefghij", 24, {"abcd", "efgh", "ij"}},
        {"xy abcdefghij z", 24, {"xy", "abcd", "efgh", "ij z"}},  // the broken word's last piece stays open
    };
    for (const Wrap& w : wraps) EXPECT_EQ(nq_wrap(w.text, w.width), w.lines) << w.text << " @" << w.width;

    EXPECT_EQ(nq_clip("abcdef", 36), "abc...");
    EXPECT_EQ(nq_clip("abcdef", 100), "abcdef...");  // the dots come even when nothing was cut
    EXPECT_EQ(nq_clamp({"a", "b", "c"}), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(nq_clamp({"a", "b", "c", "d", "e"}), (std::vector<std::string>{"a", "b", "c d e..."}));

    struct Match {
        const char* text;
        const char* query;
        int hit;
    } matches[] = {
        {"wall north", "WALL", 1}, {"Back DOOR frame", "door", 1},
        {"abc", "abd", 0},         {"ab", "abc", 0},
        {"anything", "", 1},       {"[x]", "{X}", 0},  // only letters compare without case
    };
    for (const Match& m : matches)
        EXPECT_EQ(nt_matches(m.text, m.query), m.hit) << m.text << " / " << m.query;
}

TEST_F(Notes, NoteToolTypesAtMost240PrintableCharactersOfOneLine) {
    type("t");
    ASSERT_EQ(g_core.tool, TOOL_NOTE);
    click(500, 300);
    ASSERT_EQ(g_nt_page.size(), 1u);
    EXPECT_EQ(g_nt_x[0], K(500));
    EXPECT_EQ(g_nt_edit, 0);
    EXPECT_EQ(g_core.tool, TOOL_SELECT);  // one press, then Select

    std::string many(250, 'a');
    type(many.c_str());
    EXPECT_EQ(g_nt_text[0], std::string(240, 'a'));
    EXPECT_TRUE(pv.keyboard_taken);  // the page view's keys stay quiet meanwhile
    for (int k = 0; k < 10; k++) key(ZEMUI_KEY_BACKSPACE);
    EXPECT_EQ(g_nt_text[0].size(), 230u);
    In paste;
    paste.clip = 3;
    paste.paste = "ok\tgo\r\nsecond line";  // up to the first line break; the tab is not printable
    run(paste);
    EXPECT_EQ(g_nt_text[0], std::string(230, 'a') + "okgo");
    key(ZEMUI_KEY_ENTER);
    EXPECT_EQ(g_nt_edit, -1);

    // Tool keys are text while a note is edited: "v" and "r" land in the note, no tool changes.
    type("t");
    click(600, 500);
    type("v");
    type("r");
    EXPECT_EQ(g_nt_text[1], "vr");
    EXPECT_EQ(g_nt_edit, 1);
    EXPECT_EQ(g_core.tool, TOOL_SELECT);
    key(ZEMUI_KEY_ENTER);
    type("r");  // now it is a tool key again
    EXPECT_EQ(g_core.tool, TOOL_RECT);
}

TEST_F(Notes, AnEmptyNoteNeverSurvivesTheEndOfEditing) {
    struct Case {
        const char* how;
        void (*end)(void);
    } cases[] = {
        {"Enter", [] { key(ZEMUI_KEY_ENTER); }},
        {"a press outside its card", [] { click(100, 700); }},
        {"another tool", [] { tools_toggle(TOOL_RECT); }},
        {"another page", [] { pv.page = 1, move(500, 300); }},
    };
    for (const Case& c : cases) {
        SetUp();
        add(0, 100, 100, "kept");
        type("t");
        click(500, 300);
        ASSERT_EQ(g_nt_edit, 1) << c.how;
        c.end();
        EXPECT_EQ(g_nt_edit, -1) << c.how;
        EXPECT_EQ(g_nt_text, (std::vector<std::string>{"kept"})) << c.how;
    }
}

TEST_F(Notes, MarkersHitNewestFirstAndCardsTakeTheirPresses) {
    add(0, 500, 300, "first");
    add(0, 510, 305, "second");
    EXPECT_EQ(nt_hit(505, 300), 1);  // both within 15 pixels: the newer one
    EXPECT_EQ(nt_hit(486, 300), 0);
    EXPECT_EQ(nt_hit(480, 300), -1);

    click(485, 300);  // selects the note; its card shows
    EXPECT_EQ(g_nt_sel, 0);
    EXPECT_EQ(g_sel, -1);
    move(485, 300);
    ASSERT_EQ(g_nt_show, 0);
    int body_x = g_nc_x + 20, body_y = g_nc_y + 55;
    click(body_x, body_y);  // a press on the card edits it
    EXPECT_EQ(g_nt_edit, 0);
    EXPECT_FALSE(g_mq);  // and starts no marquee
    key(ZEMUI_KEY_ENTER);
    move(485, 300);
    click(nq_trash_x() + 5, nq_btn_y() + 5);
    EXPECT_EQ(g_nt_text, (std::vector<std::string>{"second"}));
    EXPECT_EQ(g_nt_sel, -1);
}

TEST_F(Notes, CardOpensLeftOfItsMarkerNearTheRightEdge) {
    struct Case {
        int x, y, card_x, card_y;
    } cases[] = {
        {500, 300, 522, 276},  // right of the marker, 24 above it
        {990, 300, 688, 276},  // would pass the right edge: left of the marker
        {500, 2, 522, 4},      // kept 4 inside the top
        {500, 799, 522, 711},  // kept 4 inside the bottom (one line: 85 high)
        {-500, 300, 4, 276},   // a marker far left still leaves the card inside
    };
    for (const Case& c : cases) {
        int i = add(0, c.x, c.y, "short");
        nc_layout(i, AX, AY, AW, AH);
        EXPECT_EQ(g_nc_x, c.card_x) << c.x << "," << c.y;
        EXPECT_EQ(g_nc_y, c.card_y) << c.x << "," << c.y;
    }
    add(0, 100, 100, std::string(240, 'w').c_str());  // 1440 pixels of text in 250-pixel lines
    nc_layout((int)g_nt_page.size() - 1, AX, AY, AW, AH);
    EXPECT_EQ(g_nc_h, 6 * 19 + 66);
}

TEST_F(Notes, DeleteKeyAndMarqueeReachNotes) {
    add(0, 200, 200, "a");
    add(0, 600, 600, "b");
    meas_add_rect(0, K(300), K(300), K(400), K(400), 0);
    run(In{150, 150, ZEMUI_BTN_LEFT, ZEMUI_BTN_LEFT});  // a marquee around the first note only
    run(In{250, 250, 0, ZEMUI_BTN_LEFT});
    run(In{250, 250});
    EXPECT_EQ(g_nt_sel, 0);
    EXPECT_TRUE(g_mn.empty());
    key(ZEMUI_KEY_DELETE);
    EXPECT_EQ(g_nt_text, (std::vector<std::string>{"b"}));
    EXPECT_EQ(g_rc_page.size(), 1u);

    click(350, 350);  // a rectangle selected; a note selected before does not steal the delete
    g_nt_sel = 0;
    type("r");
    click(700, 100);
    click(800, 200);
    EXPECT_EQ(g_sel, 1);
    EXPECT_EQ(g_nt_sel, -1);
}

TEST_F(Notes, SearchFieldTakesTheKeyboardByPressOrCtrlF) {
    add(0, 100, 100, "wall north");
    add(1, 100, 100, "Back DOOR frame");
    add(0, 200, 100, "window");
    g_pg_focus = 1;  // the page field had the keyboard
    In find;
    find.find = 1;
    run(find);
    EXPECT_TRUE(g_ns_focus);
    EXPECT_FALSE(cvui_page_field_focused());
    for (const char* c : {"W", "A", "L", "L"}) type(c);
    EXPECT_TRUE(pv.keyboard_taken);
    EXPECT_EQ(g_core.tool, TOOL_SELECT);  // each "L" went to the query, not to the Multiline tool
    EXPECT_EQ(g_ns_buf, "WALL");
    move(500, 300);
    EXPECT_EQ(g_ns_hits, (std::vector<int>{0}));
    EXPECT_EQ(g_ns_tags, (std::vector<std::string>{"p1"}));
    key(ZEMUI_KEY_ENTER);
    EXPECT_FALSE(g_ns_focus);

    paint_reset();
    tools_draw(AX, AY, AW, AH);
    EXPECT_FALSE(drew("Ctrl F"));  // a query shows its clear cross instead of the key hint
    click(PX + 250, 62);           // the clear cross
    EXPECT_EQ(g_ns_buf, "");
    EXPECT_TRUE(g_ns_focus);
    type("zzz");
    click(500, 700);  // a press outside the panel takes the keyboard back
    EXPECT_FALSE(g_ns_focus);
    paint_reset();
    tools_draw(AX, AY, AW, AH);
    EXPECT_TRUE(drew("No matching notes"));
    click(PX + 100, 70);
    key(ZEMUI_KEY_BACKSPACE);
    key(ZEMUI_KEY_BACKSPACE);
    key(ZEMUI_KEY_BACKSPACE);
    move(500, 300);
    EXPECT_EQ(g_ns_hits.size(), 3u);  // an empty query lists every note with text
    paint_reset();
    tools_draw(AX, AY, AW, AH);
    EXPECT_TRUE(drew("Ctrl F"));
}

TEST_F(Notes, PanelRowsJumpToNotesAndPages) {
    add(0, 100, 100, "here");
    add(2, 300, 400, "there");
    move(500, 300);
    ASSERT_EQ(g_nq_y, (std::vector<int>{0, 67 + 8}));  // one line: 18 + 49 high, 8 apart
    g_sel = 0;
    click(PX + 100, 98 + 75 + 10);  // the second row: its page is built, so the jump lands at once
    EXPECT_EQ(pv.page, 2);
    EXPECT_EQ(g_nt_sel, 1);
    EXPECT_EQ(g_sel, -1);
    EXPECT_NEAR(page_to_sx(K(300)), AX + AW / 2, 1);  // both directions truncate
    EXPECT_NEAR(page_to_sy(K(400)), AY + AH / 2, 1);

    g_fake.prebuildResult = 1;  // page 0 still building: the jump waits for it
    click(PX + 100, 98 + 10);
    EXPECT_EQ(pv.pending_page, 0);
    g_fake.prebuildResult = 0;
    PdfView_poll_pending(&pv);
    ASSERT_EQ(pv.page, 0);
    move(500, 300);
    EXPECT_NEAR(page_to_sx(K(100)), AX + AW / 2, 1);

    click(PX + 200, 20);  // the Pages tab
    EXPECT_EQ(g_nq_tab, 1);
    click(PX + 100, 98 + 36 + 10);
    EXPECT_EQ(pv.page, 1);
    click(PX + 100, 98 + 36 * 2 + 33);  // between rows: nothing
    EXPECT_EQ(pv.page, 1);
}

TEST_F(Notes, ListScrollsByTheWheelWithinItsContent) {
    for (int i = 0; i < 20; i++) add(0, 100 + i, 100, "row");
    move(500, 300);
    int content = 20 * 67 + 19 * 8, max = content - AH + 139;
    ASSERT_EQ(nq_list_max(AH), max);
    In wheel;
    wheel.mx = PX + 100, wheel.my = 300, wheel.wheel = -3;  // towards the user: down the list
    run(wheel);
    EXPECT_EQ(g_nq_scroll, 120);
    wheel.wheel = -100;
    run(wheel);
    EXPECT_EQ(g_nq_scroll, max);
    wheel.wheel = 1;
    run(wheel);
    EXPECT_EQ(g_nq_scroll, max - 40);
    EXPECT_EQ(nq_row_at(100, 98 + 10, AH), (max - 40 + 10) / 75);
    g_ns_buf = "nothing matches";  // the list shrinks: the scroll follows it
    g_ns_qver++;
    move(500, 300);
    EXPECT_EQ(g_nq_scroll, 0);
}

TEST_F(Notes, MarkerShowsItsStoreNumberAndTheCardItsOrdinalOnThePage) {
    pv.page_count = 5;  // the panel's tab counts ("4" notes, "5" pages) are other numbers
    add(0, 100, 100, "one");
    add(0, 200, 100, "one more");
    add(1, 500, 300, "two");
    add(0, 300, 100, "one again");
    pv.page = 1;
    click(500, 300);
    ASSERT_EQ(g_nt_sel, 2);
    paint_reset();
    tools_draw(AX, AY, AW, AH);
    EXPECT_TRUE(drew("3"));  // the marker: store index + 1
    EXPECT_TRUE(drew("1"));  // the card's badge: the first note of this page
}

}  // namespace
