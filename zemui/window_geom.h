// window_geom.h — window arithmetic of the chrome operations, free of SDL so tests can table it.
// All rectangles are outer window rectangles in screen pixels.
#pragma once

#include "rect.h"

// 1 when win fills work within 4 pixels on every side.
int zem_rect_fills(ZemRect win, ZemRect work);
// The custom zoom toggle: the rectangle to move the window to. restore is the rectangle saved
// before zooming (empty when w or h <= 0); it is updated when the window zooms.
ZemRect zem_zoom_toggle_target(ZemRect win, ZemRect work, ZemRect* restore);
// 1 for the edge codes a resize may start from: 1, 2, 4, 5, 6, 8, 9, 10.
int zem_resize_edge_valid(int edge);
// The window rectangle after the mouse moved (dx, dy) since a resize from edge began; the edges
// opposite the dragged ones stay put and the size never drops below min_w × min_h.
ZemRect zem_resize_rect(ZemRect start, int edge, int dx, int dy, int min_w, int min_h);

enum ZemCursor {
    ZEM_CURSOR_ARROW,
    ZEM_CURSOR_WE,
    ZEM_CURSOR_NS,
    ZEM_CURSOR_NWSE,
    ZEM_CURSOR_NESW,
    ZEM_CURSOR_HAND,
    ZEM_CURSOR_IBEAM,
    ZEM_CURSOR_COUNT
};
ZemCursor zem_cursor_for_kind(int kind);

// The two window border rings as stroked rounded boxes in logical units (quad, centre, extent,
// radius, half width), for a client area of w × h pixels.
struct ZemRing {
    float x, y, w, h, cx, cy, ex, ey, radius, half_width;
};
void zem_border_rings(int w_px, int h_px, float corner_px, float scale, ZemRing out[2]);
