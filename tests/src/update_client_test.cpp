// The update client over stand-ins for the platform: the updater's state line and notes are files
// in a fresh data folder, the updater's starts are recorded, time is given to each frame, and the
// chip and card are read back from the recorded drawing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "app.h"
#include "bugreport_ui.h"
#include "disk.h"
#include "pageview_fake_client.h"
#include "paint_recorder.h"
#include "palette.h"
#include "spawn_recorder.h"
#include "update_client.h"
#include "zemui.h"

namespace {

const int64_t S = 1000000;  // one second in microseconds
const int64_t T0 = 5 * S;   // the first frame's time

std::string helper_path(void) { return disk_join_path(g_spawn.exe_dir, "vemora-update"); }
void install_helper(void) { disk_write_file(helper_path().c_str(), "#!/bin/sh\n"); }
void write_state(const std::string& line) { spawn_write_data("update/state", line); }

// One frame with the pointer at (mx, my) and, when press, the left button going down.
void frame(int64_t now, int mx = -1, int my = -1, int press = 0) {
    ui.mouse_x = mx, ui.mouse_y = my;
    ui.mouse_down = ui.mouse_pressed = press ? ZEMUI_BTN_LEFT : 0;
    g_fake.hidden = 0;
    upd_step(now);
}

// The chip's centre (laid out by the last frame).
int chip_cx(void) { return g_upd_x + g_upd_w / 2; }
const int CHIP_CY = 11 + 13;

struct UpdateClient : ::testing::Test {
    void SetUp() override {
        g_win_chrome = 1;  // the program's own window buttons, as on this platform
        paint_reset();
        spawn_reset();
        Context_apply_palette(&ui, 1, 0);
        g_fake = FakeClient();
        g_win_chrome = 1;
        g_upd_state = 0;
        g_upd_x = g_upd_w = 0;
        g_upd_ver = g_upd_msg = g_upd_notes = g_upd_helper = "";
        g_upd_resolved = g_upd_booted = g_upd_debug = g_upd_check_req = 0;
        g_upd_first_us = g_upd_until_us = g_upd_next_us = 0;
        g_upd_hover = 0;
        g_bf_open = 0;
        unsetenv("VEMORA_UPDATE_DEBUG");
        unsetenv("VEMORA_UPDATE_HOVER");
    }
    // Runs frames from T0 until the automatic check has started.
    void boot(void) {
        frame(T0);
        frame(T0 + 3 * S + 1);
    }
    std::vector<std::string> texts(void) {
        std::vector<std::string> out;
        for (const PaintCall& c : paint_calls('t')) out.push_back(c.text);
        return out;
    }
};

TEST_F(UpdateClient, StateLineFields) {
    struct Case {
        const char* text;
        int state;
        const char* ver;
        const char* msg;
    } cases[] = {
        {"available|1.2.3|Vemora 1.2.3 is available (you have 1.2.2)\n", 1, "1.2.3",
         "Vemora 1.2.3 is available (you have 1.2.2)"},
        {"downloading|1.2.3|\r\n", 2, "1.2.3", ""},
        {"ready", 3, "", ""},  // without "|" the whole line is the state
        {"error||couldn't reach the update server|again\nidle||\n", 4, "",
         "couldn't reach the update server|again"},
        {"checking||Checking for updates", 0, "", "Checking for updates"},
        {"uptodate|1.2.2|", 0, "1.2.2", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        std::string word, ver, msg;
        upd_parse_state(c.text, &word, &ver, &msg);
        EXPECT_EQ(upd_state_code(word), c.state) << c.text;
        EXPECT_EQ(ver, c.ver) << c.text;
        EXPECT_EQ(msg, c.msg) << c.text;
    }
}

TEST_F(UpdateClient, ChipLabelAndPlaceFollowTheState) {
    g_upd_ver = "1.4.0";
    struct Case {
        int state;
        const char* label;
    } cases[] = {{1, "Update to 1.4.0"},
                 {2, "Downloading\xE2\x80\xA6"},
                 {3, "Restart to update"},
                 {4, "Update failed - retry"}};
    for (const Case& c : cases) {
        g_upd_state = c.state;
        upd_layout(1280);
        int w = paint_text_w(c.label, 12, 1) + 40;
        EXPECT_EQ(g_upd_w, w) << c.label;
        EXPECT_EQ(g_upd_x, 1280 - 173 - 192 - w - 52) << c.label;
        g_paint.calls.clear();
        upd_draw();
        std::vector<std::string> t = texts();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0], c.label);
        std::vector<PaintCall> fills = paint_calls('r');
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills[0].x, g_upd_x);
        EXPECT_EQ(fills[0].y, 11);
        EXPECT_EQ(fills[0].h, 26);
        EXPECT_EQ(paint_calls('l').size(), 3u) << "the arrow";
    }
    // Without its own window buttons the program leaves no room for them.
    g_win_chrome = 0;
    upd_layout(1280);
    EXPECT_EQ(g_upd_x, 1280 - 173 - g_upd_w - 52);
}

