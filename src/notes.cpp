// Notes: the editing rules, markers and cards, the panel's search and list, and the input steps
// the measuring tools call in their fixed order. Drawing is in notes_draw.cpp.
//
// Index
//   [SECTION] State
//   [SECTION] Text
//   [SECTION] Notes
//   [SECTION] Card
//   [SECTION] Search and panel
//   [SECTION] Input steps of the tools
//   [SECTION] Dump
#include "notes.h"

#include <algorithm>
#include <cstdio>

#include "app.h"
#include "cvui.h"
#include "measure.h"
#include "pageview.h"
#include "tools.h"
#include "zemui.h"
#include "zemui_draw.h"

// [SECTION] State -------------------------------------------------------------------------------

int g_nt_sel = -1, g_nt_edit = -1, g_nt_hover = -1, g_nt_show = -1;
// Working copy of the edited note's text. nt_edit_input writes each change through to g_nt_text,
// so ending an edit has nothing left to store.
std::string g_nt_buf;
// One rectangle shared by whichever card was laid out last; the hit tests read it, so nc_layout
// has to run first for the note in question.
int g_nc_x, g_nc_y, g_nc_w, g_nc_h;
std::vector<std::string> g_nc_lines;
int g_nq_tab = 0, g_nq_scroll = 0;
std::string g_ns_buf;
int g_ns_focus = 0, g_ns_qver = 0;
// Note indices that pass the search, in store order; the tags and labels run parallel to it.
std::vector<int> g_ns_hits;
std::vector<std::string> g_ns_tags, g_ns_labels;
// One entry per hit: top and height of its row in list pixels, then its run of wrapped lines in
// g_nq_lines.
std::vector<int> g_nq_y, g_nq_h, g_nq_first, g_nq_n;
std::vector<std::string> g_nq_lines;
int g_nq_total = 0;
int g_np_hover = -1;

// Last frame's hover: a card keeps its hover while the mouse moves from the marker onto it.
static int g_nt_hover_prev = -1;
// A jump to a page that was not built yet: the note is centred once the page is shown.
static int g_nt_jump = -1, g_nt_jump_page = -1;
static int g_nt_jump_area[4];
// The card's wrapped lines are cached for one note and note version.
static int g_nc_note = -1, g_nc_ver = -1;
// The real counters start at 0, so -1 makes the first ns_refresh build the list.
static int g_ns_seen_ver = -1, g_ns_seen_qver = -1;

static int note_n(void) { return (int)g_nt_page.size(); }
static int note_ok(int i) { return i >= 0 && i < note_n(); }
static int printable(int c) { return c >= 0x20 && c <= 0x7E; }

// [SECTION] Text --------------------------------------------------------------------------------

// Measured in 13-point regular, the face notes are drawn in; kept once a font has answered (a
// run before the atlas exists measures again later).
int nt_cw(int c) {
    static int widths[128];
    static int ready = 0;
    // Bytes outside printable ASCII measure 0, so UTF-8 in a loaded text adds nothing to a line's
    // width here.
    if (c < 32 || c > 126) return 0;
    if (!ready) {
        // Measuring switches the active font, so the caller's size and weight are remembered and
        // selected again afterwards, provided one was active.
        int size = zemui_active_font_size(), variant = zemui_active_font_weight();
        if (!zemui_select_font(13, 0)) zemui_build_font_atlas_variant(13, 0);
        int any = 0;
        for (int k = 32; k < 127; k++) {
            char s[2] = {(char)k, 0};
            widths[k] = zemui_atlas_text_width(s);
            any |= widths[k] > 0;
        }
        if (size > 0) zemui_select_font(size, variant);
        ready = any;
    }
    return widths[c];
}

int nt_text_w(const std::string& text) {
    int w = 0;
    for (unsigned char c : text) w += nt_cw(c);
    return w;
}

