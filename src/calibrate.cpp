// Calibration and the scale menu. The reference line is two clicks with the Calibrate tool; the
// dialog takes the real length through a key filter, shows whether the result matches a preset
// within 1 %, and applies the scale. The scale menu sets no scale, starts calibrating or applies a
// preset.
//
// Index
//   [SECTION] State and the reference line
//   [SECTION] Typed length
//   [SECTION] Apply, match and chips
//   [SECTION] Dialog input and drawing
//   [SECTION] Scale menu
#include "calibrate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "area.h"
#include "hud.h"
#include "measure.h"
#include "palette.h"
#include "pageview.h"
#include "takeoff.h"
#include "tools.h"
#include "zemui.h"
#include "zemui_draw.h"

// [SECTION] State and the reference line --------------------------------------------------------

int g_cal_state = 0, g_pt_state = 0;
// Page coordinates of the line being drawn. The first end stays where the first click fell, the
// second follows the pointer while g_pt_state is 1.
int g_pt_x0, g_pt_y0, g_pt_x1, g_pt_y1;
// Ends of the finished line in page coordinates, copied in by cal_start; cal_line measures between
// them and cal_box places the dialog by their midpoint.
int g_cal_ax, g_cal_ay, g_cal_bx, g_cal_by;
// The typed length as raw text. The group counts and the two feet and inches strings derive from
// it, so a change must be followed by cal_recount.
std::string g_cal_buf;
int g_sc_open = 0;
static int g_cal_dot, g_cal_int, g_cal_frac;  // the group being typed
static std::string g_cp_feet, g_cp_inch;      // feet and inches fields when the unit is ft
static int g_cal_unit0;                       // the unit when the dialog opened, for Cancel
// The rectangle the menu hangs from, as last passed to sc_menu_toggle.
static int g_sc_ox, g_sc_oy, g_sc_ow, g_sc_oh;
static int g_cal_frame;

// The offsets in cp_click and draw_cal_dialog are written for this size and must agree with each
// other: moving a control means changing both.
const int CAL_W = 340, CAL_H = 352;

// Two-click state machine. The first press in the area fixes one end; later calls drag the other
// end until a second press in the area hands the line to cal_start. A press outside the area
// counts as no press, though the end still follows.
void cal_gesture(const ToolInput* in, int in_area, int px, int py) {
    int press = (in->pressed & ZEMUI_BTN_LEFT) && in_area;
    if (!g_pt_state) {
        if (!press) return;
        g_pt_state = 1;
        g_pt_x0 = g_pt_x1 = px;
        g_pt_y0 = g_pt_y1 = py;
        return;
    }
    // Moved before the length test below, which therefore judges the pointer's current position.
    // That test is in screen pixels, so the shortest line accepted in page units depends on the
    // zoom.
    g_pt_x1 = px;
    g_pt_y1 = py;
    // A second click on the first end is ignored: the line must span more than 2 pixels.
    if (std::abs(page_to_sx(g_pt_x0) - page_to_sx(g_pt_x1)) <= 2 &&
        std::abs(page_to_sy(g_pt_y0) - page_to_sy(g_pt_y1)) <= 2)
        return;
    if (!press) return;
    g_pt_state = 0;
    cal_start(g_pt_x0, g_pt_y0, g_pt_x1, g_pt_y1);
}

// Opens the dialog on a finished line. The unit is saved here, before the suffix can cycle it, and
// the recount clears the counts left from an earlier entry, which would otherwise limit the new
// digits.
void cal_start(int ax, int ay, int bx, int by) {
    g_cal_ax = ax, g_cal_ay = ay, g_cal_bx = bx, g_cal_by = by;
    g_cal_buf.clear();
    g_cal_unit0 = g_unit;
    cal_recount();
    g_cal_state = 2;
}

// Drops a half-drawn line and cancels an open dialog. The state test matters: with the dialog
// closed, cp_cancel would put back a unit saved by an earlier opening.
void cal_reset(void) {
    g_pt_state = 0;
    if (g_cal_state) cp_cancel();
}

// [SECTION] Typed length ------------------------------------------------------------------------

int cal_marks(int kind) { return g_cal_buf.find(kind == 34 ? '"' : '\'') != std::string::npos; }

