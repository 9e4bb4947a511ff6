// Rectangle arithmetic shared by the window chrome, GL targets and both page back ends.
#include "rect.h"

static int imin(int a, int b) { return a < b ? a : b; }
static int imax(int a, int b) { return a > b ? a : b; }

ZemRect zem_rect_meet(ZemRect a, ZemRect b) {
    int l = imax(a.x, b.x), t = imax(a.y, b.y);
    int r = imin(a.x + a.w, b.x + b.w), btm = imin(a.y + a.h, b.y + b.h);
    if (r <= l || btm <= t) return ZemRect{l, t, 0, 0};
    return ZemRect{l, t, r - l, btm - t};
}

int zem_rect_contains(ZemRect outer, ZemRect in) {
    return in.x >= outer.x && in.y >= outer.y && in.x + in.w <= outer.x + outer.w &&
           in.y + in.h <= outer.y + outer.h;
}
