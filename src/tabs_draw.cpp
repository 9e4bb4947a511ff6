// The document tabs' strip in the title bar: widths, labels, the tabs with their close controls
// and the "+" that opens a document.
#include <cstring>

#include "app.h"
#include "chrome.h"
#include "hud.h"
#include "pageview.h"
#include "tabs.h"
#include "zemui.h"
#include "zemui_scratch.h"

// Builds the title-bar strip afresh on each build_tabs call: tabs_layout measures the tabs, then
// the loop registers each tab's controls, queues its drawing and notes a click, and the "+"
// follows the last tab drawn. Closing and switching wait until the loop is over, because both can
// change the lists it is indexing. Widths in g_tab_wd are recomputed by each layout, while a
// shortened label stays in g_tab_labels until the width it was cut for changes.
void tabs_layout(int from, int to) {
    int n = tabs_count();
    int sum = 0;
    for (int i = 0; i < n; i++) {
        int tw = Context_text_width(&ui, g_tab_names[i].c_str());
        // The 63 pixels are 34 before the text for the icon and 29 after it for the close control.
        // A 100-pixel name gives a 163-pixel tab; a 200-pixel name would give 263 and is held to
        // 241, leaving 178 for text.
        int wd = (tw < 1 ? 1 : tw) + 63;
        g_tab_wd[i] = wd > 241 ? 241 : wd;
        sum += g_tab_wd[i];
    }
    int avail = to - (from + 30);
    if (n == 0 || avail < 2 * n + 2 || sum + 2 * (n - 1) <= avail) return;
    // Tabs are 2 pixels apart, so 5 tabs in 808 pixels get (808 - 8) / 5 = 160 each at most.
    // Narrower tabs keep their width.
    int cap = (avail - 2 * (n - 1)) / n;
    // At 64 one pixel is left for text; if the tabs still do not fit, build_tabs leaves out the
    // last ones.
    if (cap < 64) cap = 64;
    for (int i = 0; i < n; i++)
        if (g_tab_wd[i] > cap) g_tab_wd[i] = cap;
}

std::string tabs_shorten(const std::string& text, int width) {
    if (Context_text_width(&ui, text.c_str()) <= width) return text;
    std::string keep = text;
    while (!keep.empty()) {
        size_t end = keep.size() - 1;
        while (end > 0 && ((unsigned char)keep[end] & 0xC0) == 0x80) end--;  // a character's tail bytes
        // Drops the whole last character: for the bytes 61 C3 A9, end steps back from 2 to 1 and
        // "a" remains.
        keep.resize(end);
        std::string cut = keep + "...";
        if (Context_text_width(&ui, cut.c_str()) <= width) return cut;
    }
    return "...";
}

void tabs_fit(int i) {
    int width = g_tab_wd[i] - 63;
    if (width == g_tab_fitw[i]) return;
    g_tab_labels[i] = tabs_shorten(g_tab_names[i], width);
    g_tab_fitw[i] = width;
}

Color tab_accent(void) { return g_dark ? Color{125, 178, 255, 255} : Color{29, 79, 196, 255}; }

void tab_file_icon(int x, int y, Color c) { tbi_file(x + 4, y + 6, c); }

static Color slot(int s) { return Context_get_color(&ui, s); }

