// Drawing of the notes: the numbered markers on the page, the card of the shown note and the notes
// panel on the right of the page area. Only reads state (the result lists are brought up to date
// first, like the takeoff rows); notes.cpp changes it.
//
// Index
//   [SECTION] Small painters
//   [SECTION] Markers and card
//   [SECTION] Panel
#include <algorithm>
#include <string>

#include "hud.h"
#include "measure.h"
#include "notes.h"
#include "palette.h"
#include "pageview.h"
#include "tools.h"
#include "zemui.h"
#include "zemui_draw.h"

// Turns note indexes into pixels in three places: pins at their page points, one open card, and a
// scrolling list beside the page. The card lays itself out before it paints, and the panel
// refreshes its result arrays before it indexes them, so the painters below them rely on that
// order. Text is placed by measuring with pal_tw and pal_th, which follow the font chosen last, so
// each pal_font call must come before the measurements that depend on it. While the hud is
// inspecting, mark reports the rectangles of the painted parts to it.
const int COL_NOTE = 0xA98BFF, COL_NOTE_HI = 0x7C5CFF;

// [SECTION] Small painters ----------------------------------------------------------------------

static void mark(const char* kind, const std::string& label, int x, int y, int w, int h) {
    if (hud_inspecting()) hud_mark(kind, label.c_str(), x, y, w, h, HUD_UID(HUD_TAG_TOOLS));
}

// Here y is the top of the text, not its baseline, which is why callers centre a line by
// subtracting half of pal_th. The font is whatever the caller chose last.
static void text_at(const std::string& text, int x, int y, int rgb) {
    zemui_set_fill(rgb);
    zemui_draw_atlas_text(text.c_str(), x, y);
}

// Frames 0 to 29 show the caret and 30 to 59 hide it. Card and search field share this clock, so
// the phase does not restart when editing begins.
static int caret_on(void) { return (g_frame / 30) % 2 == 0; }

// A circle whose lower-left quarter is squared off: the pin's point is that corner.
void nt_teardrop(int cx, int cy, int r, int rgb, int alpha) {
    // With centre (100, 100) and r 15 the circle spans 85 to 115 and the square fills 85 to 100
    // across and 100 to 115 down, which puts the point at (85, 115). The two shapes overlap, which
    // does not show at the alpha of 255 passed here.
    zemui_set_fill_alpha(rgb, alpha);
    zemui_fill_ellipse(cx - r, cy - r, 2 * r, 2 * r);
    zemui_fill_rect(cx - r, cy, r, r);
}

// Offsets are relative to the 26 pixel button whose corner is (x, y): two parallel sides, a cap at
// the upper right and two strokes meeting in the tip at the lower left.
static void icon_pencil(int x, int y, int rgb) {
    zemui_set_stroke(rgb);
    zemui_set_line_width(1.5f);
    zemui_draw_line(x + 7, y + 19, x + 18, y + 8);
    zemui_draw_line(x + 9, y + 21, x + 20, y + 10);
    zemui_draw_line(x + 18, y + 8, x + 20, y + 10);
    zemui_draw_line(x + 7, y + 19, x + 6, y + 22);
    zemui_draw_line(x + 6, y + 22, x + 9, y + 21);
}

static void icon_trash(int x, int y, int rgb) {
    zemui_set_stroke(rgb);
    zemui_set_line_width(1.5f);
    zemui_draw_line(x + 7, y + 9, x + 19, y + 9);
    zemui_draw_line(x + 11, y + 7, x + 15, y + 7);
    zemui_stroke_rounded_rect(x + 9, y + 10, 8, 10, 2);
}

static void icon_search(int x, int y, int rgb) {
    zemui_set_stroke(rgb);
    zemui_set_line_width(1.5f);
    zemui_stroke_ellipse(x, y, 11, 11);
    zemui_draw_line(x + 9, y + 9, x + 14, y + 14);
}

