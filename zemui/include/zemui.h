// zemui.h — the platform layer's public operations.
//
// USAGE
//   The program sets its callbacks, then hands the UI thread to the frame loop:
//
//     zemui_set_draw_callback(on_draw);          // once per frame
//     zemui_set_terminate_callback(on_terminate); // when the window goes away
//     return zemui_run("Vemora", 1280, 800, 1, 10);
//
//   Everything else is called from inside the draw callback on the UI thread. The callback reads
//   the input state (levels, edges, typed text), draws, and calls zemui_input_clear() last.
//   zemui_invalidate() is the only operation other threads may call.
//
// UNITS
//   Logical units everywhere unless a name says pixels. pixels = logical × ui zoom % / 100 × the
//   display scale (max(1, DPI / 96)). Positions have their origin at the top-left corner of the
//   window's client area, y downward. Times are microseconds of a monotonic clock (zemui_now_us).
//   Texts are UTF-8 and NUL-terminated; returned texts live in static buffers until the same
//   operation is called again.
//
// RESULT RULE
//   Failure is reported by value: −1 (or 0 where the operation says so) for int results, an empty
//   text for texts. Nothing here throws or shows a dialog.
//
// SECTIONS
//   [SECTION] Codes
//   [SECTION] Window and frame loop
//   [SECTION] Input: mouse and wheel
//   [SECTION] Input: keys, text and shortcut edges
//   [SECTION] Automation
//   [SECTION] Data directory and program paths
//   [SECTION] Files
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] Codes -------------------------------------------------------------------------------

// Modifier bits of zemui_key_down() and zemui_rich_mods().
enum { ZEMUI_MOD_SHIFT = 1, ZEMUI_MOD_CTRL = 2, ZEMUI_MOD_ALT = 4 };
// Button bits of zemui_mouse_down() and zemui_mouse_pressed().
enum { ZEMUI_BTN_LEFT = 1, ZEMUI_BTN_RIGHT = 2, ZEMUI_BTN_MIDDLE = 4 };
// Key bits of zemui_key_pressed() (edges) and, for Backspace and Enter, zemui_key_down().
enum {
    ZEMUI_KEY_BACKSPACE = 8,
    ZEMUI_KEY_ENTER = 16,
    ZEMUI_KEY_LEFT = 32,
    ZEMUI_KEY_RIGHT = 64,
    ZEMUI_KEY_ESCAPE = 128,
    ZEMUI_KEY_DELETE = 256
};
// Codes of the non-character keys in zemui_rich_keycode() (a rich key with code 0 is a typed
// character, zemui_rich_char()).
enum {
    ZEMUI_RICH_CHAR = 0,
    ZEMUI_RICH_D = 2,
    ZEMUI_RICH_B = 11,
    ZEMUI_RICH_T = 17,
    ZEMUI_RICH_U = 32,
    ZEMUI_RICH_ENTER = 36,
    ZEMUI_RICH_TAB = 48,
    ZEMUI_RICH_BACKQUOTE = 50,
    ZEMUI_RICH_BACKSPACE = 51,
    ZEMUI_RICH_ESCAPE = 53,
    ZEMUI_RICH_F5 = 96,
    ZEMUI_RICH_F6 = 97,
    ZEMUI_RICH_F7 = 98,
    ZEMUI_RICH_F3 = 99,
    ZEMUI_RICH_F8 = 100,
    ZEMUI_RICH_F9 = 101,
    ZEMUI_RICH_F12 = 111,
    ZEMUI_RICH_HOME = 115,
    ZEMUI_RICH_PAGE_UP = 116,
    ZEMUI_RICH_DELETE = 117,
    ZEMUI_RICH_F4 = 118,
    ZEMUI_RICH_END = 119,
    ZEMUI_RICH_PAGE_DOWN = 121,
    ZEMUI_RICH_LEFT = 123,
    ZEMUI_RICH_RIGHT = 124,
    ZEMUI_RICH_DOWN = 125,
    ZEMUI_RICH_UP = 126
};
// zemui_cmd_digit_edge() beyond the digits 1..9.
enum { ZEMUI_DIGIT_ZERO = 10, ZEMUI_DIGIT_PLUS = 11, ZEMUI_DIGIT_MINUS = 12 };
// Native menu commands answered by zemui_menu_cmd().
enum {
    ZEMUI_MENU_OPEN = 1,
    ZEMUI_MENU_CLOSE = 2,
    ZEMUI_MENU_PREV_PAGE = 3,
    ZEMUI_MENU_NEXT_PAGE = 4,
    ZEMUI_MENU_ZOOM_OUT = 5,
    ZEMUI_MENU_ZOOM_IN = 6,
    ZEMUI_MENU_FIT = 7,
    ZEMUI_MENU_TUTORIAL = 8
};

