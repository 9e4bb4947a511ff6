// The measurement file over the real platform's files and data directory: the file name, the
// written text byte for byte, the reading of damaged files, the undo history and the autosave
// decisions of the frame step (driven with an injected clock and button state), failed writes,
// a path that cannot be written and the note search across documents.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app.h"
#include "disk.h"
#include "measure.h"
#include "pageview.h"
#include "shapes_file.h"
#include "takeoff.h"
#include "tools.h"

namespace {

// Preset 4 ("1/4 in = 1 ft"): a 10 x 10 ft area (180 points) with a 2 x 2 ft cutout and a 10 ft
// line, as the program writes it.
const char* const EXAMPLE_PATH = "/plans/A-101 floor plan.pdf";
const char* const EXAMPLE =
    "path=/plans/A-101 floor plan.pdf\n"
    "scale=55555\n"
    "unit=0\n"
    "rc=0,72000,72000,252000,252000\n"
    "rc=0,144000,144000,180000,180000\n"
    "rn=1\n"
    "ln=0,72000,288000,252000,288000\n";

// Every kind of record: a cutout polygon, an open polyline with a negative coordinate, a note whose
// text holds commas.
const char* const EVERY_KIND =
    "path=/plans/A-101 floor plan.pdf\n"
    "scale=1388\n"
    "unit=3\n"
    "rc=1,5000,6000,1000,2000\n"
    "ln=2,0,0,72000,0\n"
    "pl=1,1,4,0,0,36000,0,36000,36000,0,36000\n"
    "pn=0\n"
    "pl=0,0,3,-5,7,100,200,300,400\n"
    "nt=2,1000,2000,Back DOOR frame, check the swing\n";

long long T(double seconds) { return (long long)(seconds * 1000000); }

long long now = T(100);  // the injected clock, never going back between tests

struct ShapesFile : ::testing::Test {
    std::string dir;

    void SetUp() override {
        char tmpl[] = "/tmp/shapes_file_test_XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("ZEMUI_STATE_DIR", (dir + "/data").c_str(), 1);
        PdfView_init(&pv);
        pv.opens = g_ss_opens;  // the counter only ever moves on
        tools_clear_shapes();
        g_core.tool = TOOL_SELECT;
        g_tb_hist_req = 0;
    }
    void TearDown() override {
        // No document: the next test's first switch must not write this one into its folder.
        pv.path.clear();
        pv.opens++;
        shapes_pre();
        step();
        std::string cmd = "chmod -R u+w '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // A document whose file exists (the note search asks for that); the step sees the switch.
    std::string open_doc(const std::string& name, int pages = 3) {
        std::string path = name[0] == '/' ? name : dir + "/" + name;
        if (path.find('\n') == std::string::npos) disk_write_file(path.c_str(), "%PDF-1.4\n");
        pv.path = path;
        pv.page_count = pages;
        pv.loaded = 1;
        pv.opens++;
        shapes_pre();
        tools_clear_shapes();
        step();
        return path;
    }
    void step(int held = 0, int hist_key = 0, int paused = 0, double dt = 0.016) {
        now += T(dt);
        SsFrame f{now, held, paused, hist_key, 0, 0, 800, 600};
        shapes_step(&f);
    }
    std::string file_of(const std::string& path) { return disk_read_file(ss_file(path).c_str()); }
};

int rects(void) { return (int)g_rc_page.size(); }

TEST_F(ShapesFile, TheFileIsNamedAfterTheSignedPathHash) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"abc", "440920331.txt"},
        {"a.pdf", "-1818541188.txt"},         // a negative hash keeps its sign
        {"\xC3\xA9.pdf", "-1573348131.txt"},  // bytes above 0x7F are sign-extended before mixing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ss_file_name(c.path), c.name);
        EXPECT_EQ(ss_file(c.path), dir + "/data/docs/" + c.name);
    }
}

