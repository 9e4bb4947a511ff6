// The bug-report form: the title-bar button, the modal card, its text entry and clicks. Delivery
// runs every frame all the same, so a report kept from an earlier run is sent again in this one.
//
// [SECTION] Module state
// [SECTION] Fields and texts
// [SECTION] Layout
// [SECTION] The frame step
// [SECTION] Drawing
#include "bugreport_ui.h"

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app.h"
#include "bugreport.h"
#include "hud.h"
#include "palette.h"
#include "zemui.h"
#include "zemui_draw.h"

// [SECTION] Module state --------------------------------------------------------------------------

unsigned char g_bf_open = 0;
// Can run past BF_CONTACT: Enter in the contact field adds one to it. bf_keys and bf_field treat
// such values as the contact field.
int g_bf_focus = BF_TITLE;
std::string g_bf_title, g_bf_body, g_bf_contact;
int g_bf_cat = 0;
// Passed to bug_form_payload as include_diagnostics. Opening or closing the card does not reset
// it, so the choice holds for the rest of the run.
int g_bf_diag = 1;
// Version of the typed text. Code that changes g_bf_body has to raise it, or bf_body_field goes on
// drawing the old wrapped lines.
int g_bf_ver = 0;
// Filled by bf_layout in the input step, then read by the hit test and the drawing, so both work
// from the same rectangles.
BfLayout g_bf;
int g_bf_frames = 0;
// Worked out afresh in each bugui_input call; the drawing takes its hover colours and cursor
// shapes from it.
int g_bf_hot = BF_HOT_NONE;

// The description's wrapped lines for one version of the text and one width.
static std::vector<std::string> g_bf_wrap;
// -1 matches neither a real version (they start at 0) nor a real width, so the first draw wraps
// the text.
static int g_bf_wrap_ver = -1, g_bf_wrap_w = -1;

static const char* const BF_SAMPLE_BODY =
    "1. Open a drawing\n2. Measure a wall with the line tool\n3. Press Ctrl+Z twice\n\nExpected the "
    "last measurement to come back with Ctrl+Y; it stayed gone.";

// [SECTION] Fields and texts ----------------------------------------------------------------------

int bugui_open(void) { return g_bf_open; }

// Shares its order with bf_cat_value, since one index picks both: 2 shows "Display" and sends
// "ui", 3 shows "Slow" and sends "perf". An index out of range falls back to the last entry.
const char* bf_cat_label(int index) {
    static const char* const labels[BF_CATS] = {"Bug", "Crash", "Display", "Slow", "Other"};
    return labels[index >= 0 && index < BF_CATS ? index : BF_CATS - 1];
}

// These must stay among the names bug_form_payload accepts; a value it does not know is sent as
// "other".
const char* bf_cat_value(int index) {
    static const char* const values[BF_CATS] = {"bug", "crash", "ui", "perf", "other"};
    return values[index >= 0 && index < BF_CATS ? index : BF_CATS - 1];
}

// A focus that is neither title nor body gives the contact field, so the result is never null.
std::string* bf_field(int focus) {
    if (focus == BF_TITLE) return &g_bf_title;
    if (focus == BF_BODY) return &g_bf_body;
    return &g_bf_contact;
}

int bf_limit(int focus) {
    if (focus == BF_TITLE) return BF_TITLE_MAX;
    if (focus == BF_BODY) return BF_BODY_MAX;
    return BF_CONTACT_MAX;
}

// Adds printable ASCII until the field holds `limit` bytes and drops other bytes, tabs and UTF-8
// included. With `breaks` set, line ends become one LF: in "a\r\nb" the CR is skipped because an
// LF follows, giving "a\nb", while a lone CR turns into an LF itself. Null text changes nothing.
void bf_append(std::string* field, const char* text, int limit, int breaks) {
    if (!text) return;
    size_t before = field->size();
    for (const char* p = text; *p && (int)field->size() < limit; p++) {
        unsigned char c = (unsigned char)*p;
        if (c >= 32 && c <= 126)
            *field += (char)c;
        else if (breaks && (c == '\n' || (c == '\r' && p[1] != '\n')))
            *field += '\n';
    }
    // A full field or wholly dropped text leaves the version alone, so nothing is wrapped again
    // for it.
    if (field->size() != before) g_bf_ver++;
}