// Rebuilds everything from the whole text, so Backspace needs no undo logic: removing a mark
// brings back the counts of the group before it. For 12'6.5 the counts end as one integer digit
// and one decimal, and the fields read 12 and 6.5.
void cal_recount(void) {
    g_cal_dot = g_cal_int = g_cal_frac = 0;
    for (char c : g_cal_buf) {
        if (c == '\'' || c == '"')
            g_cal_dot = g_cal_int = g_cal_frac = 0;
        else if (c == '.')
            g_cal_dot = 1;
        else if (g_cal_dot)
            g_cal_frac++;
        else
            g_cal_int++;
    }
    // Feet display: the part before the first mark and the part after it.
    size_t mark = g_cal_buf.find_first_of("'\"");
    g_cp_feet = mark == std::string::npos ? g_cal_buf : g_cal_buf.substr(0, mark);
    g_cp_inch = mark == std::string::npos ? std::string() : g_cal_buf.substr(mark + 1);
    // The closing inch mark is dropped because the field draws its own "in" suffix.
    if (!g_cp_inch.empty() && g_cp_inch.back() == '"') g_cp_inch.pop_back();
}

// Key filter. A group between marks takes up to six integer digits and three decimals, a point
// needs a digit before it, and each kind of mark is taken once. Returns 1 when the character was
// added.
int cal_key(char c) {
    int accepted = 0;
    if (c >= '0' && c <= '9')
        accepted = g_cal_dot ? g_cal_frac < 3 : g_cal_int < 6;
    else if (c == '.')
        accepted = !g_cal_dot && g_cal_int >= 1;
    else if (c == 'f' || c == '\'' || c == 'i' || c == '"') {
        // The letters become marks before the test, so f after an existing foot mark is refused as
        // a duplicate. A mark also needs a digit in its own group, so 5'" is refused.
        c = c == 'f' || c == '\'' ? '\'' : '"';
        accepted = g_cal_int >= 1 && !cal_marks(c == '"' ? 34 : 0);
    }
    if (!accepted) return 0;
    g_cal_buf += c;
    cal_recount();
    return 1;
}

// The typed length in thousandths: of a foot when the text holds a mark, otherwise of the current
// unit. Empty text gives 0, which cal_apply and cp_match_pre treat as no length.
int cal_dist(void) {
    long long feet = 0, inches = 0, num = 0, frac = 0;
    int frac_digits = 0, dot = 0, marked = 0;
    // Pads the fraction to three digits: 2.5 has frac 5 with one digit, which becomes 500, giving
    // 2500. It can't shorten a longer fraction and relies on the limit in cal_key.
    auto value = [&]() {
        long long f = frac;
        for (int k = frac_digits; k < 3; k++) f *= 10;
        return num * 1000 + f;
    };
    for (char c : g_cal_buf) {
        if (c == '\'' || c == '"') {
            (c == '\'' ? feet : inches) += value();
            marked = 1;
            num = frac = frac_digits = dot = 0;
        } else if (c == '.') {
            dot = 1;
        } else if (c >= '0' && c <= '9') {
            if (dot)
                frac = frac * 10 + (c - '0'), frac_digits++;
            else
                num = num * 10 + (c - '0');
        }
    }
    // Digits after the last mark count as inches, so 5'6 and 5'6" both give 5000 + 6000 / 12 =
    // 5500. The division drops the remainder: 5'1" gives 5083.
    long long v = marked ? feet + (inches + value()) / 12 : value();
    return v > 2147483647LL ? 2147483647 : (int)v;
}

// [SECTION] Apply, match and chips --------------------------------------------------------------

static int cal_line(void) { return line_len(g_cal_ax, g_cal_ay, g_cal_bx, g_cal_by); }

// Finds the first preset of the same unit within 1 % of the ratio cal_apply would store, or -1.
// For a preset of 50000, ratios from 49500 to 50500 match. Marks force unit 0, as they do in
// cal_apply.
int cp_match_pre(void) {
    int value = cal_dist(), d = cal_line();
    if (value <= 0 || d <= 0) return -1;
    long long r = zemui_pdf_muldiv64(value, 1000000, d);
    int u = cal_marks(0) || cal_marks(34) ? 0 : g_unit;
    for (int k = 0; k < SC_PRESETS; k++) {
        long long w = sc_pre_micro(k);
        if (sc_pre_unit(k) == u && llabs(w - r) * 100 <= w) return k;
    }
    return -1;
}

// Shared ending of cal_apply and cp_pick, which also returns to the select tool. cp_cancel doesn't
// come through here and leaves the tool as it is.
static void cal_close(void) {
    g_cal_state = 0;
    g_core.tool = TOOL_SELECT;
    g_sb_count = -1;
}

