// A stand-in for the page rendering client and the platform's input, so the page view's
// arithmetic and paging run without a window or a document.
#include <cstdlib>
#include <string>

#include "pageview_fake_client.h"
#include "zemui_pdf.h"

// Answers the client's C functions from one global record: tests set its fields to choose the
// answers, and the calls leave counters, lists and last values in it to check. Opening runs over
// several calls, where a start records the path, polls count down and then give the page count,
// and a close drops the open. Edge inputs clear when read, while typed text, keys and scroll stay
// until a test changes them. Nothing here resets the record, so a test assigns a new FakeClient
// first.
FakeClient g_fake;

extern "C" {
int zemui_pdf_open(const char* path) {
    return g_fake.openResult < 0 ? 0 : (g_fake.opened = path, g_fake.openResult);
}
// Refusal (0) is tested before a running open (-1), and neither records the path, so starts lists
// only the opens that really began.
int zemui_pdf_open_start(const char* path) {
    if (g_fake.openResult < 0) return 0;
    if (g_fake.openRunning) return -1;
    g_fake.starts.push_back(path);
    g_fake.openRunning = 1;
    return 1;
}
int zemui_pdf_open_poll(void) {
    if (!g_fake.openRunning) return ZEMUI_PDF_OPEN_NONE;
    // With openPolls at 2, two polls answer "opening" and the third ends the open. The count is
    // left at 0, so the next open ends on its first poll unless the test sets it again.
    if (g_fake.openPolls > 0) {
        g_fake.openPolls--;
        return ZEMUI_PDF_OPENING;
    }
    g_fake.openRunning = 0;
    // The start pushes its path before raising openRunning, so back() has an element here.
    g_fake.opened = g_fake.starts.back();
    return g_fake.openResult;
}
void zemui_pdf_close(void) {
    g_fake.closes++;
    g_fake.openRunning = 0;
}
int zemui_pdf_load_page(int page) {
    g_fake.loads.push_back(page);
    return g_fake.loadResult;
}
int zemui_pdf_prebuild(int page) {
    (void)page;
    return g_fake.prebuildResult;
}
int zemui_pdf_page_w(void) { return g_fake.pageW; }
int zemui_pdf_page_h(void) { return g_fake.pageH; }
const char* zemui_pdf_stats(void) { return ""; }
const char* zemui_pdf_startup_path(void) { return ""; }
const char* zemui_pdf_take_opened(void) { return ""; }
int zemui_pdf_open_dialog_start(void) { return 0; }
void zemui_pdf_draw(int, int, int, int, long long, long long, int) { g_fake.draws++; }
void zemui_pdf_overlay(int, int, int, int, int, const int*) {}
int zemui_pdf_overlay_taken(int*) { return 0; }
void zemui_pdf_page_rect(long long page_x, long long page_y, int zoom, int out[4]) {
    out[0] = (int)(page_x / 1000);
    out[1] = (int)(page_y / 1000);
    // Size and zoom are both in thousandths, hence the division by a million: 612000 * 959 /
    // 1000000 gives 586 pixels. The product passes the int range at high zoom, so it is formed in
    // long long.
    out[2] = (int)((long long)g_fake.pageW * zoom / 1000000);
    out[3] = (int)((long long)g_fake.pageH * zoom / 1000000);
}
void zemui_invalidate(void) {}
// The data folder the test names (ZEMUI_STATE_DIR), none otherwise.
const char* zemui_app_data_dir(void) {
    const char* d = getenv("ZEMUI_STATE_DIR");
    return d ? d : "";
}
int64_t zemui_now_us(void) { return 0; }
void zemui_window_close(void) { g_fake.windowCloses++; }
void zemui_request_screenshot(void) {}
int zemui_mouse_x(void) { return g_fake.mx; }
int zemui_mouse_y(void) { return g_fake.my; }
int zemui_mouse_down(void) { return g_fake.mouseDown; }
int zemui_scroll_dx(void) { return g_fake.scrollX; }
int zemui_scroll_dy(void) { return g_fake.scrollY; }
int zemui_scroll_px_y(void) { return 0; }
int zemui_magnify_milli(void) { return 0; }
int zemui_smart_magnify(void) { return 0; }
int zemui_key_down(void) { return g_fake.mods; }
unsigned zemui_key_pressed(void) { return g_fake.keys; }
int zemui_rich_key_fired(void) { return g_fake.richKey != 0; }
int zemui_rich_keycode(void) { return g_fake.richKey; }
int zemui_cmd_digit_edge(void) {
    // Reading clears the edge, so one key press acts in a single frame even if the test runs more.
    int d = g_fake.digit;
    g_fake.digit = 0;
    return d;
}
const char* zemui_input_text(void) { return g_fake.typed.c_str(); }
int zemui_cmd_clip_edge(void) {
    int e = g_fake.clipEdge;
    g_fake.clipEdge = 0;
    return e;
}
int zemui_cmd_k_edge(void) {
    int e = g_fake.cmdK;
    g_fake.cmdK = 0;
    return e;
}
int zemui_cmd_zy_edge(void) { return 0; }
void zemui_pdf_thumbnail_async(const char* pdf, const char*, int) { g_fake.thumbAsks.push_back(pdf); }
int zemui_cmd_f_edge(void) {
    int e = g_fake.findEdge;
    g_fake.findEdge = 0;
    return e;
}
const char* zemui_get_clipboard(void) { return g_fake.clipboard.c_str(); }
int zemui_pdf_snap(int, int, int r) {
    g_fake.snapRadius = r;
    return g_fake.snapOn;
}
int zemui_pdf_snap_x(void) { return g_fake.snapX; }
int zemui_pdf_snap_y(void) { return g_fake.snapY; }
int zemui_set_clipboard(const char* text) {
    g_fake.clipboard = text;
    return 1;
}
int zemui_save_panel_start(void) {
    g_fake.saveOpen = 1;
    return 1;
}
int zemui_save_panel_running(void) { return 0; }
const char* zemui_save_panel_take(void) {
    g_fake.saveOpen = 0;
    return g_fake.savePath.c_str();
}
unsigned zemui_mouse_pressed(void) { return 0; }
int zemui_mouse_click_count(void) { return 0; }
void zemui_set_cursor(int kind) { g_fake.cursor = kind; }
// Parts add up over calls; only a new record clears them.
void zemui_input_hide(int parts) { g_fake.hidden |= parts; }
}