static void icon_cross(int x, int y, int rgb) {
    zemui_set_stroke(rgb);
    zemui_set_line_width(1.5f);
    zemui_draw_line(x + 6, y + 6, x + 14, y + 14);
    zemui_draw_line(x + 14, y + 6, x + 6, y + 14);
}

// [SECTION] Markers and card --------------------------------------------------------------------

void draw_note_marker(int x, int y, int rgb, int highlighted, int number) {
    // The halo goes down first so the pin covers its middle. Its radius of 20 is the reason
    // draw_note_markers lets points lie 20 pixels outside the area before skipping them.
    if (highlighted) {
        zemui_set_fill_alpha(COL_NOTE_HI, 41);
        zemui_fill_ellipse(x - 20, y - 20, 40, 40);
        zemui_set_stroke_alpha(COL_NOTE_HI, 102);
        zemui_set_line_width(1.0f);
        zemui_stroke_ellipse(x - 20, y - 20, 40, 40);
    }
    // A white pin of radius 15 under a coloured one of 13 leaves a 2 pixel white rim, which sets
    // the marker off from the drawing.
    nt_teardrop(x, y, 15, 0xFFFFFF, 255);
    nt_teardrop(x, y, 13, highlighted ? COL_NOTE_HI : rgb, 255);
    pal_font(12, PAL_BOLD);
    std::string n = nt_num_str(number);
    text_at(n, x - pal_tw(n.c_str()) / 2, y - pal_th() / 2, 0xFFFFFF);
    pal_font_reset();
}

// The indexes in g_mn count only while g_ms_page is the page shown; after a page change they
// highlight nothing here.
static int mn_has(int note) {
    return g_ms_page == pv.page && std::find(g_mn.begin(), g_mn.end(), note) != g_mn.end();
}

// Later notes are painted over earlier ones, which agrees with nt_hit choosing the newest note
// where markers overlap.
void draw_note_markers(int x, int y, int w, int h) {
    for (int i = 0; i < (int)g_nt_page.size(); i++) {
        if (g_nt_page[i] != pv.page) continue;
        int sx = page_to_sx(g_nt_x[i]), sy = page_to_sy(g_nt_y[i]);
        // For an area starting at 0 and 800 wide, points from -20 to 820 are still painted, so a
        // pin does not vanish while part of it is inside.
        if (sx < x - 20 || sx > x + w + 20 || sy < y - 20 || sy > y + h + 20) continue;
        int hi = i == g_nt_sel || i == g_nt_show || i == g_nt_edit || mn_has(i);
        draw_note_marker(sx, sy, COL_NOTE, hi, i + 1);
        mark("note marker", g_nt_text[i], sx - 15, sy - 15, 30, 30);
    }
}