static void bf_clear_fields(void) {
    // bugui_input calls this on every frame the card shows a sent report; without this return the
    // version would rise each time and force a new wrap.
    if (g_bf_title.empty() && g_bf_body.empty() && g_bf_contact.empty()) return;
    g_bf_title.clear();
    g_bf_body.clear();
    g_bf_contact.clear();
    g_bf_ver++;
}

static int bf_filled(void) { return !g_bf_title.empty() && !g_bf_body.empty(); }

// The phase alone is not enough: the silent retry sets g_bug_sending but leaves the phase as it
// was. After a sent report the fields are empty, yet the button has to work because it then closes
// the card.
int bf_can_press(void) {
    int phase = bug_phase();
    return phase != BUG_SENDING && !g_bug_sending && (phase == BUG_SENT || bf_filled());
}

const char* bf_primary_label(void) {
    int phase = bug_phase();
    if (phase == BUG_SENDING) return "Sending...";
    return phase == BUG_SENT ? "Close" : "Send";
}

std::string bf_status(void) {
    switch (bug_phase()) {
    case BUG_SENDING: return "Sending...";
    case BUG_SENT: return "Sent - report #" + std::to_string(bug_last_id()) + ". Thank you!";
    case BUG_FAILED: return "Couldn't send. Saved; it will retry on the next launch.";
    case BUG_NO_ENDPOINT: return "No server configured (set VEMORA_BUGREPORT_URL).";
    default: return bf_filled() ? "" : "Add a title and a description to send.";
    }
}

// Drops bytes from the end until the rest plus ".." fits. When not even one character fits, the
// result is "..", which may itself be wider than `width`.
std::string bf_fit(const std::string& text, int width) {
    if (pal_tw(text.c_str()) <= width) return text;
    std::string rest = text;
    while (!rest.empty()) {
        rest.pop_back();
        if (pal_tw((rest + "..").c_str()) <= width) return rest + "..";
    }
    return "..";
}

// Drops bytes from the front until the rest fits, so the end of the text, where typing happens,
// stays visible. The result is empty when not even the last character fits.
std::string bf_tail(const std::string& text, int width) {
    size_t start = 0;
    while (start < text.size() && pal_tw(text.c_str() + start) > width) start++;
    return text.substr(start);
}

// A delivered report starts the form afresh; after a failure or a cancel the typed text is still
// there. The phase is kept while a send is running, so reopening the card during one still shows
// its progress.
void bf_open(void) {
    if (bug_phase() == BUG_SENT) bf_clear_fields();
    if (!g_bug_sending) g_bug_phase = BUG_IDLE;
    g_bf_open = 1;
    g_bf_focus = BF_TITLE;
    zemui_invalidate();
}

// Closing neither clears the fields nor stops a running send; bug_tick follows that to its end
// with the card closed.
void bf_close(void) {
    g_bf_open = 0;
    zemui_invalidate();
}

// [SECTION] Layout --------------------------------------------------------------------------------

static int bf_btn_x(int view_w) { return view_w - 135 - (g_win_chrome == 1 ? 192 : 0); }
static const int BF_BTN_Y = (TITLEBAR_H - BF_BTN_H) / 2;

// Line heights of the form's two fonts: the body (13 regular) and the heading (15 bold).
static int bf_font_h(int size, int weight) {
    pal_font(size, weight);
    int h = pal_th();
    pal_font_reset();
    return h;
}

// Measures in the given font and then resets it, so a caller that has chosen its own font must
// choose it again before drawing with it.
static int bf_text_w(const char* text, int size, int weight) {
    pal_font(size, weight);
    int w = pal_tw(text);
    pal_font_reset();
    return w;
}

