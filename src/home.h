// The home screen, shown below the title bar while no document is open: the recent drawings as
// cards with page thumbnails (or as a list), the note search across every drawing, the "Open PDF"
// button and drop cell, and a panel of the latest notes or the search results. It also owns the
// thumbnail cache's names and the housekeeping after a document has been opened (home_sync).
//
// UNITS AND RESULTS
//   Window points, y downward; the screen starts below TITLEBAR_H plus the tab strip. Widgets are
//   toolkit nodes drawn with toolkit commands; texts handed to the toolkit live in this module's
//   lists or in the frame's scratch memory. Nothing here fails loudly: a missing document shows as
//   such, an unreadable measurement file counts as absent.
//
// FRAME
//   build_home(w, h) inside the root window when no document is open; home_sync() once a frame
//   after the toolkit frame (1: the settings should be written now); home_search_focused() before
//   the keyboard shortcuts.
#ifndef VEMORA_HOME_H
#define VEMORA_HOME_H

#include <string>
#include <vector>

#include "toolkit.h"

enum { HS_MAX = 60, HM_LATEST_MAX = 8, HM_THUMB_DIM = 512 };

// [SECTION] State --------------------------------------------------------------------------------

// 1 = the list layout instead of cards (kept in the settings file).
extern int g_hm_list;
// The recents view, one entry per recent document, rebuilt while g_home_dirty is 1.
extern int g_home_dirty;
extern std::vector<std::string> g_home_paths, g_home_pngs, g_home_labels, g_home_metas;
extern std::vector<int> g_home_img, g_home_req, g_home_missing;
extern std::vector<std::string> g_hc_chip, g_hc_meta;
extern std::vector<int> g_hc_on;
extern int g_home_label_w;
// Latest notes (hm_scan_latest) and their prepared row texts.
extern std::vector<std::string> g_hn_path, g_hn_text, g_hn_l1, g_hn_l2, g_hn_doc, g_hn_pg;
extern std::vector<int> g_hn_page, g_hn_x, g_hn_y, g_hn_lines;
// Search: the query (printable ASCII, at most HS_MAX), its version, focus, and the result rows'
// texts (the results themselves are the g_xs_* lists of shapes_file.h).
extern char g_hs_buf[HS_MAX + 1];
extern std::string g_hs_str;
extern int g_hs_qver, g_hs_focus;
extern std::vector<std::string> g_hr_l1, g_hr_l2, g_hr_doc, g_hr_pg;
extern std::vector<int> g_hr_lines;
// Messages: the path waiting for removal confirmation, the message above the recents, a settings
// save requested (taken by home_sync), the document whose open the screen waits to hear of.
extern std::string g_home_confirm, g_home_msg, g_home_wait;
extern int g_home_save;
// Frames built; time (µs) and opens counter of the last summary scan; opens last handled.
extern int g_home_frame;
extern long long g_hm_stamp;
extern int g_hm_opens, g_home_seen_opens;
// The "Open PDF" button, the target the guided tour rings.
extern int g_hm_bx, g_hm_by, g_hm_bw;

// The layout of a frame (hm_layout).
struct HmLayout {
    int w, h, top_bar;  // view size; T = title bar + tabs
    int e, cw, cx, top, head_h;
    int bx, by, bw;      // "Open PDF"
    int sx, sy, sw;      // search field (40 high)
    int sec_top, u;      // section top, clamped layout width
    int bar_h, gap;      // message bar height and the gap it adds
    int gx, gy, gw;      // grid
    int seg_x, seg_y;    // segmented control (120 x 30)
    int px, py, pw, ph;  // notes panel
    int cols, card_w, label_w;
};
extern HmLayout g_hml;

// [SECTION] Frame --------------------------------------------------------------------------------

void build_home(int w, int h);
// 1 when the settings should be saved now: the screen asked (a removed recent), or a document was
// just opened (it joins the recents and gets a fresh thumbnail).
int home_sync(void);
int home_search_focused(void);

// [SECTION] Paths --------------------------------------------------------------------------------

// "<data dir>/thumbs/<N>.png", N = FNV-1a-32 of the path's bytes (each sign-extended) & 0x7FFFFFFF.
// The file on disk is the ".ppm" of that name (zemui_load_image reads it for the ".png").
std::string home_thumb_path(const std::string& doc);
std::string home_thumb_dir(void);
std::string hm_docs_dir(void);

// [SECTION] Data ---------------------------------------------------------------------------------

void home_rebuild(void);
void home_relabel(int width);
// Scale chips and summaries of the recents from their measurement files.
void hm_refresh_recents(void);
void hm_scan_latest(void);
// hm_refresh_recents and hm_scan_latest when 3 s have passed or a document was opened since.
void hm_maybe_refresh(long long now_us);
// The search over all measurement files when the query or the opens counter changed.
void hs_refresh(void);
// The search field's input step (typing, paste, Backspace, Enter).
void hs_input(void);

// [SECTION] Layout and texts ---------------------------------------------------------------------

void hm_layout(int w, int h);
// Grid cell k (the drop cell is 0).
Rect hm_cell(int k);
void hm_text(const char* text, int x, int y, int size, int weight, int slot);
void hm_text_c(const char* text, Rect r, int size, int weight, int slot);
// Shortened with "..." to fit the width at 13 bold (home_fit_label) or the given font (hm_fit).
std::string home_fit_label(const std::string& text, int width);
std::string hm_fit(const std::string& text, int width, int size, int weight);
// At most two lines at 13 points: the first breaks at the last space that fits, the second is the
// rest shortened. Returns the line count (1 or 2).
int hm_wrap(const std::string& text, int width, std::string* l1, std::string* l2);
std::string hm_meta_str(int measurements, int notes);
std::string hm_scale_label(int scale, int unit);
// A quotation mark, the base name, a quotation mark, then tail.
std::string home_msg(const std::string& path, const char* tail);

// [SECTION] Widgets (each a toolkit node; clicks follow the toolkit's hover and press rules) -----

void home_draw_search(void);
int home_draw_open(void);  // 1 when clicked
int home_draw_drop(Rect r);
int hm_draw_drop_row(Rect r);
// Entry i in its cell (226 high) or row (56 high): 2 its remove button was clicked, 1 it was.
int home_draw_card(int i, Rect r);
int home_draw_row(int i, Rect r);
void hm_thumb(int i, Rect box);
void hm_chip(int i, int x, int y);
// The remove button; `dark` draws it on the thumbnail's dark chip colour.
void hm_remove_btn(Rect r, int hover, int dark);
// The notes panel: the latest notes, or the results while a query is typed. 1 when a row was
// clicked (its document is opening).
int hm_draw_panel(void);

#endif
