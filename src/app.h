// The application shell (main.cpp): fixed geometry, the core record, the UI context and the frame
// pipeline that calls every module in its fixed order. Each module has its own header next to its
// source; modules whose screens are still to come answer with their idle behaviour (nothing
// drawn, nothing consumed), so the pipeline keeps its shape as they land.
#ifndef VEMORA_APP_H
#define VEMORA_APP_H

#include "toolkit.h"

const int TITLEBAR_H = 48;
const int SIDEBAR_W = 288;  // takeoff sidebar on the left; the notes panel takes as much on the right
const int FONT_SIZE = 13;
const char* const APP_VERSION = "0.1.5768";
const char* const APP_DATE = "Nov 3, 2026";
extern int RADIUS_WINDOW;

struct App {
    unsigned char dark;
    int win_x, win_y, win_w, win_h;
    int scale;  // the document's scale: millionths of the unit per PDF point; 0 or less = none
    int tool;   // the active measuring tool
};

extern Context ui;
extern App g_core;
extern int g_dark;
extern int g_win_chrome;
extern int g_core_frames;
extern long long g_frame_prev_ms;

void App_init(App* a);
void App_toggle_dark(App* a);
int dark_int(void);
// The page area: right of the takeoff sidebar, below the title bar and tabs, left of the notes
// panel (logical pixels).
int cv_x(void);
int cv_y(void);
int cv_w(void);
int cv_h(void);

// Hides this frame's pointer (ZEMUI_HIDE_POINTER) and keyboard (ZEMUI_HIDE_KEYS) from everything
// that reads input after the caller: the shared input record `ui` and the platform's getters.
// The overlays that own the input for a frame (the bug form, the update chip) call it once they
// have read what they need.
void App_hide_input(int parts);

void on_draw(void);
void on_terminate(void);
void build_ui(void);
void feed_input(void);
void menu_dispatch(void);
void sync_window_geometry(void);
Lid uid_root_window(void);

#endif
