// The measurement model: shape and note stores, the document's scale and unit, the presets, the
// page <-> screen transforms and the fixed-point number formats.
#include "measure.h"

#include <cstdio>

#include "app.h"
#include "pageview.h"
#include "takeoff.h"
#include "zemui.h"

// Keeps measured shapes and notes in parallel vectors, one per field, so an element is one index
// across its family and an append or clear has to touch the whole family. Shape changes set
// g_sb_count to -1, which marks the takeoff for rebuild, while note changes raise g_nt_ver.
// g_core.scale and g_unit form one setting, written together by sc_apply and meas_reset and read
// by the scale label and the length and area formats. The transforms take zoom and origin from the
// page view, and the page-to-screen pair also subtracts the drawing offset.
std::vector<int> g_rc_page, g_rc_x0, g_rc_y0, g_rc_x1, g_rc_y1, g_rc_neg;
std::vector<int> g_ln_page, g_ln_x0, g_ln_y0, g_ln_x1, g_ln_y1;
std::vector<int> g_pl_page, g_pl_s, g_pl_n, g_pl_closed, g_pl_neg;
std::vector<int> g_pv_x, g_pv_y;
std::vector<int> g_nt_page, g_nt_x, g_nt_y;
std::vector<std::string> g_nt_text;
int g_unit = 0;
int g_nt_ver = 0;

// [SECTION] Stores ------------------------------------------------------------------------------

int meas_add_rect(int page, int x0, int y0, int x1, int y1, int neg) {
    g_rc_page.push_back(page);
    g_rc_x0.push_back(x0);
    g_rc_y0.push_back(y0);
    g_rc_x1.push_back(x1);
    g_rc_y1.push_back(y1);
    g_rc_neg.push_back(neg);
    g_sb_count = -1;
    return (int)g_rc_page.size() - 1;
}

int meas_add_line(int page, int x0, int y0, int x1, int y1) {
    g_ln_page.push_back(page);
    g_ln_x0.push_back(x0);
    g_ln_y0.push_back(y0);
    g_ln_x1.push_back(x1);
    g_ln_y1.push_back(y1);
    g_sb_count = -1;
    return (int)g_ln_page.size() - 1;
}

// The start index is the pool size before the insert: after a first polyline of 4 vertices the
// next one starts at 4. xs and ys must hold n values and must not point into the pool itself,
// since a vector's range insert needs a source outside the vector.
int meas_add_poly(int page, const int* xs, const int* ys, int n, int closed, int neg) {
    g_pl_page.push_back(page);
    g_pl_s.push_back((int)g_pv_x.size());
    g_pl_n.push_back(n);
    g_pl_closed.push_back(closed);
    g_pl_neg.push_back(neg);
    g_pv_x.insert(g_pv_x.end(), xs, xs + n);
    g_pv_y.insert(g_pv_y.end(), ys, ys + n);
    g_sb_count = -1;
    return (int)g_pl_page.size() - 1;
}

int meas_add_note(int page, int x, int y, const std::string& text) {
    g_nt_page.push_back(page);
    g_nt_x.push_back(x);
    g_nt_y.push_back(y);
    g_nt_text.push_back(text);
    g_nt_ver++;
    return (int)g_nt_page.size() - 1;
}

void meas_reset(void) {
    // A new int store has to join this list, or its entries would survive the reset and fall out
    // of step with the rest of its family.
    for (std::vector<int>* v :
         {&g_rc_page,   &g_rc_x0,  &g_rc_y0, &g_rc_x1, &g_rc_y1,   &g_rc_neg, &g_ln_page,
          &g_ln_x0,     &g_ln_y0,  &g_ln_x1, &g_ln_y1, &g_pl_page, &g_pl_s,   &g_pl_n,
          &g_pl_closed, &g_pl_neg, &g_pv_x,  &g_pv_y,  &g_nt_page, &g_nt_x,   &g_nt_y})
        v->clear();
    g_nt_text.clear();
    g_core.scale = 0;
    g_unit = 0;
    g_sb_count = -1;
    // Raised rather than zeroed: the caches compare versions for equality, and going back to an
    // old number could make stale lines look current.
    g_nt_ver++;
}

// [SECTION] Scale, unit and presets -------------------------------------------------------------

const char* unit_name(int code) {
    static const char* const NAMES[] = {"ft", "in", "yd", "m", "cm", "mm"};
    return code >= 1 && code <= 5 ? NAMES[code] : NAMES[0];
}

// The imperial presets are defined by thousandths of a foot per paper inch. 5333, 2667 and 1333
// are stored rounded (3/16, 3/8 and 3/4 in per foot): measurement files hold the scale values
// derived from them, so they must stay exactly these.
static const char* const SC_NAMES[SC_PRESETS] = {
    "1/32 in = 1 ft", "1/16 in = 1 ft", "1/8 in = 1 ft", "3/16 in = 1 ft", "1/4 in = 1 ft",
    "3/8 in = 1 ft",  "1/2 in = 1 ft",  "3/4 in = 1 ft", "1 in = 1 ft",    "1 in = 10 ft",
    "1 in = 20 ft",   "1 in = 50 ft",   "1:50 (m)",      "1:100 (m)",      "1:200 (m)"};