// Places the card from the view size and two line heights, d for body text and c for the heading.
// With vw = 1000, d = 16 and c = 20, the card is 560 wide at x = 220 and 580 high; the buttons
// start 530 below its top and are 30 high, which leaves 20 under them. Changing one row's offset
// means moving the rows below it and L.h as well.
void bf_layout(int vw, int vh) {
    const int T = TITLEBAR_H;
    int d = bf_font_h(13, PAL_REGULAR), c = bf_font_h(15, PAL_BOLD);
    BfLayout& L = g_bf;
    int span = std::min(vw, 600);
    L.w = span - 40;
    L.x = std::max(0, (vw - L.w) / 2);
    // The card's height below: the buttons' bottom plus the same 20 as above the heading.
    L.h = c + 18 * d + 272;
    int space = vh - (L.h + T);
    // With 100 to spare the card sits 50 below the title bar. With less than 16, or a negative
    // amount in a low window, it keeps a gap of 8 and may run off the bottom.
    L.y = T + (space < 16 ? 8 : space / 2);
    L.left = L.x + 20;
    L.cw = L.w - 40;
    L.chip_y = L.y + c + d + 40;
    L.chip_h = d + 14;
    L.title_y = L.y + c + 3 * d + 76;
    L.box_h = d + 18;
    // The title box ends d + 16 above this. The label is drawn d + 6 above the box, leaving 10
    // between it and the field before; the contact field follows the same spacing.
    L.body_y = L.y + c + 5 * d + 110;
    L.body_h = 7 * d + 46;
    L.mail_y = L.y + c + 13 * d + 172;
    L.check_y = L.y + c + 14 * d + 204;
    L.check_h = d + 4;
    L.status_y = L.y + c + 16 * d + 226;
    L.btn_y = L.y + c + 17 * d + 238;
    L.btn_h = d + 14;
    // Sized for "Sending..." from the start, so the button keeps its width when the label changes
    // from "Send".
    L.btn_w = std::max(bf_text_w("Cancel", 13, PAL_BOLD), bf_text_w("Sending...", 13, PAL_BOLD)) + 32;
    // The same as L.x + L.w - 20 - L.btn_w, so the button's right edge lines up with that of the
    // fields.
    L.send_x = L.x + span - 60 - L.btn_w;
    L.cancel_x = L.send_x - L.btn_w - 8;
}

// Leaves 12 on both sides of the label; bf_draw_card starts the text at x + 12 to match.
int bf_chip_w(int index) { return bf_text_w(bf_cat_label(index), 13, PAL_REGULAR) + 24; }

// Adds up the widths of the chips before this one plus a gap of 8 after each. It reads g_bf.left,
// so bf_layout has to run first.
int bf_chip_x(int index) {
    int x = g_bf.left;
    for (int i = 0; i < index; i++) x += bf_chip_w(i) + 8;
    return x;
}

static int bf_in(int mx, int my, int x, int y, int w, int h) {
    // The right and bottom edges lie outside, so two rectangles that touch never both claim a
    // point.
    return mx >= x && mx < x + w && my >= y && my < y + h;
}

// What the pointer is over on the open card (BF_HOT_*).
static int bf_hit(int mx, int my) {
    const BfLayout& L = g_bf;
    for (int i = 0; i < BF_CATS; i++)
        if (bf_in(mx, my, bf_chip_x(i), L.chip_y, bf_chip_w(i), L.chip_h)) return BF_HOT_CHIP + i;
    if (bf_in(mx, my, L.left, L.title_y, L.cw, L.box_h)) return BF_HOT_FIELD + BF_TITLE;
    if (bf_in(mx, my, L.left, L.body_y, L.cw, L.body_h)) return BF_HOT_FIELD + BF_BODY;
    if (bf_in(mx, my, L.left, L.mail_y, L.cw, L.box_h)) return BF_HOT_FIELD + BF_CONTACT;
    if (bf_in(mx, my, L.left, L.check_y, L.cw, L.check_h)) return BF_HOT_FIELD + BF_CHECK;
    if (bf_in(mx, my, L.cancel_x, L.btn_y, L.btn_w, L.btn_h)) return BF_HOT_CANCEL;
    // A Send button that cannot be pressed reports BF_HOT_NONE, so it gets neither a click nor a
    // hover.
    if (bf_in(mx, my, L.send_x, L.btn_y, L.btn_w, L.btn_h) && bf_can_press()) return BF_HOT_SEND;
    return BF_HOT_NONE;
}

// [SECTION] The frame step ------------------------------------------------------------------------

static void bf_press_primary(void) {
    if (bug_phase() == BUG_SENDING || g_bug_sending) return;
    if (bug_phase() == BUG_SENT) {
        bf_close();
        return;
    }
    if (!bf_filled()) return;
    std::string payload = bug_form_payload(bf_cat_value(g_bf_cat), g_bf_title.c_str(), g_bf_body.c_str(),
                                           g_bf_contact.c_str(), g_bf_diag);
    // The return value says no more than whether curl was started. The outcome arrives later
    // through bug_tick and is read from bug_phase().
    bug_send_payload(payload, 0);
}

