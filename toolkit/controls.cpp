// The ready-made controls: each takes the next layout cell, begins a node with its uid, runs the
// control update with its seq, records itself for scripted input and draws.
//
// [SECTION] index: Frames and texts, Labels and paragraphs, Buttons and checkboxes, Edit buffers,
//                  Text boxes, Numbers and sliders
#include <cstdio>
#include <cstring>

#include "toolkit.h"
#include "zemui_scratch.h"

// [SECTION] Frames and texts ----------------------------------------------------------------------

void Context_draw_control_frame(Context* c, int seq, Rect r, int slot, int options) {
    if (options & OPT_NO_FRAME) return;
    // Hover and focus colours sit one and two places after the base slot, so the colour table has
    // to keep that order. Focus wins over hover.
    slot += c->focus == seq ? 2 : c->hover == seq ? 1 : 0;
    Context_draw_frame(c, r, slot);
}

// Clips to r, so text wider than the cell is cut at its edges. With x 10, width 100, text width 40
// and padding 5, the text starts at 15, at 40 when centred or at 65 when right-aligned; centring
// wins if both options are set.
void Context_draw_control_text_sized(Context* c, const char* text, Rect r, int slot, int options, int size) {
    Context_push_clip_rect(c, r);
    int tw = Context_text_width(c, text);
    int th = Context_text_height(c);
    Vec2 pos;
    pos.y = r.y + (r.h - th) / 2;
    if (options & OPT_ALIGN_CENTER)
        pos.x = r.x + (r.w - tw) / 2;
    else if (options & OPT_ALIGN_RIGHT)
        pos.x = r.x + r.w - tw - c->style.padding;
    else
        pos.x = r.x + c->style.padding;
    Context_draw_text_cmd_weighted_pw(c, text, pos, c->colors[slot], size, 0, tw);
    Context_pop_clip_rect(c);
}

void Context_draw_control_text(Context* c, const char* text, Rect r, int slot, int options) {
    Context_draw_control_text_sized(c, text, r, slot, options, 0);
}

// [SECTION] Labels and paragraphs -----------------------------------------------------------------

void Context_label(Context* c, const char* text, Lid uid) {
    Rect r = Context_layout_next(c);
    int seq = Context_node_begin(c, uid);
    Context_node_set_rect(c, r);
    Context_auto_record(c, AUTO_LABEL, seq, r, text, 0, 0);
    Context_draw_control_text(c, text, r, COLOR_TEXT, 0);
}

// Words are runs without space or line break; a word that does not fit starts the next row unless
// it is the first on its row; a line break forces a new row.
void Context_text(Context* c, const char* text) {
    // Null draws nothing, while an empty string still takes one row, because the loop tests at its
    // end.
    if (!text) return;
    Context_layout_begin_column(c);
    int th = Context_text_height(c);
    Context_layout_row(c, 1, -1, th);
    Color color = c->colors[COLOR_TEXT];
    const char* p = text;
    char word[EDIT_BUF_SIZE * 4];
    do {
        Rect r = Context_layout_next(c);
        const char* start = p;
        const char* end = p;
        int w = 0;
        do {
            const char* word_start = p;
            while (*p && *p != ' ' && *p != '\n') p++;
            size_t n = (size_t)(p - word_start);
            int ww = 0;
            // Measured piecewise: a long word is measured in pieces that fit the buffer.
            for (size_t off = 0; off < n;) {
                size_t k = n - off < sizeof word - 1 ? n - off : sizeof word - 1;
                memcpy(word, word_start + off, k);
                word[k] = 0;
                ww += Context_text_width(c, word);
                off += k;
            }
            // The end != start test lets a word wider than the row through; otherwise p would
            // return to the same word forever. At a row width of 100, a word of 40, a space of 5
            // and a word of 60 make 105, so p goes back and the last word starts the next row.
            if (w + ww > r.w && end != start) {
                p = word_start;
                break;
            }
            w += ww;
            // Set before the space is skipped, so the drawn row leaves out the space at which it
            // wraps.
            end = p;
            if (*p == ' ') w += c->text_width(" "), p++;
        } while (*p && *p != '\n');
        size_t len = (size_t)(end - start);
        // A row that ends where the caller's text ends is drawn from it; any other row is copied
        // into the frame's scratch memory, which lasts until the commands are rendered.
        const char* row = start;
        if (start[len] != 0) {
            char* copy = (char*)zemui_scratch_alloc(len + 1);
            memcpy(copy, start, len);
            copy[len] = 0;
            row = copy;
        }
        Context_draw_text_cmd_weighted_pw(c, row, Vec2{r.x, r.y}, color, 0, 0, w);
        // Skips the break that ended the row. Two breaks between words give an empty row, while a
        // single break at the very end adds none.
        if (*p == '\n') p++;
    } while (*p);
    Context_layout_end_column(c);
}

