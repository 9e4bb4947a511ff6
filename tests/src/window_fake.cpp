// Records the window operations the chrome asks of the platform.
#include "window_fake.h"

#include "zemui.h"

// Window actions are counted in this one shared record and queries are answered from it, so a test
// sets its fields before the chrome runs and reads the counts after.
FakeWindow g_win;

extern "C" {
int zemui_window_in_live_resize(void) { return g_win.live_resize; }
void zemui_window_begin_resize(int edge) {
    g_win.resize_edge = edge;
    g_win.resizes++;
}
void zemui_window_perform_drag(void) { g_win.drags++; }
void zemui_window_minimize(void) { g_win.minimizes++; }
void zemui_window_toggle_zoom(void) {
    g_win.zoom_toggles++;
    g_win.zoomed = !g_win.zoomed;
}
int zemui_window_is_zoomed(void) { return g_win.zoomed; }
int zemui_consume_tb_doubleclick(void) {
    // Cleared before the zoom, so one armed double click toggles the window once.
    if (!g_win.double_click) return 0;
    g_win.double_click = 0;
    zemui_window_toggle_zoom();
    return 1;
}
void zemui_set_drag_handle(void) {}
int zemui_mouse_press_x(void) { return g_win.press_x; }
int zemui_mouse_press_y(void) { return g_win.press_y; }
void zemui_mouse_consume_press(unsigned bits) { g_win.consumed |= bits; }
}
