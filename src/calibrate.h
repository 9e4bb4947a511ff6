// Setting the document's scale: the Calibrate tool's two-click reference line, the dialog that
// takes the real length (with its key filter, the preset match and five preset chips), and the
// scale menu opened from the sidebar's scale card.
//
// Lengths typed are milli values: thousandths of the current unit, or milli-feet when the text
// holds a foot or inch mark (10'6" is 10500). Areas passed in are screen pixels.
#ifndef VEMORA_CALIBRATE_H
#define VEMORA_CALIBRATE_H

#include <string>

struct ToolInput;

extern int g_cal_state;                         // 0 no dialog, 2 the dialog is open
extern int g_pt_state;                          // 1 after the first end of the reference line was clicked
extern int g_pt_x0, g_pt_y0, g_pt_x1, g_pt_y1;  // the gesture's start and current point (page units)
extern int g_cal_ax, g_cal_ay, g_cal_bx, g_cal_by;
extern std::string g_cal_buf;  // digits, ".", the foot mark ' and the inch mark "
extern int g_sc_open;          // the scale menu is open

// The reference line's gesture inside the tools' input step (Calibrate tool, dialog closed); the
// point is the crosshair's.
void cal_gesture(const ToolInput* in, int in_area, int px, int py);
// Opens the dialog for the two ends; the unit in force now is what Cancel restores.
void cal_start(int ax, int ay, int bx, int by);
// Ends the gesture and closes the dialog without applying (unit restored).
void cal_reset(void);
// The dialog's input step while it is open: typed characters, Backspace, Escape, Enter, clicks.
void cal_input(const ToolInput* in, int x, int y, int w, int h);
// Applies one typed character by the key filter; 1 when it was accepted.
int cal_key(char c);
void cal_recount(void);
int cal_dist(void);
int cal_marks(int kind);  // kind 0: the foot mark; 34: the inch mark
int cp_match_pre(void);
// Sets the scale from the typed length and the reference line; 0 when the value or the line is
// empty (the dialog stays open).
int cal_apply(void);
void cp_pick(int chip);
void cp_cancel(void);
const char* cp_chip_label(int chip);
int cp_chip_pre(int chip);
// The dialog's rectangle in the page area.
void cal_box(int x, int y, int w, int h, int* bx, int* by);
void draw_cal_dialog(int x, int y, int w, int h);
// The scripted start for screenshots (VEMORA_CAL_DEMO with VEMORA_SHOT).
void cp_demo(int x, int y, int w, int h);

// Scale menu: opened and closed by the opener (the sidebar's "Change" link), 17 rows.
const int SC_ROWS = 17, SC_ROW_H = 30;
const char* sc_row_name(int row);
void sc_menu_toggle(int x, int y, int w, int h);
void sc_menu_box(int* x, int* y, int* w);
int sc_menu_h(void);
// 1 when the menu took the mouse this frame (nothing else of the tools' step runs then).
int sc_menu_input(const ToolInput* in);
void sc_menu_draw(void);

#endif