static void bf_click(int hot) {
    if (hot >= BF_HOT_CHIP && hot < BF_HOT_CHIP + BF_CATS) g_bf_cat = hot - BF_HOT_CHIP;
    // The upper bound leaves the checkbox out: clicking it flips the setting below and the
    // keyboard stays with the current field.
    if (hot >= BF_HOT_FIELD && hot < BF_HOT_FIELD + BF_CHECK) g_bf_focus = hot - BF_HOT_FIELD;
    if (hot == BF_HOT_FIELD + BF_CHECK) g_bf_diag = !g_bf_diag;
    if (hot == BF_HOT_CANCEL) bf_close();
    if (hot == BF_HOT_SEND) bf_press_primary();
}

static void bf_keys(void) {
    int focus = g_bf_focus >= BF_CONTACT ? BF_CONTACT : g_bf_focus;
    std::string* field = bf_field(focus);
    int limit = bf_limit(focus), body = focus == BF_BODY;
    unsigned keys = zemui_key_pressed();
    // Escape comes first and ends the step, so text arriving in the same frame is not added to a
    // card that is closing.
    if (keys & ZEMUI_KEY_ESCAPE) {
        bf_close();
        return;
    }
    const char* typed = zemui_input_text();
    // Tab arrives as typed text; it moves between the fields instead of being dropped.
    if (typed && typed[0] == '\t' && !typed[1]) {
        // Cycles title, description, contact and back to title; this relies on the three being
        // numbered 0 to 2.
        g_bf_focus = (focus + 1) % 3;
        return;
    }
    // Line breaks in typed text are dropped even in the description, because Enter adds its own
    // further down; taking both would double them.
    bf_append(field, typed, limit, 0);
    // A paste keeps its line breaks in the description alone; in the one-line fields "a\nb"
    // becomes "ab".
    if (zemui_cmd_clip_edge() == 3) bf_append(field, zemui_get_clipboard(), limit, body);
    if ((keys & ZEMUI_KEY_BACKSPACE) && !field->empty()) {
        // One byte is one whole character here, since bf_append lets nothing but ASCII into the
        // fields.
        field->pop_back();
        g_bf_ver++;
    }
    if (keys & ZEMUI_KEY_ENTER) {
        if (body)
            bf_append(field, "\n", limit, 1);
        else
            g_bf_focus++;
    }
}

// The order matters: bug_tick may change the phase, bf_layout fills the rectangles, bf_keys reads
// the keyboard before it is hidden, and the hit test comes last so that Send already reflects text
// typed in this frame. It has to run before bugui_draw.
void bugui_input(int w, int h) {
    bug_tick();
    g_bf_frames++;
    // With VEMORA_BUGFORM set, even to an empty value, the tenth call opens the card with sample
    // text. The counter passes 10 once, so this does not repeat.
    if (g_bf_frames == 10 && getenv("VEMORA_BUGFORM")) {
        g_bf_title = "Hi";
        g_bf_body = BF_SAMPLE_BODY;
        g_bf_ver++;
        bf_open();
    }
    // The shared record: the tour's card and the inspector have already taken it when it is theirs.
    int mx = ui.mouse_x, my = ui.mouse_y, press = ui.mouse_pressed & ZEMUI_BTN_LEFT;
    g_bf_hot = BF_HOT_NONE;
    if (!g_bf_open) {
        // Away from the button the input is left untouched for the rest of the window.
        if (!bf_in(mx, my, bf_btn_x(w), BF_BTN_Y, BF_BTN_W, BF_BTN_H)) return;
        g_bf_hot = BF_HOT_BUTTON;
        App_hide_input(ZEMUI_HIDE_POINTER);
        if (press) bf_open();
        // After a press the function carries on instead of returning, so the layout is ready when
        // the card is drawn in this same frame.
        if (!g_bf_open) return;
        press = 0;  // the press that opened the card is not also a click on it
    }
    bf_layout(w, h);
    if (bug_phase() == BUG_SENT) bf_clear_fields();
    bf_keys();
    // Read everything it needs first: from here on nothing below the card sees the input.
    App_hide_input(ZEMUI_HIDE_POINTER | ZEMUI_HIDE_KEYS);
    // Escape may have closed the card in bf_keys. The input is already hidden by now, so that key
    // press does not act on anything below as well.
    if (!g_bf_open) return;
    g_bf_hot = bf_hit(mx, my);
    if (press) bf_click(g_bf_hot);
    zemui_invalidate();
}

