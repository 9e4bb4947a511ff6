// Calibration (key filter, parsing, preset match, apply and cancel), the takeoff's texts (rows,
// grouped and plain numbers, "Copy all", the CSV in both scopes), the export through the save
// panel and bringing a measurement into view.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app.h"
#include "calibrate.h"
#include "measure.h"
#include "pageview.h"
#include "pageview_fake_client.h"
#include "sidebar.h"
#include "takeoff.h"
#include "tools.h"
#include "zemui.h"

namespace {

const int FT = 18000;  // one foot at "1/4 in = 1 ft", page units

struct Takeoff : ::testing::Test {
    void SetUp() override {
        g_fake = FakeClient();
        PdfView_init(&pv);
        pv.loaded = 1;
        pv.zoom = 1000;
        tools_clear_shapes();
        g_core.tool = TOOL_SELECT;
        g_tk_all = 0;
    }
    void type(const char* keys) {
        for (const char* c = keys; *c; c++) cal_key(*c);
    }
};

TEST_F(Takeoff, CalibrationKeyFilterAndParsing) {
    struct Case {
        const char* keys;
        const char* buffer;
        int milli;
    } cases[] = {
        {"10f6", "10'6", 10500},           // 10 ft 6 in
        {"12.3456", "12.345", 12345},      // a fourth fraction digit is refused
        {"1234567", "123456", 123456000},  // at most six integer digits
        {"5ii", "5\"", 416},               // one inch mark only: 5 in = 0.416 ft
        {".5", "5", 5000},                 // "." needs an integer digit first
        {"f3", "3", 3000},                 // a mark needs one too
        {"2'6\"", "2'6\"", 2500},
        {"1.5'", "1.5'", 1500},
        {"x7?", "7", 7000},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        cal_start(0, 0, 72000, 0);
        type(c.keys);
        EXPECT_EQ(g_cal_buf, c.buffer) << c.keys;
        EXPECT_EQ(cal_dist(), c.milli) << c.keys;
    }
}

TEST_F(Takeoff, ApplyMatchAndCancel) {
    g_unit = 0;
    cal_start(0, 0, 72000, 0);  // one paper inch
    type("4");
    EXPECT_EQ(cp_match_pre(), 4);  // 4 ft per inch: "1/4 in = 1 ft"
    EXPECT_TRUE(cal_apply());
    EXPECT_EQ(g_core.scale, 55555);
    EXPECT_EQ(g_cal_state, 0);
    EXPECT_STREQ(sc_label(), "1/4 in = 1 ft");

    cal_start(0, 0, 72000, 0);
    type("4.07");  // 1.75 % off the preset: no match
    EXPECT_EQ(cp_match_pre(), -1);

    // Cancel after cycling the unit leaves scale and unit as they were.
    cal_start(0, 0, 72000, 0);
    g_unit = 3;
    cp_cancel();
    EXPECT_EQ(g_unit, 0);
    EXPECT_EQ(g_core.scale, 55555);

    // A foot mark forces feet only once the value is accepted.
    g_unit = 3;
    cal_start(0, 0, 72000, 0);
    type("0'");
    EXPECT_FALSE(cal_apply());
    EXPECT_EQ(g_unit, 3);
    EXPECT_EQ(g_cal_state, 2);

    // The sample's top wall, 30 ft typed: no preset, the card shows the value per paper inch.
    g_unit = 0;
    cal_start(0, 0, 360000, 0);
    type("30");
    EXPECT_TRUE(cal_apply());
    EXPECT_EQ(g_core.scale, 83333);
    EXPECT_STREQ(sc_label(), "1 in = 5.99 ft");
}

TEST_F(Takeoff, ScaleMenuRows) {
    EXPECT_STREQ(sc_row_name(0), "No scale");
    EXPECT_STREQ(sc_row_name(1), "Calibrate from drawing...");
    EXPECT_STREQ(sc_row_name(16), "1:200 (m)");
    sc_menu_toggle(100, 100, 50, 20);
    int x, y, w;
    sc_menu_box(&x, &y, &w);
    ToolInput in{x + 5, y + 4 + SC_ROW_H * 6 + 5, ZEMUI_BTN_LEFT, ZEMUI_BTN_LEFT, 1, 0, ""};
    EXPECT_TRUE(sc_menu_input(&in));  // row 6: preset 4
    EXPECT_EQ(g_core.scale, 55555);
    EXPECT_EQ(g_sc_open, 0);
}

// The worked example at preset 4: a 10 x 10 ft area, a 2 x 2 ft cutout inside, a 10 ft line.
void worked_example(void) {
    sc_apply(4);
    meas_add_rect(0, 0, 0, 10 * FT, 10 * FT, 0);
    meas_add_rect(0, 4 * FT, 4 * FT, 6 * FT, 6 * FT, 1);
    meas_add_line(0, 0, 12 * FT, 10 * FT, 12 * FT);
}

TEST_F(Takeoff, RowsCsvAndCopyAllAreByteExact) {
    worked_example();
    EXPECT_EQ(tk_table(1),
              "Name,Kind,Page,Value,Unit\n"
              "\"Rectangle 1\",Area,1,95.98,sq ft\n"
              "\"Cutout 2\",Cutout,1,-3.99,sq ft\n"
              "\"Line 1\",Length,1,9.99,ft\n");
    EXPECT_EQ(tk_table(0), "Rectangle 1\t1\t95.98\tsq ft\nCutout 2\t1\t-3.99\tsq ft\nLine 1\t1\t9.99\tft\n");
    EXPECT_EQ(g_sb_vals[1], "-3.99 sq ft");
    EXPECT_EQ(tk_net_text(1), "95.98 sq ft");  // the area section alone: cutouts are inside it already
    EXPECT_EQ(tk_len_text(0), "9.99 ft");
}

TEST_F(Takeoff, NumbersScopesAndEmptyLists) {
    EXPECT_EQ(tk_num(1234567, 1), "1,234.56");
    EXPECT_EQ(tk_num(1234567, 0), "1234.56");
    EXPECT_EQ(tk_num(-5, 1), "-0.00");
    EXPECT_EQ(tk_num(1000000005, 1), "1,000,000.00");
    // Without a scale a 2-paper-inch length exports as 2.00 in.
    meas_add_line(0, 0, 0, 144000, 0);
    EXPECT_EQ(tk_table(1), "Name,Kind,Page,Value,Unit\n\"Line 1\",Length,1,2.00,in\n");
    EXPECT_EQ(g_sb_vals[0], "2.00 in (paper)");
    // Page scope lists the current page's rows in the order areas, cutouts, lengths.
    meas_add_rect(2, 0, 0, 72000, 72000, 0);
    meas_add_line(2, 0, 0, 72000, 0);
    meas_add_rect(0, 0, 0, 72000, 72000, 0);
    pv.page = 2;
    EXPECT_EQ(tk_table(0), "Rectangle 1\t3\t1.00\tsq in\nLine 2\t3\t1.00\tin\n");
    g_tk_all = 1;
    EXPECT_EQ(tk_table(0),
              "Rectangle 1\t3\t1.00\tsq in\nRectangle 2\t1\t1.00\tsq in\nLine 1\t1\t2.00\tin\nLine "
              "2\t3\t1.00\tin\n");
    g_tk_all = 0;
    pv.page = 1;
    tk_view();
    EXPECT_TRUE(g_tk_order.empty());
    EXPECT_EQ(tk_content_h(), 6);
}

TEST_F(Takeoff, ExportWritesTheChosenFileOrReportsTheFailure) {
    worked_example();
    char dir[] = "/tmp/vemora_export_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    g_fake.savePath = std::string(dir) + "/take off.csv";
    tk_export();
    tk_tick();
    EXPECT_EQ(g_copied_what, -6);
    FILE* f = fopen(g_fake.savePath.c_str(), "rb");
    ASSERT_TRUE(f);
    char buf[256] = {0};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(buf, n), tk_table(1));
    unlink(g_fake.savePath.c_str());
    g_fake.savePath = std::string(dir) + "/missing/folder.csv";  // cannot be written
    tk_export();
    tk_tick();
    EXPECT_EQ(g_copied_what, -7);
    g_fake.savePath = "";  // cancelled: nothing happens
    g_copied_what = 0;
    tk_export();
    tk_tick();
    EXPECT_EQ(g_copied_what, 0);
    rmdir(dir);
}

TEST_F(Takeoff, RevealCentresAMeasurementOutsideTheView) {
    worked_example();
    pv.zoom = 2000;
    pv.origin_x = pv.origin_y = 0;
    int line = 2;  // selection index of the line
    sel_reveal(line, 288, 48, 1024, 752);
    // The line's centre (5 ft, 12 ft) sits in the middle of the area.
    EXPECT_EQ(page_to_sx(5 * FT), 288 + 512);
    EXPECT_EQ(page_to_sy(12 * FT), 48 + 376);
    long long ox = pv.origin_x;
    sel_reveal(line, 288, 48, 1024, 752);  // already visible: nothing moves
    EXPECT_EQ(pv.origin_x, ox);
}

}  // namespace
