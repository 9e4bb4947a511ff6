// The element registry: the per-frame cap, which entry the mouse is over, source texts, inspect
// mode and the presses it takes, and the overlay drawn with the painters.
#include <gtest/gtest.h>

#include "app.h"
#include "hud.h"
#include "paint_recorder.h"
#include "pageview.h"

namespace {

// Drives the element registry through simulated frames and checks what it stores, resolves and
// draws. The fixture clears the painter recording, sets up the shared ui context, turns inspect
// mode off and opens a frame, so a test starts with no live entries. Entries then arrive directly
// through hud_add, or through hud_mark and hud_collect while inspecting, and are read back by
// index from the parallel g_e_ lists. The input tests instead set the mouse and text fields of ui,
// call hud_input and look at what it left there.
struct Registry : ::testing::Test {
    void SetUp() override {
        paint_reset();
        Context_init(&ui);
        hud_init();
        hud_set_inspect(0);
        hud_begin_frame();
        pv.keyboard_taken = 0;
    }
    void TearDown() override { hud_set_inspect(0); }
    void add(const char* kind, int x, int y, int w, int h) {
        hud_add(kind, "", HUD_TAG_MAIN, 1 << 16, x, y, w, h, -1, -1, 0);
    }
};

TEST_F(Registry, CapPerFrameAndListsKeepTheirLength) {
    // Runs one step past the cap. Each box is one pixel wide at x = i, so the x that is probed
    // equals the entry index expected back.
    for (int i = 0; i <= HUD_MAX_ENTRIES; i++) add(i == HUD_MAX_ENTRIES ? "late" : "box", i, 0, 1, 1);
    EXPECT_EQ(g_e_n, HUD_MAX_ENTRIES);
    EXPECT_EQ(g_e_kind.back(), "box");
    EXPECT_EQ(hud_resolve(HUD_MAX_ENTRIES, 0), -1);  // the 513th was never registered
    EXPECT_EQ(hud_resolve(HUD_MAX_ENTRIES - 1, 0), HUD_MAX_ENTRIES - 1);

    hud_begin_frame();
    // The origin was covered by entry 0 a moment ago; a new frame with nothing added must miss
    // there.
    EXPECT_EQ(hud_resolve(0, 0), -1);
    add("again", 500, 500, 10, 10);
    EXPECT_EQ(g_e_n, 1);
    // The lists are overwritten in place rather than shrunk, so g_e_n, not size(), tells how many
    // entries are live.
    EXPECT_EQ((int)g_e_kind.size(), HUD_MAX_ENTRIES);
    EXPECT_EQ(g_e_kind[0], "again");
    EXPECT_EQ(hud_resolve(0, 0), -1);  // last frame's entries are not consulted
}

TEST_F(Registry, LaterEntryWinsAndEdges) {
    add("under", 0, 0, 100, 100);
    add("over", 50, 50, 100, 100);
    // A rectangle includes its left and top edges but excludes x + w and y + h: "over" spans 50 to
    // 149, so 149,149 hits and 150,149 misses. At 99,99 both match and the higher index wins.
    struct {
        int x, y, entry;
    } cases[] = {{75, 75, 1},   {10, 10, 0},    {0, 0, 0},   {99, 99, 1},   {100, 100, 1},
                 {149, 149, 1}, {150, 149, -1}, {49, 99, 0}, {100, 10, -1}, {-1, 0, -1}};
    for (auto& t : cases) EXPECT_EQ(hud_resolve(t.x, t.y), t.entry) << t.x << "," << t.y;
}

TEST_F(Registry, SourceTexts) {
    hud_register_file(hud_tag_home(), "src/home");
    hud_add("recent card", "plan.pdf", HUD_TAG_HOME, (170 << 16) | 10, 0, 0, 10, 10, -1, -1, 0);
    // The tag was never registered, so the file reads "?" while the line, 12, is still unpacked.
    hud_add("button", "", 0x12345678u, (12 << 16) | 3, 0, 0, 10, 10, -1, -1, 0);
    // With a "!" kind and a negative place the source reads as toolkit, even though the tag
    // belongs to a registered file.
    hud_add("!title", "", HUD_TAG_HUD, -1, 0, 0, 10, 10, 4, 1, 77);
    EXPECT_EQ(hud_src(0), "src/home:170");
    EXPECT_EQ(hud_src(1), "?:12");
    EXPECT_EQ(hud_src(2), HUD_SRC_TOOLKIT);
    // Three entries exist, so 3 is one past the end; an index outside the list on either side
    // yields "?" instead of reading it.
    EXPECT_EQ(hud_src(3), "?");
    EXPECT_EQ(hud_src(-1), "?");
    EXPECT_STREQ(hud_file(HUD_TAG_HUD), "src/hud");  // the registry registers itself
    EXPECT_STREQ(hud_file(0x12345678u), "?");
}

TEST_F(Registry, UidOfTheWritingPlace) {
    // The HUD_UID call must stay directly below this statement, because the expected value is this
    // line's number plus one.
    unsigned line = __LINE__ + 1;
    HudUid uid = HUD_UID(HUD_TAG_TOOLS);
    EXPECT_EQ((unsigned)(uid >> 32), HUD_TAG_TOOLS);
    EXPECT_EQ((unsigned)(uid >> 16) & 0xFFFFu, line);
    EXPECT_GT(uid & 0xFFFFu, 0u);
    EXPECT_NE(HUD_UID(HUD_TAG_TOOLS), HUD_UID(HUD_TAG_HOME));
}

TEST_F(Registry, MarkOnlyWhileInspecting) {
    HudUid uid = hud_uid_at(HUD_TAG_CHROME, 42, 7);
    hud_mark("button", "Open", 1, 2, 3, 4, uid);
    EXPECT_EQ(g_e_n, 0);
    hud_set_inspect(1);
    EXPECT_EQ(ui.automation, 1);
    hud_mark("button", "Open", 1, 2, 3, 4, uid);
    ASSERT_EQ(g_e_n, 1);
    // The 64-bit uid is stored as two halves: the tag in g_e_hi, the line and the low 16 bits in
    // g_e_lo.
    EXPECT_EQ(g_e_hi[0], HUD_TAG_CHROME);
    EXPECT_EQ(g_e_lo[0], (42 << 16) | 7);
    EXPECT_EQ(g_e_label[0], "Open");
    EXPECT_EQ(g_e_slot[0], -1);
    EXPECT_EQ(g_e_pslot[0], -1);
    EXPECT_EQ(g_e_seq[0], 0);
    hud_set_inspect(0);
    // Leaving inspect mode drops the entries at once, without waiting for the next
    // hud_begin_frame.
    EXPECT_EQ(g_e_n, 0);
    EXPECT_EQ(ui.automation, 0);
    EXPECT_EQ(g_hover, -1);
}

TEST_F(Registry, ToolkitNodesFollowTheProgramsEntriesInSlotOrder) {
    hud_set_inspect(1);
    Lid root = hud_uid_at(HUD_TAG_MAIN, 10, 3), button = hud_uid_at(HUD_TAG_CHROME, 20, 5);
    Lid flat = hud_uid_at(HUD_TAG_CHROME, 30, 5);
    Context_begin_frame(&ui);
    hud_mark("page", "", 0, 0, 5, 5, hud_uid_at(HUD_TAG_MAIN, 1, 1));
    ASSERT_TRUE(
        Context_begin_window_ex(&ui, "Root", Rect{0, 0, 300, 200}, OPT_NO_TITLE | OPT_NO_SCROLL, root));
    Context_layout_row(&ui, 1, 80, 20);
    Context_button_ex(&ui, "Open", 0, 0, button);
    Context_node_begin(&ui, flat);  // no area: never listed
    Context_end_window(&ui);
    Context_end_frame(&ui);
    // Toolkit nodes join the list only here, after the toolkit's frame has ended, which is why the
    // mark made earlier keeps index 0.
    hud_collect();
    ASSERT_EQ(g_e_n, 4);  // the mark, the window, its resize corner, the button
    EXPECT_EQ(g_e_kind[1], "container");
    EXPECT_EQ(g_e_kind[2], "!resize");
    EXPECT_EQ(g_e_lo[2], -3);
    EXPECT_EQ(hud_src(2), HUD_SRC_TOOLKIT);
    EXPECT_EQ(g_e_kind[3], "button");
    EXPECT_EQ(g_e_label[3], "Open");
    EXPECT_EQ(g_e_hi[3], HUD_TAG_CHROME);
    EXPECT_EQ(g_e_lo[3], (20 << 16) | 5);
    // Parents are linked by toolkit slot, not by entry index; the window itself has no parent and
    // holds -1.
    EXPECT_EQ(g_e_pslot[3], g_e_slot[1]);
    EXPECT_GT(g_e_seq[3], 0);
    EXPECT_EQ(g_e_pslot[1], -1);
}

// ---- input ---------------------------------------------------------------------------------------

void press(int x, int y) {
    ui.mouse_x = x, ui.mouse_y = y;
    ui.mouse_down = 1;
    ui.mouse_pressed = 1;
}

TEST_F(Registry, InspectModeTakesPresses) {
    press(400, 400);
    hud_input();
    EXPECT_EQ(ui.mouse_pressed, 1);
    EXPECT_EQ(ui.mouse_down, 1);
    EXPECT_EQ(hud_blocks_input(), 0);

    hud_set_inspect(1);
    hud_input();
    // Taking a press clears both button fields, so code that reads ui later in the frame sees no
    // click; hud_blocks_input reports that it happened.
    EXPECT_EQ(ui.mouse_pressed, 0);
    EXPECT_EQ(ui.mouse_down, 0);
    EXPECT_EQ(hud_blocks_input(), 1);

    // The flag is this frame's only.
    hud_set_inspect(0);
    // The earlier press was consumed, so a fresh one is needed to show that it now passes through.
    press(400, 400);
    hud_input();
    EXPECT_EQ(hud_blocks_input(), 0);
    EXPECT_EQ(ui.mouse_pressed, 1);
}

TEST_F(Registry, OverlayPanelTakesPressesOverIt) {
    // Inspect mode stays off here: the visible panel takes presses by itself, but only those over
    // it.
    g_paint.hud_visible = 1;
    press(g_paint.view_w - 40, TITLEBAR_H + 30);  // inside the panel under the title bar's right end
    hud_input();
    EXPECT_EQ(hud_blocks_input(), 1);
    EXPECT_EQ(ui.mouse_pressed, 0);
    press(40, 400);
    hud_input();
    EXPECT_EQ(hud_blocks_input(), 0);
    EXPECT_EQ(ui.mouse_pressed, 1);
}

TEST_F(Registry, TypedIToggles) {
    struct {
        // The toggle needs the text to be exactly "i", the keyboard to be free, and either the
        // overlay shown or inspect mode already on. So {0, 1, "i"} can still switch it off with
        // the overlay hidden, while "ii" and "I" change nothing.
        int shown, on;
        const char* typed;
        int taken, on_after;
    } cases[] = {
        {1, 0, "i", 0, 1}, {0, 1, "i", 0, 0},  {1, 1, "i", 0, 0}, {0, 0, "i", 0, 0},
        {1, 0, "i", 1, 0}, {1, 0, "ii", 0, 0}, {1, 0, "I", 0, 0}, {1, 0, "", 0, 0},
    };
    for (auto& t : cases) {
        hud_set_inspect(t.on);
        g_paint.hud_visible = t.shown;
        pv.keyboard_taken = t.taken;
        ui.input_text = t.typed;
        ui.mouse_x = ui.mouse_y = 400;
        hud_input();
        EXPECT_EQ(hud_inspecting(), t.on_after) << t.shown << t.on << "'" << t.typed << "'" << t.taken;
    }
}

// The overlay: the element under the mouse is outlined and described, in inspect mode only.
TEST_F(Registry, OverlayOutlinesTheElementUnderTheMouse) {
    g_paint.hud_visible = 1;
    hud_set_inspect(1);
    hud_mark("recent card", "plan.pdf", 300, 300, 120, 80, hud_uid_at(HUD_TAG_HOME, 170, 10));
    ui.mouse_x = 350, ui.mouse_y = 350;
    hud_frame_end();
    hud_draw();
    hud_finish();
    hud_overlay();
    EXPECT_EQ(g_hover, 0);
    std::vector<PaintCall> outlines = paint_calls('s');
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].x, 300);
    EXPECT_EQ(outlines[0].w, 120);
    bool described = false, version = false;
    for (const PaintCall& c : paint_calls('t')) {
        // Position and source line must appear in the same drawn text, while the version may be in
        // another, so the flags gather over all text calls.
        described |=
            c.text.find("300,300 120x80") != std::string::npos && c.text.find(":170") != std::string::npos;
        version |= c.text.find(APP_VERSION) != std::string::npos;
    }
    EXPECT_TRUE(described);
    EXPECT_TRUE(version);
    EXPECT_EQ(g_paint.font_size, 13);  // the overlay leaves the program's font selected

    // Empties the recording, so the checks below count only what is drawn after inspect mode ends.
    paint_reset();
    hud_set_inspect(0);
    hud_draw();
    hud_overlay();
    EXPECT_TRUE(paint_calls('s').empty());
    EXPECT_TRUE(paint_calls('t').empty());
}

}  // namespace