// [SECTION] Drawing -------------------------------------------------------------------------------

static void bf_fill(int rgb, int alpha, int x, int y, int w, int h, int r) {
    zemui_set_fill_alpha(rgb, alpha);
    zemui_fill_rounded_rect(x, y, w, h, r);
}

static void bf_text(const std::string& text, int x, int y, int rgb) {
    zemui_set_fill(rgb);
    zemui_draw_atlas_text(text.c_str(), x, y);
}

static void bf_line(int x0, int y0, int x1, int y1) { zemui_draw_line(x0, y0, x1, y1); }

// A small bug around (cx, cy): a body, a head and three legs a side.
static void bf_bug_icon(int cx, int cy, int rgb) {
    zemui_set_line_width(1.5f);
    zemui_set_stroke(rgb);
    zemui_stroke_rounded_rect(cx - 4, cy - 3, 8, 9, 4);
    zemui_stroke_rounded_rect(cx - 2, cy - 6, 4, 3, 1);
    for (int k = 0; k < 3; k++) {
        // The slant runs -1, 0, 1 from the top leg to the bottom one, which spreads the outer ends
        // apart.
        int ly = cy - 1 + 3 * k, slant = k - 1;
        bf_line(cx - 4, ly, cx - 7, ly + slant);
        bf_line(cx + 4, ly, cx + 7, ly + slant);
    }
    // The line width is shared drawing state; it goes back to 1 so that later strokes do not come
    // out thicker.
    zemui_set_line_width(1.0f);
}

static void bf_draw_button(int vw) {
    int x = bf_btn_x(vw), y = BF_BTN_Y;
    if (g_bf_hot == BF_HOT_BUTTON) {
        zemui_set_cursor(16);
        bf_fill(pal(COLOR_HOVER_SURFACE), 255, x, y, BF_BTN_W, BF_BTN_H, 8);
    }
    int ink = pal(COLOR_TEXT_SECONDARY);
    bf_bug_icon(x + 15, y + 15, ink);
    pal_font(13, PAL_BOLD);
    bf_text("Report bug", x + 39, y + (BF_BTN_H - pal_th()) / 2, ink);
    pal_font_reset();
    if (hud_inspecting())
        hud_mark("button", "Report bug", x, y, BF_BTN_W, BF_BTN_H, HUD_UID(HUD_TAG_BUGREPORT_UI));
}

// A text box: the field's fill, a border in the accent colour while focused.
static void bf_box(int x, int y, int w, int h, int focused, int hot) {
    // Focus wins over hover, so the field being typed in keeps its accent border under the
    // pointer.
    int border = focused ? pal(COLOR_ACCENT) : hot ? pal(COLOR_TEXT_MUTED) : pal(COLOR_STRONG_BORDER);
    pal_box(x, y, w, h, 8, pal(COLOR_FIELD), border);
    if (hot) zemui_set_cursor(17);
}

static void bf_caret(int x, int y, int h) {
    zemui_set_fill(pal(COLOR_TEXT));
    zemui_fill_rect(x, y, 1, h);
}

// A one-line field: the end of its text that fits, or the placeholder; the caret when focused.
static void bf_line_field(int focus, int y, const char* label, const char* placeholder) {
    const BfLayout& L = g_bf;
    // The 21 is 10 of padding on both sides plus 1 for the caret, which therefore stays inside the
    // box even when the text fills the width.
    int d = pal_th(), tx = L.left + 10, ty = y + 9, tw = L.cw - 21;
    int focused = focus == BF_CONTACT ? g_bf_focus == BF_CONTACT : g_bf_focus == focus;
    bf_text(label, L.left, y - d - 6, pal(COLOR_TEXT));
    bf_box(L.left, y, L.cw, L.box_h, focused, g_bf_hot == BF_HOT_FIELD + focus);
    const std::string& text = *bf_field(focus);
    std::string shown = bf_tail(text, tw);
    if (shown.empty())
        bf_text(placeholder, tx, ty, pal(COLOR_TEXT_SECONDARY));
    else
        bf_text(shown, tx, ty, pal(COLOR_TEXT));
    if (focused) bf_caret(tx + pal_tw(shown.c_str()), ty, d);
}