// [SECTION] Buttons and checkboxes ----------------------------------------------------------------

int Context_button_ex(Context* c, const char* label, int icon, int options, Lid uid) {
    int res = 0;
    int seq = Context_node_begin(c, uid);
    Rect r = Context_layout_next(c);
    Context_update_control(c, seq, r, options);
    // Context_update_control has just given the focus to a hovered button, so this fires on the
    // press, not the release, and for one frame.
    if ((c->mouse_pressed & MOUSE_LEFT) && c->focus == seq) res |= RES_SUBMIT;
    Context_auto_record(c, AUTO_BUTTON, seq, r, label, 0, 0);
    Context_draw_control_frame(c, seq, r, COLOR_BUTTON, options);
    if (label && *label) Context_draw_control_text(c, label, r, COLOR_TEXT, options);
    if (icon) Context_draw_icon_cmd(c, icon, r, c->colors[COLOR_TEXT]);
    return res;
}

int Context_checkbox(Context* c, const char* label, int* state, Lid uid) {
    int res = 0;
    int seq = Context_node_begin(c, uid);
    Rect r = Context_layout_next(c);
    // The whole cell takes the click, though the frame is drawn just around this square at its
    // left.
    Rect box{r.x, r.y, r.h, r.h};
    Context_update_control(c, seq, r, 0);
    if ((c->mouse_pressed & MOUSE_LEFT) && c->focus == seq) {
        res |= RES_CHANGE;
        *state = !*state;
    }
    Context_auto_record(c, AUTO_CHECKBOX, seq, r, label, 0, *state);
    Context_draw_control_frame(c, seq, box, COLOR_BASE, 0);
    if (*state) Context_draw_icon_cmd(c, ICON_CHECK, box, c->colors[COLOR_TEXT]);
    Context_draw_control_text(c, label, Rect{r.x + box.w, r.y, r.w - box.w, r.h}, COLOR_TEXT, 0);
    return res;
}

// [SECTION] Edit buffers --------------------------------------------------------------------------

static char* edit_buf(Context* c, int buffer) { return buffer == 0 ? c->number_edit_buf : c->textbox_buf; }

// Buffer 0 is the number editor, other values mean the text box. The unsigned cast keeps bytes
// above 127 positive, such as 195 instead of -61.
int Context_edit_buf_byte(Context* c, int buffer, int index) {
    return index >= 0 && index < EDIT_BUF_SIZE ? (unsigned char)edit_buf(c, buffer)[index] : 0;
}

void Context_set_edit_byte(Context* c, int buffer, int index, int byte) {
    // The last byte is kept out of reach for the terminator.
    if (index >= 0 && index < EDIT_BUF_SIZE - 1) edit_buf(c, buffer)[index] = (char)byte;
}

int Context_edit_buf_len(Context* c, int buffer) {
    return (int)strnlen(edit_buf(c, buffer), EDIT_BUF_SIZE - 1);
}
const char* Context_edit_buf_str(Context* c, int buffer) { return edit_buf(c, buffer); }

