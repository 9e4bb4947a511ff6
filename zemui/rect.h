// rect.h — the platform layer's one rectangle type (device pixels unless a name says otherwise,
// origin top-left) and the few operations every user of it shares.
#pragma once

struct ZemRect {
    int x, y, w, h;
};

// The common part of a and b; w and h 0 when they do not meet.
ZemRect zem_rect_meet(ZemRect a, ZemRect b);
// 1 when `inner` lies inside `outer` (edges included).
int zem_rect_contains(ZemRect outer, ZemRect inner);
