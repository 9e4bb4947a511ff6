// Input rules: mouse and click counting, wheel remainders, key chords and their edges, rich keys,
// typed text and file drops. Pure functions over ZemInput (see input.h), plus the public getters.
#include "input.h"

#include "zem.h"

#include <SDL2/SDL_keycode.h>
#include <string.h>
#include <strings.h>

// Turns raw mouse, key, text and drop events into one ZemInput record that the application polls
// once a frame. The event functions change only the record they are given (a dropped path goes to
// the caller's buffer) and answer ZEM_FX bits that tell the caller what to do next, such as redraw
// or capture the mouse. The public getters read the shared g_input. At the end of a frame
// zemui_input_clear wipes presses, scroll steps and typed text, and brings up the next waiting
// rich key. Shortcut edges survive that wipe: they stay set until their getter takes them or
// zem_input_hide drops them.
ZemInput g_input = [] {
    ZemInput in;
    zem_input_init(&in);
    return in;
}();

char g_dropped_pdf[4096];

// Zero is the starting value of every field but two: the click count reads 1 before any press, and
// a zoom of 0 would lie outside the 50..200 that zemui_set_ui_zoom_pct keeps.
void zem_input_init(ZemInput* in) {
    memset(in, 0, sizeof *in);
    in->click_count = 1;
    in->ui_zoom_pct = 100;
}

// [SECTION] Mouse -------------------------------------------------------------------------------

int zem_input_mouse_move(ZemInput* in, int x, int y, int64_t now_us) {
    in->mouse_x = x;
    in->mouse_y = y;
    in->last_mouse_event_us = now_us;
    return ZEM_FX_REDRAW;
}

int zem_input_button_down(ZemInput* in, int bit, int x, int y, int64_t now_us, int dblclick_ms) {
    in->mouse_down |= bit;
    // Collected separately from mouse_down, so a press and release that both arrive within one
    // frame are still seen as a press.
    in->mouse_pressed |= (unsigned)bit;
    // The press point stays put while later moves change mouse_x and mouse_y, so a drag can be
    // measured from it.
    in->mouse_x = in->press_x = x;
    in->mouse_y = in->press_y = y;
    int64_t dx = x - in->last_click_x, dy = y - in->last_click_y;
    // Each press is compared with the one just before it, so a run counts on: 1, 2, 3. The
    // distance test allows 5 pixels: offsets 4 and 3 give 25 and count, 5 and 1 give 26 and start
    // again at 1. With dblclick_ms 500 the gap may be up to 500,000 microseconds.
    if (now_us - in->last_click_us <= (int64_t)dblclick_ms * 1000 && dx * dx + dy * dy < 26)
        in->click_count++;
    else
        in->click_count = 1;
    in->last_click_us = now_us;
    in->last_click_x = x;
    in->last_click_y = y;
    in->last_mouse_event_us = now_us;
    return ZEM_FX_REDRAW | ZEM_FX_CAPTURE;
}

int zem_input_button_up(ZemInput* in, int bit, int64_t now_us) {
    in->mouse_down &= ~bit;
    in->last_mouse_event_us = now_us;
    // Capture is given up only with the last button: while two are held, letting one go leaves
    // mouse_down nonzero and the drag keeps its mouse.
    return ZEM_FX_REDRAW | (in->mouse_down == 0 ? ZEM_FX_RELEASE : 0);
}

// 360 = one notch (120) × the default three lines, so a notch is one step; fractions of a notch
// (touchpads) add up in the remainder until they make a whole step.
int zem_input_wheel(ZemInput* in, int delta, int lines, int horizontal) {
    // Each axis has its own remainder, so a slightly diagonal touchpad movement does not mix the
    // two.
    int* rem = horizontal ? &in->wheel_rem_x : &in->wheel_rem_y;
    *rem += delta * lines;
    // With three lines, deltas of 50 add 150 each: 150, 300, then 450, which gives one step and
    // leaves 90. Division and remainder both round toward zero, so -450 gives -1 and leaves -90,
    // and both directions behave alike.
    int steps = *rem / 360;
    *rem %= 360;
    // The two axes take opposite signs: a positive delta lowers scroll_dx but raises scroll_dy.
    if (horizontal)
        in->scroll_dx -= steps;
    else
        in->scroll_dy += steps;
    return ZEM_FX_REDRAW;
}