TEST_F(UpdateClient, StartsTheAutomaticCheckAfterThreeSecondsWithTheDataFolder) {
    install_helper();
    write_state("available|2.0.1|Vemora 2.0.1 is available\n");
    spawn_write_data("update/notes", "V\t2.0.1\t2026-12-01\nI\tnew\t\tFaster pages\n");
    frame(T0);
    frame(T0 + 2 * S);
    EXPECT_TRUE(g_spawn.calls.empty());
    EXPECT_EQ(g_upd_state, 0) << "nothing is read before the check";
    frame(T0 + 3 * S + 1);
    ASSERT_EQ(spawn_lines(), std::vector<std::string>{helper_path() + " --detach check --auto"});
    EXPECT_EQ(g_spawn.calls[0].env_name, "VEMORA_DATA_DIR");
    EXPECT_EQ(g_spawn.calls[0].env_value, g_spawn.data_dir);
    EXPECT_EQ(g_upd_state, 1);
    EXPECT_EQ(g_upd_ver, "2.0.1");
    EXPECT_EQ(g_upd_msg, "Vemora 2.0.1 is available");
    EXPECT_EQ(g_upd_notes, "V\t2.0.1\t2026-12-01\nI\tnew\t\tFaster pages\n");
    frame(T0 + 10 * S);
    EXPECT_EQ(g_spawn.calls.size(), 1u) << "once a run";
}

TEST_F(UpdateClient, WithoutTheUpdaterNothingRunsAndNothingShows) {
    write_state("available|2.0.1|x\n");
    boot();
    frame(T0 + 10 * S);
    EXPECT_TRUE(g_spawn.calls.empty());
    EXPECT_EQ(g_upd_state, 0);
    g_upd_state = 1;  // even a shown chip starts nothing
    frame(T0 + 11 * S, 0, 0);
    frame(T0 + 12 * S, chip_cx(), CHIP_CY, 1);
    EXPECT_TRUE(g_spawn.calls.empty());
}

TEST_F(UpdateClient, WatchingReadsEveryTwoSecondsUntilTheCheckEnds) {
    install_helper();
    write_state("checking||Checking for updates\n");
    boot();
    int64_t t = T0 + 3 * S + 1;
    EXPECT_EQ(g_upd_until_us, t + 40 * S);
    write_state("available|2.0.1|x\n");
    frame(t + 1 * S);
    EXPECT_EQ(g_upd_state, 0) << "the next read is 2 s after the last";
    frame(t + 2 * S);
    EXPECT_EQ(g_upd_state, 1);
    EXPECT_EQ(g_upd_until_us, 0) << "an answer ends the watch";
    write_state("error||x\n");
    frame(t + 6 * S);
    EXPECT_EQ(g_upd_state, 1) << "not watching: the file is not read";
}

