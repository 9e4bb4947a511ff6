// The bug-report form as the frame pipeline sees it: closed until it is opened. Delivery runs
// every frame all the same, so a report kept from an earlier run is sent again in this one.
#include "bugreport_ui.h"

#include "bugreport.h"

int bugui_open(void) { return 0; }

void bugui_input(int w, int h) {
    (void)w, (void)h;
    bug_tick();
}

void bugui_draw(int w, int h) { (void)w, (void)h; }
