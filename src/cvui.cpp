// The floating page controls: layout, hit tests, labels and the input step. Drawing is in
// cvui_draw.cpp.
#include "cvui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "chrome.h"
#include "pageview.h"
#include "tools.h"
#include "zemui.h"
#include "zemui_draw.h"

// Turns mouse and key input into page moves and zoom changes on the open document, through one
// panel at the top left of the page area and one at the bottom right. Each input step measures the
// labels, stores the rectangles in g_cvui, then looks up the slot under the pointer, so its hit
// test uses the geometry just computed. Hover, keyboard focus and the half-typed page number live
// in globals between steps. The layout also fills the shared g_hl_x and g_hl_w entries of the page
// controls.
int g_cvui_on = 0, g_cvui_hov = -1, g_cvui_tip = -1;
int g_pg_focus = 0;
std::string g_pg_buf;
CvuiLayout g_cvui;
int g_hl_pg_x = 0, g_hl_pg_w = 0;
// Must not be null: cvui_dump reads its first character, and an empty text means there is no
// status.
const char* g_cvui_status = "";

// Indexed by the CVUI_* slot values, so the order here must match theirs; the empty second title
// belongs to the page field, which shows no tooltip.
static const char* const TIP_TITLE[CVUI_SLOTS] = {
    "Previous page", "", "Next page", "Zoom out", "Zoom in", "Fit page to window", "Reset zoom to 100%"};
static const char* const TIP_KEY[CVUI_SLOTS] = {"P", "", "N", "-", "+", "F", ""};

const char* cvui_tip_title(int slot) { return slot >= 0 && slot < CVUI_SLOTS ? TIP_TITLE[slot] : ""; }
const char* cvui_tip_key(int slot) { return slot >= 0 && slot < CVUI_SLOTS ? TIP_KEY[slot] : ""; }

// [SECTION] Labels ------------------------------------------------------------------------------

const char* cvui_pages_label(void) {
    // Rebuilt only when the page count changes; the returned pointer holds until the next rebuild.
    static std::string label;
    static int count = -1;
    if (count != pv.page_count || label.empty()) {
        count = pv.page_count;
        label = " / " + std::to_string(count);
    }
    return label.c_str();
}

// While the field has focus this is the typed buffer itself, possibly empty, so the pointer goes
// stale with the next edit. Otherwise it is the zero-based page plus one.
const char* cvui_num_label(void) {
    static std::string label;
    if (g_pg_focus) return g_pg_buf.c_str();
    static int page = -1;
    if (page != pv.page || label.empty()) {
        page = pv.page;
        label = std::to_string((long long)page + 1);
    }
    return label.c_str();
}

const char* cvui_zoom_label(void) {
    static std::string label;
    static int zoom = -1;
    if (zoom != pv.zoom || label.empty()) {
        zoom = pv.zoom;
        // Zoom is kept in thousandths and the division truncates: 1000 gives "100%", 997 gives
        // "99%".
        label = std::to_string(zoom / 10) + "%";
    }
    return label.c_str();
}

// [SECTION] Layout ------------------------------------------------------------------------------

// A text's width in a face (0 regular, 1 bold), leaving the active font as it was.
static int face_w(const char* text, int size, int variant) {
    int was_size = zemui_active_font_size(), was_variant = zemui_active_font_weight();
    // The face may have no atlas yet; it is built on first need, before the text is measured.
    if (!zemui_select_font(size, variant)) zemui_build_font_atlas_variant(size, variant);
    int w = zemui_atlas_text_width(text);
    if (was_size > 0) zemui_select_font(was_size, was_variant);
    return w;
}