TEST_F(UpdateClient, UpdatedAtStartUpIsAcknowledgedOnceAndShowsNothing) {
    install_helper();
    write_state("updated|2.0.1|Vemora was updated to 2.0.1\n");
    boot();
    EXPECT_EQ(spawn_lines(), (std::vector<std::string>{helper_path() + " --detach ack",
                                                       helper_path() + " --detach check --auto"}));
    EXPECT_EQ(g_upd_state, 0);
    // The check re-arms the watch; the acknowledgement has not landed yet at the next read.
    g_upd_until_us = T0 + 60 * S;
    frame(T0 + 8 * S);
    EXPECT_EQ(g_spawn.calls.size(), 2u);
    EXPECT_EQ(g_upd_state, 0);
}

TEST_F(UpdateClient, ClickingTheChipStartsTheNextStep) {
    struct Case {
        int state;
        std::vector<std::string> commands;
        int shown;
        int64_t watch;
        int closes;
    } cases[] = {
        {4, {"ack", "check"}, 0, 40 * S, 0},
        {1, {"download"}, 2, 1800 * S, 0},
        {3, {"apply 4711"}, 3, 0, 1},
        {2, {}, 2, 0, 0},  // downloading: clicks do nothing
    };
    for (const Case& c : cases) {
        SetUp();
        install_helper();
        boot();
        g_spawn.calls.clear();
        g_upd_state = c.state;
        g_upd_ver = "2.0.1";
        g_upd_until_us = 0;
        int64_t t = T0 + 20 * S;
        frame(t, 0, 0);  // lays the chip out
        frame(t, chip_cx(), CHIP_CY, 1);
        std::vector<std::string> want;
        for (const std::string& cmd : c.commands) want.push_back(helper_path() + " --detach " + cmd);
        EXPECT_EQ(spawn_lines(), want) << c.state;
        EXPECT_EQ(g_upd_state, c.shown) << c.state;
        EXPECT_EQ(g_upd_until_us, c.watch ? t + c.watch : 0) << c.state;
        EXPECT_EQ(g_fake.windowCloses, c.closes) << c.state;
    }
}

TEST_F(UpdateClient, TheChipTakesThePointerFromEverythingBelow) {
    g_upd_state = 2;
    frame(T0, 0, 0);
    frame(T0, chip_cx(), CHIP_CY, 1);
    EXPECT_EQ(g_upd_hover, 1);
    EXPECT_EQ(g_fake.hidden, ZEMUI_HIDE_POINTER);
    EXPECT_EQ(ui.mouse_x, -10000);
    EXPECT_EQ(ui.mouse_pressed, 0);
    // Beside the chip the pointer stays where it is.
    frame(T0, g_upd_x - 1, CHIP_CY, 1);
    EXPECT_EQ(g_upd_hover, 0);
    EXPECT_EQ(g_fake.hidden, 0);
    EXPECT_EQ(ui.mouse_pressed, ZEMUI_BTN_LEFT);
    // An open bug form owns the pointer: the chip neither hovers nor hides anything.
    g_bf_open = 1;
    frame(T0, chip_cx(), CHIP_CY, 1);
    EXPECT_EQ(g_upd_hover, 0);
    EXPECT_EQ(g_fake.hidden, 0);
}

TEST_F(UpdateClient, HoveredWhileDownloadingShowsTheCardWithoutTheHandCursor) {
    g_upd_state = 2;
    g_upd_notes = "V\t2.0.1\t\nI\tfix\tNotes\tSearch finds closed documents\n";
    frame(T0, 0, 0);
    frame(T0, chip_cx(), CHIP_CY);
    upd_draw();
    std::vector<std::string> t = texts();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[1], "What's new");
    // The chip keeps its resting fill: it cannot be clicked now.
    EXPECT_EQ(paint_calls('r')[0].alpha, 46);
}