// Returns 0 and leaves the dialog open when the length or the line is zero.
int cal_apply(void) {
    int value = cal_dist(), d = cal_line();
    if (value <= 0 || d <= 0) return 0;  // the unit stays as it is: nothing was applied
    if (cal_marks(0) || cal_marks(34)) g_unit = 0;
    // Kept at 1 or more, since the scale menu reads 0 and below as "No scale".
    g_core.scale = std::max(1, zemui_pdf_muldiv(value, 1000000, d));
    cal_close();
    return 1;
}

static const char* const CHIP_LABEL[5] = {
    "1/16\xE2\x80\xB3 = 1\xE2\x80\xB2", "1/8\xE2\x80\xB3 = 1\xE2\x80\xB2", "3/16\xE2\x80\xB3 = 1\xE2\x80\xB2",
    "1/4\xE2\x80\xB3 = 1\xE2\x80\xB2", "1:100"};
// Preset index behind the label at the same position in CHIP_LABEL; the two arrays must be changed
// together.
static const int CHIP_PRE[5] = {1, 2, 3, 4, 13};
const char* cp_chip_label(int chip) { return chip >= 0 && chip < 5 ? CHIP_LABEL[chip] : ""; }
int cp_chip_pre(int chip) { return chip >= 0 && chip < 5 ? CHIP_PRE[chip] : -1; }

// Applies the preset alone: the drawn line and the typed text play no part.
void cp_pick(int chip) {
    if (chip < 0 || chip >= 5) return;
    sc_apply(CHIP_PRE[chip]);
    cal_close();
}

// Cancel restores the unit as it was when the dialog opened: the unit suffix cycles it at once,
// and the old scale read in another unit would change every length.
void cp_cancel(void) {
    g_unit = g_cal_unit0;
    g_cal_state = 0;
    g_sb_count = -1;
}

// [SECTION] Dialog input and drawing ------------------------------------------------------------

void cal_box(int x, int y, int w, int h, int* bx, int* by) {
    // Summed in long long because two large page coordinates could overflow an int.
    int mx = page_to_sx((int)(((long long)g_cal_ax + g_cal_bx) / 2));
    int my = page_to_sy((int)(((long long)g_cal_ay + g_cal_by) / 2));
    // The dock is drawn over the page area's bottom 72 pixels: the dialog keeps 8 pixels above
    // it, or its buttons would sit under the dock in a short window.
    int bottom = y + h - 72;
    *bx = mx - CAL_W / 2;
    *by = my + 16;
    // Flips above the line when there is no room below. With y 0, h 800 and my 400, bottom is 728;
    // 416 + 352 passes 720, so the top becomes 400 - 352 - 16 = 32. In the clamps that follow, the
    // left and top limits come last and win when the area is too small.
    if (*by + CAL_H > bottom - 8) *by = my - CAL_H - 16;
    *bx = std::max(std::min(*bx, x + w - 8 - CAL_W), x + 8);
    *by = std::max(std::min(*by, bottom - 8 - CAL_H), y + 8);
}

// Chip positions relative to the dialog; a chip wraps to a new row 34 pixels lower when it would
// reach 287 pixels from the first chip's x.
static void chip_layout(int* cx, int* cy, int* cw) {
    int x = 0, y = 0;
    for (int i = 0; i < 5; i++) {
        pal_font(12, PAL_BOLD);
        int tw = pal_tw(CHIP_LABEL[i]);
        pal_font_reset();
        // The test uses the bare text width, without the 20 of padding. If each label measured 70,
        // chips would start at 0, 96 and 192; the fourth, at 288, would wrap.
        if (i > 0 && x + tw >= 287) x = 0, y += 34;
        cx[i] = 17 + x, cy[i] = 225 + y, cw[i] = tw + 20;
        x += tw + 20 + 6;
    }
}

// Right and bottom edges are excluded, so touching rectangles never both claim a point.
static int within(int mx, int my, int x, int y, int w, int h) {
    return mx >= x && mx < x + w && my >= y && my < y + h;
}

