// The guided tour: a floating card that walks a new user through the program in ten steps (open,
// zoom and pan, page, scale, measure, area, path, note, undo) and a sheet of keyboard shortcuts.
// Each task step watches the program's state and moves on by itself once the user has done it;
// the card rings the control to use. Started on request ("?", the toolbar, the menu) or on the
// sixth frame of a first run; drawn over everything but the bug form. Its only effect on documents
// is opening the sample drawing and, at the end, closing and forgetting it.
//
// Coordinates are logical pixels of the view. UI thread only.
#ifndef VEMORA_TUTORIAL_H
#define VEMORA_TUTORIAL_H

#include <string>

enum { TUT_STEPS = 10, TUT_SHEET = 10, TUT_NICE_FRAMES = 40 };

extern int g_tut_seen;   // the tour has been started once (kept in the settings file)
extern int g_tut_on;     // the card is shown
extern int g_tut_step;   // 0..9 the tour, TUT_SHEET the shortcut sheet
extern int g_tut_ok;     // frames left showing "Nice!" before moving on; 0 while waiting
extern int g_tut_back0;  // the sheet was opened from step 0
extern int g_tut_block;  // the mouse is over the card: the measuring tools ignore it this frame
// What the page view and the document held when the step began.
extern int g_tb_zoom, g_tb_page, g_tb_scale, g_tb_rc, g_tb_ln, g_tb_pl, g_tb_nt, g_tb_total;
extern int g_tc_x, g_tc_y, g_tc_w, g_tc_h;               // the card
extern int g_tbn_x[3], g_tbn_y[3], g_tbn_w[3], g_tbn_h;  // its buttons: 0 primary, 1 secondary, 2 skip
extern int g_tbn_hover;                                  // hovered button, -1 none
extern std::string g_tut_mod;                            // "Ctrl" (or "Cmd")
extern std::string g_tut_sample;                         // the sample drawing's path once written

void tut_start(void);
void tut_finish(void);
int tut_running(void);
// "?" typed alone (and the keyboard free) toggles the tour.
void tut_keys(void);
// Per-frame input step, before the other input handlers.
void tut_input(int w, int h);
void tut_draw(int w, int h);

// Step logic.
void tut_goto(int step);
void tut_act(int button);
int tut_prev(int step);
int tut_task_done(int step);
// Rectangles, lines, polylines and notes of the document.
int tut_total(void);
// Writes the sample drawing into the data folder and opens it; 0, or -1 when it cannot be written.
int tut_open_sample(void);

// The dump line for scripts that drive the real window: "tut <on> <step> <countdown> <block>"
// and x, y, width of each button (width 0 when hidden), then the buttons' height.
void tut_dump(std::string* out);

// Texts and geometry.
const char* tut_title(int step);
std::string tut_kicker(int step);
std::string tut_btn_label(int step, int button);
int tut_step_tool(int step);  // the measuring tool of the step, -1 none
void tut_layout(int w, int h);
int tut_btn_at(int x, int y);  // button under the point, -1 none

#endif
