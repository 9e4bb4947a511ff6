// The home screen over stand-ins for the platform: each frame builds the screen inside the root
// window as the program does, from a recents list whose documents are files in a temporary folder,
// with the input set on the UI context. What it drew is read back from the toolkit's command list
// (texts, images); clicks open documents through the stand-in page client.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app.h"
#include "disk.h"
#include "home.h"
#include "hud.h"
#include "pageview.h"
#include "pageview_fake_client.h"
#include "paint_recorder.h"
#include "settings.h"
#include "shapes_file.h"
#include "zemui.h"
#include "zemui_pdf.h"
#include "zemui_scratch.h"

static std::string g_data;  // the data directory (ZEMUI_STATE_DIR, which the stand-in reads)

namespace {

const Lid ROOT = (Lid)0x7700000000ull;

struct Drawn {
    std::vector<std::string> texts;
    std::vector<Rect> text_at;  // top-left of each text (w, h 0)
    std::vector<int> images;
    std::vector<Rect> image_at;
    int has(const std::string& t) const {
        int n = 0;
        for (const std::string& s : texts) n += s == t;
        return n;
    }
    Rect at(const std::string& t) const {
        for (size_t i = 0; i < texts.size(); i++)
            if (texts[i] == t) return text_at[i];
        return Rect{-1, -1, 0, 0};
    }
};

struct Home : ::testing::Test {
    std::string root;
    int W = 1280, H = 800;

    void SetUp() override {
        char tmpl[] = "/tmp/home_test_XXXXXX";
        root = mkdtemp(tmpl);
        g_data = root + "/data";
        mkdir(g_data.c_str(), 0700);
        setenv("ZEMUI_STATE_DIR", g_data.c_str(), 1);
        paint_reset();
        g_fake = FakeClient();
        Context_init(&ui);
        ui.style.size_y = 17;
        ui.text_width = [](const char* t) { return paint_text_w(t, 13, 0); };
        ui.text_height = [] { return 17; };
        PdfView_init(&pv);
        g_recent.clear();
        g_hm_list = 0;
        g_home_dirty = 1;
        g_home_confirm.clear();
        g_home_msg.clear();
        g_home_wait.clear();
        g_home_save = 0;
        g_home_frame = 0;
        g_home_seen_opens = 0;
        g_hs_buf[0] = 0;
        g_hs_str.clear();
        g_hs_focus = 0;
        g_ss_jump = 0;
    }
    void TearDown() override {
        unsetenv("ZEMUI_STATE_DIR");
        system(("rm -rf '" + root + "'").c_str());
    }

    std::string doc(const std::string& name) {
        std::string p = root + "/" + name;
        std::ofstream(p) << "%PDF-1.4\n";
        return p;
    }
    // A measurement file for the document, with the given lines after "path=".
    void meas(const std::string& path, const std::string& body) {
        std::string f = ss_file(path);
        disk_mkdir_p(disk_dirname(f).c_str());
        std::ofstream(f) << "path=" << path << "\n" << body;
    }
    void thumb(const std::string& path) {
        std::string png = home_thumb_path(path);
        disk_mkdir_p(disk_dirname(png).c_str());
        std::ofstream(png.substr(0, png.size() - 4) + ".ppm") << "P6\n1 1\n255\n...";
    }

