// The application shell: fixed geometry, the core record and the modules the frame pipeline
// calls in its fixed order. Modules whose screens are still to come answer with their idle
// behaviour (nothing drawn, nothing consumed), so the pipeline keeps its shape as they land.
#ifndef VEMORA_APP_H
#define VEMORA_APP_H

#include <string>

const int TITLEBAR_H = 48;
const int SIDEBAR_W = 288;  // takeoff sidebar on the left; the notes panel takes as much on the right
const int FONT_SIZE = 13;
extern int RADIUS_WINDOW;

struct App {
    unsigned char dark;
    int win_x, win_y, win_w, win_h;
};

extern App g_core;
extern int g_dark;
extern int g_win_chrome;
extern int g_tab_h;
extern int g_tut_seen;
extern int g_hm_list;
extern int g_core_frames;
extern long long g_frame_prev_ms;
extern int g_hl_x[9], g_hl_w[9];

void App_init(App* a);
void App_toggle_dark(App* a);
int dark_int(void);
int cv_x(void);
int cv_y(void);
int cv_w(void);
int cv_h(void);

void on_draw(void);
void on_terminate(void);
void build_ui(void);
void feed_input(void);
void menu_dispatch(void);
void sync_window_geometry(void);
unsigned uid_root_window(void);

// Developer overlay and element registry.
void hud_init(void);
void hud_register_file(const char* name, int tag);
void hud_input(void);
void hud_frame_end(void);
void hud_draw(void);
void hud_finish(void);
void hud_overlay(void);
void hud_collect(void);
void hud_reset_count(void);
int hud_enabled(void);
void hud_add(const char* name, int x, int y, int w, int h);
extern long long g_hud_t0, g_hud_frame_us;

// Guided tour.
void tut_input(int w, int h);
void tut_draw(int w, int h);
void tut_start(void);
void tut_finish(void);
int tut_running(void);

// Bug-report form and update client.
void bugui_input(int w, int h);
void bugui_draw(int w, int h);
int bugui_open(void);
void upd_input(void);
void upd_draw(void);

// Settings and recent files.
const char* persist_settings_path(void);
void persist_parse_recent(const std::string& text);
// Reads the window record; 1 when any of its keys was present.
int persist_parse_text(const std::string& text, int* dark, int* x, int* y, int* w, int* h);
void persist_maybe_save(int dark, int x, int y, int w, int h, long long now_us);
std::string persist_format(int dark, int x, int y, int w, int h);
void persist_clear_dirty(void);

// Files.
std::string disk_read_file(const char* path);
int disk_write_file(const char* path, const std::string& bytes);
int disk_mkdir_p(const char* path);

// Tabs and home screen.
void tabs_sync(void);
int tabs_count(void);
int tabs_active(void);
void tabs_switch(int index);
void tabs_close(int index);
int home_sync(void);
int home_search_focused(void);
void build_home(int w, int h);

// Window chrome and toolbar.
void build_resize_edges(int w, int h);
void build_titlebar(int w);
void build_toolbar(int w);
void tb_tip_clear(void);
void tb_tip_draw(int w);
void draw_window_ring(void);

// Measuring tools, page controls and the measurement file.
void tools_pre(int x, int y, int w, int h);
void shapes_post(int x, int y, int w, int h);
void tools_draw(int x, int y, int w, int h);
void cvui_pre(int x, int y, int w, int h);
void cvui_draw(int x, int y, int h, int dirty);
int cvui_page_field_focused(void);
int ss_dirty(void);
unsigned ss_sum(void);
unsigned ss_saved_sum(void);
int ss_opens(void);
void ss_save(void);

#endif
