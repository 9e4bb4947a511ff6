// The page controls floating over the page area: a page stepper at the top left (previous page,
// the page-number field, next page), a zoom panel at the bottom right (zoom out, the percentage
// that resets to 100 %, zoom in, "Fit") and the save status at the bottom left.
//
// USAGE
//   Once a frame: cvui_pre(area) before the measuring tools' input step (they ask cvui_hit
//   whether the mouse is over the controls), cvui_draw after the tools are drawn. Active only
//   while a page is loaded.
//
// UNITS AND RESULTS
//   Areas are (x, y, width, height) in screen pixels; slots are the CVUI_* numbers, -1 none.
//   Booleans are 1 or 0; nothing here fails.
#ifndef VEMORA_CVUI_H
#define VEMORA_CVUI_H

#include <string>

struct ToolInput;

enum {
    CVUI_PREV = 0,
    CVUI_FIELD = 1,
    CVUI_NEXT = 2,
    CVUI_MINUS = 3,
    CVUI_PLUS = 4,
    CVUI_FIT = 5,
    CVUI_PCT = 6,
    CVUI_SLOTS = 7
};
const int CVUI_PANEL_H = 38, CVUI_BTN = 28, CVUI_FIT_W = 61, CVUI_DIGITS = 6;

// The layout of this frame (screen pixels).
struct CvuiLayout {
    int ax, ay, aw, ah;            // the page area
    int st_x, st_y, st_w;          // stepper panel
    int prev_x, label_x, label_w;  // previous button, the "Page" field
    int num_x, num_w, next_x;      // the number's right-aligned box (w_0), next button
    int count_w;                   // the count label's width
    int zp_x, zp_y, zp_w;          // zoom panel
    int minus_x, pct_x, pct_w;     // zoom-out button, the percentage
    int plus_x, fit_x;             // zoom-in and "Fit" buttons
};

extern int g_cvui_on;               // a page is loaded and the controls were laid out this frame
extern int g_cvui_hov, g_cvui_tip;  // hovered slot and tooltip slot
extern int g_pg_focus;              // the page field has the keyboard
extern std::string g_pg_buf;        // its digits
extern CvuiLayout g_cvui;
// The page number's box, ringed by the guided tour (the buttons go to g_hl_x/g_hl_w 2..6).
extern int g_hl_pg_x, g_hl_pg_w;
// What the save status said when last drawn: "Saving...", "Saved" or "" (not drawn).
extern const char* g_cvui_status;

// Reads the platform's input and runs cvui_input.
void cvui_pre(int x, int y, int w, int h);
void cvui_input(const ToolInput* in, int x, int y, int w, int h);
void cvui_layout(int x, int y, int w, int h);
int cvui_slot(int mx, int my);
int cvui_slot_enabled(int slot);
// Whether the mouse is over either panel (0 while inactive).
int cvui_hit(int mx, int my);
int cvui_in(int mx, int my, int x, int y, int w, int h);
const char* cvui_pages_label(void);  // " / 14"
const char* cvui_num_label(void);    // "3", or the digits typed while the field has focus
const char* cvui_zoom_label(void);   // "250%"
const char* cvui_tip_title(int slot);
const char* cvui_tip_key(int slot);

// 1 while the page-number field has the keyboard.
int cvui_page_field_focused(void);
// Takes the keyboard from the page-number field (another field took it).
void cvui_blur(void);

// Lines for the tools' state dump: "cvui on focus digits prev-enabled next-enabled hovered status"
// and "cvl" with the layout's numbers.
void cvui_dump(std::string* out);

// Draws the controls laid out by cvui_pre; `dirty`: the measurements have unsaved changes.
void cvui_draw(int x, int y, int h, int dirty);

#endif
