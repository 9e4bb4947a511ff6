// The takeoff rows, rebuilt as a whole from the measurement stores.
#include "takeoff.h"

#include "area.h"
#include "measure.h"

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
    if (kind == SB_LENGTH)
        g_sb_vals.push_back(fmt_len(raw));
    else if (kind == SB_CUTOUT)
        g_sb_vals.push_back("-" + fmt_area(-raw));
    else
        g_sb_vals.push_back(fmt_area(raw));
}

// An area row: net of its cutouts, or a cutout's negated gross area.
static void add_area_row(const char* word, int number, int area_index, int page) {
    if (sh_is_cutout(area_index))
        add_row("Cutout " + std::to_string(number), SB_CUTOUT, -sh_area(area_index), page);
    else
        add_row(std::string(word) + " " + std::to_string(number), SB_AREA, shape_net_milli(area_index), page);
}

void sb_rebuild(void) {
    for (std::vector<std::string>* v : {&g_sb_names, &g_sb_pages, &g_sb_vals}) v->clear();
    for (std::vector<int>* v : {&g_sb_kind, &g_sb_raw, &g_sb_pg}) v->clear();
    int rects = (int)g_rc_page.size();
    for (int i = 0; i < rects; i++) add_area_row("Rectangle", i + 1, i, g_rc_page[i]);
    for (size_t i = 0; i < g_ln_page.size(); i++)
        add_row("Line " + std::to_string(i + 1), SB_LENGTH,
                line_len(g_ln_x0[i], g_ln_y0[i], g_ln_x1[i], g_ln_y1[i]), g_ln_page[i]);
    for (int i = 0; i < (int)g_pl_page.size(); i++) {
        if (g_pl_closed[i])
            add_area_row("Polyline", i + 1, rects + i, g_pl_page[i]);
        else
            add_row("Polyline " + std::to_string(i + 1), SB_LENGTH, poly_len(i), g_pl_page[i]);
    }
    g_sb_count = sb_total();
    g_sb_gen++;
}

void sb_sync(void) {
    if (g_sb_count != sb_total()) sb_rebuild();
}