TEST_F(ShapesFile, TheExampleIsWrittenByteForByteAndEveryKindReadsBack) {
    sc_apply(4);
    ASSERT_EQ(g_core.scale, 55555);
    meas_add_rect(0, 72000, 72000, 252000, 252000, 0);
    meas_add_rect(0, 144000, 144000, 180000, 180000, 1);
    meas_add_line(0, 72000, 288000, 252000, 288000);
    meas_add_note(0, 5, 5, "");  // a note without text is not written
    EXPECT_EQ(ss_format(EXAMPLE_PATH), EXAMPLE);

    for (const char* text : {EXAMPLE, EVERY_KIND}) {
        tools_clear_shapes();
        ASSERT_EQ(ss_parse(text, EXAMPLE_PATH, 3), 1);
        EXPECT_EQ(ss_format(EXAMPLE_PATH), text);
    }
    EXPECT_EQ(g_unit, 3);
    ASSERT_EQ(g_nt_text.size(), 1u);
    EXPECT_EQ(g_nt_text[0], "Back DOOR frame, check the swing");
    EXPECT_EQ(g_pl_neg[0], 1);
    EXPECT_EQ(g_sb_count, -1);  // the takeoff rebuilds from what was read
}

TEST_F(ShapesFile, IntegersReadAsWritten) {
    struct Case {
        const char* text;
        int value;
        int used;  // characters consumed
    } cases[] = {
        {"123,4", 123, 4},
        {"-45,", -45, 4},
        {"7", 7, 1},
        {",9", 0, 1},  // an empty field reads 0 and moves past its comma
        {"x1", 0, 0},  // so does junk, which is not consumed
        {"-", 0, 1},
        {"99999999999999999999,1", 2147483647, 21},  // saturates
        {"-99999999999", -2147483647, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* at = c.text;
        EXPECT_EQ(ss_int(&at, c.text + strlen(c.text)), c.value);
        EXPECT_EQ(at - c.text, c.used);
    }
}

TEST_F(ShapesFile, DamagedFilesLoadWhatCanBeRead) {
    const std::string head = "path=/d.pdf\n";
    struct Case {
        const char* what;
        std::string text;
        int ok, rects, lines, polys, notes, lost;
        std::vector<int> poly_n;  // vertex count of each loaded polyline
    } cases[] = {
        {"another document's file loads nothing, not even the scale",
         "path=/e.pdf\nscale=5\nrc=0,1,2,3,4\n",
         0,
         0,
         0,
         0,
         0,
         0,
         {}},
        {"junk on the first line", "\x7f\x45LF\x02\x01\nrc=0,1,2,3,4\n", 0, 0, 0, 0, 0, 0, {}},
        {"cut in the middle of a polyline",
         head + "rc=0,1,2,3,4\npl=0,1,4,10,20,30,40,5",
         1,
         1,
         0,
         1,
         0,
         0,
         {2}},
        {"a huge count is held to the pairs present",
         head + "pl=0,0,2147483647,1,2,3,4\n",
         1,
         0,
         0,
         1,
         0,
         0,
         {2}},
        {"an overflowing count saturates, then is held",
         head + "pl=0,0,99999999999999999999,1,2\n",
         1,
         0,
         0,
         1,
         0,
         0,
         {1}},
        {"negative and zero counts skip the record",
         head + "pl=0,0,-5,1,2\npl=0,0,0,1,2\npl=0,0,1\n",
         1,
         0,
         0,
         0,
         0,
         3,
         {}},
        {"closed must be 0 or 1", head + "pl=0,2,2,1,2,3,4\npl=0,-1,2,1,2,3,4\n", 1, 0, 0, 0, 0, 2, {}},
        {"pages outside the document are refused",
         head + "rc=3,1,2,3,4\nln=-1,1,2,3,4\npl=9,0,1,1,2\nnt=3,1,2,x\n",
         1,
         0,
         0,
         0,
         0,
         4,
         {}},
        {"a cutout mark for a refused rectangle marks nothing",
         head + "rc=7,1,2,3,4\nrc=0,1,2,3,4\nrn=0\nrn=1\nrn=-1\nrn=2\n",
         1,
         1,
         0,
         0,
         0,
         4,
         {}},
        {"unknown and empty lines are skipped",
         head + "zz=1\n\nrc=0,1,2,3,4\nRC=0,1,2,3,4\n",
         1,
         1,
         0,
         0,
         0,
         3,
         {}},
        {"a note needs text", head + "nt=0,1,2,\nnt=0,1,2\nnt=0,1,2,ok\n", 1, 0, 0, 0, 1, 2, {}},
        {"binary junk between records",
         head + "rc=0,1,2,3,4\n" + std::string("\x01\xff\xfe\0\x80pl=\n", 9) + "ln=0,5,6,7,8\n",
         1,
         1,
         1,
         0,
         0,
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tools_clear_shapes();
        SsSummary s;
        EXPECT_EQ(ss_parse(c.text, "/d.pdf", 3, &s), c.ok);
        EXPECT_EQ(rects(), c.rects);
        EXPECT_EQ((int)g_ln_page.size(), c.lines);
        EXPECT_EQ((int)g_pl_page.size(), c.polys);
        EXPECT_EQ((int)g_nt_page.size(), c.notes);
        EXPECT_EQ(s.lost, c.lost);
        EXPECT_EQ(g_pl_n, c.poly_n);
        EXPECT_EQ(g_pv_x.size(), g_pv_y.size());
        if (!c.ok) {
            EXPECT_EQ(g_core.scale, 0);
        }
        SsSummary counted = ss_summary(c.text, "/d.pdf");  // the same reader, without the stores
        EXPECT_EQ(counted.ok, c.ok);
    }
}

// Whatever a damaged file holds, what loads is a consistent set of stores that writes and reads
// back unchanged.
TEST_F(ShapesFile, RandomDamageLeavesConsistentStores) {
    std::string base = EVERY_KIND;
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const char alphabet[] = "0123456789,-\n\r=plrcntu\x00\xff";
    for (int round = 0; round < 3000; round++) {
        std::string text = base;
        for (unsigned k = 0, edits = 1 + next(6); k < edits; k++) {
            size_t at = 12 + next((unsigned)(text.size() - 12));  // the first line stays
            switch (next(3)) {
            case 0: text[at] = alphabet[next(sizeof alphabet - 1)]; break;
            case 1: text.insert(at, 1, alphabet[next(sizeof alphabet - 1)]); break;
            default: text.erase(at, 1 + next(8)); break;
            }
        }
        if (next(4) == 0) text.resize(12 + next((unsigned)(text.size() - 12)));
        tools_clear_shapes();
        ss_parse(text, EXAMPLE_PATH, 3);
        SCOPED_TRACE(text);
        size_t pool = g_pv_x.size();
        ASSERT_EQ(g_pv_y.size(), pool);
        for (size_t p = 0; p < g_pl_page.size(); p++) {
            ASSERT_GE(g_pl_n[p], 1);
            ASSERT_LE((size_t)g_pl_s[p] + (size_t)g_pl_n[p], pool);
            ASSERT_TRUE(g_pl_closed[p] == 0 || g_pl_closed[p] == 1);
            ASSERT_TRUE(g_pl_page[p] >= 0 && g_pl_page[p] < 3);
        }
        for (int page : g_rc_page) ASSERT_TRUE(page >= 0 && page < 3);
        for (int page : g_ln_page) ASSERT_TRUE(page >= 0 && page < 3);
        ASSERT_EQ(g_rc_neg.size(), g_rc_page.size());
        std::string once = ss_format(EXAMPLE_PATH);
        tools_clear_shapes();
        ss_parse(once, EXAMPLE_PATH, 3);
        ASSERT_EQ(ss_format(EXAMPLE_PATH), once);
    }
}

TEST_F(ShapesFile, OddValuesAndLineEnds) {
    tools_clear_shapes();
    ASSERT_EQ(ss_parse("path=/d.pdf\r\nscale=-3\r\nunit=4\r\nrc=0,99999999999,-99999999999,1,2\r\nrn=0\r\n"
                       "nt=1,5,6,wall north\r\n",
                       "/d.pdf", 3),
              1);
    EXPECT_EQ(g_core.scale, -3);
    EXPECT_EQ(g_unit, 4);
    ASSERT_EQ(rects(), 1);
    EXPECT_EQ(g_rc_x0[0], 2147483647);
    EXPECT_EQ(g_rc_y0[0], -2147483647);
    EXPECT_EQ(g_rc_neg[0], 1);
    ASSERT_EQ(g_nt_text.size(), 1u);
    EXPECT_EQ(g_nt_text[0], "wall north");  // no carriage return kept

    tools_clear_shapes();
    ss_parse("path=/d.pdf\nunit=9\nscale=5\nscale=7", "/d.pdf", 3);  // the last line needs no "\n"
    EXPECT_EQ(g_unit, 0);                                            // an invalid unit leaves it as it was
    EXPECT_EQ(g_core.scale, 7);
}

TEST_F(ShapesFile, LimitsBoundWhatOneFileLoads) {
    std::string text = "path=/d.pdf\n";
    for (int i = 0; i < SS_MAX_SHAPES + 5; i++) text += "ln=0,1,2,3,4\n";
    tools_clear_shapes();
    SsSummary s;
    ss_parse(text, "/d.pdf", 1, &s);
    EXPECT_EQ((int)g_ln_page.size(), SS_MAX_SHAPES);
    EXPECT_EQ(s.lost, 5);

    std::string big = "pl=0,0," + std::to_string(SS_MAX_VERTICES / 2 + 1);
    for (int k = 0; k < SS_MAX_VERTICES / 2 + 1; k++) big += ",1,2";
    tools_clear_shapes();
    ss_parse("path=/d.pdf\n" + big + "\n" + big + "\npl=0,0,1,5,5\n", "/d.pdf", 1, &s);
    EXPECT_EQ(g_pl_n, (std::vector<int>{SS_MAX_VERTICES / 2 + 1, 1}));  // the second would pass the limit
    EXPECT_EQ(s.lost, 1);
}

TEST_F(ShapesFile, UndoAndRedoWalkTheChanges) {
    open_doc("a.pdf");
    meas_add_rect(0, 1000, 1000, 5000, 5000, 0);
    step();
    meas_add_line(0, 0, 0, 9000, 0);
    step();
    ASSERT_EQ(g_h_undo.size(), 2u);
    step(0, 1);
    step(0, 1);
    EXPECT_EQ(rects(), 0);  // the state before both changes
    EXPECT_TRUE(g_ln_page.empty());
    step(0, 1);  // nothing more to undo
    EXPECT_EQ(g_h_redo.size(), 2u);
    step(0, 2);
    EXPECT_EQ(rects(), 1);
    meas_add_line(0, 0, 0, 0, 7000);  // a new change after an undo empties the redo stack
    step();
    EXPECT_TRUE(g_h_redo.empty());
    step(0, 2);
    EXPECT_EQ(g_ln_y1, std::vector<int>{7000});

    // Scale and unit are part of every snapshot.
    sc_apply(12);  // 1:50, metres
    step();
    int scale = g_core.scale;
    step(0, 1);
    EXPECT_EQ(g_core.scale, 0);
    EXPECT_EQ(g_unit, 0);
    step(0, 2);
    EXPECT_EQ(g_core.scale, scale);
    EXPECT_EQ(g_unit, 3);
}

TEST_F(ShapesFile, AVertexDragIsOneStepAndHistoryWaitsForTheInput) {
    open_doc("a.pdf");
    int xs[3] = {0, 10000, 20000}, ys[3] = {0, 0, 0};
    meas_add_poly(0, xs, ys, 3, 0, 0);
    step();
    size_t before = g_h_undo.size();
    for (int i = 1; i <= 5; i++) {  // the button is held while the vertex moves
        g_pv_y[1] = i * 3000;
        step(1);
    }
    EXPECT_EQ(g_h_undo.size(), before);
    step();  // released
    EXPECT_EQ(g_h_undo.size(), before + 1);
    step(0, 1);
    EXPECT_EQ(g_pv_y[1], 0);

    // The dock's request waits for the button to come up; a key edge while paused is dropped.
    g_tb_hist_req = 2;
    step(1);
    EXPECT_EQ(g_tb_hist_req, 2);
    step();
    EXPECT_EQ(g_tb_hist_req, 0);
    EXPECT_EQ(g_pv_y[1], 15000);
    step(0, 1, 1);
    EXPECT_EQ(g_pv_y[1], 15000);
}

TEST_F(ShapesFile, AChangeTheChecksumCannotSeeIsStillSavedAndUndoable) {
    std::string path = open_doc("a.pdf");
    int xs[2] = {0, 5000}, ys[2] = {0, 0};
    meas_add_poly(0, xs, ys, 2, 0, 0);
    step();
    unsigned sum = ss_sum();
    size_t undo = g_h_undo.size();
    g_pv_x[1] += 1 << 20;  // about 14.6 inches: mixes in the same 20 bits
    ASSERT_EQ(ss_sum(), sum);
    step();
    EXPECT_EQ(g_h_undo.size(), undo + 1);
    EXPECT_EQ(file_of(path), ss_format(path));
}

TEST_F(ShapesFile, AutosaveWaitsWhileTheButtonIsHeldAndChangesKeepComing) {
    std::string path = open_doc("a.pdf");
    EXPECT_EQ(file_of(path), "");  // nothing to save yet
    int writes = g_ss_writes;
    meas_add_rect(0, 0, 0, 1000, 1000, 0);
    step(1, 0, 0, 0.1);
    EXPECT_EQ(g_ss_writes, writes);  // held, changed 0 s ago
    EXPECT_EQ(ss_dirty(), 1);
    for (int i = 0; i < 4; i++) {  // a drag: a change every 0.1 s
        g_rc_x1[0] += 1000;
        step(1, 0, 0, 0.1);
    }
    EXPECT_EQ(g_ss_writes, writes);
    step(1, 0, 0, 0.25);  // still held, 0.25 s quiet
    EXPECT_EQ(g_ss_writes, writes);
    step(1, 0, 0, 0.06);  // 0.31 s quiet: written while held
    EXPECT_EQ(g_ss_writes, writes + 1);
    EXPECT_EQ(ss_dirty(), 0);
    step(1, 0, 0, 1.0);  // nothing new
    step(0);
    EXPECT_EQ(g_ss_writes, writes + 1);
    g_rc_x1[0] += 1000;
    step(1, 0, 0, 0.016);
    EXPECT_EQ(g_ss_writes, writes + 1);
    step(0);  // released: written at once
    EXPECT_EQ(g_ss_writes, writes + 2);
    EXPECT_EQ(file_of(path), ss_format(path));
    g_rc_x1[0] += 1000;
    step(0);  // no button: every change is written in its frame
    EXPECT_EQ(g_ss_writes, writes + 3);
}

TEST_F(ShapesFile, AFailedWriteKeepsTheChangesAndIsRetried) {
    std::string a = open_doc("a.pdf");
    std::string docs = dir + "/data/docs";
    ASSERT_EQ(disk_write_file(docs.c_str(), "not a folder"), 12);  // the folder cannot be made
    testing::internal::CaptureStderr();
    meas_add_rect(0, 0, 0, 1000, 1000, 0);
    step();
    EXPECT_EQ(ss_dirty(), 1);
    step(0, 0, 0, 0.1);
    step(0, 0, 0, 0.3);  // retried: fails again
    EXPECT_EQ(ss_dirty(), 1);

    // Another document meanwhile: the first one's changes stay in memory.
    std::string b = open_doc("b.pdf");
    EXPECT_EQ(rects(), 0);
    meas_add_line(0, 0, 0, 5, 5);
    step();
    EXPECT_EQ(ss_dirty(), 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("cannot write"), log.rfind("cannot write")) << log;  // logged once

    open_doc(a);  // reopened before the disk took them: the parked changes are its state
    EXPECT_EQ(rects(), 1);
    ASSERT_EQ(unlink(docs.c_str()), 0);  // space again
    step(0, 0, 0, 0.5);
    EXPECT_EQ(ss_dirty(), 0);
    EXPECT_NE(file_of(a).find("rc=0,0,0,1000,1000\n"), std::string::npos);
    EXPECT_NE(file_of(b).find("ln=0,0,0,5,5\n"), std::string::npos);
}

TEST_F(ShapesFile, ASwitchWritesThePreviousDocumentsLastStateEvenWhenTheStoresAreGone) {
    std::string a = open_doc("a.pdf");
    meas_add_rect(0, 0, 0, 1000, 1000, 0);
    step(1);  // seen, but not written: the button is held
    EXPECT_EQ(file_of(a), "");
    pv.path = dir + "/b.pdf";
    pv.opens++;
    tools_clear_shapes();  // the tools clear the stores before the file step sees the switch
    step();
    EXPECT_NE(file_of(a).find("rc=0,0,0,1000,1000\n"), std::string::npos);
}

TEST_F(ShapesFile, ADamagedFileIsKeptAsideBeforeItIsReplaced) {
    std::string path = dir + "/a.pdf";
    std::string damaged = "path=" + path + "\nrc=0,1,2,3,4\nrc=9,1,2,3,4\nfuture=1\n";
    disk_mkdir_p((dir + "/data/docs").c_str());
    ASSERT_GT(disk_write_file(ss_file(path).c_str(), damaged), 0);
    open_doc("a.pdf");
    EXPECT_EQ(rects(), 1);
    EXPECT_EQ(file_of(path), damaged);  // untouched until something changes
    meas_add_line(0, 1, 1, 2, 2);
    step();
    EXPECT_EQ(disk_read_file((ss_file(path) + ".bak").c_str()), damaged);
    EXPECT_EQ(file_of(path), ss_format(path));
}

TEST_F(ShapesFile, APathWithALineBreakIsMeasuredInMemoryOnly) {
    open_doc(dir + "/two\nlines.pdf");
    EXPECT_EQ(g_ss_nosave, 1);
    meas_add_rect(0, 0, 0, 1000, 1000, 0);
    step();
    step(0, 0, 0, 1);
    EXPECT_EQ(ss_dirty(), 1);  // never shown as saved
    EXPECT_TRUE(disk_list_dir((dir + "/data/docs").c_str()).empty());
    step(0, 1);  // the history still works
    EXPECT_EQ(rects(), 0);
    step(0, 2);
    EXPECT_EQ(rects(), 1);
}

TEST_F(ShapesFile, NoteSearchAcrossDocuments) {
    std::string paths[3];
    const char* names[3] = {"one.pdf", "two.pdf", "gone.pdf"};
    for (int d = 0; d < 3; d++) {
        paths[d] = open_doc(names[d]);
        meas_add_note(1, 10 * d, 20, d == 1 ? "wall north" : "Back DOOR frame");
        step();
    }
    ASSERT_EQ(unlink(paths[2].c_str()), 0);  // this document's PDF is gone
    std::string docs = dir + "/data/docs/";
    disk_write_file((docs + ".vemora-1-1.part").c_str(), file_of(paths[0]));  // a killed write's leftover
    disk_write_file((docs + "1.txt.bak").c_str(), file_of(paths[0]));

    xs_search("door");
    ASSERT_EQ(g_xs_path.size(), 1u);
    EXPECT_EQ(g_xs_path[0], paths[0]);
    EXPECT_EQ(g_xs_text[0], "Back DOOR frame");
    EXPECT_EQ(g_xs_page[0], 1);
    EXPECT_EQ(g_xs_y[0], 20);
    xs_search("WALL");
    ASSERT_EQ(g_xs_path.size(), 1u);
    EXPECT_EQ(g_xs_path[0], paths[1]);
    xs_search("");
    EXPECT_TRUE(g_xs_path.empty());

    open_doc("many.pdf");
    for (int i = 0; i < 250; i++) meas_add_note(0, i, i, "door " + std::to_string(i));
    step();
    xs_search("DOOR");
    EXPECT_EQ((int)g_xs_path.size(), XS_MAX_RESULTS);
}

TEST_F(ShapesFile, LatestNotesComeFromTheNewestFilesLastLineFirst) {
    struct Doc {
        const char* name;
        long mtime;
        const char* notes;
        int exists;
    } docs[] = {
        {"old.pdf", 1000, "nt=0,1,1,old first\nnt=1,2,2,old second\n", 1},
        {"new.pdf", 3000, "nt=0,1,1,new first\nnt=0,2,2,new second\nnt=2,3,3,new third\n", 1},
        {"gone.pdf", 2000, "nt=0,1,1,gone note\n", 0},
        {"tie.pdf", 1000, "nt=4,5,6,tie note\n", 1},
    };
    disk_mkdir_p((dir + "/data/docs").c_str());
    std::string paths[4];
    for (int i = 0; i < 4; i++) {
        paths[i] = dir + "/" + docs[i].name;
        if (docs[i].exists) disk_write_file(paths[i].c_str(), "%PDF-1.4\n");
        std::string f = ss_file(paths[i]);
        disk_write_file(f.c_str(), "path=" + paths[i] + "\nscale=0\nunit=0\n" + docs[i].notes);
        struct timeval t[2] = {{docs[i].mtime, 0}, {docs[i].mtime, 0}};
        ASSERT_EQ(utimes(f.c_str(), t), 0);
    }
    // Equal times keep the folder's (sorted) order.
    int first_tie = ss_file_name(paths[0]) < ss_file_name(paths[3]) ? 0 : 3;
    xs_latest(5);
    std::vector<std::string> want = {"new third", "new second", "new first"};
    if (first_tie == 0)
        want.insert(want.end(), {"old second", "old first"});
    else
        want.insert(want.end(), {"tie note", "old second"});
    EXPECT_EQ(g_xl_text, want);
    EXPECT_EQ(g_xl_path[0], paths[1]);
    EXPECT_EQ(g_xl_page[0], 2);
    EXPECT_EQ(g_xl_x[0], 3);
    xs_latest(2);
    EXPECT_EQ(g_xl_text, (std::vector<std::string>{"new third", "new second"}));
}

TEST_F(ShapesFile, ARequestedNoteIsCentredAfterTheSwitch) {
    std::string path = open_doc("a.pdf", 3);
    meas_add_note(0, 40000, 30000, "a");
    meas_add_note(0, 40000, 50000, "here");
    step();
    open_doc("b.pdf");
    ss_request_jump(0, 40000, 50000);
    pv.zoom = 2000;
    pv.path = path;
    pv.opens++;
    shapes_pre();
    step();
    EXPECT_EQ(g_ss_jump, 0);
    EXPECT_EQ(pv.origin_x / 1000 + 40000LL * pv.zoom / 1000000, 400);  // the middle of the 800 x 600 area
    EXPECT_EQ(pv.origin_y / 1000 + 50000LL * pv.zoom / 1000000, 300);
}

}  // namespace