// The numbers are drawn at weight 2, which the platform draws with its bold face.
void cvui_layout(int x, int y, int w, int h) {
    // The number's room is always four digits wide, so typing does not shift the controls to its
    // right.
    int wp = face_w("Page", 13, 0), w0 = face_w("0000", 12, 1), wn = face_w(cvui_pages_label(), 12, 1);
    int wz = std::max(20, face_w(cvui_zoom_label(), 12, 1));
    CvuiLayout& L = g_cvui;
    L.ax = x, L.ay = y, L.aw = w, L.ah = h;
    L.st_x = x + 14, L.st_y = y + 12, L.st_w = wp + w0 + wn + 102;
    L.prev_x = x + 19;
    L.label_x = x + 49, L.label_w = wp + w0 + wn + 32;
    L.num_x = x + wp + 69, L.num_w = w0, L.count_w = wn;
    L.next_x = x + wp + w0 + wn + 83;
    // Anchored to the right edge: with x 0, w 1000 and wz 40 the panel runs from 808 to 986,
    // leaving a margin of 14. A wider percentage moves the minus button left while plus and fit
    // stay put.
    L.zp_x = x + w - wz - 152, L.zp_y = y + h - 52, L.zp_w = wz + 138;
    L.minus_x = L.zp_x + 5;
    L.pct_x = L.zp_x + 33, L.pct_w = wz + 6;
    L.plus_x = x + w - 113;
    L.fit_x = x + w - 80;
    const int hx[5] = {L.prev_x, L.next_x, L.minus_x, L.plus_x, L.fit_x};
    for (int k = 0; k < 5; k++) {
        // Entries 2 to 6 belong to the page controls; tb_button writes 0, 7 and 8 of the same
        // arrays.
        g_hl_x[2 + k] = hx[k];
        g_hl_w[2 + k] = k == 4 ? CVUI_FIT_W : CVUI_BTN;
    }
    g_hl_pg_x = L.num_x;
    g_hl_pg_w = w0 + wn;
}

// Right and bottom edges are excluded, so rectangles that touch, such as the percentage and the
// plus button, never both match.
int cvui_in(int mx, int my, int x, int y, int w, int h) {
    return mx >= x && mx < x + w && my >= y && my < y + h;
}

// Gives -1 in the gaps between buttons too, where cvui_hit still reports the panel.
int cvui_slot(int mx, int my) {
    const CvuiLayout& L = g_cvui;
    int sy = L.st_y + 5, zy = L.zp_y + 5;
    if (cvui_in(mx, my, L.prev_x, sy, CVUI_BTN, CVUI_BTN)) return CVUI_PREV;
    if (cvui_in(mx, my, L.next_x, sy, CVUI_BTN, CVUI_BTN)) return CVUI_NEXT;
    if (cvui_in(mx, my, L.label_x, sy, L.label_w, CVUI_BTN)) return CVUI_FIELD;
    if (cvui_in(mx, my, L.minus_x, zy, CVUI_BTN, CVUI_BTN)) return CVUI_MINUS;
    if (cvui_in(mx, my, L.pct_x, zy, L.pct_w, CVUI_BTN)) return CVUI_PCT;
    if (cvui_in(mx, my, L.plus_x, zy, CVUI_BTN, CVUI_BTN)) return CVUI_PLUS;
    if (cvui_in(mx, my, L.fit_x, zy, CVUI_FIT_W, CVUI_BTN)) return CVUI_FIT;
    return -1;
}

int cvui_slot_enabled(int slot) {
    if (slot == CVUI_PREV) return pv.page > 0;
    if (slot == CVUI_NEXT) return pv.page + 1 < pv.page_count;
    return slot >= 0 && slot < CVUI_SLOTS;
}

int cvui_hit(int mx, int my) {
    // Without a page the rectangles in g_cvui are left over from an earlier layout and must not
    // catch the mouse.
    if (!g_cvui_on) return 0;
    const CvuiLayout& L = g_cvui;
    return cvui_in(mx, my, L.st_x, L.st_y, L.st_w, CVUI_PANEL_H) ||
           cvui_in(mx, my, L.zp_x, L.zp_y, L.zp_w, CVUI_PANEL_H);
}

// [SECTION] Input -------------------------------------------------------------------------------

int cvui_page_field_focused(void) { return g_pg_focus; }

void cvui_blur(void) {
    g_pg_focus = 0;
    g_pg_buf.clear();
}

// The percentage goes back to exactly 100 %: a factor of 1000 * 1000 / zoom truncates (at 244 %
// it lands on 99.7 %), so the smooth zoom is aimed at 1000 itself.
static void zoom_reset(int cx, int cy) {
    PdfView_zoom_smooth(&pv, cx, cy, 1000);
    // A view whose minimum zoom is 1200 is aimed at 1200, not 1000.
    pv.target_zoom = std::max(1000, PdfView_min_zoom(&pv));
}

