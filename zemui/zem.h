// zem.h — state and seams shared by the platform layer's own files (not for the application).
//
// The platform state is a set of module globals owned by the UI thread. Only g_dirty,
// g_last_activity_us and g_ui_beat are touched by other threads, each with single atomic
// operations and no lock: a lost race only delays a frame.
#pragma once

#include "rect.h"
#include "zemui.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <stdint.h>

// [SECTION] Platform state ----------------------------------------------------------------------

extern SDL_Window* g_hwnd;   // null until created and after destruction
extern SDL_GLContext g_ctx;  // the GL context, shared with the page client
extern int g_rtv;            // 1 = the default framebuffer has a usable size
extern int g_borderless;
extern uint8_t g_composited;  // always 0: no transparent corners on X11
extern float g_dpi_scale;     // max(1, DPI / 96)
extern float g_corner_pt, g_corner_px;
extern int g_view_w, g_view_h;        // client size in pixels
extern std::atomic<uint8_t> g_dirty;  // 1 = drawn and nothing asked for another frame
extern std::atomic<int64_t> g_last_activity_us;
extern int g_unbounded_fps;
extern unsigned g_pending_wmsz;  // edge code of a resize queued by the chrome, 0 = none
extern uint8_t g_in_live_resize;
extern uint32_t g_ui_tid;
extern std::atomic<uint32_t> g_ui_beat;  // millisecond tick of the latest loop heartbeat
extern int g_init_win_x, g_init_win_y;
extern char g_dropped_pdf[4096];  // first PDF of the latest drop; the page client takes it

extern ZemuiDrawFn g_draw_cb;
extern ZemuiTerminateFn g_terminate_cb;
extern ZemuiQuitCheckFn g_quit_check_cb;

// Linux values of the settings the input rules take from the system.
enum { ZEM_DOUBLE_CLICK_MS = 500, ZEM_WHEEL_LINES = 3, ZEM_WHEEL_DELTA = 120 };

// [SECTION] Clock and scale ---------------------------------------------------------------------

uint32_t zem_tick_ms(void);  // CLOCK_MONOTONIC in milliseconds, wraps like a tick count
void zem_sleep_us(int64_t us);
float zem_scale(void);            // ui zoom / 100 × g_dpi_scale
int zem_logical_from_px(int px);  // round(px / scale)

// [SECTION] Window and loop internals -----------------------------------------------------------

extern int g_quit;                 // the window is gone: the loop ends after this turn
extern int64_t g_frame_period_us;  // active-loop pacing: one display refresh

int zem_frame_loop(void);
void zem_render_frame(void);
void zem_resize_swapchain(int w, int h);
// A size change: records it and draws a frame at once.
void zem_on_size(int w, int h);
// Reads the window's display again: DPI scale, corner size, refresh period.
void zem_update_display(void);
// Handles one SDL event; returns 1 when the loop must end.
int zem_handle_event(const SDL_Event* ev);
// Close request from the system: asks the quit check, then destroys.
void zem_request_close(void);
// Destroys the window: terminate callback, then the loop ends after the current turn.
void zem_destroy_window(void);
int zem_window_maximized_by_system(void);
void zem_run_live_resize(int edge);
void zem_apply_cursor(void);
// Posts a close request to the UI thread; safe from any thread.
void zem_post_close(void);

// [SECTION] Screenshot --------------------------------------------------------------------------

void zem_shot_config(void);                   // reads ZEMUI_SHOT_FRAME once
void zem_shot_on_frame(unsigned frame);       // the loop's own trigger, before the draw callback
int zem_shot_pending_frames(unsigned frame);  // 1 while the automatic shot is still to come
void zem_shot_before_present(void);           // reads back and writes the PNG when one was asked for

// [SECTION] Crash log and trace -----------------------------------------------------------------

void zem_crash_install(void);
void zem_tlog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int zem_tlog_enabled(void);
void zem_watchdog_start(void);
// Filled in by the child-process module: writes the running children started from thread tid
// into buf; returns the length written. Null until child processes exist.
extern int (*g_inflight_hook)(uint32_t tid, char* buf, int cap);

// [SECTION] GL helpers (gl_util.cpp) ------------------------------------------------------------

// GL's window origin is bottom-left; every scissor, viewport, copy and read-back rectangle goes
// through this one conversion from a top-left rectangle of a target fb_h pixels tall.
ZemRect zem_gl_rect_from_top_left(int x, int y, int w, int h, int fb_h);

// Texture options: filtering (neither = left to the sampler), mipmaps built from level 0, edges
// clamped.
enum { ZEM_TEX_NEAREST = 1, ZEM_TEX_LINEAR = 2, ZEM_TEX_MIPMAPS = 4, ZEM_TEX_CLAMP = 8 };
// A 2D texture w x h of `internal` format from tightly packed rows (null pixels: contents
// undefined). The GL name, or 0 after a GL error (earlier errors are cleared first).
// 1 when the current context renders in software (llvmpipe, softpipe, SwiftShader): every pixel
// of every pass costs CPU time there.
int zem_gl_software(void);
unsigned zem_gl_texture(unsigned internal, int w, int h, unsigned format, unsigned type, const void* pixels,
                        int flags);
// A tw x th RGBA8 texture holding the w x h premultiplied BGRA texels at its top left; the rest
// repeats their last column and row, so mip levels built over it see what clamping shows.
unsigned zem_gl_texture_padded(int w, int h, int tw, int th, const uint8_t* bgra, int flags);

// [SECTION] Renderer seam -----------------------------------------------------------------------
// The frame loop calls these; the quad renderer (quads.cpp) and font atlas (fonts.cpp) provide
// them. frame_loop.cpp holds weak empty defaults so the loop links and runs before they exist.

int zem_renderer_init(void);          // after the context exists; 0 = ready
void zem_renderer_begin_frame(void);  // resets clip stack, batch, counters; publishes counts
// One quad with the given shape fields; colour packed R | G<<8 | B<<16 | A<<24.
void zem_push_shape(int mode, float x, float y, float w, float h, float cx, float cy, float ex, float ey,
                    float radius, float half_width, uint32_t colour);
void zem_flush(void);
void zem_sync_atlas_textures(void);
int zem_srgb_linear_enabled(void);

// [SECTION] Files and the data directory (files.cpp, data_dir.cpp) -----------------------------

// zemui_write_file that never replaces: 0 written, 1 the name was taken (nothing written), -1
// failure. The name is claimed atomically, so a file made meanwhile is never overwritten either.
int zem_write_new_file(const char* path, const void* data, size_t size);
// Tests only: take `base` as the executable's name (null = the real one) and forget that this
// process already looked for earlier data folders.
void zem_data_dir_pretend(const char* base);