// Folds ASCII letters alone, independent of the locale; other bytes pass unchanged.
int nt_lc(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// An empty query matches every text. The test i + m <= n avoids n - m, which would wrap around in
// size_t when the query is longer than the text.
int nt_matches(const std::string& text, const std::string& query) {
    size_t n = text.size(), m = query.size();
    if (m == 0) return 1;
    for (size_t i = 0; i + m <= n; i++) {
        size_t k = 0;
        while (k < m && nt_lc((unsigned char)text[i + k]) == nt_lc((unsigned char)query[k])) k++;
        if (k == m) return 1;
    }
    return 0;
}

// Greedy wrap in pixels that collapses runs of spaces. Empty or all-space text gives no lines at
// all, which is why the height formulas count at least one. With characters 7 wide and a width of
// 70, "abcdefghijklm no" becomes "abcdefghij" and "klm no": the broken word's tail stays open and
// takes the next word.
std::vector<std::string> nq_wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    int lw = 0, space = nt_cw(' ');
    size_t i = 0, n = text.size();
    while (i < n) {
        if (text[i] == ' ') {
            i++;
            continue;
        }
        size_t e = i;
        while (e < n && text[e] != ' ') e++;
        std::string word = text.substr(i, e - i);
        i = e;
        int ww = nt_text_w(word);
        if (!line.empty() && lw + space + ww <= width) {
            line += ' ';
            line += word;
            lw += space + ww;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        lw = 0;
        if (ww <= width) {
            line = word;
            lw = ww;
            continue;
        }
        // Wider than a line: broken between characters, the last piece left open for what follows.
        for (unsigned char c : word) {
            int cw = nt_cw(c);
            // A line takes its first character even when that alone is too wide, so no empty line
            // is pushed.
            if (!line.empty() && lw + cw > width) {
                lines.push_back(line);
                line.clear();
                lw = 0;
            }
            line += (char)c;
            lw += cw;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Appends the dots even when the text would fit, so callers decide first whether to clip. Room for
// the dots is reserved at each character: at width 100 with dots 12 wide and characters 8 wide, 11
// characters stay, since 88 + 12 = 100.
std::string nq_clip(const std::string& text, int width) {
    int dots = 3 * nt_cw('.'), w = 0;
    std::string out;
    for (unsigned char c : text) {
        if (w + nt_cw(c) + dots > width) break;
        out += (char)c;
        w += nt_cw(c);
    }
    return out + "...";
}

std::vector<std::string> nq_clamp(const std::vector<std::string>& lines) {
    if (lines.size() <= 3) return lines;
    std::vector<std::string> out(lines.begin(), lines.begin() + 2);
    // The third line is joined with all later ones before clipping, so the cut falls at the full
    // width and not at the end of an already short third line.
    std::string rest = lines[2];
    for (size_t k = 3; k < lines.size(); k++) rest += " " + lines[k];
    out.push_back(nq_clip(rest, NQ_WRAP));
    return out;
}

std::string nt_num_str(int n) { return std::to_string(n); }
std::string npc_num(int n) { return std::to_string(n); }
// Page indices start at 0 and are shown from 1; the wide type keeps the addition from overflowing.
std::string nq_pname(int page) { return "Page " + std::to_string((long long)page + 1); }

// Counts rectangles, lines and polylines on the page; notes are left out.
int nq_pcount(int page) {
    int n = 0;
    for (int p : g_rc_page) n += p == page;
    for (int p : g_ln_page) n += p == page;
    for (int p : g_pl_page) n += p == page;
    return n;
}

// [SECTION] Notes -------------------------------------------------------------------------------

void nt_begin_edit(int note) {
    if (!note_ok(note)) return;
    g_nt_sel = g_nt_edit = note;
    g_nt_buf = g_nt_text[note];
    g_ns_focus = 0;
}

// The note enters the store with empty text right away; if nothing is typed, nt_commit removes it
// again.
void nt_add(int x, int y) { nt_begin_edit(meas_add_note(pv.page, x, y, "")); }

// The index is taken by value, which matters because callers pass globals such as g_nt_show that
// are reset in here.
void nt_delete(int note) {
    if (!note_ok(note)) return;
    g_nt_page.erase(g_nt_page.begin() + note);
    g_nt_x.erase(g_nt_x.begin() + note);
    g_nt_y.erase(g_nt_y.begin() + note);
    g_nt_text.erase(g_nt_text.begin() + note);
    // Erasing shifts later notes down by one, so these stored indices are dropped rather than
    // adjusted.
    g_nt_sel = g_nt_edit = g_nt_hover = g_nt_show = g_nt_hover_prev = -1;
    g_nt_buf.clear();
    g_nt_ver++;
    // Multi-selected notes after this one moved down with it.
    std::vector<int> keep;
    // Deleting note 3 turns a selection of 1, 3, 5 into 1, 4.
    for (int m : g_mn)
        if (m != note) keep.push_back(m > note ? m - 1 : m);
    g_mn.swap(keep);
    if (g_nt_jump == note) g_nt_jump = -1;
    if (g_nt_jump > note) g_nt_jump--;
}

// Ending an edit can delete the note and shift later indices, so a caller holding a note index has
// to correct it afterwards, as nt_jump does. Without an open edit it just clears the buffer.
void nt_commit(void) {
    int i = g_nt_edit;
    g_nt_edit = -1;
    g_nt_buf.clear();
    // g_nt_edit is already -1 here, so the index saved in i is the one to test.
    if (note_ok(i) && g_nt_text[i].empty()) nt_delete(i);
}

// Appends printable ASCII from `src` up to its first line break while `buf` is shorter than max.
static int take_line(std::string* buf, const char* src, size_t max) {
    int changed = 0;
    for (const char* c = src ? src : ""; *c && *c != '\n' && *c != '\r'; c++)
        if (printable((unsigned char)*c) && buf->size() < max) buf->push_back(*c), changed = 1;
    return changed;
}

// Removes the last character, a whole UTF-8 sequence when a loaded text holds one.
static int pop_char(std::string* buf) {
    if (buf->empty()) return 0;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte: for C3 A9 it moves from A9
    // to C3, and the resize drops both.
    size_t n = buf->size() - 1;
    while (n > 0 && ((unsigned char)(*buf)[n] & 0xC0) == 0x80) n--;
    buf->resize(n);
    return 1;
}

void nt_edit_input(const ToolInput* in) {
    int i = g_nt_edit;
    if (!note_ok(i)) {
        g_nt_edit = -1;
        return;
    }
    int changed = take_line(&g_nt_buf, in->typed, NT_MAX);
    if (in->clip == 3) changed |= take_line(&g_nt_buf, in->paste, NT_MAX);
    if (in->keys & ZEMUI_KEY_BACKSPACE) changed |= pop_char(&g_nt_buf);
    if (changed) {
        g_nt_text[i] = g_nt_buf;
        g_nt_ver++;
    }
    // Enter comes last: text typed in the same frame is stored first, otherwise nt_commit could
    // find the note still empty and delete it.
    if (in->keys & ZEMUI_KEY_ENTER) nt_commit();
}

// Searches from the end, so the later note wins where markers overlap. The hit zone is a square
// reaching NT_MARK_R pixels each way, borders included.
int nt_hit(int mx, int my) {
    for (int i = note_n() - 1; i >= 0; i--) {
        if (g_nt_page[i] != pv.page) continue;
        // page_to_sx can return the int limits for far-off notes, so the difference is taken in 64
        // bits.
        long long dx = (long long)page_to_sx(g_nt_x[i]) - mx, dy = (long long)page_to_sy(g_nt_y[i]) - my;
        if (dx >= -NT_MARK_R && dx <= NT_MARK_R && dy >= -NT_MARK_R && dy <= NT_MARK_R) return i;
    }
    return -1;
}

// Solves the page-to-screen transform for the origin. With x = 0, w = 800, zoom 1500 and a note at
// 72000: 400000 - 108000 = 292000, and the marker then lands at 292 + 108 = 400, the middle.
static void nt_centre(int note, int x, int y, int w, int h) {
    pv.origin_x = (x + w / 2) * 1000LL - zemui_pdf_muldiv64(g_nt_x[note], pv.zoom, 1000);
    pv.origin_y = (y + h / 2) * 1000LL - zemui_pdf_muldiv64(g_nt_y[note], pv.zoom, 1000);
}

void nt_jump(int note, int x, int y, int w, int h) {
    if (!note_ok(note)) return;
    // Ending the edit may delete an empty note, and the ones after it move down.
    int e = g_nt_edit, gone = note_ok(e) && g_nt_text[e].empty();
    nt_commit();
    if (gone && e == note) return;
    // Jumping to note 5 while an empty note 2 is being edited: 2 is deleted and the target is now
    // 4.
    if (gone && e < note) note--;
    g_nt_jump = -1;
    int page = g_nt_page[note];
    if (page != pv.page) PdfView_load_page(&pv, page, PdfArea{x, y, w, h});
    // Centring changes the origin of the page on screen, so it waits while another page is still
    // pending; jump_poll then finishes it with the saved area.
    if (pv.page == page && pv.pending_page < 0) {
        nt_centre(note, x, y, w, h);
    } else {
        g_nt_jump = note;
        g_nt_jump_page = page;
        g_nt_jump_area[0] = x, g_nt_jump_area[1] = y, g_nt_jump_area[2] = w, g_nt_jump_area[3] = h;
    }
    g_nt_sel = note;
    g_sel = -1;
    g_ms.clear();
    g_mn.clear();
    g_ms_page = -1;
}

// A deferred jump lands once its page is shown; paging elsewhere meanwhile drops it.
static void jump_poll(void) {
    if (g_nt_jump < 0 || pv.pending_page >= 0) return;
    int note = g_nt_jump;
    g_nt_jump = -1;
    // Index and page are checked again because the stores may have changed since the jump was
    // asked for.
    if (note_ok(note) && pv.page == g_nt_jump_page && g_nt_page[note] == pv.page)
        nt_centre(note, g_nt_jump_area[0], g_nt_jump_area[1], g_nt_jump_area[2], g_nt_jump_area[3]);
}

// Forgets indices and the open edit without calling nt_commit, so no note is deleted. The stores,
// the search text and the multi-selection stay as they are.
void nt_reset(void) {
    g_nt_sel = g_nt_edit = g_nt_hover = g_nt_show = g_nt_hover_prev = -1;
    g_nt_buf.clear();
    g_ns_focus = 0;
    g_np_hover = -1;
    g_nt_jump = -1;
}

// [SECTION] Card --------------------------------------------------------------------------------

void nc_layout(int note, int x, int y, int w, int h) {
    if (!note_ok(note)) return;
    if (note != g_nc_note || g_nt_ver != g_nc_ver) {
        g_nc_lines = nq_wrap(g_nt_text[note], NC_WRAP);
        g_nc_note = note;
        g_nc_ver = g_nt_ver;
    }
    int sx = page_to_sx(g_nt_x[note]), sy = page_to_sy(g_nt_y[note]);
    g_nc_w = NC_W;
    // 19 pixels per line plus 66 of fixed height: 85 for an empty note, 123 for three lines.
    g_nc_h = std::max((int)g_nc_lines.size(), 1) * 19 + 66;
    long long cx = (long long)sx + 22;
    // Too close to the right edge, the card flips to the left of the marker. The literals 302 and
    // 284 do not follow NC_W, so a new card width needs them changed too.
    if (cx + NC_W > (long long)x + w - 8) cx = (long long)sx - 302;
    cx = std::min(cx, (long long)x + w - 284);
    // The left and top limits are applied last: in an area smaller than the card, its top-left
    // corner stays inside and the far side overflows.
    cx = std::max(cx, (long long)x + 4);
    long long cy = (long long)sy - 24;
    cy = std::min(cy, (long long)y + h - g_nc_h - 4);
    cy = std::max(cy, (long long)y + 4);
    g_nc_x = (int)cx;
    g_nc_y = (int)cy;
}

// Tests the rectangle of the latest nc_layout; margin widens it on all four sides.
int nt_in_card(int mx, int my, int margin) {
    return mx >= g_nc_x - margin && mx < g_nc_x + g_nc_w + margin && my >= g_nc_y - margin &&
           my < g_nc_y + g_nc_h + margin;
}

// Buttons are 26 pixels square: this one ends 15 from the card's right edge, and the pencil ends 8
// to its left (75 - 26 - 41).
int nq_trash_x(void) { return g_nc_x + g_nc_w - 41; }
int nq_pencil_x(void) { return g_nc_x + g_nc_w - 75; }
int nq_btn_y(void) { return g_nc_y + 15; }
static int in_btn(int bx, int mx, int my) {
    return mx >= bx && mx < bx + 26 && my >= nq_btn_y() && my < nq_btn_y() + 26;
}
int nq_hit_trash(int mx, int my) { return in_btn(nq_trash_x(), mx, my); }
int nq_hit_pencil(int mx, int my) { return in_btn(nq_pencil_x(), mx, my); }

// [SECTION] Search and panel --------------------------------------------------------------------

void ns_input(const ToolInput* in) {
    int changed = take_line(&g_ns_buf, in->typed, NS_MAX);
    if (in->clip == 3) changed |= take_line(&g_ns_buf, in->paste, NS_MAX);
    if (in->keys & ZEMUI_KEY_BACKSPACE) changed |= pop_char(&g_ns_buf);
    // A new query version makes the next ns_refresh call filter again; the list is not rebuilt
    // here.
    if (changed) g_ns_qver++;
    if (in->keys & ZEMUI_KEY_ENTER) g_ns_focus = 0;
}

// Lays rows out from g_ns_hits, so that has to be filled first. A three-line row is 3 * 18 + 49 =
// 103 high and the next starts at 111, after a gap of 8; the total leaves out the last gap, giving
// 214 for two such rows.
void nq_build_notes(void) {
    g_nq_y.clear(), g_nq_h.clear(), g_nq_first.clear(), g_nq_n.clear(), g_nq_lines.clear();
    int top = 0;
    for (int note : g_ns_hits) {
        std::vector<std::string> lines = nq_clamp(nq_wrap(g_nt_text[note], NQ_WRAP));
        int rh = std::max((int)lines.size(), 1) * 18 + 49;
        g_nq_y.push_back(top);
        g_nq_h.push_back(rh);
        g_nq_first.push_back((int)g_nq_lines.size());
        g_nq_n.push_back((int)lines.size());
        g_nq_lines.insert(g_nq_lines.end(), lines.begin(), lines.end());
        top += rh + 8;
    }
    g_nq_total = top > 0 ? top - 8 : 0;
}

void ns_refresh(void) {
    if (g_nt_ver == g_ns_seen_ver && g_ns_qver == g_ns_seen_qver) return;
    g_ns_seen_ver = g_nt_ver;
    g_ns_seen_qver = g_ns_qver;
    g_ns_hits.clear(), g_ns_tags.clear(), g_ns_labels.clear();
    for (int i = 0; i < note_n(); i++) {
        const std::string& text = g_nt_text[i];
        // Notes without text are skipped, so a freshly placed one joins the list once something is
        // typed.
        if (text.empty() || !nt_matches(text, g_ns_buf)) continue;
        std::string tag = "p" + std::to_string((long long)g_nt_page[i] + 1);
        // The label gets what is left of 252 pixels after the page tag and a gap of 12.
        int room = 252 - (nt_text_w(tag) + 12), w = 0;
        std::string label;
        for (unsigned char c : text) w += nt_cw(c);
        if (w <= room) {
            label = text;
        } else {
            label = nq_clip(text, room);
        }
        g_ns_hits.push_back(i);
        g_ns_tags.push_back(tag);
        g_ns_labels.push_back(label);
    }
    nq_build_notes();
}

int np_x(int x, int w) { return x + w; }
int np_y(int y) { return y; }
int np_contains(int x, int y, int w, int h, int mx, int my) {
    return mx >= x + w && mx < x + w + NP_W && my >= y && my < y + h;
}
// Both ends are inclusive here, unlike the half-open tests of the card and the panel.
static int in_band(int rx, int ry, int top, int bottom) {
    return rx >= 13 && rx <= 275 && ry >= top && ry <= bottom;
}
int nq_in_tabs(int rx, int ry) { return in_band(rx, ry, 12, 41); }
int np_in_search(int rx, int ry) { return in_band(rx, ry, 52, 85); }
int np_in_clear(int rx, int ry) { return rx >= 247 && rx <= 266 && ry >= 59 && ry <= 78; }
int nq_list_top(void) { return 98; }
int nq_list_bot(int h) { return h - 42; }

int nq_list_max(int h) {
    int content = g_nq_tab == 1 ? pv.page_count * NQ_PAGE_ROW : g_nq_total;
    // The list shows rows 98 to h - 42 inclusive, which is h - 139 pixels. With h = 739 that is
    // 600, so content of 1000 scrolls by at most 400.
    return std::max(0, content - h + 139);
}

int nq_row_at(int rx, int ry, int h) {
    if (!in_band(rx, ry, nq_list_top(), nq_list_bot(h))) return -1;
    // Converts to list pixels: ry = 198 with scroll 50 gives 150, which falls in the second row
    // when the rows span 0-102 and 111-213. Positions in a gap between rows give -1.
    int ly = ry - nq_list_top() + g_nq_scroll;
    if (ly < 0) return -1;
    if (g_nq_tab == 1) {
        int i = ly / NQ_PAGE_ROW;
        return i < pv.page_count && ly % NQ_PAGE_ROW < 32 ? i : -1;
    }
    for (size_t i = 0; i < g_nq_y.size(); i++)
        if (ly >= g_nq_y[i] && ly < g_nq_y[i] + g_nq_h[i]) return (int)i;
    return -1;
}

void nq_panel_input(const ToolInput* in, int x, int y, int w, int h) {
    int rx = in->mx - np_x(x, w), ry = in->my - np_y(y);
    int press = (in->pressed & ZEMUI_BTN_LEFT) != 0;
    g_np_hover = -1;
    // The list may have become shorter since the scroll was set, so it is brought back into range
    // first.
    g_nq_scroll = std::min(std::max(g_nq_scroll, 0), nq_list_max(h));
    if (nq_in_tabs(rx, ry)) {
        zemui_set_cursor(16);
        int tab = rx < 144 ? 0 : 1;
        if (press && tab != g_nq_tab) {
            nt_commit();
            g_nq_tab = tab;
            g_nq_scroll = 0;
            g_ns_focus = 0;
        }
        return;
    }
    if (g_nq_tab == 0 && np_in_search(rx, ry)) {
        zemui_set_cursor(17);
        if (!press) return;
        // Ends an open note edit first, because nt_pre sends keys to the edit before the search
        // field.
        nt_commit();
        if (!g_ns_buf.empty() && np_in_clear(rx, ry)) {
            g_ns_buf.clear();
            g_ns_qver++;
        }
        g_ns_focus = 1;
        return;
    }
    if (!in_band(rx, ry, nq_list_top(), nq_list_bot(h))) return;
    // Scrolling comes before the row lookup, so the hovered row is the one under the mouse after
    // the move.
    if (in->wheel) g_nq_scroll = std::min(std::max(g_nq_scroll - in->wheel * 40, 0), nq_list_max(h));
    int row = nq_row_at(rx, ry, h);
    if (row < 0) return;
    g_np_hover = row;
    zemui_set_cursor(16);
    if (!press) return;
    if (g_nq_tab == 1) {
        // The page branch commits by itself; for a note, nt_jump does it and corrects the index.
        nt_commit();
        PdfView_load_page(&pv, row, PdfArea{x, y, w, h});
    } else if (row < (int)g_ns_hits.size()) {
        nt_jump(g_ns_hits[row], x, y, w, h);
    }
}

// [SECTION] Input steps of the tools ------------------------------------------------------------

void nt_frame_begin(void) {
    g_nt_hover_prev = g_nt_hover;
    g_nt_hover = g_nt_show = -1;
    g_np_hover = -1;
}

// Runs the keyboard side of a frame: deferred jump, find request, edit left behind on another
// page, list refresh, then typing and presses outside. The result is nonzero while an edit or the
// search has the keyboard.
int nt_pre(const ToolInput* in, int x, int y, int w, int h) {
    jump_poll();
    if (in->find) {
        nt_commit();
        g_nq_tab = 0;
        g_ns_focus = 1;
        cvui_blur();
    }
    if (g_nt_edit >= 0 && (!note_ok(g_nt_edit) || g_nt_page[g_nt_edit] != pv.page)) nt_commit();
    ns_refresh();
    g_nq_scroll = std::min(std::max(g_nq_scroll, 0), nq_list_max(h));
    // Taken before the input is handled, so the Enter that ends an edit still counts as text input
    // in this frame.
    int held = g_nt_edit >= 0 || g_ns_focus;
    if (g_nt_edit >= 0)
        nt_edit_input(in);
    else if (g_ns_focus)
        ns_input(in);
    if (in->pressed & ZEMUI_BTN_LEFT) {
        if (!np_contains(x, y, w, h, in->mx, in->my)) g_ns_focus = 0;
        if (g_nt_edit >= 0) {
            // The shared card rectangle may belong to another note, so the edited note's card is
            // laid out before the press is tested.
            nc_layout(g_nt_edit, x, y, w, h);
            if (!nt_in_card(in->mx, in->my, 0)) nt_commit();
        }
    }
    return held || g_nt_edit >= 0 || g_ns_focus;
}

// Picks the note whose card shows, in the order edited, hovered, selected, and returns 1 when the
// pointer is on that card.
int nt_canvas_input(const ToolInput* in, int x, int y, int w, int h, int may_hover) {
    int mx = in->mx, my = in->my;
    int in_area = mx >= x && mx < x + w && my >= y && my < y + h;
    if (g_nt_edit < 0 && in_area) {
        int prev = g_nt_hover_prev;
        if (note_ok(prev) && g_nt_page[prev] == pv.page) {
            nc_layout(prev, x, y, w, h);
            // The margin of 8 bridges the space between marker and card, so the card does not
            // vanish on the way to its buttons.
            if (nt_in_card(mx, my, 8)) g_nt_hover = prev;
        }
        if (g_nt_hover < 0 && may_hover) g_nt_hover = nt_hit(mx, my);
    }
    if (note_ok(g_nt_edit))
        g_nt_show = g_nt_edit;
    else if (g_nt_hover >= 0)
        g_nt_show = g_nt_hover;
    else if (note_ok(g_nt_sel) && g_nt_page[g_nt_sel] == pv.page)
        g_nt_show = g_nt_sel;
    if (g_nt_show < 0) return 0;
    // Needed again, since the hover check above may have laid out a different note's card.
    nc_layout(g_nt_show, x, y, w, h);
    if (!nt_in_card(mx, my, 0)) return 0;
    pv.mouse_allowed = 0;
    if (nq_hit_trash(mx, my) || nq_hit_pencil(mx, my)) zemui_set_cursor(16);
    // A press anywhere on the card except the trash starts editing. If the note is already being
    // edited, this reloads the same text, as edits are stored at once.
    if (in->pressed & ZEMUI_BTN_LEFT) {
        if (nq_hit_trash(mx, my))
            nt_delete(g_nt_show);
        else
            nt_begin_edit(g_nt_show);
    }
    return 1;
}

// Pressing an existing marker opens that note rather than stacking a second one on it. The tool
// then returns to selection, so one press handles one note.
void nt_tool_press(int mx, int my) {
    int hit = nt_hit(mx, my);
    if (hit >= 0)
        nt_begin_edit(hit);
    else
        nt_add(sx_to_page(mx), sy_to_page(my));
    g_sel = -1;
    g_core.tool = TOOL_SELECT;
}

// [SECTION] Dump --------------------------------------------------------------------------------

void nt_dump(std::string* out) {
    char line[96];
    for (int i = 0; i < note_n(); i++) {
        snprintf(line, sizeof line, "note %d %d %d ", g_nt_page[i], g_nt_x[i], g_nt_y[i]);
        *out += line;
        *out += g_nt_text[i];
        *out += "\n";
    }
    snprintf(line, sizeof line, "notes %d %d %d %d %d %d %d %d ", g_nt_sel, g_nt_edit, g_nt_show, g_nq_tab,
             g_ns_focus, (int)g_ns_hits.size(), g_nt_show >= 0 ? g_nc_x : 0, g_nt_show >= 0 ? g_nc_y : 0);
    *out += line;
    *out += g_ns_buf;
    *out += "\n";
}
