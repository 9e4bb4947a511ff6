// Document tabs: the list of open documents with the view each was left at, its synchronisation
// with the page view, switching and closing. The strip is drawn in tabs_draw.cpp.
//
// [SECTION] index: List, Synchronisation, Switching and closing, Dump
#include "tabs.h"

#include <cstdio>
#include <cstring>

#include "app.h"
#include "pageview.h"
#include "zemui.h"

std::vector<std::string> g_tab_paths, g_tab_names, g_tab_labels;
std::vector<int> g_tab_fitw, g_tab_wd, g_tab_page, g_tab_zoom;
std::vector<long long> g_tab_ox, g_tab_oy;
int g_tab_active = -1, g_tab_seen = 0;
int g_tab_h = 0;

// The tab whose document a switch is opening (-1 none), and whether a document was showing when
// the switch began (a page view found empty afterwards was closed, not refused the document).
static int g_tab_want = -1;
static int g_tab_want_had_doc = 0;

static PdfArea page_area(void) { return PdfArea{cv_x(), cv_y(), cv_w(), cv_h()}; }

int tabs_doc_open(void) { return pv.loaded || pv.page_count > 0; }

// [SECTION] List ------------------------------------------------------------------------------------

int tabs_count(void) { return (int)g_tab_paths.size(); }
int tabs_active(void) { return g_tab_want >= 0 ? g_tab_want : g_tab_active; }

int tab_find(const char* path) {
    for (int i = 0; i < tabs_count(); i++)
        if (g_tab_paths[i] == path) return i;
    return -1;
}