void Context_set_textbox(Context* c, const char* text) {
    snprintf(c->textbox_buf, EDIT_BUF_SIZE, "%s", text ? text : "");
}

// [SECTION] Text boxes ----------------------------------------------------------------------------

int Context_textbox_raw_impl(Context* c, char* buf, int seq, Rect r, int options) {
    // buf must hold EDIT_BUF_SIZE bytes, terminator included. Editing happens at the end of the
    // text: typed input first, then backspace, then return.
    int res = 0;
    Context_update_control(c, seq, r, options | OPT_HOLD_FOCUS);
    if (c->focus == seq) {
        size_t len = strnlen(buf, EDIT_BUF_SIZE - 1);
        size_t n = c->input_text.size();
        // One byte stays free for the terminator, and strnlen keeps len within the limit, so the
        // subtraction cannot wrap. With room for one byte, a two-byte character is left out whole.
        if (n > EDIT_BUF_SIZE - 1 - len) n = EDIT_BUF_SIZE - 1 - len;
        // Never half a character: a cut inside a UTF-8 sequence moves back to its start.
        while (n > 0 && n < c->input_text.size() && ((unsigned char)c->input_text[n] & 0xC0) == 0x80) n--;
        if (n > 0) {
            memcpy(buf + len, c->input_text.data(), n);
            len += n;
            buf[len] = 0;
            res |= RES_CHANGE;
        }
        if ((c->key_pressed & KEY_BACKSPACE) && len > 0) {
            // Steps back over continuation bytes to the lead byte: for C3 A9, A9 continues the
            // loop and C3 ends it, so one character goes.
            while (len > 0 && ((unsigned char)buf[--len] & 0xC0) == 0x80) {}
            buf[len] = 0;
            res |= RES_CHANGE;
        }
        if (c->key_pressed & KEY_RETURN) {
            Context_set_focus(c, 0);
            res |= RES_SUBMIT;
        }
    }
    Context_draw_control_frame(c, seq, r, COLOR_BASE, options);
    if (c->focus == seq) {
        Color color = c->colors[COLOR_TEXT];
        int tw = Context_text_width(c, buf);
        int th = Context_text_height(c);
        // Keeps the caret in view. With width 100 and padding 5, a text of 40 gives 54 and starts
        // at the padding; one of 120 gives -26, which puts the caret at 94.
        int ofx = r.w - c->style.padding - tw - 1;
        int tx = r.x + (ofx < c->style.padding ? ofx : c->style.padding);
        int ty = r.y + (r.h - th) / 2;
        Context_push_clip_rect(c, r);
        Context_draw_text_cmd_weighted_pw(c, buf, Vec2{tx, ty}, color, 0, 0, tw);
        Context_draw_rect(c, Rect{tx + tw, ty, 1, th}, color, 0);
        Context_pop_clip_rect(c);
    } else {
        Context_draw_control_text(c, buf, r, COLOR_TEXT, options);
    }
    return res;
}

int Context_textbox(Context* c, int options, Lid uid) {
    int seq = Context_node_begin(c, uid);
    Rect r = Context_layout_next(c);
    // Recorded before the update, so the hover and focus flags are those from before this control
    // handles its input.
    Context_auto_record(c, AUTO_TEXTBOX, seq, r, c->textbox_buf, 0, 0);
    return Context_textbox_raw_impl(c, c->textbox_buf, seq, r, options);
}

// [SECTION] Numbers and sliders -------------------------------------------------------------------

void format_slider_str(char* out, int value) { snprintf(out, 16, "%d.00", value); }
// At most 11 characters for a 32-bit int, or 14 with the .00 above, so 16 bytes hold either with
// its terminator.
void format_int_str(char* out, int value) { snprintf(out, 16, "%d", value); }

