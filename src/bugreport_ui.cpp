// The bug-report form as the frame pipeline sees it: closed until it is opened.
#include "bugreport_ui.h"

int bugui_open(void) { return 0; }
void bugui_input(int w, int h) { (void)w, (void)h; }
void bugui_draw(int w, int h) { (void)w, (void)h; }