static const char* base_name(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int tab_add(const char* path) {
    int k = tab_find(path);
    if (k >= 0) {
        g_tab_active = k;
        return k;
    }
    if (tabs_count() >= TABS_MAX) tab_remove_at(0);
    g_tab_paths.push_back(path);
    g_tab_names.push_back(base_name(path));
    g_tab_labels.push_back("");
    g_tab_fitw.push_back(-1);
    g_tab_wd.push_back(0);
    g_tab_page.push_back(pv.page);
    g_tab_zoom.push_back(pv.zoom);
    g_tab_ox.push_back(pv.origin_x);
    g_tab_oy.push_back(pv.origin_y);
    g_tab_active = tabs_count() - 1;
    return g_tab_active;
}

static int index_after_removal(int index, int removed) {
    if (index == removed) return -1;
    return index > removed ? index - 1 : index;
}

void tab_remove_at(int i) {
    if (i < 0 || i >= tabs_count()) return;
    g_tab_paths.erase(g_tab_paths.begin() + i);
    g_tab_names.erase(g_tab_names.begin() + i);
    g_tab_labels.erase(g_tab_labels.begin() + i);
    g_tab_fitw.erase(g_tab_fitw.begin() + i);
    g_tab_wd.erase(g_tab_wd.begin() + i);
    g_tab_page.erase(g_tab_page.begin() + i);
    g_tab_zoom.erase(g_tab_zoom.begin() + i);
    g_tab_ox.erase(g_tab_ox.begin() + i);
    g_tab_oy.erase(g_tab_oy.begin() + i);
    g_tab_active = index_after_removal(g_tab_active, i);
    g_tab_want = index_after_removal(g_tab_want, i);
}

void tabs_remove_path(const char* path) { tab_remove_at(tab_find(path)); }

// [SECTION] Synchronisation ---------------------------------------------------------------------------

// The tab's page and view go back into the page view. The page load may take frames (the page is
// built first), so the view is left in the page view's per-page list, which the load applies.
static void tab_restore(int i) {
    int p = g_tab_page[i], z = g_tab_zoom[i];
    int page_ok = p > 0 && p < pv.page_count;
    int shown = pv.pending_page >= 0 ? pv.pending_page : pv.page;
    int target = page_ok ? p : shown;
    if (z > 0) {
        if (pv.loaded && pv.page == target && pv.pending_page < 0) {
            pv.target_zoom = 0;
            pv.zoom = z;
            pv.origin_x = g_tab_ox[i];
            pv.origin_y = g_tab_oy[i];
        } else if (target >= 0 && target < (int)g_pv_zoom.size()) {
            g_pv_zoom[target] = z;
            g_pv_ox[target] = g_tab_ox[i];
            g_pv_oy[target] = g_tab_oy[i];
        }
    }
    if (page_ok && !(pv.loaded && pv.page == p && pv.pending_page < 0))
        PdfView_load_page(&pv, p, page_area());
}

// A switch on its way: 1 while its open still runs. When it has ended, the tab becomes active
// with its view restored, or is removed when its document could not be opened.
static int tabs_settle(void) {
    if (pv.opening || !pv.next_path.empty()) return 1;
    int i = g_tab_want;
    g_tab_want = -1;
    if (pv.opens != g_tab_seen && pv.path == g_tab_paths[i]) {
        g_tab_seen = pv.opens;  // this open is the switch's, not a new document's
        g_tab_active = i;
        tab_restore(i);
    } else if (pv.opens == g_tab_seen && !(g_tab_want_had_doc && !tabs_doc_open())) {
        printf("tabs: %s could not be reopened; its tab is closed\n", g_tab_paths[i].c_str());
        tab_remove_at(i);
    }
    return 0;
}

void tabs_sync(void) {
    g_tab_h = 0;
    if (g_tab_want >= 0 && tabs_settle()) return;
    if (!tabs_doc_open()) {
        g_tab_active = -1;
        return;
    }
    if (pv.opens != g_tab_seen) {
        g_tab_seen = pv.opens;
        tab_add(pv.path.c_str());
    }
    // Only a page on screen is the tab's view: while a document's first page is still being built
    // the page view holds the previous document's zoom.
    int a = g_tab_active;
    if (a >= 0 && pv.loaded && pv.path == g_tab_paths[a]) {
        g_tab_page[a] = pv.page;
        g_tab_zoom[a] = pv.zoom;
        g_tab_ox[a] = pv.origin_x;
        g_tab_oy[a] = pv.origin_y;
    }
}

// [SECTION] Switching and closing ---------------------------------------------------------------------

void tabs_switch(int i) {
    if (i < 0 || i >= tabs_count() || i == tabs_active()) return;
    g_tab_want = i;
    g_tab_want_had_doc = tabs_doc_open();
    PdfView_open(&pv, g_tab_paths[i].c_str(), page_area());
    // Refused at once (the file is gone): the tab goes now, not a frame later.
    if (!pv.opening && pv.next_path.empty()) tabs_settle();
}

void tabs_close(int i) {
    if (i < 0 || i >= tabs_count()) return;
    if (i != tabs_active()) {
        tab_remove_at(i);
        return;
    }
    if (tabs_count() == 1) {
        tab_remove_at(i);
        g_tab_want = -1;
        PdfView_close(&pv);
        return;
    }
    std::string path = g_tab_paths[i];
    g_tab_active = -1;
    g_tab_want = -1;
    tabs_switch(i + 1 < tabs_count() ? i + 1 : i - 1);
    tabs_remove_path(path.c_str());
}

void tabs_close_active(void) { tabs_close(tabs_active()); }

void tabs_step(int delta) {
    int n = tabs_count(), a = tabs_active();
    if (n > 1 && a >= 0) tabs_switch(((n + a + delta) % n + n) % n);
}

// [SECTION] Dump --------------------------------------------------------------------------------------

void tabs_dump(std::string* out) {
    char line[96];
    snprintf(line, sizeof line, "tabs %d %d\n", tabs_count(), tabs_active());
    *out += line;
    for (int i = 0; i < tabs_count(); i++) {
        snprintf(line, sizeof line, "tab %d %d %d\n", g_tab_page[i], g_tab_zoom[i], g_tab_wd[i]);
        *out += line;
    }
}
