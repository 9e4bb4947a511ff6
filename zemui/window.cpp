// The window: start-up, the chrome's window operations and the move/resize tracking.
//
// The window is borderless and drawn entirely by the application, so moving and resizing are
// done here from global mouse deltas until the left button is released. That works the same
// with or without a window manager.
#include "input.h"
#include "window_geom.h"
#include "zem.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <epoxy/gl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <thread>
#include <unistd.h>

enum { MIN_WINDOW_W = 320, MIN_WINDOW_H = 200, TRACK_POLL_US = 4000 };

static int g_destroyed;
static ZemRect g_restore;  // window rectangle saved before the custom zoom
static int g_cursor_kind, g_cursor_shown = -1;
static SDL_Cursor* g_cursors[ZEM_CURSOR_COUNT];

// [SECTION] Callbacks and settings --------------------------------------------------------------

void zemui_set_draw_callback(ZemuiDrawFn fn) { g_draw_cb = fn; }
void zemui_set_terminate_callback(ZemuiTerminateFn fn) { g_terminate_cb = fn; }
void zemui_set_quit_check_cb(ZemuiQuitCheckFn fn) { g_quit_check_cb = fn; }
void zemui_set_app_version(const char*, const char*) {}

void zemui_set_initial_window_position(int x, int y) {
    g_init_win_x = x;
    g_init_win_y = y;
}

void zemui_set_unbounded_fps(int on) {
    g_unbounded_fps = on ? 1 : 0;
    if (g_ctx) SDL_GL_SetSwapInterval(g_unbounded_fps ? 0 : 1);
    zemui_invalidate();
}

int zemui_unbounded_fps(void) { return g_unbounded_fps; }

// [SECTION] Display scale and pacing ------------------------------------------------------------

// DPI / 96, never below 1; Xvfb reports no DPI, which counts as 96.
static float display_scale(int display) {
    float hdpi = 0;
    if (SDL_GetDisplayDPI(display, nullptr, &hdpi, nullptr) != 0 || hdpi <= 0) hdpi = 96.0f;
    return fmaxf(1.0f, hdpi / 96.0f);
}

void zem_update_display(void) {
    int display = g_hwnd ? SDL_GetWindowDisplayIndex(g_hwnd) : 0;
    if (display < 0) display = 0;
    g_dpi_scale = display_scale(display);
    g_corner_px = g_corner_pt * g_dpi_scale;
    // One frame per display refresh; a missing or odd rate counts as 60 Hz.
    SDL_DisplayMode mode;
    int hz = SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    if (hz < 30 || hz > 360) hz = 60;
    g_frame_period_us = 1000000 / hz;
}

// [SECTION] Start-up ----------------------------------------------------------------------------

static int fail(const char* msg) {
    if (msg) fputs(msg, stderr);
    if (g_ctx) SDL_GL_DeleteContext(g_ctx);
    if (g_hwnd) SDL_DestroyWindow(g_hwnd);
    g_ctx = nullptr;
    g_hwnd = nullptr;
    SDL_Quit();
    return -1;
}