static void bf_body_field(void) {
    const BfLayout& L = g_bf;
    int d = pal_th(), tx = L.left + 10, ty = L.body_y + 10, tw = L.cw - 21;
    int focused = g_bf_focus == BF_BODY;
    bf_text("What happened?", L.left, L.body_y - d - 6, pal(COLOR_TEXT));
    bf_box(L.left, L.body_y, L.cw, L.body_h, focused, g_bf_hot == BF_HOT_FIELD + BF_BODY);
    // Wrapping measures the whole description, so it is repeated only after a text change or a new
    // width. The version also rises for the other two fields, which costs one extra wrap and
    // nothing more.
    if (g_bf_wrap_ver != g_bf_ver || g_bf_wrap_w != tw) {
        g_bf_wrap = pal_wrap(g_bf_body, tw);
        g_bf_wrap_ver = g_bf_ver;
        g_bf_wrap_w = tw;
    }
    // Returning here also protects the caret line below, which reads g_bf_wrap[n - 1].
    if (g_bf_wrap.empty()) {
        bf_text("Steps, what you expected, what you saw", tx, ty, pal(COLOR_TEXT_SECONDARY));
        if (focused) bf_caret(tx, ty, d);
        return;
    }
    // Shows the last lines that fit, because text is added and removed at the end. With d = 16 the
    // box is 158 high and holds 138 / 16 = 8 lines; of 12 wrapped lines it draws 4 to 11, with the
    // caret on the last.
    int fit = std::max(1, (L.body_h - 20) / d), n = (int)g_bf_wrap.size(), first = std::max(0, n - fit);
    for (int i = first; i < n; i++) bf_text(g_bf_wrap[i], tx, ty + (i - first) * d, pal(COLOR_TEXT));
    if (focused) bf_caret(tx + pal_tw(g_bf_wrap[n - 1].c_str()), ty + (n - 1 - first) * d, d);
}

static void bf_check_row(void) {
    const BfLayout& L = g_bf;
    int d = pal_th(), by = L.check_y + (L.check_h - 16) / 2;
    if (g_bf_diag) {
        bf_fill(pal(COLOR_ACCENT), 255, L.left, by, 16, 16, 4);
        zemui_set_line_width(2.0f);
        zemui_set_stroke(pal(COLOR_ON_ACCENT));
        bf_line(L.left + 4, by + 8, L.left + 7, by + 11);
        bf_line(L.left + 7, by + 11, L.left + 12, by + 5);
        zemui_set_line_width(1.0f);
    } else {
        pal_box(L.left, by, 16, 16, 4, pal(COLOR_FIELD), pal(COLOR_STRONG_BORDER));
    }
    if (g_bf_hot == BF_HOT_FIELD + BF_CHECK) zemui_set_cursor(16);
    bf_text("Include diagnostics", L.left + 24, L.check_y + (L.check_h - d) / 2, pal(COLOR_TEXT));
    // Tells the user in words what bug_diag_preview() contains, from the same three constants. If
    // the diagnostics gain a line, this sentence has to change with them.
    std::string sends = std::string("Sends: Vemora ") + APP_VERSION + ", " + APP_DATE + ", " + BUG_PLATFORM +
                        ". No files, paths or drawings.";
    bf_text(bf_fit(sends, L.cw - 24), L.left + 24, L.check_y + L.check_h + 4, pal(COLOR_TEXT_SECONDARY));
}

static int bf_status_colour(void) {
    switch (bug_phase()) {
    case BUG_SENT: return pal_success();
    case BUG_FAILED:
    case BUG_NO_ENDPOINT: return pal_warn();
    default: return pal(COLOR_TEXT_SECONDARY);
    }
}

static void bf_buttons(void) {
    const BfLayout& L = g_bf;
    // The same font bf_layout used to size the buttons; another one could make the labels outgrow
    // them.
    pal_font(13, PAL_BOLD);
    int ty = L.btn_y + (L.btn_h - pal_th()) / 2;
    int cancel_hot = g_bf_hot == BF_HOT_CANCEL;
    bf_fill(pal(cancel_hot ? COLOR_BUTTON_HOVER : COLOR_BUTTON), 255, L.cancel_x, L.btn_y, L.btn_w, L.btn_h,
            8);
    bf_text("Cancel", L.cancel_x + (L.btn_w - pal_tw("Cancel")) / 2, ty, pal(COLOR_TEXT));
    // A button that cannot be pressed is drawn faded and never looks hovered.
    int live = bf_can_press(), send_hot = live && g_bf_hot == BF_HOT_SEND;
    const char* label = bf_primary_label();
    bf_fill(pal(send_hot ? COLOR_ACCENT_STRONG : COLOR_ACCENT), live ? 255 : 110, L.send_x, L.btn_y, L.btn_w,
            L.btn_h, 8);
    zemui_set_fill_alpha(pal(COLOR_ON_ACCENT), live ? 255 : 170);
    zemui_draw_atlas_text(label, L.send_x + (L.btn_w - pal_tw(label)) / 2, ty);
    if (cancel_hot || send_hot) zemui_set_cursor(16);
}

