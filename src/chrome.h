// Window chrome and toolbar: resize edges, title bar, toolbar buttons and their tooltip, and the
// window's outline ring.
#ifndef VEMORA_CHROME_H
#define VEMORA_CHROME_H

// x and width of the nine toolbar and page-control targets that the tour rings (logical pixels).
extern int g_hl_x[9], g_hl_w[9];

void build_resize_edges(int w, int h);
void build_titlebar(int w);
void build_toolbar(int w);
void tb_tip_clear(void);
void tb_tip_draw(int w);
void draw_window_ring(void);

#endif