static void press_slot(int slot, PdfArea a) {
    int cx = a.x + a.w / 2, cy = a.y + a.h / 2;
    switch (slot) {
    case CVUI_PREV:
        // cvui_input passes on presses on disabled slots as well, so the first and last page are
        // checked here.
        if (cvui_slot_enabled(slot)) PdfView_step_page(&pv, -1, a);
        break;
    case CVUI_NEXT:
        if (cvui_slot_enabled(slot)) PdfView_step_page(&pv, +1, a);
        break;
    // The factors are thousandths: 800 and 1250 multiply to one, so a step out and a step in
    // cancel, apart from rounding and zoom limits.
    case CVUI_MINUS: PdfView_zoom_smooth(&pv, cx, cy, 800); break;
    case CVUI_PLUS: PdfView_zoom_smooth(&pv, cx, cy, 1250); break;
    case CVUI_FIT: PdfView_fit(&pv, a); break;
    case CVUI_PCT: zoom_reset(cx, cy); break;
    default: break;
    }
}

// Digits typed while the field has the keyboard; Enter goes to the page, clamped to 1..count.
static void field_input(const ToolInput* in, PdfArea a) {
    // Within one step digits come first, then Backspace, then Enter: "12" arriving together with
    // Backspace leaves "1". Digits beyond CVUI_DIGITS are dropped.
    for (const char* c = in->typed ? in->typed : ""; *c; c++)
        if (*c >= '0' && *c <= '9' && (int)g_pg_buf.size() < CVUI_DIGITS) g_pg_buf.push_back(*c);
    if ((in->keys & ZEMUI_KEY_BACKSPACE) && !g_pg_buf.empty()) g_pg_buf.pop_back();
    if (!(in->keys & ZEMUI_KEY_ENTER)) return;
    if (!g_pg_buf.empty() && pv.page_count > 0) {
        // In a 12-page document "0" goes to page 1 and "99" to page 12, which is index 11.
        int n = std::min(std::max(atoi(g_pg_buf.c_str()), 1), pv.page_count);
        PdfView_load_page(&pv, n - 1, a);
    }
    cvui_blur();
}

void cvui_input(const ToolInput* in, int x, int y, int w, int h) {
    g_cvui_on = 0;
    g_cvui_hov = g_cvui_tip = -1;
    // Without a page the field would keep the keyboard from the home screen.
    if (!pv.loaded) {
        cvui_blur();
        return;
    }
    cvui_layout(x, y, w, h);
    g_cvui_on = 1;
    PdfArea a{x, y, w, h};
    int slot = cvui_slot(in->mx, in->my), press = (in->pressed & ZEMUI_BTN_LEFT) != 0;
    if (slot < 0) {
        if (press) {
            // A press elsewhere drops the typed number without changing the page, and any text
            // from the same step with it.
            cvui_blur();
            return;
        }
        if (!g_pg_focus) return;
    } else {
        if (cvui_slot_enabled(slot)) {
            g_cvui_hov = slot;
            g_cvui_tip = slot == CVUI_FIELD ? -1 : slot;
            zemui_set_cursor(16);
        }
        // Falls through to field_input below, so digits arriving with the click already count.
        if (press && slot == CVUI_FIELD && !g_pg_focus) {
            g_pg_focus = 1;
            g_pg_buf.clear();
        } else if (press) {
            // A press on the field while it is focused also lands here: it closes the field, and
            // press_slot does nothing for that slot.
            cvui_blur();
            press_slot(slot, a);
        }
    }
    if (g_pg_focus) field_input(in, a);
}

// Runs the same step from the platform's current input; ToolInput fields not set here stay zero.
void cvui_pre(int x, int y, int w, int h) {
    ToolInput in{};
    in.mx = zemui_mouse_x();
    in.my = zemui_mouse_y();
    in.pressed = (int)zemui_mouse_pressed();
    in.down = zemui_mouse_down();
    in.keys = zemui_key_pressed();
    in.typed = zemui_input_text();
    cvui_input(&in, x, y, w, h);
}

void cvui_dump(std::string* out) {
    const CvuiLayout& L = g_cvui;
    char line[256];
    // Empty texts are written as "-" so that the number of columns stays the same.
    snprintf(line, sizeof line, "cvui %d %d %s %d %d %d %s\n", g_cvui_on, g_pg_focus,
             g_pg_buf.empty() ? "-" : g_pg_buf.c_str(), cvui_slot_enabled(CVUI_PREV),
             cvui_slot_enabled(CVUI_NEXT), g_cvui_hov, g_cvui_status[0] ? g_cvui_status : "-");
    *out += line;
    snprintf(line, sizeof line, "cvl %d %d %d %d %d %d %d %d %d %d %d %d\n", L.st_y, L.prev_x, L.label_x,
             L.label_w, L.next_x, L.zp_y, L.minus_x, L.pct_x, L.pct_w, L.plus_x, L.fit_x, L.num_x);
    *out += line;
}
