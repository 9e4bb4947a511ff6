// input.h — the input state and the pure functions that move it from event to event.
//
// The SDL pump (events.cpp) turns each event into one call below and carries out the returned
// effects (mouse capture, a redraw); the public zemui_ getters read the one live record. Nothing
// here calls SDL, so tests drive the rules with tables. Keys are SDL key codes (layout-mapped,
// unshifted: SDLK_a == 'a'); modifier, button and key bits are the public ZEMUI_* codes.
#pragma once

#include <stdint.h>

#include "zemui.h"

// Effects an event asks of the pump.
enum { ZEM_FX_REDRAW = 1, ZEM_FX_CAPTURE = 2, ZEM_FX_RELEASE = 4 };
enum { ZEM_TEXT_CAP = 1024, ZEM_RICH_QUEUE = 256 };

struct ZemRichKey {
    int code, mods, ch;
};

struct ZemInput {
    // Mouse, positions in client pixels.
    int mouse_x, mouse_y;
    int mouse_down;
    unsigned mouse_pressed;
    int press_x, press_y;
    int click_count;
    int64_t last_click_us;
    int last_click_x, last_click_y;
    int64_t last_mouse_event_us;
    int scroll_dx, scroll_dy;
    int wheel_rem_y, wheel_rem_x;  // below one step, in wheel units × lines
    // Keys and text.
    int key_down;
    unsigned key_pressed;
    char text[ZEM_TEXT_CAP];
    int text_len;
    // Shortcut edges, cleared when read.
    int cmd_k, cmd_p, cmd_shift_p, cmd_f, cmd_s, cmd_w, cmd_n, cmd_g, cmd_comma, cmd_backslash;
    int cmd_digit, cmd_zy, cmd_return, task, cmd_clip, hud_reset;
    // Rich keys: the current event and the ones waiting behind it.
    int rich_fired;
    ZemRichKey rich;
    ZemRichKey rich_queue[ZEM_RICH_QUEUE];
    int rich_head, rich_count;
    int hud_visible;
    int palette_active, palette_nav;
    int ui_zoom_pct;
    int drop_taken;      // the current drop already gave its PDF
    int pointer_hidden;  // zemui_input_hide: an overlay owns the pointer until the frame ends
};

extern ZemInput g_input;

void zem_input_init(ZemInput* in);
int zem_input_mouse_move(ZemInput* in, int x, int y, int64_t now_us);
int zem_input_button_down(ZemInput* in, int bit, int x, int y, int64_t now_us, int dblclick_ms);
int zem_input_button_up(ZemInput* in, int bit, int64_t now_us);
// delta in wheel units (120 a notch); lines = wheel lines per notch (30 = a page a notch).
int zem_input_wheel(ZemInput* in, int delta, int lines, int horizontal);
int zem_input_key_down(ZemInput* in, int32_t key, int mods);
int zem_input_key_up(ZemInput* in, int mods);
// One typed character (a Unicode code point).
int zem_input_char(ZemInput* in, uint32_t cp, int mods);
int zem_input_drop_begin(ZemInput* in);
// Copies path into dst (cap bytes, truncated) when it is the drop's first ".pdf" file.
int zem_input_drop_file(ZemInput* in, const char* path, char* dst, int cap);
int zem_input_clear(ZemInput* in);
// zemui_input_hide on a record.
void zem_input_hide(ZemInput* in, int parts);
void zem_input_fire_rich(ZemInput* in, int code, int mods, int ch);
int zem_input_take(int* edge);
