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
//   [SECTION] Files and folders
//   [SECTION] Child processes
//   [SECTION] File dialogs
//   [SECTION] Clipboard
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
// Takes buttons out of this frame's presses: a press the window chrome acted on reaches nothing
// else.
void zemui_mouse_consume_press(unsigned bits);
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
// Hides this frame's input from every reader after the call, until zemui_input_clear. An overlay
// that owns the input (a modal form, a control over the title bar) calls it once it has read
// what it needs, so nothing drawn below it reacts. ZEMUI_HIDE_POINTER: the pointer reads
// (-10000, -10000) with no button held or pressed and no wheel; ZEMUI_HIDE_KEYS: no typed text,
// no key edges, no rich key and no shortcut edges.
enum { ZEMUI_HIDE_POINTER = 1, ZEMUI_HIDE_KEYS = 2 };
void zemui_input_hide(int parts);

// [SECTION] Automation --------------------------------------------------------------------------

// After the next frame is drawn: writes it as PNG to $VEMORA_SHOT when that ends in ".png", else
// to <data dir>/shot.png, prints "[zemui] screenshot <path>" and closes the window normally.
// ZEMUI_SHOT_FRAME=N makes the loop call this on its N-th frame.
void zemui_request_screenshot(void);

// [SECTION] Data directory and program paths ----------------------------------------------------

// $ZEMUI_STATE_DIR, else $XDG_DATA_HOME/<program> or ~/.local/share/<program>; created when
// missing. Empty when no home can be found. The installed program ("vemora") first copies in the
// files of an earlier build's folder beside it ("vemora-beta", "vemora-preview",
// "vemora-nightly", "vemora-dev"; the newest wins) when its own folder has neither
// "settings.txt" nor "projects.txt"; at most once per process, never with $ZEMUI_STATE_DIR.
const char* zemui_app_data_dir(void);
const char* zemui_exe_path(void);          // empty on failure
const char* zemui_exe_dir(void);           // without the trailing separator; empty on failure
const char* zemui_app_display_name(void);  // "Vemora"
// Seconds since 1970 as local time "%Y-%m-%d %H:%M:%S"; empty when it cannot be converted.
const char* zemui_fmt_local_time(int64_t t);

// [SECTION] Files and folders -------------------------------------------------------------------

// The whole regular file in a malloc'd buffer with a NUL after its bytes (release it with free);
// *size gets the byte count. Null when the file cannot be opened, is not a regular file (a FIFO or
// device never blocks the caller) or holds more than `max` bytes.
char* zemui_read_file(const char* path, size_t max, size_t* size);
// Replaces the file with `size` bytes: they are written to a temporary file beside it, flushed to
// the disk and renamed over the target, so an interrupted write never leaves a cut-off file. A
// replaced file keeps its permissions; a symbolic link is written through. 0, or -1 (the old file
// is then unchanged).
int zemui_write_file(const char* path, const void* data, size_t size);
// Removes from the folder the temporaries of zemui_write_file whose writing process is gone (it
// was killed before its rename); the number removed.
int zemui_remove_stale_temporaries(const char* dir);
// Creates every level of the path ("/" separates levels), mode 0700; existing folders are fine.
// 0, or -1 when a level cannot be made, the path names a file, or it is empty or over 1,023
// bytes. Safe to call from a signal handler.
int zemui_mkdir_p(const char* path);
// One folder (mode 0700); 0 when it exists afterwards, -1 otherwise.
int zemui_mkdir(const char* path);

// Folder listing: open (null when the folder cannot be read or the path is longer than
// ZEMUI_DIR_PATH_MAX bytes), then names until an empty one, then close. Names come in the
// system's order, "." and ".." included; each lives in the listing's buffer until the next call.
enum { ZEMUI_DIR_PATH_MAX = 1096 };
typedef struct ZemuiDir ZemuiDir;
ZemuiDir* zemui_dir_open(const char* path);
const char* zemui_dir_next(ZemuiDir* dir);
void zemui_dir_close(ZemuiDir* dir);  // null is fine