int zemui_run(const char* title, int width, int height, int borderless, int corner_radius) {
    zem_crash_install();
    zem_tlog("zemui_run enter (everything before this is main()'s init)");
    g_ui_tid = (uint32_t)gettid();
    g_ui_beat.store(zem_tick_ms());
    zem_watchdog_start();
    if (!getenv("HOME") && getenv("USERPROFILE")) setenv("HOME", getenv("USERPROFILE"), 1);
    const char* unbounded = getenv("ZEMUI_UNBOUNDED");
    if (unbounded && strcmp(unbounded, "1") == 0) g_unbounded_fps = 1;
    zem_shot_config();

    // A drawing tool should not keep the screen awake, should take the first click on an inactive
    // window, and should not switch the desktop's compositor off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "[zemui] SDL video init failed: %s\n", SDL_GetError());
        return -1;
    }

    g_borderless = borderless ? 1 : 0;
    g_composited = 0;
    g_corner_pt = (float)corner_radius;
    zem_update_display();
    int pw = (int)lroundf((float)width * g_dpi_scale), ph = (int)lroundf((float)height * g_dpi_scale);
    int x = g_init_win_x, y = g_init_win_y;
    if (x < 0 || y < 0) {
        SDL_Rect screen = {0, 0, pw, ph};
        SDL_GetDisplayBounds(0, &screen);
        x = screen.x + (screen.w - pw) / 2;
        y = screen.y + (screen.h - ph) / 2;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, zem_srgb_linear_enabled());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (g_borderless) flags |= SDL_WINDOW_BORDERLESS;
    g_hwnd = SDL_CreateWindow(title ? title : "", x, y, pw, ph, flags);
    if (!g_hwnd) return fail(nullptr);
    g_ctx = SDL_GL_CreateContext(g_hwnd);
    if (!g_ctx) return fail("[zemui] OpenGL device creation failed\n");
    if (epoxy_gl_version() < 33) return fail("[zemui] OpenGL init failed\n");
    SDL_GL_SetSwapInterval(g_unbounded_fps ? 0 : 1);
    if (zem_srgb_linear_enabled()) glEnable(GL_FRAMEBUFFER_SRGB);
    zem_update_display();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(g_hwnd, &dw, &dh);
    zem_resize_swapchain(dw, dh);
    if (zem_renderer_init() != 0) return fail("[zemui] OpenGL init failed\n");

    zem_tlog("OpenGL ready, showing window");
    SDL_ShowWindow(g_hwnd);
    zemui_invalidate();
    int code = zem_frame_loop();

    for (SDL_Cursor*& c : g_cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    SDL_GL_DeleteContext(g_ctx);
    SDL_DestroyWindow(g_hwnd);
    g_ctx = nullptr;
    g_hwnd = nullptr;
    g_rtv = 0;
    SDL_Quit();
    return code;
}

// [SECTION] Close and destroy -------------------------------------------------------------------

static int have_window(void) { return g_hwnd && !g_destroyed; }

// The window disappears at once, but the GL objects stay until the loop ends: this can run
// from inside the draw callback, which may still draw after it returns.
void zem_destroy_window(void) {
    if (!have_window()) return;
    g_destroyed = 1;
    SDL_HideWindow(g_hwnd);
    if (g_terminate_cb) g_terminate_cb();
    g_quit = 1;
}

void zem_request_close(void) {
    if (!have_window()) return;
    if (g_quit_check_cb && !g_quit_check_cb()) return;
    zem_destroy_window();
}

void zemui_window_close(void) { zem_destroy_window(); }

void zem_post_close(void) {
    SDL_Event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = SDL_USEREVENT;
    SDL_PushEvent(&ev);
}

void zemui_capture_after_ms(int ms) {
    std::thread([ms] {
        zem_sleep_us((int64_t)(ms < 0 ? 0 : ms) * 1000);
        zem_post_close();
    }).detach();
}

// [SECTION] Window queries ----------------------------------------------------------------------

static ZemRect window_rect(void) {
    ZemRect r = {0, 0, 0, 0};
    SDL_GetWindowPosition(g_hwnd, &r.x, &r.y);
    SDL_GetWindowSize(g_hwnd, &r.w, &r.h);
    return r;
}

static ZemRect work_area(void) {
    int display = SDL_GetWindowDisplayIndex(g_hwnd);
    SDL_Rect b = {0, 0, 0, 0};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &b) != 0) SDL_GetDisplayBounds(0, &b);
    return {b.x, b.y, b.w, b.h};
}

static void move_window(ZemRect r) {
    SDL_SetWindowPosition(g_hwnd, r.x, r.y);
    SDL_SetWindowSize(g_hwnd, r.w, r.h);
}

int zem_window_maximized_by_system(void) {
    return g_hwnd && (SDL_GetWindowFlags(g_hwnd) & SDL_WINDOW_MAXIMIZED) != 0;
}

int zemui_window_is_zoomed(void) { return have_window() && zem_rect_fills(window_rect(), work_area()); }

int zemui_window_in_live_resize(void) { return g_in_live_resize; }

int zemui_view_screen_x(void) {
    int x = 0;
    if (g_hwnd) SDL_GetWindowPosition(g_hwnd, &x, nullptr);
    return x;
}

int zemui_view_screen_y(void) {
    int y = 0;
    if (g_hwnd) SDL_GetWindowPosition(g_hwnd, nullptr, &y);
    return y;
}

// [SECTION] Chrome operations -------------------------------------------------------------------

void zemui_window_minimize(void) {
    if (have_window()) SDL_MinimizeWindow(g_hwnd);
}