TEST_F(UpdateClient, CardBodyFromTheNotes) {
    pal_font(13, PAL_REGULAR);
    int lh = pal_th();
    pal_font_reset();
    std::string notes =
        "V\t2.0.1\t2026-12-01\n"
        "I\tnew\tTakeoff\tExport keeps the page order\n"
        "X\tignored\n"
        "\n"
        "V\t2.0.0\t\n"
        "I\tfix\t\tShort\n";
    g_paint.calls.clear();
    int h = upd_card_body(notes, 100, 200, 1);
    pal_font_reset();
    // V, I (one line), then 6 before the second V, V, I.
    EXPECT_EQ(h, (lh + 6) + (20 + 2) + 6 + (lh + 6) + (20 + 2));
    std::vector<std::string> t = texts();
    std::vector<std::string> want = {"V2.0.1  \xC2\xB7 2026-12-01",
                                     "new",
                                     "Takeoff - Export keeps the page order",
                                     "V2.0.0",
                                     "fix",
                                     "Short"};
    EXPECT_EQ(t, want);
    // The item text starts 20 right of the kind's width; the kind chip is 12 wider than its text.
    std::vector<PaintCall> chips = paint_calls('r');
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0].w, paint_text_w("new", 11, 1) + 12);
    EXPECT_EQ(paint_calls('t')[2].x, 100 + paint_text_w("new", 11, 1) + 20);
    // Nothing to show: no body, and no card under a hovered chip.
    EXPECT_EQ(upd_card_body("X\ty\n\nnot a line\n", 0, 0, 0), 0);
    pal_font_reset();
}

TEST_F(UpdateClient, LongItemsWrapIntoTheCardsWidth) {
    std::string text(30, 'a');
    text += " " + std::string(30, 'b') + " " + std::string(30, 'c');
    g_paint.calls.clear();
    upd_card_body("I\tfix\t\t" + text + "\n", 0, 0, 1);
    pal_font_reset();
    int kw = paint_text_w("fix", 11, 1);
    std::vector<PaintCall> t = paint_calls('t');
    ASSERT_EQ(t.size(), 4u) << "the kind, then three lines of 30 characters";
    for (size_t i = 1; i < t.size(); i++) EXPECT_LE(paint_text_w(t[i].text.c_str(), 13, 0), 332 - kw);
}

TEST_F(UpdateClient, CardPlacement) {
    struct Case {
        int view_w, chip_x, chip_w;
        int x;
    } cases[] = {
        {1280, 700, 140, 840 - 380},  // ends at the chip's right edge
        {500, 400, 140, 500 - 388},   // the chip reaches past the view: 8 from the right
        {300, 100, 140, 8},           // never left of 8
        {1280, 100, 140, 8},
    };
    for (const Case& c : cases) {
        g_upd_x = c.chip_x, g_upd_w = c.chip_w;
        int x, y, w, h;
        upd_card_rect(c.view_w, 800, 100, 19, &x, &y, &w, &h);
        EXPECT_EQ(x, c.x) << c.view_w << " " << c.chip_x;
        EXPECT_EQ(y, 52);
        EXPECT_EQ(w, 380);
        EXPECT_EQ(h, 100 + 19 + 38);
    }
    int x, y, w, h;
    upd_card_rect(1280, 200, 500, 19, &x, &y, &w, &h);
    EXPECT_EQ(h, 200 - 52 - 8) << "cut at the window's bottom";
}

TEST_F(UpdateClient, PretendedStateShowsWithoutUpdaterActivity) {
    install_helper();
    write_state("error||x\n");
    setenv("VEMORA_UPDATE_DEBUG", "ready", 1);
    boot();
    frame(T0 + 10 * S, 0, 0);
    EXPECT_EQ(g_upd_state, 3);
    EXPECT_EQ(upd_label(g_upd_state), "Restart to update");
    frame(T0 + 11 * S, chip_cx(), CHIP_CY, 1);
    EXPECT_TRUE(g_spawn.calls.empty());
    EXPECT_EQ(g_fake.windowCloses, 0);
    unsetenv("VEMORA_UPDATE_DEBUG");
}

TEST_F(UpdateClient, ForcedHoverShowsTheCardButTakesNoClicks) {
    install_helper();
    setenv("VEMORA_UPDATE_HOVER", "1", 1);
    g_upd_state = 1;
    frame(T0, 0, 0, 1);
    EXPECT_EQ(g_upd_hover, 1);
    EXPECT_TRUE(g_spawn.calls.empty());
    EXPECT_EQ(g_fake.hidden, 0);
    unsetenv("VEMORA_UPDATE_HOVER");
}

}  // namespace