static void bf_draw_card(int vw, int vh) {
    const BfLayout& L = g_bf;
    // Dims everything below the title bar; the card's layers follow from back to front, so their
    // order matters.
    bf_fill(0, 120, 0, TITLEBAR_H, vw, vh - TITLEBAR_H, 0);
    // The shadow reaches 4 past the card on the left and right and, being shifted down by 2, 2
    // above it and 6 below.
    bf_fill(0, 90, L.x - 4, L.y + 2 - 4, L.w + 8, L.h + 8, 18);
    // The border is a filled shape 1 larger on each side, with radius 15 around the card's 14; the
    // card drawn over it leaves a thin rim.
    bf_fill(pal(COLOR_STRONG_BORDER), 255, L.x - 1, L.y - 1, L.w + 2, L.h + 2, 15);
    bf_fill(pal(COLOR_TITLE_BG), 255, L.x, L.y, L.w, L.h, 14);

    pal_font(15, PAL_BOLD);
    int c = pal_th();
    bf_text("Report a bug", L.left, L.y + 20, pal(COLOR_TEXT));
    pal_font(13, PAL_REGULAR);
    bf_text(bf_fit("Tell us what went wrong. Nothing is sent until you press Send.", L.cw), L.left,
            L.y + 24 + c, pal(COLOR_TEXT_SECONDARY));

    for (int i = 0; i < BF_CATS; i++) {
        // Both calls measure text and end in a font reset, so the label below is drawn in the
        // reset font, not the one chosen before the loop.
        int x = bf_chip_x(i), w = bf_chip_w(i), on = g_bf_cat == i, hot = g_bf_hot == BF_HOT_CHIP + i;
        if (on)
            bf_fill(pal(COLOR_ACCENT), 255, x, L.chip_y, w, L.chip_h, 12);
        else
            pal_box(x, L.chip_y, w, L.chip_h, 12, pal(hot ? COLOR_HOVER_SURFACE : COLOR_FIELD),
                    pal(COLOR_STRONG_BORDER));
        bf_text(bf_cat_label(i), x + 12, L.chip_y + 7, pal(on ? COLOR_ON_ACCENT : COLOR_TEXT));
        if (hot) zemui_set_cursor(16);
    }

    bf_line_field(BF_TITLE, L.title_y, "Title", "Short summary");
    bf_body_field();
    bf_line_field(BF_CONTACT, L.mail_y, "Email (optional, so we can reply)", "name@example.com");
    bf_check_row();
    bf_text(bf_fit(bf_status(), L.cw), L.left, L.status_y, bf_status_colour());
    bf_buttons();
    pal_font_reset();

    if (hud_inspecting()) {
        HudUid uid = HUD_UID(HUD_TAG_BUGREPORT_UI);
        hud_mark("bug form", "Report a bug", L.x, L.y, L.w, L.h, uid);
        hud_mark("field", "Title", L.left, L.title_y, L.cw, L.box_h, uid);
        hud_mark("field", "What happened?", L.left, L.body_y, L.cw, L.body_h, uid);
        hud_mark("field", "Email", L.left, L.mail_y, L.cw, L.box_h, uid);
        hud_mark("button", "Cancel", L.cancel_x, L.btn_y, L.btn_w, L.btn_h, uid);
        hud_mark("button", bf_primary_label(), L.send_x, L.btn_y, L.btn_w, L.btn_h, uid);
    }
}

// Changes neither the form's fields nor the report's state. The rectangles and hover come from the
// last bugui_input, and `w` must be the same in both or the title-bar button is drawn away from
// where it reacts.
void bugui_draw(int w, int h) {
    bf_draw_button(w);
    if (g_bf_open) bf_draw_card(w, h);
}
