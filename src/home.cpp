// The home screen: recents as cards or rows with thumbnails, scale chips and measurement
// summaries, the note search across every drawing, the latest notes, and the housekeeping after a
// document has been opened. Widgets are written inline: each is a toolkit node (identity, hover,
// clicks by the toolkit's rules) drawn with toolkit commands.
//
// Index
//   [SECTION] State
//   [SECTION] Paths
//   [SECTION] Texts
//   [SECTION] Data: recents, summaries, latest notes, search
//   [SECTION] Layout
//   [SECTION] Widgets
//   [SECTION] Frame
#include "home.h"

#include <cstdio>
#include <cstring>

#include "app.h"
#include "disk.h"
#include "hud.h"
#include "measure.h"
#include "pageview.h"
#include "palette.h"
#include "settings.h"
#include "shapes_file.h"
#include "tabs.h"
#include "zemui.h"
#include "zemui_draw.h"
#include "zemui_pdf.h"
#include "zemui_scratch.h"

// [SECTION] State --------------------------------------------------------------------------------

int g_hm_list = 0;
// Starts at 1 so that the first build_home runs home_rebuild before anything reads the per-entry
// lists. Removing an entry, opening a document or clicking a vanished file sets it again, and the
// lists are rebuilt at the start of the next frame.
int g_home_dirty = 1;
// Parallel lists with one slot per recent entry. home_rebuild gives them the same length, and the
// drawing code indexes them with the same i without a bounds check, so a change of length has to
// go through home_rebuild.
std::vector<std::string> g_home_paths, g_home_pngs, g_home_labels, g_home_metas;
std::vector<int> g_home_img, g_home_req, g_home_missing;
std::vector<std::string> g_hc_chip, g_hc_meta;
std::vector<int> g_hc_on;
int g_home_label_w = -1;
std::vector<std::string> g_hn_path, g_hn_text, g_hn_l1, g_hn_l2, g_hn_doc, g_hn_pg;
std::vector<int> g_hn_page, g_hn_x, g_hn_y, g_hn_lines;
// The text being edited, with one byte more than HS_MAX for the terminator. g_hs_str is the copy
// that is drawn and searched; hs_input refreshes it and raises g_hs_qver only when the text
// changed.
char g_hs_buf[HS_MAX + 1];
std::string g_hs_str;
int g_hs_qver = 0, g_hs_focus = 0;
std::vector<std::string> g_hr_l1, g_hr_l2, g_hr_doc, g_hr_pg;
std::vector<int> g_hr_lines;
// Three strings that double as flags, where empty means nothing pending: the path awaiting a yes
// or no on removal, the message to show in the bar, and the path whose opening home_sync is still
// watching.
std::string g_home_confirm, g_home_msg, g_home_wait;
int g_home_save = 0;
int g_home_frame = 0;
// Time of the last refresh in microseconds. 0 is reserved to mean "refresh at the next chance",
// which is how home_rebuild forces one.
long long g_hm_stamp = 0;
int g_hm_opens = -1, g_home_seen_opens = 0;
int g_hm_bx = 0, g_hm_by = 0, g_hm_bw = 0;
HmLayout g_hml;

// The summaries shortened to the label width (they change with the scan and with the width).
static std::vector<std::string> g_hc_meta_fit;
// The query version and opens counter of the last search.
static int g_hs_done_qver = -1, g_hs_done_opens = -1;
// The page view's opens counter when the screen asked for g_home_wait.
static int g_home_wait_opens = 0;
// The subtitle shortened to the room left of the search field, and that room.
static std::string g_hm_sub;
static int g_hm_sub_w = -1;

static const char* const HM_SUBTITLE =
    "Open a bid set to measure areas and lengths, and leave notes on the sheets.";
static const char* const HM_MIDDLE_DOT = "\xC2\xB7";
static const Color HM_DANGER = {224, 108, 117, 255};
static const Color HM_NOTE_DOT = {169, 139, 255, 255};
static const Color HM_WHITE = {255, 255, 255, 255};
// Offsets added to one shared site key, so that row i of the results and row i of the latest notes
// are different nodes to the toolkit.
enum { HM_ROW_LID_RESULTS = 1000, HM_ROW_LID_LATEST = 2000 };

// [SECTION] Paths --------------------------------------------------------------------------------

static std::string hm_data_dir(void) {
    // A null directory becomes an empty string here, since building a std::string from a null
    // pointer is undefined. The callers test for empty instead.
    const char* d = zemui_app_data_dir();
    return d ? d : "";
}

// Without a data directory there is no cache: "" rather than a folder at the file-system root.
std::string home_thumb_dir(void) {
    std::string d = hm_data_dir();
    return d.empty() ? d : d + "/thumbs";
}

// The file name is the path's hash cut to 31 bits and written in decimal, so a hash of 0x80000005
// gives "5.png". The same document path leads to the same preview on a later run. Without a data
// directory the result is empty, and hm_thumb_upkeep skips such entries.
std::string home_thumb_path(const std::string& doc) {
    std::string d = home_thumb_dir();
    if (d.empty()) return d;
    return d + "/" + std::to_string(disk_path_hash(doc) & 0x7FFFFFFFu) + ".png";
}

std::string hm_docs_dir(void) {
    std::string d = hm_data_dir();
    return d.empty() ? d : d + "/docs";
}

// [SECTION] Texts --------------------------------------------------------------------------------

