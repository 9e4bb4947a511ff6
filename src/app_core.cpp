// The shell's core record, the UI context and the page area, apart from the frame pipeline so
// that the modules that read them (the measurements read the scale, the painters the palette, the
// tour the page area) link into tests without the program's entry.
#include "app.h"

#include "chrome.h"
#include "tabs.h"
#include "zemui.h"

App g_core;
Context ui;
int g_dark = 0;
int g_win_chrome = 0;
int RADIUS_WINDOW = 14;
// The tour's targets: the toolbar writes its buttons' entries, the page controls theirs.
int g_hl_x[9], g_hl_w[9];

void App_init(App* a) {
    a->dark = 1;
    a->win_x = a->win_y = 0;
    a->win_w = 1280;
    a->win_h = 800;
    a->scale = 0;
    a->tool = 0;
}

void App_toggle_dark(App* a) { a->dark = a->dark ? 0 : 1; }
int dark_int(void) { return g_core.dark == 1 ? 1 : 0; }

int cv_x(void) { return SIDEBAR_W; }
int cv_y(void) { return TITLEBAR_H + g_tab_h; }
int cv_w(void) { return zemui_view_width() - 2 * SIDEBAR_W; }
int cv_h(void) { return zemui_view_height() - TITLEBAR_H - g_tab_h; }

void App_hide_input(int parts) {
    zemui_input_hide(parts);
    if (parts & ZEMUI_HIDE_POINTER) {
        ui.mouse_x = ui.mouse_y = -10000;
        ui.mouse_down = ui.mouse_pressed = 0;
        ui.scroll_x = ui.scroll_y = ui.scroll_px_y = 0;
    }
    if (parts & ZEMUI_HIDE_KEYS) {
        ui.key_pressed = 0;
        ui.input_text.clear();
    }
}
