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

#endif