// The "+" after the tabs: the open dialog, whose chosen file arrives like a dropped one.
static int open_pdf_control(int x) {
    Rect r{x, (TITLEBAR_H - 28) / 2, 28, 28};
    int seq = Context_node_begin(&ui, HUD_UID(HUD_TAG_TABS));
    Context_update_control(&ui, seq, r, 0);
    Color icon = slot(COLOR_TEXT_SECONDARY);
    if (ui.hover == seq) {
        Context_draw_rect(&ui, r, slot(COLOR_HOVER_SURFACE), 8);
        icon = slot(COLOR_TEXT);
        zemui_set_cursor(16);
        g_tip_title = "Open PDF";
        g_tip_sub = "Shortcut: O";
        g_tip_x = x + 14;
        g_tip_bottom = r.y + 28;
    }
    tbi_plus(x + 14, TITLEBAR_H / 2, icon);
    Context_auto_record(&ui, AUTO_BUTTON, seq, r, "open pdf", 0, 0);
    if ((ui.mouse_pressed & MOUSE_LEFT) && ui.focus == seq) {
        // Taking the press here keeps controls built later in the frame from acting on the same
        // click.
        ui.mouse_pressed &= ~MOUSE_LEFT;
        PdfView_open_dialog(&pv);
    }
    return x + 28;
}

int build_tabs(int from, int to) {
    if (!tabs_doc_open()) return from;
    tabs_layout(from, to);
    // Keeps 30 pixels free, the 28-pixel "+" and a 2-pixel gap.
    int limit = to - 30;
    int act = tabs_active();
    int switch_to = -1, close_at = -1;
    Lid tab_site = HUD_UID(HUD_TAG_TABS);
    Lid close_site = HUD_UID(HUD_TAG_TABS);
    int x = from;
    for (int i = 0; i < tabs_count(); i++) {
        int wd = g_tab_wd[i];
        if (x + wd > limit) break;  // this tab and all after it find no room
        Rect r{x, 8, wd, 32}, cr{x + wd - 21, 17, 14, 14};
        int seq = Context_node_begin(&ui, tab_site + 2 * i);
        Context_update_control(&ui, seq, r, 0);
        int cseq = Context_node_begin(&ui, close_site + 2 * i);
        Context_update_control(&ui, cseq, cr, 0);
        // Hover names one control at a time, so the close box has to count as its tab too, or an
        // inactive tab's cross would vanish when the pointer reached it.
        int active = i == act, on_close = ui.hover == cseq, hovered = ui.hover == seq || on_close;
        if (active) {
            Context_draw_rect(&ui, Rect{x - 1, 7, wd + 2, 34}, slot(COLOR_STRONG_BORDER), 9);
            Context_draw_rect(&ui, r, slot(COLOR_RAISED), 8);
        }
        tab_file_icon(x + 15, 18, active ? tab_accent() : slot(COLOR_TEXT_MUTED));
        tabs_fit(i);
        // The commands keep the label until they are rendered, and a press below may remove the tab.
        const char* label = zemui_scratch_strdup(g_tab_labels[i].c_str());
        int ly = 8 + (32 - Context_text_height(&ui)) / 2;
        Context_draw_text_cmd(&ui, label, Vec2{x + 34, ly},
                              active ? slot(COLOR_TEXT) : slot(COLOR_TEXT_SECONDARY));
        if (active || hovered) {
            if (on_close) Context_draw_rect(&ui, cr, slot(COLOR_HOVER_SURFACE), 7);
            tbi_x(x + wd - 14, 24, on_close ? slot(COLOR_TEXT) : slot(COLOR_TEXT_MUTED));
        }
        if (hovered) zemui_set_cursor(16);
        Context_auto_record(&ui, AUTO_NAV, seq, r, zemui_scratch_strdup(g_tab_names[i].c_str()), i, active);
        Context_auto_record(&ui, AUTO_BUTTON, cseq, cr, "close tab", i, 0);
        if (ui.mouse_pressed & MOUSE_LEFT) {
            if (ui.focus == cseq) close_at = i;
            if (ui.focus == seq) switch_to = i;
        }
        x += wd + 2;
    }
    // Cleared before the "+" is built, since that control tests the same press.
    if (close_at >= 0 || switch_to >= 0) ui.mouse_pressed &= ~MOUSE_LEFT;
    int end = open_pdf_control(x);
    if (close_at >= 0) tabs_close(close_at);
    if (switch_to >= 0) tabs_switch(switch_to);
    return end;
}
