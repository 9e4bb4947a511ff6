// The measuring tools on the page area: each frame's input step (which surface gets the mouse and
// keyboard, the drawing gestures, selection, snapping, vertex editing, deletion, the subtract
// prompt and the dock) and the drawing of the measurements over the page.
//
// Areas are (x, y, width, height) in screen pixels; stored points are page units (measure.h).
// The input step reads one ToolInput record per frame, so tests drive it with tables of clicks.
#ifndef VEMORA_TOOLS_H
#define VEMORA_TOOLS_H

#include <string>
#include <vector>

enum {
    TOOL_SELECT = 0,
    TOOL_RECT = 1,
    TOOL_MULTI = 2,
    TOOL_MEASURE = 3,
    TOOL_CAL = 4,
    TOOL_NOTE = 5,
    TOOL_COUNT = 6
};

// One frame's input as the tools see it.
struct ToolInput {
    int mx, my;
    int pressed;        // ZEMUI_BTN_* that went down this frame
    int down;           // ZEMUI_BTN_* held
    int clicks;         // click count of the last press (2 = double click)
    unsigned keys;      // ZEMUI_KEY_* pressed this frame
    const char* typed;  // characters typed this frame
    int clip;           // the clipboard shortcut of this frame (3 = paste), 0 none
    const char* paste;  // the clipboard's text when clip is 3
    int wheel;          // wheel steps, positive turned away from the user
    int find;           // Ctrl+F this frame
};

// [SECTION] Interaction state -------------------------------------------------------------------

extern int g_sel;                    // single selection: a selection index, -1 none
extern std::vector<int> g_ms, g_mn;  // multi-selection: selection indexes and note indexes
extern int g_ms_page;
extern int g_mq, g_mq_x0, g_mq_y0, g_mq_x1, g_mq_y1;       // marquee (screen corners)
extern int g_rc_drag, g_rd_x0, g_rd_y0, g_rd_x1, g_rd_y1;  // rectangle gesture: start and current
extern std::vector<int> g_pm_x, g_pm_y;                    // in-progress points
extern int g_pm_page;
extern int g_xh_on, g_xh_px, g_xh_py, g_xh_snap;  // crosshair (page point)
extern int g_tcur_on, g_tcur_x, g_tcur_y;         // tool cursor badge (screen)
extern int g_pe_k, g_pe_v;                        // dragged polyline vertex
extern int g_sub_idx, g_sp_ax, g_sp_ay;           // subtract prompt: area index and anchor
extern int g_tb_hover, g_tb_hist_req;             // dock hover; 1 undo or 2 redo requested

// [SECTION] Input step --------------------------------------------------------------------------

// Reads the platform's input and runs tools_input.
void tools_pre(int x, int y, int w, int h);
void tools_input(const ToolInput* in, int x, int y, int w, int h);
// Whether a selection index is part of the multi-selection.
int ms_has(int sel);
// Switches to the tool, or back to Select when it is already active.
void tools_toggle(int tool);
// Forgets every measurement, note, the scale and all tool state: another document became current,
// or the undo history is about to restore a snapshot.
void tools_clear_shapes(void);

const char* tb_label(int tool);
const char* tb_title(int tool);
const char* tb_desc(int tool);
// Dock buttons 0..5 are the tools, 6 Undo, 7 Redo.
const char* dock_title(int button);
const char* dock_key(int button);

// Dock geometry in the area (screen pixels): panel, button row and the button under a point.
int tb_x(int x, int w);
int tb_y(int y, int h);
int tb_by(int y, int h);
int tb_btn_x(int x, int w, int button);
int tb_sep_x(int x, int w);
int tb_hit(int x, int y, int w, int h, int mx, int my);
const int TB_W = 365, TB_H = 54, TB_BTN = 42;

// Length of the in-progress points (page units, no closing segment).
int pm_len(void);

// Snap search over the measurements of the current page: 1 and the point in g_sn_x/_y when one
// lies within 20 pixels of the screen point.
int snap_shapes(int mx, int my);
extern int g_sn_x, g_sn_y;

// Hit geometry of stored measurements, squared screen pixels.
int line_dist2(int line, int mx, int my, int x, int y, int w, int h);
int poly_dist2(int polyline, int mx, int my);
int poly_inside(int polyline, int mx, int my);

// Deleting and editing rebuild the stores (the vertex pool in polyline order) and ask the takeoff
// for a rebuild.
void rect_delete(int i);
void ln_delete(int i);
void pl_delete(int i);
void pl_insert_vertex(int polyline, int position, int x, int y);
// Deletes by selection index.
void sel_delete(int sel);

// Subtract prompt card for the anchor, within the area.
void sub_box(int x, int y, int w, int h, int* bx, int* by, int* bw, int* bh);
void sub_answer(int yes);

// [SECTION] Drawing -----------------------------------------------------------------------------

// Before the page is drawn: brings the stored shapes' retained layer up to date and asks the page
// client to put it on in the page's own pass. tools_draw puts on what that did not cover (or, when
// tools_place was not called this frame, all of it).
void tools_place(int x, int y, int w, int h);
void tools_draw(int x, int y, int w, int h);
// Frames drawn; carets of the tools' text fields show while (g_frame / 30) is even.
extern int g_frame;

// [SECTION] Automation --------------------------------------------------------------------------

// The automation switches of the tools (VEMORA_TOOLS_FILL, VEMORA_TOOLS_DUMP), once a frame after
// the input step and the measurement file's step (shapes_post calls it).
void tools_script_post(void);
// Lines that later steps of the frame add to the dump (the measurement file's state).
extern std::string g_tools_dump_extra;

#endif