static Color hm_col(int slot) { return Context_get_color(&ui, slot); }
// Unpacks 0xRRGGBB into an opaque colour: 0x3366CC becomes 51, 102, 204.
static Color hm_rgb(int rgb) { return Color{(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255}; }
// A frame-long copy for the command list.
static const char* hm_keep(const std::string& s) { return zemui_scratch_strdup(s.c_str()); }

static void hm_text_rgba(const char* text, int x, int y, int size, int weight, Color c) {
    if (!text || !*text) return;
    // The renderer only selects atlases; measuring once builds the one this text needs.
    pal_line_h(size, weight);
    Context_draw_text_cmd_weighted(&ui, text, Vec2{x, y}, c, size, weight);
}

void hm_text(const char* text, int x, int y, int size, int weight, int slot) {
    hm_text_rgba(text, x, y, size, weight, hm_col(slot));
}

void hm_text_c(const char* text, Rect r, int size, int weight, int slot) {
    int w = pal_text_w(text, size, weight), h = pal_line_h(size, weight);
    hm_text(text, r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, size, weight, slot);
}

// Shortens from the end, one whole UTF-8 character at a time, until the text and its "..." fit. If
// eight equally wide letters fit, "Floor plan" loses characters until "Floor..." is reached. When
// nothing fits the result is a bare "...", even if that is wider than the width. The selected
// measuring font is put back before returning.
std::string hm_fit(const std::string& text, int width, int size, int weight) {
    pal_font(size, weight);
    std::string out = text;
    if (pal_tw(text.c_str()) > width) {
        out = "...";
        std::string s = text;
        while (!s.empty()) {
            // A character's continuation bytes go with it.
            while (!s.empty() && ((unsigned char)s.back() & 0xC0) == 0x80) s.pop_back();
            if (!s.empty()) s.pop_back();
            if (pal_tw((s + "...").c_str()) <= width) {
                out = s + "...";
                break;
            }
        }
    }
    pal_font_reset();
    return out;
}

std::string home_fit_label(const std::string& text, int width) { return hm_fit(text, width, 13, PAL_BOLD); }

// Splits text over at most two lines and returns how many were used. The second line is cleared
// first, so a return of 1 leaves it empty. Text beyond the second line is cut with "..." by
// hm_fit.
int hm_wrap(const std::string& text, int width, std::string* l1, std::string* l2) {
    l2->clear();
    if (pal_text_w(text.c_str(), 13, PAL_REGULAR) <= width) {
        *l1 = text;
        return 1;
    }
    pal_font(13, PAL_REGULAR);
    // The empty prefix counts as fitting and the whole text is known not to, so the search narrows
    // between those two until they are neighbours. It relies on longer prefixes not being
    // narrower. A midpoint may fall inside a multi-byte character, which is why the cut is moved
    // back afterwards.
    size_t lo = 0, hi = text.size();  // the longest fitting prefix lies in [lo, hi)
    while (lo + 1 < hi) {
        size_t mid = (lo + hi) / 2;
        if (pal_tw(text.substr(0, mid).c_str()) <= width)
            lo = mid;
        else
            hi = mid;
    }
    pal_font_reset();
    size_t k = lo;
    while (k > 0 && ((unsigned char)text[k] & 0xC0) == 0x80) k--;
    // A prefix that ends where a word does keeps that word; otherwise back to the last space.
    size_t space = k > 0 && text[k] != ' ' ? text.rfind(' ', k - 1) : std::string::npos;
    // With "check door frame" and room for 12 bytes, the cut lands inside "frame" and moves back
    // to the space at index 10, giving "check door" and "frame". A space at index 0 is not used,
    // as it would leave the first line empty; the long word is then split where it stops fitting.
    if (space != std::string::npos && space > 0) k = space;
    // Not even the first character fits, so there is no useful split, and the shortened form
    // becomes the single line.
    if (k == 0) {
        *l1 = hm_fit(text, width, 13, PAL_REGULAR);
        return 1;
    }
    *l1 = text.substr(0, k);
    size_t rest = k;
    while (rest < text.size() && text[rest] == ' ') rest++;
    // Nothing but spaces was left over, so there is no second line to show.
    if (rest >= text.size()) return 1;
    *l2 = hm_fit(text.substr(rest), width, 13, PAL_REGULAR);
    return 2;
}

std::string hm_meta_str(int measurements, int notes) {
    return std::to_string(measurements) + (measurements == 1 ? " measurement" : " measurements") + "  " +
           HM_MIDDLE_DOT + "  " + std::to_string(notes) + (notes == 1 ? " note" : " notes");
}

// Names a scale for the chip. Zero or a negative value means no scale is set; a value close to a
// preset of the same unit takes the preset's name; anything else is spelled out per inch.
std::string hm_scale_label(int scale, int unit) {
    if (scale <= 0) return "No scale";
    for (int i = 0; i < SC_PRESETS; i++) {
        if (sc_pre_unit(i) != unit) continue;
        long long d = (long long)sc_pre_micro(i) - scale;
        // A difference of up to 2 either way still counts as the preset, so a stored value that is
        // off by a rounding step keeps its familiar name. The subtraction is done in long long so
        // it cannot overflow an int.
        if (d > -3 && d < 3) return sc_pre_name(i);
    }
    // A PDF inch has 72 points, so the scale per point times 72 is the scale per inch; dividing by
    // 1000 turns millionths into the thousandths that milli_str takes. A scale of 13889 gives
    // about 1000, which is one unit to the inch.
    return "1 in = " + milli_str(zemui_pdf_muldiv(scale, 72, 1000)) + " " + unit_name(unit);
}

std::string home_msg(const std::string& path, const char* tail) {
    return "\"" + disk_basename(path) + "\"" + tail;
}

// [SECTION] Data: recents, summaries, latest notes, search --------------------------------------

static void hm_fit_metas(void) {
    g_hc_meta_fit.assign(g_hc_meta.size(), std::string());
    // Before home_relabel has run the width is -1, so the smallest label width that hm_layout
    // allows stands in for it.
    int w = g_home_label_w > 0 ? g_home_label_w : 40;
    for (size_t i = 0; i < g_hc_meta.size(); i++)
        if (!g_hc_meta[i].empty()) g_hc_meta_fit[i] = hm_fit(g_hc_meta[i], w, 12, PAL_REGULAR);
}

// Takes a fresh copy of the recents and puts the per-entry lists back to their starting values at
// the new length. Nothing is measured or parsed here: the label width of -1 and the stamp of 0
// make build_home relabel and refresh later in the same frame.
void home_rebuild(void) {
    std::string dir = home_thumb_dir();
    if (!dir.empty()) disk_mkdir_p(dir.c_str());
    g_home_paths = g_recent;
    size_t n = g_home_paths.size();
    g_home_pngs.clear();
    g_home_missing.clear();
    for (const std::string& p : g_home_paths) {
        g_home_pngs.push_back(home_thumb_path(p));
        // A negative modification time is taken as "the file is not there". Such an entry stays in
        // the list but is drawn muted, with "File not found" in place of its preview.
        g_home_missing.push_back(disk_file_mtime(p) < 0);
    }
    g_home_img.assign(n, -1);
    g_home_req.assign(n, 0);
    g_home_labels.assign(n, std::string());
    g_home_metas.assign(n, std::string());
    g_hc_chip.assign(n, "No scale");
    g_hc_on.assign(n, 0);
    g_hc_meta.assign(n, std::string());
    g_hc_meta_fit.assign(n, std::string());
    g_home_label_w = -1;
    g_home_dirty = 0;
    g_hm_stamp = 0;
}

// Fits names to the current label width. The second text is the name of the document's folder,
// which hm_entry shows until a measurement summary exists. Storing the width lets build_home skip
// this work while it stays the same.
void home_relabel(int width) {
    g_home_label_w = width;
    for (size_t i = 0; i < g_home_paths.size(); i++) {
        g_home_labels[i] = home_fit_label(disk_basename(g_home_paths[i]), width);
        g_home_metas[i] = hm_fit(disk_basename(disk_dirname(g_home_paths[i])), width, 12, PAL_REGULAR);
    }
    hm_fit_metas();
}

// Real measurement files are kilobytes; a huge one is not worth stalling the screen for.
static const int HM_FILE_MAX = 64 << 20;

// Rereads the measurement file of the recents to fill the chips and summaries. A file that is
// absent, empty, over the size limit or not parsed leaves s.ok unset, and the entry falls back to
// "No scale" and its folder name, so stale figures do not linger.
void hm_refresh_recents(void) {
    for (size_t i = 0; i < g_home_paths.size(); i++) {
        const std::string& doc = g_home_paths[i];
        std::string file = ss_file(doc);
        int size = file.empty() ? -1 : disk_file_size(file);
        SsSummary s{};
        if (size > 0 && size <= HM_FILE_MAX) s = ss_summary(disk_read_file(file.c_str()), doc);
        if (!s.ok) {
            g_hc_meta[i].clear();
            g_hc_chip[i] = "No scale";
            g_hc_on[i] = 0;
            continue;
        }
        // Rectangles, lines and polygons are added up as measurements while notes are counted
        // apart: 2 rectangles, 1 line and 1 note read as 3 measurements and 1 note.
        g_hc_meta[i] = hm_meta_str(s.rects + s.lines + s.polys, s.notes);
        g_hc_chip[i] = hm_scale_label(s.scale, s.unit);
        g_hc_on[i] = s.scale > 0;
    }
    hm_fit_metas();
}

// Row texts of a note: its two wrapped lines, the document's name and the page label.
static void hm_prepare_row(const std::string& path, int page, const std::string& text, std::string* l1,
                           std::string* l2, int* lines, std::string* doc, std::string* pg) {
    *lines = hm_wrap(text, 288, l1, l2);
    *doc = hm_fit(disk_basename(path), 170, 12, PAL_REGULAR);
    *pg = std::string(HM_MIDDLE_DOT) + " p" + std::to_string((long long)page + 1);
}

// Copies the results of xs_latest into the screen's own lists, then prepares the wrapped and
// shortened texts once. The drawing code can then run each frame without wrapping the notes again.
void hm_scan_latest(void) {
    xs_latest(HM_LATEST_MAX);
    g_hn_path = g_xl_path;
    g_hn_text = g_xl_text;
    g_hn_page = g_xl_page;
    g_hn_x = g_xl_x;
    g_hn_y = g_xl_y;
    size_t n = g_hn_path.size();
    for (auto* v : {&g_hn_l1, &g_hn_l2, &g_hn_doc, &g_hn_pg}) v->assign(n, std::string());
    g_hn_lines.assign(n, 1);
    for (size_t i = 0; i < n; i++)
        hm_prepare_row(g_hn_path[i], g_hn_page[i], g_hn_text[i], &g_hn_l1[i], &g_hn_l2[i], &g_hn_lines[i],
                       &g_hn_doc[i], &g_hn_pg[i]);
}

void hm_maybe_refresh(long long now_us) {
    // Files are reread when three seconds have passed, when a document was opened since the last
    // time, or when the stamp is 0. In between, the frame makes do with the stored texts, which
    // keeps disk reads out of most frames.
    if (g_hm_stamp != 0 && now_us - g_hm_stamp <= 2999999 && pv.opens == g_hm_opens) return;
    // A clock value of 0 or less is stored as 1, because 0 would read as a forced refresh and
    // repeat the work on the next frame.
    g_hm_stamp = now_us > 0 ? now_us : 1;
    g_hm_opens = pv.opens;
    hm_refresh_recents();
    hm_scan_latest();
}

void hs_refresh(void) {
    // The search covers notes in many files, so it runs again only if the query text changed or a
    // document was opened since. The row texts prepared below line up by index with the g_xs_
    // lists, which hm_draw_rows reads directly.
    if (g_hs_qver == g_hs_done_qver && pv.opens == g_hs_done_opens) return;
    g_hs_done_qver = g_hs_qver;
    g_hs_done_opens = pv.opens;
    xs_search(g_hs_str);
    size_t n = g_xs_path.size();
    for (auto* v : {&g_hr_l1, &g_hr_l2, &g_hr_doc, &g_hr_pg}) v->assign(n, std::string());
    g_hr_lines.assign(n, 1);
    for (size_t i = 0; i < n; i++)
        hm_prepare_row(g_xs_path[i], g_xs_page[i], g_xs_text[i], &g_hr_l1[i], &g_hr_l2[i], &g_hr_lines[i],
                       &g_hr_doc[i], &g_hr_pg[i]);
}

static void hs_append(size_t* n, char c, int* changed) {
    // Accepts printable ASCII and drops the rest, including the bytes of multi-byte characters, so
    // the buffer can be cut at any byte. Stopping at HS_MAX leaves room for the terminator, which
    // hs_input writes after the last change.
    if (c < ' ' || c > '~' || *n >= HS_MAX) return;
    g_hs_buf[(*n)++] = c;
    *changed = 1;
}

// Handles focus and typing for the search field. It tests the mouse against g_hml, so hm_layout
// must have run this frame, and it must come before hs_refresh for typed text to be searched in
// the same frame.
void hs_input(void) {
    Rect f{g_hml.sx, g_hml.sy, g_hml.sw, 40};
    // A press inside the field gives it the focus and a press anywhere else takes it away; without
    // a press the focus stays as it was.
    if (ui.mouse_pressed & MOUSE_LEFT) g_hs_focus = Context_mouse_over(&ui, f);
    if (!g_hs_focus) return;
    size_t n = strnlen(g_hs_buf, HS_MAX);
    int changed = 0;
    for (const char* t = zemui_input_text(); t && *t; t++) hs_append(&n, *t, &changed);
    if (zemui_cmd_clip_edge() == 3) {
        const char* c = zemui_get_clipboard();
        // The field holds one line, so a paste ends at the first line break. Characters that
        // hs_append refuses are skipped, not treated as the end.
        for (; c && *c && *c != '\n' && *c != '\r'; c++) hs_append(&n, *c, &changed);
    }
    unsigned keys = zemui_key_pressed();
    if ((keys & ZEMUI_KEY_BACKSPACE) && n > 0) {
        n--;
        changed = 1;
    }
    // Enter and Escape leave the field but keep the query, so the results stay in the panel.
    if (keys & (ZEMUI_KEY_ENTER | ZEMUI_KEY_ESCAPE)) g_hs_focus = 0;
    g_hs_buf[n] = 0;
    if (changed) {
        g_hs_str = g_hs_buf;
        // The new version number is what tells hs_refresh to search again. Moving the focus alone
        // does not raise it.
        g_hs_qver++;
    }
}

// [SECTION] Layout -------------------------------------------------------------------------------

void hm_layout(int w, int h) {
    HmLayout& l = g_hml;
    l.w = w, l.h = h;
    l.top_bar = TITLEBAR_H + g_tab_h;
    // The working width follows the window between 432 and 1352, and 112 of it goes to the
    // margins. A window 1600 wide gives 1352, a content width of 1240 and a left edge of 180; one
    // 1000 wide gives 888 and 56.
    l.e = w < 432 ? 432 : w > 1352 ? 1352 : w;
    l.cw = l.e - 112;
    l.cx = (w - l.cw) / 2;
    l.top = l.top_bar + 40;
    int lh = pal_line_h(28, PAL_BOLD) + pal_line_h(14, PAL_REGULAR);
    l.head_h = lh < 35 ? 40 : lh + 6;
    int tw = pal_text_w("Open PDF", 14, PAL_BOLD);
    l.bw = (tw > 65 ? tw : 65) + 78;
    l.bx = l.cx + l.cw - l.bw;
    l.by = l.top + (l.head_h - 40) / 2;
    int d = l.cw - l.bw;
    // The search field takes what the button leaves, less a gap of 16, up to 380. With the
    // narrowest content of 320 and a button of 143, d is 177 and the field gets 161, which puts
    // its left edge exactly at the content's.
    l.sw = d >= 396 ? 380 : d >= 177 ? d - 16 : 160;
    l.sx = l.bx - 16 - l.sw;
    l.sy = l.by;
    l.sec_top = l.top + l.head_h + 28;
    // The recents column stops shrinking at a working width of 684, so it keeps at least 200
    // pixels. While the window is wider than that, subtracting 484 accounts for the margins of
    // 112, the panel of 344 and a gap of 28 between them.
    l.u = l.e > 684 ? l.e : 684;
    int t13 = pal_line_h(13, PAL_REGULAR);
    // A pending confirmation outranks a message, since hm_draw_bar also looks at it first. With
    // neither, the height is 0, no gap is reserved and build_home skips the bar.
    l.bar_h = !g_home_confirm.empty() ? t13 + 24 : !g_home_msg.empty() ? t13 + 16 : 0;
    l.gap = l.bar_h > 0 ? l.bar_h + 16 : 0;
    l.gx = l.cx;
    l.gw = l.u - 484;
    l.gy = l.sec_top + l.gap + 44;
    // Places the switch, 120 wide, so that its right edge meets that of the recents column: 604
    // less 120 is the 484 taken off for gw.
    l.seg_x = l.cx + l.u - 604;
    l.seg_y = l.sec_top;
    l.px = l.cx + l.cw - 344;
    l.py = l.sec_top;
    l.pw = 344;
    l.ph = h - l.sec_top - 32 >= 161 ? h - l.sec_top - 32 : 160;
    // As many columns as fit at 240 plus a gap of 16, but at least one; the cards then share the
    // leftover width. For u of 1352, 884 / 256 gives 3 columns of (884 - 48) / 3 = 278. For u of
    // 684 the division gives 0, and one card of 200 is used.
    l.cols = (l.u - 468) / 256 > 1 ? (l.u - 468) / 256 : 1;
    l.card_w = (l.u - 468 - 16 * l.cols) / l.cols;
    // Rows give up more width than cards because the thumbnail, chip and remove button share their
    // line. At u of 684 the row formula gives -58, which the next line raises to 40.
    l.label_w = g_hm_list ? l.u - 742 : l.card_w - 28;
    if (l.label_w < 40) l.label_w = 40;
    g_hm_bx = l.bx, g_hm_by = l.by, g_hm_bw = l.bw;
}

// Cells fill from left to right, then downwards, at a pitch of card width plus 16 and height plus
// 16. With 3 columns, k of 4 is the second cell of the second row. Cell 0 belongs to the drop
// zone, so recent entry i sits in cell i + 1.
Rect hm_cell(int k) {
    const HmLayout& l = g_hml;
    return Rect{l.gx + (k % l.cols) * (l.card_w + 16), l.gy + (k / l.cols) * 248, l.card_w, 232};
}

static PdfArea hm_area(void) {
    int top = TITLEBAR_H + g_tab_h;
    return PdfArea{SIDEBAR_W, top, g_hml.w - 2 * SIDEBAR_W, g_hml.h - top};
}

// Opens a document for the screen; home_sync reports how it ended.
static void hm_open(const std::string& path) {
    // The path and the opens counter are noted before the view is asked to open. home_sync
    // compares against this count, so taking it after the call could miss an open that had already
    // been counted.
    g_home_wait = path;
    g_home_wait_opens = pv.opens;
    PdfView_open(&pv, path.c_str(), hm_area());
}

// [SECTION] Widgets ------------------------------------------------------------------------------

// One interactive element: its node this frame, whether the mouse rests on it and whether it was
// clicked (the press landed on the element the mouse rested on).
struct HmHit {
    int seq, hover, click;
};

static HmHit hm_hit(Lid lid, Rect r) {
    // Registers the element and updates it in the toolkit before reading the hover and focus. The
    // result is a snapshot: a node updated later on top of this one can still take the hover,
    // which hm_entry allows for.
    int seq = Context_node_begin(&ui, lid);
    Context_update_control(&ui, seq, r, 0);
    return HmHit{seq, ui.hover == seq, (ui.mouse_pressed & MOUSE_LEFT) && ui.focus == seq};
}

static int hm_hovered(int seq) { return seq && ui.hover == seq; }

// A dashed outline along the straight parts of a rounded rectangle's edges.
static void hm_dashes(Rect r, int radius, Color c) {
    // Dashes of 6 with gaps of 4, and one is drawn only if it ends before the corner begins, so
    // the outline may stop a little short at the far end of an edge.
    for (int x = r.x + radius; x + 6 <= r.x + r.w - radius; x += 10) {
        Context_draw_rect(&ui, Rect{x, r.y, 6, 1}, c, 0);
        Context_draw_rect(&ui, Rect{x, r.y + r.h - 1, 6, 1}, c, 0);
    }
    for (int y = r.y + radius; y + 6 <= r.y + r.h - radius; y += 10) {
        Context_draw_rect(&ui, Rect{r.x, y, 1, 6}, c, 0);
        Context_draw_rect(&ui, Rect{r.x + r.w - 1, y, 1, 6}, c, 0);
    }
}

// A key hint chip with its right edge at `right`, vertically centred in [y, y + h).
static void hm_key_hint(const char* key, int right, int y, int h, Color bg, Color fg) {
    int w = pal_text_w(key, 11, PAL_BOLD) + 12, kh = 20;
    Rect k{right - w, y + (h - kh) / 2, w, kh};
    Context_draw_rect(&ui, k, bg, 5);
    int th = pal_line_h(11, PAL_BOLD);
    hm_text_rgba(key, k.x + 6, k.y + (kh - th) / 2, 11, PAL_BOLD, fg);
}

void home_draw_search(void) {
    const HmLayout& l = g_hml;
    Rect f{l.sx, l.sy, l.sw, 40};
    HmHit hit = hm_hit(HUD_UID(HUD_TAG_HOME), f);
    int edge = g_hs_focus ? COLOR_ACCENT : hit.hover ? COLOR_STRONG_BORDER : COLOR_BORDER;
    Context_draw_rect(&ui, f, hm_col(edge), 10);
    Context_draw_rect(&ui, Rect{f.x + 1, f.y + 1, f.w - 2, f.h - 2}, hm_col(COLOR_FIELD), 9);
    Context_draw_icon_cmd(&ui, 11, Rect{f.x + 14, f.y + 12, 16, 16}, hm_col(COLOR_TEXT_MUTED));
    // The Linux binding of the search field, as the notes panel shows its own.
    int kw = pal_text_w("Ctrl K", 11, PAL_BOLD) + 12;
    hm_key_hint("Ctrl K", f.x + f.w - 10, f.y, f.h, hm_col(COLOR_HOVER_SURFACE),
                hm_col(COLOR_TEXT_SECONDARY));
    // Room for the text is what remains after the icon on the left and the key hint on the right.
    // It is held to at least 8 below, so the trimming works with a positive width in a very narrow
    // field.
    int tx = f.x + 40, room = f.w - 40 - kw - 18, th = pal_line_h(14, PAL_REGULAR);
    int ty = f.y + (f.h - th) / 2;
    if (room < 8) room = 8;
    int caret_x = tx;
    if (g_hs_str.empty()) {
        if (!g_hs_focus)
            hm_text(hm_keep(hm_fit("Search notes in all projects\xE2\x80\xA6", room, 14, PAL_REGULAR)), tx,
                    ty, 14, PAL_REGULAR, COLOR_TEXT_MUTED);
    } else {
        // The end of a long query stays in view, where the caret is.
        size_t from = 0;
        // Drops bytes from the front until the rest fits. Going by single bytes cannot split a
        // character, since hs_append lets in ASCII alone. The font is selected for the measuring
        // and reset before anything is drawn.
        pal_font(14, PAL_REGULAR);
        while (from < g_hs_str.size() && pal_tw(g_hs_str.c_str() + from) > room) from++;
        int w = pal_tw(g_hs_str.c_str() + from);
        pal_font_reset();
        hm_text(hm_keep(g_hs_str.substr(from)), tx, ty, 14, PAL_REGULAR, COLOR_TEXT);
        caret_x = tx + w + 1;
    }
    // The caret is shown for 30 frames and hidden for the next 30, so the blink follows the frame
    // counter and not the clock.
    if (g_hs_focus && (g_home_frame / 30) % 2 == 0)
        Context_draw_rect(&ui, Rect{caret_x, f.y + 11, 2, 18}, hm_col(COLOR_TEXT), 0);
    if (hud_inspecting())
        hud_mark("note search field", g_hs_str.c_str(), f.x, f.y, f.w, f.h, HUD_UID(HUD_TAG_HOME));
}

// 1 when clicked.
int home_draw_open(void) {
    const HmLayout& l = g_hml;
    Rect b{l.bx, l.by, l.bw, 40};
    HmHit hit = hm_hit(HUD_UID(HUD_TAG_HOME), b);
    Context_draw_rect(&ui, b, hm_col(hit.hover ? COLOR_ACCENT_STRONG : COLOR_ACCENT), 10);
    Context_draw_icon_cmd(&ui, 29, Rect{b.x + 14, b.y + 11, 18, 18}, hm_col(COLOR_ON_ACCENT));
    int th = pal_line_h(14, PAL_BOLD);
    hm_text("Open PDF", b.x + 40, b.y + (40 - th) / 2, 14, PAL_BOLD, COLOR_ON_ACCENT);
    hm_key_hint("O", b.x + b.w - 12, b.y, 40, Color{255, 255, 255, 46}, HM_WHITE);
    if (hud_inspecting()) hud_mark("open pdf button", "Open PDF", b.x, b.y, b.w, b.h, HUD_UID(HUD_TAG_HOME));
    return hit.click;
}

// The Grid / List switch; 1 when it changed the layout.
static int hm_seg(void) {
    const HmLayout& l = g_hml;
    Rect box{l.seg_x, l.seg_y, 120, 30};
    Context_draw_rect(&ui, box, hm_col(COLOR_BORDER), 9);
    Context_draw_rect(&ui, Rect{box.x + 1, box.y + 1, box.w - 2, box.h - 2}, hm_col(COLOR_BASE), 8);
    static const char* const NAMES[2] = {"Grid", "List"};
    int changed = 0;
    Lid site = HUD_UID(HUD_TAG_HOME);
    for (int k = 0; k < 2; k++) {
        Rect s{box.x + 4 + 56 * k, box.y + 3, 56, 24};
        HmHit hit = hm_hit(site + (Lid)k, s);
        int on = g_hm_list == k;
        if (on)
            Context_draw_rect(&ui, s, hm_col(COLOR_RAISED), 6);
        else if (hit.hover)
            Context_draw_rect(&ui, s, hm_col(COLOR_HOVER_SURFACE), 6);
        hm_text_c(NAMES[k], s, 12, PAL_BOLD,
                  on          ? COLOR_TEXT
                  : hit.hover ? COLOR_TEXT_SECONDARY
                              : COLOR_TEXT_MUTED);
        // A click on the side already chosen is ignored, so a return of 1 means the layout really
        // changed and build_home has to compute it again.
        if (hit.click && !on) {
            g_hm_list = k;
            changed = 1;
        }
    }
    return changed;
}

static int hm_draw_head(void) {
    const HmLayout& l = g_hml;
    int t15 = pal_line_h(15, PAL_BOLD), t13 = pal_line_h(13, PAL_REGULAR);
    hm_text("Recent", l.gx, l.sec_top + (30 - t15) / 2, 15, PAL_BOLD, COLOR_TEXT);
    size_t n = g_home_paths.size();
    const char* count = zemui_scratch_printf("%zu file%s", n, n == 1 ? "" : "s");
    hm_text(count, l.gx + pal_text_w("Recent", 15, PAL_BOLD) + 8, l.sec_top + (30 - t13) / 2 + 1, 13,
            PAL_REGULAR, COLOR_TEXT_MUTED);
    return hm_seg();
}

// A small button of the message bar; 1 when clicked.
static int home_btn(const char* label, Rect r, Lid lid, Color text) {
    HmHit hit = hm_hit(lid, r);
    Context_draw_rect(&ui, r, hm_col(COLOR_BORDER), 8);
    Context_draw_rect(&ui, Rect{r.x + 1, r.y + 1, r.w - 2, r.h - 2},
                      hm_col(hit.hover ? COLOR_BUTTON_HOVER : COLOR_BUTTON), 7);
    int w = pal_text_w(label, 13, PAL_BOLD), h = pal_line_h(13, PAL_BOLD);
    hm_text_rgba(label, r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, 13, PAL_BOLD, text);
    return hit.click;
}

// The confirmation or message above the recents; 1 when the recents changed (the frame ends).
static int hm_draw_bar(void) {
    const HmLayout& l = g_hml;
    // hm_layout already moved the list down by the bar's height plus 16, so counting back from the
    // list's top puts the bar 44 below the section's top, whatever its height.
    Rect b{l.gx, l.gy - 16 - l.bar_h, l.gw, l.bar_h};
    Context_draw_rect(&ui, b, hm_col(COLOR_BORDER), 10);
    Context_draw_rect(&ui, Rect{b.x + 1, b.y + 1, b.w - 2, b.h - 2}, hm_col(COLOR_RAISED), 9);
    int th = pal_line_h(13, PAL_REGULAR), ty = b.y + (b.h - th) / 2;
    if (!g_home_confirm.empty()) {
        Rect cancel{b.x + b.w - 8 - 78, b.y + 6, 78, b.h - 12};
        Rect remove{cancel.x - 8 - 78, b.y + 6, 78, b.h - 12};
        std::string text =
            home_msg(g_home_confirm, " will be removed from recents. The file itself isn't deleted.");
        hm_text(hm_keep(hm_fit(text, remove.x - 12 - (b.x + 14), 13, PAL_REGULAR)), b.x + 14, ty, 13,
                PAL_REGULAR, COLOR_TEXT);
        Lid site = HUD_UID(HUD_TAG_HOME);
        if (home_btn("Remove", remove, site, HM_DANGER)) {
            // The path is passed on before the string is cleared, as clearing first would remove
            // an empty path. The dirty flag rebuilds the lists next frame, and the save flag makes
            // home_sync report the change. Returning 1 ends the frame, because the lists still
            // contain the removed entry.
            recent_remove(g_home_confirm.c_str());
            g_home_confirm.clear();
            g_home_dirty = 1;
            g_home_save = 1;
            return 1;
        }
        // Cancel only drops the question. The bar's space was fixed by this frame's layout, so the
        // list moves up on the next one.
        if (home_btn("Cancel", cancel, site + 1, hm_col(COLOR_TEXT))) g_home_confirm.clear();
        return 0;
    }
    Rect mark{b.x + 12, b.y + (b.h - 18) / 2, 18, 18};
    Context_draw_rect(&ui, mark, hm_rgb(pal_warn()), 9);
    hm_text_c("!", mark, 12, PAL_BOLD, COLOR_TEXT_MAX);
    hm_text(hm_keep(hm_fit(g_home_msg, b.w - 52, 13, PAL_REGULAR)), b.x + 40, ty, 13, PAL_REGULAR,
            COLOR_TEXT);
    return 0;
}

// The centred content of the drop cell or the start of the drop row.
static void hm_drop_face(Rect r, int hover, int row) {
    Color edge = hm_col(hover ? COLOR_ACCENT : COLOR_STRONG_BORDER);
    if (hover) Context_draw_rect(&ui, r, hm_col(COLOR_HOVER_SURFACE), 12);
    hm_dashes(r, 12, edge);
    int t14 = pal_line_h(14, PAL_BOLD), t13 = pal_line_h(13, PAL_REGULAR);
    const char* title = "Open a PDF";
    const char* sub = "Click to browse, or press O";
    if (row) {
        Rect icon{r.x + 22, r.y + 8, 40, 40};
        Context_draw_rect(&ui, icon, hm_col(COLOR_HOVER_SURFACE), 20);
        Context_draw_icon_cmd(&ui, 17, icon, hm_col(hover ? COLOR_ACCENT : COLOR_TEXT_SECONDARY));
        int y = r.y + (r.h - t14 - t13 - 2) / 2;
        hm_text(title, r.x + 88, y, 14, PAL_BOLD, COLOR_TEXT);
        hm_text(sub, r.x + 88, y + t14 + 2, 13, PAL_REGULAR, COLOR_TEXT_MUTED);
        return;
    }
    // Height of icon, title and subtitle with their gaps, so the block can be centred as a whole.
    // The 62 used below is the icon's 48 plus the gap of 14 and has to follow if either changes.
    int total = 48 + 14 + t14 + 4 + t13;
    int y = r.y + (r.h - total) / 2;
    Rect icon{r.x + (r.w - 48) / 2, y, 48, 48};
    Context_draw_rect(&ui, icon, hm_col(COLOR_HOVER_SURFACE), 24);
    Context_draw_icon_cmd(&ui, 17, icon, hm_col(hover ? COLOR_ACCENT : COLOR_TEXT_SECONDARY));
    hm_text_c(title, Rect{r.x, y + 62, r.w, t14}, 14, PAL_BOLD, COLOR_TEXT);
    hm_text_c(sub, Rect{r.x, y + 62 + t14 + 4, r.w, t13}, 13, PAL_REGULAR, COLOR_TEXT_MUTED);
}

// 1 when clicked.
int home_draw_drop(Rect r) {
    HmHit hit = hm_hit(HUD_UID(HUD_TAG_HOME), r);
    hm_drop_face(r, hit.hover, 0);
    if (hud_inspecting()) hud_mark("drop zone", "Open a PDF", r.x, r.y, r.w, r.h, HUD_UID(HUD_TAG_HOME));
    return hit.click;
}

int hm_draw_drop_row(Rect r) {
    HmHit hit = hm_hit(HUD_UID(HUD_TAG_HOME), r);
    hm_drop_face(r, hit.hover, 1);
    if (hud_inspecting()) hud_mark("drop zone", "Open a PDF", r.x, r.y, r.w, r.h, HUD_UID(HUD_TAG_HOME));
    return hit.click;
}

void hm_thumb(int i, Rect box) {
    int img = g_home_img[i];
    int iw = img >= 0 ? zemui_image_width(img) : 0, ih = img >= 0 ? zemui_image_height(img) : 0;
    // A missing document shows the placeholder even when an old preview is loaded. Checking for
    // sizes above 0 also protects the divisions below.
    if (g_home_missing[i] || iw <= 0 || ih <= 0) {
        int w = box.w * 3 / 4;
        Rect p{box.x + (box.w - w) / 2, box.y, w, box.h};
        Context_draw_rect(&ui, p, hm_col(COLOR_RAISED), 6);
        const char* text = g_home_missing[i] ? "File not found" : "...";
        hm_text_c(hm_keep(hm_fit(text, p.w - 4, 12, PAL_REGULAR)), p, 12, PAL_REGULAR, COLOR_TEXT_MUTED);
        return;
    }
    // Fits the width first and falls back to the height if that is too tall. A 1000 by 800 image
    // in a box of 248 by 136 would be 198 high, so it becomes 170 by 136. The products are taken
    // in long long so that large images do not overflow.
    int dw = box.w, dh = (int)((long long)ih * box.w / iw);
    if (dh > box.h) {
        dh = box.h;
        dw = (int)((long long)iw * box.h / ih);
    }
    Rect r{box.x + (box.w - dw) / 2, box.y + (box.h - dh) / 2, dw, dh};
    Context_draw_rect(&ui, Rect{r.x, r.y + 2, r.w, r.h}, Color{0, 0, 0, 56}, 0);
    Context_draw_image_cmd(&ui, img, r);
}

void hm_chip(int i, int x, int y) {
    const std::string& text = g_hc_chip[i];
    // 19 pixels on the left hold the dot and 8 close the right side. hm_chip_w repeats this sum so
    // that a row can align the chip to the right, and the two must change together.
    int w = pal_text_w(text.c_str(), 11, PAL_BOLD) + 27;
    Context_draw_rect(&ui, Rect{x, y, w, 22}, Color{21, 24, 28, 230}, 11);
    Context_draw_rect(&ui, Rect{x + 7, y + 7, 7, 7}, hm_rgb(g_hc_on[i] ? pal_success() : pal_warn()), 4);
    hm_text_rgba(text.c_str(), x + 19, y + (22 - pal_line_h(11, PAL_BOLD)) / 2, 11, PAL_BOLD, HM_WHITE);
}

static int hm_chip_w(int i) { return pal_text_w(g_hc_chip[i].c_str(), 11, PAL_BOLD) + 27; }

// Draws the remove button of an entry; `dark` puts it on the thumbnail's dark chip colour.
void hm_remove_btn(Rect r, int hover, int dark) {
    Color bg = hover ? HM_DANGER : dark ? Color{21, 24, 28, 230} : hm_col(COLOR_HOVER_SURFACE);
    Context_draw_rect(&ui, r, bg, 12);
    Context_draw_icon_cmd(&ui, ICON_CLOSE, Rect{r.x + 4, r.y + 4, r.w - 8, r.h - 8},
                          hover || dark ? HM_WHITE : hm_col(COLOR_TEXT_SECONDARY));
}

// A recent entry as a card (grid) or a row (list): 2 remove clicked, 1 clicked, 0 neither.
static int hm_entry(int i, Rect r, int row, Lid card_site, Lid remove_site) {
    HmHit card = hm_hit(card_site + (Lid)i, r);
    Rect rb = row ? Rect{r.x + r.w - 36, r.y + 16, 24, 24} : Rect{r.x + r.w - 35, r.y + 11, 24, 24};
    HmHit rm = hm_hit(remove_site + (Lid)i, rb);
    // The card's hover is read again after the remove button was updated, because the button lies
    // on the card and may have taken it over. Counting both keeps the entry highlighted, and the
    // button visible, while the mouse is on the button.
    int hover = hm_hovered(card.seq) || rm.hover;
    int edge = i == 0 || hover ? COLOR_STRONG_BORDER : COLOR_BORDER;
    int label_slot = g_home_missing[i] ? COLOR_TEXT_MUTED : COLOR_TEXT;
    // The measurement summary is preferred; an entry without one shows the folder name, so the
    // second line is not left blank for want of a measurement file.
    const std::string& sub = !g_hc_meta_fit[i].empty() ? g_hc_meta_fit[i] : g_home_metas[i];
    int t13 = pal_line_h(13, PAL_BOLD);
    if (row) {
        Context_draw_rect(&ui, r, hm_col(edge), 10);
        Context_draw_rect(&ui, Rect{r.x + 1, r.y + 1, r.w - 2, r.h - 2},
                          hm_col(hover ? COLOR_HOVER_SURFACE : COLOR_RAISED), 9);
        Context_draw_rect(&ui, Rect{r.x + 12, r.y + 8, 60, 40}, hm_col(COLOR_HOVER_SURFACE), 4);
        hm_thumb(i, Rect{r.x + 12, r.y + 8, 60, 40});
        int t12 = pal_line_h(12, PAL_REGULAR), y = r.y + (r.h - t13 - 2 - t12) / 2;
        hm_text(g_home_labels[i].c_str(), r.x + 88, y, 13, PAL_BOLD, label_slot);
        hm_text(sub.c_str(), r.x + 88, y + t13 + 2, 12, PAL_REGULAR, COLOR_TEXT_MUTED);
        hm_chip(i, r.x + r.w - 48 - hm_chip_w(i), r.y + (r.h - 22) / 2);
    } else {
        Context_draw_rect(&ui, r, hm_col(edge), 12);
        Context_draw_rect(&ui, Rect{r.x + 1, r.y + 1, r.w - 2, r.h - 2}, hm_col(COLOR_RAISED), 11);
        Context_draw_rect(&ui, Rect{r.x + 1, r.y + 1, r.w - 2, 164}, hm_col(COLOR_HOVER_SURFACE), 11);
        // Squares off the lower corners of the rounded preview area, which ends at the same
        // height, so that it meets the text part in a straight edge.
        Context_draw_rect(&ui, Rect{r.x + 1, r.y + 153, r.w - 2, 12}, hm_col(COLOR_HOVER_SURFACE), 0);
        hm_thumb(i, Rect{r.x + 15, r.y + 15, r.w - 30, 136});
        hm_chip(i, r.x + 11, r.y + 11);
        hm_text(g_home_labels[i].c_str(), r.x + 15, r.y + 177, 13, PAL_BOLD, label_slot);
        hm_text(sub.c_str(), r.x + 15, r.y + 177 + t13 + 3, 12, PAL_REGULAR, COLOR_TEXT_MUTED);
    }
    if (hover) hm_remove_btn(rb, rm.hover, !row);
    if (hud_inspecting())
        hud_mark(row ? "recent row" : "recent card", g_home_labels[i].c_str(), r.x, r.y, r.w, r.h,
                 HUD_UID(HUD_TAG_HOME));
    // The remove button is tested first, so a click on it asks about removal and does not open the
    // document underneath.
    return rm.click ? 2 : card.click ? 1 : 0;
}

// The lids of an entry and of its remove button are their own site keys plus the entry index.
int home_draw_card(int i, Rect r) {
    Lid card = HUD_UID(HUD_TAG_HOME);
    Lid remove = HUD_UID(HUD_TAG_HOME);
    return hm_entry(i, r, 0, card, remove);
}

int home_draw_row(int i, Rect r) {
    Lid row = HUD_UID(HUD_TAG_HOME);
    Lid remove = HUD_UID(HUD_TAG_HOME);
    return hm_entry(i, r, 1, row, remove);
}

// The rows of the notes panel; 1 when one was clicked (its document is opening).
static int hm_draw_rows(int results) {
    const HmLayout& l = g_hml;
    const std::vector<std::string>& paths = results ? g_xs_path : g_hn_path;
    const std::vector<int>& pages = results ? g_xs_page : g_hn_page;
    const std::vector<int>& xs = results ? g_xs_x : g_hn_x;
    const std::vector<int>& ys = results ? g_xs_y : g_hn_y;
    const std::vector<std::string>& l1 = results ? g_hr_l1 : g_hn_l1;
    const std::vector<std::string>& l2 = results ? g_hr_l2 : g_hn_l2;
    const std::vector<std::string>& doc = results ? g_hr_doc : g_hn_doc;
    const std::vector<std::string>& pg = results ? g_hr_pg : g_hn_pg;
    const std::vector<int>& lines = results ? g_hr_lines : g_hn_lines;
    // The site key is shared by both kinds of row, and the offset keeps the toolkit from carrying
    // hover or focus from a latest note over to a result at the same index.
    Lid site = HUD_UID(HUD_TAG_HOME) + (Lid)(results ? HM_ROW_LID_RESULTS : HM_ROW_LID_LATEST);
    int x = l.px + 9, w = l.pw - 18, y = l.py + 45, bottom = l.py + l.ph - 8;
    int t13 = pal_line_h(13, PAL_REGULAR);
    for (size_t i = 0; i < l1.size() && i < paths.size(); i++) {
        int n = lines[i];
        // The panel does not scroll, so the list ends at the first row that does not fit whole. In
        // a panel 160 high, a one-line row runs from 45 to 102; the next would reach 163, past the
        // limit of 152, and is left out.
        if (y + 18 * n + 39 > bottom) break;
        Rect r{x, y, w, 18 * n + 39};
        HmHit hit = hm_hit(site + (Lid)i, r);
        if (hit.hover || (!results && i == 0)) Context_draw_rect(&ui, r, hm_col(COLOR_HOVER_SURFACE), 10);
        Context_draw_rect(&ui, Rect{x + 10, y + 10 + (t13 - 8) / 2, 8, 8}, HM_NOTE_DOT, 4);
        hm_text(l1[i].c_str(), x + 28, y + 10, 13, PAL_REGULAR, COLOR_TEXT);
        if (n > 1) hm_text(l2[i].c_str(), x + 28, y + 28, 13, PAL_REGULAR, COLOR_TEXT);
        int my = y + 10 + 18 * n, t12 = pal_line_h(12, PAL_REGULAR);
        Context_draw_icon_cmd(&ui, ICON_PAGE, Rect{x + 28, my + (t12 - 12) / 2, 12, 12},
                              hm_col(COLOR_TEXT_MUTED));
        hm_text(doc[i].c_str(), x + 47, my, 12, PAL_REGULAR, COLOR_TEXT_SECONDARY);
        hm_text(pg[i].c_str(), x + 47 + pal_text_w(doc[i].c_str(), 12, PAL_REGULAR) + 6, my, 12, PAL_REGULAR,
                COLOR_TEXT_MUTED);
        if (hit.click) {
            // A copy, because paths refers to a list that a later search or refresh replaces.
            std::string path = paths[i];
            if (results) g_hs_focus = 0;
            // The jump is requested ahead of the open, so the position is already waiting when the
            // document arrives. If the open fails, home_sync cancels it.
            ss_request_jump(pages[i], xs[i], ys[i]);
            hm_open(path);
            return 1;
        }
        y += 18 * n + 43;
    }
    return 0;
}

// The notes panel; 1 when a row was clicked.
int hm_draw_panel(void) {
    const HmLayout& l = g_hml;
    Rect p{l.px, l.py, l.pw, l.ph};
    Context_draw_rect(&ui, p, hm_col(COLOR_BORDER), 13);
    Context_draw_rect(&ui, Rect{p.x + 1, p.y + 1, p.w - 2, p.h - 2}, hm_col(COLOR_TITLE_BG), 12);
    int results = !g_hs_str.empty();
    int t15 = pal_line_h(15, PAL_BOLD), t12 = pal_line_h(12, PAL_REGULAR), t13 = pal_line_h(13, PAL_REGULAR);
    hm_text(results ? "Results" : "Latest notes", p.x + 16, p.y + 14, 15, PAL_BOLD, COLOR_TEXT);
    const char* right = "All projects";
    if (results) {
        size_t n = g_xs_path.size();
        // A plus sign follows the count once it reaches the search's limit, since there may be
        // further matches beyond it.
        right = zemui_scratch_printf("%zu%s found", n, (int)n >= XS_MAX_RESULTS ? "+" : "");
    }
    hm_text(right, p.x + p.w - 16 - pal_text_w(right, 12, PAL_REGULAR), p.y + 14 + (t15 - t12) / 2, 12,
            PAL_REGULAR, COLOR_TEXT_MUTED);
    if (hud_inspecting())
        hud_mark("notes panel", results ? "Results" : "Latest notes", p.x, p.y, p.w, p.h,
                 HUD_UID(HUD_TAG_HOME));
    size_t count = results ? g_xs_path.size() : g_hn_path.size();
    if (count == 0) {
        int y = p.y + 45 + 28;
        hm_text_c(results ? "No matching notes" : "No notes yet", Rect{p.x, y, p.w, t13}, 13, PAL_REGULAR,
                  COLOR_TEXT_SECONDARY);
        if (!results)
            hm_text_c("Notes you add on a drawing show up here.", Rect{p.x, y + t13 + 6, p.w, t12}, 12,
                      PAL_REGULAR, COLOR_TEXT_MUTED);
        return 0;
    }
    return hm_draw_rows(results);
}

// [SECTION] Frame --------------------------------------------------------------------------------

int home_search_focused(void) { return g_hs_focus; }

// Brings the screen's state in line with the page view and returns 1 when the recents changed. It
// settles the awaited open first, then a removal, then a newly opened document.
int home_sync(void) {
    // An open the screen asked for has ended: the message says when it failed.
    if (!g_home_wait.empty() && !pv.opening && pv.next_path.empty()) {
        // Success needs both a raised opens counter and the awaited path. The path alone would not
        // do, as the same document may have been open before a failed attempt to open it again.
        if (pv.opens != g_home_wait_opens && pv.path == g_home_wait) {
            g_home_msg.clear();
        } else {
            g_home_msg = home_msg(g_home_wait, " couldn't be opened. It may be damaged or not a PDF.");
            g_ss_jump = 0;  // the note it was to show belongs to the document that did not open
        }
        g_home_wait.clear();
    }
    // Reports a removal once. Returning here leaves the opens counter unrecorded, so a document
    // opened in the meantime is picked up by the next call.
    if (g_home_save) {
        g_home_save = 0;
        return 1;
    }
    if (pv.opens == g_home_seen_opens) return 0;
    // The counter is recorded before the path is looked at, so an open that ended without a path
    // is not examined again on later calls.
    g_home_seen_opens = pv.opens;
    if (pv.path.empty()) return 0;
    recent_add(pv.path.c_str());
    std::string dir = home_thumb_dir();
    if (!dir.empty()) {
        disk_mkdir_p(dir.c_str());
        zemui_pdf_thumbnail_async(pv.path.c_str(), home_thumb_path(pv.path).c_str(), HM_THUMB_DIM);
    }
    g_home_dirty = 1;
    return 1;
}

// The thumbnail of entry i: loaded from the cache once, the worker asked once a run (it skips a
// preview that is not older than its document), and looked at again every 30th frame so that a
// preview finished or renewed by the worker shows.
static void hm_thumb_upkeep(int i) {
    if (g_home_pngs[i].empty()) return;
    if (!g_home_req[i]) {
        g_home_req[i] = 1;
        g_home_img[i] = zemui_load_image(g_home_pngs[i].c_str());
        if (!g_home_missing[i])
            zemui_pdf_thumbnail_async(g_home_paths[i].c_str(), g_home_pngs[i].c_str(), HM_THUMB_DIM);
    } else if (g_home_frame % 30 == 0 && !g_home_missing[i]) {
        // A failed load leaves the current image in place, so a preview that is briefly unreadable
        // does not turn the card back into a placeholder.
        int img = zemui_load_image(g_home_pngs[i].c_str());
        if (img >= 0) g_home_img[i] = img;
    }
}

void build_home(int w, int h) {
    // The order at the start of the frame matters: the lists get their length first, the layout is
    // needed by the search field's mouse test, and input comes ahead of the refreshes so that the
    // drawing below uses current results.
    if (g_home_dirty) home_rebuild();
    g_home_frame++;
    hm_layout(w, h);
    if (zemui_cmd_k_edge()) g_hs_focus = 1;
    hs_input();
    hm_maybe_refresh(zemui_now_us());
    hs_refresh();
    const HmLayout& l = g_hml;

    int t28 = pal_line_h(28, PAL_BOLD);
    hm_text("Drawings", l.cx, l.top, 28, PAL_BOLD, COLOR_TEXT);
    int sub_room = l.sx - 24 - l.cx;
    // The subtitle is fitted again only when the room beside the search field changes, since
    // shortening measures the text many times.
    if (sub_room != g_hm_sub_w) {
        g_hm_sub_w = sub_room;
        g_hm_sub = hm_fit(HM_SUBTITLE, sub_room, 14, PAL_REGULAR);
    }
    hm_text(g_hm_sub.c_str(), l.cx, l.top + t28 + 6, 14, PAL_REGULAR, COLOR_TEXT_SECONDARY);

    home_draw_search();
    if (home_draw_open()) {
        PdfView_open_dialog(&pv);
        return;
    }
    if (hm_draw_head()) hm_layout(w, h);  // the other layout has another label width
    // Runs after any switch between grid and list, so the labels match the layout about to be
    // drawn. A rebuild also ends up here, as it leaves the width at -1 and hm_layout never gives
    // less than 40.
    if (l.label_w != g_home_label_w) home_relabel(l.label_w);
    if (l.bar_h > 0 && hm_draw_bar()) return;

    int n = (int)g_home_paths.size();
    // Files may vanish or return while the screen is open. Looking at them once in 60 frames keeps
    // the disk calls few, and a click checks again for itself.
    if (g_home_frame % 60 == 0)
        for (int i = 0; i < n; i++) g_home_missing[i] = disk_file_mtime(g_home_paths[i]) < 0;

    Rect drop = g_hm_list ? Rect{l.gx, l.gy, l.gw, 56} : hm_cell(0);
    if (g_hm_list ? hm_draw_drop_row(drop) : home_draw_drop(drop)) {
        PdfView_open_dialog(&pv);
        return;
    }

    for (int i = 0; i < n; i++) {
        hm_thumb_upkeep(i);
        // The drop zone takes the first place in either layout: rows start 64 below it, at a pitch
        // of 56 plus a gap of 8, and cards start at cell 1.
        Rect r = g_hm_list ? Rect{l.gx, l.gy + 64 + 64 * i, l.gw, 56} : hm_cell(i + 1);
        if (!g_hm_list) r.h = 226;
        if (r.y >= h) continue;  // the screen does not scroll
        int res = g_hm_list ? home_draw_row(i, r) : home_draw_card(i, r);
        if (res == 2) {
            // The click only raises the question; the entry goes when the bar's Remove is clicked.
            // The old message is cleared so that it does not reappear once the question is
            // answered.
            g_home_confirm = g_home_paths[i];
            g_home_msg.clear();
            return;
        }
        if (res == 1) {
            std::string path = g_home_paths[i];
            // The stored missing flag can be up to 60 frames old, so the file is checked at the
            // moment of the click. If it is gone, the rebuild that follows marks the entry as
            // missing.
            if (disk_file_mtime(path) < 0) {
                g_home_msg = home_msg(path, " was moved or deleted, so it can't be opened.");
                g_home_dirty = 1;
            } else {
                hm_open(path);
            }
            return;
        }
    }
    // The return value is not needed here, since a clicked row has already started its document
    // opening and nothing is drawn after the panel.
    hm_draw_panel();
}