    // One frame at the mouse position: the toolkit frame with the screen in its root window, then
    // the screen's housekeeping, as the program's frame runs them.
    Drawn frame(int mx = 5, int my = 5, int press = 0) {
        zemui_scratch_begin();
        hud_begin_frame();
        ui.mouse_x = mx, ui.mouse_y = my;
        ui.mouse_down = press ? MOUSE_LEFT : 0;
        ui.mouse_pressed = press ? MOUSE_LEFT : 0;
        Context_begin_frame(&ui);
        Context_apply_palette(&ui, 1, 0);
        Context_set_container_rect(&ui, ROOT, Rect{0, 0, W, H});
        if (Context_begin_window_ex(&ui, "Root", Rect{0, 0, W, H},
                                    OPT_NO_TITLE | OPT_NO_RESIZE | OPT_NO_FRAME, ROOT)) {
            build_home(W, H);
            Context_end_window(&ui);
        }
        Context_end_frame(&ui);
        Drawn d;
        for (int i = Context_next_command(&ui, 0); i >= 0; i = Context_next_command(&ui, i + 1)) {
            const Command* c = Context_get_command(&ui, i);
            if (c->type == CMD_TEXT) {
                d.texts.push_back(c->text);
                d.text_at.push_back(Rect{c->px, c->py, 0, 0});
            }
            if (c->type == CMD_IMAGE) {
                d.images.push_back(c->value);
                d.image_at.push_back(Rect{c->x, c->y, c->w, c->h});
            }
        }
        zemui_scratch_end();
        last_sync = home_sync();
        syncs += last_sync;
        g_fake.typed.clear();
        g_fake.keys = 0;
        return d;
    }
    int last_sync = 0, syncs = 0;
    // Rest the mouse on the point, press and release there.
    Drawn click(int x, int y) {
        frame(x, y);
        frame(x, y, 1);
        return frame(x, y);
    }
    Drawn type(const char* text, unsigned keys = 0) {
        g_fake.typed = text;
        g_fake.keys = keys;
        return frame();
    }
    Rect card(int i) {  // the cell of entry i, 226 high
        Rect r = hm_cell(i + 1);
        r.h = 226;
        return r;
    }
};

// [SECTION] Layout -------------------------------------------------------------------------------

TEST_F(Home, LayoutFollowsTheWindowWidth) {
    frame();
    struct Case {
        int w;
        int cols, card_w, search_w, grid_w;
    } cases[] = {
        {1000, 2, 250, 380, 516},  // (1000 - 468) / 256 = 2, (532 - 32) / 2 = 250
        {1280, 3, 254, 380, 796},  // three columns fill the grid
        {1600, 3, 278, 380, 868},  // the width is held at 1352
        {600, 1, 200, 329, 200},   // the grid keeps 684 wide; the field takes what is left - 16
        {432, 1, 200, 161, 200},   // the least width
    };
    for (const Case& c : cases) {
        hm_layout(c.w, 800);
        EXPECT_EQ(g_hml.cols, c.cols) << c.w;
        EXPECT_EQ(g_hml.card_w, c.card_w) << c.w;
        EXPECT_EQ(g_hml.sw, c.search_w) << c.w;
        EXPECT_EQ(g_hml.gw, c.grid_w) << c.w;
        // The button is right-aligned to the content, the field 16 to its left.
        EXPECT_EQ(g_hml.bx + g_hml.bw, g_hml.cx + g_hml.cw) << c.w;
        EXPECT_EQ(g_hml.sx + g_hml.sw + 16, g_hml.bx) << c.w;
    }
}

// [SECTION] Recents ------------------------------------------------------------------------------

TEST_F(Home, RecentsShowAsCardsWithThumbnailsAndSummaries) {
    std::string a = doc("A-101 plan.pdf"), b = doc("S-200 steel.pdf");
    g_recent = {a, b};
    thumb(a);
    meas(a, "scale=55555\nunit=0\nrc=0,1,1,5,5\nln=0,1,1,9,9\nnt=0,5,5,Check the door\n");
    Drawn d = frame();
    EXPECT_EQ(d.has("2 files"), 1);
    EXPECT_EQ(d.has("A-101 plan.pdf"), 2);  // its card, and its note in the latest notes
    EXPECT_EQ(d.has("S-200 steel.pdf"), 1);
    EXPECT_EQ(d.has("2 measurements  \xC2\xB7  1 note"), 1);
    EXPECT_EQ(d.has("1/4 in = 1 ft"), 1);  // the scale chip of the measured drawing
    EXPECT_EQ(d.has("No scale"), 1);       // the other has no measurement file
    // Its summary is the folder's name instead.
    EXPECT_EQ(d.has(disk_basename(root)), 1);
    // The cached thumbnail is drawn in the first card, fitted into its box keeping the aspect.
    ASSERT_EQ(d.images.size(), 1u);
    Rect c = card(0), box{c.x + 15, c.y + 15, c.w - 30, 136};
    Rect im = d.image_at[0];
    EXPECT_EQ(im.h, 136);
    EXPECT_EQ(im.w, 362 * 136 / 512);
    EXPECT_EQ(im.x, box.x + (box.w - im.w) / 2);
    // The other shows the loading placeholder while the worker is asked for a preview.
    EXPECT_EQ(d.has("..."), 1);
    EXPECT_EQ(g_fake.thumbAsks, (std::vector<std::string>{a, b}));
    // Labels sit in the cells of entries 0 and 1 (cell 0 is the drop cell).
    EXPECT_EQ(d.at("A-101 plan.pdf").x, card(0).x + 15);
    EXPECT_EQ(d.at("S-200 steel.pdf").x, card(1).x + 15);
    EXPECT_EQ(d.at("S-200 steel.pdf").y, card(1).y + 177);
}

TEST_F(Home, RecentsShowAsAListWithTheSwitch) {
    std::string a = doc("one.pdf"), b = doc("two.pdf");
    g_recent = {a, b};
    frame();
    // "List" is the second segment of the switch.
    Drawn d = click(g_hml.seg_x + 4 + 56 + 28, g_hml.seg_y + 15);
    EXPECT_EQ(g_hm_list, 1);
    d = frame();
    for (int i = 0; i < 2; i++) {
        Rect at = d.at(i ? "two.pdf" : "one.pdf");
        EXPECT_EQ(at.x, g_hml.gx + 88);
        int row_y = g_hml.gy + 64 + 64 * i;
        EXPECT_GT(at.y, row_y);
        EXPECT_LT(at.y, row_y + 28);
    }
    EXPECT_EQ(d.has("Open a PDF"), 1);  // the drop row
    EXPECT_EQ(g_hml.label_w, g_hml.u - 742);
    click(g_hml.seg_x + 4 + 28, g_hml.seg_y + 15);
    EXPECT_EQ(g_hm_list, 0);
}

TEST_F(Home, OnlyCardsAboveTheWindowBottomAreDrawnAndRegistered) {
    for (int i = 0; i < 12; i++) g_recent.push_back(doc("sheet" + std::to_string(i) + ".pdf"));
    hud_set_inspect(1);
    Drawn d = frame();
    EXPECT_EQ(d.has("12 files"), 1);
    std::vector<std::string> cards, others;
    for (int e = 0; e < g_e_n; e++) (g_e_kind[e] == "recent card" ? cards : others).push_back(g_e_label[e]);
    hud_set_inspect(0);
    // Three rows of three cells reach into the 800-point window, the first cell being the drop cell.
    std::vector<std::string> want;
    for (int i = 0; i < 8; i++) want.push_back("sheet" + std::to_string(i) + ".pdf");
    EXPECT_EQ(cards, want);
    EXPECT_LT(card(7).y, H);
    EXPECT_GE(card(8).y, H);
    EXPECT_EQ(others, (std::vector<std::string>{"", "Open PDF", "Open a PDF", "Latest notes"}));
}

TEST_F(Home, AMissingFileShowsAsSuchAndCannotBeOpened) {
    std::string gone = root + "/gone.pdf";
    g_recent = {gone};
    Drawn d = frame();
    EXPECT_EQ(d.has("File not found"), 1);
    EXPECT_TRUE(g_fake.thumbAsks.empty());  // no preview of a file that is not there
    Rect c = card(0);
    d = click(c.x + 40, c.y + 60);
    EXPECT_TRUE(g_fake.starts.empty());
    d = frame();
    EXPECT_EQ(d.has("\"gone.pdf\" was moved or deleted, so it can't be opened."), 1);
}

TEST_F(Home, ClickingACardOpensTheDrawingAndItJoinsTheRecentsFirst) {
    std::string a = doc("a.pdf"), b = doc("b.pdf");
    g_recent = {a, b};
    frame();
    Rect c = card(1);
    click(c.x + 40, c.y + 60);
    ASSERT_EQ(g_fake.starts, (std::vector<std::string>{b}));
    // The page view finishes the open; the next frame's housekeeping records it.
    PdfView_poll_open(&pv, PdfArea{288, 48, 704, 752});
    frame();
    EXPECT_EQ(last_sync, 1);  // the settings are written at once
    EXPECT_EQ(g_recent, (std::vector<std::string>{b, a}));
    EXPECT_EQ(g_fake.thumbAsks.back(), b);  // a fresh preview for its card
    EXPECT_TRUE(g_home_msg.empty());
}

TEST_F(Home, ADocumentThatFailsToOpenLeavesAMessage) {
    std::string bad = doc("broken.pdf");
    g_recent = {bad};
    g_fake.openResult = 0;  // the client reads it but finds no pages
    frame();
    Rect c = card(0);
    click(c.x + 40, c.y + 60);
    PdfView_poll_open(&pv, PdfArea{288, 48, 704, 752});
    frame();
    Drawn d = frame();
    EXPECT_EQ(d.has("\"broken.pdf\" couldn't be opened. It may be damaged or not a PDF."), 1);
    EXPECT_EQ(g_recent, (std::vector<std::string>{bad}));
}

TEST_F(Home, RemovingTheOnlyRecentAsksFirstThenCountsZeroFiles) {
    std::string a = doc("only.pdf");
    g_recent = {a};
    frame();
    Rect c = card(0);
    frame(c.x + 40, c.y + 60);  // the card is hovered: its remove button shows
    click(c.x + c.w - 35 + 12, c.y + 11 + 12);
    EXPECT_EQ(g_home_confirm, a);
    EXPECT_EQ(g_recent.size(), 1u);  // nothing removed yet
    Drawn d = frame();
    EXPECT_EQ(d.has("\"only.pdf\" will be removed from recents. The file itself isn't deleted."), 1);
    // The buttons sit at the bar's right end: Cancel last, Remove before it.
    int bar_y = g_hml.gy - 16 - g_hml.bar_h, right = g_hml.gx + g_hml.gw;
    syncs = 0;
    click(right - 8 - 78 - 8 - 39, bar_y + g_hml.bar_h / 2);
    EXPECT_TRUE(g_recent.empty());
    EXPECT_EQ(syncs, 1);  // the settings are written at once
    d = frame();
    EXPECT_EQ(d.has("0 files"), 1);
    EXPECT_TRUE(g_home_confirm.empty());
    EXPECT_EQ(access(a.c_str(), F_OK), 0);  // the file itself stays
}

TEST_F(Home, CancelKeepsTheRecent) {
    std::string a = doc("keep.pdf");
    g_recent = {a};
    g_home_confirm = a;
    frame();
    int bar_y = g_hml.gy - 16 - g_hml.bar_h, right = g_hml.gx + g_hml.gw;
    click(right - 8 - 39, bar_y + g_hml.bar_h / 2);
    EXPECT_TRUE(g_home_confirm.empty());
    EXPECT_EQ(g_recent.size(), 1u);
}

// [SECTION] Search -------------------------------------------------------------------------------

TEST_F(Home, TheSearchFieldTakesPrintableTextUpToSixtyCharacters) {
    frame();
    click(g_hml.sx + 100, g_hml.sy + 20);
    ASSERT_TRUE(home_search_focused());
    type(std::string(59, 'a').c_str());
    type("bc");  // the 61st character is ignored
    EXPECT_EQ(g_hs_str, std::string(59, 'a') + "b");
    for (int i = 0; i < 4; i++) type("", ZEMUI_KEY_BACKSPACE);
    EXPECT_EQ(g_hs_str, std::string(56, 'a'));
    int qver = g_hs_qver;
    g_fake.clipboard = "do\x01or frame\nsecond line";
    g_fake.clipEdge = 3;  // paste: printable characters only, still at most 60
    frame();
    EXPECT_EQ(g_hs_str, std::string(56, 'a') + "door");
    EXPECT_EQ(g_hs_qver, qver + 1);  // a change, a new query
    type("", ZEMUI_KEY_ENTER);
    EXPECT_FALSE(home_search_focused());
    type("zz");  // no longer focused: nothing is taken
    EXPECT_EQ(g_hs_str.size(), 60u);
}

TEST_F(Home, PastingStopsAtTheLineBreakAndCtrlKFocuses) {
    frame();
    g_fake.cmdK = 1;
    frame();
    ASSERT_TRUE(home_search_focused());
    g_fake.clipboard = "north wall\r\nsouth wall";
    g_fake.clipEdge = 3;
    frame();
    EXPECT_EQ(g_hs_str, "north wall");
    frame(5, 5, 1);  // a press elsewhere takes the focus away
    EXPECT_FALSE(home_search_focused());
}

TEST_F(Home, SearchResultsReplaceTheLatestNotesAndOpenTheirNote) {
    std::string a = doc("a.pdf"), b = doc("b.pdf");
    meas(a, "nt=0,10,20,North wall crack\nnt=2,30,40,Door swing\n");
    meas(b, "nt=1,50,60,Window sill\n");
    Drawn d = frame();
    EXPECT_EQ(d.has("Latest notes"), 1);
    EXPECT_EQ(d.has("All projects"), 1);
    EXPECT_EQ(d.has("Door swing"), 1);
    EXPECT_EQ(d.has("Window sill"), 1);
    click(g_hml.sx + 100, g_hml.sy + 20);
    d = type("WALL");
    d = frame();
    EXPECT_EQ(d.has("Results"), 1);
    EXPECT_EQ(d.has("1 found"), 1);
    EXPECT_EQ(d.has("North wall crack"), 1);
    EXPECT_EQ(d.has("Door swing"), 0);
    EXPECT_EQ(d.has("\xC2\xB7 p1"), 1);
    // The first row starts 45 below the panel's top.
    Rect row{g_hml.px + 9, g_hml.py + 45, g_hml.pw - 18, 18 + 39};
    click(row.x + 100, row.y + 20);
    EXPECT_EQ(g_fake.starts, (std::vector<std::string>{a}));
    EXPECT_EQ(g_ss_jump, 1);
    EXPECT_EQ(g_ss_jump_page, 0);
    EXPECT_EQ(g_ss_jump_x, 10);
    EXPECT_EQ(g_ss_jump_y, 20);
    EXPECT_FALSE(home_search_focused());
    click(g_hml.sx + 100, g_hml.sy + 20);
    d = type("nothing like it");
    d = frame();
    EXPECT_EQ(d.has("No matching notes"), 1);
}

TEST_F(Home, EmptyStatesOfTheNotesPanel) {
    Drawn d = frame();
    EXPECT_EQ(d.has("No notes yet"), 1);
    EXPECT_EQ(d.has("Notes you add on a drawing show up here."), 1);
    EXPECT_EQ(d.has("0 files"), 1);
}

// [SECTION] Texts --------------------------------------------------------------------------------

TEST_F(Home, ScaleChipTexts) {
    struct Case {
        int scale, unit;
        const char* text;
    } cases[] = {
        {0, 0, "No scale"},           {-5, 3, "No scale"}, {55555, 0, "1/4 in = 1 ft"},  // 4000 * 1000 / 72
        {55557, 0, "1/4 in = 1 ft"},                                                     // + 2
        {55553, 0, "1/4 in = 1 ft"},                                                     // - 2
        {55558, 0, "1 in = 4.00 ft"},  // + 3: the scale written out
        {70555, 3, "1:200 (m)"},       // 200 * 25400 / 72
        {55555, 3, "1 in = 3.99 m"},   // an imperial value in metres matches no preset
        {13888, 1, "1 in = 0.99 in"},  // units without presets
    };
    for (const Case& c : cases)
        EXPECT_EQ(hm_scale_label(c.scale, c.unit), c.text) << c.scale << " " << c.unit;
}

TEST_F(Home, SummaryAndMessageTexts) {
    EXPECT_EQ(hm_meta_str(1, 1), "1 measurement  \xC2\xB7  1 note");
    EXPECT_EQ(hm_meta_str(0, 2), "0 measurements  \xC2\xB7  2 notes");
    EXPECT_EQ(home_msg("/x/y/plan.pdf", " was moved."), "\"plan.pdf\" was moved.");
}

TEST_F(Home, ShorteningAndWrapping) {
    // The stand-in's text is half a point per byte and point of size (13 bold: 7 per byte).
    EXPECT_EQ(home_fit_label("short.pdf", 200), "short.pdf");
    EXPECT_EQ(home_fit_label("a-very-long-name.pdf", 70), "a-very-...");  // 10 bytes, 70 wide
    EXPECT_EQ(home_fit_label("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9xx", 56),
              "\xC3\xA9\xC3\xA9...");  // whole characters
    EXPECT_EQ(home_fit_label("anything", 5), "...");
    std::string l1, l2;
    // 13 regular: 6.5 per byte, so 65 points hold 10 bytes.
    EXPECT_EQ(hm_wrap("door frame", 65, &l1, &l2), 1);
    EXPECT_EQ(l1, "door frame");
    EXPECT_EQ(hm_wrap("north wall crack at grid B", 65, &l1, &l2), 2);
    EXPECT_EQ(l1, "north wall");  // the line ends on a word's end
    EXPECT_EQ(l2, "crack a...");
    EXPECT_EQ(hm_wrap("west side of the hall", 65, &l1, &l2), 2);
    EXPECT_EQ(l1, "west side");  // back to the last space
    EXPECT_EQ(l2, "of the ...");
    EXPECT_EQ(hm_wrap("abcdefghijklmno", 65, &l1, &l2), 2);  // no space: the break is where it fits
    EXPECT_EQ(l1, "abcdefghij");
    EXPECT_EQ(l2, "klmno");
}

TEST_F(Home, ThumbnailNames) {
    setenv("ZEMUI_STATE_DIR", "/d", 1);
    EXPECT_EQ(home_thumb_path(""), "/d/thumbs/18652613.png");
    // Bytes from 128 up are taken as negative before the hash.
    uint32_t h = 2166136261u;
    for (unsigned char c : std::string("/p/\xC3\xA9.pdf"))
        h = (h ^ (uint32_t)(int32_t)(signed char)c) * 16777619u;
    EXPECT_EQ(home_thumb_path("/p/\xC3\xA9.pdf"), "/d/thumbs/" + std::to_string(h & 0x7FFFFFFF) + ".png");
    EXPECT_EQ(home_thumb_dir(), "/d/thumbs");
    EXPECT_EQ(hm_docs_dir(), "/d/docs");
}

}  // namespace