// Shift and a click on a hovered number open the editor. While it is open, RES_ACTIVE tells the
// caller to return early, since the control update has already run with this seq.
int Context_number_textbox(Context* c, int value, Rect r, int seq) {
    if ((c->mouse_pressed & MOUSE_LEFT) && (c->key_down & KEY_SHIFT) && c->hover == seq) {
        c->number_edit = seq;
        snprintf(c->number_edit_buf, EDIT_BUF_SIZE, "%d", value);
    }
    if (c->number_edit == seq) {
        int res = Context_textbox_raw_impl(c, c->number_edit_buf, seq, r, 0);
        // On the opening click Context_textbox_raw_impl has just taken the focus, so the focus
        // test does not close the editor in the same frame.
        if ((res & RES_SUBMIT) || c->focus != seq) c->number_edit = 0;
        return RES_ACTIVE;
    }
    return 0;
}

static int slider_impl(Context* c, int value, int low, int high, int step, int options, Lid uid, int plain) {
    int seq = Context_node_begin(c, uid);
    Rect base = Context_layout_next(c);
    if (Context_number_textbox(c, value, base, seq)) return value;
    Context_update_control(c, seq, base, options);
    if (c->focus == seq && (c->mouse_down & MOUSE_LEFT) && base.w > 0) {
        // The product is 64-bit so that a wide range does not overflow. For 0 to 100, x 10 and
        // width 200, the mouse at 60 gives 25.
        value = low + (int)((int64_t)(high - low) * (c->mouse_x - base.x) / base.w);
        if (step) {
            // Rounds positive values to the nearest step: with step 10, 24 becomes 20 and 25
            // becomes 30.
            int v = value + step / 2;
            value = v - v % step;
        }
    }
    // Comes after the rounding, which can leave the range: with high 95 and step 10, 95 rounds to
    // 100 and is brought back. It also covers a mouse dragged past the ends.
    if (value < low) value = low;
    if (value > high) value = high;
    Context_auto_record(c, AUTO_SLIDER, seq, base, "", 0, value);
    Context_draw_control_frame(c, seq, base, COLOR_BASE, options);
    int tw = c->style.thumb_size;
    // The thumb travels base.w - tw, so at high it ends flush with the right edge. Equal limits
    // would divide by zero.
    int x = high != low ? (int)((int64_t)(value - low) * (base.w - tw) / (high - low)) : 0;
    Context_draw_control_frame(c, seq, Rect{base.x + x, base.y, tw, base.h}, COLOR_BUTTON, options);
    // Scratch memory, because the text has to outlive this call until the commands are rendered.
    char* text = (char*)zemui_scratch_alloc(16);
    if (plain)
        format_int_str(text, value);
    else
        format_slider_str(text, value);
    Context_draw_control_text(c, text, base, COLOR_TEXT, OPT_ALIGN_CENTER);
    return value;
}

int Context_slider(Context* c, int value, int low, int high, int step, int options, Lid uid) {
    return slider_impl(c, value, low, high, step, options, uid, 0);
}

int Context_slider_int(Context* c, int value, int low, int high, int step, int options, Lid uid) {
    return slider_impl(c, value, low, high, step, options, uid, 1);
}

int Context_number(Context* c, int value, int step, Lid uid) {
    int seq = Context_node_begin(c, uid);
    Rect base = Context_layout_next(c);
    if (Context_number_textbox(c, value, base, seq)) return value;
    Context_update_control(c, seq, base, 0);
    // Moves relative to the drag and without limits: 3 pixels at step 5 add 15.
    if (c->focus == seq && (c->mouse_down & MOUSE_LEFT)) value += c->delta_x * step;
    Context_auto_record(c, AUTO_FIELD, seq, base, "", 0, value);
    Context_draw_control_frame(c, seq, base, COLOR_BASE, 0);
    char* text = (char*)zemui_scratch_alloc(16);
    format_int_str(text, value);
    Context_draw_control_text(c, text, base, COLOR_TEXT, OPT_ALIGN_CENTER);
    return value;
}