// [SECTION] Window and frame loop ---------------------------------------------------------------

typedef void (*ZemuiDrawFn)(void);
typedef void (*ZemuiTerminateFn)(void);
// Returns non-zero to let a close request destroy the window.
typedef int (*ZemuiQuitCheckFn)(void);

// Creates the window and GL context and runs the loop until the window is destroyed. Returns 0
// then, −1 when the window, context or renderer cannot be created.
int zemui_run(const char* title, int width, int height, int borderless, int corner_radius);

void zemui_set_draw_callback(ZemuiDrawFn fn);
void zemui_set_terminate_callback(ZemuiTerminateFn fn);
void zemui_set_quit_check_cb(ZemuiQuitCheckFn fn);
// Outer window position in pixels, used at creation when both are >= 0 (else centred).
void zemui_set_initial_window_position(int x, int y);
void zemui_set_app_version(const char* version, const char* date);

// Asks for frames: the next loop turn draws, and drawing continues for 2 s. Any thread.
void zemui_invalidate(void);
void zem_request_redraw(void);

int64_t zemui_now_us(void);
int64_t zemui_now_epoch_s(void);
uint64_t zemui_rss_bytes(void);
// 1 = this build follows the Windows layout rules of the shared application code.
int zemui_platform_is_win32(void);
// The native menu command (ZEMUI_MENU_*) chosen since the last call; 0 when none (this platform
// has no menu).
int zemui_menu_cmd(void);

// Window chrome. Move and resize run until the left button is released.
void zemui_window_perform_drag(void);
void zemui_window_minimize(void);
void zemui_window_toggle_zoom(void);
int zemui_window_is_zoomed(void);
int zemui_consume_tb_doubleclick(void);
void zemui_window_close(void);
int zemui_window_in_live_resize(void);
// Edge codes: 1 left, 2 right, 4 top, 8 bottom, OR-ed for corners (5, 6, 9, 10).
void zemui_window_begin_resize(int edge);
// Cursor kinds: the edge codes above, 16 hand, 17 I-beam, anything else the arrow.
void zemui_set_cursor(int kind);

int zemui_view_width(void);
int zemui_view_height(void);
int zemui_view_screen_x(void);  // pixels
int zemui_view_screen_y(void);  // pixels

// Unbounded: draw every loop turn, no vertical sync and no 60-a-second limit.
void zemui_set_unbounded_fps(int on);
int zemui_unbounded_fps(void);
// After ms milliseconds (negative = 0) a thread asks the window to close.
void zemui_capture_after_ms(int ms);

// a * b / c in 64 bits, truncated, clamped to ±2147483647; 0 when c is 0.
int zemui_pdf_muldiv(int a, int b, int c);
// The same for 64-bit values (page origins on very large sheets): a 128-bit product, truncated,
// clamped to ±(2^63 - 1); 0 when c is 0.
long long zemui_pdf_muldiv64(long long a, long long b, long long c);

// [SECTION] Input: mouse and wheel --------------------------------------------------------------

