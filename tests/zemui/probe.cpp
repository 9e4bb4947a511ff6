// zemui_probe: opens the platform window, draws a test pattern with raw GL and records the input
// state it sees, one line per change, on standard output. The window test drives it with xdotool.
//
//   zemui_probe [--crash-at N] [--stall-ms MS] [--invalidate-after MS] [--frames]
//
// --crash-at N writes through a null pointer in frame N; --stall-ms blocks frame 10 that long.
//
// Window: 800 × 500 logical units at (100, 100), borderless. The top 48 units are a title strip
// (press = move, double click = zoom toggle); the 12 units at the bottom-right corner resize.
#include "input.h"
#include "zem.h"

#include <SDL2/SDL_syswm.h>
#include <epoxy/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <thread>

// Runs one window whose draw callback prints what it sees in each frame, then acts on presses in
// the title strip and the resize corner. main fills the option globals before zemui_run, and
// on_draw compares them with its own frame counter. A frame goes from pattern to reports to window
// actions, and ends by flushing the output and clearing the input, so a report added after that
// clear would miss the frame's events. Size, button and hud lines are printed when the value
// differs from the last one printed, while presses, scrolls, text and keys are printed in any
// frame that has them.
static int g_crash_at = -1;
static int g_stall_ms;
static int g_print_frames;
static int g_frame;
// These start at zero, so the first frame with a non-empty view prints its size, while buttons and
// hud stay silent until they first become non-zero.
static int g_last_down, g_last_w, g_last_h, g_last_hud;

