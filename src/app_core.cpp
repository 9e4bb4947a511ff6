// The shell's core record and the UI context, apart from the frame pipeline so that the modules
// that read them (the measurements read the scale, the painters the palette) link into tests
// without the program's entry.
#include "app.h"

#include "chrome.h"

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