int zemui_mouse_x(void);
int zemui_mouse_y(void);
int zemui_mouse_down(void);          // ZEMUI_BTN_* bits
unsigned zemui_mouse_pressed(void);  // buttons that went down since the last clear
int zemui_mouse_press_x(void);
int zemui_mouse_press_y(void);
int zemui_mouse_click_count(void);
int64_t zemui_last_mouse_event_us(void);
int zemui_scroll_dx(void);  // whole wheel steps this frame
int zemui_scroll_dy(void);  // positive = wheel turned away from the user
// Pixel scrolling, pinch and the scroll source do not exist on this platform: always 0.
int zemui_scroll_px_y(void);
int zemui_magnify_milli(void);
int zemui_smart_magnify(void);
int zemui_scroll_source(void);
void zemui_set_drag_handle(void);

// [SECTION] Input: keys, text and shortcut edges ------------------------------------------------

int zemui_key_down(void);            // ZEMUI_MOD_* bits, + ZEMUI_KEY_BACKSPACE, ZEMUI_KEY_ENTER
unsigned zemui_key_pressed(void);    // ZEMUI_KEY_* bits
const char* zemui_input_text(void);  // typed since the last clear, "" when none
int zemui_rich_key_fired(void);
int zemui_rich_keycode(void);
int zemui_rich_mods(void);
int zemui_rich_char(void);
int zemui_hud_visible(void);
int zemui_get_ui_zoom_pct(void);
void zemui_set_ui_zoom_pct(int pct);  // clamped to 50..200
void zemui_set_palette_active(int on);

// Each edge returns its value once and then 0.
int zemui_cmd_k_edge(void);
int zemui_cmd_p_edge(void);
int zemui_cmd_shift_p_edge(void);
int zemui_cmd_f_edge(void);
int zemui_cmd_s_edge(void);
int zemui_cmd_w_edge(void);
int zemui_cmd_n_edge(void);
int zemui_cmd_g_edge(void);
int zemui_cmd_comma_edge(void);
int zemui_cmd_backslash_edge(void);
int zemui_cmd_digit_edge(void);  // 1..9, ZEMUI_DIGIT_ZERO / _PLUS / _MINUS
int zemui_cmd_zy_edge(void);     // 1 undo, 2 redo
int zemui_cmd_return_edge(void);
int zemui_task_edge(void);
int zemui_cmd_clip_edge(void);  // 1 cut, 2 copy, 3 paste, 4 all, 5, 6, 10, 11, 12
int zemui_hud_reset_edge(void);
int zemui_ui_zoom_changed_edge(void);
int zemui_ctrl_p_edge(void);
int zemui_cmd_v_edge(void);
int zemui_diff_nav_edge(void);
int zemui_multicursor_edge(void);
int zemui_iprof_edge(void);

// Clears the per-frame input; call at the end of every draw callback.
void zemui_input_clear(void);

// [SECTION] Automation --------------------------------------------------------------------------

// After the next frame is drawn: writes it as PNG to $VEMORA_SHOT when that ends in ".png", else
// to <data dir>/shot.png, prints "[zemui] screenshot <path>" and closes the window normally.
// ZEMUI_SHOT_FRAME=N makes the loop call this on its N-th frame.
void zemui_request_screenshot(void);

// [SECTION] Data directory and program paths ----------------------------------------------------

// $ZEMUI_STATE_DIR, else $XDG_DATA_HOME/<program> or ~/.local/share/<program>; created when
// missing. Empty when no home can be found.
const char* zemui_app_data_dir(void);
const char* zemui_exe_path(void);  // empty on failure
const char* zemui_exe_dir(void);   // without the trailing separator; empty on failure

// [SECTION] Files -------------------------------------------------------------------------------

// The whole regular file in a malloc'd buffer with a NUL after its bytes (release it with free);
// *size gets the byte count. Null when the file cannot be opened, is not a regular file (a FIFO or
// device never blocks the caller) or holds more than `max` bytes.
char* zemui_read_file(const char* path, size_t max, size_t* size);
// Creates every level of the path ("/" separates levels), mode 0700; existing folders are fine.
// 0, or -1 when a level cannot be made or the path is empty or over 1,023 bytes. Safe to call
// from a signal handler.
int zemui_mkdir_p(const char* path);

#ifdef __cplusplus
}
#endif