void draw_note_card(int x, int y, int w, int h) {
    int note = g_nt_show;
    if (note < 0 || note >= (int)g_nt_page.size()) return;
    // This fills g_nc_* and g_nc_lines, which the rest of the card reads, so it has to run before
    // the position is copied and before the buttons are tested.
    nc_layout(note, x, y, w, h);
    int cx = g_nc_x, cy = g_nc_y, cw = g_nc_w, ch = g_nc_h;
    pal_soft_shadow(cx, cy, cw, ch, 12, 14, 4, 70);
    pal_card(cx, cy, cw, ch, 12);
    int ordinal = 0;
    // The card counts notes within the page, while the marker shows the store position plus one.
    // With notes on pages 0, 1, 0 the third note has marker 3 but card number 2.
    for (int i = 0; i <= note; i++) ordinal += g_nt_page[i] == g_nt_page[note];
    nt_teardrop(cx + 25, cy + 28, 10, COL_NOTE, 255);
    pal_font(11, PAL_BOLD);
    std::string num = nt_num_str(ordinal);
    text_at(num, cx + 25 - pal_tw(num.c_str()) / 2, cy + 28 - pal_th() / 2, 0xFFFFFF);
    pal_font(13, PAL_BOLD);
    int title_y = cy + 28 - pal_th() / 2;
    text_at("Note", cx + 43, title_y, pal(0));
    // Measured while the bold title font is still chosen; after the switch to 12 regular the
    // title's width would come out wrong.
    int after = cx + 43 + pal_tw("Note") + 6;
    if (note == g_nt_edit) {
        pal_font(12, PAL_REGULAR);
        // The two escaped bytes are the UTF-8 form of a middle dot.
        text_at("\xC2\xB7 Editing", after, cy + 28 - pal_th() / 2, pal(20));
    }
    int mx = zemui_mouse_x(), my = zemui_mouse_y();
    // Hover backings are filled before the icons, otherwise they would cover them.
    if (nq_hit_pencil(mx, my)) {
        zemui_set_fill(pal(17));
        zemui_fill_rounded_rect(nq_pencil_x(), nq_btn_y(), 26, 26, 7);
    }
    if (nq_hit_trash(mx, my)) {
        zemui_set_fill(pal(17));
        zemui_fill_rounded_rect(nq_trash_x(), nq_btn_y(), 26, 26, 7);
    }
    icon_pencil(nq_pencil_x(), nq_btn_y(), pal(19));
    icon_trash(nq_trash_x(), nq_btn_y(), pal(19));
    pal_font(13, PAL_REGULAR);
    int ly = cy + 51;
    if (g_nc_lines.empty()) text_at("Type a note...", cx + 15, ly, pal(20));
    for (size_t k = 0; k < g_nc_lines.size(); k++) text_at(g_nc_lines[k], cx + 15, ly + 19 * (int)k, pal(0));
    // The caret follows the last wrapped line: with three lines it sits 38 pixels below the first.
    // With no text it stands at the start of the line, in front of the placeholder.
    if (note == g_nt_edit && caret_on()) {
        int last = g_nc_lines.empty() ? 0 : (int)g_nc_lines.size() - 1;
        int tx = g_nc_lines.empty() ? 0 : pal_tw(g_nc_lines[last].c_str());
        zemui_set_fill(pal(0));
        zemui_fill_rect(cx + 15 + tx + 1, ly + 19 * last, 1, pal_th());
    }
    pal_font_reset();
    mark("note card", g_nt_text[note], cx, cy, cw, ch);
    mark("edit note", "", nq_pencil_x(), nq_btn_y(), 26, 26);
    mark("delete note", "", nq_trash_x(), nq_btn_y(), 26, 26);
}

// [SECTION] Panel -------------------------------------------------------------------------------

static void nq_seg_label(const char* label, int count, int x, int y, int w, int active) {
    // Label and count use different fonts, so each is measured in its own and the fonts are chosen
    // again for painting. In a 131 pixel half, a 40 pixel label and a 10 pixel count need 56 with
    // the gap, so the label starts 37 pixels in.
    std::string n = npc_num(count);
    pal_font(13, active ? PAL_SEMIBOLD : PAL_REGULAR);
    int lw = pal_tw(label);
    pal_font(12, PAL_REGULAR);
    int nw = pal_tw(n.c_str());
    int left = x + (w - lw - 6 - nw) / 2;
    pal_font(13, active ? PAL_SEMIBOLD : PAL_REGULAR);
    text_at(label, left, y + (30 - pal_th()) / 2, active ? pal(0) : pal(19));
    pal_font(12, PAL_REGULAR);
    text_at(n, left + lw + 6, y + (30 - pal_th()) / 2, pal(20));
}

static void nq_segmented(int px, int py, int notes, int pages) {
    int x = px + 13, y = py + 12;
    zemui_set_fill(pal(6));
    zemui_fill_rounded_rect(x, y, NQ_ROW_W, 30, 8);
    // The 263 pixel width is odd, so a half is 131 and the right tab takes the spare pixel. The
    // highlight is 127 wide on the left and 128 on the right, ending 2 pixels before the edge in
    // both directions.
    int half = NQ_ROW_W / 2;
    pal_box(x + 2 + g_nq_tab * half, y + 2, half - 4 + (g_nq_tab ? NQ_ROW_W % 2 : 0), 26, 6, pal(15), pal(1));
    nq_seg_label("Notes", notes, x, y, half, g_nq_tab == 0);
    nq_seg_label("Pages", pages, x + half, y, NQ_ROW_W - half, g_nq_tab == 1);
}