// Works in dialog-relative coordinates. A click outside the dialog is ignored and doesn't close
// it.
static void cp_click(int bx, int by, int mx, int my) {
    int x = mx - bx, y = my - by;
    if (!within(x, y, 0, 0, CAL_W, CAL_H)) return;
    if (within(x, y, 295, 20, 28, 28) || within(x, y, 116, 301, 72, 34)) {
        cp_cancel();
        return;
    }
    if (within(x, y, 196, 301, 127, 34)) {
        cal_apply();
        return;
    }
    // The suffix area is the last 48 units of the field holding it: 17 + 149 - 48 = 118 for the
    // feet field, 17 + 306 - 48 = 275 for the single wide one.
    int suffix = g_unit == 0 ? 118 : 275;
    if (within(x, y, suffix, 104, 48, 38)) {
        // The typed text is kept and reread in the new unit, unless it holds marks, which mean
        // feet in any unit.
        g_unit = (g_unit + 1) % 6;
        return;
    }
    int cx[5], cy[5], cw[5];
    chip_layout(cx, cy, cw);
    for (int i = 0; i < 5; i++)
        if (within(x, y, cx[i], cy[i], cw[i], 28)) {
            cp_pick(i);
            return;
        }
}

void cal_input(const ToolInput* in, int x, int y, int w, int h) {
    // Typed characters go in before the keys are looked at, so digits arriving in the same frame
    // as Enter are part of the applied length.
    for (const char* c = in->typed ? in->typed : ""; *c && g_cal_state; c++) cal_key(*c);
    if (in->keys & ZEMUI_KEY_BACKSPACE && !g_cal_buf.empty()) {
        g_cal_buf.pop_back();
        cal_recount();
    }
    // Tested before Enter and the pointer, so Escape wins when they arrive together.
    if (in->keys & ZEMUI_KEY_ESCAPE) {
        cp_cancel();
        return;
    }
    if (in->keys & ZEMUI_KEY_ENTER) {
        cal_apply();
        return;
    }
    if (in->pressed & ZEMUI_BTN_LEFT) {
        int bx, by;
        cal_box(x, y, w, h, &bx, &by);
        cp_click(bx, by, in->mx, in->my);
    }
}

void cp_demo(int x, int y, int w, int h) {
    static int done = 0;
    // Runs once, on frame 25 with a page loaded and both environment variables set; it opens the
    // dialog on a horizontal line across the middle half of the area.
    if (done || !pv.loaded || pv.frames != 25 || !getenv("VEMORA_CAL_DEMO") || !getenv("VEMORA_SHOT")) return;
    done = 1;
    g_core.tool = TOOL_CAL;
    cal_start(sx_to_page(x + w / 4), sy_to_page(y + h / 2), sx_to_page(x + 3 * w / 4), sy_to_page(y + h / 2));
}

static void mark(const char* kind, const char* label, int x, int y, int w, int h) {
    if (hud_inspecting()) hud_mark(kind, label, x, y, w, h, HUD_UID(HUD_TAG_TOOLS));
}

static void text_at(const char* s, int x, int y, int size, int weight, int rgb) {
    pal_text(s, x, y, size, weight, rgb);
}

// A text field 38 high with a unit suffix at its right end and, when it holds the caret, a
// blinking caret after its text.
static void cal_field(int x, int y, int w, const std::string& text, const char* suffix, int caret) {
    pal_box(x, y, w, 38, 8, pal(16), caret ? pal(21) : pal(18));
    pal_font(16, PAL_REGULAR);
    zemui_set_fill(pal(0));
    zemui_draw_atlas_text(text.c_str(), x + 12, y + (38 - pal_th()) / 2);
    // Measured before the font is reset, since the caret's position depends on the width in the
    // field's own font.
    int tw = pal_tw(text.c_str());
    pal_font_reset();
    // Counted in draws of the dialog, not in time: 30 with the caret, then 30 without.
    if (caret && (g_cal_frame / 30) % 2 == 0) {
        zemui_set_fill(pal(0));
        zemui_fill_rect(x + 13 + tw, y + 10, 2, 18);
    }
    pal_font(12, PAL_BOLD);
    int sw = pal_tw(suffix);
    pal_font_reset();
    text_at(suffix, x + w - 14 - sw, y + 12, 12, PAL_BOLD, pal(20));
}