// Fills by a clear limited to the scissor box, after turning the top-left rectangle into GL's
// bottom-left one. The caller must have GL_SCISSOR_TEST enabled, or the clear would paint the
// whole target.
static void rect(int x, int y, int w, int h, float r, float g, float b) {
    ZemRect gr = zem_gl_rect_from_top_left(x, y, w, h, g_view_h);
    glScissor(gr.x, gr.y, gr.w, gr.h);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Test pattern in pixels: a dark title strip, a red square near the top-left corner, a green one
// near the bottom-right, eight colour bars and a white marker under the mouse.
static void draw_pattern(void) {
    int w = g_view_w, h = g_view_h;
    // The background clear has to reach the whole view, so the scissor test is off for it and on
    // for the rectangles that follow.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.16f, 0.17f, 0.20f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    rect(0, 0, w, 48, 0.08f, 0.09f, 0.11f);
    rect(20, 68, 60, 60, 1, 0, 0);
    rect(w - 80, h - 80, 60, 60, 0, 1, 0);
    // The three low bits of i pick the bright channels: bar 5 (binary 101) has full red and blue
    // with green at 0.2, and starts at x = 120 + 5 * 70 = 470.
    for (int i = 0; i < 8; i++)
        rect(120 + i * 70, 200, 60, 120, (i & 1) ? 1.0f : 0.2f, (i & 2) ? 1.0f : 0.2f, (i & 4) ? 1.0f : 0.2f);
    rect(g_input.mouse_x - 4, g_input.mouse_y - 4, 9, 9, 1, 1, 1);
    glDisable(GL_SCISSOR_TEST);
}

// Escapes tabs, quotes and backslashes, so a quote in the typed text cannot be taken for the
// closing one.
static void print_text(const char* s) {
    printf("text \"");
    for (; *s; s++) {
        if (*s == '\t')
            printf("\\t");
        else if (*s == '"' || *s == '\\')
            printf("\\%c", *s);
        else
            putchar(*s);
    }
    printf("\"\n");
}

static void record_edges(void) {
    struct {
        const char* name;
        int (*fn)(void);
    } edges[] = {{"k", zemui_cmd_k_edge},
                 {"p", zemui_cmd_p_edge},
                 {"shift_p", zemui_cmd_shift_p_edge},
                 {"f", zemui_cmd_f_edge},
                 {"s", zemui_cmd_s_edge},
                 {"w", zemui_cmd_w_edge},
                 {"n", zemui_cmd_n_edge},
                 {"g", zemui_cmd_g_edge},
                 {"comma", zemui_cmd_comma_edge},
                 {"backslash", zemui_cmd_backslash_edge},
                 {"zy", zemui_cmd_zy_edge},
                 {"return", zemui_cmd_return_edge},
                 {"task", zemui_task_edge},
                 {"clip", zemui_cmd_clip_edge},
                 {"hud_reset", zemui_hud_reset_edge}};
    for (auto& e : edges) {
        int v = e.fn();
        if (v) printf("edge %s %d\n", e.name, v);
    }
    int digit = zemui_cmd_digit_edge();
    if (digit) {
        printf("edge digit %d\n", digit);
        // Ctrl+plus and Ctrl+minus are the interface zoom keys.
        if (digit == 11 || digit == 12) {
            // The percentage is read back after the set, so the printed line shows what was
            // stored; from 100, digit 11 asks for 110 and digit 12 for 90.
            zemui_set_ui_zoom_pct(zemui_get_ui_zoom_pct() + (digit == 11 ? 10 : -10));
            printf("zoom %d\n", zemui_get_ui_zoom_pct());
        }
    }
}

// Sets the cursor from the current mouse position in each frame, but starts an action only in a
// frame with a left press. At 800 x 500 the corner begins at x = 788, y = 488.
static void chrome(void) {
    int mx = zemui_mouse_x(), my = zemui_mouse_y();
    int vw = zemui_view_width(), vh = zemui_view_height();
    int corner = mx >= vw - 12 && my >= vh - 12;
    // The corner is tested first and wins where it overlaps the title strip, which happens in
    // views less than 60 units high.
    zemui_set_cursor(corner ? 10 : my < 48 ? 16 : 0);
    if (!(zemui_mouse_pressed() & ZEMUI_BTN_LEFT)) return;
    if (corner) {
        printf("resize-begin\n");
        zemui_window_begin_resize(10);
    } else if (zemui_mouse_press_y() < 48) {
        // The double click is asked for before a drag is begun, so it takes the drag's place.
        if (zemui_consume_tb_doubleclick()) {
            printf("tb-double zoomed=%d\n", zemui_window_is_zoomed());
        } else {
            printf("drag-begin\n");
            // Flushed before the drag call, so a reader on a pipe has this line before the call
            // returns and drag-end is printed.
            fflush(stdout);
            zemui_window_perform_drag();
            printf("drag-end x=%d y=%d\n", zemui_view_screen_x(), zemui_view_screen_y());
        }
    }
}

static void on_draw(void) {
    g_frame++;
    if (g_frame == g_crash_at) {
        // volatile keeps the compiler from dropping the store.
        volatile int* p = nullptr;
        *p = 1;
    }
    // Widened to 64 bits before the multiplication, so a long stall in microseconds does not
    // overflow an int.
    if (g_frame == 10 && g_stall_ms > 0) zem_sleep_us((int64_t)g_stall_ms * 1000);
    if (g_frame == 1) {
        SDL_SysWMinfo info;
        // SDL reads the version from the struct to know its layout, so it must be filled in before
        // the query. A failed query prints wid=0.
        SDL_VERSION(&info.version);
        unsigned long wid = SDL_GetWindowWMInfo(g_hwnd, &info) ? info.info.x11.window : 0;
        printf("ready wid=%lu\n", wid);
    }
    if (g_print_frames) printf("frame %d\n", g_frame);
    draw_pattern();

    if (g_view_w != g_last_w || g_view_h != g_last_h) {
        printf("size %d %d\n", g_view_w, g_view_h);
        g_last_w = g_view_w;
        g_last_h = g_view_h;
    }
    unsigned pressed = zemui_mouse_pressed();
    if (pressed)
        printf("press buttons=%u x=%d y=%d clicks=%d\n", pressed, zemui_mouse_press_x(),
               zemui_mouse_press_y(), zemui_mouse_click_count());
    if (zemui_mouse_down() != g_last_down) {
        g_last_down = zemui_mouse_down();
        printf("down %d\n", g_last_down);
    }
    if (zemui_scroll_dx() || zemui_scroll_dy())
        printf("scroll dx=%d dy=%d\n", zemui_scroll_dx(), zemui_scroll_dy());
    if (zemui_input_text()[0]) print_text(zemui_input_text());
    if (zemui_key_pressed()) printf("keys %u down=%d\n", zemui_key_pressed(), zemui_key_down());
    if (zemui_rich_key_fired())
        printf("rich code=%d mods=%d char=%d\n", zemui_rich_keycode(), zemui_rich_mods(), zemui_rich_char());
    if (zemui_hud_visible() != g_last_hud) {
        g_last_hud = zemui_hud_visible();
        printf("hud %d\n", g_last_hud);
    }
    record_edges();
    // Emptying the string after printing makes one drop give one line.
    if (g_dropped_pdf[0]) {
        printf("drop %s\n", g_dropped_pdf);
        g_dropped_pdf[0] = 0;
    }
    chrome();
    fflush(stdout);
    zemui_input_clear();
}

static void on_terminate(void) {
    printf("terminate\n");
    fflush(stdout);
}

int main(int argc, char** argv) {
    int invalidate_after = -1;
    for (int i = 1; i < argc; i++) {
        // An option that takes a value is ignored when it is the last argument, and unknown
        // arguments are skipped silently.
        if (!strcmp(argv[i], "--crash-at") && i + 1 < argc)
            g_crash_at = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--invalidate-after") && i + 1 < argc)
            invalidate_after = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--stall-ms") && i + 1 < argc)
            g_stall_ms = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--frames"))
            g_print_frames = 1;
    }
    if (invalidate_after >= 0) {
        // The delay is captured by value, as the detached thread runs independently of main's
        // locals. It exercises zemui_invalidate from a thread other than the one in zemui_run.
        std::thread([invalidate_after] {
            zem_sleep_us((int64_t)invalidate_after * 1000);
            printf("invalidate-thread\n");
            fflush(stdout);
            zemui_invalidate();
        }).detach();
    }
    zemui_set_initial_window_position(100, 100);
    zemui_set_draw_callback(on_draw);
    zemui_set_terminate_callback(on_terminate);
    int rc = zemui_run("zemui probe", 800, 500, 1, 10);
    printf("exit %d\n", rc);
    return rc;
}