void zemui_window_toggle_zoom(void) {
    if (!have_window()) return;
    move_window(zem_zoom_toggle_target(window_rect(), work_area(), &g_restore));
    zemui_invalidate();
}

int zemui_consume_tb_doubleclick(void) {
    static int has_press;
    static int64_t press_us;
    static int press_x, press_y;
    int64_t now = zemui_now_us();
    int64_t dx = g_input.press_x - press_x, dy = g_input.press_y - press_y;
    if (has_press && now - press_us <= (int64_t)ZEM_DOUBLE_CLICK_MS * 1000 && dx * dx + dy * dy <= 25) {
        has_press = 0;
        zemui_window_toggle_zoom();
        g_input.mouse_pressed &= ~(unsigned)ZEMUI_BTN_LEFT;
        zemui_invalidate();
        return 1;
    }
    has_press = 1;
    press_us = now;
    press_x = g_input.press_x;
    press_y = g_input.press_y;
    return 0;
}

void zemui_window_begin_resize(int edge) {
    if (!have_window() || !zem_resize_edge_valid(edge)) return;
    g_pending_wmsz = (unsigned)edge;
    zemui_invalidate();
}

// Pointer position on the screen and whether the left button is held. Asked of the X server
// directly: SDL's own global state is refreshed only by button events there, not by motion.
static int global_mouse(int* x, int* y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(g_hwnd, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* d = info.info.x11.display;
        Window root, child;
        int wx, wy;
        unsigned mask;
        if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, x, y, &wx, &wy, &mask))
            return (mask & Button1Mask) != 0;
    }
    return (SDL_GetGlobalMouseState(x, y) & SDL_BUTTON_LMASK) != 0;
}

// Follows the global mouse until the left button is released: edge 0 moves the window, an edge
// code resizes it from that edge. The pointer stays captured, so the release still comes to this
// window wherever it happens and SDL's own button state stays right. The mouse events of the
// gesture belong to the tracking and are dropped; window events stay queued for the loop.
static void track_mouse(int edge) {
    g_in_live_resize = 1;
    int gx0 = 0, gy0 = 0;
    global_mouse(&gx0, &gy0);
    ZemRect start = window_rect(), last = start;
    for (;;) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
        int gx = 0, gy = 0;
        if (!global_mouse(&gx, &gy)) break;
        g_ui_beat.store(zem_tick_ms(), std::memory_order_relaxed);
        ZemRect r = start;
        if (edge == 0) {
            r.x += gx - gx0;
            r.y += gy - gy0;
        } else {
            r = zem_resize_rect(start, edge, gx - gx0, gy - gy0, MIN_WINDOW_W, MIN_WINDOW_H);
        }
        if (r.x != last.x || r.y != last.y) SDL_SetWindowPosition(g_hwnd, r.x, r.y);
        if (r.w != last.w || r.h != last.h) {
            SDL_SetWindowSize(g_hwnd, r.w, r.h);
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(g_hwnd, &dw, &dh);
            zem_on_size(dw, dh);
        }
        last = r;
        zem_sleep_us(TRACK_POLL_US);
    }
    // The release went to the tracking, not to the input state.
    g_input.mouse_down &= ~ZEMUI_BTN_LEFT;
    if (!g_input.mouse_down) SDL_CaptureMouse(SDL_FALSE);
    g_in_live_resize = 0;
    zemui_invalidate();
}

void zemui_window_perform_drag(void) {
    if (have_window()) track_mouse(0);
}

void zem_run_live_resize(int edge) {
    if (have_window()) track_mouse(edge);
}

// [SECTION] Cursors -----------------------------------------------------------------------------

void zemui_set_cursor(int kind) {
    g_cursor_kind = kind;
    zem_apply_cursor();
}

// Only a change of cursor reaches the X server.
void zem_apply_cursor(void) {
    if (!g_hwnd) return;
    ZemCursor c = zem_cursor_for_kind(g_cursor_kind);
    if ((int)c == g_cursor_shown) return;
    static const SDL_SystemCursor sys[ZEM_CURSOR_COUNT] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_HAND,
        SDL_SYSTEM_CURSOR_IBEAM};
    if (!g_cursors[c]) g_cursors[c] = SDL_CreateSystemCursor(sys[c]);
    if (g_cursors[c]) SDL_SetCursor(g_cursors[c]);
    g_cursor_shown = (int)c;
}
