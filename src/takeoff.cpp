// The takeoff rows, rebuilt as a whole from the measurement stores.
#include "takeoff.h"

#include <cstdio>

#include "app.h"
#include "area.h"
#include "disk.h"
#include "measure.h"
#include "pageview.h"
#include "zemui.h"

// Flattens the rectangles, lines and polylines into rows kept in parallel vectors, then derives
// the takeoff list, its totals and its export text from them. Rows enter through add_row, which
// appends to all six vectors, so one index reads across them. tk_view first brings the rows up to
// date through sb_sync, then filters and sums them again if the page, the scope or g_sb_gen
// changed. tk_net_text, tk_len_text and tk_content_h read what the last tk_view left, so it has to
// run before them.
std::vector<std::string> g_sb_names, g_sb_pages, g_sb_vals;
std::vector<int> g_sb_kind, g_sb_raw, g_sb_pg;
int g_sb_count = -1;
int g_sb_gen = 0;

int sb_total(void) { return (int)(g_rc_page.size() + g_ln_page.size() + g_pl_page.size()); }

static void add_row(const std::string& name, int kind, int raw, int page) {
    g_sb_names.push_back(name);
    g_sb_kind.push_back(kind);
    g_sb_raw.push_back(raw);
    g_sb_pg.push_back(page);
    g_sb_pages.push_back("p" + std::to_string((long long)page + 1));
    // A cutout's raw value arrives negated, so it is turned positive for fmt_area and the minus is
    // put back as text.
    if (kind == SB_LENGTH)
        g_sb_vals.push_back(fmt_len(raw));
    else if (kind == SB_CUTOUT)
        g_sb_vals.push_back("-" + fmt_area(-raw));
    else
        g_sb_vals.push_back(fmt_area(raw));
}

// An area row: net of its cutouts, or a cutout's negated gross area.
static void add_area_row(const char* word, int number, int area_index, int page,
                         const std::vector<int>& cutouts) {
    if (sh_is_cutout(area_index))
        add_row("Cutout " + std::to_string(number), SB_CUTOUT, -sh_area(area_index), page);
    else
        add_row(std::string(word) + " " + std::to_string(number), SB_AREA,
                shape_net_among(area_index, cutouts), page);
}

void sb_rebuild(void) {
    for (std::vector<std::string>* v : {&g_sb_names, &g_sb_pages, &g_sb_vals}) v->clear();
    for (std::vector<int>* v : {&g_sb_kind, &g_sb_raw, &g_sb_pg}) v->clear();
    int rects = (int)g_rc_page.size();
    std::vector<int> cutouts = sh_cutouts();
    for (int i = 0; i < rects; i++) add_area_row("Rectangle", i + 1, i, g_rc_page[i], cutouts);
    for (size_t i = 0; i < g_ln_page.size(); i++)
        add_row("Line " + std::to_string(i + 1), SB_LENGTH,
                line_len(g_ln_x0[i], g_ln_y0[i], g_ln_x1[i], g_ln_y1[i]), g_ln_page[i]);
    // Two numberings meet here. With 2 rectangles and 3 lines, polyline 0 is area index 2, because
    // lines have no area, yet its row lands at index 5.
    for (int i = 0; i < (int)g_pl_page.size(); i++) {
        if (g_pl_closed[i])
            add_area_row("Polyline", i + 1, rects + i, g_pl_page[i], cutouts);
        else
            add_row("Polyline " + std::to_string(i + 1), SB_LENGTH, poly_len(i), g_pl_page[i]);
    }
    g_sb_count = sb_total();
    // Tells tk_view that its row indexes and sums are stale even when the page and scope stayed
    // the same.
    g_sb_gen++;
}

void sb_sync(void) {
    // Moving a vertex leaves the total unchanged, so such edits set the count to -1, which no
    // total equals.
    if (g_sb_count != sb_total()) sb_rebuild();
}

// [SECTION] View per scope ----------------------------------------------------------------------

int g_tk_all = 0;
std::vector<int> g_tk_order;
int g_tk_scroll = 0;
int g_tk_count[3];
long long g_tk_sum[3];
std::string g_tk_total[3];
long long g_tk_net = 0, g_tk_len = 0;

void tk_view(void) {
    sb_sync();
    static long long key = -1;
    static int gen = -1;
    // Packs page and scope into one number: page index 3 gives 6 for the page scope and 7 for the
    // whole document. The total texts also depend on scale and unit, which are not in the key, so
    // a change of those needs a row rebuild to show.
    long long k = (long long)pv.page * 2 + g_tk_all;
    if (k == key && gen == g_sb_gen) return;
    key = k, gen = g_sb_gen;
    g_tk_order.clear();
    for (int kind = 0; kind < 3; kind++) {
        g_tk_count[kind] = 0;
        g_tk_sum[kind] = 0;
        for (size_t r = 0; r < g_sb_kind.size(); r++) {
            if (g_sb_kind[r] != kind || (!g_tk_all && g_sb_pg[r] != pv.page)) continue;
            g_tk_order.push_back((int)r);
            g_tk_count[kind]++;
            g_tk_sum[kind] += g_sb_raw[r];
        }
    }
    g_tk_net = g_tk_sum[SB_AREA];
    g_tk_len = g_tk_sum[SB_LENGTH];
    g_tk_total[SB_AREA] = tk_num(g_tk_sum[SB_AREA], 1) + " " + tk_area_unit();
    g_tk_total[SB_CUTOUT] = tk_num(g_tk_sum[SB_CUTOUT], 1) + " " + tk_area_unit();
    g_tk_total[SB_LENGTH] = tk_len_val(g_tk_len, 1) + " " + tk_len_unit();
}