// Links are followed. 1 when the path is a folder, else 0.
int zemui_is_dir(const char* path);
// Last write, seconds since 1970 (0..2147483647, clamped); -1 when the file is missing.
int zemui_file_mtime(const char* path);
// Bytes (clamped to 2147483647); -1 when the file is missing.
int zemui_file_size(const char* path);
// Moves `from` to `to`, replacing a file there (same file system only); 0 or -1.
int zemui_rename(const char* from, const char* to);
// As zemui_write_file, but the file is readable and writable by its owner alone (0600) from its
// first byte on, whatever it was before: for secrets handed to a child program.
int zemui_write_file_private(const char* path, const void* data, size_t size);
// Deletes a file (not a folder); 0 when it is gone afterwards, a missing one included, else -1.
int zemui_remove_file(const char* path);

// [SECTION] Child processes ---------------------------------------------------------------------

// Programs started from an argument list, never through a shell, so no path or value is parsed
// as a command. argv ends with a null; argv[0] is a path, or a bare name taken from the absolute
// $PATH entries. A child gets the program's environment and current folder, the null device as
// its standard input, output and error, and none of the program's other open files. Results come
// back through files, never through pipes.
enum { ZEMUI_SPAWN_ARGS_MAX = 4096 };  // bytes of all arguments with their terminators

// Starts the program in a session of its own and does not wait for it (a thread collects its end
// so it never lingers as a zombie). 1 started; 0 for an empty list, arguments over
// ZEMUI_SPAWN_ARGS_MAX bytes or a program that cannot be started.
int zemui_spawn_detached(const char* const argv[]);
// The same with one variable set in the child's environment (replacing the program's own value);
// 0 also for an empty or malformed name (empty, or holding "=").
int zemui_spawn_detached_env(const char* const argv[], const char* name, const char* value);
// Runs the program under a worker thread of its own, without a time limit, and after it has
// ended writes its exit code to done_path as "%ld\n": 0..255, 128 + the signal number when a
// signal ended it, 1 when its end could not be read, -1 when it could not be started. The file
// appears whole (temporary + rename): poll for it. 0 started; -1 for an empty list or path,
// arguments over ZEMUI_SPAWN_ARGS_MAX bytes or no thread.
int zemui_spawn_wait_argv(const char* const argv[], const char* done_path);
// The program's process id.
int zemui_pid(void);

// [SECTION] File dialogs ------------------------------------------------------------------------

// A dialog program (zenity, else yad, else kdialog, from absolute $PATH entries) run as a child
// with an argument list: no shell ever sees a path. Each answer is an absolute path of at most
// 1,023 bytes, or empty when the user cancels, no dialog program exists or the answer does not
// fit (a path is never cut). Texts live until the same dialog is asked again.

// Blocks until the user confirms or cancels. The dialog asks before replacing a file; the path's
// folder exists and the path is no folder.
const char* zemui_save_panel(void);
// The same without blocking the frames: 1 started, 0 no dialog program, -1 one is already open.
// While zemui_save_panel_running() is 1 the dialog is open; afterwards zemui_save_panel_take()
// answers the path once (then ""), "" after a cancel.
int zemui_save_panel_start(void);
int zemui_save_panel_running(void);
const char* zemui_save_panel_take(void);
const char* zemui_open_file_panel(void);    // an existing regular file
const char* zemui_open_folder_panel(void);  // an existing folder

// [SECTION] Clipboard ---------------------------------------------------------------------------

// Needs the window (the video subsystem); before it exists both report failure.
// Replaces the clipboard's text; an empty text clears it. 1 done, 0 not.
int zemui_set_clipboard(const char* text);
// The clipboard's text, or "" when there is none or it needs more than 16,384 bytes with its
// terminator (then zemui_clipboard_truncated() is 1 until the next call).
const char* zemui_get_clipboard(void);
int zemui_clipboard_truncated(void);

#ifdef __cplusplus
}
#endif