void draw_cal_dialog(int x, int y, int w, int h) {
    g_cal_frame++;
    int bx, by;
    // Must get the same area as cal_input, or the clicks would miss the drawn controls.
    cal_box(x, y, w, h, &bx, &by);
    int dark = g_core.dark, stroke = dark ? 0x7DB2FF : 0x1D4FC4, ok = dark ? 0x3CCB7F : 0x1E9E5A;
    pal_float_panel(bx, by, CAL_W, CAL_H, 14);
    mark("calibration dialog", "Set the scale", bx, by, CAL_W, CAL_H);
    zemui_set_fill_alpha(stroke, 40);
    zemui_fill_rounded_rect(bx + 17, by + 18, 32, 32, 8);
    zemui_set_stroke(stroke);
    zemui_set_line_width(2.0f);
    zemui_draw_line(bx + 23, by + 38, bx + 43, by + 30);
    for (int k = 0; k < 3; k++)
        zemui_draw_line(bx + 27 + 6 * k, by + 36 - 2 * k, bx + 26 + 6 * k, by + 33 - 2 * k);
    text_at("Set the scale", bx + 59, by + 17, 14, PAL_BOLD, pal(0));
    text_at("Step 2 of 2 \xC2\xB7 enter the real length", bx + 59, by + 36, 12, PAL_REGULAR, pal(19));
    zemui_set_stroke(pal(19));
    zemui_draw_line(bx + 303, by + 28, bx + 315, by + 40);
    zemui_draw_line(bx + 315, by + 28, bx + 303, by + 40);
    mark("calibration close", "\xC3\x97", bx + 295, by + 20, 28, 28);
    zemui_set_fill(pal(21));
    zemui_fill_rounded_rect(bx + 17, by + 65, 151, 4, 2);
    zemui_fill_rounded_rect(bx + 172, by + 65, 151, 4, 2);
    text_at("Line length on the drawing", bx + 17, by + 83, 12, PAL_BOLD, pal(19));
    // Both feet fields show parts of one buffer; typing a mark is what moves the caret to the
    // inches.
    if (g_unit == 0) {
        int in_inches = cal_marks(0) || cal_marks(34);
        cal_field(bx + 17, by + 104, 149, g_cp_feet, "ft", !in_inches);
        cal_field(bx + 174, by + 104, 149, g_cp_inch, "in", in_inches);
    } else {
        cal_field(bx + 17, by + 104, 306, g_cal_buf, unit_name(g_unit), 1);
    }
    mark("distance input", g_cal_buf.c_str(), bx + 17, by + 104, 306, 38);
    int match = cp_match_pre();
    if (match >= 0) {
        zemui_set_fill_alpha(ok, 36);
        zemui_fill_rounded_rect(bx + 17, by + 156, 306, 32, 8);
        zemui_set_stroke(ok);
        zemui_draw_line(bx + 27, by + 172, bx + 31, by + 176);
        zemui_draw_line(bx + 31, by + 176, bx + 38, by + 167);
        std::string hint = std::string(sc_pre_name(match)) + " \xE2\x80\x94 matches a standard scale";
        text_at(hint.c_str(), bx + 46, by + 164, 12, PAL_BOLD, ok);
    }
    text_at("Or pick a standard scale", bx + 17, by + 202, 12, PAL_BOLD, pal(19));
    int cx[5], cy[5], cw[5];
    chip_layout(cx, cy, cw);
    for (int i = 0; i < 5; i++) {
        // With no match the value is -1, which no entry of CHIP_PRE equals, so no chip lights up.
        int on = CHIP_PRE[i] == match;
        zemui_set_fill(on ? pal(21) : pal(17));
        zemui_fill_rounded_rect(bx + cx[i], by + cy[i], cw[i], 28, 14);
        text_at(CHIP_LABEL[i], bx + cx[i] + 10, by + cy[i] + 6, 12, PAL_BOLD, on ? pal(23) : pal(0));
        mark("preset chip", CHIP_LABEL[i], bx + cx[i], by + cy[i], cw[i], 28);
    }
    pal_box(bx + 116, by + 301, 72, 34, 8, pal(6), pal(18));
    text_at("Cancel", bx + 128, by + 310, 13, PAL_BOLD, pal(0));
    mark("calibration cancel", "Cancel", bx + 116, by + 301, 72, 34);
    zemui_set_fill(pal(21));
    zemui_fill_rounded_rect(bx + 196, by + 301, 127, 34, 8);
    zemui_set_stroke(pal(23));
    zemui_draw_line(bx + 210, by + 318, bx + 214, by + 322);
    zemui_draw_line(bx + 214, by + 322, bx + 221, by + 313);
    text_at("Apply scale", bx + 228, by + 310, 13, PAL_BOLD, pal(23));
    mark("calibration apply", "Apply scale", bx + 196, by + 301, 127, 34);
}

