// Window chrome and toolbar: title bar, window buttons, resize edges and the window ring.
#include "chrome.h"

int g_hl_x[9], g_hl_w[9];

void build_resize_edges(int w, int h) { (void)w, (void)h; }
void build_titlebar(int w) { (void)w; }
void build_toolbar(int w) { (void)w; }
void tb_tip_clear(void) {}
void tb_tip_draw(int w) { (void)w; }
void draw_window_ring(void) {}
