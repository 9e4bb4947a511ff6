// clip.cpp: the clip stack. Each push narrows the clip to its intersection with the one below;
// the renderer cuts the batch at every change because the scissor is per draw.
#include <math.h>

#include "render_internal.h"

void zem_clip_reset(void) { g_render.clip_depth = 0; }

void zemui_push_clip(int x, int y, int w, int h) {
    zem_flush();
    if (g_render.clip_depth >= ZEM_CLIP_MAX) return;
    if (g_render.clip_depth > 0) {
        const int* top = g_render.clip[g_render.clip_depth - 1];
        int left = x > top[0] ? x : top[0];
        int upper = y > top[1] ? y : top[1];
        int right = x + w < top[0] + top[2] ? x + w : top[0] + top[2];
        int lower = y + h < top[1] + top[3] ? y + h : top[1] + top[3];
        x = left, y = upper;
        w = right - left > 0 ? right - left : 0;
        h = lower - upper > 0 ? lower - upper : 0;
    }
    int* c = g_render.clip[g_render.clip_depth++];
    c[0] = x, c[1] = y, c[2] = w, c[3] = h;
}

void zemui_pop_clip(void) {
    zem_flush();
    if (g_render.clip_depth > 0) g_render.clip_depth--;
}

void zem_clip_scissor_px(int out[4]) {
    if (g_render.clip_depth == 0) {
        out[0] = 0, out[1] = 0, out[2] = g_render.view_w, out[3] = g_render.view_h;
        return;
    }
    const int* c = g_render.clip[g_render.clip_depth - 1];
    float s = g_render.scale;
    int left = (int)lroundf(c[0] * s), top = (int)lroundf(c[1] * s);
    int right = (int)lroundf((c[0] + c[2]) * s), bottom = (int)lroundf((c[1] + c[3]) * s);
    out[0] = left;
    out[1] = top;
    out[2] = right > left ? right - left : 0;
    out[3] = bottom > top ? bottom - top : 0;
}