// The query's tail that fits the room, so the caret's end of a long query stays in view.
static std::string tail_fit(const std::string& text, int room) {
    // Cutting goes byte by byte from the front, which cannot split a character because the query
    // is ASCII. The caller must have chosen the font already.
    size_t start = 0;
    while (start < text.size() && pal_tw(text.c_str() + start) > room) start++;
    return text.substr(start);
}

static void nq_search(int px, int py) {
    int x = px + 13, y = py + 52;
    pal_box(x, y, NQ_ROW_W, 34, 8, pal(16), g_ns_focus ? pal(21) : pal(1));
    icon_search(x + 11, y + 11, pal(20));
    pal_font(13, PAL_REGULAR);
    int ty = y + (34 - pal_th()) / 2;
    // The room is 209 pixels: text starting at px + 43 ends by px + 252, just before the strokes
    // of the cross begin at px + 253.
    std::string shown = tail_fit(g_ns_buf, 247 - 30 - 8);
    if (g_ns_buf.empty() && !g_ns_focus) text_at("Search notes", x + 30, ty, pal(20));
    text_at(shown, x + 30, ty, pal(0));
    if (g_ns_focus && caret_on()) {
        zemui_set_fill(pal(0));
        zemui_fill_rect(x + 30 + pal_tw(shown.c_str()) + 1, ty, 1, pal_th());
    }
    // The cross and the shortcut hint share the right end of the field, so only one of them is
    // painted.
    if (!g_ns_buf.empty()) {
        icon_cross(px + 247, py + 59, pal(20));
    } else {
        // The Linux binding of the search field.
        const char* hint = "Ctrl F";
        pal_kbd(hint, x + NQ_ROW_W - 8 - pal_kbd_w(hint), y + 8);
    }
    pal_font_reset();
    mark("notes search", g_ns_buf, x, y, NQ_ROW_W, 34);
}

static void nq_draw_notes(int px, int top, int bottom) {
    pal_font(13, PAL_REGULAR);
    for (size_t i = 0; i < g_ns_hits.size(); i++) {
        int note = g_ns_hits[i];
        if (note < 0 || note >= (int)g_nt_page.size()) continue;
        int ry = top + g_nq_y[i] - g_nq_scroll, rh = g_nq_h[i], rx = px + 13;
        // Rows differ in height, so each is tested with its own; one that is partly in view is
        // painted whole and cut by the caller's clip.
        if (ry + rh < top || ry > bottom) continue;
        int outlined = note == g_nt_sel || note == g_nt_edit;
        // Hover holds a row number, so it is compared with i, whereas selection and editing hold
        // note indexes and are compared with note.
        int fill = (int)i == g_np_hover ? pal(17) : pal(15);
        pal_box(rx, ry, NQ_ROW_W, rh, 10, fill, outlined ? pal(21) : pal(1));
        zemui_set_fill(COL_NOTE);
        zemui_fill_ellipse(rx + 14, ry + 17, 8, 8);
        const std::string& tag = g_ns_tags[i];
        int tw = pal_tw(tag.c_str());
        zemui_set_fill(pal(17));
        zemui_fill_rounded_rect(rx + 28, ry + 12, tw + 12, 18, 9);
        text_at(tag, rx + 34, ry + 12 + (18 - pal_th()) / 2, pal(19));
        // Notes of other pages stay in the list but in a dimmer ink.
        int ink = g_nt_page[note] == pv.page ? pal(0) : pal(20);
        // All rows share one flat line array; a row owns g_nq_n[i] lines starting at
        // g_nq_first[i].
        for (int k = 0; k < g_nq_n[i]; k++)
            text_at(g_nq_lines[g_nq_first[i] + k], rx + 14, ry + 40 + 18 * k, ink);
        mark("note row", g_ns_labels[i], rx, ry, NQ_ROW_W, rh);
    }
    if (g_ns_hits.empty()) {
        // A store holding only a note without text, such as one just added, still reads as having
        // no notes.
        int any = 0;
        for (const std::string& t : g_nt_text) any |= !t.empty();
        const char* msg = any ? "No matching notes" : "No notes yet";
        text_at(msg, px + (NP_W - pal_tw(msg)) / 2, top + 16, pal(20));
    }
    pal_font_reset();
}

