// The takeoff sidebar left of the page area: the scope toggle, the scale card with the scale menu's
// opener, the net-area and length tiles, the row list with copy buttons, and the footer with
// "Copy all" and "Export CSV". The rows and texts are the takeoff module's (takeoff.h).
//
// Positions: x from the sidebar's left edge (the page area's x - 288), y from the area's top.
// The footer is anchored to the area's bottom and the list takes the height between, so every
// window height reaches both buttons.
#ifndef VEMORA_SIDEBAR_H
#define VEMORA_SIDEBAR_H

struct ToolInput;

// Frames left to show "Copied" / "Exported" / "Export failed", and what showed it: a row index,
// -2 the net tile, -4 the length tile, -5 copy all, -6 export, -7 a failed export.
extern int g_copied, g_copied_what;
extern int g_tk_hover, g_tk_copy_hover, g_tk_foot_hover;
// Where this frame drew the net-area tile's copy icon (a 14 x 14 box) and the "Change" link's
// press rectangle (the scale menu's opener): the targets the guided tour rings. Screen pixels.
extern int g_tk_copy_x, g_tk_copy_y;
extern int g_tk_link_x, g_tk_link_y, g_tk_link_w, g_tk_link_h;

// Once a frame in the tools' input step: counts the feedback down and takes a finished export.
void tk_tick(void);
// The sidebar's input step while the mouse is over it.
void tk_pointer(const ToolInput* in, int x, int y, int w, int h);
// List geometry for an area height: its top, height and the footer's top.
int tk_list_h(int h);
int tk_footer_y(int h);
// The row (display position in g_tk_order) under a list y (relative to the list top), -1 none.
int tk_hit_row(int list_y);
// A row's top in the list content.
int tk_row_top(int pos);
// Scrolls the list so the row is visible in a list of the given height.
void tk_reveal(int row, int list_h);
// Brings a measurement into view on the page, switching page when needed.
void sel_reveal(int sel, int x, int y, int w, int h);
// Starts the export: the save panel runs without blocking frames; tk_tick writes the file.
void tk_export(void);
void draw_sidebar(int x, int y, int h);

#endif
