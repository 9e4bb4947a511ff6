// The frame loop: drains events, draws on demand and paces itself.
//
// While something is happening (input, a held button, an invalidation from any thread) every
// turn draws a frame, and keeps doing so for 2 s after the last activity; then the loop only
// polls events every 15 ms. Under a virtual display there is no vertical sync to wait on, so an
// active loop sleeps out the rest of a display refresh instead of spinning (unless unbounded).
#include "input.h"
#include "window_geom.h"
#include "zem.h"
#include "render_internal.h"
#include "zemui_scratch.h"

#include <epoxy/gl.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

SDL_Window* g_hwnd;
SDL_GLContext g_ctx;
int g_rtv;
int g_borderless;
uint8_t g_composited;
float g_dpi_scale = 1.0f;
float g_corner_pt, g_corner_px;
int g_view_w, g_view_h;
std::atomic<uint8_t> g_dirty;
std::atomic<int64_t> g_last_activity_us;
int g_unbounded_fps;
unsigned g_pending_wmsz;
uint8_t g_in_live_resize;
uint32_t g_ui_tid;
std::atomic<uint32_t> g_ui_beat;
int g_init_win_x = -1, g_init_win_y = -1;
ZemuiDrawFn g_draw_cb;
ZemuiTerminateFn g_terminate_cb;
ZemuiQuitCheckFn g_quit_check_cb;

int g_quit;
int64_t g_frame_period_us = 16667;
static unsigned g_frame_no;  // frames drawn so far
static uint8_t g_in_frame;   // a size event can arrive while a frame is being drawn

enum { IDLE_POLL_US = 15000, ACTIVE_WINDOW_US = 1999999, SLOW_FRAME_MS = 25, SLOW_PUMP_MS = 26 };

// [SECTION] Invalidation and scale --------------------------------------------------------------

void zemui_invalidate(void) {
    g_last_activity_us.store(zemui_now_us(), std::memory_order_relaxed);
    g_dirty.store(0, std::memory_order_relaxed);
}

void zem_request_redraw(void) { zemui_invalidate(); }

float zem_scale(void) { return (float)g_input.ui_zoom_pct / 100.0f * g_dpi_scale; }

int zem_logical_from_px(int px) { return (int)lroundf((float)px / zem_scale()); }

int zemui_view_width(void) { return zem_logical_from_px(g_view_w); }
int zemui_view_height(void) { return zem_logical_from_px(g_view_h); }

// ZEMUI_TRACE_FRAMES=1: every frame goes to the trace log, not only the slow ones.
static int trace_every_frame(void) {
    const char* v = getenv("ZEMUI_TRACE_FRAMES");
    return v && v[0] == '1';
}

// [SECTION] One frame ---------------------------------------------------------------------------

static void push_window_rings(void) {
    ZemRing rings[2];
    zem_border_rings(g_view_w, g_view_h, g_corner_px, zem_scale(), rings);
    const uint32_t colour[2] = {89u << 24, 0xFFFFFFu | 31u << 24};
    for (int i = 0; i < 2; i++) {
        const ZemRing& r = rings[i];
        zem_push_shape(1, r.x, r.y, r.w, r.h, r.cx, r.cy, r.ex, r.ey, r.radius, r.half_width, colour[i]);
    }
}

void zem_render_frame(void) {
    if (!g_ctx || !g_rtv || g_in_frame) return;
    g_in_frame = 1;
    int64_t t0 = zemui_now_us();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, g_view_w, g_view_h);
    zem_renderer_begin_frame();
    zem_shot_on_frame(g_frame_no + 1);
    if (g_draw_cb) {
        ZemScratchScope frame_scratch;  // the frame's texts and lists go when the callback returns
        g_draw_cb();
    }
    if (g_borderless && g_view_w >= 8 && g_view_h >= 8 && !zem_window_maximized_by_system()) {
        zem_flush();  // the rings ignore whatever clip the frame left pushed
        zem_clip_reset();
        push_window_rings();
    }
    int64_t t1 = zemui_now_us();
    zem_sync_atlas_textures();
    zem_flush();
    int64_t t2 = zemui_now_us();
    zem_shot_before_present();
    SDL_GL_SwapWindow(g_hwnd);
    int64_t t3 = zemui_now_us();
    g_in_frame = 0;
    g_frame_no++;
    // gap: from the previous frame's start, what a user sees as the frame time.
    static int64_t prev_t0;
    static int every = trace_every_frame();
    int64_t gap = prev_t0 ? t0 - prev_t0 : 0;
    prev_t0 = t0;
    if ((t2 - t0) / 1000 > SLOW_FRAME_MS || g_frame_no <= 5 || every)
        zem_tlog("frame#%d on_draw=%lums atlas+flush=%lums present=%lums gap=%lums", (int)g_frame_no,
                 (unsigned long)((t1 - t0) / 1000), (unsigned long)((t2 - t1) / 1000),
                 (unsigned long)((t3 - t2) / 1000), (unsigned long)(gap / 1000));
}

// The default framebuffer follows the window by itself; only the recorded size changes.
void zem_resize_swapchain(int w, int h) {
    if (w < 1 || h < 1) return;
    g_view_w = w;
    g_view_h = h;
    g_rtv = 1;
}

// [SECTION] Loop --------------------------------------------------------------------------------

static void sleep_until(int64_t deadline_us) { zem_sleep_us(deadline_us - zemui_now_us()); }

int zem_frame_loop(void) {
    for (;;) {
        g_ui_beat.store(zem_tick_ms(), std::memory_order_relaxed);
        int64_t pump_start = zemui_now_us();
        SDL_Event ev;
        while (!g_quit && SDL_PollEvent(&ev)) zem_handle_event(&ev);
        if (g_quit) break;
        int64_t pump_ms = (zemui_now_us() - pump_start) / 1000;
        if (pump_ms >= SLOW_PUMP_MS)
            zem_tlog("message pump stalled %lums (input handlers / on_event)", (unsigned long)pump_ms);

        int minimized = (SDL_GetWindowFlags(g_hwnd) & SDL_WINDOW_MINIMIZED) != 0;
        if (!g_rtv || minimized || g_dirty.load(std::memory_order_relaxed)) {
            zem_sleep_us(IDLE_POLL_US);
            continue;
        }
        g_dirty.store(1, std::memory_order_relaxed);
        int64_t frame_start = zemui_now_us();
        zem_render_frame();
        g_ui_beat.store(zem_tick_ms(), std::memory_order_relaxed);
        if (g_quit) break;

        if (g_pending_wmsz) {
            int edge = (int)g_pending_wmsz;
            g_pending_wmsz = 0;
            zem_run_live_resize(edge);
        }

        int64_t now = zemui_now_us();
        if (g_input.mouse_down || g_unbounded_fps || zem_shot_pending_frames(g_frame_no) ||
            now - g_last_activity_us.load(std::memory_order_relaxed) <= ACTIVE_WINDOW_US)
            g_dirty.store(0, std::memory_order_relaxed);
        if (!g_unbounded_fps && !g_dirty.load(std::memory_order_relaxed))
            sleep_until(frame_start + g_frame_period_us);
    }
    return 0;
}