// [SECTION] Scale menu --------------------------------------------------------------------------

const char* sc_row_name(int row) {
    // The first two rows are commands; presets start at row 2, the same shift sc_menu_input and
    // sc_menu_draw apply.
    if (row == 0) return "No scale";
    if (row == 1) return "Calibrate from drawing...";
    return sc_pre_name(row - 2);
}

// The 8 is 4 units of padding above the rows and 4 below.
int sc_menu_h(void) { return SC_ROWS * SC_ROW_H + 8; }

void sc_menu_toggle(int x, int y, int w, int h) {
    g_sc_open = !g_sc_open;
    g_sc_ox = x, g_sc_oy = y, g_sc_ow = w, g_sc_oh = h;
}

// At least as wide as its anchor and aligned to the anchor's right edge, but not left of 4. An
// anchor at 100, 80 wide, with a 200 wide menu gives -20, so x becomes 4.
void sc_menu_box(int* x, int* y, int* w) {
    int width = g_sc_ow;
    pal_font(13, PAL_REGULAR);
    for (int r = 0; r < SC_ROWS; r++) width = std::max(width, pal_tw(sc_row_name(r)) + 28);
    pal_font_reset();
    *w = width;
    *x = std::max(g_sc_ox + g_sc_ow - width, 4);
    *y = g_sc_oy + g_sc_oh + 4;
}

// Returns 1 while the pointer is over the menu or a click landed in it. A click elsewhere closes
// the menu and returns 0.
int sc_menu_input(const ToolInput* in) {
    if (!g_sc_open) return 0;
    int x, y, w;
    sc_menu_box(&x, &y, &w);
    int over = within(in->mx, in->my, x, y, w, sc_menu_h());
    if (!(in->pressed & ZEMUI_BTN_LEFT)) return over;
    if (!over) {
        // A click on the anchor leaves the menu open for sc_menu_toggle to close; closed here,
        // that toggle would open it again.
        if (!within(in->mx, in->my, g_sc_ox, g_sc_oy, g_sc_ow, g_sc_oh)) g_sc_open = 0;
        return 0;
    }
    int row = (in->my - y - 4) / SC_ROW_H;
    // The sign is tested apart because division rounds toward zero: a click in the top padding
    // would otherwise pass as row 0. Clicks in the padding choose nothing but still close the
    // menu.
    if (in->my - y - 4 >= 0 && row < SC_ROWS) {
        if (row == 0) {
            g_core.scale = 0;
            g_sb_count = -1;
        } else if (row == 1) {
            g_core.tool = TOOL_CAL;
        } else {
            sc_apply(row - 2);
        }
    }
    g_sc_open = 0;
    return 1;
}

void sc_menu_draw(void) {
    if (!g_sc_open) return;
    int x, y, w;
    sc_menu_box(&x, &y, &w);
    int h = sc_menu_h();
    pal_float_panel(x, y, w, h, 10);
    // A scale that fits no preset gives -1, so no row is ticked.
    int current = g_core.scale <= 0 ? 0 : sc_current_preset() >= 0 ? sc_current_preset() + 2 : -1;
    int mx = zemui_mouse_x(), my = zemui_mouse_y();
    for (int r = 0; r < SC_ROWS; r++) {
        int ry = y + 4 + SC_ROW_H * r;
        if (r == current) {
            zemui_set_fill_alpha(pal(21), 40);
            zemui_fill_rounded_rect(x + 4, ry, w - 8, SC_ROW_H, 6);
            zemui_set_stroke(pal(21));
            zemui_set_line_width(2.0f);
            zemui_draw_line(x + w - 24, ry + 15, x + w - 20, ry + 19);
            zemui_draw_line(x + w - 20, ry + 19, x + w - 13, ry + 11);
        } else if (within(mx, my, x, ry, w, SC_ROW_H)) {
            zemui_set_fill(pal(17));
            zemui_fill_rounded_rect(x + 4, ry, w - 8, SC_ROW_H, 6);
        }
        text_at(sc_row_name(r), x + 14, ry + 8, 13, PAL_REGULAR, pal(0));
        if (r <= 1) {
            zemui_set_fill(pal(18));
            zemui_fill_rect(x + 8, ry + SC_ROW_H - 1, w - 16, 1);
        }
        mark("scale option", sc_row_name(r), x, ry, w, SC_ROW_H);
    }
}
