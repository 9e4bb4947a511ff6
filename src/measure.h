// The measurement model: the measured shapes and notes of the open document, its scale and unit,
// the scale presets, the page <-> screen transforms and the number formats.
//
// Units: positions are page units (thousandths of a PDF point, origin at the page's top-left
// corner, y down). Milli values are thousandths of the current unit (lengths) or of a square unit
// (areas); without a scale, thousandths of a paper inch or square inch. The scale (`g_core.scale`)
// is millionths of the unit per PDF point; 0 or less means no scale. Every scaled product goes
// through zemui_pdf_muldiv (64-bit, truncating, clamped); nothing here uses floating point.
//
// Index spaces: the area index runs over rectangles 0..R-1, then polylines R..R+P-1; the selection
// index over rectangles, then lines, then polylines. A store position is an element's identity
// until a delete shifts the later ones down.
#ifndef VEMORA_MEASURE_H
#define VEMORA_MEASURE_H

#include <string>
#include <vector>

// [SECTION] Stores ------------------------------------------------------------------------------

// Rectangles: the corners as placed (not normalised); neg 1 = cutout.
extern std::vector<int> g_rc_page, g_rc_x0, g_rc_y0, g_rc_x1, g_rc_y1, g_rc_neg;
// Lines: two-point lengths.
extern std::vector<int> g_ln_page, g_ln_x0, g_ln_y0, g_ln_x1, g_ln_y1;
// Polylines: a run of g_pl_n vertices from g_pl_s in the vertex pool; closed 1 = polygon.
extern std::vector<int> g_pl_page, g_pl_s, g_pl_n, g_pl_closed, g_pl_neg;
// The vertex pool: the runs of all polylines, in polyline order, each contiguous.
extern std::vector<int> g_pv_x, g_pv_y;
// Notes: text is owned bytes without line breaks.
extern std::vector<int> g_nt_page, g_nt_x, g_nt_y;
extern std::vector<std::string> g_nt_text;

// The document's unit code (0 ft, 1 in, 2 yd, 3 m, 4 cm, 5 mm).
extern int g_unit;
// Bumped on every change to any note; note caches are keyed on it.
extern int g_nt_ver;

// Appends one shape; the new element's store index. A polyline's vertices are appended to the pool.
int meas_add_rect(int page, int x0, int y0, int x1, int y1, int neg);
int meas_add_line(int page, int x0, int y0, int x1, int y1);
int meas_add_poly(int page, const int* xs, const int* ys, int n, int closed, int neg);
int meas_add_note(int page, int x, int y, const std::string& text);
// Empties every store and the notes, removes the scale (unit back to ft) and marks the takeoff
// and the note caches for rebuild.
void meas_reset(void);

// [SECTION] Scale, unit and presets -------------------------------------------------------------

const int SC_PRESETS = 15;

const char* unit_name(int code);
const char* sc_pre_name(int index);
int sc_pre_ftin(int index);   // thousandths of a foot per paper inch; 0 for the metric presets
int sc_pre_ratio(int index);  // 50, 100 or 200
int sc_pre_micro(int index);  // the preset's scale value, computed
int sc_pre_unit(int index);   // 0 ft or 3 m
// Sets the preset's scale and unit and marks the takeoff for rebuild.
void sc_apply(int index);
// The first preset of the current unit within 2 of the scale; -1 with no scale or no match.
int sc_current_preset(void);
// The scale as the sidebar shows it: "No scale set.", a preset's name, or "1 in = 7.20 ft".
const char* sc_label(void);

// [SECTION] Screen transforms -------------------------------------------------------------------

// Where the drawing target's top-left lies on the screen: 0, 0 for the window; a retained layer
// that the stored shapes are drawn into sets its own position while they are drawn.
extern int g_draw_ox, g_draw_oy;
// Page units <-> screen pixels (of the drawing target) through the page view's zoom and origin.
// Both directions truncate, so a round trip may be one pixel off.
int page_to_sx(int x);
int page_to_sy(int y);
int sx_to_page(int s);
int sy_to_page(int s);

// [SECTION] Number formats ----------------------------------------------------------------------

// "12.34": the third decimal is dropped, never rounded.
std::string milli_str(int v);
// A page distance as "9.99 ft", or "1.00 in (paper)" without a scale.
std::string fmt_len(int d);
// Milli square units as "12.34 sq ft", or "... sq in" without a scale.
std::string fmt_area(int a);
// fmt_len for the label under the cursor: changes only in steps of ten page units.
const std::string& live_label(int d);

#endif