int tk_content_h(void) {
    // With 2 areas, 1 cutout and no lengths: 2 * 33 + 46 = 112, plus 33 + 38 gives 183, less 2 is
    // 181. An empty list gives 6.
    int h = g_tk_count[SB_AREA] ? g_tk_count[SB_AREA] * 33 + 46 : 8;
    if (g_tk_count[SB_CUTOUT]) h += g_tk_count[SB_CUTOUT] * 33 + 38;
    if (g_tk_count[SB_LENGTH]) h += g_tk_count[SB_LENGTH] * 33 + 38;
    return h - 2;
}

// [SECTION] Texts -------------------------------------------------------------------------------

// Thousands separated by ","; groups after the first are three digits, zero-padded.
static std::string tk_grp(unsigned long long v) {
    if (v < 1000) return std::to_string(v);
    char tail[8];
    snprintf(tail, sizeof tail, ",%03llu", v % 1000);
    // 1234567 becomes the grouping of 1234 followed by ",567", and so "1,234,567".
    return tk_grp(v / 1000) + tail;
}

std::string tk_num(long long v, int grouped) {
    // Negating as unsigned keeps the smallest long long from overflowing. Values are in
    // thousandths and are cut, not rounded: -1234567 grouped gives "-1,234.56".
    unsigned long long m = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    char frac[8];
    snprintf(frac, sizeof frac, ".%02llu", m % 1000 / 10);
    std::string whole = grouped ? tk_grp(m / 1000) : std::to_string(m / 1000);
    return (v < 0 ? "-" : "") + whole + frac;
}

// A sum of lengths is converted once, so the total does not lose a truncation per row.
std::string tk_len_val(long long len, int grouped) {
    int s = g_core.scale;
    // Without a scale the result is in inches on paper: 72000 / 72 = 1000 thousandths, shown as
    // "1.00".
    return tk_num(s > 0 ? zemui_pdf_muldiv64(len, s, 1000000) : len / 72, grouped);
}

const char* tk_area_unit(void) {
    // The pointer stays good until the next call rewrites the string, so a caller that keeps the
    // text has to copy it.
    static std::string unit;
    unit = g_core.scale > 0 ? std::string("sq ") + unit_name(g_unit) : "sq in";
    return unit.c_str();
}
const char* tk_len_unit(void) { return g_core.scale > 0 ? unit_name(g_unit) : "in"; }
const char* tk_kind_word(int kind) {
    return kind == SB_AREA ? "Area" : kind == SB_CUTOUT ? "Cutout" : "Length";
}
const char* tk_sec_name(int kind) {
    return kind == SB_AREA ? "AREAS" : kind == SB_CUTOUT ? "CUTOUTS" : "LENGTHS";
}

std::string tk_row_plain(int row) {
    // Ungrouped, so the number brings no comma into a CSV field.
    return g_sb_kind[row] == SB_LENGTH ? tk_len_val(g_sb_raw[row], 0) : tk_num(g_sb_raw[row], 0);
}
const char* tk_row_unit(int row) { return g_sb_kind[row] == SB_LENGTH ? tk_len_unit() : tk_area_unit(); }
std::string tk_net_text(int grouped) { return tk_num(g_tk_net, grouped) + " " + tk_area_unit(); }
std::string tk_len_text(int grouped) { return tk_len_val(g_tk_len, grouped) + " " + tk_len_unit(); }

std::string tk_table(int csv) {
    tk_view();
    std::string t = csv ? "Name,Kind,Page,Value,Unit\n" : "";
    for (int r : g_tk_order) {
        std::string page = std::to_string((long long)g_sb_pg[r] + 1);
        if (csv)
            t += "\"" + g_sb_names[r] + "\"," + tk_kind_word(g_sb_kind[r]) + "," + page + "," +
                 tk_row_plain(r) + "," + tk_row_unit(r) + "\n";
        else
            t += g_sb_names[r] + "\t" + page + "\t" + tk_row_plain(r) + "\t" + tk_row_unit(r) + "\n";
    }
    return t;
}

int tk_write_csv(const char* path) {
    std::string text = tk_table(1);
    // A short write counts as a failure too, because the whole length has to be reported back.
    return disk_write_file(path, text) == (int)text.size() ? 0 : -1;
}
