// The settings file: keys read at line starts only, flags, recents, the written text and the
// debounced save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "disk.h"
#include "home.h"
#include "settings.h"
#include "tutorial.h"
#include "zemui.h"

// Each text goes through two readers: persist_parse_text fills a Settings, while
// persist_parse_flags sets the globals g_tut_seen and g_hm_list. Where no usable value is found,
// the cases expect dark to be 1 and the other numbers 0.
TEST(Settings, KeysAreReadAtLineStartsOnly) {
    struct Case {
        const char* what;
        const char* text;
        int ok, dark, w, h, tut, list;
    } cases[] = {
        {"empty", "", 0, 1, 0, 0, 0, 0},
        {"all keys", "dark=0\nwin_x=-5\nwin_y=7\nwin_w=1400\nwin_h=900\ntutorial=1\nhome_list=1\n", 1, 0,
         1400, 900, 1, 1},
        {"keys inside a recent path are not keys", "recent=/plans/win_w=99/tutorial=1/home_list=1.pdf\n", 0,
         1, 0, 0, 0, 0},
        {"a value without digits is absent", "win_w=wide\nwin_h=-\n", 0, 1, 0, 0, 0, 0},
        {"tutorial=2 is not seen", "tutorial=2\n", 0, 1, 0, 0, 0, 0},
        {"first occurrence wins", "win_w=800\nwin_w=900\n", 1, 1, 800, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags outlive a case: without this, the 1s left by "all keys" could show up in the
        // later cases that expect 0.
        g_tut_seen = g_hm_list = 0;
        Settings s;
        persist_parse_text(&s, c.text);
        persist_parse_flags(c.text);
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_EQ(s.dark, c.dark);
        EXPECT_EQ(s.win_w, c.w);
        EXPECT_EQ(s.win_h, c.h);
        EXPECT_EQ(g_tut_seen, c.tut);
        EXPECT_EQ(g_hm_list, c.list);
    }
    g_tut_seen = g_hm_list = 0;
}

TEST(Settings, RecentsAndTheWrittenText) {
    std::string text;
    // Two more entries than the list holds: 0 to 11 are kept, 12 and 13 are dropped.
    for (int i = 0; i < 14; i++) text += "recent=/d/" + std::to_string(i) + ".pdf\n";
    text = "recent=\n" + text;  // nothing after the key: ignored
    persist_parse_recent(text);
    ASSERT_EQ(g_recent.size(), 12u);
    EXPECT_EQ(g_recent[0], "/d/0.pdf");
    recent_add("/d/5.pdf");  // moves to the front, no duplicate
    EXPECT_EQ(g_recent[0], "/d/5.pdf");
    EXPECT_EQ(g_recent.size(), 12u);
    // The list was 5, 0 to 4, 6 to 11; with the new path in front, 11 falls off and 10 becomes the
    // last.
    recent_add("/d/new.pdf");  // a thirteenth drops the oldest
    EXPECT_EQ(g_recent.size(), 12u);
    EXPECT_EQ(g_recent[11], "/d/10.pdf");
    recent_remove("/d/5.pdf");
    EXPECT_EQ(g_recent.size(), 11u);
    g_tut_seen = 1;
    g_recent = {"/a.pdf"};
    // The arguments cover only the theme and the window; the tutorial and recent lines come from
    // the globals set above.
    Settings s = persist_make(1, 10, -20, 1280, 800);
    EXPECT_EQ(persist_format(&s),
              "dark=1\nwin_x=10\nwin_y=-20\nwin_w=1280\nwin_h=800\ntutorial=1\nrecent=/a.pdf\n");
    g_tut_seen = 0;
    g_recent.clear();
}

TEST(Settings, DebouncedSaveWaitsForTheTextToStopChanging) {
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/vemora_settings_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    setenv("ZEMUI_STATE_DIR", dir, 1);
    std::string path = persist_settings_path();
    // The last argument is the time in microseconds.
    persist_maybe_save(1, 0, 0, 0, 0, 0);           // minimised: nothing, not even a snapshot
    persist_maybe_save(1, 0, 0, 800, 600, 0);       // first call: the snapshot
    persist_maybe_save(1, 5, 0, 800, 600, 100000);  // a drag moves the window
    persist_maybe_save(1, 9, 0, 800, 600, 500000);
    // The move from 5 to 9 restarted the wait at 500000, so 700000 has passed; counted from the
    // first change it would be 1100000, and the file would already exist.
    persist_maybe_save(1, 9, 0, 800, 600, 1200000);  // 0.7 s after the last change
    EXPECT_EQ(disk_read_file(path.c_str()), "");
    persist_maybe_save(1, 9, 0, 800, 600, 1300000);  // 0.8 s
    Settings s;
    persist_parse_text(&s, disk_read_file(path.c_str()));
    EXPECT_EQ(s.win_x, 9);
    EXPECT_EQ(s.win_w, 800);
    unsetenv("ZEMUI_STATE_DIR");
}