static void nq_draw_pages(int px, int top, int bottom) {
    pal_font(13, PAL_REGULAR);
    // At scroll 100 the first row is 100 / 36 = 2, whose top lies 28 pixels above the list and is
    // clipped. Starting here and stopping below the bottom means measurements are counted only for
    // pages in view.
    int first = std::max(0, g_nq_scroll / NQ_PAGE_ROW);
    for (int i = first; i < pv.page_count; i++) {
        int ry = top + i * NQ_PAGE_ROW - g_nq_scroll, rx = px + 13;
        if (ry > bottom) break;
        int current = i == pv.page;
        if (current) {
            zemui_set_fill_alpha(pal(21), pal_accent_soft_alpha() * 2);
            zemui_fill_rounded_rect(rx, ry, NQ_ROW_W, 32, 8);
        } else if (i == g_np_hover) {
            zemui_set_fill(pal(17));
            zemui_fill_rounded_rect(rx, ry, NQ_ROW_W, 32, 8);
        }
        std::string name = nq_pname(i), count = npc_num(nq_pcount(i));
        int ty = ry + (32 - pal_th()) / 2;
        text_at(name, rx + 12, ty, current ? pal_accent_text() : pal(0));
        text_at(count, rx + NQ_ROW_W - 12 - pal_tw(count.c_str()), ty, pal(20));
        mark("page row", name, rx, ry, NQ_ROW_W, 32);
    }
    pal_font_reset();
}

static void nq_hint(int px, int y) {
    pal_font(12, PAL_REGULAR);
    const char* a = "Press";
    const char* b = "then click to add a note";
    // The whole line is summed up front to centre it. The pen then advances by what pal_kbd
    // returns, so that has to agree with pal_kbd_w.
    int w = pal_tw(a) + 6 + pal_kbd_w("T") + 6 + pal_tw(b);
    int x = px + (NP_W - w) / 2, ty = y + (18 - pal_th()) / 2;
    text_at(a, x, ty, pal(20));
    x += pal_tw(a) + 6;
    x += pal_kbd("T", x, y) + 6;
    text_at(b, x, ty, pal(20));
    pal_font_reset();
}

void draw_notes_panel(int x, int y, int w, int h) {
    // Must come first: the list painter indexes the tag, label and row arrays by result number and
    // relies on them matching g_ns_hits.
    ns_refresh();
    int px = np_x(x, w), py = np_y(y);
    zemui_set_fill(pal(3));
    zemui_fill_rect(px, py, NP_W, h);
    zemui_set_fill(pal(1));
    zemui_fill_rect(px, py, 1, h);
    // The Notes tab counts the whole store, not the search results.
    nq_segmented(px, py, (int)g_nt_page.size(), pv.page_count);
    if (g_nq_tab == 0) nq_search(px, py);
    // The last 41 pixels are kept for the hint line, which is painted outside the clip.
    int top = py + nq_list_top(), bottom = py + h - 41;
    // In a very low window no list height is left; the clip is then neither pushed nor popped.
    if (bottom > top) {
        zemui_push_clip(px, top, NP_W, bottom - top);
        if (g_nq_tab == 0)
            nq_draw_notes(px, top, bottom);
        else
            nq_draw_pages(px, top, bottom);
        zemui_pop_clip();
    }
    nq_hint(px, py + h - 29);
    mark("notes panel", g_nq_tab ? "Pages" : "Notes", px, py, NP_W, h);
}
