// Window chrome and toolbar. The window is borderless, so the program draws its own title bar,
// window buttons, resize edges and outer ring; the title-bar strip also carries the toolbar: the
// product mark on the home screen, the home button and the document tabs with a document open,
// and the theme and help buttons at the right (the update chip, when it shows, left of them).
//
// FRAME
//   build_resize_edges first in the toolkit frame (before the root window, so a press on an edge
//   is taken before any widget sees it); inside the root window build_titlebar, tb_tip_clear,
//   build_toolbar, the screens, tb_tip_draw; tb_tip_paint once the page and its panels are drawn;
//   draw_window_ring as the frame's very last drawing. The builders record toolkit commands; the
//   tooltip and the ring draw straight through the platform.
//   build_toolbar follows build_titlebar in the same frame: a press on the strip that no button
//   or tab took moves the window when the toolbar ends.
//
// UNITS
//   Logical units (window points), y downward, origin at the client area's top-left. Colours are
//   the toolkit's four channels; icon functions take a centre point.
#ifndef VEMORA_CHROME_H
#define VEMORA_CHROME_H

#include <string>

#include "toolkit.h"

// Width of the window buttons at the right when the program draws them (platform kind 1).
const int CHROME_BUTTONS_W = 192;
// Room kept right of the help button for the window's right-hand group.
const int TBAR_RIGHT_INSET = 173;

// Toolbar button kinds, also their entries in g_hl_x / g_hl_w.
enum { TB_HOME = 0, TB_HELP = 7, TB_THEME = 8 };

// x and width of the nine toolbar and page-control targets that the tour rings (logical pixels).
extern int g_hl_x[9], g_hl_w[9];
// The toolbar's tooltip: title (empty = none), second line, centre x and the y it hangs below.
extern std::string g_tip_title, g_tip_sub;
extern int g_tip_x, g_tip_bottom;
// Where the toolbar's left group ends, plus 4.
extern int g_tb_x1;

// Edge code at (x, y) in a w x h view: 1 left, 2 right, 4 top, 8 bottom, OR-ed at the corners
// (which reach 16 points along each side); 0 inside.
int edge_at(int x, int y, int w, int h);
// 192 when the window buttons are ours and at the right, else 0.
int chrome_right_inset(void);

void build_resize_edges(int w, int h);
void build_titlebar(int w);
void draw_window_ring(void);

// The toolbar: left group (mark or home button and tabs), right group (theme, help).
void build_toolbar(int w);
// A 32 x 32 toolbar button of a kind (TB_*); 1 when it was clicked this frame.
int tb_button(int kind, int x, int y);
void tb_tip_clear(void);
// Places the tooltip set this frame inside a view w wide. The page and the panels are drawn after
// the toolkit's commands and would cover a tooltip hanging over them, so it is painted apart, by
// tb_tip_paint, once they have been drawn (straight through the platform).
void tb_tip_draw(int w);
void tb_tip_paint(void);
// Left edge of the right group: the update chip while it shows, else the theme button's x + 36.
int tbar_right_x(int w);
int tbar_help_x(int w);
int tbar_theme_x(int w);

// Colours: a blend of a toward b by t/100 (alpha from a), a colour with another alpha, and the
// soft second stroke of an icon line (55 % the colour, 45 % the title background).
Color chrome_lerp(Color a, Color b, int t);
Color tbi_alpha(Color c, int alpha);
Color tbi_soft(Color c);

// Line icons, each centred on (cx, cy) and drawn with soft two-point strokes.
void tbi_line(int x1, int y1, int x2, int y2, Color c);
void tbi_box(Rect r, int radius, Color fill, Color outline);
void tbi_sep(int x, int y, int h);
void tbi_house(int cx, int cy, Color c);
void tbi_folder(int cx, int cy, Color c);
void tbi_file(int cx, int cy, Color c);
void tbi_chevron(int cx, int cy, Color c);
void tbi_chevron_down(int cx, int cy, Color c);
void tbi_help(int cx, int cy, Color c);
void tbi_sun(int cx, int cy, Color c);
void tbi_moon(int cx, int cy, Color c, Color background);
void tbi_ruler(int cx, int cy, Color c);
void tbi_minus(int cx, int cy, Color c);
void tbi_plus(int cx, int cy, Color c);
void tbi_x(int cx, int cy, Color c);

#endif
