// Window arithmetic of the chrome operations (zoom toggle, edge resize, cursors, border rings).
#include "window_geom.h"

#include <math.h>

// The tolerance is inclusive: 100 and 104 match, 100 and 105 do not.
static int near4(int a, int b) { return a - b <= 4 && b - a <= 4; }

int zem_rect_fills(ZemRect win, ZemRect work) {
    // Compares edges rather than sizes, so the widths may differ by up to 8 when both sides are
    // off by 4.
    return near4(win.x, work.x) && near4(win.y, work.y) && near4(win.x + win.w, work.x + work.w) &&
           near4(win.y + win.h, work.y + work.h);
}

ZemRect zem_zoom_toggle_target(ZemRect win, ZemRect work, ZemRect* restore) {
    // Zoomed is judged from geometry alone, so a window dragged to fill the work area also counts.
    if (zem_rect_fills(win, work)) {
        if (restore->w <= 0 || restore->h <= 0) {
            // Nothing to go back to (the window started zoomed): a centred three-quarter window.
            int nw = work.w * 3 / 4, nh = work.h * 3 / 4;
            *restore = {work.x + (work.w - nw) / 2, work.y + (work.h - nh) / 2, nw, nh};
        }
        return *restore;
    }
    *restore = win;
    return work;
}

int zem_resize_edge_valid(int edge) {
    // Bits are 1 left, 2 right, 4 top, 8 bottom; opposite pairs such as 3 and 12 are refused.
    switch (edge) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10: return 1;
    default: return 0;
    }
}

ZemRect zem_resize_rect(ZemRect s, int edge, int dx, int dy, int min_w, int min_h) {
    ZemRect r = s;
    if (edge & 1) {
        r.w = s.w - dx < min_w ? min_w : s.w - dx;
        // Uses the clamped width to hold the right edge: x 100, w 300, dx 250, min_w 200 gives w
        // 200, x 200, right edge still 400.
        r.x = s.x + s.w - r.w;
    } else if (edge & 2) {
        r.w = s.w + dx < min_w ? min_w : s.w + dx;
    }
    if (edge & 4) {
        r.h = s.h - dy < min_h ? min_h : s.h - dy;
        r.y = s.y + s.h - r.h;
    } else if (edge & 8) {
        r.h = s.h + dy < min_h ? min_h : s.h + dy;
    }
    return r;
}

ZemCursor zem_cursor_for_kind(int kind) {
    // Kinds up to 10 are the resize edge codes.
    switch (kind) {
    case 1:
    case 2: return ZEM_CURSOR_WE;
    case 4:
    case 8: return ZEM_CURSOR_NS;
    case 5:
    case 10: return ZEM_CURSOR_NWSE;
    case 6:
    case 9: return ZEM_CURSOR_NESW;
    case 16: return ZEM_CURSOR_HAND;
    case 17: return ZEM_CURSOR_IBEAM;
    default: return ZEM_CURSOR_ARROW;
    }
}

// A dark outer line and a faint light inner line, each one pixel wide, hugging the client edge.
void zem_border_rings(int w_px, int h_px, float corner_px, float scale, ZemRing out[2]) {
    // Insets centre the strokes on the first and second pixel from the edge.
    const float inset[2] = {0.5f, 1.5f};
    for (int i = 0; i < 2; i++) {
        float hw = 0.5f / scale;
        float x0 = inset[i] / scale, y0 = inset[i] / scale;
        float w = (w_px - 2 * inset[i]) / scale, h = (h_px - 2 * inset[i]) / scale;
        // Leaves one logical unit of quad beyond the stroke's outer edge.
        float pad = 1.0f + hw;
        ZemRing& r = out[i];
        r.x = x0 - pad;
        r.y = y0 - pad;
        r.w = w + 2 * pad;
        r.h = h + 2 * pad;
        r.cx = x0 + w / 2;
        r.cy = y0 + h / 2;
        r.ex = w / 2;
        r.ey = h / 2;
        // Shrinking by the inset keeps both arcs concentric; corners smaller than the inset become
        // square.
        r.radius = fmaxf(0.0f, corner_px - inset[i]) / scale;
        r.half_width = hw;
    }
}