// [SECTION] Keys --------------------------------------------------------------------------------

void zem_input_fire_rich(ZemInput* in, int code, int mods, int ch) {
    ZemRichKey k = {code, mods, ch};
    // The first key of a frame is visible at once; further ones wait in the ring, and
    // zem_input_clear hands them out one per frame, in order.
    if (!in->rich_fired) {
        in->rich = k;
        in->rich_fired = 1;
        return;
    }
    // A full queue drops the newest key, so the order of those already waiting is kept.
    if (in->rich_count >= ZEM_RICH_QUEUE) return;
    // The free slot lies count places after the head, wrapping round: with a capacity of 8, head 6
    // and count 3 it would be slot 1.
    in->rich_queue[(in->rich_head + in->rich_count) % ZEM_RICH_QUEUE] = k;
    in->rich_count++;
}

static int is_enter(int32_t key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

// Codes of the non-character keys (the other platform's virtual key numbers, which the shared
// application code compares against).
static int rich_code(int32_t key) {
    switch (key) {
    case SDLK_BACKSPACE: return ZEMUI_RICH_BACKSPACE;
    case SDLK_TAB: return ZEMUI_RICH_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ZEMUI_RICH_ENTER;
    case SDLK_ESCAPE: return ZEMUI_RICH_ESCAPE;
    case SDLK_PAGEUP: return ZEMUI_RICH_PAGE_UP;
    case SDLK_PAGEDOWN: return ZEMUI_RICH_PAGE_DOWN;
    case SDLK_END: return ZEMUI_RICH_END;
    case SDLK_HOME: return ZEMUI_RICH_HOME;
    case SDLK_LEFT: return ZEMUI_RICH_LEFT;
    case SDLK_UP: return ZEMUI_RICH_UP;
    case SDLK_RIGHT: return ZEMUI_RICH_RIGHT;
    case SDLK_DOWN: return ZEMUI_RICH_DOWN;
    case SDLK_DELETE: return ZEMUI_RICH_DELETE;
    case SDLK_F3: return ZEMUI_RICH_F3;
    case SDLK_F4: return ZEMUI_RICH_F4;
    case SDLK_F5: return ZEMUI_RICH_F5;
    case SDLK_F6: return ZEMUI_RICH_F6;
    case SDLK_F7: return ZEMUI_RICH_F7;
    case SDLK_F8: return ZEMUI_RICH_F8;
    case SDLK_F9: return ZEMUI_RICH_F9;
    case SDLK_F12: return ZEMUI_RICH_F12;
    case SDLK_BACKQUOTE: return ZEMUI_RICH_BACKQUOTE;
    // 0 means the key has no rich code and zem_input_key_down fires nothing for it. F1 and F2
    // never get here, as that function handles them first.
    default: return 0;
    }
}

// Ctrl chords, tested in a fixed order; the first match wins.
static void ctrl_chord(ZemInput* in, int32_t key, int mods) {
    // Letter keys arrive as lower-case key codes even with Shift, so Shift is read from mods
    // alone. Each edge holds one value, not a queue: Ctrl+C followed by Ctrl+V before cmd_clip is
    // taken leaves only the 3.
    int shift = mods & ZEMUI_MOD_SHIFT, alt = mods & ZEMUI_MOD_ALT;
    int plain = !shift && !alt;
    if (key == 'r' && alt && !shift)
        in->task = 1;
    else if (key == 'f')
        in->cmd_f = alt ? 2 : shift ? 3 : 1;
    else if (key == 'k')
        in->cmd_k = 1;
    else if (key == 'n')
        in->cmd_n = 1;
    else if (key == 'p')
        (shift ? in->cmd_shift_p : in->cmd_p) = 1;
    else if (key == 's')
        in->cmd_s = 1;
    else if (key == 'w')
        in->cmd_w = 1;
    else if ((key == '.' && plain) || (key == 'r' && shift && !alt))
        in->cmd_clip = 12;
    else if (key == 'r' && plain)
        in->cmd_clip = 10;
    else if (key == 't' && plain)
        zem_input_fire_rich(in, ZEMUI_RICH_T, mods, 't');
    else if (key == 'l' && plain)
        zem_input_fire_rich(in, ZEMUI_RICH_BACKQUOTE, 3, 96);
    else if (key == 'b' && plain)
        zem_input_fire_rich(in, ZEMUI_RICH_B, mods, 'b');
    else if (key == 'd' && plain)
        zem_input_fire_rich(in, ZEMUI_RICH_D, mods, 'd');
    else if (key == 'u' && plain)
        zem_input_fire_rich(in, ZEMUI_RICH_U, mods, 'u');
    else if (key == SDLK_TAB && !alt)
        zem_input_fire_rich(in, ZEMUI_RICH_TAB, mods, 9);
    else if (key == 'g')
        in->cmd_g = shift ? 2 : 1;
    else if (key == ',')
        in->cmd_comma = 1;
    else if (key == '\\')
        in->cmd_backslash = 1;
    else if (key >= '1' && key <= '9' && plain)
        in->cmd_digit = key - '0';
    else if ((key == '0' || key == SDLK_KP_0) && plain)
        in->cmd_digit = ZEMUI_DIGIT_ZERO;
    else if ((key == '=' || key == '+' || key == SDLK_KP_PLUS) && !alt)
        in->cmd_digit = ZEMUI_DIGIT_PLUS;
    else if ((key == '-' || key == SDLK_KP_MINUS) && !alt)
        in->cmd_digit = ZEMUI_DIGIT_MINUS;
    else if (key == 'z')
        in->cmd_zy = shift ? 2 : 1;
    else if (key == 'y' && !shift)
        in->cmd_zy = 2;
    else if (shift || alt) {
        // Chords with Shift or Alt end here, so that Ctrl+Shift+C or Ctrl+Alt+V does not reach the
        // plain clipboard cases below. Ctrl+Shift+D gets this far because the earlier test for d
        // asks for no other modifier.
        if (key == 'd' && shift && !alt)
            in->cmd_clip = 6;
        else if (is_enter(key))
            in->cmd_return = 1;
    } else if (is_enter(key))
        in->cmd_return = 1;
    else if (key == '/')
        in->cmd_clip = 5;
    else if (key == 'a')
        in->cmd_clip = 4;
    else if (key == 'c')
        in->cmd_clip = 2;
    else if (key == 'v')
        in->cmd_clip = 3;
    else if (key == 'x')
        in->cmd_clip = 1;
}

int zem_input_key_down(ZemInput* in, int32_t key, int mods) {
    // F1 and F2 return before the key state is touched, so they show up neither in key_pressed nor
    // as rich keys, whatever modifiers are held.
    if (key == SDLK_F1) {
        in->hud_visible = !in->hud_visible;
        return ZEM_FX_REDRAW;
    }
    if (key == SDLK_F2) {
        // F2 has two meanings: with the HUD showing it asks for a reset, otherwise it is sent as
        // clip command 11.
        if (in->hud_visible)
            in->hud_reset = 1;
        else
            in->cmd_clip = 11;
        return ZEM_FX_REDRAW;
    }
    int ctrl = mods & ZEMUI_MOD_CTRL;
    if (ctrl) ctrl_chord(in, key, mods);

    // Ctrl does not suppress these bits: Ctrl+Enter sets both cmd_return and ZEMUI_KEY_ENTER.
    unsigned bit = key == SDLK_BACKSPACE ? ZEMUI_KEY_BACKSPACE
                   : is_enter(key)       ? ZEMUI_KEY_ENTER
                   : key == SDLK_LEFT    ? ZEMUI_KEY_LEFT
                   : key == SDLK_RIGHT   ? ZEMUI_KEY_RIGHT
                   : key == SDLK_ESCAPE  ? ZEMUI_KEY_ESCAPE
                   : key == SDLK_DELETE  ? ZEMUI_KEY_DELETE
                                         : 0;
    in->key_pressed |= bit;
    // Replaced on each key press, not added to: it holds the modifiers plus Backspace or Enter if
    // that is the key just pressed. Other keys are reported only as edges in key_pressed.
    in->key_down = mods | (bit == ZEMUI_KEY_BACKSPACE || bit == ZEMUI_KEY_ENTER ? (int)bit : 0);

    // The grave-accent key is a shortcut only with Ctrl; every other named key only without it.
    if ((key == SDLK_BACKQUOTE) == (ctrl != 0)) {
        int code = rich_code(key);
        if (code) zem_input_fire_rich(in, code, mods, 0);
    }
    return ZEM_FX_REDRAW;
}

int zem_input_key_up(ZemInput* in, int mods) {
    // The released key is not known here, so any release leaves just the modifiers.
    in->key_down = mods;
    return ZEM_FX_REDRAW;
}

// [SECTION] Text --------------------------------------------------------------------------------

static int utf8_encode(uint32_t cp, char out[4]) {
    // Writes the bytes without a terminator and returns their count. It checks no range itself;
    // zem_input_char has refused surrogates and values beyond U+10FFFF before calling.
    if (cp < 0x80) {
        out[0] = (char)cp;
        return 1;
    }
    if (cp < 0x800) {
        // The shift binds tighter than the or. U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and the low six
        // bits are 0x29.
        out[0] = (char)(0xC0 | cp >> 6);
        out[1] = (char)(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC.
        out[0] = (char)(0xE0 | cp >> 12);
        out[1] = (char)(0x80 | (cp >> 6 & 0x3F));
        out[2] = (char)(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | cp >> 18);
    out[1] = (char)(0x80 | (cp >> 12 & 0x3F));
    out[2] = (char)(0x80 | (cp >> 6 & 0x3F));
    out[3] = (char)(0x80 | (cp & 0x3F));
    return 4;
}

int zem_input_char(ZemInput* in, uint32_t cp, int mods) {
    // Control characters and values that are not characters (surrogates, beyond U+10FFFF) never
    // reach the text; Tab does.
    if ((cp < 32 && cp != '\t') || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    char buf[4];
    int n = utf8_encode(cp, buf);
    // A character is added whole or not at all, so the text never ends in half a sequence; one
    // byte stays reserved for the terminator. One that does not fit can still fire its rich key
    // below.
    if (in->text_len + n <= ZEM_TEXT_CAP - 1) {
        memcpy(in->text + in->text_len, buf, (size_t)n);
        in->text_len += n;
        in->text[in->text_len] = 0;
    }
    // Tab is left out because its key press already fired ZEMUI_RICH_TAB; firing here too would
    // report it twice. With Ctrl held the key is a chord, not typing.
    if (cp >= 32 && cp != 127 && !(mods & ZEMUI_MOD_CTRL))
        zem_input_fire_rich(in, ZEMUI_RICH_CHAR, mods, (int)cp);
    return ZEM_FX_REDRAW;
}

// [SECTION] File drop ---------------------------------------------------------------------------

int zem_input_drop_begin(ZemInput* in) {
    // Starts a new drop, so that its first PDF can be taken again.
    in->drop_taken = 0;
    return ZEM_FX_REDRAW;
}

static int ends_pdf(const char* p) {
    size_t n = strlen(p);
    // The length test comes first, as p + n - 4 would otherwise point before the start of a short
    // name.
    return n >= 4 && strcasecmp(p + n - 4, ".pdf") == 0;
}

int zem_input_drop_file(ZemInput* in, const char* path, char* dst, int cap) {
    // On refusal dst is left as it was. A cap below 1 must stop here, since cap - 1 is converted
    // to an unsigned size further down.
    if (in->drop_taken || !ends_pdf(path) || cap < 1) return 0;
    size_t n = strlen(path);
    if (n > (size_t)cap - 1) n = (size_t)cap - 1;
    memcpy(dst, path, n);
    dst[n] = 0;
    // Later files of the same drop are ignored until zem_input_drop_begin.
    in->drop_taken = 1;
    return ZEM_FX_REDRAW;
}

// [SECTION] Frame end ---------------------------------------------------------------------------

int zem_input_clear(ZemInput* in) {
    // Hiding the pointer lasts for one frame, so it has to be asked for again in each frame that
    // needs it. Held buttons, held keys and wheel remainders are not reset here.
    in->pointer_hidden = 0;
    in->mouse_pressed = 0;
    in->scroll_dx = in->scroll_dy = 0;
    in->key_pressed = 0;
    in->rich_fired = 0;
    in->text_len = 0;
    in->text[0] = 0;
    if (in->rich_count == 0) return 0;
    // For keys A, B and C pressed in one frame, A is already in rich; this call brings up B, the
    // next one C, and the one after returns 0. The redraw bit matters: without a further frame the
    // waiting keys would sit until some other event came.
    in->rich = in->rich_queue[in->rich_head];
    in->rich_head = (in->rich_head + 1) % ZEM_RICH_QUEUE;
    in->rich_count--;
    in->rich_fired = 1;
    return ZEM_FX_REDRAW;
}

int zem_input_take(int* edge) {
    // Reading an edge uses it up: a second call gives 0 until the chord is pressed again, so one
    // caller should read it and pass the value on.
    int v = *edge;
    *edge = 0;
    return v;
}

// [SECTION] Public getters ----------------------------------------------------------------------

// Where a hidden pointer reads: outside any window, so no hit test matches it.
static const int HIDDEN_AT = -10000;

int zemui_mouse_x(void) { return g_input.pointer_hidden ? HIDDEN_AT : zem_logical_from_px(g_input.mouse_x); }
int zemui_mouse_y(void) { return g_input.pointer_hidden ? HIDDEN_AT : zem_logical_from_px(g_input.mouse_y); }
// Only the answer is hidden; the stored button state stays, so a held button reads as down again
// once the pointer is no longer hidden.
int zemui_mouse_down(void) { return g_input.pointer_hidden ? 0 : g_input.mouse_down; }
unsigned zemui_mouse_pressed(void) { return g_input.pointer_hidden ? 0 : g_input.mouse_pressed; }
int zemui_mouse_press_x(void) {
    return g_input.pointer_hidden ? HIDDEN_AT : zem_logical_from_px(g_input.press_x);
}
int zemui_mouse_press_y(void) {
    return g_input.pointer_hidden ? HIDDEN_AT : zem_logical_from_px(g_input.press_y);
}
// Drops just the given press edges, so that code running later in the frame does not react to the
// same press. mouse_down is unaffected.
void zemui_mouse_consume_press(unsigned bits) { g_input.mouse_pressed &= ~bits; }
int zemui_mouse_click_count(void) { return g_input.click_count; }
int64_t zemui_last_mouse_event_us(void) { return g_input.last_mouse_event_us; }
int zemui_scroll_dx(void) { return g_input.pointer_hidden ? 0 : g_input.scroll_dx; }
int zemui_scroll_dy(void) { return g_input.pointer_hidden ? 0 : g_input.scroll_dy; }
int zemui_scroll_px_y(void) { return 0; }
int zemui_magnify_milli(void) { return 0; }
int zemui_smart_magnify(void) { return 0; }
int zemui_scroll_source(void) { return 0; }
void zemui_set_drag_handle(void) {}

int zemui_key_down(void) { return g_input.key_down; }
unsigned zemui_key_pressed(void) { return g_input.key_pressed; }
// Points into the live buffer, which typing extends and the end of the frame empties; copy the
// text to keep it longer.
const char* zemui_input_text(void) { return g_input.text; }
// Check this before the code, modifiers and character: those keep the last key's values after the
// flag is cleared.
int zemui_rich_key_fired(void) { return g_input.rich_fired; }
int zemui_rich_keycode(void) { return g_input.rich.code; }
int zemui_rich_mods(void) { return g_input.rich.mods; }
int zemui_rich_char(void) { return g_input.rich.ch; }
int zemui_hud_visible(void) { return g_input.hud_visible; }
int zemui_get_ui_zoom_pct(void) { return g_input.ui_zoom_pct; }
// Clamped to 50..200: 30 becomes 50 and 250 becomes 200.
void zemui_set_ui_zoom_pct(int pct) { g_input.ui_zoom_pct = pct < 50 ? 50 : pct > 200 ? 200 : pct; }

void zemui_set_palette_active(int on) {
    g_input.palette_active = on ? 1 : 0;
    if (!on) g_input.palette_nav = 0;
}

int zemui_cmd_k_edge(void) { return zem_input_take(&g_input.cmd_k); }
int zemui_cmd_p_edge(void) { return zem_input_take(&g_input.cmd_p); }
int zemui_cmd_shift_p_edge(void) { return zem_input_take(&g_input.cmd_shift_p); }
int zemui_cmd_f_edge(void) { return zem_input_take(&g_input.cmd_f); }
int zemui_cmd_s_edge(void) { return zem_input_take(&g_input.cmd_s); }
int zemui_cmd_w_edge(void) { return zem_input_take(&g_input.cmd_w); }
int zemui_cmd_n_edge(void) { return zem_input_take(&g_input.cmd_n); }
int zemui_cmd_g_edge(void) { return zem_input_take(&g_input.cmd_g); }
int zemui_cmd_comma_edge(void) { return zem_input_take(&g_input.cmd_comma); }
int zemui_cmd_backslash_edge(void) { return zem_input_take(&g_input.cmd_backslash); }
int zemui_cmd_digit_edge(void) { return zem_input_take(&g_input.cmd_digit); }
int zemui_cmd_zy_edge(void) { return zem_input_take(&g_input.cmd_zy); }
int zemui_cmd_return_edge(void) { return zem_input_take(&g_input.cmd_return); }
// The stored edge is 1, so callers see 2 for Ctrl+Alt+R and 0 otherwise.
int zemui_task_edge(void) { return zem_input_take(&g_input.task) * 2; }
int zemui_cmd_clip_edge(void) { return zem_input_take(&g_input.cmd_clip); }
int zemui_hud_reset_edge(void) { return zem_input_take(&g_input.hud_reset); }
int zemui_ui_zoom_changed_edge(void) { return 0; }
int zemui_ctrl_p_edge(void) { return 0; }
int zemui_cmd_v_edge(void) { return 0; }
int zemui_diff_nav_edge(void) { return 0; }
int zemui_multicursor_edge(void) { return 0; }
int zemui_iprof_edge(void) { return 0; }

void zemui_input_clear(void) {
    // Asks for another frame only when a waiting rich key came up; doing so each time would keep
    // the frame loop running with no input.
    if (zem_input_clear(&g_input) & ZEM_FX_REDRAW) zemui_invalidate();
}

void zem_input_hide(ZemInput* in, int parts) {
    // Only sets the flag; the getters test it, and zem_input_clear takes it back.
    if (parts & ZEMUI_HIDE_POINTER) in->pointer_hidden = 1;
    if (!(parts & ZEMUI_HIDE_KEYS)) return;
    // Keys are edges of this frame only: taking them is clearing them. Held modifiers stay.
    in->key_pressed = 0;
    // Length and terminator are reset together: new characters are added at text_len, while
    // readers stop at the terminator.
    in->text_len = 0;
    in->text[0] = 0;
    // Hides the current rich key only. Keys still in the queue come up in later frames.
    in->rich_fired = 0;
    int* edges[] = {&in->cmd_k,     &in->cmd_p,  &in->cmd_shift_p, &in->cmd_f,     &in->cmd_s,
                    &in->cmd_w,     &in->cmd_n,  &in->cmd_g,       &in->cmd_comma, &in->cmd_backslash,
                    &in->cmd_digit, &in->cmd_zy, &in->cmd_return,  &in->task,      &in->cmd_clip};
    for (int* e : edges) *e = 0;
}

void zemui_input_hide(int parts) { zem_input_hide(&g_input, parts); }