// Entry i belongs to name i for the first 12 presets; the functions below treat 12 and up as
// metric.
static const int SC_FTIN[12] = {32000, 16000, 8000, 5333, 4000, 2667, 2000, 1333, 1000, 10000, 20000, 50000};

const char* sc_pre_name(int index) { return SC_NAMES[index < 0 ? 0 : index > 14 ? 14 : index]; }
int sc_pre_ftin(int index) { return index >= 0 && index <= 11 ? SC_FTIN[index] : 0; }
int sc_pre_ratio(int index) { return index == 12 ? 50 : index == 13 ? 100 : 200; }
int sc_pre_unit(int index) { return index < 12 ? 0 : 3; }

// Imperial: thousandths of a foot per inch over 72 points; metric: the ratio's metres per point
// (25400 micrometres per inch).
int sc_pre_micro(int index) {
    if (index < 12) return sc_pre_ftin(index) * 1000 / 72;
    return sc_pre_ratio(index) * 25400 / 72;
}

void sc_apply(int index) {
    g_core.scale = sc_pre_micro(index);
    g_unit = sc_pre_unit(index);
    g_sb_count = -1;
}

int sc_current_preset(void) {
    int scale = g_core.scale;
    if (scale <= 0) return -1;
    for (int i = 0; i < SC_PRESETS; i++) {
        // The unit has to match as well as the number: 111109 to 111113 is the 1/8 in preset in
        // feet, but no preset in metres.
        long long diff = (long long)sc_pre_micro(i) - scale;
        if (sc_pre_unit(i) == g_unit && diff >= -2 && diff <= 2) return i;
    }
    return -1;
}

// The pointer leads into the static string and holds until a later call rebuilds the label.
const char* sc_label(void) {
    static std::string label;
    static long long key = -1;
    // 64 bits: scale * 8 passes 2^31 for scales above 268 million.
    long long k = (long long)g_core.scale * 8 + g_unit;
    // Unit codes 0 to 5 stay below the factor 8, so each pair of scale and unit has its own key.
    if (k == key && !label.empty()) return label.c_str();
    key = k;
    int preset = sc_current_preset();
    if (g_core.scale <= 0)
        label = "No scale set.";
    else if (preset >= 0)
        label = sc_pre_name(preset);
    else
        label = "1 in = " + milli_str(zemui_pdf_muldiv(g_core.scale, 72, 1000)) + " " + unit_name(g_unit);
    return label.c_str();
}

// [SECTION] Screen transforms -------------------------------------------------------------------

static int clamp_int(long long v) {
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL) return -2147483647;
    return (int)v;
}

int g_draw_ox, g_draw_oy;

// Origin and zoom are in thousandths: with origin 20000, zoom 1500 and no offset, x = 72000 lands
// at 20 + 108 = 128.
int page_to_sx(int x) {
    return clamp_int(pv.origin_x / 1000 - g_draw_ox + zemui_pdf_muldiv(x, pv.zoom, 1000000));
}
int page_to_sy(int y) {
    return clamp_int(pv.origin_y / 1000 - g_draw_oy + zemui_pdf_muldiv(y, pv.zoom, 1000000));
}
// Solves page_to_sx for x: (128000 - 20000) * 1000 / 1500 = 72000. g_draw_ox is not added back, so
// the two are inverses while that offset is 0.
int sx_to_page(int s) {
    return clamp_int(zemui_pdf_muldiv64((long long)s * 1000 - pv.origin_x, 1000, pv.zoom));
}
int sy_to_page(int s) {
    return clamp_int(zemui_pdf_muldiv64((long long)s * 1000 - pv.origin_y, 1000, pv.zoom));
}

// [SECTION] Number formats ----------------------------------------------------------------------

std::string milli_str(int v) {
    // Callers format magnitudes; a negative value still reads correctly rather than as garbage.
    unsigned long long m = v < 0 ? (unsigned long long)(-(long long)v) : (unsigned long long)v;
    char buf[32];
    // 7059 prints as 7.05; the padding to two digits keeps it from reading 7.5.
    snprintf(buf, sizeof buf, "%s%llu.%02llu", v < 0 ? "-" : "", m / 1000, m % 1000 / 10);
    return buf;
}

std::string fmt_len(int d) {
    if (g_core.scale <= 0) return milli_str(d / 72) + " in (paper)";
    // Truncated twice: 72000 at scale 111111 is 7999 milli, shown as "7.99 ft".
    return milli_str(zemui_pdf_muldiv(d, g_core.scale, 1000000)) + " " + unit_name(g_unit);
}

std::string fmt_area(int a) { return milli_str(a) + " sq " + (g_core.scale <= 0 ? "in" : unit_name(g_unit)); }

const std::string& live_label(int d) {
    static std::string label;
    static int last_step = 0, last_scaled = -1;
    int scaled = g_core.scale > 0;
    // last_scaled starts at -1, so the first call builds the label whatever d is.
    if (last_scaled < 0 || d / 10 != last_step || scaled != last_scaled) {
        label = fmt_len(d);
        last_step = d / 10;
        last_scaled = scaled;
    }
    return label;
}
