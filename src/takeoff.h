// The takeoff rows: one row per measurement in selection-index order (rectangles, lines,
// polylines), so a row's index is its measurement's selection index. The sidebar lists them and
// the measurement drawing labels each shape with its row's value text.
#ifndef VEMORA_TAKEOFF_H
#define VEMORA_TAKEOFF_H

#include <string>
#include <vector>

enum { SB_AREA = 0, SB_CUTOUT = 1, SB_LENGTH = 2 };

extern std::vector<std::string> g_sb_names;  // "Rectangle 1", "Cutout 2", "Line 3", "Polyline 1"
extern std::vector<int> g_sb_kind;           // SB_*
extern std::vector<int> g_sb_raw;            // net area, -gross area of a cutout, or length (page units)
extern std::vector<int> g_sb_pg;             // page index
extern std::vector<std::string> g_sb_pages;  // "p3"
extern std::vector<std::string> g_sb_vals;   // value with its unit, "-" before a cutout's area
// Row count at the last rebuild; any change of measurements sets it to -1.
extern int g_sb_count;
// Bumped by every rebuild.
extern int g_sb_gen;

// Number of measurements (rectangles + lines + polylines).
int sb_total(void);
// Rebuilds the rows from the stores.
void sb_rebuild(void);
// Rebuilds when the count is out of date.
void sb_sync(void);

// [SECTION] View per scope ----------------------------------------------------------------------

extern int g_tk_all;                 // scope: 0 the current page, 1 every page
extern std::vector<int> g_tk_order;  // rows in display order: areas, cutouts, lengths, by scope
extern int g_tk_scroll;              // list scroll, pixels
// Per section (SB_AREA, SB_CUTOUT, SB_LENGTH): count, sum of raw values, total text.
extern int g_tk_count[3];
extern long long g_tk_sum[3];
extern std::string g_tk_total[3];
// The net-area tile: the sum of the area section only (area rows are already net of the cutouts
// that overlap them, so adding the cutout section would take every cutout twice).
extern long long g_tk_net;
extern long long g_tk_len;  // total length, page units
// Rebuilds the view when the rows, the page or the scope changed.
void tk_view(void);
int tk_content_h(void);

// [SECTION] Texts -------------------------------------------------------------------------------

// "1,234.56" grouped or "1234.56" plain; a minus sign before negative values.
std::string tk_num(long long v, int grouped);
std::string tk_len_val(long long len, int grouped);
const char* tk_area_unit(void);
const char* tk_len_unit(void);
const char* tk_kind_word(int kind);
const char* tk_sec_name(int kind);
std::string tk_row_plain(int row);
const char* tk_row_unit(int row);
std::string tk_net_text(int grouped);  // number, space, unit
std::string tk_len_text(int grouped);
// "Copy all" text (csv 0: name, page, value, unit by tabs) or the CSV file (csv 1).
std::string tk_table(int csv);
// Writes the CSV to a chosen path: 0 on success, -1 when the write failed (no file is left under
// the name then).
int tk_write_csv(const char* path);

#endif
